#include "app/ConversionProgressDialog.h"

#include "ui/GradientWindow.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>

namespace {
// A bar of thousandths: the steps of a large file do not fit an int.
constexpr int Steps = 1000;
} // namespace

ConversionProgressDialog::ConversionProgressDialog()
    : QProgressDialog(
        QStringLiteral("正在轉換舊版帳本並逐筆核對，請稍候…"), QStringLiteral("取消"), 0, Steps)
{
    setObjectName(QStringLiteral("ConversionProgress"));
    setWindowTitle(QStringLiteral("青禾理財簿"));
    setWindowModality(Qt::ApplicationModal);
    setMinimumDuration(0);
    // The converter's count may reach its end before the last check is done: the dialog stays
    // until the conversion returns.
    setAutoReset(false);
    setAutoClose(false);
    setMinimumWidth(420);
    setValue(0);
}

bool ConversionProgressDialog::step(qint64 done, qint64 total)
{
    if (total > 0)
        setValue(int(std::clamp<qint64>(done * Steps / total, 0, Steps)));
    // The conversion runs on this thread: the dialog paints and sees 取消 only here.
    QCoreApplication::processEvents();
    return !wasCanceled();
}

void ConversionProgressDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintWindowGradient(this, painter);
}
