// Runs the program's real screens offscreen on the demo books and saves each window as a PNG.
//   qinghe_screenshots --out DIR [--all]
// Without --all only the pictures the README shows are written.
#include "DemoBooks.h"

#include "analysis/CashDetail_Unit.h"
#include "analysis/Year_Month_Unit.h"
#include "app/ApplicationSetup.h"
#include "app/ConversionProgressDialog.h"
#include "app/Program.h"
#include "calendar/RM_Main_Unit.h"
#include "categories/CashSet_Unit.h"
#include "dayentry/CashRecord_Unit.h"
#include "dialogs/DialogPrompts.h"
#include "dialogs/Help_Unit.h"
#include "dialogs/InputPW_Unit.h"
#include "dialogs/MsgShow_Unit.h"
#include "dialogs/mrYesNo_Unit.h"
#include "import/Import_Unit.h"
#include "ledgers/KeyPW_Unit.h"
#include "ledgers/NewUser_Unit.h"
#include "ledgers/PasswordChange_Unit.h"
#include "ledgers/SelectUser_Unit.h"
#include "ledgers/SelectYear_Unit.h"
#include "recurring/FirmCash_Unit.h"
#include "report/Report.h"
#include "statistics/Month_Unit.h"
#include "statistics/Year_Unit.h"
#include "store/DataFileSaved_Unit.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace {

// Answers nothing and shows nothing: a picture run must never wait for a person.
class SilentPrompts : public Prompts
{
public:
    // Every kind of notice goes to stderr, prefixed by its kind, or by its caption for alert.
    void warning(const QString &text) override { report(QStringLiteral("warning"), text); }
    // Confirmations always decline, the password request yields no value, and both file prompts
    // return an empty name.
    bool confirm(const QString &) override { return false; }
    std::optional<QString> askLedgerPassword() override { return std::nullopt; }
    void message(const QString &text) override { report(QStringLiteral("message"), text); }
    void error(const QString &text) override { report(QStringLiteral("error"), text); }
    void alert(const QString &caption, const QString &text) override { report(caption, text); }
    QString saveFileName(
        const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    // The preview is shown without waiting, so that it can be photographed.
    void preview(Report &report) override
    {
        // Without a hook set, a preview request does nothing.
        if (onPreview)
            onPreview(report);
    }
    // Set only while shootPreview runs.
    std::function<void(Report &)> onPreview;

private:
    static void report(const QString &kind, const QString &text)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(text));
    }
};

// The day the pictures pretend it is: a whole month of November on the calendar.
const QDate Today(2026, 11, 30);
// The day the day-entry screen opens on. It falls inside the demo range, since the demo books end
// at Today.
const QDate ShownDay(2026, 11, 20);

// Writes a window's picture into the output folder. Pictures not marked for the README are written
// only with --all.
class Camera
{
public:
    Camera(QString outDir, bool all)
        : m_outDir(std::move(outDir))
        , m_all(all)
    { }

    // readme: the picture is one the README shows.
    void take(QWidget *window, const QString &name, bool readme = false)
    {
        // Events are processed even for a picture that is then skipped. Runs with and without
        // --all therefore leave the windows in the same state for the next steps.
        QCoreApplication::processEvents();
        if (!readme && !m_all)
            return;
        const QString path = QDir(m_outDir).filePath(name + QStringLiteral(".png"));
        // Highest compression: the pictures live in the repository.
        if (!window->grab().save(path, "PNG", 0))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        else
            std::printf("%s (%dx%d)\n", qPrintable(path), window->width(), window->height());
    }

    bool all() const { return m_all; }

private:
    QString m_outDir;
    bool m_all;
};

// Processes events before FormActivate so the form is laid out, and after it so whatever the
// handler filled in is painted before the grab.
template<class Form> void activate(Form *form)
{
    QCoreApplication::processEvents();
    form->FormActivate();
    QCoreApplication::processEvents();
}

void setPage(QWidget *form, int page)
{
    // Only a tab widget named PageControl1 is switched. Forms without one just get their events
    // processed.
    if (auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
        tabs->setCurrentIndex(page);
    QCoreApplication::processEvents();
}

// Photographs the print preview of what print() hands to the prompts, as the program shows it.
void shootPreview(
    SilentPrompts &prompts, Camera &camera, const QString &name, const std::function<void()> &print)
{
    // The callback captures prompts, camera and name by reference, so it must not outlive this
    // call; it is cleared right after print(). The dialog exists only inside the callback.
    prompts.onPreview = [&](Report &report) {
        QPrinter printer(QPrinter::HighResolution);
        const auto dialog = makeReportPreview(report, printer, prompts);
        dialog->show();
        camera.take(dialog.get(), name);
    };
    print();
    prompts.onPreview = nullptr;
}

void shootLedgerScreens(Program &program, Camera &camera)
{
    auto *select = program.SelectUser_Form;
    select->showCentred();
    activate(select);
    // As if picked from the list.
    select->ComboBox1->setCurrentIndex(select->ComboBox1->findText(DemoBooks::shopLedger()));
    select->ComboBox1Change();
    camera.take(select, QStringLiteral("selection"));

    program.KeyPW_Form->showCentred();
    // The password only fills the field for the picture; nothing is submitted.
    program.KeyPW_Form->Edit1->setText(DemoBooks::shopPassword());
    camera.take(program.KeyPW_Form, QStringLiteral("login"));
    program.KeyPW_Form->hide();

    program.SelectYear_Form->showCentred();
    activate(program.SelectYear_Form);
    camera.take(program.SelectYear_Form, QStringLiteral("year-prompt"));
    program.SelectYear_Form->hide();

    program.NewUser_Form->showCentred();
    program.NewUser_Form->Edit1->setText(QStringLiteral("新帳本"));
    camera.take(program.NewUser_Form, QStringLiteral("new-ledger"));
    program.NewUser_Form->hide();

    program.PasswordChange->showCentred();
    camera.take(program.PasswordChange, QStringLiteral("password-change"));
    program.PasswordChange->hide();
    // The selection screen stays shown beneath the other ledger screens until all of them are
    // photographed.
    select->hide();
}

void shootDialogs(Program &program, Camera &camera)
{
    program.MsgShow_Form->showMessage(QStringLiteral("資料已儲存！"));
    camera.take(program.MsgShow_Form, QStringLiteral("warning-dialog"));
    program.MsgShow_Form->hide();

    program.mrYesNo_Form->MsgLabel->setText(QStringLiteral("確定要離開本系統?"));
    program.mrYesNo_Form->show();
    camera.take(program.mrYesNo_Form, QStringLiteral("yes-no-dialog"));
    program.mrYesNo_Form->hide();

    program.InputPW_Form->show();
    camera.take(program.InputPW_Form, QStringLiteral("password-dialog"));
    program.InputPW_Form->hide();

    program.Help_Form->showCentred();
    camera.take(program.Help_Form, QStringLiteral("about"));
    program.Help_Form->hide();
}

// What a user of the old program sees at the first start on their books.
void shootConversion(Camera &camera)
{
    // A parentless question box, shown directly rather than run modally, so it can be grabbed.
    const auto question = makeQuestionBox(nullptr,
        QStringLiteral("此資料檔是舊版程式的格式，要轉換成新格式嗎？原檔會保留為 CDB.dat.jet。"));
    question->show();
    camera.take(question.get(), QStringLiteral("convert-question"));

    ConversionProgressDialog progress;
    // Sets the bar to 62 of 100 so that the picture shows work in progress.
    progress.step(62, 100);
    camera.take(&progress, QStringLiteral("convert-progress"));
    progress.hide();

    // The words and layout of a real report (a conversion of the demo books).
    const auto report = makeTextDialog(nullptr, QStringLiteral("轉換完成"),
        QStringLiteral("舊版帳本已轉換成新格式，並逐筆核對無誤。\n"
                       "原檔保留為：/home/lin/.local/share/qinghe/CDB.dat.jet\n"
                       "這份報告也存成：/home/lin/.local/share/qinghe/轉換報告.txt\n\n"
                       "青禾理財簿　舊版資料檔轉換報告\n"
                       "轉換時間：2026/12/13 09:24\n"
                       "舊版資料檔：/home/lin/.local/share/qinghe/CDB.dat（Access 2000 格式）\n"
                       "舊版資料檔保留為 CDB.dat.jet，沒有任何變更。\n"
                       "結果：轉換完成，新資料檔已與舊版資料檔逐筆核對相符（每一筆記帳、每日小計、"
                       "帳目分類與參數設定的每個欄位，以及每個帳本的筆數與收支合計）。\n\n"
                       "帳本（2 個）：\n"
                       "  「小店」：記帳 12,480 筆，1,502 天，2008-03-05 至 2012-06-30\n"
                       "  「我家」：記帳 3,051 筆，1,190 天，2009-01-01 至 2012-06-28\n"
                       "合計：記帳 15,531 筆，2,692 天，收入 9,873,510，支出 6,034,274。\n\n"
                       "需要留意：\n"
                       "・每日小計與記帳內容不符的 1 天，已依記帳內容重算：\n"
                       "    「小店」 2010-05-03：舊檔小計為收入 10,740、支出 8,297，"
                       "依記帳應為收入 10,740、支出 8,290\n"));
    report->show();
    camera.take(report.get(), QStringLiteral("convert-report"));
}

// A month's e-invoice file of the shop's carrier, made up for the picture: one invoice was
// imported before, one is 作廢, one has a 折抵 line.
QByteArray sampleInvoices(bool firstPart)
{
    // day(back) is the date back days before Today, in the yyyyMMdd form the invoice lines use.
    const auto day
        = [](int back) { return Today.addDays(-back).toString(QStringLiteral("yyyyMMdd")); };
    QStringList lines {
        QStringLiteral(
            "表頭=M|載具名稱|載具號碼|發票日期|商店統編|商店店名|發票號碼|總金額|發票狀態|"),
        QStringLiteral("明細=D|發票號碼|小計|品項名稱|"),
        QStringLiteral("M|手機條碼|/QH12345|%1|24681357|全聯福利中心|QH10000001|1280|開立|")
            .arg(day(9)),
        QStringLiteral("D|QH10000001|980|高筋麵粉 25kg|"),
        QStringLiteral("D|QH10000001|300|無鹽奶油|"),
    };
    // The first part holds only invoice QH10000001. The second part repeats it and adds four more,
    // one of them with a negative line and one marked 作廢.
    if (!firstPart) {
        lines << QStringLiteral(
            "M|手機條碼|/QH12345|%1|24681357|全聯福利中心|QH10000002|1575|開立|")
                     .arg(day(4))
              << QStringLiteral("D|QH10000002|1200|鮮奶油 1L x6|")
              << QStringLiteral("D|QH10000002|420|雞蛋 30入|")
              << QStringLiteral("D|QH10000002|-45|會員折抵|")
              << QStringLiteral("M|手機條碼|/QH12345|%1|13572468|大發包材行|QH10000003|860|開立|")
                     .arg(day(3))
              << QStringLiteral("D|QH10000003|860|蛋糕盒 6吋 x50|")
              << QStringLiteral("M|手機條碼|/QH12345|%1|11223344|巷口文具|QH10000004|95|作廢|")
                     .arg(day(2))
              << QStringLiteral("D|QH10000004|95|便利貼|")
              << QStringLiteral("M|手機條碼|/QH12345|%1|55667788|中油站前站|QH10000005|1120|開立|")
                     .arg(day(1))
              << QStringLiteral("D|QH10000005|1120|95無鉛汽油|");
    }
    // Lines are joined with CRLF, and a final CRLF ends the last line.
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

void shootImport(Program &program, Camera &camera)
{
    QTemporaryDir dir;
    // Writes the bytes and returns the full path. The QFile closes when the lambda returns, and
    // the files last until dir goes out of scope at the end of shootImport.
    const auto fileWith = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    {
        // Last month's import: the supermarket's flour went to 進貨－原料, which is learned.
        TImport_Form earlier(program);
        // If either file fails to load, no import picture is taken.
        if (!earlier.loadFile(fileWith(QStringLiteral("上月.txt"), sampleInvoices(true))))
            return;
        // Row 0, invoice QH10000001, is given the category the comment above names and written.
        // The later import can then start from what was learned.
        earlier.preview()->setCategory(0, { false, 2, QStringLiteral("原料") });
        earlier.preview()->write();
    }
    TImport_Form form(program);
    if (!form.loadFile(fileWith(QStringLiteral("本月.txt"), sampleInvoices(false))))
        return;
    form.resize(980, 420);
    form.show();
    // The user gives the two stores nothing was learned for their categories.
    const auto pick = [&](int row, int main, const QString &sub) {
        form.tblRows->setCurrentCell(row, 0);
        form.cbbKind->setCurrentIndex(0);
        form.cbbMain->setCurrentIndex(main);
        form.cbbSub->setCurrentText(sub);
        form.btnSameStore->click();
    };
    pick(4, 0, QStringLiteral("交通"));
    pick(2, 1, QStringLiteral("包材"));
    form.tblRows->selectRow(2);
    camera.take(&form, QStringLiteral("import-preview"), true);
    form.hide();
}

void shootWorkingScreens(Program &program, SilentPrompts &prompts, Camera &camera)
{
    auto *calendar = program.RM_Main_Form;
    calendar->User_Label->setText(DemoBooks::shopLedger());
    // The calendar's ledger, month and year are set before activation so that it shows the shop's
    // month.
    calendar->M_Label->setText(QStringLiteral("%1月").arg(Today.month()));
    calendar->Year_Label->setValue(Today.year());
    calendar->showCentred();
    activate(calendar);
    camera.take(calendar, QStringLiteral("calendar"), true);

    // Opens the day screen on ShownDay. The calendar is hidden only after the day screen is open.
    program.CashRecord_Form->openFromCalendar(ShownDay);
    calendar->hide();
    activate(program.CashRecord_Form);
    setPage(program.CashRecord_Form, 0);
    camera.take(program.CashRecord_Form, QStringLiteral("dayentry"), true);
    setPage(program.CashRecord_Form, 1);
    camera.take(program.CashRecord_Form, QStringLiteral("dayentry-expense"));

    program.CashSet_Form->openFromDayScreen();
    camera.take(program.CashSet_Form, QStringLiteral("categories"));
    auto *categories = program.CashSet_Form;
    categories->cbb1->setCurrentIndex(categories->cbb1->findText(QStringLiteral("支出")));
    categories->cbb1Change();
    categories->cbb2->setCurrentIndex(2);
    categories->cbb2Change();
    categories->ListBox1->setCurrentRow(1);
    categories->ListBox1Click();
    camera.take(program.CashSet_Form, QStringLiteral("categories-list"));
    program.CashSet_Form->hide();
    program.CashRecord_Form->setEnabled(true);
    program.CashRecord_Form->hide();

    program.FirmCash_Form->openFromCalendar(Today.year(), Today.month());
    activate(program.FirmCash_Form);
    setPage(program.FirmCash_Form, 0);
    camera.take(program.FirmCash_Form, QStringLiteral("fixed-income"));
    setPage(program.FirmCash_Form, 1);
    camera.take(program.FirmCash_Form, QStringLiteral("fixed-expense"), true);
    program.FirmCash_Form->hide();

    program.Month_Form->openFromCalendar();
    activate(program.Month_Form);
    camera.take(program.Month_Form, QStringLiteral("statistics"), true);
    // Report previews are photographed only with --all, because they are never README pictures.
    if (camera.all())
        shootPreview(prompts, camera, QStringLiteral("statistics-report"),
            [&] { program.Month_Form->BitBtn1Click(); });

    program.CashDetail_Form->openFrom(QStringLiteral("Month_Form"));
    program.Month_Form->hide();
    activate(program.CashDetail_Form);
    camera.take(program.CashDetail_Form, QStringLiteral("detail-list"));
    if (camera.all())
        shootPreview(prompts, camera, QStringLiteral("detail-report"),
            [&] { program.CashDetail_Form->btn6Click(); });
    program.CashDetail_Form->hide();

    program.Year_Form->openFromCalendar();
    activate(program.Year_Form);
    camera.take(program.Year_Form, QStringLiteral("statistics-year"));
    program.Year_Form->hide();

    program.Year_Month_Form->openFromCalendar(Today.year());
    activate(program.Year_Month_Form);
    camera.take(program.Year_Month_Form, QStringLiteral("year-analysis"), true);
    if (camera.all())
        shootPreview(prompts, camera, QStringLiteral("year-analysis-report"),
            [&] { program.Year_Month_Form->BitBtn2Click(); });
    program.Year_Month_Form->hide();

    // The calendar is shown again before the backup screen is opened from it.
    calendar->showCentred();
    program.DataFileSaved_Form->openFromCalendar();
    camera.take(program.DataFileSaved_Form, QStringLiteral("backup"));
    program.DataFileSaved_Form->hide();

    shootImport(program, camera);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("qinghe"));
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    prepareApplication();

    const QStringList arguments = QCoreApplication::arguments();
    const int outAt = arguments.indexOf(QStringLiteral("--out"));
    // Uses the value after --out when there is one. Otherwise, including when --out is the last
    // argument, it uses docs/screenshots.
    const QString outDir = outAt >= 0 && outAt + 1 < arguments.size()
        ? arguments.at(outAt + 1)
        : QStringLiteral("docs/screenshots");
    QDir().mkpath(outDir);
    Camera camera(outDir, arguments.contains(QStringLiteral("--all")));

    // The demo books go into a temporary directory that is removed when main returns.
    QTemporaryDir dataDir;
    DemoOptions options;
    options.dataDir = dataDir.path();
    options.end = Today;
    try {
        DemoBooks::write(options);
    } catch (const std::exception &e) {
        // Any refusal or failure to build the books ends the run with status 1 before any window
        // is made.
        std::fprintf(stderr, "demo books: %s\n", e.what());
        return 1;
    }

    auto prompts = std::make_unique<SilentPrompts>();
    // Program takes ownership of the prompts. The reference lets shootWorkingScreens install the
    // preview hook on the same object afterwards.
    SilentPrompts &silent = *prompts;
    Program program(dataDir.path(), std::move(prompts));
    shootLedgerScreens(program, camera);
    shootDialogs(program, camera);
    shootConversion(camera);
    shootWorkingScreens(program, silent, camera);
    return 0;
}
