/*
 * Plans how an old file's rows become a new file, predicts the figures the new file should show,
 * and writes the report for the user. planConversion keeps the last setting for each ledger and
 * code, sorts owners into ledgers and roll-back copies, decides which copies to drop and whether
 * the template is missing, and lists the days whose old totals disagree with the entries.
 * expectedFigures applies the same choices to the old rows. conversionReport turns the plan and
 * the figures into text.
 */
#include "convert/ConversionPlan.h"

#include "store/Amount.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <utility>

namespace {

using Key = std::pair<QString, QString>; // ledger, day or code

// Income and expense of one ledger's day, summed from its entries.
struct DaySums
{
    qint64 income = 0;
    qint64 expense = 0;
};

// Only a day with at least one entry gets a key, even when every amount is 0. The day-total
// comparison and expectedFigures both use these sums.
std::map<Key, DaySums> sumsByDay(const OldBooks &books)
{
    std::map<Key, DaySums> days;
    for (const OldEntry &e : books.entries) {
        DaySums &sums = days[{ e.ledger, e.day }];
        (e.income ? sums.income : sums.expense) += e.amount;
    }
    return days;
}

bool isRollBackName(const QString &owner)
{
    // The suffix alone is no copy name: at least one character must come before it, so the base
    // name left after chopping is never empty.
    return owner.endsWith(RollBackSuffix) && owner.size() > RollBackSuffix.size();
}

// A name the report shows: quoted, an empty one said as such.
QString quoted(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("（沒有名稱）") : QStringLiteral("「%1」").arg(name);
}

QString optionalAmount(const std::optional<qint64> &value)
{
    // An absent old value is shown as 空白 rather than as 0.
    return value ? formatAmount(*value) : QStringLiteral("空白");
}

// A stored number as the user typed it: 12.5000 shows as 12.5.
QString storedNumber(QString text)
{
    // Zeros are cut only after a decimal point and never in exponent notation: 12.5000 gives 12.5,
    // 40.00 gives 40, while 1200 and 1.50e3 stay as they are.
    text = text.trimmed();
    if (text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Long lists are cut: the user needs the kind of problem and a few examples, not pages.
constexpr int ListedAtMost = 30;

void addList(QStringList &out, const QString &heading, const QStringList &lines)
{
    // A kind of problem with no lines adds not even its heading.
    if (lines.isEmpty())
        return;
    out << QStringLiteral("・") + heading;
    // With 35 lines, 30 are printed and the tail reads 另有 5 筆.
    for (int i = 0; i < lines.size() && i < ListedAtMost; ++i)
        out << QStringLiteral("    ") + lines.at(i);
    if (lines.size() > ListedAtMost)
        out << QStringLiteral("    ……另有 %1 筆").arg(lines.size() - ListedAtMost);
}

} // namespace

ConversionPlan planConversion(
    const OldBooks &books, const QStringList &directoryNames, bool directoryFound)
{
    ConversionPlan plan;
    plan.directoryFound = directoryFound;

    // Settings: the last row of a ledger and code stands, as a restore keeps it.
    std::map<Key, int> settingRows;
    // Rows are counted per key first, so a duplicate can report how many rows it had.
    for (const OldSetting &s : books.settings)
        ++settingRows[{ s.ledger, s.code }];
    QSet<Key> taken;
    // Walking backwards, the first row met for a key is the last one in the file. With code A set
    // to 1, 2 and 3, the plan keeps 3 and records a duplicate of 3 rows that kept 3.
    for (auto it = books.settings.rbegin(); it != books.settings.rend(); ++it) {
        const Key key { it->ledger, it->code };
        if (taken.contains(key))
            continue;
        taken.insert(key);
        plan.settings.push_back(*it);
        if (settingRows[key] > 1)
            plan.duplicateSettings.push_back({ it->ledger, it->code, settingRows[key], it->value });
    }
    // Puts the kept rows back in the order of their last occurrence in the old file.
    std::reverse(plan.settings.begin(), plan.settings.end());
    std::sort(plan.duplicateSettings.begin(), plan.duplicateSettings.end(),
        [](const DuplicateSetting &a, const DuplicateSetting &b) {
            return std::pair(a.ledger, a.code) < std::pair(b.ledger, b.code);
        });

    // Who owns rows where.
    QSet<QString> users; // entries, day totals, settings
    for (const OldEntry &e : books.entries)
        users.insert(e.ledger);
    for (const OldDayTotal &t : books.dayTotals)
        users.insert(t.ledger);
    for (const OldSetting &s : books.settings)
        users.insert(s.ledger);
    std::map<QString, qint64> categoryRows;
    for (const OldCategory &c : books.categories)
        ++categoryRows[c.owner];
    const QSet<QString> listed(directoryNames.begin(), directoryNames.end());
    // A name is a ledger when it owns entries, day totals or settings, or when the directory lists
    // it; owning categories alone is not enough here.
    auto isLedger
        = [&](const QString &name) { return users.contains(name) || listed.contains(name); };

    // Roll-back copies of the category screen: a copy beside its ledger's own categories is
    // a leftover of a screen that was not closed; without them it may be all that is left.
    QSet<QString> rollBackOwners;
    // A suffixed name that is a ledger in its own right stays a ledger. For example, 家用_BAK is
    // dropped when 家用 owns categories, and is kept unchanged when it does not.
    for (const auto &[owner, rows] : categoryRows) {
        if (!isRollBackName(owner) || isLedger(owner))
            continue;
        rollBackOwners.insert(owner);
        const QString base = owner.chopped(RollBackSuffix.size());
        const bool dropped = categoryRows.count(base) > 0;
        plan.rollBackCopies.push_back({ owner, rows, dropped });
        if (dropped)
            plan.droppedOwners.insert(owner);
    }

    // Every copy is in rollBackOwners, dropped or kept, so no copy becomes a ledger; the template
    // owner is removed afterwards.
    QSet<QString> ledgers = users;
    for (const auto &[owner, rows] : categoryRows) {
        if (!rollBackOwners.contains(owner))
            ledgers.insert(owner);
    }
    ledgers.remove(Schema::TemplateOwner);
    plan.ledgers = QStringList(ledgers.begin(), ledgers.end());
    plan.ledgers.sort();
    for (const QString &ledger : std::as_const(plan.ledgers)) {
        // Ledgers missing from the directory are only reported; their rows are still converted.
        if (!listed.contains(ledger))
            plan.notInDirectory << ledger;
    }
    // Only category rows decide this: template settings alone do not count as a template.
    plan.templateMissing = categoryRows.count(Schema::TemplateOwner) == 0;

    // Day totals: the new ones are rebuilt from the entries; where the old ones said
    // otherwise, the report names the day.
    const std::map<Key, DaySums> rebuilt = sumsByDay(books);
    // Counts the old rows for each ledger and day and keeps a pointer to the last of them, whose
    // figures the report shows. The pointers stay valid because books is not changed here.
    std::map<Key, std::pair<int, const OldDayTotal *>> old;
    for (const OldDayTotal &t : books.dayTotals) {
        auto &slot = old[{ t.ledger, t.day }];
        ++slot.first;
        slot.second = &t;
    }
    for (const auto &[key, slot] : old) {
        const auto found = rebuilt.find(key);
        DayTotalDifference d;
        d.ledger = key.first;
        d.day = key.second;
        d.oldRows = slot.first;
        d.oldIncome = slot.second->income;
        d.oldExpense = slot.second->expense;
        // A day is left out of the report only when it has exactly one old row and that row
        // matches the rebuilt sums on both sides. A day with old totals but no entries always
        // stays in, with hasEntries false.
        if (found != rebuilt.end()) {
            d.hasEntries = true;
            d.income = found->second.income;
            d.expense = found->second.expense;
            // An empty old income or expense never equals a sum, so such a day is reported.
            if (d.oldRows == 1 && d.oldIncome == d.income && d.oldExpense == d.expense)
                continue;
        }
        plan.dayTotalDifferences.push_back(d);
    }
    // Days with entries but no old total are added with only the rebuilt sums filled in.
    for (const auto &[key, sums] : rebuilt) {
        if (old.count(key))
            continue;
        DayTotalDifference d;
        d.ledger = key.first;
        d.day = key.second;
        d.hasEntries = true;
        d.income = sums.income;
        d.expense = sums.expense;
        plan.dayTotalDifferences.push_back(d);
    }
    // Each ledger's days come together, in the string order of the day text.
    std::sort(plan.dayTotalDifferences.begin(), plan.dayTotalDifferences.end(),
        [](const DayTotalDifference &a, const DayTotalDifference &b) {
            return std::pair(a.ledger, a.day) < std::pair(b.ledger, b.day);
        });
    return plan;
}

// Predicts for each owner what checkNewFile should read: entries and their sums, one day for each
// ledger and day with entries, categories without the dropped copies, and one setting for each
// kept key. Template rows the writer adds are not counted.
Figures expectedFigures(const OldBooks &books, const ConversionPlan &plan)
{
    Figures figures;
    for (const OldEntry &e : books.entries) {
        LedgerFigures &f = figures[e.ledger];
        ++f.entries;
        (e.income ? f.income : f.expense) += e.amount;
        // The empty start is always replaced by the first entry's day. lastDay needs no such test,
        // because any nonempty day sorts above the empty string.
        if (f.firstDay.isEmpty() || e.day < f.firstDay)
            f.firstDay = e.day;
        if (e.day > f.lastDay)
            f.lastDay = e.day;
    }
    for (const auto &[key, sums] : sumsByDay(books)) {
        LedgerFigures &f = figures[key.first];
        ++f.days;
        f.dayIncome += sums.income;
        f.dayExpense += sums.expense;
    }
    for (const OldCategory &c : books.categories) {
        if (!plan.droppedOwners.contains(c.owner))
            ++figures[c.owner].categories;
    }
    for (const OldSetting &s : plan.settings)
        ++figures[s.ledger].settings;
    return figures;
}

QString conversionReport(const QString &source, const OldBooks &books, const ConversionPlan &plan,
    const Figures &figures, const QString &keptAs)
{
    QStringList out;
    out << QStringLiteral("青禾理財簿　舊版資料檔轉換報告");
    out << QStringLiteral("轉換時間：%1")
               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    out << QStringLiteral("舊版資料檔：%1（%2）")
               .arg(QDir::toNativeSeparators(source),
                   books.kind == JetConversion::FileKind::Jet3
                       ? QStringLiteral("Access 97 格式")
                       : QStringLiteral("Access 2000 格式"));
    if (!keptAs.isEmpty())
        out << QStringLiteral("舊版資料檔保留為 %1，沒有任何變更。").arg(keptAs);
    else
        out << QStringLiteral("舊版資料檔沒有任何變更。");
    out << QStringLiteral(
        "結果：轉換完成，新資料檔已與舊版資料檔逐筆核對相符（每一筆記帳、每日小計、"
        "帳目分類與參數設定的每個欄位，以及每個帳本的筆數與收支合計）。");
    out << QString();

    out << QStringLiteral("帳本（%1 個）：").arg(plan.ledgers.size());
    LedgerFigures total;
    // Only the plan's ledgers go into the totals, so the template owner and the roll-back copies
    // are not summed; a ledger with no figures shows zeros.
    for (const QString &ledger : plan.ledgers) {
        const auto found = figures.find(ledger);
        const LedgerFigures f = found == figures.end() ? LedgerFigures() : found->second;
        total.entries += f.entries;
        total.days += f.days;
        total.income += f.income;
        total.expense += f.expense;
        QString line = QStringLiteral("  %1：記帳 %2 筆，%3 天")
                           .arg(quoted(ledger), formatAmount(f.entries), formatAmount(f.days));
        if (f.entries > 0)
            line += QStringLiteral("，%1 至 %2").arg(f.firstDay, f.lastDay);
        out << line;
    }
    out << QStringLiteral("合計：記帳 %1 筆，%2 天，收入 %3，支出 %4。")
               .arg(formatAmount(total.entries), formatAmount(total.days),
                   formatAmount(total.income), formatAmount(total.expense));
    out << QString();

    QStringList attention;
    QStringList lines;
    // Each line shows the old stored value, tidied by storedNumber, beside the integer that was
    // written.
    for (const RoundedAmount &r : books.roundedAmounts)
        lines << QStringLiteral("%1 %2：%3 → %4")
                     .arg(quoted(r.ledger), r.day, storedNumber(r.stored), formatAmount(r.value));
    addList(attention,
        QStringLiteral("有小數的金額 %1 筆，已四捨五入為整數：").arg(books.roundedAmounts.size()),
        lines);
    if (books.emptyAmounts > 0)
        attention << QStringLiteral("・金額空白的記帳 %1 筆，以 0 記。").arg(books.emptyAmounts);

    lines.clear();
    for (const DayTotalDifference &d : plan.dayTotalDifferences) {
        const QString day = d.day.isEmpty() ? QStringLiteral("（日期無法讀取）") : d.day;
        QString what;
        // No entries means the old total was dropped, and no old rows means a total was added.
        // Otherwise the old figures are set against the rebuilt ones, prefixed by the row count
        // when there were several rows.
        if (!d.hasEntries)
            what = QStringLiteral("舊檔有小計，但這天沒有記帳，已刪除");
        else if (d.oldRows == 0)
            what = QStringLiteral("舊檔沒有這天的小計，已補上（收入 %1，支出 %2）")
                       .arg(formatAmount(d.income), formatAmount(d.expense));
        else
            what = QStringLiteral("舊檔%1小計為收入 %2、支出 %3，依記帳應為收入 %4、支出 %5")
                       .arg(d.oldRows > 1 ? QStringLiteral("有 %1 筆，").arg(d.oldRows) : QString(),
                           optionalAmount(d.oldIncome), optionalAmount(d.oldExpense),
                           formatAmount(d.income), formatAmount(d.expense));
        lines << QStringLiteral("%1 %2：%3").arg(quoted(d.ledger), day, what);
    }
    addList(attention,
        QStringLiteral("每日小計與記帳內容不符的 %1 天，已依記帳內容重算：")
            .arg(plan.dayTotalDifferences.size()),
        lines);

    lines.clear();
    for (const DuplicateSetting &s : plan.duplicateSettings)
        lines << QStringLiteral("%1的設定%2有 %3 筆，保留最後一筆（%4）")
                     .arg(quoted(s.ledger), quoted(s.code))
                     .arg(s.rows)
                     .arg(s.keptValue);
    addList(attention, QStringLiteral("重複的參數設定，保留最後一筆："), lines);

    if (!plan.notInDirectory.isEmpty()) {
        lines.clear();
        for (const QString &ledger : plan.notInDirectory)
            lines << quoted(ledger);
        // The heading depends on whether the directory list was found at all.
        addList(attention,
            plan.directoryFound
                ? QStringLiteral("下列帳本不在帳本清單 UserInfo 中，資料已一併轉換，"
                                 "日後可用同名帳本取用：")
                : QStringLiteral("資料夾中沒有帳本清單 UserInfo：請把舊程式資料夾中的 UserInfo "
                                 "複製過來，下列帳本才會出現在帳本選擇畫面："),
            lines);
    }

    lines.clear();
    for (const RollBackCopy &c : plan.rollBackCopies) {
        const QString base = c.owner.chopped(RollBackSuffix.size());
        lines << (c.dropped
                ? QStringLiteral("%1（%2 筆）：帳本%3有自己的帳目分類，此暫存複本已捨棄")
                      .arg(quoted(c.owner))
                      .arg(c.rows)
                      .arg(quoted(base))
                : QStringLiteral("%1（%2 筆）：沒有帳本%3的帳目分類，此複本原樣保留")
                      .arg(quoted(c.owner))
                      .arg(c.rows)
                      .arg(quoted(base)));
    }
    addList(attention, QStringLiteral("帳目分類畫面留下的暫存複本（_BAK）："), lines);

    if (!books.hasPeriodColumn)
        attention << QStringLiteral("・舊檔的記帳資料沒有「定期」欄位（較早版本的檔案），"
                                    "所有記帳都當作單日記帳，不屬於任何定期收支。");
    if (plan.templateMissing)
        attention << QStringLiteral(
            "・舊檔沒有新增帳本用的範本（DEFAULT）帳目分類，已加入本程式的範本。");

    if (attention.isEmpty())
        out << QStringLiteral("沒有需要留意的地方。");
    else
        out << QStringLiteral("需要留意：") << attention;
    // The report ends with a newline after its last line.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
