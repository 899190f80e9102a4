#pragma once

#include <QString>
#include <functional>

// The file-system steps that make a new file survive a crash or a power cut: a copy is on the
// disk, and its name in its folder, before anything older is removed or replaced.
namespace FileSteps {

enum class Step { FlushFile, FlushFolder, Rename, Remove };

// Told of every step below as it is taken (path: the file, the folder, or the rename's
// target). Tests use it to check the order of the steps; empty stops it.
using Observer = std::function<void(Step step, const QString &path)>;
void setObserver(Observer observer);

// Flushes a file's contents, or a folder's entries, to the disk. Returns false on failure.
bool syncFile(const QString &path);
bool syncFolder(const QString &dir);

// Renames within one folder without ever replacing an existing file (QFile::rename
// refuses an existing target); the folder is synced afterwards. Returns an error text or
// an empty string on success.
QString renameDurably(const QString &dir, const QString &from, const QString &to);

// Gives a complete, flushed file the name of a file it replaces, in one step, and syncs the
// folder. Returns an error text or an empty string on success.
QString replaceDurably(const QString &from, const QString &to);

// Removes one file; false when it could not be removed.
bool removeFile(const QString &path);

// Removes an SQLite file of ours together with the journal it may have left.
void removeDatabaseFile(const QString &path);

} // namespace FileSteps
