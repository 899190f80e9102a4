/*
 * Implements the Prompts interface with real windows. Warnings, confirmations and the ledger
 * password go through forms owned by Program. Yes/no questions, messages, errors, text reports and
 * file choices use Qt dialogs, most of them parented to the active window. The make* helpers build
 * the question box, the text window and the save dialog without showing them, and the methods here
 * only call exec on what they return.
 */
#include "dialogs/DialogPrompts.h"

#include "app/Program.h"
#include "dialogs/InputPW_Unit.h"
#include "dialogs/MsgShow_Unit.h"
#include "dialogs/mrYesNo_Unit.h"
#include "ui/GradientWindow.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The standard message boxes carry the program's title as their caption.
QString applicationTitle()
{
    return QStringLiteral("青禾理財簿");
}
} // namespace

DialogPrompts::DialogPrompts(Program &program)
    : m_program(program)
{ }

void DialogPrompts::warning(const QString &text)
{
    // Warnings use the program's own message form rather than a QMessageBox, unlike message and
    // error below.
    m_program.MsgShow_Form->showMessage(text);
}

bool DialogPrompts::confirm(const QString &question)
{
    return m_program.mrYesNo_Form->ask(question);
}

std::unique_ptr<QMessageBox> makeQuestionBox(QWidget *parent, const QString &question)
{
    // Yes is the default button, so pressing Enter answers yes.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, applicationTitle(), question,
        QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

bool DialogPrompts::askYesNo(const QString &question)
{
    // The box is a temporary that lives until exec returns and is destroyed at the end of the
    // statement; only a Yes press gives true, and closing the box counts as no.
    return makeQuestionBox(QApplication::activeWindow(), question)->exec() == QMessageBox::Yes;
}

std::optional<QString> DialogPrompts::askLedgerPassword()
{
    return m_program.InputPW_Form->ask();
}

void DialogPrompts::message(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), applicationTitle(), text);
}

void DialogPrompts::error(const QString &text)
{
    QMessageBox::critical(QApplication::activeWindow(), applicationTitle(), text);
}

std::unique_ptr<QDialog> makeTextDialog(
    QWidget *parent, const QString &caption, const QString &text)
{
    // The layout is created on the dialog, and each widget added to it is reparented to the
    // dialog, so the unique_ptr owns the whole window.
    std::unique_ptr<QDialog> dialog = std::make_unique<GradientDialog>(parent);
    dialog->setWindowTitle(caption);
    auto *layout = new QVBoxLayout(dialog.get());
    // Read-only but selectable, so the user can copy a line of the report.
    auto *view = new QPlainTextEdit(text);
    view->setObjectName(QStringLiteral("TextView"));
    view->setReadOnly(true);
    view->setAccessibleName(caption);
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // The standard OK button keeps its role and only gets the program's own label.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("確定"));
    // Accepting ends exec; no reject connection is needed because the only button is OK.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    layout->addWidget(buttons);
    dialog->resize(620, 460);
    return dialog;
}

void DialogPrompts::showText(const QString &caption, const QString &text)
{
    makeTextDialog(QApplication::activeWindow(), caption, text)->exec();
}

void DialogPrompts::alert(const QString &caption, const QString &text)
{
    // No parent and a caller-given caption: unlike message and error, this box is tied to no
    // window and does not carry the program title.
    QMessageBox::warning(nullptr, caption, text);
}

std::unique_ptr<QFileDialog> makeSaveFileDialog(QWidget *parent, const QString &caption,
    const QString &suggestedPath, const QString &filter, const QString &defaultSuffix)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, suggestedPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog adds the suffix itself, so its question about replacing a file is asked
    // about the name that is really written.
    dialog->setDefaultSuffix(defaultSuffix);
    // Asking before replacing an existing file is turned on explicitly.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

QString DialogPrompts::saveFileName(const QString &caption, const QString &suggestedPath,
    const QString &filter, const QString &defaultSuffix)
{
    const auto dialog = makeSaveFileDialog(
        QApplication::activeWindow(), caption, suggestedPath, filter, defaultSuffix);
    // A cancel, or an accept with nothing selected, returns the empty string, which is the result
    // that means no choice.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

QString DialogPrompts::openFileName(
    const QString &caption, const QString &directory, const QString &filter)
{
    // The static Qt dialog returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(nullptr, caption, directory, filter);
}

void DialogPrompts::preview(Report &report)
{
    // Passes itself, so the preview's own questions and file choices go through these same
    // dialogs.
    showReportPreview(report, *this);
}
