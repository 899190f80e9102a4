/*
 * Lists the current ledger's history steps in the order History::steps gives them, and undoes back
 * to a chosen step. Rows for steps not yet undone carry the step id under IdRole. Undone steps are
 * greyed and carry no id, so the selection handler and Button1Click both treat a row without an id
 * as not choosable. Button1Click counts the steps it will take back, asks, calls undoThrough,
 * reloads the list and reports to its opener through the undone callback.
 */
#include "history/UndoListWindow.h"

#include "app/Program.h"
#include "history/History.h"
#include "ui/Prompts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Item data role holding a step id; set only on rows whose step can still be undone.
constexpr int IdRole = Qt::UserRole + 1;
}

UndoListWindow::UndoListWindow(
    Program &program, QWidget *owner, std::function<void(const QString &)> undone)
    : GradientWindow(owner)
    , m_program(program)
    , m_undone(std::move(undone))
{
    setObjectName(QStringLiteral("UndoListWindow"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("復原紀錄"));
    m_minimiseApplication = false;
    setFixedSize(520, 360);

    Label1 = new QLabel(QStringLiteral("最近的變更（最新的在最上面）："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 8, 500, 20);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(10, 30, 500, 284);
    ListView1->setHeaderLabels({ QStringLiteral("時間"), QStringLiteral("變更") });
    ListView1->setRootIsDecorated(false);
    ListView1->header()->resizeSection(0, 130);
    ListView1->setAccessibleName(QStringLiteral("最近的變更"));
    Label1->setBuddy(ListView1);
    Button1 = new QPushButton(QStringLiteral("復原到此步"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(300, 322, 100, 28);
    Button2 = new QPushButton(QStringLiteral("關閉"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(410, 322, 100, 28);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Closing only hides the window; UndoCommands keeps the object and shows it again.
    connect(Button2, &QPushButton::clicked, this, &QWidget::hide);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QTreeWidgetItem *item = ListView1->currentItem();
        // Enabled only for a row that carries an id, so an undone step or an empty selection
        // leaves the button off.
        Button1->setEnabled(item && item->data(0, IdRole).isValid());
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Button1Click(); });
}

void UndoListWindow::FormActivate()
{
    // The reload is handed to refreshOnActivation together with the program's prompts.
    refreshOnActivation(m_program.prompts(), [this] {
        ListView1->clear();
        // Starts off on every reload, since clear() leaves nothing selected.
        Button1->setEnabled(false);
        // Logged out: the list stays empty.
        if (!m_program.loggedIn())
            return;
        for (const HistoryStep &step : History(m_program.db(), m_program.currentLedger()).steps()) {
            auto *item = new QTreeWidgetItem(ListView1);
            item->setText(0, step.when.toString(QStringLiteral("yyyy/M/d HH:mm")));
            // Steps already undone stay listed (重做 brings them back) but cannot be chosen.
            item->setText(1, step.undone ? step.text + QStringLiteral("（已復原）") : step.text);
            if (step.undone)
                item->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
            else
                item->setData(0, IdRole, step.id);
        }
    });
}

void UndoListWindow::Button1Click()
{
    const QTreeWidgetItem *item = ListView1->currentItem();
    // Repeats the enable check, since a double click reaches here whatever the button's state.
    if (!item || !item->data(0, IdRole).isValid() || !m_program.loggedIn())
        return;
    const qint64 id = item->data(0, IdRole).toLongLong();
    int count = 0;
    // Counts the choosable rows whose id is not below the chosen one; with ids 12, 11 and 10
    // listed and 11 chosen, count is 2. The number only feeds the question and the result text.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QVariant stepId = ListView1->topLevelItem(i)->data(0, IdRole);
        if (stepId.isValid() && stepId.toLongLong() >= id)
            ++count;
    }
    if (!m_program.prompts().confirm(
            QStringLiteral("將復原 %1 個步驟（到「%2」為止），確定要復原嗎？")
                .arg(count)
                .arg(item->text(1))))
        return;
    QString done;
    try {
        History(m_program.db(), m_program.currentLedger()).undoThrough(id);
        // Set only on success; a conflict or error leaves it empty.
        done = QStringLiteral("已復原 %1 個步驟").arg(count);
    } catch (const HistoryConflict &e) {
        m_program.prompts().warning(e.message());
    } catch (const std::exception &e) {
        m_program.prompts().error(QString::fromUtf8(e.what()));
    }
    // Reloaded in every case so the list matches the history after success or failure; the
    // opener's callback then runs, with an empty text when nothing was undone.
    FormActivate();
    if (m_undone)
        m_undone(done);
}
