/*
 * Offers undo and redo of the logged-in ledger's history as window actions, plus a list window for
 * undoing several steps at once. The constructor builds the actions disabled. update() reads the
 * next undo and redo steps from History, then names and enables the actions after them, so it must
 * run whenever the books or the ledger change. undo() and redo() both go through run(), which
 * rereads the step, asks the optional before-check and, for undo, the step's own question, then
 * applies it and hands the result text to the refresh callback. The event filter lets text fields
 * keep Ctrl+Z only while they have typing of their own to undo.
 */
#include "history/UndoCommands.h"

#include "app/Program.h"
#include "history/History.h"
#include "history/UndoListWindow.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

UndoCommands::UndoCommands(
    Program &program, QWidget *window, std::function<void(const QString &)> refresh)
    : QObject(window)
    , m_program(program)
    , m_window(window)
    , m_refresh(std::move(refresh))
{
    m_undo = new QAction(QStringLiteral("復原"), window);
    m_undo->setObjectName(QStringLiteral("UndoAction"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = new QAction(QStringLiteral("重做"), window);
    m_redo->setObjectName(QStringLiteral("RedoAction"));
    m_redo->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    // WindowShortcut together with addAction makes both shortcuts active anywhere in this window,
    // also while a child field has focus; the list action is not added and has no shortcut.
    for (QAction *action : { m_undo, m_redo }) {
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
    }
    m_list = new QAction(QStringLiteral("復原紀錄…"), window);
    m_list->setObjectName(QStringLiteral("UndoListAction"));
    connect(m_list, &QAction::triggered, this, &UndoCommands::showList);
    connect(m_undo, &QAction::triggered, this, &UndoCommands::undo);
    connect(m_redo, &QAction::triggered, this, &UndoCommands::redo);
    // Only fields that exist at this moment are filtered; fields created later keep their own
    // handling of the keys.
    watchTextFields();
    // Both stay off until the first update() call reads the history.
    for (QAction *action : { m_undo, m_redo })
        action->setEnabled(false);
}

void UndoCommands::watchTextFields()
{
    for (QLineEdit *field : m_window->findChildren<QLineEdit *>())
        field->installEventFilter(this);
}

bool UndoCommands::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is where a focused widget claims a key that would otherwise go to a
    // shortcut; a line edit claims the undo and redo keys for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        const bool undoKey = m_undo->shortcuts().contains(pressed);
        const bool redoKey = m_redo->shortcuts().contains(pressed);
        if (field
            && ((undoKey && !field->isUndoAvailable()) || (redoKey && !field->isRedoAvailable()))) {
            // Left unaccepted, the key reaches the window's command instead of the field.
            update();
            event->ignore();
            // Returning true keeps this event from the field itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void UndoCommands::update()
{
    // Both stay empty when no one is logged in, which disables both actions.
    std::optional<HistoryStep> undo, redo;
    if (m_program.loggedIn()) {
        try {
            History history(m_program.db(), m_program.currentLedger());
            undo = history.nextUndo();
            redo = history.nextRedo();
        } catch (const std::exception &) {
            // An unreadable history leaves both commands off; the screens say why elsewhere.
        }
    }
    const auto name
        = [](QAction *action, const QString &verb, const std::optional<HistoryStep> &s) {
              // With a step whose text is 新增午餐 the undo action reads 復原：新增午餐; without a step it
              // shows just the verb and is disabled.
              const QString text = s ? QStringLiteral("%1：%2").arg(verb, s->text) : verb;
              action->setText(text);
              action->setToolTip(text);
              action->setStatusTip(text);
              action->setEnabled(s.has_value());
          };
    name(m_undo, QStringLiteral("復原"), undo);
    name(m_redo, QStringLiteral("重做"), redo);
}

void UndoCommands::showList()
{
    if (!m_listWindow) {
        // Created once and kept, so later calls show the same window; its callback reloads this
        // window and renames the actions after an undo made from the list.
        m_listWindow = new UndoListWindow(m_program, m_window, [this](const QString &done) {
            if (m_refresh)
                m_refresh(done);
            update();
        });
    }
    m_listWindow->showCentred();
    // FormActivate reloads the list each time the window is shown.
    m_listWindow->FormActivate();
}

void UndoCommands::undo()
{
    run(true);
}

void UndoCommands::redo()
{
    run(false);
}

void UndoCommands::run(bool undo)
{
    if (!m_program.loggedIn())
        return;
    std::optional<HistoryStep> step;
    // Read once so the step looked up and the step applied belong to the same ledger.
    const QString ledger = m_program.currentLedger();
    // When guarded returns false, the command ends without asking or changing anything.
    if (!m_program.guarded([&] {
            History history(m_program.db(), ledger);
            step = undo ? history.nextUndo() : history.nextRedo();
        }))
        return;
    // No step, for instance after the history changed elsewhere: the stale actions are refreshed
    // instead.
    if (!step) {
        update();
        return;
    }
    // The before-check runs only once a step is known; a refusal leaves nothing asked or changed.
    if (m_before && !m_before())
        return;
    // Only undo asks, and only when the step carries a question; write() sets one for imports that
    // touched more than one day.
    if (undo && !step->undoQuestion.isEmpty() && !m_program.prompts().confirm(step->undoQuestion))
        return;
    // Stays empty when undo or redo throws, so refresh is told nothing was done but still reloads
    // the window.
    QString done;
    try {
        History history(m_program.db(), ledger);
        undo ? history.undo() : history.redo();
        done = QStringLiteral("%1：%2").arg(
            undo ? QStringLiteral("已復原") : QStringLiteral("已重做"), step->text);
    } catch (const HistoryConflict &e) {
        m_program.prompts().warning(e.message());
    } catch (const std::exception &e) {
        m_program.prompts().error(QString::fromUtf8(e.what()));
    }
    if (m_refresh)
        m_refresh(done);
    update();
}
