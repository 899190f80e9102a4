/*
 * Decides at start-up whether the data folder's CDB.dat may be opened as it is. run first finishes
 * a conversion that was cut off, then looks at the file's kind: an old Jet file is converted in
 * place once the user agrees, a newer Access file is refused, and anything else is left for the
 * database to open. The Outcome says whether to open the books (Open) or stop (Declined, Failed);
 * convert shows the progress, then either a cancel or error message or the report.
 */
#include "app/StartupConversion.h"

#include "app/ConversionCommand.h"
#include "app/ConversionProgressDialog.h"
#include "ui/Prompts.h"

#include <QDir>
#include <exception>
#include <memory>

namespace {
QString nothingChanged()
{
    return QStringLiteral("帳本沒有轉換，所有檔案都保持原樣。程式將結束。");
}
} // namespace

StartupConversion::StartupConversion(const QString &dataDir, Prompts &prompts)
    : m_dataDir(dataDir)
    , m_prompts(prompts)
{ }

StartupConversion::Outcome StartupConversion::run()
{
    // Before anything looks at CDB.dat: a conversion cut off between its renames would
    // otherwise leave no CDB.dat, and an empty one would be created in its place.
    try {
        const QString note = JetConversion::finishInterrupted(m_dataDir);
        // A non-empty note means an interrupted conversion was completed, and the user is told.
        if (!note.isEmpty())
            m_prompts.message(note);
    } catch (const std::exception &e) {
        // CDB.dat is still missing: going on would create an empty one beside the books.
        m_prompts.error(QString::fromUtf8(e.what()) + QStringLiteral("\n\n程式將結束。"));
        return Outcome::Failed;
    }

    const QString path = QDir(m_dataDir).filePath(QStringLiteral("CDB.dat"));
    // The kind is named in the switch so the Ace branch can hand it to refusal.
    switch (const JetConversion::FileKind kind = JetConversion::detect(path)) {
    case JetConversion::FileKind::Jet3:
    case JetConversion::FileKind::Jet4:
        if (!m_prompts.askYesNo(QStringLiteral("此資料檔是舊版程式的格式，要轉換成新格式嗎？"
                                               "原檔會保留為 CDB.dat.jet。"))) {
            m_prompts.message(nothingChanged());
            // Declined leaves CDB.dat untouched; the message tells the user the program ends.
            return Outcome::Declined;
        }
        return convert();
    case JetConversion::FileKind::Ace:
        m_prompts.error(
            ConversionCommand::refusal(kind, path) + QStringLiteral("\n\n") + nothingChanged());
        return Outcome::Failed;
    case JetConversion::FileKind::Missing:
    case JetConversion::FileKind::Unreadable:
    case JetConversion::FileKind::NotJet:
        // Our own file, a new folder, or a damaged file the database itself reports on.
        break;
    }
    return Outcome::Open;
}

StartupConversion::Outcome StartupConversion::convert()
{
    bool cancelled = false;
    JetConversion::Result result;
    {
        std::unique_ptr<ConversionProgressDialog> dialog;
        // A progress set from outside is used as is; otherwise the dialog lives only in this block
        // and closes before any message appears.
        JetConversion::Progress shown = progress;
        if (!shown) {
            dialog = std::make_unique<ConversionProgressDialog>();
            shown = [&dialog](qint64 done, qint64 total) { return dialog->step(done, total); };
        }
        result = JetConversion::convertInPlace(m_dataDir, [&](qint64 done, qint64 total) {
            // cancelled keeps the callback's last answer, so stopping by 取消 reads as a cancel, not
            // an error.
            cancelled = !shown(done, total);
            return !cancelled;
        });
    }
    if (!result.verified) {
        if (cancelled)
            m_prompts.message(QStringLiteral("轉換已取消。") + nothingChanged());
        else
            m_prompts.error(result.message + QStringLiteral("\n\n") + nothingChanged());
        return Outcome::Failed;
    }
    QString text = QStringLiteral("舊版帳本已轉換成新格式，並逐筆核對無誤。\n");
    // keptAs names where the old file was kept; when empty, that line is left out of the report.
    if (!result.keptAs.isEmpty())
        text += QStringLiteral("原檔保留為：%1\n").arg(QDir::toNativeSeparators(result.keptAs));
    if (!result.reportPath.isEmpty())
        text += QStringLiteral("這份報告也存成：%1\n")
                    .arg(QDir::toNativeSeparators(result.reportPath));
    m_prompts.showText(QStringLiteral("轉換完成"), text + QStringLiteral("\n") + result.report);
    return Outcome::Open;
}
