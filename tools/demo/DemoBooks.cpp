/*
 * Builds a year of reproducible demo books in a data directory: a shop ledger with a password and
 * a household ledger without one. DemoBooks::write refuses a bad end date, a directory locked by
 * the running program, or a directory that already holds books unless forced. When it does write
 * beside existing books, it first makes a safety copy. writeShop and writeHome describe each day
 * through a LedgerWriter, which only collects entries; its write() stores them a day at a time
 * with serials and then posts the recurring items. All randomness comes from one seeded Dice, so
 * both the seed and the exact order of draws decide the result.
 */
#include "DemoBooks.h"

#include "app/InstanceLock.h"
#include "categories/CategorySettings.h"
#include "dayentry/DayBook.h"
#include "history/History.h"
#include "ledgers/LedgerAdmin.h"
#include "ledgers/LedgerDirectory.h"
#include "recurring/RecurringPlan.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <random>

namespace {

// Fixed-seed numbers, so that the same options always give the same books (the screenshots
// in the README are made from them).
class Dice
{
public:
    // The seed fixes the whole sequence. The same seed with the same sequence of calls yields the
    // same entries and amounts.
    explicit Dice(quint32 seed)
        : m_engine(seed)
    { }
    // Both bounds are inclusive. For example, between(3, 5) returns 3 plus the engine value modulo
    // 3, which is 3, 4 or 5.
    int between(int low, int high) { return low + int(m_engine() % quint32(high - low + 1)); }
    // chance(40) is true for 40 of the 100 outcomes of between(1, 100), namely 1 to 40.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // Prices end in a round figure, as shop prices and bills do.
    qint64 amount(qint64 low, qint64 high, qint64 step = 10)
    {
        // The bounds are divided by step before drawing. For example, amount(6800, 11800) draws
        // between(680, 1180) and multiplies by 10, giving a multiple of 10 from 6800 to 11800.
        // With step 100 the results are multiples of 100.
        return qint64(between(int(low / step), int(high / step))) * step;
    }
    // Draws an index from 0 to size - 1, so every call consumes one draw whatever the list holds.
    QString pick(const QStringList &texts) { return texts.at(between(0, int(texts.size()) - 1)); }

private:
    // Every between, chance, amount and pick advances this one engine. Adding or removing any draw
    // therefore shifts every value drawn after it.
    std::mt19937 m_engine;
};

// Collects a ledger's entries day by day and writes them the way the day screen and the
// fixed-items screen do: a whole day at a time with its serials and totals, then the
// recurring items over their ranges.
class LedgerWriter
{
public:
    // Keeps a reference to db, so the Database must outlive the writer and its write() call.
    LedgerWriter(Database &db, const QString &ledger)
        : m_db(db)
        , m_ledger(ledger)
    { }

    // An entry under a main category; name is its subcategory, or empty for a main category
    // without subcategories (the entry then carries the main category's name).
    void add(const QDate &date, bool income, const QString &mainName, const QString &name,
        qint64 amount, const QString &note = {})
    {
        DayEntry entry;
        entry.income = income;
        // Category numbers and names are resolved here. An unknown main category or subcategory
        // therefore throws DemoRefused at add time, before anything is written. The serial is left
        // unset; write() assigns it.
        entry.mainNumber = mainNumber(income, mainName);
        entry.mainName = mainName;
        entry.name = entryName(income, entry.mainNumber, mainName, name);
        entry.amount = amount;
        entry.note = note;
        // m_days is ordered by date, so write() saves days in calendar order. Entries of one day
        // keep the order in which they were added.
        m_days[date] << entry;
    }

    void addRecurring(bool income, const QString &mainName, const QString &name, qint64 amount,
        const QString &note, int period, const QDate &start, const QDate &end)
    {
        RecurringPosting posting;
        posting.income = income;
        posting.mainNumber = mainNumber(income, mainName);
        // Checked the same way as a day entry. The amount is passed as text.
        posting.entryName = entryName(income, posting.mainNumber, mainName, name);
        posting.amountText = QString::number(amount);
        posting.note = note;
        posting.period = period;
        posting.start = start;
        posting.end = end;
        m_recurring << posting;
    }

    // True once anything was added for the date, including a zero-amount no-spending mark.
    bool hasEntries(const QDate &date) const { return m_days.contains(date); }

    // Writes everything collected; returns the number of entries written.
    int write()
    {
        // Demo books start without a history: 復原 must not take back what the demo wrote.
        struct Quiet
        {
            // History recording is switched off here and back on in the destructor. Recording
            // therefore resumes even when DayBook or RecurringPlan throws partway through.
            Quiet() { History::setRecording(false); }
            ~Quiet() { History::setRecording(true); }
        } quiet;
        int written = 0;
        DayBook book(m_db, m_ledger);
        for (auto day = m_days.begin(); day != m_days.end(); ++day) {
            // Works on a copy, so the serials assigned below never change the collected days.
            QList<DayEntry> rows = day.value();
            // Income and expense are numbered separately, each continuing from the day's next free
            // serial for that kind, in the order the rows were added. Example: rows income A,
            // expense B, income C with next serials 1 and 1 give A = 1, C = 2, B = 1.
            for (const bool income : { true, false }) {
                qint64 serial = book.nextSerial(day.key(), income);
                for (DayEntry &row : rows) {
                    if (row.income == income)
                        row.serial = serial++;
                }
            }
            // The whole day is saved in one call with every row numbered. The count grows by the
            // rows saved.
            book.save(day.key(), rows);
            written += int(rows.size());
        }
        RecurringPlan plan(m_db, m_ledger);
        // Adds the size of the list that post returns for each recurring item.
        for (const RecurringPosting &posting : m_recurring)
            written += int(plan.post(posting).size());
        return written;
    }

private:
    static QString kindOf(bool income)
    {
        // The kind code passed to the category lookups: "1" for income, "0" for expense.
        return income ? QStringLiteral("1") : QStringLiteral("0");
    }

    int mainNumber(bool income, const QString &mainName)
    {
        // The cache key is the kind code followed by the name, so the same name under income and
        // under expense is looked up separately.
        const QString key = kindOf(income) + mainName;
        if (!m_mains.contains(key)) {
            const QStringList mains = GetCategoryNameList(m_db, m_ledger, kindOf(income));
            const int at = int(mains.indexOf(mainName));
            if (at < 0)
                throw DemoRefused(
                    QStringLiteral("the category template has no main category %1").arg(mainName));
            // A main category's number is its 1-based position in the ledger's list for that kind.
            // Example: a name found at index 1 gets number 2. Each name is looked up once and then
            // served from m_mains.
            m_mains.insert(key, at + 1);
        }
        return m_mains.value(key);
    }

    QString entryName(bool income, int number, const QString &mainName, const QString &name)
    {
        // Whether the main category has subcategories is decided by kind and number alone. When it
        // has none, the entry carries the main category's name and the name argument is ignored.
        if (!DayBook::mainHasSubcategories(income, number))
            return mainName;
        // The subcategory must already exist in this ledger under that main number, otherwise the
        // demo is refused. This is why main() in write adds 寵物 to the household before writing.
        if (!GetCategoryNameList(m_db, m_ledger, kindOf(income), number).contains(name))
            throw DemoRefused(
                QStringLiteral("%1 has no subcategory %2 under %3").arg(m_ledger, name, mainName));
        return name;
    }

    Database &m_db;
    QString m_ledger;
    QMap<QString, int> m_mains;
    QMap<QDate, QList<DayEntry>> m_days;
    QList<RecurringPosting> m_recurring;
};

// These names must appear in the ledger's main-category lists, or mainNumber throws when the first
// entry using one is added.
const QString Sales = QStringLiteral("商品銷售");
const QString Investment = QStringLiteral("投資");
const QString OtherIncome = QStringLiteral("其他");
const QString PersonalIncome = QStringLiteral("個人收入");
const QString Personal = QStringLiteral("個人花費");
const QString Purchases = QStringLiteral("進貨");
const QString Operating = QStringLiteral("管銷");
const QString Taxes = QStringLiteral("稅捐規費");
const QString OtherExpense = QStringLiteral("其他支出");
// Used with amount 0 to mark a day on which nothing was spent.
const QString &NoSpending = Schema::NoSpendingName;

QDate dayOf(const QDate &month, int day)
{
    // Clamps the day to the month's length. For example, dayOf with day 30 in a 28-day February
    // gives the 28th.
    return QDate(month.year(), month.month(), std::min(day, month.daysInMonth()));
}

// The months from first to last, each given by its first day.
QList<QDate> monthsBetween(const QDate &first, const QDate &last)
{
    QList<QDate> months;
    // Starts from the first day of first's month and stops once past last, so last's month is
    // included. Example: first on 15 December and last on 10 February give 1 December, 1 January
    // and 1 February.
    for (QDate m(first.year(), first.month(), 1); m <= last; m = m.addMonths(1))
        months << m;
    return months;
}

// A bakery with a counter, a web shop for gift boxes and a few cafés it delivers to.
// Closed on Mondays; busier at weekends, at the lunar new year, mid-autumn and Christmas.
void writeShop(LedgerWriter &book, Dice &dice, const QDate &first, const QDate &last)
{
    // A percentage applied to counter sales: 140 in September, 125 in January, 90 in July and
    // August, 100 in months not listed.
    auto season = [](const QDate &d) {
        switch (d.month()) {
        case 1:
            return 125;
        case 2:
            return 115;
        case 7:
        case 8:
            return 90;
        case 9:
            return 140;
        case 12:
            return 120;
        default:
            return 100;
        }
    };
    qint64 quarterSales = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const int weekday = d.dayOfWeek();
        // On the 15th of January, April, July and October, books 1% of the sales summed since the
        // last such day, cut down to a multiple of 10. Example: 1,234,567 becomes 12,340. This
        // runs before the Monday skip, so the tax is booked even on a closed Monday. When nothing
        // has been summed yet, as on the range's first quarter day, nothing is booked.
        if (d.day() == 15 && (d.month() - 1) % 3 == 0 && quarterSales > 0) {
            book.add(d, false, Taxes, {}, quarterSales / 100 / 10 * 10,
                QStringLiteral("營業稅 (上一季)"));
            quarterSales = 0;
        }
        // Qt numbers weekdays from Monday = 1 to Sunday = 7, so 1 is Monday and 6 and 7 are the
        // weekend.
        if (weekday == 1) // closed
            continue;
        const qint64 weekend = weekday >= 6 ? 140 : 100;
        // Integer arithmetic at each step. Example: a draw of 9000 in September on a Saturday
        // gives 9000 × 140 / 100 = 12600, then × 140 / 100 = 17640, which is already a multiple of
        // 10.
        const qint64 counter = dice.amount(6800, 11800) * season(d) / 100 * weekend / 100 / 10 * 10;
        book.add(d, true, Sales, QStringLiteral("門市銷售"), counter);
        quarterSales += counter;
        // September gets a 90% chance, three times the amount and a fixed note. Other months get a
        // 40% chance and a picked note.
        if (dice.chance(d.month() == 9 ? 90 : 40)) {
            const qint64 online = dice.amount(600, 3600) * (d.month() == 9 ? 3 : 1);
            book.add(d, true, Sales, QStringLiteral("網路銷售"), online,
                d.month() == 9 ? QStringLiteral("中秋禮盒")
                               : dice.pick({ QStringLiteral("網購"), QStringLiteral("蛋糕預訂"),
                                   QStringLiteral("團購") }));
            quarterSales += online;
        }
        // Fridays add a wholesale sale in multiples of 100.
        if (weekday == 5) {
            const qint64 wholesale = dice.amount(8000, 18000, 100);
            book.add(d, true, Sales, QStringLiteral("批發銷售"), wholesale,
                dice.pick({ QStringLiteral("轉角咖啡"), QStringLiteral("森林咖啡館"),
                    QStringLiteral("公司下午茶") }));
            quarterSales += wholesale;
        }
        // Raw materials are bought on Tuesdays and Fridays, bought-in goods on Wednesdays.
        if (weekday == 2 || weekday == 5)
            book.add(d, false, Purchases, QStringLiteral("原料"), dice.amount(4800, 11500),
                dice.pick({ QStringLiteral("麵粉、砂糖"), QStringLiteral("奶油、鮮奶油"),
                    QStringLiteral("雞蛋、鮮奶"), QStringLiteral("堅果、果乾"),
                    QStringLiteral("酵母、可可粉") }));
        if (weekday == 3)
            book.add(d, false, Purchases, QStringLiteral("商品進貨"), dice.amount(1800, 5200),
                dice.pick({ QStringLiteral("瓶裝飲料"), QStringLiteral("咖啡豆"),
                    QStringLiteral("茶葉") }));
        if (d.day() == 10)
            book.add(d, false, Purchases, QStringLiteral("包材"), dice.amount(2600, 5400),
                QStringLiteral("紙袋、蛋糕盒"));
        if (d.month() == 8 && d.day() == 20)
            book.add(d, false, Purchases, QStringLiteral("包材"), 18500,
                QStringLiteral("中秋禮盒 500 個"));
        if (weekday == 4 && dice.chance(60))
            book.add(d, false, Operating, QStringLiteral("運費"), dice.amount(300, 1200),
                QStringLiteral("宅配"));
        if (d.day() == 25)
            book.add(d, false, Operating, QStringLiteral("水電瓦斯"), dice.amount(1800, 2600),
                QStringLiteral("桶裝瓦斯"));
        // Electricity is billed on the 20th of odd months, with a higher range from May to
        // September.
        if (d.day() == 20 && d.month() % 2 == 1) {
            const bool summer = d.month() >= 5 && d.month() <= 9;
            book.add(d, false, Operating, QStringLiteral("水電瓦斯"),
                summer ? dice.amount(8200, 10500) : dice.amount(5600, 7400),
                QStringLiteral("電費"));
        }
        if (d.day() == 15)
            book.add(d, false, Operating, QStringLiteral("廣告"), dice.amount(1500, 3000, 100),
                QStringLiteral("粉絲專頁廣告"));
        // The draw is made every open day whether or not the entry follows. The number of draws
        // per day therefore depends only on the date and on earlier outcomes.
        if (dice.chance(4))
            book.add(d, false, Operating, QStringLiteral("文具用品"), dice.amount(180, 650),
                dice.pick({ QStringLiteral("收據、標籤紙"), QStringLiteral("價目牌") }));
        if (dice.chance(30))
            book.add(d, false, Personal, QStringLiteral("餐飲"), dice.amount(150, 420),
                QStringLiteral("員工午餐"));
    }
    // One-off days.
    const QList<QDate> months = monthsBetween(first, last);
    // The repair falls on the 9th of the fourth month of the range and the sale on the 18th of the
    // seventh month. Each is skipped when the range is too short or the day lies past last.
    if (months.size() > 3) {
        const QDate repair = dayOf(months.at(3), 9);
        if (repair <= last)
            book.add(repair, false, Operating, QStringLiteral("維修"), 4500,
                QStringLiteral("烤箱溫控更換"));
    }
    if (months.size() > 6) {
        const QDate sale = dayOf(months.at(6), 18);
        if (sale <= last)
            book.add(sale, true, OtherIncome, {}, 8000, QStringLiteral("舊攪拌機出售"));
    }

    // Fixed items, posted up to the end of the year as the fixed-items screen lets one do.
    const QDate yearEnd(last.year(), 12, 31);
    const QDate start = first;
    book.addRecurring(false, Operating, QStringLiteral("租金"), 38000, QStringLiteral("店面租金"),
        1, dayOf(start, 1), yearEnd);
    book.addRecurring(false, Operating, QStringLiteral("薪資"), 31000, QStringLiteral("店員 小美"),
        1, dayOf(start, 5), yearEnd);
    book.addRecurring(false, Operating, QStringLiteral("薪資"), 16800,
        QStringLiteral("工讀生 阿哲"), 1, dayOf(start, 5), yearEnd);
    book.addRecurring(false, Operating, QStringLiteral("電話網路"), 1199,
        QStringLiteral("光纖網路"), 1, dayOf(start, 18), yearEnd);
    book.addRecurring(false, Operating, QStringLiteral("水電瓦斯"), 780, QStringLiteral("水費"), 2,
        dayOf(start, 22), yearEnd);
    book.addRecurring(
        false, Taxes, {}, 6200, QStringLiteral("記帳士服務費"), 3, dayOf(start, 28), yearEnd);
}

// A family of three with two salaries, a mortgage, a cat and a child at school.
void writeHome(LedgerWriter &book, Dice &dice, const QDate &first, const QDate &last)
{
    const QString food = QStringLiteral("餐飲");
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const int weekday = d.dayOfWeek();
        const bool weekend = weekday >= 6;
        // Now and then a day at home without spending, marked as such.
        if (dice.chance(4)) {
            book.add(d, false, NoSpending, {}, 0);
            continue;
        }
        if (!weekend) {
            book.add(d, false, Personal, food, dice.amount(90, 180),
                dice.pick({ QStringLiteral("早餐"), QStringLiteral("早餐 蛋餅豆漿") }));
            if (dice.chance(60))
                book.add(d, false, Personal, food, dice.amount(350, 950),
                    dice.pick({ QStringLiteral("超市"), QStringLiteral("晚餐"),
                        QStringLiteral("傳統市場") }));
        } else {
            book.add(d, false, Personal, food, dice.amount(900, 2400),
                dice.pick({ QStringLiteral("家庭聚餐"), QStringLiteral("火鍋"),
                    QStringLiteral("週末早午餐") }));
            if (dice.chance(50))
                book.add(d, false, Personal, QStringLiteral("娛樂"), dice.amount(300, 1600),
                    dice.pick({ QStringLiteral("電影"), QStringLiteral("動物園"),
                        QStringLiteral("桌遊") }));
        }
        if (weekday == 6 || (weekday == 3 && dice.chance(40)))
            book.add(d, false, Personal, QStringLiteral("交通"), dice.amount(1100, 1550),
                QStringLiteral("加油"));
        if (d.day() == 1)
            book.add(d, false, Personal, QStringLiteral("交通"), 500, QStringLiteral("悠遊卡加值"));
        if (dice.chance(12))
            book.add(d, false, Personal, QStringLiteral("居家"), dice.amount(180, 1200),
                dice.pick({ QStringLiteral("衛生紙、清潔用品"), QStringLiteral("日用品"),
                    QStringLiteral("五金行") }));
        if (dice.chance(5))
            book.add(d, false, Personal, QStringLiteral("服飾"), dice.amount(390, 2600),
                dice.pick(
                    { QStringLiteral("童裝"), QStringLiteral("運動鞋"), QStringLiteral("外套") }));
        if (dice.chance(4))
            book.add(d, false, Personal, QStringLiteral("醫療"), dice.amount(150, 650),
                dice.pick({ QStringLiteral("診所掛號"), QStringLiteral("牙醫"),
                    QStringLiteral("藥局") }));
        // Electricity and water are billed on the 20th of even months, with the higher electricity
        // range from June to October.
        if (d.day() == 20 && d.month() % 2 == 0) {
            const bool summer = d.month() >= 6 && d.month() <= 10;
            book.add(d, false, Personal, QStringLiteral("居家"),
                summer ? dice.amount(3200, 4600) : dice.amount(1500, 2300), QStringLiteral("電費"));
            book.add(d, false, Personal, QStringLiteral("居家"), dice.amount(380, 560),
                QStringLiteral("水費"));
        }
        if (d.day() == 12)
            book.add(d, false, Personal, QStringLiteral("寵物"), dice.amount(900, 1500),
                QStringLiteral("貓飼料、貓砂"));
        // On the 25th of odd months there is a 45% chance of a win. Within that, a further 15%
        // draw decides between 1000 and 200.
        if (d.day() == 25 && d.month() % 2 == 1 && dice.chance(45))
            book.add(d, true, OtherIncome, {}, dice.chance(15) ? 1000 : 200,
                QStringLiteral("統一發票中獎"));

        // Month and day are packed into one number for the switch. For example, 31 May is 531 and
        // 21 December is 1221.
        switch (d.month() * 100 + d.day()) {
        case 120:
            book.add(d, true, PersonalIncome, {}, 96000, QStringLiteral("年終獎金"));
            break;
        case 210:
        case 901:
            book.add(d, false, Personal, QStringLiteral("教育"), 12800, QStringLiteral("學雜費"));
            break;
        case 410:
            book.add(d, false, Taxes, {}, 7120, QStringLiteral("汽車牌照稅"));
            break;
        case 531:
            book.add(d, false, Taxes, {}, 8600, QStringLiteral("綜合所得稅"));
            book.add(d, false, Taxes, {}, 3240, QStringLiteral("房屋稅"));
            break;
        case 621:
        case 1221:
            book.add(d, true, Investment, {}, 1250, QStringLiteral("定存利息"));
            break;
        case 710:
            book.add(
                d, false, Personal, QStringLiteral("娛樂"), 23800, QStringLiteral("花東三天兩夜"));
            break;
        case 730:
            book.add(d, false, Taxes, {}, 4800, QStringLiteral("汽車燃料費"));
            break;
        case 818:
            book.add(d, true, Investment, {}, 12860, QStringLiteral("ETF 股利"));
            break;
        case 1130:
            book.add(d, false, Taxes, {}, 1920, QStringLiteral("地價稅"));
            break;
        default:
            break;
        }
    }

    const QDate yearEnd(last.year(), 12, 31);
    // Income items use main categories without subcategories, so the name is empty and the entry
    // takes the main category's name.
    book.addRecurring(
        true, PersonalIncome, {}, 48000, QStringLiteral("爸爸薪水"), 1, dayOf(first, 5), yearEnd);
    book.addRecurring(
        true, PersonalIncome, {}, 36500, QStringLiteral("媽媽薪水"), 1, dayOf(first, 10), yearEnd);
    book.addRecurring(
        false, OtherExpense, {}, 26500, QStringLiteral("房屋貸款"), 1, dayOf(first, 15), yearEnd);
    book.addRecurring(false, Personal, QStringLiteral("教育"), 6800, QStringLiteral("安親班"), 1,
        dayOf(first, 3), yearEnd);
    book.addRecurring(false, Personal, QStringLiteral("通訊"), 999, QStringLiteral("手機月租"), 1,
        dayOf(first, 8), yearEnd);
    book.addRecurring(false, Personal, QStringLiteral("娛樂"), 1180, QStringLiteral("第四台"), 2,
        dayOf(first, 16), yearEnd);
    book.addRecurring(false, Personal, QStringLiteral("保險"), 8600, QStringLiteral("壽險保費"), 3,
        dayOf(first, 26), yearEnd);
}

// Any ledger name in the directory counts as existing books. Without names, the data file still
// counts as holding books if any category row has an owner other than the template owner, or if
// the day-book table has any row.
bool hasLedgers(Database &db, const QStringList &names)
{
    if (!names.isEmpty())
        return true;
    const QVariant owned
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 帳目分類 WHERE 帳目擁有者 <> ?"),
            { Schema::TemplateOwner });
    const QVariant entries = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本"));
    return owned.toLongLong() > 0 || entries.toLongLong() > 0;
}

} // namespace

DemoResult DemoBooks::write(const DemoOptions &options)
{
    // Checked before anything is created, because first and last are both derived from the end
    // date.
    if (!options.end.isValid())
        throw DemoRefused(QStringLiteral("the end date is not a date"));
    if (!QDir().mkpath(options.dataDir))
        throw DemoRefused(QStringLiteral("cannot create %1").arg(options.dataDir));

    // The program must not be writing the same books at the same time.
    InstanceLock lock(options.dataDir);
    // The lock is held until release() near the end, so the program cannot open these books while
    // the demo writes them.
    switch (lock.acquire()) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldByAnother:
        throw DemoRefused(
            QStringLiteral("青禾理財簿 is running on %1; leave it first").arg(options.dataDir));
    case InstanceLock::Result::Failed:
        throw DemoRefused(lock.failureText());
    }

    const QDir dir(options.dataDir);
    LedgerDirectory directory(dir.filePath(QStringLiteral("UserInfo")));
    Database db(dir.filePath(QStringLiteral("CDB.dat")));
    db.open();

    // The names come from the UserInfo directory file, not from the database.
    const QStringList existing = directory.ListLedgerNames();
    DemoResult result;
    if (hasLedgers(db, existing)) {
        if (!options.force)
            throw DemoRefused(QStringLiteral("%1 already holds ledgers (%2); the demo never writes "
                                             "into someone's books. Pick another directory, or "
                                             "force it to add the demo ledgers beside them.")
                                  .arg(options.dataDir, existing.join(QStringLiteral(", "))));
        // Even when forced, the two demo names must be free. Existing ledgers are never added to
        // or replaced.
        for (const QString &name : { shopLedger(), homeLedger() }) {
            if (existing.contains(name))
                throw DemoRefused(QStringLiteral("%1 already has a ledger named %2; it is left "
                                                 "as it is and no demo was written")
                                      .arg(options.dataDir, name));
        }
        // A timestamp to the second names the safety copy. Backup writes the database copy, and
        // the directory file is copied beside it with ".UserInfo" appended.
        const QString stamp
            = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        result.safetyCopy = dir.filePath(QStringLiteral("示範前備份%1.BAK").arg(stamp));
        Backup(db, options.dataDir).backupTo(result.safetyCopy);
        QFile::copy(directory.filePath(), result.safetyCopy + QStringLiteral(".UserInfo"));
    }

    result.last = options.end;
    // first is the first day of end's month, twelve months back. Example: an end in November gives
    // 1 November a year earlier, so the entries span thirteen calendar months ending at the end
    // date.
    result.first = QDate(options.end.year(), options.end.month(), 1).addMonths(-12);

    LedgerAdmin admin(db, directory);
    // One Dice serves both ledgers, and the shop draws first. The household's entries therefore
    // also depend on how many draws the shop used.
    Dice dice(options.seed);
    // Anything but Created stops the demo. Only created ledgers are listed in the result.
    const auto create = [&](const QString &name, const QString &password) {
        if (admin.createLedger(name, password) != LedgerAdmin::CreateResult::Created)
            throw DemoRefused(QStringLiteral("could not create the ledger %1").arg(name));
        result.ledgers << name;
    };

    create(shopLedger(), shopPassword());
    // The year a password ledger chose at its first login.
    directory.SetLedgerYear(shopLedger(), options.end.year());
    {
        // The shop's entries are committed together once the writer has finished.
        Transaction tx(db);
        LedgerWriter shop(db, shopLedger());
        writeShop(shop, dice, result.first, result.last);
        result.entries += shop.write();
        tx.commit();
    }

    create(homeLedger(), QString());
    {
        Transaction tx(db);
        // The household keeps its own subcategory, and mostly records spending.
        CategorySettings(db, homeLedger()).add(QStringLiteral("0"), 1, QStringLiteral("寵物"));
        DayBook(db, homeLedger()).storeDefaultPage(1);
        LedgerWriter home(db, homeLedger());
        writeHome(home, dice, result.first, result.last);
        result.entries += home.write();
        tx.commit();
    }
    db.close();
    lock.release();
    return result;
}
