/*
 * Keeps a ledger's undo history with SQLite's session extension. A StepRecorder opens a
 * transaction. When recording is on and no other recording is active on that connection, it also
 * starts a ChangeRecorder session on the ledger tables. commit turns the session's changeset into
 * a row of 歷程 and commits. History reads those rows and applies each changeset inverted for undo
 * or as stored for redo, with any conflict aborting the whole apply. The 已復原 flag marks undone
 * steps. The activeRecordings map is state shared by the whole process, keyed by connection.
 */
#include "history/History.h"

#include "store/Schema.h"

#include <QHash>
#include <QSqlQuery>
// The session API is declared only on request; the system library is built with it (and
// with the pre-update hook it needs).
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

namespace {
// The recording that keeps the step of each connection's current action.
QHash<const Database *, StepRecorder *> &activeRecordings()
{
    // One map for the process; a connection has an entry only while its outermost StepRecorder
    // records.
    static QHash<const Database *, StepRecorder *> recordings;
    return recordings;
}

// Read only when a StepRecorder starts, so switching it leaves recordings already running as they
// are.
bool recording = true;

sqlite3 *engine(Database &db)
{
    auto *handle = static_cast<sqlite3 *>(db.nativeHandle());
    if (!handle)
        throw DbError(QStringLiteral("資料庫不支援復原紀錄。"));
    return handle;
}

// Any difference between the rows and what the changes expect stops the whole apply: a
// step is undone or redone entirely or not at all.
int abortOnConflict(void *, int, sqlite3_changeset_iter *)
{
    // Returning ABORT makes sqlite3changeset_apply roll back everything it applied and return
    // SQLITE_ABORT.
    return SQLITE_CHANGESET_ABORT;
}

bool applyChanges(Database &db, const QByteArray &changes)
{
    sqlite3 *handle = engine(db);
    // A null filter applies the changes to every table they name.
    const int rc = sqlite3changeset_apply(handle, int(changes.size()),
        const_cast<char *>(changes.constData()), nullptr, abortOnConflict, nullptr);
    if (rc == SQLITE_OK)
        return true;
    // A conflict is returned as false for callers to report; any other failure throws with the
    // engine's message.
    if (rc == SQLITE_ABORT)
        return false;
    throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

QByteArray inverted(const QByteArray &changes)
{
    int size = 0;
    void *buffer = nullptr;
    // The inverse is allocated by SQLite, copied into the QByteArray and then freed with
    // sqlite3_free.
    if (sqlite3changeset_invert(int(changes.size()), changes.constData(), &size, &buffer)
        != SQLITE_OK)
        throw DbError(QStringLiteral("復原紀錄已損壞，無法復原。"));
    QByteArray result(static_cast<const char *>(buffer), size);
    sqlite3_free(buffer);
    return result;
}

QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The order must match the value indexes 0 to 4 that readStep reads.
const QString StepColumns = QStringLiteral("編號, 時間, 說明, 復原提問, 已復原");

HistoryStep readStep(const QSqlQuery &query)
{
    HistoryStep step;
    step.id = query.value(0).toLongLong();
    // store writes the time as ISO text; a value that does not parse gives an invalid QDateTime.
    step.when = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
    step.text = query.value(2).toString();
    step.undoQuestion = query.value(3).toString();
    step.undone = query.value(4).toInt() != 0;
    return step;
}
} // namespace

ChangeRecorder::ChangeRecorder(Database &db)
    : m_db(db)
{
    sqlite3 *handle = engine(db);
    if (sqlite3session_create(handle, "main", &m_session) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
    for (const QString &table : Schema::ledgerTableNames()) {
        // A throwing constructor runs no destructor, so the session is deleted here before the
        // throw.
        if (sqlite3session_attach(m_session, table.toUtf8().constData()) != SQLITE_OK) {
            sqlite3session_delete(m_session);
            m_session = nullptr;
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        }
    }
    // The session must go before the connection it watches.
    m_closeHook = m_db.addCloseHook([this] {
        sqlite3session_delete(m_session);
        m_session = nullptr;
        m_db.removeCloseHook(m_closeHook);
    });
}

ChangeRecorder::~ChangeRecorder()
{
    if (m_session) {
        sqlite3session_delete(m_session);
        m_db.removeCloseHook(m_closeHook);
    }
}

QByteArray ChangeRecorder::changeset() const
{
    // A lost session gives an empty changeset, which commit treats as no change, so no step is
    // stored.
    if (!m_session)
        return {};
    int size = 0;
    void *buffer = nullptr;
    if (sqlite3session_changeset(m_session, &size, &buffer) != SQLITE_OK)
        throw DbError(QStringLiteral("無法記下這次的變更，資料沒有變更。"));
    QByteArray result(static_cast<const char *>(buffer), size);
    sqlite3_free(buffer);
    return result;
}

StepRecorder::StepRecorder(Database &db, const QString &ledger)
    : m_db(db)
    , m_ledger(ledger)
{
    m_tx.emplace(db);
    // Only the first recorder on a connection owns a session; inner ones hold just a transaction,
    // and their writes land in the outer recorder's changeset.
    if (recording && !activeRecordings().contains(&m_db)) {
        m_changes = std::make_unique<ChangeRecorder>(m_db);
        activeRecordings().insert(&m_db, this);
    }
}

StepRecorder::~StepRecorder()
{
    if (m_changes)
        activeRecordings().remove(&m_db);
    // Stop recording before the transaction rolls back (when commit() was not reached).
    m_changes.reset();
}

void StepRecorder::commit(const StepInfo &info)
{
    if (m_changes) {
        // The changeset is taken and the session is ended before History::store writes, so the
        // history row itself is never part of the step.
        const QByteArray changes = m_changes->changeset();
        m_changes.reset();
        activeRecordings().remove(&m_db);
        // An action that changed nothing stores no step, but its transaction still commits.
        if (!changes.isEmpty())
            History::store(m_db, m_ledger, changes, info);
    }
    m_tx->commit();
}

void StepRecorder::cancel()
{
    if (m_changes) {
        m_changes.reset();
        activeRecordings().remove(&m_db);
    }
    // Dropping the uncommitted transaction is what undoes the recorded writes.
    m_tx.reset();
}

History::History(Database &db, QString ledger)
    : m_db(db)
    , m_ledger(std::move(ledger))
{ }

void History::store(
    Database &db, const QString &ledger, const QByteArray &changeset, const StepInfo &info)
{
    Transaction tx(db);
    // The history is a line: a new change drops what could have been redone.
    db.exec(QStringLiteral("DELETE FROM 歷程 WHERE 使用者 = ? AND 已復原 = 1"), { ledger });
    db.exec(QStringLiteral("INSERT INTO 歷程 (使用者, 時間, 說明, 復原提問, 已復原, 大小, 變更) "
                           "VALUES (?, ?, ?, ?, 0, ?, ?)"),
        { ledger, QDateTime::currentDateTime().toString(Qt::ISODate), nonNull(info.text),
            nonNull(info.undoQuestion), qint64(changeset.size()), changeset });
    // The oldest steps go once the ledger keeps more than it may, by count or by size.
    QSqlQuery query
        = db.exec(QStringLiteral("SELECT 編號, 大小 FROM 歷程 WHERE 使用者 = ? ORDER BY 編號 DESC"),
            { ledger });
    int count = 0;
    qint64 bytes = 0;
    qint64 firstDropped = -1;
    // Walks from the newest, adding up sizes. The first row past 500 steps, or past the byte limit
    // (never the newest alone), is the cutoff, and it and every older step are deleted. Example:
    // newest 15 MB, then 6 MB, gives 21 MB at count 2, so the 6 MB step and all older ones go. A
    // single 25 MB step stays.
    while (query.next()) {
        ++count;
        bytes += query.value(1).toLongLong();
        if (count > MaxSteps || (bytes > MaxBytes && count > 1)) {
            firstDropped = query.value(0).toLongLong();
            break;
        }
    }
    // Ends the read before the delete on the same table.
    query.finish();
    if (firstDropped >= 0)
        db.exec(QStringLiteral("DELETE FROM 歷程 WHERE 使用者 = ? AND 編號 <= ?"),
            { ledger, firstDropped });
    tx.commit();
}

void History::setRecording(bool on)
{
    recording = on;
}

void History::clear(Database &db, const QString &ledger)
{
    db.exec(QStringLiteral("DELETE FROM 歷程 WHERE 使用者 = ?"), { ledger });
}

ChangeCounts History::count(const QByteArray &changes)
{
    ChangeCounts counts;
    sqlite3_changeset_iter *it = nullptr;
    // Changes that cannot be read give all-zero counts instead of an error.
    if (sqlite3changeset_start(&it, int(changes.size()), const_cast<char *>(changes.constData()))
        != SQLITE_OK)
        return counts;
    while (sqlite3changeset_next(it) == SQLITE_ROW) {
        const char *table = nullptr;
        int columns = 0, op = 0, indirect = 0;
        sqlite3changeset_op(it, &table, &columns, &op, &indirect);
        // Every operation that is not an insert or a delete is counted as an update.
        if (op == SQLITE_INSERT)
            ++counts.inserts;
        else if (op == SQLITE_DELETE)
            ++counts.deletes;
        else
            ++counts.updates;
    }
    sqlite3changeset_finalize(it);
    return counts;
}

bool History::revert(Database &db, const QByteArray &changes)
{
    return applyChanges(db, inverted(changes));
}

QList<HistoryStep> History::steps() const
{
    QList<HistoryStep> result;
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT %1 FROM 歷程 WHERE 使用者 = ? ORDER BY 編號 DESC").arg(StepColumns),
        { m_ledger });
    while (query.next())
        result << readStep(query);
    return result;
}

std::optional<HistoryStep> History::stepWhere(const QString &condition) const
{
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT %1 FROM 歷程 WHERE 使用者 = ? AND %2").arg(StepColumns, condition),
        { m_ledger });
    if (!query.next())
        return std::nullopt;
    return readStep(query);
}

std::optional<HistoryStep> History::nextUndo() const
{
    return stepWhere(QStringLiteral("已復原 = 0 ORDER BY 編號 DESC LIMIT 1"));
}

std::optional<HistoryStep> History::nextRedo() const
{
    return stepWhere(QStringLiteral("已復原 = 1 ORDER BY 編號 LIMIT 1"));
}

void History::apply(const HistoryStep &step, bool undo)
{
    const QByteArray changes
        = m_db.scalar(QStringLiteral("SELECT 變更 FROM 歷程 WHERE 編號 = ?"), { step.id })
              .toByteArray();
    // Undo applies the inverse and redo applies the stored changes; the row is looked up by id
    // alone.
    const bool applied = applyChanges(m_db, undo ? inverted(changes) : changes);
    if (!applied)
        throw HistoryConflict(
            QStringLiteral("無法%1「%2」：這一步之後，相關的資料已經變更過。沒有做任何變更。")
                .arg(undo ? QStringLiteral("復原") : QStringLiteral("重做"), step.text));
    // The flag changes in the same transaction as the apply, so the next undo or redo moves on by
    // one step.
    m_db.exec(
        QStringLiteral("UPDATE 歷程 SET 已復原 = ? WHERE 編號 = ?"), { undo ? 1 : 0, step.id });
}

void History::undo()
{
    // A conflict throws before commit, so the apply and the flag change are both dropped.
    Transaction tx(m_db);
    if (const auto step = nextUndo())
        apply(*step, true);
    tx.commit();
}

void History::redo()
{
    Transaction tx(m_db);
    if (const auto step = nextRedo())
        apply(*step, false);
    tx.commit();
}

void History::undoThrough(qint64 stepId)
{
    Transaction tx(m_db);
    // Undoes the newest step not yet undone while its id is at least stepId. Example: steps 7, 8
    // and 9 not undone and stepId 8: undo 9, then 8, then stop at 7. A conflict on any of them
    // throws before commit, so none stays undone.
    while (const auto step = nextUndo()) {
        if (step->id < stepId)
            break;
        apply(*step, true);
    }
    tx.commit();
}
