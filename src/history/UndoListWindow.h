#pragma once

#include "ui/GradientWindow.h"

#include <functional>

class Program;
class QLabel;
class QPushButton;
class QTreeWidget;

// 復原紀錄: the ledger's last steps, newest first, with when each was made; undoes back to
// the chosen one (it and every later step) in one go.
class UndoListWindow : public GradientWindow
{
    Q_OBJECT
public:
    // undone: tells the window that opened this one what was done ("已復原：…").
    UndoListWindow(Program &program, QWidget *owner, std::function<void(const QString &)> undone);

    void FormActivate() override;
    // Undoes back to the selected step, after asking.
    void Button1Click();

    QLabel *Label1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *Button1 = nullptr; // 復原到此步
    QPushButton *Button2 = nullptr; // 關閉

private:
    Program &m_program;
    std::function<void(const QString &)> m_undone;
};
