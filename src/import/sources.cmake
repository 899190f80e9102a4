# Files of src/import, by layer (core: no QtGui/QtWidgets; output: report and spreadsheet; screens).
list(APPEND CORE_SOURCES
    src/import/ImportText.cpp
    src/import/ImportValues.cpp
    src/import/ImportReader.cpp
    src/import/ImportPreview.cpp
    src/import/ImportCommand.cpp
)
list(APPEND SCREEN_SOURCES src/import/Import_Unit.cpp)
