#pragma once

#include <QObject>
#include <functional>

class Program;
class QAction;
class QWidget;
class UndoListWindow;

// 復原 and 重做 of the current ledger's history on one window: two actions with their
// shortcuts (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z), named after the step they would undo or redo,
// that ask before undoing a step of more than one day and refresh the window after.
class UndoCommands : public QObject
{
    Q_OBJECT
public:
    // refresh: shows the books as they are now (the window's own reload), told what was done
    // ("已復原：…"), empty when nothing was.
    UndoCommands(Program &program, QWidget *window, std::function<void(const QString &)> refresh);
    // Asked first; false keeps everything as it is (the window has an edit of its own open).
    void setBeforeRun(std::function<bool()> check) { m_before = std::move(check); }

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    // 復原紀錄…: the list of the last steps, to undo back to a chosen one.
    QAction *listAction() const { return m_list; }
    UndoListWindow *listWindow() const { return m_listWindow; }

    // Names the actions after the current ledger's next steps (or disables them).
    void update();
    void undo();
    void redo();
    void showList();

    // Ctrl+Z in a text field with typing of its own to undo stays with the field; without
    // it the window's 復原 runs.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's text fields (also those inside combo and spin boxes) hand the keys on.
    void watchTextFields();
    void run(bool undo);

    Program &m_program;
    QWidget *m_window;
    std::function<void(const QString &)> m_refresh;
    std::function<bool()> m_before;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_list = nullptr;
    UndoListWindow *m_listWindow = nullptr;
};
