/*
 * Tests the start-up check that decides what happens to a CDB.dat in the program's folder. An own
 * or absent file opens at once, an old Jet file brings a yes/no question, and newer Access formats
 * are refused without one. A conversion cut off before its last rename is finished on the next
 * start. Each test builds a folder, runs StartupConversion through startOn with a TestProgram's
 * scripted prompts, and then compares the prompts it recorded and a byte snapshot of the folder
 * taken before the run. The progress dialog the conversion reports to is checked on its own for
 * scaling and cancelling.
 */
#include "app/ConversionProgressDialog.h"
#include "app/StartupConversion.h"
#include "calendar/CalendarWidgets.h"
#include "calendar/RM_Main_Unit.h"
#include "convert/OldBookFiles.h"
#include "ledgers/LedgerDirectory.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

using Outcome = StartupConversion::Outcome;

// The exact question asked before an old file is touched; tests compare the recorded yes/no
// questions against it whole.
const QString question
    = QStringLiteral("此資料檔是舊版程式的格式，要轉換成新格式嗎？原檔會保留為 CDB.dat.jet。");
// Text that closes every run that converts nothing; error messages are checked to end with it, so
// any reason of the converter comes before it.
const QString nothingChanged = QStringLiteral("帳本沒有轉換，所有檔案都保持原樣。程式將結束。");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT_EQ inside a void helper only returns from the helper, so a failed open marks the test
    // failed while the caller carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The first page of an Access file: page type 0, the engine's name, the format version.
QByteArray accessFile(const char *engine, char version, int size = 4096)
{
    // Only the bytes written below carry meaning; every other byte is filler, so a reader that
    // looks past the first page finds nothing it can use.
    QByteArray bytes(size, '\x5a');
    bytes[0] = 0;
    // Overwrites 15 bytes from offset 4 with the whole C string; both engine names passed in are
    // exactly 15 characters, so the array keeps its size.
    bytes.replace(4, 15, engine);
    bytes[0x14] = version;
    return bytes;
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included so that a file set aside under a hidden name would still show as a
    // change.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(dir).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// Runs the start-up steps the way the program does: the screens exist, nothing is shown yet.
Outcome startOn(TestProgram &t, JetConversion::Progress progress = {})
{
    // A fresh flow for each call, run once; progress stays empty unless a test passes one.
    StartupConversion flow(t->ProgramDir, t.prompts());
    flow.progress = std::move(progress);
    return flow.run();
}

TEST(StartupConversion, OurOwnOrNoDataFileGoesStraightOn)
{
    TestProgram fresh; // no CDB.dat yet
    EXPECT_EQ(startOn(fresh), Outcome::Open);

    TempDataDir dir;
    {
        TestProgram first(dir.path());
        // The inner scope ends this TestProgram before the second one opens the same folder and
        // finds the CDB.dat it made.
        first.db().open(); // creates our own CDB.dat
    }
    TestProgram again(dir.path());
    EXPECT_EQ(startOn(again), Outcome::Open);

    // Neither start may ask, inform or complain.
    for (ScriptedPrompts *prompts : { &fresh.prompts(), &again.prompts() }) {
        EXPECT_TRUE(prompts->yesNoQuestions.isEmpty());
        EXPECT_TRUE(prompts->messages.isEmpty());
        EXPECT_TRUE(prompts->errors.isEmpty());
    }
}

TEST(StartupConversion, NoLeavesEveryFileAsItWasAndEnds)
{
    // Both Jet versions must be recognised as old books and get the same question.
    for (const char version : { '\0', '\1' }) { // Jet 3, Jet 4
        SCOPED_TRACE(int(version));
        TempDataDir dir;
        writeFile(dir.file(QStringLiteral("CDB.dat")), accessFile("Standard Jet DB", version));
        writeFile(dir.file(QStringLiteral("UserInfo")), QByteArray("old ledger list\r\n"));
        const auto before = snapshot(dir.path());

        TestProgram t(dir.path());
        t.prompts().confirmAnswers = { false };
        EXPECT_EQ(startOn(t), Outcome::Declined);

        EXPECT_EQ(t.prompts().yesNoQuestions, QStringList { question });
        EXPECT_EQ(t.prompts().messages, QStringList { nothingChanged });
        EXPECT_TRUE(t.prompts().errors.isEmpty()); // never "不是本程式的資料庫"
        // A refusal leaves CDB.dat and UserInfo byte for byte as they were.
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST(StartupConversion, YesConvertsTheOldBooksAndTheCalendarShowsThem)
{
    TempDataDir dir;
    // writeOldBook reports success with an empty string.
    ASSERT_EQ(writeOldBook(dir.file(QStringLiteral("CDB.dat")), plainBook(20)), QString());
    LedgerDirectory(dir.file(QStringLiteral("UserInfo"))).AddLedger(QStringLiteral("小店"), "");
    const auto before = snapshot(dir.path());

    TestProgram t(dir.path());
    t.prompts().confirmAnswers = { true };
    EXPECT_EQ(startOn(t), Outcome::Open); // with the real progress dialog

    EXPECT_EQ(t.prompts().yesNoQuestions, QStringList { question });
    EXPECT_TRUE(t.prompts().errors.isEmpty()) << t.prompts().errors.join('\n').toStdString();
    ASSERT_EQ(t.prompts().texts.size(), 1);
    const QString shown = t.prompts().texts[0];
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("轉換完成: 舊版帳本已轉換成新格式，並逐筆核對無誤。")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("CDB.dat.jet"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("「小店」：記帳 20 筆"))) << shown.toStdString();

    const auto after = snapshot(dir.path());
    // QMap keys come back sorted: the new CDB.dat, the old one kept as CDB.dat.jet, the untouched
    // UserInfo and the report file, with nothing else left behind.
    EXPECT_EQ(after.keys(),
        QStringList({ QStringLiteral("CDB.dat"), QStringLiteral("CDB.dat.jet"),
            QStringLiteral("UserInfo"), QStringLiteral("轉換報告.txt") }));
    // The kept copy holds exactly the old file's bytes.
    EXPECT_EQ(after.value(QStringLiteral("CDB.dat.jet")), before.value(QStringLiteral("CDB.dat")));
    EXPECT_EQ(after.value(QStringLiteral("UserInfo")), before.value(QStringLiteral("UserInfo")));

    // The calendar of the converted ledger: twenty days of January 2008, income on even days.
    TRM_Main_Form *calendar = t->RM_Main_Form;
    // The calendar is driven through its labels as after a login, so the sums below come from the
    // converted rows and not from any screen state.
    calendar->User_Label->setText(QStringLiteral("小店"));
    calendar->Year_Label->setValue(2008);
    calendar->M_Label->setText(QStringLiteral("1月"));
    calendar->show();
    calendar->FormActivate();
    auto *status = calendar->findChild<PanelStatusBar *>(QStringLiteral("StatusBar1"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->panelText(0), QStringLiteral("收入: 1,090"));
    EXPECT_EQ(status->panelText(1), QStringLiteral("支出: 1,100"));
    EXPECT_TRUE(t.prompts().errors.isEmpty()) << t.prompts().errors.join('\n').toStdString();
}

TEST(StartupConversion, NewerAccessFilesAreRefusedWithoutAQuestion)
{
    // One other engine name and one Jet file with a higher version byte; both must be refused
    // before any question is asked.
    const struct
    {
        const char *engine;
        char version;
    } cases[] = { { "Standard ACE DB", '\2' }, { "Standard Jet DB", '\3' } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.engine);
        TempDataDir dir;
        writeFile(dir.file(QStringLiteral("CDB.dat")), accessFile(c.engine, c.version));
        const auto before = snapshot(dir.path());

        TestProgram t(dir.path());
        EXPECT_EQ(startOn(t), Outcome::Failed);
        EXPECT_TRUE(t.prompts().yesNoQuestions.isEmpty());
        ASSERT_EQ(t.prompts().errors.size(), 1);
        EXPECT_TRUE(
            t.prompts().errors[0].contains(QStringLiteral("是新版 Access 的格式，本程式無法轉換")));
        EXPECT_TRUE(t.prompts().errors[0].endsWith(nothingChanged));
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST(StartupConversion, AFailedConversionSaysWhyAndKeepsTheOldFile)
{
    // The signature of a Jet file over pages that hold nothing readable.
    TempDataDir dir;
    // Four pages with a valid first page, so detection takes it for an old book but the conversion
    // itself fails.
    writeFile(dir.file(QStringLiteral("CDB.dat")), accessFile("Standard Jet DB", '\1', 4096 * 4));
    const auto before = snapshot(dir.path());

    TestProgram t(dir.path());
    t.prompts().confirmAnswers = { true };
    EXPECT_EQ(startOn(t), Outcome::Failed);
    ASSERT_EQ(t.prompts().errors.size(), 1);
    EXPECT_TRUE(t.prompts().errors[0].endsWith(nothingChanged));
    EXPECT_GT(t.prompts().errors[0].size(), nothingChanged.size() + 2); // the converter's reason
    EXPECT_TRUE(t.prompts().texts.isEmpty());
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(StartupConversion, AConversionCutOffBeforeItsLastRenameIsFinishedAndOpens)
{
    TempDataDir dir;
    {
        // The verified new file: our own database holding a ledger's entry.
        TestProgram made(dir.path());
        made.loginAs(QStringLiteral("小店"));
        made.addEntry(
            QStringLiteral("小店"), QDate(2008, 3, 5), true, 1, QStringLiteral("零售"), 1200);
    }
    // Recreates the state between the last two steps: the verified new file still under its
    // temporary name, the old one already moved to CDB.dat.jet, and no CDB.dat.
    ASSERT_TRUE(QFile::rename(
        dir.file(QStringLiteral("CDB.dat")), dir.file(QStringLiteral("CDB.dat.converted"))));
    const QByteArray old = accessFile("Standard Jet DB", '\1');
    writeFile(dir.file(QStringLiteral("CDB.dat.jet")), old);

    TestProgram t(dir.path());
    // The flow finishes the rename without a question and tells the user once, naming the kept
    // file; the entry made above is then readable.
    EXPECT_EQ(startOn(t), Outcome::Open);
    ASSERT_EQ(t.prompts().messages.size(), 1);
    EXPECT_TRUE(t.prompts().messages[0].contains(QStringLiteral("CDB.dat.jet")));
    EXPECT_TRUE(t.prompts().yesNoQuestions.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("CDB.dat.converted"))));
    EXPECT_EQ(column(t.db(), QStringLiteral("SELECT 金額 FROM 單日記帳本 WHERE 使用者 = ?"),
                  { QStringLiteral("小店") }),
        QStringList { QStringLiteral("1200") });
    EXPECT_EQ(snapshot(dir.path()).value(QStringLiteral("CDB.dat.jet")), old);
}

TEST(StartupConversion, ProgressDialogMovesAndCancelStopsTheConversion)
{
    ConversionProgressDialog dialog;
    // Either modality blocks the rest of the program while converting.
    EXPECT_TRUE(dialog.isModal() || dialog.windowModality() == Qt::ApplicationModal);
    // step returns true while not cancelled and shows the dialog; the value is scaled to the bar's
    // maximum, so 250 of 1000 gives a quarter.
    EXPECT_TRUE(dialog.step(250, 1000));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.value(), dialog.maximum() / 4);
    // Counts beyond an int still move the bar.
    EXPECT_TRUE(dialog.step(qint64(3) << 40, qint64(4) << 40));
    EXPECT_EQ(dialog.value(), dialog.maximum() * 3 / 4);
    dialog.cancel();
    // After cancel, every later step returns false, which is what stops the conversion.
    EXPECT_FALSE(dialog.step(800, 1000));
}

} // namespace
