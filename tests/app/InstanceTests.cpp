/*
 * Starts the built program as real processes and watches the lock file it keeps in the data
 * directory, to check that one copy runs per data directory. A copy counts as holding the
 * directory once the first line of fss.lock names its process id. The tests poll for that for up
 * to 20 seconds, because the lock is written some time after the process starts.
 */
#include "support/TestProgram.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs the real program on a data directory, offscreen.
class ProgramRun
{
public:
    // Chooses the offscreen platform through the environment, so the windows start without a
    // display.
    explicit ProgramRun(const QString &dataDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QINGHE_BIN), { QStringLiteral("--data-dir"), dataDir });
    }
    // With the platform and the rest chosen on the command line only.
    ProgramRun(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QINGHE_BIN), arguments);
    }
    // Kills a copy still running, so no test leaves a program behind holding its directory.
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

QString lockPath(const QString &dir)
{
    return dir + QStringLiteral("/fss.lock");
}

// The process id recorded in the lock file, or 0 while there is none.
qint64 lockOwner(const QString &dir)
{
    QFile file(lockPath(dir));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A first line that is not a number also gives 0, and no real process id is 0, so waiting
    // never accepts it.
    return file.readLine().trimmed().toLongLong();
}

bool waitForLockOwner(const QString &dir, qint64 pid)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (lockOwner(dir) == pid)
            return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(SingleInstance, SecondCopyOnTheSameDataEndsSilentlyWithZero)
{
    TempDataDir dir;
    ProgramRun first(dir.path());
    ASSERT_TRUE(first.process.waitForStarted(10000));
    ASSERT_TRUE(waitForLockOwner(dir.path(), first.process.processId()));

    ProgramRun second(dir.path());
    // The second copy must end by itself with code 0 and no output, while the first keeps running
    // and keeps the lock.
    ASSERT_TRUE(second.process.waitForFinished(20000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(lockOwner(dir.path()), first.process.processId());
}

TEST(SingleInstance, LockOfAKilledCopyIsTakenOver)
{
    TempDataDir dir;
    {
        ProgramRun killed(dir.path());
        ASSERT_TRUE(killed.process.waitForStarted(10000));
        ASSERT_TRUE(waitForLockOwner(dir.path(), killed.process.processId()));
        // Killing gives the program no chance to remove its lock file, so the next copy finds one
        // naming a dead process.
        killed.process.kill();
        ASSERT_TRUE(killed.process.waitForFinished(10000));
    }
    ASSERT_TRUE(QFile::exists(lockPath(dir.path()))); // left behind

    ProgramRun next(dir.path());
    ASSERT_TRUE(next.process.waitForStarted(10000));
    EXPECT_TRUE(waitForLockOwner(dir.path(), next.process.processId()));
    EXPECT_EQ(next.process.state(), QProcess::Running);
}

TEST(SingleInstance, OtherDataDirectoriesRunSideBySide)
{
    TempDataDir one, two;
    ProgramRun first(one.path());
    ASSERT_TRUE(first.process.waitForStarted(10000));
    ASSERT_TRUE(waitForLockOwner(one.path(), first.process.processId()));
    ProgramRun second(two.path());
    ASSERT_TRUE(second.process.waitForStarted(10000));
    // Each directory's lock must name its own copy, so neither copy turns the other away.
    EXPECT_TRUE(waitForLockOwner(two.path(), second.process.processId()));
}

TEST(SingleInstance, QtsOwnOptionsReachTheWindows)
{
    // Without a display the windows start only if -platform reached Qt.
    TempDataDir dir;
    // Qt's options with two dashes and with one, and our option in its = form.
    ProgramRun run({ QStringLiteral("--platform"), QStringLiteral("offscreen"),
        QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-reverse"),
        QStringLiteral("--data-dir=") + dir.path() });
    ASSERT_TRUE(run.process.waitForStarted(10000));
    EXPECT_TRUE(waitForLockOwner(dir.path(), run.process.processId()))
        << run.process.readAllStandardError().toStdString();
    EXPECT_EQ(run.process.state(), QProcess::Running);
}

} // namespace
