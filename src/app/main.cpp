#include "app/ApplicationSetup.h"
#include "app/CommandLine.h"
#include "app/ConversionCommand.h"
#include "app/InstanceLock.h"
#include "app/Program.h"
#include "app/StartupConversion.h"
#include "convert/OldBooksProcess.h"
#include "import/ImportCommand.h"
#include "ledgers/SelectUser_Unit.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    // argv holds the line in the ANSI code page, which loses every character outside it (a
    // Chinese folder name on an English Windows); the wide command line keeps them all.
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Bytes for the console. Windows' console is told to take UTF-8 (what QTextStream writes),
// so that Chinese shows on any system language rather than only where the ANSI code page is
// Big5.
QByteArray consoleBytes(const QString &text)
{
#ifdef Q_OS_WIN
    return text.toUtf8();
#else
    return text.toLocal8Bit();
#endif
}

#if defined(Q_OS_WIN) && !defined(QINGHE_CONSOLE)
// A program of the Windows subsystem has no console to print to: the answer to --help, or
// to an option it cannot act on, is shown in a message box instead.
int answerInBox(int argc, char *argv[], const QString &text, bool problem)
{
    QApplication app(argc, argv);
    prepareApplication();
    QMessageBox box(problem ? QMessageBox::Warning : QMessageBox::Information,
        QStringLiteral("青禾理財簿"), text, QMessageBox::Ok);
    // The options line up in columns only in a fixed-width face.
    box.setStyleSheet(QStringLiteral(
        "QLabel { font-family: \"MingLiU\", \"Noto Sans Mono CJK TC\", monospace; }"));
    box.exec();
    return problem ? 2 : 0;
}
#endif

// No window and no display: only a core application, for the database driver.
int convertWithoutWindows(int argc, char *argv[], const CommandLine &options)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ConversionCommand::run(options.convertSource, options.dataDir, out, err);
}

int importWithoutWindows(int argc, char *argv[], const CommandLine &options)
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    ImportCommand::Options o;
    o.file = options.importFile;
    o.ledger = options.ledger;
    o.passwordFile = options.passwordFile;
    o.dataDir = options.dataDir.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : options.dataDir;
    return ImportCommand::run(o, in, out, err);
}

int runWindows(int argc, char *argv[], const CommandLine &options)
{
    QApplication app(argc, argv);
    prepareApplication();

    const QString dataDir = options.dataDir.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : options.dataDir;
    if (!QDir().mkpath(dataDir)) {
        QMessageBox::critical(nullptr, QStringLiteral("青禾理財簿"),
            QStringLiteral("無法建立資料目錄 %1，程式無法啟動。")
                .arg(QDir::toNativeSeparators(dataDir)));
        return 1;
    }

    // A second copy on the same data ends at once, silently.
    InstanceLock lock(dataDir);
    switch (lock.acquire()) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldByAnother:
        return 0;
    case InstanceLock::Result::Failed:
        QMessageBox::critical(nullptr, QStringLiteral("青禾理財簿"), lock.failureText());
        return 1;
    }

    Program program(dataDir);
    // The old program's books are converted (or refused) before anything opens CDB.dat.
    switch (StartupConversion(program.ProgramDir, program.prompts()).run()) {
    case StartupConversion::Outcome::Open:
        break;
    case StartupConversion::Outcome::Declined:
        return 0;
    case StartupConversion::Outcome::Failed:
        return 1;
    }
    program.SelectUser_Form->showCentred();
    const int status = app.exec();
    lock.release();
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // A child reading an old file for the conversion: no application, no window.
    if (OldBooksProcess::isChild(argc, argv))
        return OldBooksProcess::runChild(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qinghe"));
#ifdef Q_OS_WIN
    SetConsoleOutputCP(CP_UTF8);
#endif
    // Read before any application object: --help and --convert need no display.
    const CommandLine options = CommandLine::parse(argumentsOf(argc, argv));
    switch (options.mode) {
    case CommandLine::Mode::Help:
#if defined(Q_OS_WIN) && !defined(QINGHE_CONSOLE)
        return answerInBox(argc, argv, CommandLine::helpText(), false);
#else
        std::fputs(consoleBytes(CommandLine::helpText()).constData(), stdout);
        return 0;
#endif
    case CommandLine::Mode::Invalid:
#if defined(Q_OS_WIN) && !defined(QINGHE_CONSOLE)
        return answerInBox(
            argc, argv, options.problem + QStringLiteral("\n\n") + CommandLine::helpText(), true);
#else
        std::fputs(consoleBytes(options.problem + QStringLiteral("\n\n") + CommandLine::helpText())
                       .constData(),
            stderr);
        return 2;
#endif
    case CommandLine::Mode::Convert:
        return convertWithoutWindows(argc, argv, options);
    case CommandLine::Mode::Import:
        return importWithoutWindows(argc, argv, options);
    case CommandLine::Mode::Windows:
        break;
    }
    return runWindows(argc, argv, options);
}
