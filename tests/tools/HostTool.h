#pragma once

// Runs one of Debian's programs (Python with openpyxl, poppler's readers) over a file a test
// made. The Windows build of the tests runs under Wine, which starts such a program but does not
// let the starter wait for it or read its output: there the program runs through /bin/sh, which
// writes its output and status into files that the test then waits for. A path handed to the
// program must be given as path() of it, since a Linux program knows no drive letters.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace HostTool {

struct Result
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline bool underWine()
{
#ifdef Q_OS_WIN
    static const bool wine
        = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
#else
    return false;
#endif
}

// The name a Linux program knows the file by (the same name outside Wine).
inline QString path(const QString &file)
{
#ifdef Q_OS_WIN
    if (!underWine())
        return file;
    using UnixName = char *(__cdecl *)(LPCWSTR);
    static const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return file;
    const std::wstring wide
        = QString(file).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
    char *name = unixName(wide.c_str());
    if (!name)
        return file;
    const QString result = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
#else
    return file;
#endif
}

inline Result run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    Result result;
    if (!underWine()) {
        QProcess p;
        p.start(program, args);
        result.finished = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit;
        result.exitCode = p.exitCode();
        result.out = p.readAllStandardOutput();
        result.err = p.readAllStandardError();
        return result;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return result;
    const QString unixDir = path(dir.path());
    const auto quoted = [](const QString &s) {
        return QLatin1Char('\'') + QString(s).replace(QLatin1String("'"), QLatin1String("'\\''"))
            + QLatin1Char('\'');
    };
    const QString out = unixDir + QStringLiteral("/out"), err = unixDir + QStringLiteral("/err"),
                  status = unixDir + QStringLiteral("/status");
    const QString script = QStringLiteral("\"$0\" \"$@\" >%1 2>%2; echo $? >%3.part; mv %3.part %3")
                               .arg(quoted(out), quoted(err), quoted(status));
    const QString unixProgram
        = program.startsWith(QLatin1Char('/')) ? program : QStringLiteral("/usr/bin/") + program;
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"),
            QStringList { QStringLiteral("-c"), script, unixProgram } + args))
        return result;
    const QString statusFile = dir.filePath(QStringLiteral("status"));
    QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(statusFile)) {
        if (deadline.hasExpired())
            return result;
        QThread::msleep(20);
    }
    QFile s(statusFile), o(dir.filePath(QStringLiteral("out"))),
        e(dir.filePath(QStringLiteral("err")));
    if (s.open(QIODevice::ReadOnly))
        result.exitCode = s.readAll().trimmed().toInt();
    if (o.open(QIODevice::ReadOnly))
        result.out = o.readAll();
    if (e.open(QIODevice::ReadOnly))
        result.err = e.readAll();
    result.finished = true;
    return result;
}

} // namespace HostTool
