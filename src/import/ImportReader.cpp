/*
 * Turns the bytes of an import file into an ImportFileContent, which holds the rows to book and
 * problems tied to source lines. readImportFile and readImportBytes first reject files that are
 * too large, workbooks, empty text or text with NUL characters. They then try the pipe-separated
 * monthly invoice file, then a CSV whose header names invoice details, and otherwise read the CSV
 * as a bank or card statement. A statement is read through a ColumnMapping, either proposed from
 * its header or given in StatementAnswers, and it may come back asking for a mapping or a year
 * instead of rows. Each reader gives its rows a key ("I|" plus the invoice number, or "S|" plus
 * date, sign, amount, description and a twin counter). ColumnMapping's toText and fromText turn a
 * mapping into text and back.
 */
#include "import/ImportReader.h"

#include "import/ImportText.h"
#include "import/ImportValues.h"
#include "store/Amount.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Separates the fields of the monthly invoice file, and joins normalised header names into a
// statement's headerKey.
const QString Sep = QStringLiteral("|");

QString tooLargeMessage()
{
    return QStringLiteral("檔案超過 50 MB，無法匯入。請改用較短期間的檔案。");
}

ImportError notAnImportFile()
{
    return ImportError(
        QStringLiteral("看不出這是什麼檔案：它不是電子發票檔（消費發票彙整、雲端發票明細），"
                       "也不是銀行或信用卡的對帳單（CSV）。"));
}

QString amountTooLarge()
{
    return QStringLiteral("金額超過 999,999,999");
}

// An invoice without its total takes the sum of its items, rounded half up; one whose
// amount is beyond what an entry holds is named and left out.
void settleInvoiceTotals(ImportFileContent &content)
{
    // Rows are rebuilt into a new list because a row is dropped when its amount is too large. This
    // must run after readers finish looking up rows by index, since dropping a row shifts the
    // indices that rowOf holds.
    QList<SourceRow> rows;
    for (SourceRow &row : content.rows) {
        // A negative amount is the -1 that readers set for a blank total. The item cents are
        // summed before a single rounding, and std::max keeps a sum pulled below zero by negative
        // lines at 0.
        if (row.amount < 0) {
            qint64 cents = 0;
            for (const SourceItem &item : row.items)
                cents += item.cents;
            row.amount = std::max<qint64>(0, roundToWhole(cents));
        }
        if (row.amount > MaxAmount) {
            content.problems.append({ row.line, amountTooLarge() });
            continue;
        }
        rows.append(row);
    }
    content.rows = rows;
}

// Any status containing the word counts, not only a cell that holds nothing else.
bool isVoided(const QString &status)
{
    return status.contains(QStringLiteral("作廢"));
}

// ---------- the e-invoice monthly file ----------

struct PipeRecord
{
    int line = 0;
    QStringList fields; // without the empty text after the closing "|"
};

// Physical lines are joined until the text, with trailing spaces and tabs ignored, ends in "|".
// For example "D|…|Milk" followed by "tea|" becomes one record whose last field is "Milk\ntea".
// Blank lines are skipped only between records, and a record takes the number of its first line.
QList<PipeRecord> pipeRecords(const QList<TextLine> &lines)
{
    QList<PipeRecord> records;
    QString pending;
    int start = 0;
    for (const TextLine &l : lines) {
        const QString text = l.text;
        if (pending.isEmpty() && text.trimmed().isEmpty())
            continue;
        if (pending.isEmpty())
            start = l.number;
        else
            pending += QLatin1Char('\n'); // an item name that runs over a line break
        pending += text;
        QString closed = pending;
        while (closed.endsWith(QLatin1Char(' ')) || closed.endsWith(QLatin1Char('\t')))
            closed.chop(1);
        if (!closed.endsWith(Sep))
            continue;
        // Dropping the closing "|" before splitting keeps split from adding an empty last field.
        closed.chop(1);
        records.append({ start, closed.split(Sep) });
        pending.clear();
    }
    // Text still pending at the end of the file becomes a record even without its closing "|".
    if (!pending.trimmed().isEmpty())
        records.append({ start, pending.trimmed().split(Sep) }); // the last "|" was lost
    return records;
}

// Column of each header name; missing names keep the published position.
struct PipeColumns
{
    // Keyed by trimmed header name. When two columns share a name, the later one wins because
    // insert replaces.
    QHash<QString, int> index;
    int of(const char *name, int fallback) const
    {
        // Used with no header line at all too: an empty index gives every lookup its fallback
        // position.
        return index.value(QString::fromUtf8(name), fallback);
    }
};

PipeColumns pipeColumns(const QStringList &fields)
{
    PipeColumns c;
    for (int i = 0; i < fields.size(); ++i)
        c.index.insert(fields[i].trimmed(), i);
    return c;
}

QString field(const QStringList &fields, int i)
{
    // A negative or out-of-range index gives an empty string, so a column the header lacks (index
    // -1) reads as empty.
    return i >= 0 && i < fields.size() ? fields[i].trimmed() : QString();
}

ImportFileContent readInvoiceMonthly(const QList<TextLine> &lines)
{
    ImportFileContent content;
    content.kind = SourceKind::InvoiceMonthly;
    // m holds the invoice-line (M) columns and d the item-line (D) columns, each from its own
    // header line when the file has one.
    PipeColumns m, d;
    QHash<QString, int> rowOf; // invoice number → index in content.rows
    struct Orphan
    {
        int line;
        QString number;
    };
    QList<Orphan> orphans;
    // Items whose invoice line has not appeared yet wait here by invoice number, so an item line
    // may come before its invoice line.
    QHash<QString, QList<SourceItem>> orphanItems;

    for (PipeRecord r : pipeRecords(lines)) {
        QString first = r.fields.value(0).trimmed();
        if (first.startsWith(QStringLiteral("表頭="))) {
            // The first field carries a three-character prefix. mid(3) strips it so the first
            // column is indexed under its own name.
            r.fields[0] = first.mid(3);
            m = pipeColumns(r.fields);
            continue;
        }
        if (first.startsWith(QStringLiteral("明細="))) {
            r.fields[0] = first.mid(3);
            d = pipeColumns(r.fields);
            continue;
        }
        if (first == QStringLiteral("M")) {
            SourceRow row;
            row.line = r.line;
            row.invoiceNumber = field(r.fields, m.of("發票號碼", 6));
            row.storeId = field(r.fields, m.of("商店統編", 4));
            row.description = oneLine(field(r.fields, m.of("商店店名", 5)));
            row.voided = isVoided(field(r.fields, m.of("發票狀態", 8)));
            const QString dateText = field(r.fields, m.of("發票日期", 3));
            const auto date = parseFullDate(dateText);
            if (row.invoiceNumber.isEmpty()) {
                content.problems.append({ r.line, QStringLiteral("沒有發票號碼") });
                continue;
            }
            if (!date) {
                content.problems.append(
                    { r.line, QStringLiteral("發票日期「%1」看不懂").arg(dateText) });
                continue;
            }
            row.date = *date;
            const QString totalText = field(r.fields, m.of("總金額", 7));
            const auto total = parseMoney(totalText);
            if (!total || total->cents < 0) {
                content.problems.append(
                    { r.line, QStringLiteral("總金額「%1」看不懂").arg(totalText) });
                continue;
            }
            // A blank total becomes -1 so settleInvoiceTotals sums the items instead.
            row.amount = total->blank ? -1 : roundToWhole(total->cents); // -1: sum the items
            row.key = QStringLiteral("I|") + row.invoiceNumber;
            // A second M line for the same number adds only its void flag: once either line says
            // voided, the row stays voided and the later line's other fields are dropped.
            if (rowOf.contains(row.invoiceNumber)) {
                // The same invoice twice (a later line may say 作廢): the later status holds.
                SourceRow &earlier = content.rows[rowOf[row.invoiceNumber]];
                earlier.voided = earlier.voided || row.voided;
                continue;
            }
            rowOf.insert(row.invoiceNumber, content.rows.size());
            // take() removes the waiting items, so the check after the loop reports only numbers
            // whose invoice never came.
            row.items = orphanItems.take(row.invoiceNumber);
            content.rows.append(row);
            continue;
        }
        if (first == QStringLiteral("D")) {
            const QString number = field(r.fields, d.of("發票號碼", 1));
            const int amountAt = d.of("小計", 2);
            const int nameAt = d.of("品項名稱", 3);
            const QString amountText = field(r.fields, amountAt);
            const auto amount = parseMoney(amountText);
            if (!amount) {
                content.problems.append(
                    { r.line, QStringLiteral("小計「%1」看不懂").arg(amountText) });
                continue;
            }
            // The name is the last column; a "|" inside it must not cut it short.
            const QString name
                = oneLine(nameAt < r.fields.size() ? r.fields.mid(nameAt).join(Sep) : QString());
            const SourceItem item { name, amount->cents };
            // orphans records only the first line of each unmatched number, which is the line its
            // problem is reported on.
            if (rowOf.contains(number)) {
                content.rows[rowOf[number]].items.append(item);
            } else {
                if (!orphanItems.contains(number))
                    orphans.append({ r.line, number });
                orphanItems[number].append(item);
            }
            continue;
        }
        content.problems.append({ r.line, QStringLiteral("不是發票（M）也不是明細（D）") });
    }
    // Items still in orphanItems here never found their invoice and would otherwise vanish
    // silently.
    for (const Orphan &o : orphans)
        if (orphanItems.contains(o.number))
            content.problems.append(
                { o.line, QStringLiteral("明細的發票號碼 %1 找不到它的發票").arg(o.number) });

    settleInvoiceTotals(content);
    // Sorting is needed because orphan and oversized-amount problems are appended after the scan,
    // out of line order.
    std::sort(content.problems.begin(), content.problems.end(),
        [](const LineProblem &a, const LineProblem &b) { return a.line < b.line; });
    return content;
}

// ---------- CSV files: the e-invoice details and statements ----------

int columnNamed(const QStringList &header, const char *name)
{
    // Only an exact name matches. An absent name gives -1, which field() reads as empty.
    return static_cast<int>(header.indexOf(QString::fromUtf8(name)));
}

// Lines after the last row that was read whose date cell holds nothing like a date are the
// file's footer ("注意：本功能所下載之…", 合計 …), not data; a mistyped date there still is.
void dropFooter(ImportFileContent &content, const QList<int> &undatedLines)
{
    int lastGood = 0;
    for (const SourceRow &row : content.rows)
        lastGood = std::max(lastGood, row.line);
    content.problems.erase(std::remove_if(content.problems.begin(), content.problems.end(),
                               [&](const LineProblem &p) {
                                   return p.line > lastGood && undatedLines.contains(p.line);
                               }),
        content.problems.end());
}

bool looksLikeADate(const QString &text)
{
    // Matches ASCII or full-width digits followed by a date separator, or six to eight plain
    // digits, so mistyped dates still count as data.
    static const QRegularExpression dateLike(
        QStringLiteral("^[0-9０-９]+[/\\-.年][0-9０-９/\\-.月日 :]*$|^[0-9]{6,8}$"));
    return dateLike.match(text.trimmed()).hasMatch();
}

bool isDetailsHeader(const CsvRecord &r)
{
    // Requires the invoice-number column plus either of two detail columns, which tells this file
    // apart from a statement.
    return r.fields.contains(QStringLiteral("發票號碼"))
        && (r.fields.contains(QStringLiteral("載具自訂名稱"))
            || r.fields.contains(QStringLiteral("消費明細_品名")));
}

ImportFileContent readInvoiceDetails(const QList<CsvRecord> &records, int headerAt)
{
    ImportFileContent content;
    content.kind = SourceKind::InvoiceDetails;
    const QStringList header = records[headerAt].fields;
    const int dateAt = columnNamed(header, "發票日期");
    const int numberAt = columnNamed(header, "發票號碼");
    const int totalAt = columnNamed(header, "發票金額");
    const int statusAt = columnNamed(header, "發票狀態");
    const int storeIdAt = columnNamed(header, "賣方統一編號");
    const int storeAt = columnNamed(header, "賣方名稱");
    const int countAt = columnNamed(header, "消費明細_數量");
    const int priceAt = columnNamed(header, "消費明細_單價");
    const int itemAmountAt = columnNamed(header, "消費明細_金額");
    const int nameAt = columnNamed(header, "消費明細_品名");
    // The item name is the last column and is not quoted: its commas make more fields.
    const bool nameIsLast = nameAt == header.size() - 1;

    QHash<QString, int> rowOf;
    QList<int> undated;
    // Each record is one item line. Lines with the same invoice number merge into the row made for
    // that number's first line, which also supplies the date, store and total.
    for (qsizetype r = headerAt + 1; r < records.size(); ++r) {
        const CsvRecord &rec = records[r];
        if (rec.blank())
            continue;
        const QStringList &f = rec.fields;
        const QString dateText = field(f, dateAt);
        const auto date = parseFullDate(dateText);
        if (!date) {
            if (!looksLikeADate(dateText))
                undated.append(rec.line);
            content.problems.append(
                { rec.line, QStringLiteral("發票日期「%1」看不懂").arg(dateText) });
            continue;
        }
        const QString number = field(f, numberAt);
        if (number.isEmpty()) {
            content.problems.append({ rec.line, QStringLiteral("沒有發票號碼") });
            continue;
        }
        SourceItem item;
        if (nameAt >= 0)
            item.name = oneLine(
                nameIsLast ? f.mid(nameAt).join(QLatin1Char(',')).trimmed() : field(f, nameAt));
        const auto itemAmount = parseMoney(field(f, itemAmountAt));
        if (itemAmount && !itemAmount->blank) {
            item.cents = itemAmount->cents;
        } else {
            // Without an item amount, count × price is used. Both are in cents, so dividing by 100
            // keeps cents: count 2 (200) × price 35 (3500) / 100 = 7000 cents. The integer
            // division truncates.
            const auto count = parseMoney(field(f, countAt));
            const auto price = parseMoney(field(f, priceAt));
            if (count && price)
                item.cents = count->cents * price->cents / 100;
        }
        const bool voided = isVoided(field(f, statusAt));
        if (rowOf.contains(number)) {
            SourceRow &row = content.rows[rowOf[number]];
            row.voided = row.voided || voided;
            // An item with neither a name nor an amount is not kept.
            if (!item.name.isEmpty() || item.cents != 0)
                row.items.append(item);
            continue;
        }
        SourceRow row;
        row.line = rec.line;
        row.date = *date;
        row.invoiceNumber = number;
        row.key = QStringLiteral("I|") + number;
        row.storeId = field(f, storeIdAt);
        row.description = oneLine(field(f, storeAt));
        row.voided = voided;
        const QString totalText = field(f, totalAt);
        const auto total = parseMoney(totalText);
        // A readable non-negative total is kept; a blank one is summed later; anything else drops
        // the invoice and all of its lines.
        if (total && !total->blank && total->cents >= 0) {
            row.amount = roundToWhole(total->cents);
        } else if (total && total->blank) {
            row.amount = -1; // summed from the items below
        } else {
            content.problems.append(
                { rec.line, QStringLiteral("發票金額「%1」看不懂").arg(totalText) });
            continue;
        }
        if (!item.name.isEmpty() || item.cents != 0)
            row.items.append(item);
        rowOf.insert(number, content.rows.size());
        content.rows.append(row);
    }
    settleInvoiceTotals(content);
    // Footer lines only show up as unreadable dates, so dropFooter runs after all rows are known.
    dropFooter(content, undated);
    return content;
}

// ---------- statements ----------

QString normalisedName(QString name)
{
    // Strips whitespace, ideographic spaces, quotes, colons and any bracketed part, half or full
    // width. For example "交易日期（年/月/日）" becomes "交易日期".
    static const QRegularExpression decoration(
        QStringLiteral("[\\s\\x{3000}\"'：:]|[(（][^)）]*[)）]"));
    return name.remove(decoration);
}

// The values index the tables in fit() and roleColumn in proposeMapping, so the order must stay
// the same in all three.
enum Role { Date, Description, Out, In, Amount, Remark, None };

// How well a header name fits a role: lower is better; -1 when it does not.
int fit(const QString &name, Role role)
{
    // The score is the name's position in its exact list, so earlier names win. For example "提款金額"
    // scores 5 for Out, while any name merely containing a partial word scores 100.
    static const QList<QStringList> exact = {
        { "交易日期", "交易日", "消費日期", "消費日", "日期", "帳務日期", "記帳日期", "記帳日",
            "入帳日期", "入帳日", "交易時間" },
        { "摘要", "說明", "交易說明", "交易摘要", "消費明細", "交易明細", "明細", "商店名稱",
            "特店名稱", "交易內容", "內容", "項目", "交易項目", "用途" },
        { "支出", "提出", "提款", "支出金額", "提出金額", "提款金額", "轉出", "轉出金額", "支取",
            "扣款", "扣款金額" },
        { "收入", "存入", "存款", "收入金額", "存入金額", "存款金額", "轉入", "轉入金額" },
        { "金額", "交易金額", "消費金額", "臺幣金額", "台幣金額", "新臺幣金額", "新台幣金額",
            "入帳金額", "帳單金額" },
        { "備註", "附註", "註記", "附言", "備考" },
    };
    static const QList<QStringList> partial = {
        { "日期" },
        { "摘要", "說明", "明細", "名稱" },
        { "支出", "提出", "提款", "轉出" },
        { "收入", "存入", "存款", "轉入" },
        { "金額" },
        { "備註", "附註" },
    };
    // Balance columns often also contain "金額". Excluding them first keeps a running balance from
    // being taken as the amount.
    if (name.contains(QStringLiteral("餘額")) || name.contains(QStringLiteral("結餘")))
        return -1;
    const int e = static_cast<int>(exact[role].indexOf(name));
    if (e >= 0)
        return e;
    for (const QString &p : partial[role])
        if (name.contains(p))
            return 100;
    return -1;
}

ColumnMapping proposeMapping(const QStringList &header)
{
    QList<QString> names;
    for (const QString &h : header)
        names.append(normalisedName(h));
    ColumnMapping m;
    int *roleColumn[] = { &m.date, &m.description, &m.out, &m.in, &m.amount, &m.remark };
    QList<int> taken;
    // Exact names first, so "支出金額" is money out before "金額" can claim it.
    for (int role = Date; role <= Remark; ++role) {
        // The first pass takes only exact fits (score below 100), keeps the lowest score, and
        // takes the leftmost column on ties because the comparison is strict.
        int best = -1;
        int bestFit = 1000;
        for (int i = 0; i < names.size(); ++i) {
            const int f = fit(names[i], static_cast<Role>(role));
            if (f >= 0 && f < bestFit && !taken.contains(i)) {
                best = i;
                bestFit = f;
            }
        }
        if (best >= 0 && bestFit < 100) {
            *roleColumn[role] = best;
            taken.append(best);
        }
    }
    // The second pass fills still-empty roles with the first free column that fits at all, partial
    // names included.
    for (int role = Date; role <= Remark; ++role) {
        if (*roleColumn[role] >= 0)
            continue;
        for (int i = 0; i < names.size(); ++i) {
            if (!taken.contains(i) && fit(names[i], static_cast<Role>(role)) >= 0) {
                *roleColumn[role] = i;
                taken.append(i);
                break;
            }
        }
    }
    if (m.out >= 0 || m.in >= 0)
        m.amount = -1; // separate columns say more than a signed one
    return m;
}

bool hasDateCell(const QStringList &fields)
{
    for (const QString &f : fields)
        if (parseFullDate(f) || parseShortDate(f))
            return true;
    return false;
}

// The latest date the heading names (查詢期間 2025/01/01~2025/01/31, 114年4月 …).
void readHeading(const QString &text, StatementLayout &layout)
{
    // The lookarounds keep a match from starting or ending inside a longer number. The day is
    // optional, so "114年4月" matches with year, month and no day.
    static const QRegularExpression datePattern(QStringLiteral(
        "(?<!\\d)(\\d{3,4})\\s*[/\\-.年]\\s*(\\d{1,2})(?:\\s*[/\\-.月]\\s*(\\d{1,2}))?(?!\\d)"));
    auto it = datePattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        int year = m.captured(1).toInt();
        // Example: a three-digit year of 114 becomes 2025.
        if (m.captured(1).size() == 3)
            year += 1911;
        const int month = m.captured(2).toInt();
        if (year < 1912 || month < 1 || month > 12)
            continue;
        QDate date;
        if (m.captured(3).isEmpty()) {
            // With no day, the month's last day is used: April 2025 gives 2025-04-30.
            date = QDate(year, month, 1);
            date = date.addDays(date.daysInMonth() - 1);
        } else {
            date = QDate(year, month, m.captured(3).toInt());
        }
        if (!date.isValid())
            continue;
        // Only the latest date is kept, so "2025/01/01~2025/01/31" gives 2025-01-31.
        if (!layout.headingEnd || date > *layout.headingEnd)
            layout.headingEnd = date;
    }
    if (layout.headingEnd)
        return;
    // A lone year is looked for only when no full date was found. For example "2025年度" sets
    // headingYear to 2025.
    static const QRegularExpression yearPattern(QStringLiteral("(?<!\\d)(\\d{4}|\\d{3})\\s*年"));
    const auto y = yearPattern.match(text);
    if (y.hasMatch())
        layout.headingYear = y.captured(1).toInt() + (y.captured(1).size() == 3 ? 1911 : 0);
}

QString headerKeyOf(const QStringList &header, int headerLine)
{
    // A layout with headerLine 0 gets a key made only of its column count, since there are no
    // names to key it by.
    if (headerLine == 0)
        return QStringLiteral("（無表頭）%1 欄").arg(header.size());
    QStringList names;
    for (const QString &h : header)
        names.append(normalisedName(h));
    // Dropping trailing empty names gives a file with extra trailing commas the same key as one
    // without them.
    while (!names.isEmpty() && names.last().isEmpty())
        names.removeLast(); // trailing empty columns come and go
    return names.join(Sep);
}

// Holds a statement row while its date is only a month and day, until the year is known.
struct PendingRow
{
    SourceRow row;
    std::optional<ShortDate> shortDate;
};

ImportFileContent readStatement(
    const QList<CsvRecord> &records, const QString &text, const StatementAnswers &answers)
{
    ImportFileContent content;
    content.kind = SourceKind::Statement;
    StatementLayout &layout = content.layout;

    int headerAt = -1;
    int firstDataAt = -1;
    // The header is the first non-blank record among the first 60 whose proposed mapping has a
    // date column and some money column.
    for (qsizetype i = 0; i < records.size() && i < 60; ++i) {
        if (records[i].blank())
            continue;
        const ColumnMapping m = proposeMapping(records[i].fields);
        if (m.date >= 0 && (m.amount >= 0 || m.out >= 0 || m.in >= 0)) {
            headerAt = static_cast<int>(i);
            break;
        }
    }
    if (headerAt < 0) {
        // Without a header, the first data row is the first record among the first 200 with two or
        // more fields and a date cell. The nearest non-blank record above it becomes the header
        // only if it has two or more fields; a one-cell title leaves none.
        for (qsizetype i = 0; i < records.size() && i < 200; ++i) {
            if (records[i].fields.size() >= 2 && hasDateCell(records[i].fields)) {
                firstDataAt = static_cast<int>(i);
                break;
            }
        }
        if (firstDataAt < 0)
            throw notAnImportFile();
        for (int i = firstDataAt - 1; i >= 0; --i) {
            if (records[i].blank())
                continue;
            if (records[i].fields.size() >= 2)
                headerAt = i;
            break;
        }
    }
    if (headerAt >= 0) {
        layout.headerLine = records[headerAt].line;
        layout.header = records[headerAt].fields;
        firstDataAt = headerAt + 1;
    } else {
        // Without a header, columns are named by position, as many as the first data row has.
        for (qsizetype i = 0; i < records[firstDataAt].fields.size(); ++i)
            layout.header.append(QStringLiteral("第 %1 欄").arg(i + 1));
    }
    layout.headerKey = headerKeyOf(layout.header, layout.headerLine);
    layout.proposed = proposeMapping(layout.header);

    QString heading;
    // Every record above the first data row forms the heading. Its dates and card words fill
    // headingEnd or headingYear and looksLikeCard.
    for (int i = 0; i < firstDataAt; ++i)
        heading += records[i].fields.join(QLatin1Char(' ')) + QLatin1Char('\n');
    readHeading(heading, layout);
    for (const char *card : { "信用卡", "卡號", "刷卡", "消費日", "繳款" })
        if (heading.contains(QString::fromUtf8(card)))
            layout.looksLikeCard = true;
    Q_UNUSED(text);

    // Up to five non-blank rows are kept so the mapping question can show real cells.
    for (qsizetype i = firstDataAt; i < records.size() && layout.sampleRows.size() < 5; ++i)
        if (!records[i].blank())
            layout.sampleRows.append(records[i].fields);

    ColumnMapping mapping = answers.mapping.value_or(layout.proposed);
    // A chosen mapping with a signed amount column but no sign takes its sign from whether the
    // heading looked like a card statement.
    if (mapping.amount >= 0 && !mapping.positiveIsSpending && answers.mapping)
        mapping.positiveIsSpending = layout.looksLikeCard;
    const int columns = static_cast<int>(layout.header.size());
    // A column beyond this header's width discards the whole mapping, so the user is asked again.
    for (int c : { mapping.date, mapping.description, mapping.out, mapping.in, mapping.amount,
             mapping.remark })
        if (c >= columns)
            mapping = ColumnMapping(); // a mapping kept for another layout
    if (!mapping.complete()) {
        // The caller gets the header, samples and proposal but no rows, and reads again with a
        // mapping in StatementAnswers.
        content.needsMapping = true;
        return content;
    }

    QList<PendingRow> pending;
    QList<int> undated;
    bool anyShort = false;
    for (qsizetype i = firstDataAt; i < records.size(); ++i) {
        const CsvRecord &rec = records[i];
        if (rec.blank())
            continue;
        const QStringList &f = rec.fields;
        PendingRow p;
        p.row.line = rec.line;
        const QString dateText = field(f, mapping.date);
        if (const auto full = parseFullDate(dateText)) {
            p.row.date = *full;
        } else if (const auto sd = parseShortDate(dateText)) {
            p.shortDate = sd;
            anyShort = true;
        } else {
            if (!looksLikeADate(dateText))
                undated.append(rec.line);
            content.problems.append({ rec.line, QStringLiteral("日期「%1」看不懂").arg(dateText) });
            continue;
        }
        qint64 cents = 0; // positive: money in
        QString badAmount;
        // Only the first non-zero cell sets the amount, and the column decides the sign whatever
        // sign the cell shows. For example an out cell "-350" gives -35000 cents.
        auto read = [&](int column, int sign) {
            if (column < 0)
                return;
            const auto money = parseMoney(field(f, column));
            if (!money) {
                badAmount = field(f, column);
                return;
            }
            if (money->cents != 0 && cents == 0)
                cents = sign * (money->cents < 0 ? -money->cents : money->cents);
        };
        if (mapping.amount >= 0) {
            const auto money = parseMoney(field(f, mapping.amount));
            if (!money)
                badAmount = field(f, mapping.amount);
            else
                cents = *mapping.positiveIsSpending ? -money->cents : money->cents;
        } else {
            read(mapping.out, -1);
            read(mapping.in, 1);
        }
        if (!badAmount.isNull()) {
            content.problems.append(
                { rec.line, QStringLiteral("金額「%1」看不懂").arg(badAmount) });
            continue;
        }
        // The absolute cents are rounded. A row that rounds to 0 or goes past MaxAmount is
        // reported and not booked.
        const qint64 whole = roundToWhole(cents < 0 ? -cents : cents);
        if (whole == 0) {
            content.problems.append({ rec.line, QStringLiteral("沒有金額") });
            continue;
        }
        if (whole > MaxAmount) {
            content.problems.append({ rec.line, amountTooLarge() });
            continue;
        }
        p.row.income = cents > 0;
        p.row.amount = whole;
        p.row.description = oneLine(field(f, mapping.description));
        p.row.remark = oneLine(field(f, mapping.remark));
        pending.append(p);
    }

    if (anyShort) {
        const std::optional<int> year
            = answers.year ? answers.year : (layout.headingEnd ? std::nullopt : layout.headingYear);
        if (!year && !layout.headingEnd) {
            layout.needsYear = true;
            content.needsYear = true;
            // No rows come back without a year, so the problems are cleared; they are reported on
            // the next read that has one.
            content.problems.clear();
            return content;
        }
        int minMonth = 12, maxMonth = 1;
        for (const PendingRow &p : pending)
            if (p.shortDate) {
                minMonth = std::min(minMonth, p.shortDate->month);
                maxMonth = std::max(maxMonth, p.shortDate->month);
            }
        // A month spread over six means the rows run across a new year. For example months 11, 12
        // and 1 give 12 − 1 = 11, so with year 2025, 12/28 becomes 2024-12-28 and 1/3 becomes
        // 2025-01-03.
        const bool crossesNewYear = maxMonth - minMonth > 6;
        QList<PendingRow> dated;
        for (PendingRow &p : pending) {
            if (p.shortDate) {
                const int m = p.shortDate->month, d = p.shortDate->day;
                QDate date;
                if (year) {
                    date = QDate(*year - (crossesNewYear && m >= 7 ? 1 : 0), m, d);
                } else {
                    // The heading's last day tells the year: a later day in that year is the
                    // December before it.
                    const QDate end = *layout.headingEnd;
                    date = QDate(end.year(), m, d);
                    // Example: with a heading end of 2025-01-31, a row of 12/30 would be
                    // 2025-12-30, which is past 2025-03-03, so it becomes 2024-12-30. A date
                    // invalid in the end's year is also retried a year earlier.
                    if (!date.isValid() || date > end.addDays(31))
                        date = QDate(end.year() - 1, m, d);
                }
                // A month and day that exist in neither year, such as 2/30, is reported and the
                // row is dropped.
                if (!date.isValid()) {
                    content.problems.append(
                        { p.row.line, QStringLiteral("日期 %1/%2 不存在").arg(m).arg(d) });
                    continue;
                }
                p.row.date = date;
            }
            dated.append(p);
        }
        pending = dated;
    }

    QHash<QString, int> seen;
    for (PendingRow &p : pending) {
        SourceRow &row = p.row;
        const QString base = QStringLiteral("S|%1|%2%3|%4")
                                 .arg(row.date.toString(Qt::ISODate),
                                     row.income ? QStringLiteral("+") : QStringLiteral("-"))
                                 .arg(row.amount)
                                 .arg(row.description);
        // Two identical rows are both real: their place among their twins tells them apart.
        row.key = base + QStringLiteral("|%1").arg(++seen[base]);
        content.rows.append(row);
    }
    dropFooter(content, undated);
    // Short-date problems were appended after the row loop, so the list is sorted back into line
    // order.
    std::sort(content.problems.begin(), content.problems.end(),
        [](const LineProblem &a, const LineProblem &b) { return a.line < b.line; });
    return content;
}

bool looksLikeMonthlyInvoices(const QList<TextLine> &lines)
{
    // Only the first six non-blank lines are examined.
    int looked = 0;
    for (const TextLine &l : lines) {
        const QString t = l.text.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(QStringLiteral("表頭=M|")) || t.startsWith(QStringLiteral("明細=D|")))
            return true;
        // A bare invoice or item line counts only if it ends in "|" and has at least four
        // separators, which keeps ordinary text starting with "M|" from matching.
        if ((t.startsWith(QStringLiteral("M|")) || t.startsWith(QStringLiteral("D|")))
            && t.endsWith(Sep) && t.count(Sep) >= 4)
            return true;
        if (++looked > 5)
            break;
    }
    return false;
}

} // namespace

QString oneLine(const QString &text)
{
    QString t = text;
    // "\r\n" is replaced first so a Windows line break becomes one space. simplified() then
    // collapses runs of spaces and trims the ends.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return t.simplified();
}

QString ColumnMapping::toText() const
{
    // An unset sign is written as "?", which fromText leaves unset. For example
    // "date=0;description=2;out=3;in=4;amount=-1;remark=-1;sign=bank".
    QString sign = QStringLiteral("?");
    if (positiveIsSpending)
        sign = *positiveIsSpending ? QStringLiteral("card") : QStringLiteral("bank");
    return QStringLiteral("date=%1;description=%2;out=%3;in=%4;amount=%5;remark=%6;sign=%7")
        .arg(date)
        .arg(description)
        .arg(out)
        .arg(in)
        .arg(amount)
        .arg(remark)
        .arg(sign);
}

std::optional<ColumnMapping> ColumnMapping::fromText(const QString &text)
{
    ColumnMapping m;
    bool any = false;
    // Parts may come in any order. Names it does not know are skipped, but they still count as
    // content when their value is a number.
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        bool ok = false;
        const int column = value.toInt(&ok);
        if (name == QStringLiteral("sign")) {
            if (value == QStringLiteral("card"))
                m.positiveIsSpending = true;
            else if (value == QStringLiteral("bank"))
                m.positiveIsSpending = false;
            continue;
        }
        // One bad number or a column below -1 rejects the whole text rather than keeping a partial
        // mapping.
        if (!ok || column < -1)
            return std::nullopt;
        any = true;
        if (name == QStringLiteral("date"))
            m.date = column;
        else if (name == QStringLiteral("description"))
            m.description = column;
        else if (name == QStringLiteral("out"))
            m.out = column;
        else if (name == QStringLiteral("in"))
            m.in = column;
        else if (name == QStringLiteral("amount"))
            m.amount = column;
        else if (name == QStringLiteral("remark"))
            m.remark = column;
    }
    // Text with no numeric part, such as only a sign, gives no mapping.
    if (!any)
        return std::nullopt;
    return m;
}

ImportFileContent readImportBytes(const QByteArray &bytes, const StatementAnswers &answers)
{
    // The size is checked here too, because callers may pass bytes without going through
    // readImportFile.
    if (bytes.size() >= MaxImportFileBytes)
        throw ImportError(tooLargeMessage());
    // A file starting with either of these two byte signatures is rejected with the workbook
    // message before any decoding.
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("\xD0\xCF\x11\xE0"))
        throw ImportError(QStringLiteral("這是試算表活頁簿（.xls／.xlsx），無法直接匯入。"
                                         "請在試算表程式中另存為 CSV 後再匯入。"));
    const QString text = decodeImportText(bytes);
    if (text.trimmed().isEmpty())
        throw ImportError(QStringLiteral("檔案是空的，沒有可匯入的資料。"));
    // Decoded text holding NUL characters is taken as a binary file, not text.
    if (text.contains(QChar(0)))
        throw notAnImportFile();

    const QList<TextLine> lines = splitTextLines(text);
    // The monthly file is tried first, on raw lines, because its records span lines by their
    // closing "|" rather than by CSV quoting.
    if (looksLikeMonthlyInvoices(lines))
        return readInvoiceMonthly(lines);

    const QList<CsvRecord> records = parseCsv(text);
    // A details header counts only among the first 30 records. Anything else is read as a
    // statement, which throws when it finds no dated rows.
    for (qsizetype i = 0; i < records.size() && i < 30; ++i)
        if (isDetailsHeader(records[i]))
            return readInvoiceDetails(records, static_cast<int>(i));
    return readStatement(records, text, answers);
}

ImportFileContent readImportFile(const QString &path, const StatementAnswers &answers)
{
    QFile file(path);
    // isFile() rejects directories and missing paths before opening.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("無法開啟檔案「%1」。").arg(path));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() >= MaxImportFileBytes)
        throw ImportError(tooLargeMessage());
    return readImportBytes(file.readAll(), answers);
}
