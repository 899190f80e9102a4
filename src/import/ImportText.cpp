/*
 * Turns an import file's bytes into text, and that text into numbered lines or CSV records.
 * decodeImportText chooses the encoding from a byte-order mark. Without one, it tries UTF-8 and
 * falls back to Big5 only when the decoder reports an error. The text then goes to splitTextLines
 * or parseCsv. parseCsv reads one character at a time; its endField and endRecord lambdas share
 * the current record, field and quote flags, and every field passes through cleanField.
 */
#include "import/ImportText.h"

#include "ledgers/Big5.h"

#include <QStringDecoder>

QString decodeImportText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Plain ASCII is valid UTF-8 and is returned here, so only bytes that fail as UTF-8 reach the
    // Big5 fallback.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromBig5(bytes);
}

QList<TextLine> splitTextLines(const QString &text)
{
    QList<TextLine> lines;
    int number = 1;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append({ number++, text.mid(start, i - start) });
        // The LF of a CRLF is skipped so that it does not end a second, empty line.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append({ number, text.mid(start) });
    return lines;
}

bool CsvRecord::blank() const
{
    for (const QString &f : fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

namespace {

QString cleanField(QString field, bool wasQuoted)
{
    if (!wasQuoted) {
        field = field.trimmed();
        // An unquoted ="..." wrapper loses its first two characters and its last one, so ="0123"
        // (size 7) keeps 0123; the size check stops a bare =" from giving a negative length.
        if (field.startsWith(QStringLiteral("=\"")) && field.endsWith(QLatin1Char('"'))
            && field.size() >= 3)
            field = field.mid(2, field.size() - 3);
    }
    // Quoted fields are trimmed as well, so spaces inside the quotes are dropped too.
    return field.trimmed();
}

} // namespace

QList<CsvRecord> parseCsv(const QString &text)
{
    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool inQuotes = false;
    bool quoted = false;
    int line = 1;
    record.line = 1;
    const qsizetype n = text.size();

    auto endField = [&] {
        record.fields.append(cleanField(field, quoted));
        field.clear();
        quoted = false;
    };
    auto endRecord = [&](int nextLine) {
        endField();
        records.append(record);
        record = CsvRecord();
        record.line = nextLine;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        // The LF of a CRLF is skipped before the quote test, so inside quotes a CRLF also becomes
        // a single \n in the field.
        if (lineBreak && c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(QLatin1Char('"'));
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (lineBreak) {
                field.append(QLatin1Char('\n'));
                // A break inside quotes still counts, so the next record's start line matches the
                // file.
                ++line;
            } else {
                field.append(c);
            }
            continue;
        }
        if (lineBreak) {
            ++line;
            endRecord(line);
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            // An opening quote (spaces before it are dropped, as spreadsheets do).
            field.clear();
            inQuotes = true;
            quoted = true;
        } else if (c == QLatin1Char('"') && field.trimmed() == QStringLiteral("=")) {
            field.clear();
            inQuotes = true;
            quoted = true;
        } else {
            // Text after a closing quote joins the same field, so "ab"c reads as abc.
            field.append(c);
        }
    }
    // Flushes a last record that has no line break after it. A trailing break leaves nothing to
    // flush, empty text gives no records, and quoted catches a last field that is only "".
    if (!field.isEmpty() || !record.fields.isEmpty() || quoted)
        endRecord(line + 1);
    return records;
}
