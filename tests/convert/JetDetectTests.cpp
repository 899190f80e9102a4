/*
 * Tests JetConversion::detect, which classifies a file from its first page (engine name, version
 * byte and whether a full page is present), and checks that it leaves the file untouched. It then
 * sets up the file sets a crash could leave between conversion steps and checks what
 * JetConversion::finishInterrupted renames, and when it returns a note. It also checks how
 * FileSteps numbers kept copies of the old file: the first free name and the latest one taken.
 */
#include "convert/FileSteps.h"
#include "convert/JetConversion.h"
#include "store/Database.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using JetConversion::FileKind;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The first page of an Access file: type byte, engine name at 4, version at 0x14.
QByteArray firstPage(char type, const QByteArray &name, char version, int size)
{
    // The page is zero-filled to the given size, so the size alone decides whether a full page is
    // present.
    QByteArray page(size, '\0');
    page[0] = type;
    page.replace(4, name.size(), name);
    page[0x14] = version;
    return page;
}

} // namespace

TEST(JetDetect, TellsTheKindFromTheFirstPage)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        FileKind kind;
    } cases[] = {
        { "Jet 3", firstPage(0, "Standard Jet DB", 0, 2048), FileKind::Jet3 },
        { "Jet 4", firstPage(0, "Standard Jet DB", 1, 4096 * 3), FileKind::Jet4 },
        { "Access 2007", firstPage(0, "Standard ACE DB", 2, 4096), FileKind::Ace },
        { "later version under the Jet name", firstPage(0, "Standard Jet DB", 3, 4096),
            FileKind::Ace },
        { "Jet 4 cut short", firstPage(0, "Standard Jet DB", 1, 3000), FileKind::Unreadable },
        { "Jet 3 cut short", firstPage(0, "Standard Jet DB", 0, 0x20), FileKind::Unreadable },
        { "not a database page", firstPage(1, "Standard Jet DB", 1, 4096), FileKind::NotJet },
        { "our own file", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'),
            FileKind::NotJet },
        { "empty file", QByteArray(), FileKind::NotJet },
        { "text", QByteArray("Standard Jet DB"), FileKind::NotJet },
    };
    TempDataDir dir;
    for (const auto &c : cases) {
        const QString path = dir.file("CDB.dat");
        writeFile(path, c.bytes);
        EXPECT_EQ(JetConversion::detect(path), c.kind) << c.what;
        // Detection must not write to the file it inspects.
        EXPECT_EQ(readFile(path), c.bytes) << c.what;
    }
    EXPECT_EQ(JetConversion::detect(dir.file("none")), FileKind::Missing);
    // A folder in place of the file counts as unreadable, not as missing.
    EXPECT_EQ(JetConversion::detect(dir.path()), FileKind::Unreadable);
}

// The states a conversion passes through between its steps, as a crash would leave them.
TEST(JetInterrupted, FinishesAVerifiedFileWhenNoCdbDatIsThere)
{
    // Old bytes look like a four-page Jet 4 file, and new bytes start with the SQLite header, so
    // each file's origin can be read back from its contents.
    const QByteArray oldBytes = firstPage(0, "Standard Jet DB", 1, 4096 * 4);
    const QByteArray newBytes = QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'n');
    const struct
    {
        const char *what;
        QStringList before; // files present: CDB.dat holds the old bytes, .converted the new
        QStringList after;
        bool noted;
    } cases[] = {
        { "stopped after keeping the old file", { "CDB.dat.jet", "CDB.dat.converted" },
            { "CDB.dat.jet", "CDB.dat" }, true },
        { "an earlier conversion's file kept too",
            { "CDB.dat.jet", "CDB.dat.jet.1", "CDB.dat.converted" },
            { "CDB.dat.jet", "CDB.dat.jet.1", "CDB.dat" }, true },
        { "stopped while writing", { "CDB.dat", "CDB.dat.converting" }, { "CDB.dat" }, false },
        { "stopped before keeping the old file", { "CDB.dat", "CDB.dat.converted" },
            { "CDB.dat", "CDB.dat.converted" }, false },
        // The name is given only once the check passed: the books must not be hidden
        // behind a new, empty CDB.dat because the old file was moved away.
        { "no old file kept", { "CDB.dat.converted" }, { "CDB.dat" }, true },
        { "nothing of ours", { "CDB.dat", "CDB.dat.jet" }, { "CDB.dat", "CDB.dat.jet" }, false },
    };
    for (const auto &c : cases) {
        TempDataDir dir;
        for (const QString &name : c.before)
            writeFile(dir.file(name), name.endsWith("converted") ? newBytes : oldBytes);
        const QString note = JetConversion::finishInterrupted(dir.path());
        EXPECT_EQ(!note.isEmpty(), c.noted) << c.what << ": " << note.toStdString();
        QStringList present = QDir(dir.path()).entryList(QDir::Files);
        QStringList expected = c.after;
        present.sort();
        expected.sort();
        EXPECT_EQ(present, expected) << c.what;
        for (const QString &name : c.after) {
            // CDB.dat holds the new bytes only in cases where a note is expected, meaning the
            // verified file was moved into place.
            const bool isNew = name.endsWith("converted") || (c.noted && name == "CDB.dat");
            EXPECT_EQ(readFile(dir.file(name)), isNew ? newBytes : oldBytes)
                << c.what << ": " << name.toStdString();
        }
        const QString kept = FileSteps::latestKeptName(dir.path());
        // When a kept copy exists, the note must name the latest one, e.g. CDB.dat.jet.1 when .jet
        // and .jet.1 are both present.
        if (c.noted && !kept.isEmpty()) {
            EXPECT_TRUE(note.contains(kept)) << note.toStdString();
        }
    }
}

TEST(JetInterrupted, KeptNamesCountUpWhenTaken)
{
    TempDataDir dir;
    EXPECT_EQ(FileSteps::freeKeptName(dir.path()), "CDB.dat.jet");
    writeFile(dir.file("CDB.dat.jet"), "a");
    writeFile(dir.file("CDB.dat.jet.1"), "b");
    // A non-numeric suffix is not counted: the next free name is .2 and the latest taken is .1.
    writeFile(dir.file("CDB.dat.jet.x"), "c");
    EXPECT_EQ(FileSteps::freeKeptName(dir.path()), "CDB.dat.jet.2");
    EXPECT_EQ(FileSteps::latestKeptName(dir.path()), "CDB.dat.jet.1");
}
