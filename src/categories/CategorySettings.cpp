#include "categories/CategorySettings.h"

#include "history/History.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "store/Schema.h"

#include <QHash>
#include <memory>

namespace {
const QString CopyRows = QStringLiteral(
    "INSERT INTO 帳目分類 (帳目類別, 帳目屬性, 帳目名稱, 帳目順序, 帳目擁有者) "
    "SELECT 帳目類別, 帳目屬性, 帳目名稱, 帳目順序, ? FROM 帳目分類 WHERE 帳目擁有者 = ?");
const QString DeleteOwner = QStringLiteral("DELETE FROM 帳目分類 WHERE 帳目擁有者 = ?");

// The changes of each open visit of the category screen, from its copy on: 確定 keeps them
// as one step of the history, closing otherwise puts every row back as it was.
using VisitKey = QPair<const Database *, QString>;
QHash<VisitKey, std::shared_ptr<ChangeRecorder>> &visits()
{
    static QHash<VisitKey, std::shared_ptr<ChangeRecorder>> open;
    return open;
}

QString visitText(const QByteArray &changes)
{
    const ChangeCounts counts = History::count(changes);
    QStringList parts;
    if (counts.inserts > 0)
        parts << QStringLiteral("新增 %1").arg(counts.inserts);
    if (counts.deletes > 0)
        parts << QStringLiteral("移除 %1").arg(counts.deletes);
    if (counts.updates > 0)
        parts << QStringLiteral("移動 %1").arg(counts.updates);
    return QStringLiteral("分類設定（%1）").arg(parts.join(QStringLiteral("、")));
}
} // namespace

CategorySettings::CategorySettings(Database &db, const QString &ledger)
    : m_db(db)
    , m_ledger(ledger)
{ }

QString CategorySettings::backupOwner(const QString &ledger)
{
    return ledger + QStringLiteral("_BAK");
}

qint64 CategorySettings::takeBackup()
{
    const qint64 before = m_db.changeCount();
    const VisitKey key { &m_db, m_ledger };
    visits().remove(key);
    Transaction tx(m_db);
    m_db.exec(DeleteOwner, { backupOwner(m_ledger) });
    // Recording starts after a copy left by an earlier run is gone: that is no edit.
    auto changes = std::make_shared<ChangeRecorder>(m_db);
    m_db.exec(CopyRows, { backupOwner(m_ledger), m_ledger });
    tx.commit();
    visits().insert(key, changes);
    return before;
}

void CategorySettings::finish(bool rollBack, qint64 changesBeforeCopy)
{
    std::shared_ptr<ChangeRecorder> recorder = visits().take({ &m_db, m_ledger });
    Transaction tx(m_db);
    bool unchanged = true;
    if (rollBack) {
        // The visit's changes undone exactly, every row with its own number (the copy goes
        // too); the copy is the way back when the visit was not recorded in this run.
        const bool recorded = recorder && !recorder->lost();
        const QByteArray changes = recorded ? recorder->changeset() : QByteArray();
        recorder.reset(); // putting rows back is no edit of the visit
        if (!recorded || (!changes.isEmpty() && !History::revert(m_db, changes))) {
            m_db.exec(DeleteOwner, { m_ledger });
            m_db.exec(CopyRows, { m_ledger, backupOwner(m_ledger) });
        }
    } else {
        unchanged = sameAsCopy();
        // Removing the copy while recording leaves the edits alone in the changes.
        m_db.exec(DeleteOwner, { backupOwner(m_ledger) });
        if (recorder) {
            const QByteArray changes = recorder->changeset();
            recorder.reset();
            if (!changes.isEmpty())
                History::store(m_db, m_ledger, changes, { visitText(changes), {} });
        }
    }
    m_db.exec(DeleteOwner, { backupOwner(m_ledger) });
    tx.commit();
    if (unchanged && changesBeforeCopy >= 0)
        m_db.forgetChangesSince(changesBeforeCopy);
}

bool CategorySettings::sameAsCopy() const
{
    // Row for row, both ways: every category of the ledger is in the copy and back.
    const QString missing = QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT 帳目類別, 帳目屬性, 帳目名稱, 帳目順序 FROM 帳目分類 "
        "WHERE 帳目擁有者 = ? EXCEPT SELECT 帳目類別, 帳目屬性, 帳目名稱, 帳目順序 FROM 帳目分類 "
        "WHERE 帳目擁有者 = ?)");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM 帳目分類 WHERE 帳目擁有者 = ?");
    const QString copy = backupOwner(m_ledger);
    return m_db.scalar(missing, { m_ledger, copy }).toLongLong() == 0
        && m_db.scalar(missing, { copy, m_ledger }).toLongLong() == 0
        && m_db.scalar(count, { m_ledger }).toLongLong()
        == m_db.scalar(count, { copy }).toLongLong();
}

QStringList CategorySettings::subcategories(const QString &kind, int number) const
{
    return GetCategoryNameList(m_db, m_ledger, kind, number);
}

bool CategorySettings::exists(const QString &kind, int number, const QString &name) const
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM 帳目分類 WHERE 帳目類別 = ? AND "
                                      "帳目屬性 = ? AND 帳目名稱 = ? AND 帳目擁有者 = ?"),
                   { kind, QString::number(number), name, m_ledger })
               .toLongLong()
        != 0;
}

CategorySettings::AddResult CategorySettings::addAsStep(
    const QString &kind, int number, const QString &name, const QString &mainName)
{
    StepRecorder step(m_db, m_ledger);
    const AddResult result = add(kind, number, name);
    if (result != AddResult::Added) {
        step.cancel();
        return result;
    }
    step.commit({ QStringLiteral("新增分類 ")
            + entryDisplayName(mainName.trimmed(), name, true, QStringLiteral("－")),
        {} });
    return result;
}

CategorySettings::AddResult CategorySettings::add(
    const QString &kind, int number, const QString &name)
{
    Transaction tx(m_db);
    if (exists(kind, number, name))
        return AddResult::Duplicate;
    const int count = int(subcategories(kind, number).size());
    if (count >= Schema::MaxSubcategories)
        return AddResult::Full;
    const int code = count + number * 100 + 1;
    m_db.exec(QStringLiteral("INSERT INTO 帳目分類 (帳目類別, 帳目屬性, 帳目名稱, 帳目順序, "
                             "帳目擁有者) VALUES (?, ?, ?, ?, ?)"),
        { kind, QString::number(number), name, code, m_ledger });
    tx.commit();
    return AddResult::Added;
}

QString CategorySettings::fullMessage(const QString &mainName)
{
    return QStringLiteral("「%1」已有 %2 個子分類，無法再新增；請先移除不用的子分類。")
        .arg(mainName)
        .arg(Schema::MaxSubcategories);
}

void CategorySettings::remove(const QString &kind, int number, const QString &name)
{
    // The main category row itself is never removed here.
    m_db.exec(QStringLiteral("DELETE FROM 帳目分類 WHERE 帳目類別 = ? AND 帳目屬性 = ? AND "
                             "帳目名稱 = ? AND 帳目擁有者 = ? AND 帳目順序 <> ?"),
        { kind, QString::number(number), name, m_ledger, number * 100 });
}

int CategorySettings::move(const QString &kind, int number, int index, bool up)
{
    const QStringList names = subcategories(kind, number);
    if (index < 0 || index >= names.size())
        return index;
    const int other = up ? index - 1 : index + 1;
    if (other < 0 || other >= names.size())
        return index;
    const QString sql = QStringLiteral(
        "UPDATE 帳目分類 SET 帳目順序 = ? WHERE 帳目類別 = ? AND 帳目屬性 = ? AND 帳目名稱 = ? "
        "AND 帳目擁有者 = ? AND 帳目順序 <> ?");
    // The two rows swap places: position p gets the code n*100 + p (p from 1).
    Transaction tx(m_db);
    m_db.exec(sql,
        { number * 100 + other + 1, kind, QString::number(number), names[index], m_ledger,
            number * 100 });
    m_db.exec(sql,
        { number * 100 + index + 1, kind, QString::number(number), names[other], m_ledger,
            number * 100 });
    tx.commit();
    return other;
}
