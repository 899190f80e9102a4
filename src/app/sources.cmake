# Files of src/app, by layer (core: no QtGui/QtWidgets; output: report and spreadsheet; screens).
list(APPEND CORE_SOURCES src/app/InstanceLock.cpp src/app/CommandLine.cpp)
# The conversion without windows belongs with the converter: no GUI, and it alone needs libmdb.
list(APPEND CONVERT_SOURCES src/app/ConversionCommand.cpp)
list(APPEND SCREEN_SOURCES src/app/Program.cpp src/app/AutoBackupWindow.cpp)
list(APPEND SCREEN_SOURCES src/app/ApplicationSetup.cpp)
list(APPEND SCREEN_SOURCES src/app/StartupConversion.cpp src/app/ConversionProgressDialog.cpp)
list(APPEND SCREEN_SOURCES src/app/OpenOldBooks.cpp)
