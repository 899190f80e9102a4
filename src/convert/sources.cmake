# The converter of the old program's Jet files is its own library: only it links libmdb.
list(APPEND CONVERT_SOURCES
    src/convert/JetConversion.cpp
    src/convert/JetFormat.cpp
    src/convert/FileSteps.cpp
    src/convert/OldValues.cpp
    src/convert/JetReader.cpp
    src/convert/NarrowPath.cpp
    src/convert/OldBooks.cpp
    src/convert/OldBooksProcess.cpp
    src/convert/ConversionPlan.cpp
    src/convert/BookWriter.cpp
    src/convert/RowCheck.cpp
)
