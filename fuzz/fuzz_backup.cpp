// The backup reader: any bytes at all chosen as the backup file of a restore.
#include "store/Backup.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Flattens the four tables into one line per row, values joined by '|' in rowid order, so two
// dumps are equal only when every row and every value read back the same.
QStringList dump(Database &db)
{
    QStringList rows;
    for (const char *table : { "單日記帳本", "記帳本", "帳目分類", "參數設定" }) {
        QSqlQuery query = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// A scratch folder holding a seeded pristine file and a live CDB.dat copied from it; held as a
// static in the fuzz entry, so it lives across all inputs.
struct Live
{
    QTemporaryDir dir;
    QString pristine;
    std::unique_ptr<Database> db;

    Live()
    {
        pristine = dir.filePath(QStringLiteral("pristine.dat"));
        {
            // One day entry and its matching day total, so a restore has data to replace and a
            // refused one has rows to compare against; the block ends the seed's lifetime before
            // reset copies its file.
            Database seed(pristine);
            seed.exec(QStringLiteral(
                "INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, "
                "定期, 序列號) VALUES ('2012-03-05', '家計', 0, "
                "'1', '餐飲', 120, '午餐', '', 2012030501)"));
            seed.exec(QStringLiteral("INSERT INTO 記帳本 (日期, 使用者, 收入小計, 支出小計) VALUES "
                                     "('2012-03-05', '家計', 0, 120)"));
        }
        reset();
    }
    void reset()
    {
        // The live database is released before its file is removed and copied over again.
        db.reset();
        const QString live = dir.filePath(QStringLiteral("CDB.dat"));
        QFile::remove(live);
        if (!QFile::copy(pristine, live))
            std::abort();
        db = std::make_unique<Database>(live);
        db->open();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Live live;
    const QString input = live.dir.filePath(QStringLiteral("input.BAK"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    // Taken before the restore, so a refused restore can be compared against exactly this.
    const QStringList before = dump(*live.db);
    try {
        Backup(*live.db, live.dir.path()).restoreLedger(input, QStringLiteral("家計"));
        // Restored from a file that happened to be a sound backup: start over from the
        // pristine data for the next input.
        live.reset();
    } catch (const DbError &) {
        // Refused or failed: the live data must be exactly as it was.
        if (live.db->transactionDepth() != 0 || dump(*live.db) != before)
            std::abort();
    }
    // Removes the 回存前備份 files a restore leaves in the folder, so they do not pile up from one
    // input to the next.
    const QDir dir(live.dir.path());
    for (const QString &name : dir.entryList({ QStringLiteral("回存前備份*") }, QDir::Files))
        QFile::remove(dir.filePath(name));
    return 0;
}
