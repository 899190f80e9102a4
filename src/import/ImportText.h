#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The text of an import file: UTF-8 with or without BOM, UTF-16 with BOM, else Big5
// (code page 950) when the bytes are not valid UTF-8.
QString decodeImportText(const QByteArray &bytes);

// The lines of a text with their 1-based numbers; CRLF, LF and CR all end a line.
struct TextLine
{
    int number = 0;
    QString text;
};
QList<TextLine> splitTextLines(const QString &text);

// One CSV record: its fields and the line it starts on. A quoted field may hold commas,
// doubled quotes and line breaks; ="0123" (a spreadsheet's text guard) reads as 0123.
struct CsvRecord
{
    int line = 0;
    QStringList fields;
    bool blank() const;
};
QList<CsvRecord> parseCsv(const QString &text);
