/*
 * Marks widgets with a dynamic property that an accessibility factory, installed on the first
 * call, answers with a status-bar role.
 */
#include "ui/StatusBarRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char *const StatusBarProperty = "qinghe_statusBar";

QAccessibleInterface *statusBarFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Returning null lets Qt build its usual interface for every unmarked object.
    if (!widget || !widget->property(StatusBarProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::StatusBar);
}

} // namespace

void presentAsStatusBar(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(statusBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(StatusBarProperty, true);
}
