#include "app/ConversionCommand.h"

#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ConversionCommand {

QString refusal(JetConversion::FileKind kind, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (kind) {
    case JetConversion::FileKind::Missing:
        return QStringLiteral("找不到檔案 %1。").arg(shown);
    case JetConversion::FileKind::Unreadable:
        return QStringLiteral("無法讀取 %1：檔案打不開或太短，不是完整的資料檔。").arg(shown);
    case JetConversion::FileKind::NotJet:
        return QStringLiteral("%1 不是舊版程式的資料檔（Access 97／2000 格式），無法轉換。")
            .arg(shown);
    case JetConversion::FileKind::Ace:
        return QStringLiteral("%1 是新版 Access 的格式，本程式無法轉換；"
                              "只有舊版程式的資料檔（Access 97／2000 格式）可以轉換。")
            .arg(shown);
    case JetConversion::FileKind::Jet3:
    case JetConversion::FileKind::Jet4:
        break;
    }
    return {};
}

namespace {

const QString userInfoName = QStringLiteral("UserInfo");

// One line per tenth: readable in a terminal and in a log alike.
JetConversion::Progress progressLines(QTextStream &err)
{
    return [&err, shown = -1](qint64 done, qint64 total) mutable {
        const int percent = total > 0 ? int(std::min<qint64>(done * 100 / total, 100)) : 0;
        if (percent / 10 != shown / 10 || shown < 0) {
            shown = percent;
            err << QStringLiteral("轉換中… %1%").arg(percent) << Qt::endl;
        }
        return true;
    };
}

// Brings the old folder's UserInfo along when dataDir has none; true when it copied one.
bool copyUserInfo(const QString &source, const QDir &data, QTextStream &err)
{
    const QString from = QFileInfo(source).dir().filePath(userInfoName);
    const QString to = data.filePath(userInfoName);
    if (QFile::exists(to) || !QFile::exists(from))
        return false;
    if (!QFile::copy(from, to)) {
        err << QStringLiteral("無法把 %1 複製到 %2，帳本清單請自行複製。")
                   .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to))
            << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int run(const QString &source, const QString &dataDir, QTextStream &out, QTextStream &err)
{
    const QString problem = refusal(JetConversion::detect(source), source);
    if (!problem.isEmpty()) {
        err << problem << Qt::endl;
        return 1;
    }
    const QDir data(QDir::cleanPath(dataDir));
    const QString shownDir = QDir::toNativeSeparators(data.path());
    // Checked before anything is made, so a refused folder is left exactly as it was.
    const QString taken = JetConversion::copyTargetRefusal(data.path());
    if (!taken.isEmpty()) {
        err << taken << Qt::endl;
        return 1;
    }
    // The outermost folder this run makes, so a failure can take them all away again.
    QString made;
    for (QDir up = data; !up.exists(); up.setPath(QFileInfo(up.path()).path()))
        made = up.path();
    if (!QDir().mkpath(data.path())) {
        err << QStringLiteral("無法建立資料目錄 %1。").arg(shownDir) << Qt::endl;
        return 1;
    }
    // Only empty folders go, so nothing anybody else put there meanwhile is lost.
    auto removeMadeFolders = [&] {
        for (QString dir = data.path(); !made.isEmpty() && QDir().rmdir(dir) && dir != made;)
            dir = QFileInfo(dir).path();
    };

    InstanceLock lock(data.path());
    switch (lock.acquire()) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldByAnother:
        err << QStringLiteral("資料目錄 %1 正由執行中的青禾理財簿使用，請先結束程式再轉換。")
                   .arg(shownDir)
            << Qt::endl;
        removeMadeFolders();
        return 1;
    case InstanceLock::Result::Failed:
        err << lock.failureText() << Qt::endl;
        removeMadeFolders();
        return 1;
    }

    const bool copiedUserInfo = copyUserInfo(source, data, err);
    const JetConversion::Result result
        = JetConversion::convertCopy(source, data.path(), progressLines(err));
    if (!result.verified) {
        // The folder goes back to how it was: without the ledger list we brought, and not at
        // all when this run made it.
        if (copiedUserInfo)
            QFile::remove(data.filePath(userInfoName));
        lock.release();
        removeMadeFolders();
        err << result.message << Qt::endl;
        err << QStringLiteral("帳本沒有轉換，%1 保持原樣。").arg(QDir::toNativeSeparators(source))
            << Qt::endl;
        return 1;
    }
    out << result.report;
    if (!result.report.endsWith(QLatin1Char('\n')))
        out << Qt::endl;
    out << QStringLiteral("新的帳本：%1")
               .arg(QDir::toNativeSeparators(data.filePath(QStringLiteral("CDB.dat"))))
        << Qt::endl;
    if (copiedUserInfo)
        out << QStringLiteral("帳本清單 UserInfo 也已複製過去。") << Qt::endl;
    if (!result.reportPath.isEmpty())
        out << QStringLiteral("轉換報告：%1").arg(QDir::toNativeSeparators(result.reportPath))
            << Qt::endl;
    out << QStringLiteral("舊檔 %1 沒有改變。").arg(QDir::toNativeSeparators(source)) << Qt::endl;
    return 0;
}

} // namespace ConversionCommand
