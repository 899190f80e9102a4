/*
 * Runs the ledger selection window. A combo box lists the ledger names read from the program's
 * directory, and buttons open, create, delete or re-password the chosen ledger, convert old books,
 * or cancel. Every action goes through the shared Program object, which holds the other windows
 * (main calendar, password prompt, new-ledger and password-change forms), the database, the
 * directory and the prompts. Opening a ledger hands over to the new-ledger form or the password
 * form, or logs in straight away, and each of these hides this window. Cancel returns to the
 * ledger kept in PreviousLedgerName when one is logged in, and otherwise ends the program.
 */
#include "ledgers/SelectUser_Unit.h"

#include "app/OpenOldBooks.h"
#include "app/Program.h"
#include "calendar/RM_Main_Unit.h"
#include "dialogs/FormHelpers.h"
#include "ledgers/KeyPW_Unit.h"
#include "ledgers/LedgerAdmin.h"
#include "ledgers/LedgerDirectory.h"
#include "ledgers/NewUser_Unit.h"
#include "ledgers/PasswordChange_Unit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {
// The placeholder text of the box. Button1Click treats it as no choice at all, and it is put back
// after a deletion and at the start of each switch.
const QString PleaseChoose = QStringLiteral("請選擇");
// Shown as the user name in the main window once the ledger that was logged in has been deleted.
const QString Guest = QStringLiteral("訪客");

// Builds one button of the lower row with its object name, caption, font and absolute geometry. An
// invalid colour, as in the default-constructed QColor passed for OK and Cancel, leaves the
// palette as it is.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
    const QColor &colour, bool bold, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    QFont font = formFont(14, bold ? QFont::Bold : -1);
    button->setFont(font);
    if (colour.isValid()) {
        // Only the enabled states are coloured, so a disabled button still looks disabled.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, colour);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
        button->setPalette(palette);
    }
    return button;
}
} // namespace

TSelectUser_Form::TSelectUser_Form(Program &program)
    : m_program(program)
{
    setObjectName(QStringLiteral("SelectUser_Form"));
    setWindowTitle(QStringLiteral("請選擇帳本"));
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // The size is fixed because every child below is placed with absolute geometry, which would
    // not follow a resize.
    setFixedSize(460, 132);

    Label1 = new QLabel(QStringLiteral("帳本:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(formFont(21, QFont::Bold));
    Label1->setGeometry(20, 20, 70, 32);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The box is editable so that a new ledger name can be typed. NoInsert keeps typed text out of
    // the list, and with no completer a listed name is never filled in while the user types.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setFont(formFont(16));
    ComboBox1->setGeometry(92, 20, 348, 32);
    ComboBox1->setEditText(PleaseChoose);
    Label1->setBuddy(ComboBox1);

    // All five buttons share one row at y 78 with height 34; only the x positions and widths
    // differ.
    const int y = 78, h = 34;
    Button4 = makeButton(
        this, "Button4", QStringLiteral("刪除帳本"), QColor(Qt::red), false, { 20, y, 80, h });
    Button3 = makeButton(this, "Button3", QStringLiteral("新增帳本"), QColor(Qt::darkGreen), false,
        { 105, y, 80, h });
    btn_pw = makeButton(
        this, "btn_pw", QStringLiteral("變更密碼"), QColor(0, 0, 128), false, { 190, y, 80, h });
    Button1 = makeButton(this, "Button1", QStringLiteral("確定"), {}, true, { 280, y, 76, h });
    Button2 = makeButton(this, "Button2", QStringLiteral("取消"), {}, true, { 364, y, 76, h });
    // Delete and change password start disabled. ComboBox1Change turns them on only while the box
    // shows a listed ledger.
    Button4->setEnabled(false);
    btn_pw->setEnabled(false);

    // A quiet link in the free strip under the box: rarely needed, once per old user.
    OldBooks = new QPushButton(QStringLiteral("開啟舊版帳本…"), this);
    OldBooks->setObjectName(QStringLiteral("OldBooks"));
    OldBooks->setFlat(true);
    OldBooks->setCursor(Qt::PointingHandCursor);
    OldBooks->setFont(formFont(12));
    OldBooks->setStyleSheet(QStringLiteral(
        "QPushButton { color: #000080; text-decoration: underline; border: none; padding: 0; }"
        "QPushButton:focus { outline: 1px dotted #000080; }"));
    OldBooks->setToolTip(QStringLiteral("把舊版程式的 CDB.dat 轉換成新安裝的帳本（Ctrl+O）"));
    OldBooks->setAccessibleName(QStringLiteral("開啟舊版帳本"));
    OldBooks->setAutoDefault(false);
    OldBooks->setGeometry(92, 54, 120, 22);
    // The platform's Open key sequence reaches the same slot as the link from anywhere in the
    // window.
    auto *openShortcut = new QShortcut(QKeySequence::Open, this);
    connect(openShortcut, &QShortcut::activated, this, &TSelectUser_Form::OldBooksClick);

    // Tab runs through the button row from left to right. The link comes last even though it sits
    // above the buttons.
    setTabOrder(ComboBox1, Button4);
    setTabOrder(Button4, Button3);
    setTabOrder(Button3, btn_pw);
    setTabOrder(btn_pw, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, OldBooks);
    EnterMovesFocus::install(ComboBox1);
    enterPressesButtons(this);

    // Only the user's edits and picks count as a change; texts the program puts into the
    // box leave the buttons as they are.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox1Change(); });
    // A pick from the list also moves focus to the next control in the tab order, but only when
    // the box really shows that listed item.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        ComboBox1Change();
        if (boxHoldsListedItem())
            focusNextChild();
    });
    connect(Button1, &QPushButton::clicked, this, &TSelectUser_Form::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSelectUser_Form::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSelectUser_Form::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TSelectUser_Form::Button4Click);
    connect(btn_pw, &QPushButton::clicked, this, &TSelectUser_Form::btn_pwClick);
    connect(OldBooks, &QPushButton::clicked, this, &TSelectUser_Form::OldBooksClick);
}

// The list is reloaded only when the conversion reports success, so the converted ledgers appear
// straight away.
void TSelectUser_Form::OldBooksClick()
{
    if (OpenOldBooks(m_program).run())
        FormActivate();
}

void TSelectUser_Form::FormActivate()
{
    // The list is read afresh; the typed text stays.
    const QString text = ComboBox1->currentText();
    // A list that cannot be read stays empty.
    QStringList names;
    QString unreadable;
    // names and unreadable are filled only inside the callback. If it does not finish, they keep
    // their empty values, which the code below treats as an empty list and no notice.
    refreshOnActivation(m_program.prompts(), [&] {
        names = m_program.directory().ListLedgerNames();
        unreadable = m_program.directory().unreadableRecordsNotice();
    });
    // Records whose names cannot be read are left out of the list; the user hears of them
    // once, not at every showing.
    if (!unreadable.isEmpty() && unreadable != m_unreadableNotice)
        m_program.prompts().warning(unreadable);
    // The notice is stored even when it is empty, so a notice that goes away and later comes back
    // is shown again.
    m_unreadableNotice = unreadable;
    {
        // Signals are blocked while the list is rebuilt, so clearing and refilling run no change
        // handlers. Setting index -1 and then the edit text puts back the text the user had
        // before.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(names);
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(text);
    }
    // Without a selected index, the password button has no listed ledger to act on.
    if (ComboBox1->currentIndex() < 0)
        btn_pw->setEnabled(false);
}

// Keeps the ledger that was open for Button2Click, puts the placeholder back in the box and shows
// the window.
void TSelectUser_Form::beginSwitch(const QString &previousLedger)
{
    PreviousLedgerName = previousLedger;
    ComboBox1->setEditText(PleaseChoose);
    showCentred();
}

bool TSelectUser_Form::boxHoldsListedItem() const
{
    const int index = ComboBox1->currentIndex();
    // Both the index and the text are compared, so text typed over an earlier pick does not count.
    // For example, pick "家用" and then type "2": the text "家用2" no longer equals the item text, so
    // the result is false.
    return index >= 0 && ComboBox1->itemText(index) == ComboBox1->currentText();
}

void TSelectUser_Form::ComboBox1Change()
{
    // An empty box never counts as listed, even if the list happens to hold an empty name.
    const bool listed = !ComboBox1->currentText().isEmpty() && boxHoldsListedItem();
    Button4->setEnabled(listed);
    btn_pw->setEnabled(listed);
}

void TSelectUser_Form::Button1Click()
{
    const QString name = ComboBox1->currentText();
    // The placeholder means no choice was made. After that the directory decides: an unknown name
    // opens the new-ledger form with the name filled in, a ledger with a password goes to the
    // password form, and a ledger without one logs in at once.
    if (name == PleaseChoose)
        return;
    m_program.guarded([&] {
        const LedgerLookup found = m_program.directory().FindLedger(name);
        if (!found.found) {
            openNewLedger(name);
        } else if (!found.passwordEmpty) {
            m_program.KeyPW_Form->showCentred();
            hide();
        } else {
            directLogin(name);
        }
    });
}

void TSelectUser_Form::directLogin(const QString &name)
{
    // The ledger is looked up again for its flags. When yearEmpty is set, the month label shows
    // the current month, for example "7月" in July.
    const LedgerLookup found = m_program.directory().FindLedger(name);
    m_program.RM_Main_Form->User_Label->setText(name);
    if (found.yearEmpty)
        m_program.RM_Main_Form->M_Label->setText(
            QStringLiteral("%1月").arg(QDate::currentDate().month()));
    hide();
    m_program.RM_Main_Form->showCentred();
    // The default day page is read only after the main window has been shown for this ledger.
    loadDefaultDayPage(name);
}

void TSelectUser_Form::loadDefaultDayPage(const QString &name)
{
    m_program.guarded([&] {
        LedgerAdmin admin(m_program.db(), m_program.directory());
        // A ledger with no default page leaves DefaultDayPage as it was.
        if (const auto page = admin.defaultDayPage(name))
            m_program.DefaultDayPage = *page;
    });
}

void TSelectUser_Form::Button2Click()
{
    // Cancel undoes a switch when a ledger is still logged in. With no ledger logged in, it ends
    // the program.
    if (m_program.loggedIn()) {
        // A switch was cancelled: the ledger that was open stays logged in.
        hide();
        ComboBox1->setEditText(PreviousLedgerName);
        m_program.RM_Main_Form->User_Label->setText(PreviousLedgerName);
        m_program.RM_Main_Form->showCentred();
        return;
    }
    m_program.endProgram();
}

void TSelectUser_Form::Button3Click()
{
    // An empty name leaves the new-ledger form's name field empty.
    openNewLedger(QString());
}

void TSelectUser_Form::openNewLedger(const QString &name)
{
    // Passwords typed there before (and then cancelled) are never shown to the next person.
    m_program.NewUser_Form->Edit1->setText(name);
    m_program.NewUser_Form->Edit2->clear();
    m_program.NewUser_Form->Edit3->clear();
    m_program.NewUser_Form->showCentred();
    hide();
}

void TSelectUser_Form::btn_pwClick()
{
    // The password-change form is shown on top, and this window stays visible.
    m_program.PasswordChange->showCentred();
}

void TSelectUser_Form::Button4Click()
{
    // The password is asked for before anything else. Cancelling the prompt gives no value and
    // ends the action here.
    const auto password = m_program.prompts().askLedgerPassword();
    if (!password)
        return;
    const QString name = ComboBox1->currentText();
    m_program.guarded([&] {
        LedgerAdmin admin(m_program.db(), m_program.directory());
        // removeLedger asks for confirmation through the callback, with the warning that all old
        // data goes too. Its result tells whether the password matched and whether the ledger was
        // removed.
        const RemoveLedgerResult result = admin.removeLedger(name, *password, [this] {
            return m_program.prompts().confirm(
                QStringLiteral("帳本一旦刪除，會連原舊有資料一併清除！"));
        });
        if (result == RemoveLedgerResult::NoMatch) {
            m_program.prompts().warning(QStringLiteral("密碼錯誤，請重新確認！"));
            return;
        }
        // Any result other than Removed or NoMatch leaves the form unchanged and shows no message.
        if (result != RemoveLedgerResult::Removed)
            return;
        // The ledger left open behind a switch is gone too: nobody is logged in any more.
        if (m_program.loggedIn() && name == m_program.currentLedger()) {
            m_program.RM_Main_Form->User_Label->setText(Guest);
            PreviousLedgerName.clear();
        }
        // The entry is dropped from the list without reading the directory again. MatchExactly
        // keeps a longer name that only contains this one from being removed instead.
        const int index = ComboBox1->findText(name, Qt::MatchExactly);
        if (index >= 0)
            ComboBox1->removeItem(index);
        // The box goes back to the placeholder with nothing selected, so the buttons that act on a
        // listed ledger are switched off again.
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(PleaseChoose);
        Button4->setEnabled(false);
        btn_pw->setEnabled(false);
        m_program.prompts().warning(QStringLiteral("帳本及相關資料己刪除！"));
    });
}

void TSelectUser_Form::closeEvent(QCloseEvent *event)
{
    // Closing the main window is the same as 取消; the program itself ends through
    // endProgram(), which only hides the windows.
    event->ignore();
    // Once the program has ended, the close is ignored and nothing else is done.
    if (!m_program.ended())
        Button2Click();
}
