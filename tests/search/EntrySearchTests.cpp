/*
 * Checks EntrySearch, which reads one ledger's entries on refresh and then answers SearchQuery
 * filters with find. find returns a SearchResult carrying its count and sums, and its rows are
 * paged out with rows(result, first, count). The fixture stores entries from 2010 to 2013 plus one
 * in another ledger, and reads results back as their notes, so each expected list is notes, newest
 * first. Matching covers note, subcategory and main-category names, half- and full-width forms,
 * several words, numbers against amounts and texts, and kind, category, amount and date filters.
 * refresh reports whether it read the books again.
 */
#include "search/EntrySearch.h"
#include "support/TestProgram.h"

#include <gtest/gtest.h>

namespace {

const QString Ledger = QStringLiteral("小華商行");

// A few entries over several years; each note names the entry, so a result reads as its notes.
class EntrySearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.loginAs(Ledger, 2012, 3);
        t.copyTemplate(QStringLiteral("別人"));
        t.addEntry(Ledger, QDate(2012, 3, 15), false, 3, QStringLiteral("水電瓦斯"), 1200,
            QStringLiteral("三月電費"));
        t.addEntry(Ledger, QDate(2012, 3, 20), false, 1, QStringLiteral("餐飲"), 350,
            QStringLiteral("和ＰＣ同好聚餐"));
        t.addEntry(Ledger, QDate(2013, 1, 5), true, 1, QStringLiteral("門市銷售"), 5000,
            QStringLiteral("年貨大賣"));
        t.addEntry(Ledger, QDate(2011, 7, 1), false, 2, QStringLiteral("商品進貨"), 12000,
            QStringLiteral("預付1200尾款"));
        t.addEntry(Ledger, QDate(2012, 12, 31), true, 2, QStringLiteral("投資"), 800,
            QStringLiteral("股息"));
        // Same 1200 amount as the electricity bill, while the stock entry carries 1200 only in its
        // note and 12000 as amount, so a number search meets both kinds of hit.
        t.addEntry(Ledger, QDate(2010, 5, 5), false, 4, QStringLiteral("稅捐規費"), 1200,
            QStringLiteral("牌照稅"));
        // Another ledger's entry is never found.
        t.addEntry(QStringLiteral("別人"), QDate(2012, 3, 16), false, 3, QStringLiteral("水電瓦斯"),
            1200, QStringLiteral("別人的電費"));
    }

    // A fresh EntrySearch per query starts each case from the books as stored; rows(result, 0,
    // count) takes every match at once.
    QStringList notesOf(const SearchQuery &query)
    {
        EntrySearch search(t.db());
        search.refresh(Ledger);
        const SearchResult result = search.find(query);
        QStringList notes;
        for (const FoundEntry &e : search.rows(result, 0, result.count()))
            notes << e.row.note;
        return notes;
    }

    TestProgram t;
};

// Only the words are set; every other field keeps its SearchQuery default.
SearchQuery words(const QString &text)
{
    SearchQuery q;
    q.text = text;
    return q;
}

} // namespace

TEST_F(EntrySearchTest, MatchingRules)
{
    const QString power = QStringLiteral("三月電費"), meal = QStringLiteral("和ＰＣ同好聚餐"),
                  sale = QStringLiteral("年貨大賣"), stock = QStringLiteral("預付1200尾款"),
                  shares = QStringLiteral("股息"), tax = QStringLiteral("牌照稅");
    // "1200" alone finds three entries; the expense kind and main category 3 narrow them to the
    // electricity bill.
    SearchQuery expense1200 = words(QStringLiteral("1200"));
    expense1200.income = false;
    expense1200.mainNumber = 3;
    SearchQuery range;
    range.minAmount = 1000;
    range.maxAmount = 2000;
    SearchQuery year2012;
    year2012.from = QDate(2012, 1, 1);
    year2012.until = QDate(2012, 12, 31);
    // The two income entries, 5000 with 年貨大賣 and 800 with 股息, contain no "1" in amount or texts,
    // so the income filter leaves nothing.
    SearchQuery incomeOnly = words(QStringLiteral("1"));
    incomeOnly.income = true;

    struct Case
    {
        const char *what;
        SearchQuery query;
        QStringList notes; // newest first
    };
    // Worked case: "1200" finds the two 1200 amounts and the stock entry whose note holds 1200,
    // while "1,200" is read as an amount only, so the stock entry, 12,000 with 1200 only in its
    // note, drops out and two remain.
    const Case cases[] = {
        { "one Chinese character of a note", words(QStringLiteral("電")), { power } },
        { "two characters of the subcategory", words(QStringLiteral("瓦斯")), { power } },
        { "the main category's name", words(QStringLiteral("管銷")), { power } },
        { "half-width letters find full-width ones", words(QStringLiteral("pc")), { meal } },
        { "full-width and mixed case too", words(QStringLiteral("ｐＣ")), { meal } },
        { "every word, each anywhere", words(QStringLiteral("個人　聚餐")), { meal } },
        { "words in different entries match nothing", words(QStringLiteral("電費 聚餐")), {} },
        { "a number: the amount or the texts", words(QStringLiteral("1200")),
            { power, stock, tax } },
        { "full-width digits are the same number", words(QStringLiteral("１２００")),
            { power, stock, tax } },
        { "thousands separators: the amount", words(QStringLiteral("1,200")), { power, tax } },
        { "a number and a word", words(QStringLiteral("1200 稅")), { tax } },
        { "kind and main category filters", expense1200, { power } },
        { "an amount range without words", range, { power, tax } },
        { "a date range without words", year2012, { shares, meal, power } },
        { "a kind filter with a word", incomeOnly, {} },
        { "nothing matches", words(QStringLiteral("不存在")), {} },
        { "blanks only ask for nothing", words(QStringLiteral("  　")), {} },
    };
    // SCOPED_TRACE puts the case's text on any failure inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(notesOf(c.query), c.notes);
    }
}

TEST_F(EntrySearchTest, SumsAndTheTextsAsStored)
{
    EntrySearch search(t.db());
    search.refresh(Ledger);
    SearchQuery q;
    q.from = QDate(2012, 1, 1);
    q.until = QDate(2012, 12, 31);
    // 2012 holds 股息 800 income and 350 + 1200 = 1550 expense, giving 3 matches.
    const SearchResult result = search.find(q);
    EXPECT_EQ(result.count(), 3);
    EXPECT_EQ(result.incomeSum, 800);
    EXPECT_EQ(result.expenseSum, 1550);

    // Starting at row 1 skips the newest, 股息 on 12-31, so the page begins with the 3-20 meal and
    // then the 3-15 bill.
    const QList<FoundEntry> rows = search.rows(result, 1, 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].dateText(), QStringLiteral("2012/3/20(二)"));
    EXPECT_EQ(rows[0].row.categoryText(), QStringLiteral("個人花費-餐飲"));
    EXPECT_EQ(rows[0].amountText(), QStringLiteral("-350"));
    EXPECT_EQ(rows[0].row.note, QStringLiteral("和ＰＣ同好聚餐"));
    // The main-category part keeps its full-width padding, and expenses carry a minus sign with
    // thousands separators.
    EXPECT_EQ(rows[1].row.categoryText(), QStringLiteral("管銷　　-水電瓦斯"));
    EXPECT_EQ(rows[1].amountText(), QStringLiteral("-1,200"));
}

TEST_F(EntrySearchTest, ReadsTheBooksAgainOnlyAfterAChange)
{
    EntrySearch search(t.db());
    // A second refresh with nothing changed reads nothing; adding an entry makes the next refresh
    // read again, and switching ledger reads that ledger, after which only its own 電費 entry is
    // found.
    EXPECT_TRUE(search.refresh(Ledger));
    EXPECT_FALSE(search.refresh(Ledger));
    EXPECT_EQ(search.find(words(QStringLiteral("電"))).count(), 1);

    t.addEntry(Ledger, QDate(2014, 2, 2), false, 3, QStringLiteral("水電瓦斯"), 900,
        QStringLiteral("二月電費"));
    EXPECT_TRUE(search.refresh(Ledger));
    EXPECT_EQ(search.find(words(QStringLiteral("電"))).count(), 2);
    EXPECT_TRUE(search.refresh(QStringLiteral("別人"))) << "another ledger is read afresh";
    EXPECT_EQ(search.find(words(QStringLiteral("電"))).count(), 1);
}
