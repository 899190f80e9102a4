/*
 * Keeps one ledger's entries in memory as parallel columns, newest first, and answers searches
 * over them. load fills the columns: it interns entry names and main categories, folds every text
 * once, and packs all notes into one NUL-separated byte buffer. refresh calls load only when the
 * ledger, the database's change count or its file path differ from those held. find narrows the
 * dates by binary search, filters by category and amount, and scans the notes once per word,
 * returning positions and sums. rows maps those positions back to rowids and reads the stored
 * rows, so a result only fits the load that produced it.
 */
#include "search/EntrySearch.h"

#include "store/Amount.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "store/Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Han ideographs and plain ASCII fold to themselves apart from ASCII case, which covers
// nearly every note; only the rest goes through the full normalisation.
bool foldsByAsciiCase(const QString &text)
{
    // Returns false at the first character that is neither ASCII nor in the two Han ranges, so
    // "Café" fails at 'é' (0xE9); an empty text returns true.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF))
            continue;
        return false;
    }
    return true;
}

// Only A–Z are shifted, by 32; every other character is left as it is.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

// Search compares UTF-8 byte sequences, so needles and haystacks must both pass through the same
// folding before this conversion.
std::string foldedUtf8(const QString &text)
{
    const QByteArray bytes = foldForSearch(text).toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// An empty needle is found in any haystack, since find returns 0 for it.
bool contains(const std::string &haystack, const std::string &needle)
{
    return haystack.find(needle) != std::string::npos;
}

// "2012-03-15" as 20120315; 0 for a text that is not such a date.
qint32 dateNumber(const QString &text)
{
    // Positions 4 and 7 are skipped unchecked, so "2012/03/15" also gives 20120315; a text shorter
    // than 10 characters gives 0.
    if (text.size() < 10)
        return 0;
    qint32 value = 0;
    for (int i : { 0, 1, 2, 3, 5, 6, 8, 9 }) {
        const char16_t u = text.at(i).unicode();
        if (u < '0' || u > '9')
            return 0;
        value = value * 10 + (u - '0');
    }
    return value;
}

qint32 dateNumber(const QDate &date)
{
    // Uses the same encoding as the text form, so 2012-03-15 gives 20120315 and compares directly
    // with stored dates.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// A word that is a whole number, with or without thousands separators.
std::optional<qint64> numberOf(const QString &word)
{
    // Either comma groups of exactly three digits ("12,345,678") or up to 18 plain digits; "1,23"
    // does not match. Eighteen digits always fit a qint64.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]{1,18})$"));
    if (!pattern.match(word).hasMatch())
        return std::nullopt;
    QString digits = word;
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // A comma form too long for qint64 fails here and is treated as no number.
    if (!ok)
        return std::nullopt;
    return value;
}

// Caps the number of placeholders in each IN (...) query issued by rows().
constexpr int RowsPerRead = 500;

// The first occurrence of needle in [from, end), or null. Looks for the needle's last byte
// with memchr (the UTF-8 lead bytes of Han characters are too common to start from), then
// compares the rest.
const char *findBytes(const char *from, const char *end, const std::string &needle)
{
    const size_t length = needle.size();
    if (length == 0 || size_t(end - from) < length)
        return nullptr;
    const char last = needle.back();
    // The last byte can first sit at from + length - 1. For the needle "abc", a 'c' found at
    // from+5 makes from+3 the candidate start, where "ab" is compared.
    const char *p = from + length - 1;
    while (p < end) {
        p = static_cast<const char *>(std::memchr(p, last, size_t(end - p)));
        if (!p)
            return nullptr;
        const char *start = p - (length - 1);
        if (std::memcmp(start, needle.data(), length - 1) == 0)
            return start;
        // Steps past a failed candidate so memchr looks for the next occurrence of the last byte.
        ++p;
    }
    return nullptr;
}

} // namespace

QString foldForSearch(const QString &text)
{
    if (foldsByAsciiCase(text))
        return asciiLower(text);
    // NFKC maps compatibility forms to plain ones, and case folding then lowers them, so a
    // full-width "Ａ" ends up as "a".
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QStringList SearchQuery::words() const
{
    QStringList out;
    QString current;
    const QString folded = foldForSearch(text);
    // Adds the word unless it is empty or already taken, which is how repeats are dropped.
    auto flush = [&] {
        if (!current.isEmpty() && !out.contains(current))
            out << current;
        current.clear();
    };
    for (const QChar c : folded) {
        // Control characters are dropped, so "  Tea tea\tTEA " gives the single word "tea";
        // because of this a word can never contain the NUL that separates notes.
        if (c.isSpace())
            flush();
        else if (c.category() != QChar::Other_Control)
            current += c;
    }
    flush();
    return out;
}

bool SearchQuery::isEmpty() const
{
    return words().isEmpty() && !income && !mainNumber && !minAmount && !maxAmount && !from
        && !until;
}

QString FoundEntry::dateText() const
{
    // dayOfWeek gives Monday 1 through Sunday 7; % 7 + 1 turns Sunday into 1, Monday into 2 and
    // Saturday into 7.
    return QStringLiteral("%1/%2/%3(%4)")
        .arg(row.date.year())
        .arg(row.date.month())
        .arg(row.date.day())
        .arg(GetWeekDayName(row.date.dayOfWeek() % 7 + 1));
}

QString FoundEntry::amountText() const
{
    // Income and zero amounts carry no sign; any other expense gets a leading "-".
    if (row.income || row.amount == 0)
        return formatAmount(row.amount);
    return QStringLiteral("-") + formatAmount(row.amount);
}

EntrySearch::EntrySearch(Database &db)
    : m_db(db)
{ }

EntrySearch::~EntrySearch() = default;

void EntrySearch::clear()
{
    m_ledger.clear();
    // -1 is the value the member starts with.
    m_changeCount = -1;
    m_filePath.clear();
    m_date.clear();
    m_amount.clear();
    m_rowid.clear();
    m_name.clear();
    m_category.clear();
    m_noteStart.clear();
    m_notes.clear();
    m_names.clear();
    m_categories.clear();
}

bool EntrySearch::refresh(const QString &ledger)
{
    // All three must match for the held data to be reused; a file replaced at another path counts
    // as a change.
    if (ledger == m_ledger && m_changeCount == m_db.changeCount() && m_filePath == m_db.filePath())
        return false;
    load(ledger);
    return true;
}

void EntrySearch::load(const QString &ledger)
{
    clear();
    // Read completely before anything is kept: a failure leaves nothing half-read.
    const qint64 changes = m_db.changeCount();

    // The main categories' names: the ledger's own rows first, the template's where it has
    // none, as the detail list names them.
    QHash<QString, QString> mainNames;
    {
        QSqlQuery query
            = m_db.exec(QStringLiteral("SELECT 帳目類別, 帳目屬性, 帳目名稱 FROM 帳目分類 WHERE ")
                    + Schema::mainCategoryCondition()
                    + QStringLiteral(" AND 帳目擁有者 IN (?, 'DEFAULT') "
                                     "ORDER BY 帳目擁有者 = ? DESC, rowid DESC"),
                { ledger, ledger });
        while (query.next()) {
            // The key is the trimmed 帳目類別 and 帳目屬性 joined by '/', the same shape as categoryKey
            // built below from 帳目類型.
            const QString key = query.value(0).toString().trimmed() + QLatin1Char('/')
                + query.value(1).toString().trimmed();
            // Later rows win; the order puts the preferred row last.
            mainNames.insert(key, query.value(2).toString());
        }
    }

    QHash<QString, quint32> nameIds;
    QHash<QString, quint16> categoryIds;
    // The newest-first order is what lets find cut a date range with partition_point.
    QSqlQuery query
        = m_db.exec(QStringLiteral("SELECT rowid, 日期, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明 "
                                   "FROM 單日記帳本 WHERE 使用者 = ? "
                                   "ORDER BY 日期 DESC, 序列號 DESC, rowid DESC"),
            { ledger });
    while (query.next()) {
        m_rowid.push_back(query.value(0).toLongLong());
        m_date.push_back(dateNumber(query.value(1).toString()));
        const bool income = query.value(2).toInt() != 0;
        const QString number = query.value(3).toString().trimmed();
        // Any nonzero 帳目類型 counts as income; the key matches the shape used for mainNames.
        const QString categoryKey = (income ? QStringLiteral("1/") : QStringLiteral("0/")) + number;
        auto category = categoryIds.constFind(categoryKey);
        if (category == categoryIds.cend()) {
            Category c;
            c.income = income;
            c.mainNumberText = number;
            // When no name row exists, the name is empty, and its folded form then matches no
            // non-empty word.
            c.name = mainNames.value(categoryKey);
            c.folded = foldedUtf8(c.name);
            m_categories.push_back(std::move(c));
            category = categoryIds.insert(categoryKey, quint16(m_categories.size() - 1));
        }
        m_category.push_back(*category);

        const QString name = query.value(4).toString();
        auto id = nameIds.constFind(name);
        if (id == nameIds.cend()) {
            m_names.push_back(foldedUtf8(name));
            id = nameIds.insert(name, quint32(m_names.size() - 1));
        }
        m_name.push_back(*id);

        m_amount.push_back(query.value(5).toLongLong());
        // Records the note's offset before appending it. For the notes "ab" and "", m_notes
        // becomes "ab\0\0" and the starts are 0 and 3, plus 4 added after the loop.
        m_noteStart.push_back(quint32(m_notes.size()));
        m_notes += foldedUtf8(query.value(6).toString());
        // The separator keeps a match from running from one note into the next, since no word
        // contains a NUL.
        m_notes.push_back('\0');
    }
    // A final start lets m_noteStart[i + 1] end every entry's note, including the last.
    m_noteStart.push_back(quint32(m_notes.size()));
    m_ledger = ledger;
    m_changeCount = changes;
    m_filePath = m_db.filePath();
}

EntrySearch::Word EntrySearch::prepare(const QString &word) const
{
    Word w;
    // words() has already folded the text, so it is only converted to UTF-8 here.
    w.folded = word.toUtf8().toStdString();
    w.amount = numberOf(word);
    // Tests each distinct name and category once per word, so find checks each entry by a single
    // index lookup.
    w.names.resize(m_names.size());
    for (size_t i = 0; i < m_names.size(); ++i)
        w.names[i] = contains(m_names[i], w.folded);
    w.categories.resize(m_categories.size());
    for (size_t i = 0; i < m_categories.size(); ++i)
        w.categories[i] = contains(m_categories[i].folded, w.folded);
    return w;
}

SearchResult EntrySearch::find(const SearchQuery &query) const
{
    SearchResult result;
    // An empty query lists nothing rather than every entry.
    if (query.isEmpty() || m_date.empty())
        return result;
    const auto n = quint32(m_date.size());

    // Entries are held newest first, so a date range is one slice.
    quint32 first = 0, last = n;
    if (query.until) {
        const qint32 until = dateNumber(*query.until);
        // On descending dates this finds the first entry on or before until. For the dates
        // [20120320, 20120315, 20120310], until 2012-03-15 gives first = 1, and from 2012-03-12
        // then gives last = 2.
        first = quint32(std::partition_point(m_date.begin(), m_date.end(), [until](qint32 d) {
            return d > until;
        }) - m_date.begin());
    }
    if (query.from) {
        const qint32 from = dateNumber(*query.from);
        last = quint32(std::partition_point(m_date.begin(), m_date.end(), [from](qint32 d) {
            return d >= from;
        }) - m_date.begin());
    }
    if (first >= last)
        return result;

    // The kind and number filters are settled once per category instead of once per entry.
    std::vector<char> categoryAllowed(m_categories.size(), 1);
    for (size_t i = 0; i < m_categories.size(); ++i) {
        const Category &c = m_categories[i];
        if (query.income && c.income != *query.income)
            categoryAllowed[i] = 0;
        // A 帳目屬性 that is not a number converts to 0.
        if (query.mainNumber && c.mainNumberText.toInt() != *query.mainNumber)
            categoryAllowed[i] = 0;
    }

    const QStringList texts = query.words();
    std::vector<Word> words;
    words.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        words.push_back(prepare(text));

    // Each word's notes: one pass over all the folded notes of the slice, which finds an
    // occurrence far faster than a search per entry would.
    std::vector<std::vector<char>> inNote(words.size());
    const std::string_view notes(m_notes);
    for (size_t w = 0; w < words.size(); ++w) {
        std::vector<char> &hits = inNote[w];
        hits.assign(n, 0);
        const std::string &needle = words[w].folded;
        // Only the bytes of the slice's notes are scanned.
        size_t pos = m_noteStart[first];
        const size_t end = m_noteStart[last];
        quint32 entry = first;
        while (pos < end) {
            const char *found = findBytes(notes.data() + pos, notes.data() + end, needle);
            if (!found)
                break;
            const size_t at = size_t(found - notes.data());
            // The last note start at or before the match marks the entry that owns it; the search
            // can begin at the current entry because matches only move forward.
            entry = quint32(std::upper_bound(m_noteStart.begin() + entry,
                                m_noteStart.begin() + last + 1, quint32(at))
                - m_noteStart.begin() - 1);
            hits[entry] = 1;
            // One hit per entry is enough, so the scan jumps to the next note.
            pos = m_noteStart[entry + 1];
        }
    }

    for (quint32 i = first; i < last; ++i) {
        const quint16 category = m_category[i];
        if (!categoryAllowed[category])
            continue;
        const qint64 amount = m_amount[i];
        if ((query.minAmount && amount < *query.minAmount)
            || (query.maxAmount && amount > *query.maxAmount))
            continue;
        bool all = true;
        for (size_t w = 0; w < words.size() && all; ++w) {
            const Word &word = words[w];
            // Every word must match, and each may match through the note, the entry name, the main
            // category's name or an exact amount; for "lunch 120", an entry named lunch with
            // amount 120 passes.
            all = inNote[w][i] || word.names[m_name[i]] || word.categories[category]
                || (word.amount && *word.amount == amount);
        }
        if (!all)
            continue;
        result.entries.push_back(i);
        // Sums are split by the category's income flag, not by the sign of the amount.
        if (m_categories[category].income)
            result.incomeSum += amount;
        else
            result.expenseSum += amount;
    }
    return result;
}

QList<FoundEntry> EntrySearch::rows(const SearchResult &result, int from, int count) const
{
    QList<FoundEntry> out;
    // The end is clipped to the result's size, and a negative from is raised to 0 on the next
    // line.
    const int end = std::min(result.count(), from + count);
    for (int start = std::max(0, from); start < end; start += RowsPerRead) {
        const int stop = std::min(end, start + RowsPerRead);
        QVariantList params;
        QStringList marks;
        for (int k = start; k < stop; ++k) {
            params << m_rowid[result.entries[size_t(k)]];
            marks << QStringLiteral("?");
        }
        // IN returns rows in any order, so they are keyed by rowid and then emitted in the
        // result's order.
        QHash<qint64, FoundEntry> read;
        QSqlQuery query = m_db.exec(
            QStringLiteral("SELECT rowid, 日期, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, 序列號 "
                           "FROM 單日記帳本 WHERE rowid IN (")
                + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
            params);
        while (query.next()) {
            FoundEntry e;
            e.row.date = fromDbDate(query.value(1).toString());
            e.row.income = query.value(2).toInt() != 0;
            e.row.mainNumber = query.value(3).toString().trimmed().toInt();
            e.row.entryName = query.value(4).toString();
            e.row.amount = query.value(5).toLongLong();
            e.row.note = query.value(6).toString();
            e.row.serial = query.value(7).toLongLong();
            read.insert(query.value(0).toLongLong(), e);
        }
        for (int k = start; k < stop; ++k) {
            const quint32 i = result.entries[size_t(k)];
            auto found = read.constFind(m_rowid[i]);
            // Rows written meanwhile by another program are left out until the next refresh.
            if (found == read.cend())
                continue;
            FoundEntry e = *found;
            // The main category's name comes from the held categories rather than from another
            // query.
            e.row.mainName = m_categories[m_category[i]].name;
            out.append(e);
        }
    }
    return out;
}
