#pragma once

#include "import/ImportSource.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// A file that cannot be imported at all; the text is for the user.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline constexpr qint64 MaxImportFileBytes = 50LL * 1024 * 1024;

struct ImportFileContent
{
    SourceKind kind = SourceKind::Statement;
    QList<SourceRow> rows;
    QList<LineProblem> problems;
    // Statements only: the header, and what is still to be said before the rows can be read.
    StatementLayout layout;
    bool needsMapping = false;
    bool needsYear = false;
};

// What the user said for a statement: which column is what, and the year of mm/dd dates.
struct StatementAnswers
{
    std::optional<ColumnMapping> mapping;
    std::optional<int> year; // year of the statement's latest row
};

// Reads a whole file. Throws ImportError for an empty file, a file of 50 MB or more, one
// that is of no kind it knows, or one it cannot open. A statement whose columns or year are
// not known yet comes back with needsMapping / needsYear and no rows: ask, then read again
// with the answers.
ImportFileContent readImportFile(const QString &path, const StatementAnswers &answers = {});
ImportFileContent readImportBytes(const QByteArray &bytes, const StatementAnswers &answers = {});

// Turns the items' names into the one line a note can hold.
QString oneLine(const QString &text);
