/*
 * Holds what every screen shares: the data folder, its database at CDB.dat, the UserInfo ledger
 * directory, the prompts and the screens themselves. Construction makes the folder, hooks an
 * upgrade progress window onto the database, records UserInfo's bytes for later comparison, falls
 * back to the real dialogs when no prompts were given, and then creates the screens, each given
 * this Program. endProgram acts once: it decides whether the books changed, closes the database,
 * hides the screens, makes an automatic copy when they changed and quits the event loop.
 */
#include "app/Program.h"

#include "analysis/CashDetail_Unit.h"
#include "analysis/Year_Month_Unit.h"
#include "app/AutoBackupWindow.h"
#include "calendar/RM_Main_Unit.h"
#include "categories/CashSet_Unit.h"
#include "dayentry/CashRecord_Unit.h"
#include "dialogs/DialogPrompts.h"
#include "dialogs/Help_Unit.h"
#include "dialogs/InputPW_Unit.h"
#include "dialogs/MsgShow_Unit.h"
#include "dialogs/mrYesNo_Unit.h"
#include "ledgers/KeyPW_Unit.h"
#include "ledgers/LedgerDirectory.h"
#include "ledgers/NewUser_Unit.h"
#include "ledgers/PasswordChange_Unit.h"
#include "ledgers/SelectUser_Unit.h"
#include "ledgers/SelectYear_Unit.h"
#include "recurring/FirmCash_Unit.h"
#include "search/Find_Unit.h"
#include "statistics/Month_Unit.h"
#include "statistics/Year_Unit.h"
#include "store/DataFileSaved_Unit.h"
#include "store/Database.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QSpinBox>
#include <vector>

Program::Program(const QString &programDir, std::unique_ptr<Prompts> prompts)
    : ProgramDir(QDir::cleanPath(programDir))
    , m_db(std::make_unique<Database>(QDir(programDir).filePath(QStringLiteral("CDB.dat"))))
    , m_prompts(std::move(prompts))
{
    QDir().mkpath(ProgramDir);
    m_directory = std::make_unique<LedgerDirectory>(userInfoPath());
    // Hooked up before any screen exists, so an upgrade started by the first query already shows
    // its window.
    showUpgradeProgress();
    // The bytes booksChanged compares against when the program ends.
    m_userInfoAtStart = readUserInfo();
    // Created after the directory and before the screens, which receive this Program and may use
    // prompts.
    if (!m_prompts)
        m_prompts = std::make_unique<DialogPrompts>(*this);
    createScreens();
}

void Program::showUpgradeProgress()
{
    // Bringing the books of an older version up to date can take seconds on decades of
    // entries; a window says so instead of a program that seems not to start.
    auto dialog = std::make_shared<std::unique_ptr<QProgressDialog>>();
    // The shared slot lets every copy of the callback use one window; it is made only on the first
    // call, so books needing no upgrade never show it.
    m_db->setUpgradeProgress([dialog](qint64 done, qint64 total) {
        if (!*dialog) {
            *dialog = std::make_unique<QProgressDialog>();
            (*dialog)->setWindowTitle(QStringLiteral("青禾理財簿"));
            (*dialog)->setLabelText(QStringLiteral("正在更新資料檔，請稍候…"));
            (*dialog)->setCancelButton(nullptr);
            (*dialog)->setWindowModality(Qt::ApplicationModal);
            (*dialog)->setMinimumDuration(0);
            (*dialog)->setRange(0, 1000);
        }
        (*dialog)->setValue(total > 0 ? int(done * 1000 / total) : 1000);
        QCoreApplication::processEvents();
        // Resetting the slot destroys the window once the count reaches its total; a later call
        // would build a new one.
        if (done >= total)
            dialog->reset();
    });
}

Program::~Program()
{
    // Screens go in the reverse order of their creation.
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it)
        delete *it;
    m_screens.clear();
    m_autoBackupWindow.reset();
    // The database closes only after every screen is gone.
    m_db->close();
}

void Program::createScreens()
{
    // Each screen is recorded in m_screens, which endProgram hides and the destructor deletes, and
    // is returned with its own type.
    auto add = [this](auto *screen) {
        m_screens.push_back(screen);
        return screen;
    };
    SelectUser_Form = add(new TSelectUser_Form(*this));
    RM_Main_Form = add(new TRM_Main_Form(*this));
    SelectYear_Form = add(new TSelectYear_Form(*this));
    KeyPW_Form = add(new TKeyPW_Form(*this));
    NewUser_Form = add(new TNewUser_Form(*this));
    CashSet_Form = add(new TCashSet_Form(*this));
    CashRecord_Form = add(new TCashRecord_Form(*this));
    Month_Form = add(new TMonth_Form(*this));
    Year_Form = add(new TYear_Form(*this));
    Year_Month_Form = add(new TYear_Month_Form(*this));
    PasswordChange = add(new TPasswordChange(*this));
    DataFileSaved_Form = add(new TDataFileSaved_Form(*this));
    FirmCash_Form = add(new TFirmCash_Form(*this));
    CashDetail_Form = add(new TCashDetail_Form(*this));
    MsgShow_Form = add(new TMsgShow_Form(*this));
    InputPW_Form = add(new TInputPW_Form(*this));
    mrYesNo_Form = add(new TmrYesNo_Form(*this));
    Help_Form = add(new THelp_Form(*this));
    Find_Form = add(new TFind_Form(*this));
}

QString Program::userInfoPath() const
{
    return filePath(QStringLiteral("UserInfo"));
}

QString Program::filePath(const QString &name) const
{
    return QDir(ProgramDir).filePath(name);
}

QString Program::currentLedger() const
{
    // Reads the calendar screen, so it needs createScreens to have run.
    return RM_Main_Form->User_Label->text();
}

bool Program::loggedIn() const
{
    return currentLedger() != QStringLiteral("訪客");
}

int Program::currentYear() const
{
    return RM_Main_Form->Year_Label->value();
}

int Program::currentMonth() const
{
    QString text = RM_Main_Form->M_Label->text();
    // "3月" becomes 3; text without digits gives 0.
    return text.remove(QStringLiteral("月")).toInt();
}

bool Program::guarded(const std::function<void()> &work)
{
    // Only std::exception is caught and shown; anything else still propagates.
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        m_prompts->error(QString::fromUtf8(e.what()));
    }
    return false;
}

QByteArray Program::readUserInfo() const
{
    // A missing file and an empty one hold the same: no ledgers.
    QFile file(userInfoPath());
    // A missing file gives an empty array, equal to an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool Program::booksChanged() const
{
    // Changed when the database counted any change or UserInfo's bytes differ from those read at
    // start.
    return m_db->changeCount() > 0 || readUserInfo() != m_userInfoAtStart;
}

void Program::endProgram()
{
    // A second call does nothing, so the copy is made and quit is requested at most once.
    if (m_ended)
        return;
    m_ended = true;
    // Taken before the database closes and the screens hide.
    const bool changed = booksChanged();
    m_db->close();
    for (QWidget *screen : m_screens)
        screen->hide();
    if (changed)
        backUpBeforeEnding();
    // Without an application object, as in tests, there is no event loop to quit.
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

void Program::backUpBeforeEnding()
{
    // The disk-space function set on Program replaces the default; the window is made on the first
    // copy and kept.
    AutoBackup backup(ProgramDir);
    backup.diskSpace = diskSpace;
    if (!m_autoBackupWindow)
        m_autoBackupWindow = std::make_unique<AutoBackupWindow>();
    // clock names the copy; a successful copy shows no message.
    const AutoBackup::Result result = m_autoBackupWindow->run(backup, clock());
    // However the copy went, the program still ends; a skipped or failed one says so once.
    if (result.outcome == AutoBackup::Result::Outcome::Skipped)
        m_prompts->message(result.message);
    else if (result.outcome == AutoBackup::Result::Outcome::Failed)
        m_prompts->error(result.message);
}
