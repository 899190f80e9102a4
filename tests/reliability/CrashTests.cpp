#include "CrashActions.h"
#include "store/Database.h"
#include "support/TestProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The kill test's files go to a RAM disk when the machine has one with room: there the worker
// gets through many more actions between kills, which is where rare faults show. A TMPDIR the
// caller set is kept; without a RAM disk (a chroot, a small one) the usual folder serves.
std::unique_ptr<TempDataDir> crashDataDir()
{
    const QString ramDisk = QStringLiteral("/dev/shm");
    const QStorageInfo storage(ramDisk);
    const bool usable = !qEnvironmentVariableIsSet("TMPDIR") && QFileInfo(ramDisk).isDir()
        && QFileInfo(ramDisk).isWritable() && storage.isValid()
        && storage.fileSystemType() == "tmpfs" && storage.bytesAvailable() > 256LL << 20;
    if (usable) {
        auto dir = std::make_unique<TempDataDir>(ramDisk);
        if (dir->isValid())
            return dir;
    }
    return std::make_unique<TempDataDir>();
}

// Starts the worker on the prepared directory again and again and kills it outright
// (SIGKILL: no clean-up of any kind) at a random moment; after each kill the data must hold
// every action either whole or not at all.
void killRepeatedly(const QString &mix, int maxKills)
{
    const std::unique_ptr<TempDataDir> data = crashDataDir();
    const TempDataDir &dir = *data;
    ASSERT_TRUE(dir.isValid());
    std::cout << "data directory: " << dir.path().toStdString() << std::endl;
    CrashActions::prepare(dir.path());
    ASSERT_TRUE(CrashActions::verify(dir.path()).isEmpty());

    QRandomGenerator random(20121211);
    QElapsedTimer clock;
    clock.start();
    int kills = 0;
    qint64 actions = 0;
    while (kills < maxKills && clock.elapsed() < 90'000) {
        QProcess worker;
        worker.start(QStringLiteral(QINGHE_CRASH_WORKER),
            { dir.path(), QString::number(random.generate()), mix });
        ASSERT_TRUE(worker.waitForStarted(5000)) << qPrintable(worker.errorString());
        QThread::msleep(random.bounded(10, 180));
#ifdef Q_OS_WIN
        worker.kill(); // TerminateProcess: as abrupt as SIGKILL
#else
        ::kill(pid_t(worker.processId()), SIGKILL);
#endif
        worker.waitForFinished(5000);
        const QByteArray output = worker.readAllStandardOutput();
        actions += output.count('\n');
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit)
            << "the worker stopped on its own: " << worker.readAllStandardError().toStdString();
        ++kills;
        const QStringList problems = CrashActions::verify(dir.path());
        if (!problems.isEmpty() && qEnvironmentVariableIsSet("QINGHE_KEEP_CRASH"))
            QFile::copy(dir.file("CDB.dat"), qEnvironmentVariable("QINGHE_KEEP_CRASH"));
        ASSERT_TRUE(problems.isEmpty())
            << "after kill " << kills
            << ", last done: " << output.split('\n').value(output.count('\n') - 1).toStdString()
            << "\n"
            << problems.join('\n').toStdString();
    }
    std::cout << "kills survived: " << kills << ", actions completed between kills: " << actions
              << ", in " << clock.elapsed() / 1000.0 << " s" << std::endl;
    EXPECT_GE(kills, 50);
    EXPECT_GT(actions, 0);
}

} // namespace

// A ledger may hold more than 99 subcategories under 管銷 (older files did): the 100th has
// the code 400 under main category 3 and is no main category by the program's rule, so the
// check must not count it as one.
TEST(CrashSafety, TheCheckCountsMainCategoriesByTheProgramsRule)
{
    TempDataDir dir;
    CrashActions::prepare(dir.path());
    {
        Database db(dir.file("CDB.dat"));
        fillSubcategories(db, QStringLiteral("家計"), QStringLiteral("0"), 3, 101);
    }
    const QStringList problems = CrashActions::verify(dir.path());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// Day saves, recurring posts, changes and deletions, category edits and restores.
TEST(CrashSafety, EveryActionIsWholeOrAbsentAfterAKill)
{
    killRepeatedly(QStringLiteral("bookkeeping"), 200);
}

// Creating and removing ledgers: the list file and the database must agree after a kill.
TEST(CrashSafety, LedgersAreWholeOrAbsentAfterAKill)
{
    killRepeatedly(QStringLiteral("ledgers"), 100);
}
