#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// libmdb opens its file by an 8-bit name. On Windows that name is in the ANSI code page, which
// cannot spell every folder a user may keep old books in (Chinese on an English Windows):
// such a file is reached by its short name where the volume has one, and otherwise read from
// a copy under a plain name in the temporary folder, removed again with this object.
class NarrowPath
{
public:
    // Throws ConversionFailure when the file can neither be named nor copied.
    explicit NarrowPath(const QString &path);
    const QByteArray &bytes() const { return m_bytes; }
    bool isCopy() const { return m_copyDir != nullptr; }

private:
    QByteArray m_bytes;
    std::unique_ptr<QTemporaryDir> m_copyDir;
};
