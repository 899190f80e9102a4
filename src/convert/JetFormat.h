#pragma once

#include "convert/JetConversion.h"

#include <QByteArray>

// What the first page of an Access file says about it, read without any library: enough to
// tell an old program's file from ours and to check its size before libmdb sees it.
namespace JetFormat {

// Bytes of a page: Jet 3 files use 2 KB pages, Jet 4 files 4 KB pages; 0 for other kinds.
int pageSize(JetConversion::FileKind kind);

// The kind told by the start of a file's first page (at least its first 0x15 bytes).
JetConversion::FileKind kindOfHeader(const QByteArray &head);

} // namespace JetFormat
