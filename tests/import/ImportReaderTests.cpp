/*
 * Tests the import reader, which turns a file's raw bytes into an ImportFileContent: the detected
 * SourceKind, the SourceRow list, and a LineProblem for each line it could not read. The date and
 * money parsers are pinned first, then whole files in each shape: the monthly invoice file, the
 * comma-separated invoice details, and bank or card statements. When the columns or the year are
 * uncertain, the first read returns needsMapping or needsYear with no rows, and a second call that
 * passes a ColumnMapping or a year completes it. Input that cannot be imported throws ImportError
 * with a message for the user.
 */
#include "import/ImportReader.h"
#include "import/ImportValues.h"
#include "ledgers/Big5.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// Builds the raw UTF-8 bytes of a literal, so each test decides for itself whether to add a BOM or
// CRLF line ends.
QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// Takes its argument by value because QByteArray::replace changes the array in place and returns
// it.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Formats each problem as "line:reason", so a test can compare all problems, in order, against one
// list.
QStringList lineNumbersAndReasons(const ImportFileContent &c)
{
    QStringList out;
    for (const LineProblem &p : c.problems)
        out << QStringLiteral("%1:%2").arg(p.line).arg(p.reason);
    return out;
}

TEST(ImportValues, DatesInTheFormsBanksWriteThem)
{
    struct Case
    {
        const char *text;
        QDate expected;
    };
    // ROC years add 1911, so 114/04/18 is 2025-04-18 and 99/12/31 is 2010-12-31, and seven digits
    // read as ROC year, month and day. A time after the date is ignored, while an impossible day
    // (29 February 2025), a date without a year and plain text all give no date.
    const Case cases[] = {
        { "2025/04/18", QDate(2025, 4, 18) },
        { "2025-4-8", QDate(2025, 4, 8) },
        { "20250418", QDate(2025, 4, 18) },
        { "114/04/18", QDate(2025, 4, 18) },
        { "1140418", QDate(2025, 4, 18) },
        { "99/12/31", QDate(2010, 12, 31) },
        { "2025/04/18 13:45:10", QDate(2025, 4, 18) },
        { "2025/02/29", QDate() },
        { "04/18", QDate() },
        { "摘要", QDate() },
    };
    for (const Case &c : cases) {
        const auto d = parseFullDate(QString::fromUtf8(c.text));
        // A failed parse becomes the null QDate, which is what the failing cases expect.
        EXPECT_EQ(d.value_or(QDate()), c.expected) << c.text;
    }
    // Short dates carry only month and day, so 02/29 is accepted with no year to check it against,
    // while month 13 is refused.
    ASSERT_TRUE(parseShortDate(QStringLiteral("12/31")));
    EXPECT_EQ(parseShortDate(QStringLiteral("02/29"))->day, 29);
    EXPECT_FALSE(parseShortDate(QStringLiteral("13/01")));
}

TEST(ImportValues, MoneyWithTheDecorationsBanksAdd)
{
    struct Case
    {
        const char *text;
        qint64 cents; // INT64_MIN: not money; -1 with blank
        bool blank;
    };
    // Amounts come back in cents: 1,234 is 123400 and NT$1,234.50 is 123450. A leading minus, the
    // Unicode minus sign and parentheses all mean negative; a currency prefix, a 元 suffix and
    // thousands separators are dropped. The quoted "$ 99" is refused, and an empty cell or a lone
    // minus sign reads as a blank zero rather than failing.
    const Case cases[] = {
        { "1,234", 123400, false },
        { "NT$1,234.50", 123450, false },
        { "-120", -12000, false },
        { "−120", -12000, false },
        { "(1,000)", -100000, false },
        { "42.00", 4200, false },
        { "\"$ 99\"", INT64_MIN, false },
        { "−", 0, true },
        { "", 0, true },
        { "1,234元", 123400, false },
        { "abc", INT64_MIN, false },
    };
    for (const Case &c : cases) {
        const auto m = parseMoney(QString::fromUtf8(c.text));
        // INT64_MIN marks the cases that must not parse at all; the loop skips the value checks
        // for them.
        if (c.cents == INT64_MIN) {
            EXPECT_FALSE(m) << c.text;
            continue;
        }
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->cents, c.cents) << c.text;
        EXPECT_EQ(m->blank, c.blank) << c.text;
    }
    // Rounding from cents to whole units goes half up: 42.50 becomes 43 and 42.49 becomes 42.
    EXPECT_EQ(roundToWhole(4250), 43);
    EXPECT_EQ(roundToWhole(4249), 42);
}

// The first two lines name the fields, so the first invoice is on the third line of the file. The
// 鮮奶 item continues onto the next line, the second invoice is voided (作廢), and the third has an
// empty total and an extra field after its status.
const char *MonthlyFile
    = "表頭=M|載具名稱|載具號碼|發票日期|商店統編|商店店名|發票號碼|總金額|發票狀態|\n"
      "明細=D|發票號碼|小計|品項名稱|\n"
      "M|手機條碼|/ABC1234|20250418|12345678|小白便利商店|AB10000001|85|開立|\n"
      "D|AB10000001|42.00|鮮奶\n"
      "(低脂)|\n"
      "D|AB10000001|48|麵包|\n"
      "D|AB10000001|-5|折抵|\n"
      "M|手機條碼|/ABC1234|20250419|87654321|大樹咖啡|AB10000002|120|作廢|\n"
      "D|AB10000002|120|拿鐵|\n"
      "M|手機條碼|/ABC1234|20250420|11112222|好市集|AB10000003||開立|04595489|\n"
      "D|AB10000003|10.40|糖果|\n"
      "D|AB10000003|20.20|餅乾|\n";

TEST(ImportReader, MonthlyInvoiceFileWithItsVariants)
{
    // BOM, CRLF, an item name over a line break, a decimal and a negative item, a voided
    // invoice, a missing total (the items' sum rounded half up) and a trailing 買方統編.
    const ImportFileContent c = readImportBytes("\xEF\xBB\xBF" + crlf(utf8(MonthlyFile)));
    EXPECT_EQ(c.kind, SourceKind::InvoiceMonthly);
    EXPECT_TRUE(c.problems.isEmpty()) << lineNumbersAndReasons(c).join("; ").toStdString();
    ASSERT_EQ(c.rows.size(), 3);
    const SourceRow &first = c.rows[0];
    EXPECT_EQ(first.date, QDate(2025, 4, 18));
    EXPECT_EQ(first.amount, 85);
    EXPECT_EQ(first.description, QStringLiteral("小白便利商店"));
    EXPECT_EQ(first.storeId, QStringLiteral("12345678"));
    // Invoice rows are keyed by "I|" and the invoice number, and line is the 1-based file line of
    // the invoice's M record.
    EXPECT_EQ(first.key, QStringLiteral("I|AB10000001"));
    EXPECT_EQ(first.line, 3);
    ASSERT_EQ(first.items.size(), 3);
    // The two halves of the broken item name are joined with a space, and 42.00 is kept as 4200
    // cents.
    EXPECT_EQ(first.items[0].name, QStringLiteral("鮮奶 (低脂)"));
    EXPECT_EQ(first.items[0].cents, 4200);
    EXPECT_EQ(first.items[2].cents, -500);
    EXPECT_TRUE(c.rows[1].voided);
    EXPECT_FALSE(first.voided);
    EXPECT_EQ(c.rows[2].amount, 31); // 30.60 rounds up
    EXPECT_EQ(c.rows[2].items.size(), 2);
}

TEST(ImportReader, MonthlyInvoiceFileNamesLinesItCannotRead)
{
    // The first line has month 13, the second a total in words, the third a D record for an
    // invoice no M record names, the fourth is the only readable invoice and the fifth is neither
    // M nor D.
    const QByteArray file = utf8("M|手機條碼|/A|20251340|1|店|AB1|10|開立|\n"
                                 "M|手機條碼|/A|20250101|1|店|AB2|十元|開立|\n"
                                 "D|ZZ9|5|孤兒明細|\n"
                                 "M|手機條碼|/A|20250102|1|店|AB3|10|開立|\n"
                                 "X|什麼|\n");
    const ImportFileContent c = readImportBytes(file);
    // Bad lines are reported, not fatal: the one good invoice still becomes a row.
    EXPECT_EQ(c.rows.size(), 1);
    EXPECT_EQ(lineNumbersAndReasons(c),
        QStringList({ QStringLiteral("1:發票日期「20251340」看不懂"),
            QStringLiteral("2:總金額「十元」看不懂"),
            QStringLiteral("3:明細的發票號碼 ZZ9 找不到它的發票"),
            QStringLiteral("5:不是發票（M）也不是明細（D）") }));
}

// Each line is one item, and the first two share invoice CD20000001. The first item's name holds
// commas past the header's last column, and the lines after the blank line are a footer.
const char *DetailsFile
    = "載具自訂名稱,發票日期,發票號碼,發票金額,發票狀態,折讓,賣方統一編號,賣方名稱,賣方地址,"
      "買方統編,消費明細_數量,消費明細_單價,消費明細_金額,消費明細_品名\n"
      "我的手機,20250301,CD20000001,150,開立已確認,否,22223333,晨光早餐店,台北市,,1,50,50,"
      "火腿,蛋,吐司\n"
      "我的手機,20250301,CD20000001,150,開立已確認,否,22223333,晨光早餐店,台北市,,2,50,100,"
      "奶茶\n"
      "我的手機,20250302,CD20000002,60,作廢,否,22223333,晨光早餐店,台北市,,1,60,60,豆漿\n"
      "\n"
      "注意：本功能所下載之雲端發票明細檔案，僅供參考\n"
      "如有疑問請洽客服\n";

TEST(ImportReader, InvoiceDetailsInBig5WithCommasInNamesAndAFooter)
{
    // The text becomes Big5 bytes with CRLF ends and no BOM, so the reader has to recognise the
    // encoding from the bytes alone.
    const auto big5 = toBig5(QString::fromUtf8(DetailsFile));
    ASSERT_TRUE(big5);
    const ImportFileContent c = readImportBytes(crlf(*big5));
    EXPECT_EQ(c.kind, SourceKind::InvoiceDetails);
    EXPECT_TRUE(c.problems.isEmpty()) << lineNumbersAndReasons(c).join("; ").toStdString();
    // Item lines with the same invoice number merge into one row, so three item lines make two
    // rows.
    ASSERT_EQ(c.rows.size(), 2);
    EXPECT_EQ(c.rows[0].amount, 150);
    EXPECT_EQ(c.rows[0].description, QStringLiteral("晨光早餐店"));
    ASSERT_EQ(c.rows[0].items.size(), 2);
    // Fields beyond the header's width are joined back into the name, and the second item's 100 is
    // 10000 cents.
    EXPECT_EQ(c.rows[0].items[0].name, QStringLiteral("火腿,蛋,吐司"));
    EXPECT_EQ(c.rows[0].items[1].cents, 10000);
    EXPECT_TRUE(c.rows[1].voided);
}

TEST(ImportReader, BankStatementWithPreambleAndDebitCreditColumns)
{
    // UTF-16 with BOM, quoted amounts with separators, a "−" placeholder in the empty
    // column, ROC dates, newest first, and an extra trailing column.
    const QString text = QStringLiteral("查詢期間：114/04/01 ~ 114/04/30\n"
                                        "幣別：TWD\n"
                                        "交易日期,摘要,支出,存入,餘額,備註,\n"
                                        "114/04/18,薪資,−,\"52,000\",\"60,000\",四月,\n"
                                        "114/04/10,提款,\"NT$3,000\",−,\"8,000\",,\n"
                                        "114/04/02,轉帳,\"1,000.50\",−,\"11,000\",房租,\n");
    // Encodes as UTF-16 little-endian with a BOM, so the reader must honour the BOM to find the
    // header after the two preamble lines.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray bytes = toUtf16.encode(text);
    const ImportFileContent c = readImportBytes(bytes);
    EXPECT_EQ(c.kind, SourceKind::Statement);
    // Separate 支出 and 存入 columns settle the direction of each amount, so no mapping is asked for.
    EXPECT_FALSE(c.needsMapping);
    ASSERT_EQ(c.rows.size(), 3);
    // Rows keep the file's order, newest first here, and 114/04/18 reads as 2025.
    EXPECT_EQ(c.rows[0].date, QDate(2025, 4, 18));
    EXPECT_TRUE(c.rows[0].income);
    EXPECT_EQ(c.rows[0].amount, 52000);
    EXPECT_EQ(c.rows[0].remark, QStringLiteral("四月"));
    EXPECT_FALSE(c.rows[1].income);
    EXPECT_EQ(c.rows[1].amount, 3000);
    // 1,000.50 is 100050 cents and rounds half up to 1001.
    EXPECT_EQ(c.rows[2].amount, 1001);
    EXPECT_EQ(c.rows[2].description, QStringLiteral("轉帳"));
}

TEST(ImportReader, SignedAmountColumnNeedsToKnowWhichSignIsSpending)
{
    const QByteArray file = utf8("日期,說明,金額\n"
                                 "2025-01-05,全聯,-350\n"
                                 "2025-01-06,退款,120\n");
    // A single signed 金額 column cannot tell spending from income, so the first read returns a
    // proposed mapping and no rows.
    const ImportFileContent asked = readImportBytes(file);
    EXPECT_TRUE(asked.needsMapping);
    EXPECT_TRUE(asked.rows.isEmpty());
    EXPECT_FALSE(asked.layout.looksLikeCard);
    // The header key joins the header cells with "|", which lets a chosen mapping be kept per
    // header.
    EXPECT_EQ(asked.layout.headerKey, QStringLiteral("日期|說明|金額"));

    ColumnMapping bank = asked.layout.proposed;
    bank.positiveIsSpending = false;
    // With positiveIsSpending false, -350 is spending and 120 is income; the card reading below
    // flips both.
    const ImportFileContent asBank = readImportBytes(file, { bank, {} });
    ASSERT_EQ(asBank.rows.size(), 2);
    EXPECT_FALSE(asBank.rows[0].income);
    EXPECT_TRUE(asBank.rows[1].income);

    ColumnMapping card = bank;
    card.positiveIsSpending = true;
    const ImportFileContent asCard = readImportBytes(file, { card, {} });
    EXPECT_TRUE(asCard.rows[0].income);
    EXPECT_FALSE(asCard.rows[1].income);
    // A mapping written by toText must read back equal through fromText.
    EXPECT_EQ(ColumnMapping::fromText(card.toText()), card);
}

TEST(ImportReader, UnknownColumnsAskForAMappingKeptByHeader)
{
    const QByteArray file = utf8("帳號 123-456\n"
                                 "Txn,Memo,Value\n"
                                 "20250105,Coffee,\"-1,200\"\n");
    const ImportFileContent asked = readImportBytes(file);
    EXPECT_TRUE(asked.needsMapping);
    EXPECT_EQ(asked.layout.header, QStringList({ "Txn", "Memo", "Value" }));
    // The first line is preamble, so the header is found on the second line and the one data line
    // is kept as a sample for the mapping screen.
    EXPECT_EQ(asked.layout.headerLine, 2);
    ASSERT_EQ(asked.layout.sampleRows.size(), 1);

    ColumnMapping m;
    m.date = 0;
    m.description = 1;
    m.amount = 2;
    m.positiveIsSpending = false;
    // Column indexes are 0-based positions in the header; with negative as spending, the quoted
    // -1,200 becomes spending of 1200.
    const ImportFileContent c = readImportBytes(file, { m, {} });
    ASSERT_EQ(c.rows.size(), 1);
    EXPECT_EQ(c.rows[0].amount, 1200);
    EXPECT_EQ(c.rows[0].description, QStringLiteral("Coffee"));
}

TEST(ImportReader, ShortDatesTakeTheirYearAcrossNewYear)
{
    // The heading names the period's end; December rows belong to the year before.
    const QByteArray withHeading = utf8("信用卡帳單 帳單期間 2024/12/16-2025/01/15\n"
                                        "消費日,入帳日,消費明細,新臺幣金額\n"
                                        "01/10,01/12,誠品書店,880\n"
                                        "12/28,12/30,高鐵,1490\n"
                                        "12/28,12/30,高鐵,1490\n"
                                        "01/02,01/03,繳款,-5000\n");
    // The heading's period ends 2025/01/15 and the columns look like a card bill, so the proposal
    // is made for a card.
    const ImportFileContent asked = readImportBytes(withHeading);
    EXPECT_TRUE(asked.layout.looksLikeCard);
    ColumnMapping m = asked.layout.proposed;
    EXPECT_EQ(m.date, 0); // 消費日 rather than 入帳日
    m.positiveIsSpending = true;
    const ImportFileContent c = readImportBytes(withHeading, { m, {} });
    ASSERT_EQ(c.rows.size(), 4);
    // 01/10 takes the period end's year 2025, while 12/28 would fall after 01/15 in that year and
    // so takes 2024.
    EXPECT_EQ(c.rows[0].date, QDate(2025, 1, 10));
    EXPECT_EQ(c.rows[1].date, QDate(2024, 12, 28));
    EXPECT_FALSE(c.rows[1].income);
    // With positive as spending, the -5000 payment reads as income.
    EXPECT_TRUE(c.rows[3].income);
    // Identical rows are both kept, told apart by their place among their twins.
    EXPECT_NE(c.rows[1].key, c.rows[2].key);
    EXPECT_EQ(c.rows[1].key.chopped(2), c.rows[2].key.chopped(2));

    // Without a year anywhere, the year is asked once; the answer is the latest row's year.
    const QByteArray noYear = utf8("日期,摘要,支出,存入\n"
                                   "12/30,超市,300,\n"
                                   "01/03,超市,200,\n");
    const ImportFileContent ask = readImportBytes(noYear);
    // No row and no heading carries a year, so nothing is returned until one is supplied.
    EXPECT_TRUE(ask.needsYear);
    EXPECT_TRUE(ask.rows.isEmpty());
    // The supplied year goes to the latest row: 01/03 is 2025-01-03, and 12/30 before it falls in
    // 2024.
    const ImportFileContent answered = readImportBytes(noYear, { {}, 2025 });
    ASSERT_EQ(answered.rows.size(), 2);
    EXPECT_EQ(answered.rows[0].date, QDate(2024, 12, 30));
    EXPECT_EQ(answered.rows[1].date, QDate(2025, 1, 3));
}

TEST(ImportReader, StatementLinesItCannotReadAreNamedAndTheFooterIsNot)
{
    const QByteArray file = utf8("交易日期,摘要,支出,存入\n"
                                 "2025/03/01,早餐,80,\n"
                                 "2025/03/32,午餐,120,\n"
                                 "2025/03/03,晚餐,一百,\n"
                                 "2025/03/04,空白,,\n"
                                 "2025/03/05,宵夜,60,\n"
                                 "合計,,260,\n"
                                 "本資料僅供參考\n");
    // The third and fourth lines hold an impossible day and an amount in words, and the fifth has
    // no amount; the 合計 total row and the closing note are skipped silently, leaving the rows from
    // the second and sixth lines.
    const ImportFileContent c = readImportBytes(file);
    EXPECT_EQ(c.rows.size(), 2);
    EXPECT_EQ(lineNumbersAndReasons(c),
        QStringList({ QStringLiteral("3:日期「2025/03/32」看不懂"),
            QStringLiteral("4:金額「一百」看不懂"), QStringLiteral("5:沒有金額") }));
}

TEST(ImportReader, FilesItCannotImportAreRefusedWithAMessage)
{
    struct Case
    {
        QByteArray bytes;
        const char *words;
    };
    // An empty file and one holding only a BOM and whitespace both count as empty; a workbook's
    // bytes ask for a CSV instead; prose with no dates or amounts is not recognised; and a file of
    // exactly MaxImportFileBytes bytes is already refused for its size.
    const Case cases[] = {
        { QByteArray(), "檔案是空的" },
        { QByteArray("\xEF\xBB\xBF  \r\n"), "檔案是空的" },
        { QByteArray("PK\x03\x04rest of a workbook", 22), "另存為 CSV" },
        { utf8("親愛的朋友，\n這是一封信，沒有任何日期或金額。\n"), "看不出這是什麼檔案" },
        { QByteArray(MaxImportFileBytes, 'a'), "50 MB" },
    };
    for (const Case &c : cases) {
        try {
            readImportBytes(c.bytes);
            // Reached only when readImportBytes returns instead of throwing.
            ADD_FAILURE() << "accepted " << c.words;
        } catch (const ImportError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.words)))
                << e.message().toStdString();
        }
    }
    TempDataDir dir;
    // A path that does not exist also ends in ImportError.
    EXPECT_THROW(readImportFile(dir.file("沒有這個檔.csv")), ImportError);
}

} // namespace
