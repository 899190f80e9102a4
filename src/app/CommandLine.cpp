/*
 * Turns the program's argument list into a CommandLine whose mode is help, convert, import or
 * invalid, the last with the first problem found. A Reader walks the arguments with the index
 * m_at, which ourOption and readOne move past any value they take. fail records only the first
 * message, and that stops the loop. Qt's own options, with their values, are let through rather
 * than rejected. Once every argument is read, read() checks which options were given together and
 * picks the mode.
 */
#include "app/CommandLine.h"

#include <QSet>

namespace {

// Qt's own options that take the next argument as their value. Qt accepts them with one dash
// or two; the X11 ones (display, geometry, title, icon, name, visual) are taken there only.
const QSet<QString> &qtOptionsWithValue()
{
    static const QSet<QString> names { QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
        QStringLiteral("qwindowicon"), QStringLiteral("session"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("qmljsdebugger"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("icon"),
        QStringLiteral("name"), QStringLiteral("visual") };
    return names;
}

// Qt options that stand alone; readOne skips them without taking the next argument.
const QSet<QString> &qtFlags()
{
    static const QSet<QString> names { QStringLiteral("reverse"), QStringLiteral("widgetcount"),
        QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"),
        QStringLiteral("testability"), QStringLiteral("qdevel"), QStringLiteral("qdebug") };
    return names;
}

// Qt reads these three also as -name=value.
bool isQtOptionWithEquals(const QString &name)
{
    // The name arrives with its dashes already stripped, so "-style=fusion" is checked here as
    // "style=fusion".
    return name.startsWith(QStringLiteral("style="))
        || name.startsWith(QStringLiteral("stylesheet="))
        || name.startsWith(QStringLiteral("qmljsdebugger="));
}

// Reads the command line one argument at a time; the first problem ends the reading.
class Reader
{
public:
    explicit Reader(const QStringList &arguments)
        : m_arguments(arguments)
    { }

    // Help is looked for before anything else, so "--bogus --help" still gives Help rather than an
    // error.
    CommandLine read()
    {
        // Asking for help is answered whatever else the line holds.
        for (const QString &argument : m_arguments.mid(1)) {
            if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
                m_result.mode = CommandLine::Mode::Help;
                return m_result;
            }
        }
        // A value taken inside readOne advances m_at, and this loop's own increment then steps
        // past it. The loop ends as soon as a problem is recorded.
        for (m_at = 1; m_at < m_arguments.size() && m_result.problem.isEmpty(); ++m_at)
            readOne(m_arguments.at(m_at));
        // The checks run in this order and the first match wins. For example, "--convert old.dat
        // --import x" without --data-dir reports the missing data directory, not the clash with
        // --import.
        if (!m_result.problem.isEmpty())
            m_result.mode = CommandLine::Mode::Invalid;
        else if (!m_result.convertSource.isEmpty() && m_result.dataDir.isEmpty())
            fail(QStringLiteral("--convert 需要同時以 --data-dir 指定轉換後帳本要放的資料目錄。"));
        else if (!m_result.convertSource.isEmpty() && !m_result.importFile.isEmpty())
            fail(QStringLiteral("--convert 與 --import 不能同時使用。"));
        else if (!m_result.convertSource.isEmpty())
            m_result.mode = CommandLine::Mode::Convert;
        else if (!m_result.importFile.isEmpty() && m_result.ledger.isEmpty())
            fail(QStringLiteral("--import 需要同時以 --ledger 指定要匯入的帳本。"));
        else if (m_result.importFile.isEmpty()
            && (!m_result.ledger.isEmpty() || !m_result.passwordFile.isEmpty()))
            fail(QStringLiteral("--ledger 與 --password-file 只能和 --import 一起使用。"));
        else if (!m_result.importFile.isEmpty())
            m_result.mode = CommandLine::Mode::Import;
        return m_result;
    }

private:
    // The program's own options are tried first, so they never reach the Qt lists below.
    void readOne(const QString &argument)
    {
        if (ourOption(argument, QStringLiteral("--data-dir"), m_result.dataDir)
            || ourOption(argument, QStringLiteral("--convert"), m_result.convertSource)
            || ourOption(argument, QStringLiteral("--import"), m_result.importFile)
            || ourOption(argument, QStringLiteral("--ledger"), m_result.ledger)
            || ourOption(argument, QStringLiteral("--password-file"), m_result.passwordFile))
            return;
        // A bare word such as a file name, or a lone "-", is not accepted anywhere on this line.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2) {
            fail(QStringLiteral("不明的參數「%1」。").arg(argument));
            return;
        }
        // "--style" and "-style" both become "style" here.
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (qtFlags().contains(name) || isQtOptionWithEquals(name))
            return;
        if (qtOptionsWithValue().contains(name)) {
            // The value is left in place too: the application object takes both.
            if (m_at + 1 >= m_arguments.size())
                fail(QStringLiteral("選項 %1 缺少它的值。").arg(argument));
            // The value is skipped even when it is missing; the recorded problem then ends the
            // loop.
            ++m_at;
            return;
        }
        fail(QStringLiteral("不明的選項「%1」。").arg(argument));
    }

    // --name VALUE or --name=VALUE; true when the argument was this option (even a wrong use).
    bool ourOption(const QString &argument, const QString &option, QString &value)
    {
        QString given;
        if (argument == option) {
            // A value that looks like an option is the user forgetting the value.
            if (m_at + 1 >= m_arguments.size()
                || m_arguments.at(m_at + 1).startsWith(QLatin1Char('-'))) {
                fail(QStringLiteral("選項 %1 缺少它的值。").arg(option));
                return true;
            }
            given = m_arguments.at(++m_at);
        } else if (argument.startsWith(option + QLatin1Char('='))) {
            given = argument.mid(option.size() + 1);
        } else {
            return false;
        }
        // "--import=" ends up with an empty value. A second "--import" is refused even when its
        // value is the same.
        if (given.isEmpty())
            fail(QStringLiteral("選項 %1 缺少它的值。").arg(option));
        else if (!value.isEmpty())
            fail(QStringLiteral("選項 %1 只能指定一次。").arg(option));
        else
            value = given;
        return true;
    }

    // Later problems do not overwrite the first message, so the user sees the earliest error.
    void fail(const QString &problem)
    {
        if (m_result.problem.isEmpty())
            m_result.problem = problem;
        m_result.mode = CommandLine::Mode::Invalid;
    }

    // This holds a reference, so the list must outlive the Reader; parse builds and uses the
    // Reader within one expression.
    const QStringList &m_arguments;
    // Index 0 is the program's own name, so reading starts at 1.
    qsizetype m_at = 1;
    CommandLine m_result;
};

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    return Reader(arguments).read();
}

QString CommandLine::helpText()
{
    // Only the program's own options are described in full; Qt's options get one closing line,
    // matching what readOne lets through.
    return QStringLiteral(
        "用法：qinghe [選項]\n"
        "\n"
        "青禾理財簿：每日收支記帳、固定收支、月年統計與報表。\n"
        "\n"
        "選項：\n"
        "  --data-dir DIR        使用資料目錄 DIR（CDB.dat、UserInfo 與備份所在之處）；\n"
        "                        未指定時使用 ~/.local/share/qinghe。\n"
        "  --convert 舊CDB.dat   不開視窗，把舊版程式的資料檔轉換成新格式，放進 --data-dir\n"
        "                        指定的資料目錄（該目錄不可已有 CDB.dat）；舊檔只讀不寫。\n"
        "                        驗證無誤才以狀態 0 結束，並印出轉換報告。\n"
        "  --import 檔案 --ledger 帳本 [--password-file 密碼檔]\n"
        "                        不開視窗，把電子發票檔或銀行、信用卡對帳單（CSV）匯入帳本；\n"
        "                        有密碼的帳本在終端機詢問密碼，或讀密碼檔的第一行。\n"
        "                        印出匯入結果與略過的項目；檔案有錯時不寫入任何資料，\n"
        "                        以非 0 的狀態結束。\n"
        "  -h, --help            顯示這份說明。\n"
        "\n"
        "也接受 Qt 的視窗選項，例如 -platform、-style、-reverse、-qwindowgeometry。\n");
}
