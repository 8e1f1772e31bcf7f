/*
 * Swaps a widget's style sheet for the text of a file; a null widget or an unreadable file changes
 * nothing.
 */
#include "ReloadStyleSheet.h"

#include <QFile>
#include <QStyle>
#include <QWidget>

void ReloadStyleSheet(QWidget* widget, const QString& path)
{
    if (!widget) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    widget->setStyleSheet(QString::fromUtf8(file.readAll()));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
