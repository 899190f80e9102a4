# Files of src/search, by layer (core: no QtGui/QtWidgets; output: report and spreadsheet; screens).
list(APPEND CORE_SOURCES src/search/EntrySearch.cpp)
list(APPEND SCREEN_SOURCES src/search/Find_Unit.cpp)
