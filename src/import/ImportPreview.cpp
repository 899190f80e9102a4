/*
 * Turns the rows read from an import file into a preview of what will be booked, and books it. The
 * constructor marks voided rows, then markImported checks earlier imports and remembered skips,
 * markDuplicates flags rows that match existing entries, and proposeCategories learns a category
 * per row. Callers then change ticks and categories through the setters, read summary() and
 * missingCategories(), and call write(), which books the ticked rows as one history step. Free
 * functions split an invoice total over its items, find a ledger's most used category and keep
 * statement column mappings by header.
 */
#include "import/ImportPreview.h"
#include "history/History.h"

#include "store/Amount.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "store/Schema.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace {

// Entries are pointed at by the engine's row id.
const QString EntryId = QStringLiteral("rowid");

QString cut(const QString &text)
{
    // Texts longer than ImportNoteLength characters are cut to that length.
    return text.size() > ImportNoteLength ? text.left(ImportNoteLength) : text;
}

// The most frequent category among counted ones; ties go to the one met first.
struct CategoryVotes
{
    // First-seen order of the categories, which decides ties in best().
    QList<CategoryChoice> order;
    // Totals keyed by income flag, main number and name.
    QHash<QString, qint64> counts;
    void add(const CategoryChoice &c, qint64 n)
    {
        // Same key form that best() rebuilds; the first time a key is seen, its category joins
        // order.
        const QString k = QStringLiteral("%1|%2|%3").arg(c.income).arg(c.mainNumber).arg(c.name);
        if (!counts.contains(k))
            order.append(c);
        counts[k] += n;
    }
    std::optional<CategoryChoice> best() const
    {
        std::optional<CategoryChoice> winner;
        qint64 most = 0;
        for (const CategoryChoice &c : order) {
            const qint64 n = counts.value(
                QStringLiteral("%1|%2|%3").arg(c.income).arg(c.mainNumber).arg(c.name));
            // Strictly greater: after A 2, B 3, then A 1, both total 3 and A wins, being met
            // first; a total of zero never wins.
            if (n > most) {
                most = n;
                winner = c;
            }
        }
        return winner;
    }
};

CategoryChoice choiceOf(const QSqlQuery &q, int first)
{
    // Reads three columns starting at first: the kind flag (nonzero is income), the main category
    // number and the name.
    return { q.value(first).toInt() != 0, q.value(first + 1).toInt(),
        q.value(first + 2).toString() };
}

// A trie of the names looked for in the ledger's notes, walked from every place of a note.
class NameFinder
{
public:
    void add(const QString &name, int id)
    {
        // Node 0 is the root; each character steps to a child node, which is created when missing.
        int node = 0;
        for (const QChar c : name) {
            auto it = m_nodes[node].next.find(c.unicode());
            if (it == m_nodes[node].next.end()) {
                m_nodes.push_back({});
                it = m_nodes[node].next.insert(c.unicode(), int(m_nodes.size() - 1));
            }
            node = *it;
        }
        // The id sits on the node where the name ends; an empty name would put it on the root,
        // which find never reports.
        m_nodes[node].ids.append(id);
    }
    template<typename F> void find(const QString &text, F found) const
    {
        // Each id is reported at most once per text, however often its name occurs in it.
        QSet<int> seen;
        for (qsizetype start = 0; start < text.size(); ++start) {
            int node = 0;
            // Every match starting at start is reported, not only the longest: with names 咖啡 and
            // 咖啡店, the text 買咖啡店豆 reports both.
            for (qsizetype i = start; i < text.size(); ++i) {
                const auto it = m_nodes[node].next.constFind(text.at(i).unicode());
                if (it == m_nodes[node].next.constEnd())
                    break;
                node = *it;
                for (int id : m_nodes[node].ids)
                    if (!seen.contains(id)) {
                        seen.insert(id);
                        found(id);
                    }
            }
        }
    }

private:
    struct Node
    {
        QHash<char16_t, int> next;
        QList<int> ids;
    };
    std::vector<Node> m_nodes { Node {} };
};

} // namespace

QString ImportSummary::text() const
{
    // The total counts income plus expense entries, so each booked item of a split invoice counts.
    QString t = QStringLiteral(
        "已匯入 %1 筆（收入 %2 筆 %3，支出 %4 筆 %5），略過已匯入 %6 筆、作廢 %7 筆")
                    .arg(incomeCount + expenseCount)
                    .arg(incomeCount)
                    .arg(formatAmount(incomeSum))
                    .arg(expenseCount)
                    .arg(formatAmount(expenseSum))
                    .arg(alreadyImported)
                    .arg(voided);
    // The clause about deleted entries appears only when some were deleted.
    if (deletedVoided > 0)
        t += QStringLiteral("，刪除已作廢的帳目 %1 筆").arg(deletedVoided);
    return t;
}

QList<qint64> splitInvoiceAmounts(qint64 total, const QList<SourceItem> &items)
{
    QList<qint64> cents;
    for (const SourceItem &item : items)
        cents.append(item.cents);
    // A discount line comes off the largest item (and the next largest when it is bigger).
    for (qsizetype i = 0; i < cents.size(); ++i) {
        // A negative item is a discount: it is zeroed and taken from the currently largest
        // positive item, then again from whichever is largest, until spent. For items 30, 20 and
        // −40, the 30 drops to 0 and the 20 to 10.
        qint64 discount = -cents[i];
        if (discount <= 0)
            continue;
        cents[i] = 0;
        while (discount > 0) {
            qsizetype largest = -1;
            for (qsizetype j = 0; j < cents.size(); ++j)
                if (cents[j] > 0 && (largest < 0 || cents[j] > cents[largest]))
                    largest = j;
            // No positive item left: the rest of the discount is dropped.
            if (largest < 0)
                break;
            const qint64 taken = std::min(discount, cents[largest]);
            cents[largest] -= taken;
            discount -= taken;
        }
    }
    QList<qint64> shares(cents.size(), 0);
    qint64 sum = 0;
    for (qint64 c : cents)
        sum += c;
    // No items give an empty list.
    if (cents.isEmpty())
        return shares;
    // Discounts used up every item: the whole total goes on the first item.
    if (sum <= 0) {
        shares[0] = total;
        return shares;
    }
    // Largest remainder: every item gets its whole share of the total, the units left over
    // go to the items whose shares lost the most to rounding down.
    QList<qint64> remainders(cents.size(), 0);
    qint64 given = 0;
    for (qsizetype i = 0; i < cents.size(); ++i) {
        // A 128-bit product, so cents times total cannot overflow before the division.
        const __int128 exact = static_cast<__int128>(cents[i]) * total;
        shares[i] = static_cast<qint64>(exact / sum);
        remainders[i] = static_cast<qint64>(exact % sum);
        given += shares[i];
    }
    QList<qsizetype> order;
    for (qsizetype i = 0; i < cents.size(); ++i)
        order.append(i);
    // A stable sort keeps item order for equal remainders. A total of 100 over items 1, 1 and 1
    // gives shares of 33 with remainder 1 each, so the unit left over goes to the first: 34, 33,
    // 33.
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return remainders[a] > remainders[b]; });
    // Stops when total is reached, so for a positive sum the shares add up to the total.
    for (qsizetype k = 0; given < total && k < order.size(); ++k, ++given)
        ++shares[order[k]];
    return shares;
}

ImportPreview::ImportPreview(Database &db, const QString &ledger, const ImportFileContent &content)
    : m_db(db)
    , m_ledger(ledger)
    , m_kind(content.kind)
    , m_problems(content.problems)
{
    for (const SourceRow &source : content.rows) {
        PreviewRow row;
        row.source = source;
        row.category.income = source.income;
        // Voided rows are never written, whatever their tick.
        if (source.voided) {
            row.state = PreviewState::Voided;
            row.ticked = false;
        }
        m_rows.append(row);
    }
    // Order matters: markDuplicates and the skip check in markImported look only at rows still
    // New, so an earlier import wins over a duplicate.
    markImported();
    markDuplicates();
    proposeCategories();
}

QString ImportPreview::sourceName(const SourceRow &row)
{
    // The store id when the file has one, else the description; categories are learned and shared
    // by this name.
    return row.storeId.isEmpty() ? row.description : row.storeId;
}

void ImportPreview::markImported()
{
    if (m_rows.isEmpty())
        return;
    // What earlier imports wrote, and the entries as they stand now.
    struct Imported
    {
        qint64 id;
        bool unchanged;
        bool exists;
    };
    QHash<QString, QList<Imported>> imported;
    // The LEFT JOIN keeps imports whose entry has since been deleted (exists false); unchanged
    // compares the entry with the values the import recorded, and is false when the entry is gone.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "SELECT k.來源鍵, k.帳目編號, e.%1 IS NOT NULL, "
            "e.日期 = k.日期 AND e.金額 = k.金額 AND e.帳目類型 = k.帳目類型 AND "
            "e.帳目屬性 = k.帳目屬性 AND e.帳目名稱 = k.帳目名稱 "
            "FROM 匯入來源 k LEFT JOIN 單日記帳本 e ON e.%1 = k.帳目編號 AND e.使用者 = k.使用者 "
            "WHERE k.使用者 = ?")
            .arg(EntryId),
        { m_ledger });
    while (q.next())
        imported[q.value(0).toString()].append(
            { q.value(1).toLongLong(), q.value(3).toBool(), q.value(2).toBool() });
    q.finish();

    QSet<QString> skipped;
    QSqlQuery s
        = m_db.exec(QStringLiteral("SELECT 說明 FROM 匯入略過說明 WHERE 使用者 = ?"), { m_ledger });
    while (s.next())
        skipped.insert(s.value(0).toString());
    s.finish();

    for (PreviewRow &row : m_rows) {
        const auto found = imported.constFind(row.source.key);
        if (found != imported.constEnd()) {
            // For a voided row imported earlier, only existing unchanged entries become deletion
            // candidates; any surviving entry, changed or not, makes the state VoidedAfterImport,
            // and with none left it stays Voided.
            if (row.source.voided) {
                for (const Imported &i : *found)
                    if (i.exists && i.unchanged)
                        row.voidedEntryIds.append(i.id);
                const bool anyLeft = std::any_of(
                    found->begin(), found->end(), [](const Imported &i) { return i.exists; });
                if (anyLeft)
                    row.state = PreviewState::VoidedAfterImport;
            } else {
                row.state = PreviewState::AlreadyImported;
            }
            // A row whose key was seen in an earlier import is never ticked.
            row.ticked = false;
            continue;
        }
        // Invoices are not checked against remembered skips; other rows are matched by their exact
        // description.
        if (row.state == PreviewState::New && !row.source.isInvoice()
            && skipped.contains(row.source.description)) {
            row.state = PreviewState::RememberedSkip;
            row.ticked = false;
        }
    }
}

void ImportPreview::markDuplicates()
{
    // The date span of the rows still New; with none there is nothing to compare.
    QDate first, last;
    for (const PreviewRow &row : m_rows) {
        if (row.state != PreviewState::New)
            continue;
        if (!first.isValid() || row.source.date < first)
            first = row.source.date;
        if (!last.isValid() || row.source.date > last)
            last = row.source.date;
    }
    if (!first.isValid())
        return;
    struct Existing
    {
        QDate date;
        bool income;
        qint64 amount;
        QString keyKind; // "" typed by hand (or posted), "S" statement, "I" e-invoice
        bool used = false;
    };
    // Entries of the period by amount, so each row looks only at its own amount.
    QHash<qint64, QList<Existing>> byAmount;
    // Reads entries from three days before the first date to three days after the last; the
    // subquery gives the first letter of one of the entry's source keys, or NULL (read as empty)
    // for a hand-typed entry.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT e.日期, e.帳目類型, e.金額, "
                       "(SELECT substr(k.來源鍵, 1, 1) FROM 匯入來源 k WHERE k.帳目編號 = e.%1 "
                       "AND k.使用者 = e.使用者 LIMIT 1) "
                       "FROM 單日記帳本 e WHERE e.使用者 = ? AND e.日期 >= ? AND e.日期 <= ?")
            .arg(EntryId),
        { m_ledger, dbDate(first.addDays(-3)), dbDate(last.addDays(3)) });
    while (q.next())
        byAmount[q.value(2).toLongLong()].append({ fromDbDate(q.value(0).toString()),
            q.value(1).toInt() != 0, q.value(2).toLongLong(), q.value(3).toString() });
    q.finish();

    for (PreviewRow &row : m_rows) {
        if (row.state != PreviewState::New)
            continue;
        auto it = byAmount.find(row.source.amount);
        if (it == byAmount.end())
            continue;
        // A statement row is compared with invoice imports and an invoice row with statement
        // imports; entries imported from the same kind of file never match here.
        const QString otherFile
            = row.source.isInvoice() ? QStringLiteral("S") : QStringLiteral("I");
        for (Existing &e : *it) {
            // used lets each existing entry stand for at most one row; the kind must match as
            // well.
            if (e.used || e.income != row.source.income)
                continue;
            const qint64 apart = std::abs(e.date.daysTo(row.source.date));
            QString why;
            // Hand-typed entries count only on the same day, imports of the other kind within
            // three days; a statement row of 250 with an invoice entry of 250 two days earlier is
            // flagged with that entry's month and day.
            if (e.keyKind.isEmpty() && apart == 0)
                why = QStringLiteral("當天已有同金額的帳目");
            else if (e.keyKind == otherFile && apart <= 3)
                why = e.keyKind == QStringLiteral("I")
                    ? QStringLiteral("%1 已匯入同金額的電子發票").arg(e.date.toString("M/d"))
                    : QStringLiteral("%1 已匯入同金額的對帳單").arg(e.date.toString("M/d"));
            if (why.isEmpty())
                continue;
            e.used = true;
            row.state = PreviewState::PossibleDuplicate;
            row.ticked = false;
            row.duplicateNote = why;
            break;
        }
    }
}

void ImportPreview::proposeCategories()
{
    // 1. What the entries of earlier imports from the same store carry now.
    QHash<QString, CategoryVotes> byStore;
    // Votes count entries by the category they carry now, so a category changed after import is
    // what gets learned; keyed by income flag and store.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "SELECT k.商店, e.帳目類型, e.帳目屬性, e.帳目名稱, COUNT(*) "
            "FROM 匯入來源 k JOIN 單日記帳本 e ON e.%1 = k.帳目編號 AND e.使用者 = k.使用者 "
            "WHERE k.使用者 = ? GROUP BY 1, 2, 3, 4")
            .arg(EntryId),
        { m_ledger });
    while (q.next()) {
        const CategoryChoice c = choiceOf(q, 1);
        byStore[QStringLiteral("%1|%2").arg(c.income).arg(q.value(0).toString())].add(
            c, q.value(4).toLongLong());
    }
    q.finish();

    QList<int> unmatched;
    QDate latest;
    for (int i = 0; i < m_rows.size(); ++i) {
        PreviewRow &row = m_rows[i];
        // Same key form, built from sourceName, as the store name recorded in 匯入來源 was.
        const QString store
            = QStringLiteral("%1|%2").arg(row.source.income).arg(sourceName(row.source));
        const auto found = byStore.constFind(store);
        if (found != byStore.constEnd()) {
            if (const auto best = found->best()) {
                row.category = *best;
                row.learned = true;
                continue;
            }
        }
        // Rows with no store match and no description keep no category until a fallback; the
        // others go to the note search.
        if (!row.source.description.isEmpty()) {
            unmatched.append(i);
            // latest anchors the window: only notes dated from three years before the newest
            // unmatched row onward are read.
            if (!latest.isValid() || row.source.date > latest)
                latest = row.source.date;
        }
    }
    if (unmatched.isEmpty())
        return;

    // 2. The category most used by entries whose note names the store or description, among
    // the last three years' entries: habits change, and older notes would only slow this.
    QHash<QString, int> nameIds;
    // names holds one entry per distinct description, and its index is that description's trie id;
    // rows sharing a description share one id.
    QList<QString> names;
    NameFinder finder;
    for (int i : unmatched) {
        const QString &name = m_rows[i].source.description;
        if (!nameIds.contains(name)) {
            nameIds.insert(name, int(names.size()));
            finder.add(name, int(names.size()));
            names.append(name);
        }
    }
    // One vote table per kind, indexed by description id: 0 for expense, 1 for income.
    QList<CategoryVotes> votes[2]
        = { QList<CategoryVotes>(names.size()), QList<CategoryVotes>(names.size()) };
    // Grouped by note and category, so each distinct note is scanned once, with its entry count as
    // the vote weight.
    QSqlQuery notes = m_db.exec(
        QStringLiteral("SELECT 說明, 帳目類型, 帳目屬性, 帳目名稱, COUNT(*) FROM 單日記帳本 "
                       "WHERE 使用者 = ? AND 日期 >= ? AND 說明 <> '' GROUP BY 1, 2, 3, 4"),
        { m_ledger, dbDate(latest.addYears(-3)) });
    while (notes.next()) {
        const CategoryChoice c = choiceOf(notes, 1);
        const qint64 n = notes.value(4).toLongLong();
        // A note votes only for descriptions it contains, and only in the table of its own kind.
        finder.find(notes.value(0).toString(), [&](int id) { votes[c.income][id].add(c, n); });
    }
    notes.finish();
    for (int i : unmatched) {
        PreviewRow &row = m_rows[i];
        const int id = nameIds.value(row.source.description);
        // When no note mentions the description, the row keeps waiting for setFallbackCategory.
        if (const auto best = votes[row.source.income][id].best()) {
            row.category = *best;
            row.learned = true;
        }
    }
}

void ImportPreview::setTicked(int row, bool ticked)
{
    m_rows[row].ticked = ticked;
}

void ImportPreview::setDeleteVoided(int row, bool remove)
{
    // Only rows that have entries to delete can be marked.
    m_rows[row].deleteVoided = remove && !m_rows[row].voidedEntryIds.isEmpty();
}

void ImportPreview::setCategory(int row, const CategoryChoice &category)
{
    m_rows[row].category = category;
    // chosen keeps a later fallback from overwriting this choice.
    m_rows[row].chosen = true;
}

void ImportPreview::setCategoryForSameSource(int row, const CategoryChoice &category)
{
    const QString name = sourceName(m_rows[row].source);
    const bool income = m_rows[row].source.income;
    for (PreviewRow &r : m_rows)
        if (r.source.income == income && sourceName(r.source) == name) {
            r.category = category;
            r.chosen = true;
        }
}

void ImportPreview::setFallbackCategory(const CategoryChoice &category)
{
    // Affects rows of the category's kind that neither learned nor chose one; when called again,
    // the later call wins for those rows.
    for (PreviewRow &r : m_rows)
        if (r.source.income == category.income && !r.learned && !r.chosen)
            r.category = category;
}

QString ImportPreview::noteOf(const SourceRow &row, const QString &itemName) const
{
    // Joins, separated by spaces, the description, then the item name (or, for an invoice booked
    // whole, all item names joined by 、), then the remark, and cuts the result to the note length.
    QStringList parts;
    if (!row.description.isEmpty())
        parts << row.description;
    if (!itemName.isEmpty()) {
        parts << itemName;
    } else if (row.isInvoice()) {
        QStringList items;
        for (const SourceItem &item : row.items)
            if (!item.name.isEmpty())
                items << item.name;
        if (!items.isEmpty())
            parts << items.join(QStringLiteral("、"));
    }
    if (!row.remark.isEmpty())
        parts << row.remark;
    return cut(parts.join(QLatin1Char(' ')));
}

QList<PlannedEntry> ImportPreview::plannedEntries(int index) const
{
    const PreviewRow &row = m_rows[index];
    QList<PlannedEntry> entries;
    // Splitting needs the split switch on, an invoice, and more than one item.
    if (m_split && row.source.isInvoice() && row.source.items.size() > 1) {
        const QList<qint64> amounts = splitInvoiceAmounts(row.source.amount, row.source.items);
        for (qsizetype i = 0; i < amounts.size(); ++i)
            if (amounts[i] > 0)
                entries.append({ row.source.date, row.category, amounts[i],
                    noteOf(row.source, row.source.items[i].name) });
        if (!entries.isEmpty())
            return entries;
    }
    entries.append({ row.source.date, row.category, row.source.amount, noteOf(row.source) });
    return entries;
}

ImportSummary ImportPreview::summary() const
{
    ImportSummary s;
    for (int i = 0; i < m_rows.size(); ++i) {
        const PreviewRow &row = m_rows[i];
        // Counts only already-imported rows left unticked; ticking one writes it again.
        if (row.state == PreviewState::AlreadyImported && !row.ticked)
            ++s.alreadyImported;
        if (row.state == PreviewState::Voided || row.state == PreviewState::VoidedAfterImport)
            ++s.voided;
        if (row.deleteVoided)
            s.deletedVoided += int(row.voidedEntryIds.size());
        // Voided rows are never counted as written, even when ticked.
        if (!row.ticked || row.source.voided)
            continue;
        // Counted through plannedEntries, so a split invoice counts once per booked item, each by
        // its category's kind.
        for (const PlannedEntry &e : plannedEntries(i)) {
            if (e.category.income) {
                ++s.incomeCount;
                s.incomeSum += e.amount;
            } else {
                ++s.expenseCount;
                s.expenseSum += e.amount;
            }
        }
    }
    return s;
}

QList<CategoryChoice> ImportPreview::missingCategories() const
{
    QList<CategoryChoice> missing;
    QHash<QString, QStringList> known;
    for (int i = 0; i < m_rows.size(); ++i) {
        const PreviewRow &row = m_rows[i];
        const CategoryChoice &c = row.category;
        // Only ticked rows with a set category whose main has subcategories are checked; a
        // category already listed is skipped.
        if (!row.ticked || !c.isSet() || !mainHasSubcategories(c.income, c.mainNumber)
            || missing.contains(c))
            continue;
        const QString k = QStringLiteral("%1|%2").arg(c.income).arg(c.mainNumber);
        // The ledger's names under one main are read once and kept in known.
        if (!known.contains(k))
            known.insert(k,
                GetCategoryNameList(m_db, m_ledger,
                    c.income ? QStringLiteral("1") : QStringLiteral("0"), c.mainNumber));
        if (!known[k].contains(c.name))
            missing.append(c);
    }
    return missing;
}

ImportSummary ImportPreview::write(bool createMissing)
{
    // Computed before anything changes; this is also what the caller prints.
    const ImportSummary done = summary();
    // Checked before the history step opens, so a missing category throws with nothing written.
    for (const PreviewRow &row : m_rows)
        if (row.ticked && !row.source.voided && !row.category.isSet())
            throw DbError(QStringLiteral("第 %1 行（%2）還沒有選擇帳目，請先選擇。")
                              .arg(row.source.line)
                              .arg(row.source.description));

    // The whole import is one step of the ledger's history: 復原 takes it back at once.
    StepRecorder step(m_db, m_ledger);
    if (createMissing) {
        for (const CategoryChoice &c : missingCategories()) {
            const QString kind = c.income ? QStringLiteral("1") : QStringLiteral("0");
            // Orders the new name after the existing ones: with main 3 holding 4 names, the new
            // one gets 4 + 300 + 1 = 305.
            const qsizetype count = GetCategoryNameList(m_db, m_ledger, kind, c.mainNumber).size();
            // Coded the way the day screen adds a typed name: after the existing ones.
            m_db.exec(
                QStringLiteral("INSERT INTO 帳目分類 (帳目類別, 帳目屬性, 帳目名稱, 帳目順序, "
                               "帳目擁有者) VALUES (?, ?, ?, ?, ?)"),
                { kind, QString::number(c.mainNumber), c.name, count + c.mainNumber * 100 + 1,
                    m_ledger });
        }
    }

    // Days whose entries changed; a map, so each day's totals are synced once, in date order.
    std::map<QDate, bool> touched;
    QSqlQuery insertEntry = m_db.prepare(
        QStringLiteral("INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, "
                       "說明, 定期, 序列號) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?)"));
    QSqlQuery insertKey = m_db.prepare(
        QStringLiteral("INSERT INTO 匯入來源 (使用者, 來源鍵, 商店, 帳目編號, 日期, 帳目類型, "
                       "帳目屬性, 帳目名稱, 金額) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSet<QString> rememberSkip, forgetSkip;
    for (int i = 0; i < m_rows.size(); ++i) {
        const PreviewRow &row = m_rows[i];
        // Skips are remembered by description and only for non-invoice rows: an unticked New row
        // is remembered and a ticked remembered row is forgotten.
        if (!row.source.isInvoice()) {
            if (!row.ticked && row.state == PreviewState::New && !row.source.description.isEmpty())
                rememberSkip.insert(row.source.description);
            if (row.ticked && row.state == PreviewState::RememberedSkip)
                forgetSkip.insert(row.source.description);
        }
        if (row.deleteVoided) {
            for (qint64 id : row.voidedEntryIds) {
                // The entry's day is read before deleting it; an entry already gone is passed
                // over.
                const QVariant day = m_db.scalar(
                    QStringLiteral("SELECT 日期 FROM 單日記帳本 WHERE %1 = ? AND 使用者 = ?")
                        .arg(EntryId),
                    { id, m_ledger });
                if (!day.isValid())
                    continue;
                m_db.exec(QStringLiteral("DELETE FROM 單日記帳本 WHERE %1 = ? AND 使用者 = ?")
                              .arg(EntryId),
                    { id, m_ledger });
                touched[fromDbDate(day.toString())] = true;
            }
        }
        if (!row.ticked || row.source.voided)
            continue;
        for (const PlannedEntry &e : plannedEntries(i)) {
            // Each entry gets the next serial for its day and kind.
            const qint64 serial
                = GetNewSingleDayRecordNo(m_db, m_ledger, e.date, e.category.income);
            const QVariantList values { dbDate(e.date), m_ledger, e.category.income ? 1 : 0,
                QString::number(e.category.mainNumber), e.category.name, e.amount, e.note, serial };
            m_db.run(insertEntry, values);
            const qint64 id = insertEntry.lastInsertId().toLongLong();
            // The source key is stored with the values just written; markImported later compares
            // these with the entry to tell whether it was changed.
            m_db.run(insertKey,
                { m_ledger, row.source.key, sourceName(row.source), id, dbDate(e.date),
                    e.category.income ? 1 : 0, QString::number(e.category.mainNumber),
                    e.category.name, e.amount });
            touched[e.date] = true;
        }
    }
    for (const auto &day : touched)
        SyncDayTotals(m_db, m_ledger, day.first);
    // Applied after the loop; INSERT OR IGNORE keeps each description listed once.
    for (const QString &d : rememberSkip)
        m_db.exec(QStringLiteral("INSERT OR IGNORE INTO 匯入略過說明 (使用者, 說明) VALUES (?, ?)"),
            { m_ledger, d });
    for (const QString &d : forgetSkip)
        m_db.exec(QStringLiteral("DELETE FROM 匯入略過說明 WHERE 使用者 = ? AND 說明 = ?"),
            { m_ledger, d });
    const int entries = done.incomeCount + done.expenseCount;
    StepInfo info;
    info.text = QStringLiteral("匯入 %1 筆帳目").arg(entries);
    // An import touching one day undoes without a question; more days make run() ask first.
    if (touched.size() > 1)
        info.undoQuestion
            = QStringLiteral("復原將刪除匯入的 %1 筆帳目，確定要復原嗎？").arg(entries);
    // The step is committed only after every change above.
    step.commit(info);
    return done;
}

// The ledger's most used category of a kind; for a ledger without entries the first one its
// category tree offers.
CategoryChoice mostUsedCategory(Database &db, const QString &ledger, bool income)
{
    // Only entries with a positive amount count; the most frequent pair of main number and name
    // wins.
    QSqlQuery q
        = db.exec(QStringLiteral(
                      "SELECT 帳目屬性, 帳目名稱 FROM 單日記帳本 WHERE 使用者 = ? AND 帳目類型 = ? "
                      "AND 金額 > 0 GROUP BY 帳目屬性, 帳目名稱 ORDER BY COUNT(*) DESC LIMIT 1"),
            { ledger, income ? 1 : 0 });
    if (q.next())
        return { income, q.value(0).toInt(), q.value(1).toString() };
    q.finish();
    const QString kind = income ? QStringLiteral("1") : QStringLiteral("0");
    const QStringList mains = GetCategoryNameList(db, ledger, kind);
    // An empty category tree gives main 1 with a default name.
    if (mains.isEmpty())
        return { income, 1, income ? QStringLiteral("其他") : QStringLiteral("其他支出") };
    const QStringList subs = GetCategoryNameList(db, ledger, kind, 1);
    // Gives main 1's first subcategory name when that main has subcategories, else the first main
    // name.
    return { income, 1,
        mainHasSubcategories(income, 1) && !subs.isEmpty() ? subs.first() : mains.first() };
}

std::optional<ColumnMapping> keptMapping(Database &db, const QString &headerKey)
{
    // Mappings are stored per header key, with no ledger in the key.
    const QVariant text
        = db.scalar(QStringLiteral("SELECT 對應 FROM 匯入欄位對應 WHERE 表頭 = ?"), { headerKey });
    if (!text.isValid())
        return std::nullopt;
    return ColumnMapping::fromText(text.toString());
}

void keepMapping(Database &db, const QString &headerKey, const ColumnMapping &mapping)
{
    // OR REPLACE: a later mapping for the same header replaces the earlier one.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO 匯入欄位對應 (表頭, 對應) VALUES (?, ?)"),
        { headerKey, mapping.toText() });
}

ImportFileContent readWithKeptMapping(
    Database &db, const QString &path, const StatementAnswers &answers)
{
    ImportFileContent content = readImportFile(path, answers);
    // A kept mapping is tried only for a statement that needs one, and only when the caller gave
    // no mapping.
    if (content.kind != SourceKind::Statement || !content.needsMapping || answers.mapping)
        return content;
    const auto kept = keptMapping(db, content.layout.headerKey);
    // A missing or incomplete kept mapping leaves the first read as the result.
    if (!kept || !kept->complete())
        return content;
    StatementAnswers withKept = answers;
    withKept.mapping = kept;
    // The file is read a second time, with the kept mapping added to the caller's other answers.
    return readImportFile(path, withKept);
}
