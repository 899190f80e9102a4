#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct sqlite3_session;

// What a step of a ledger's history says of itself.
struct StepInfo
{
    QString text; // what the menu and the list show: "2012/3/15 記帳 個人花費－餐飲 120"
    // Asked before the step is undone (a step that touches more than one day); empty: none.
    QString undoQuestion;
};

struct HistoryStep
{
    qint64 id = 0;
    QDateTime when;
    QString text;
    QString undoQuestion;
    bool undone = false;
};

struct ChangeCounts
{
    int inserts = 0;
    int deletes = 0;
    int updates = 0;
};

// Undoing or redoing found the rows no longer as the step left them; nothing was applied.
class HistoryConflict : public DbError
{
public:
    using DbError::DbError;
};

// Records every change of a ledger's tables (the four and what imports remember) made on
// the connection while it lives, as a changeset that can be stored, inverted and applied.
class ChangeRecorder
{
public:
    explicit ChangeRecorder(Database &db);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder &) = delete;
    ChangeRecorder &operator=(const ChangeRecorder &) = delete;

    // The changes so far; empty when the tables are as they were when recording began.
    QByteArray changeset() const;
    // The connection closed since recording began: what it recorded is gone.
    bool lost() const { return m_session == nullptr; }

private:
    Database &m_db;
    sqlite3_session *m_session = nullptr;
    int m_closeHook = -1;
};

// One action that writes a ledger's books: a transaction whose changes become one step of
// the ledger's history, stored in the same transaction. Inside another recording (a larger
// action calling a smaller one) it is a plain savepoint and the outer one keeps the step.
class StepRecorder
{
public:
    StepRecorder(Database &db, const QString &ledger);
    ~StepRecorder();
    StepRecorder(const StepRecorder &) = delete;
    StepRecorder &operator=(const StepRecorder &) = delete;

    // Stores the step (nothing when the action changed nothing) and commits.
    void commit(const StepInfo &info);
    // Leaves everything as it was before the recording began.
    void cancel();

private:
    Database &m_db;
    QString m_ledger;
    std::optional<Transaction> m_tx;
    std::unique_ptr<ChangeRecorder> m_changes; // only in the outermost recording
};

// A ledger's history of changes, kept in CDB.dat: undo back through it and redo forward.
class History
{
public:
    History(Database &db, QString ledger);

    static constexpr int MaxSteps = 500;
    static constexpr qint64 MaxBytes = 20 * 1024 * 1024;

    // The steps from the newest; undone ones (those 重做 brings back) included.
    QList<HistoryStep> steps() const;
    std::optional<HistoryStep> nextUndo() const;
    std::optional<HistoryStep> nextRedo() const;

    // Throw HistoryConflict (nothing applied) when the rows have changed since.
    void undo();
    void redo();
    // Undoes every step down to and including the given one, newest first, all or nothing.
    void undoThrough(qint64 stepId);

    // Whether actions keep their steps: always, but for a benchmark that measures what
    // keeping them costs.
    static void setRecording(bool on);

    // Forgets the ledger's history (a restore replaced its rows, or it was deleted).
    static void clear(Database &db, const QString &ledger);
    // Adds a recorded changeset as the ledger's newest step in the caller's transaction:
    // the steps that could have been redone go, and the oldest go past the limits.
    static void store(
        Database &db, const QString &ledger, const QByteArray &changeset, const StepInfo &info);
    // How many rows the changes add, remove and change.
    static ChangeCounts count(const QByteArray &changes);
    // Applies the inverse of changes, all or nothing; false when the rows no longer match.
    static bool revert(Database &db, const QByteArray &changes);

private:
    std::optional<HistoryStep> stepWhere(const QString &condition) const;
    void apply(const HistoryStep &step, bool undo);

    Database &m_db;
    QString m_ledger;
};
