# The converter of the old program's Jet files is its own library: only it links libmdb.
list(APPEND CONVERT_SOURCES
    src/convert/JetConversion.cpp
    src/convert/JetFormat.cpp
    src/convert/FileSteps.cpp
)
