/*
 * Tests CommandLine::parse on argument lists made by splitting a line at blanks behind the
 * program's name. The tests check which mode each line yields, which data and conversion
 * directories it records, and the exact message each wrong line gives. Qt's own options and their
 * values must pass through with no problem and never be taken as ours. A last test checks that the
 * help text names each of the program's options.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Mode = CommandLine::Mode;

// dataDir and convert default to empty, so a case that names neither expects both fields empty.
struct Case
{
    const char *line; // arguments after the program's name, split at blanks
    Mode mode;
    const char *dataDir = "";
    const char *convert = "";
};

CommandLine parse(const QString &line)
{
    // The program's name leads the list, as in the process's own arguments; SkipEmptyParts makes
    // the empty line add no arguments at all.
    QStringList arguments { QStringLiteral("qinghe") };
    arguments += line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return CommandLine::parse(arguments);
}

TEST(CommandLine, ReadsOurOptionsAndLeavesQtsAlone)
{
    // For example, in "-qwindowtitle --data-dir" the second word is the title that Qt's option
    // takes, so no data directory is expected.
    const Case cases[] = {
        { "", Mode::Windows },
        { "--data-dir /books", Mode::Windows, "/books" },
        { "--data-dir=/books", Mode::Windows, "/books" },
        { "--convert /old/CDB.dat --data-dir /new", Mode::Convert, "/new", "/old/CDB.dat" },
        { "--data-dir=/new --convert=/old/CDB.dat", Mode::Convert, "/new", "/old/CDB.dat" },
        { "--import a.csv --ledger 小店", Mode::Import },
        { "--import=a.csv --ledger=小店 --password-file pw --data-dir /b", Mode::Import, "/b" },
        { "--help", Mode::Help },
        { "-h", Mode::Help },
        { "--frobnicate --help", Mode::Help },
        // Qt's options, with one dash or two, with their values; = forms where Qt reads them.
        { "-platform offscreen --data-dir /b", Mode::Windows, "/b" },
        { "--platform offscreen -reverse --nograb -dograb -sync", Mode::Windows },
        { "-style Fusion -style=Fusion --stylesheet=a.qss -stylesheet a.qss -widgetcount",
            Mode::Windows },
        { "-platformtheme gtk3 -platformpluginpath /p -plugin evdevtouch -session s_1",
            Mode::Windows },
        { "-qwindowgeometry 640x480+0+0 -qwindowtitle t -qwindowicon i.png", Mode::Windows },
        { "-display :1 -geometry 640x480 -qmljsdebugger=port:1234 -qmljsdebugger port:1",
            Mode::Windows },
        // A Qt option's value is never read as ours.
        { "-qwindowtitle --data-dir", Mode::Windows },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine options = parse(QString::fromUtf8(c.line));
        // The problem text is printed on failure, to show why a line that should pass was refused.
        EXPECT_EQ(options.mode, c.mode) << options.problem.toStdString();
        EXPECT_EQ(options.dataDir, QString::fromUtf8(c.dataDir));
        EXPECT_EQ(options.convertSource, QString::fromUtf8(c.convert));
        // A valid line must leave problem empty even in Help mode; "--frobnicate --help" expects
        // Help, not a complaint about the unknown option.
        EXPECT_TRUE(options.problem.isEmpty());
    }
}

TEST(CommandLine, NamesWhatIsWrong)
{
    // Each wrong line must give Invalid and exactly its message. "--platform=offscreen" is refused
    // as unknown, so Qt's options pass only in the forms the first test accepts, and "--data-dir
    // --convert x" shows that a following option is never taken as a value.
    const struct
    {
        const char *line;
        const char *problem;
    } cases[] = {
        { "--frobnicate", "不明的選項「--frobnicate」。" },
        { "-x", "不明的選項「-x」。" },
        { "--platform=offscreen", "不明的選項「--platform=offscreen」。" },
        { "books", "不明的參數「books」。" },
        { "--data-dir", "選項 --data-dir 缺少它的值。" },
        { "--data-dir=", "選項 --data-dir 缺少它的值。" },
        { "--data-dir --convert x", "選項 --data-dir 缺少它的值。" },
        { "--convert", "選項 --convert 缺少它的值。" },
        { "-platform", "選項 -platform 缺少它的值。" },
        { "--data-dir a --data-dir=b", "選項 --data-dir 只能指定一次。" },
        { "--convert old.dat", "--convert 需要同時以 --data-dir 指定轉換後帳本要放的資料目錄。" },
        { "--import a.csv", "--import 需要同時以 --ledger 指定要匯入的帳本。" },
        { "--ledger 小店", "--ledger 與 --password-file 只能和 --import 一起使用。" },
        { "--import a.csv --ledger 小店 --convert o --data-dir d",
            "--convert 與 --import 不能同時使用。" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLine options = parse(QString::fromUtf8(c.line));
        EXPECT_EQ(options.mode, Mode::Invalid);
        EXPECT_EQ(options.problem, QString::fromUtf8(c.problem));
    }
}

TEST(CommandLine, HelpListsEveryOptionOfOurs)
{
    const QString help = CommandLine::helpText();
    // Matches substrings, so "--data-dir DIR" also checks that the value's name follows the
    // option, and "-platform" checks that Qt's options are listed too.
    for (const char *option : { "--data-dir DIR", "--convert", "--import", "--ledger",
             "--password-file", "-h, --help", "-platform" })
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
}

} // namespace
