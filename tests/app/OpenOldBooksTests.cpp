#include "app/OpenOldBooks.h"
#include "app/Program.h"
#include "convert/OldBookFiles.h"
#include "ledgers/LedgerDirectory.h"
#include "ledgers/SelectUser_Unit.h"
#include "store/Database.h"
#include "support/TestProgram.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(dir).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// An old program's folder: CDB.dat with count entries of 小店, and its UserInfo.
QString oldFolder(const QString &dir, int count = 5)
{
    QDir().mkpath(dir);
    EXPECT_EQ(writeOldBook(QDir(dir).filePath("CDB.dat"), plainBook(count)), "");
    LedgerDirectory(QDir(dir).filePath("UserInfo")).AddLedger("小店", "");
    return QDir(dir).filePath("CDB.dat");
}

int entries(TestProgram &t)
{
    return t.db().scalar("SELECT COUNT(*) FROM 單日記帳本").toInt();
}

} // namespace

// A new installation picks the old CDB.dat: its books and ledger list come over, the selection
// screen lists the ledger, and the old folder is only read.
TEST(OpenOldBooks, NewInstallationTakesOverTheOldBooks)
{
    TestProgram t;
    TempDataDir old;
    const QString file = oldFolder(old.path());
    const auto before = snapshot(old.path());
    t.prompts().openPaths = { QDir::toNativeSeparators(file) };

    TSelectUser_Form &select = *t->SelectUser_Form;
    select.FormActivate();
    select.OldBooks->click();

    EXPECT_EQ(t.prompts().errors, QStringList());
    ASSERT_EQ(t.prompts().texts.size(), 1);
    EXPECT_TRUE(t.prompts().texts[0].startsWith("轉換完成: "))
        << t.prompts().texts[0].toStdString();
    EXPECT_EQ(entries(t), 5);
    EXPECT_EQ(select.ComboBox1->count(), 1);
    EXPECT_EQ(select.ComboBox1->itemText(0), "小店");
    EXPECT_EQ(snapshot(old.path()), before);
    // Nothing set aside is left behind.
    for (const QString &name : QDir(t.dir()).entryList(QDir::Files))
        EXPECT_FALSE(name.contains("before-old-books")) << name.toStdString();
}

// Books that already hold a ledger are never mixed with old ones: the user is told how to
// convert into a new folder, and no file is asked for or changed.
TEST(OpenOldBooks, BooksWithLedgersAreLeftAlone)
{
    TestProgram t;
    t.addEntry("我家", QDate(2012, 3, 1), true, 1, "薪水", 100);
    t->SelectUser_Form->FormActivate(); // as at start: the ledger list file exists
    t.db().close();
    const auto before = snapshot(t.dir());

    EXPECT_FALSE(OpenOldBooks(t.program()).run());
    EXPECT_EQ(t.prompts().openRequests, QStringList());
    ASSERT_EQ(t.prompts().messages.size(), 1);
    EXPECT_TRUE(t.prompts().messages[0].contains("--convert"))
        << t.prompts().messages[0].toStdString();
    t.db().close();
    EXPECT_EQ(snapshot(t.dir()), before);
}

// Failures (a file that is not an old book; cancelling) leave the new installation's files as
// they were.
TEST(OpenOldBooks, FailureOrCancelLeavesEverythingAsItWas)
{
    for (const bool cancel : { false, true }) {
        SCOPED_TRACE(cancel ? "cancelled" : "not an old book");
        TestProgram t;
        TempDataDir old;
        QString file = oldFolder(old.path());
        if (!cancel) {
            file = QDir(old.path()).filePath("notes.dat");
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        }
        t.db().scalar("SELECT 1"); // as at start: the new installation's files exist
        t->SelectUser_Form->FormActivate();
        t.db().close();
        const auto before = snapshot(t.dir());
        t.prompts().openPaths = { file };
        OpenOldBooks open(t.program());
        open.progress = [cancel](qint64 done, qint64) { return !(cancel && done > 0); };

        EXPECT_FALSE(open.run());
        EXPECT_EQ(cancel ? t.prompts().messages.size() : t.prompts().errors.size(), 1u);
        t.db().close();
        EXPECT_EQ(snapshot(t.dir()), before);
    }
}

// An old program in Program Files had its writes redirected to VirtualStore: the newer copy
// there is converted, and the user is told which one was taken.
TEST(OpenOldBooks, NewerVirtualStoreCopyIsTaken)
{
    TestProgram t;
    TempDataDir base;
    const QString programFiles = base.file("Program Files");
    const QString installed = oldFolder(programFiles + "/理財簿", 3);
    const QString redirected = oldFolder(base.file("VirtualStore/Program Files/理財簿"), 7);
    QFile stale(installed);
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    ASSERT_TRUE(stale.setFileTime(
        QDateTime::currentDateTime().addDays(-400), QFileDevice::FileModificationTime));
    stale.close();

    t.prompts().openPaths = { installed };
    OpenOldBooks open(t.program());
    open.programFilesDirs = { programFiles };
    open.virtualStore = base.file("VirtualStore");
    open.progress = [](qint64, qint64) { return true; };
    ASSERT_TRUE(open.run()) << t.prompts().errors.join("\n").toStdString();
    EXPECT_EQ(entries(t), 7);
    ASSERT_EQ(t.prompts().texts.size(), 1);
    EXPECT_TRUE(t.prompts().texts[0].contains(QDir::toNativeSeparators(redirected)))
        << t.prompts().texts[0].toStdString();
}
