# Files of src/history, by layer (core: no QtGui/QtWidgets; screens).
list(APPEND CORE_SOURCES src/history/History.cpp)
list(APPEND SCREEN_SOURCES src/history/UndoCommands.cpp src/history/UndoListWindow.cpp)
