/*
 * Implements the scripted Prompts. Each question or dialog request is logged first, then answered
 * from the front of its deque, or with a default once the script runs out. confirm and askYesNo
 * log to different lists but draw from the same confirmAnswers, so a test scripts both in the
 * order they are asked.
 */
#include "support/ScriptedPrompts.h"

#include <QFileInfo>

bool ScriptedPrompts::confirm(const QString &question)
{
    questions << question;
    if (confirmAnswers.empty())
        return defaultConfirm;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

bool ScriptedPrompts::askYesNo(const QString &question)
{
    yesNoQuestions << question;
    if (confirmAnswers.empty())
        return defaultConfirm;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompts::askLedgerPassword()
{
    // An empty script answers as a cancelled password question.
    if (passwordAnswers.empty())
        return std::nullopt;
    auto answer = passwordAnswers.front();
    passwordAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::saveFileName(const QString &caption, const QString &suggestedPath,
    const QString &filter, const QString &defaultSuffix)
{
    saveRequests << caption + QLatin1Char('|') + suggestedPath + QLatin1Char('|') + filter;
    saveSuffixes << defaultSuffix;
    // With no scripted path, the dialog counts as cancelled, but the request is still recorded.
    if (savePaths.empty())
        return {};
    QString path = savePaths.front();
    savePaths.pop_front();
    // For example, "out" with suffix "xlsx" becomes "out.xlsx", while "out.pdf" and an empty path
    // stay as they are.
    if (!path.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + defaultSuffix;
    return path;
}

QString ScriptedPrompts::openFileName(
    const QString &caption, const QString &directory, const QString &filter)
{
    openRequests << caption + QLatin1Char('|') + directory + QLatin1Char('|') + filter;
    if (openPaths.empty())
        return {};
    const QString path = openPaths.front();
    openPaths.pop_front();
    return path;
}

void ScriptedPrompts::preview(Report &report)
{
    ++previews;
    if (onPreview)
        onPreview(report);
}

// Clears only what was shown; scripted answers, defaultConfirm and onPreview stay.
void ScriptedPrompts::clearLog()
{
    warnings.clear();
    questions.clear();
    messages.clear();
    errors.clear();
    alerts.clear();
    texts.clear();
    saveRequests.clear();
    saveSuffixes.clear();
    openRequests.clear();
    previews = 0;
}
