#pragma once

#include <QLayout>
#include <QStringList>
#include <QWidget>

// What a named layout of a form holds, by object name, in order ("(none)" when no layout has the name).
inline QStringList layoutRow(const QWidget& form, const char* name)
{
    const QLayout* row = form.findChild<QLayout*>(QLatin1String(name));
    if (!row) return {QStringLiteral("(none)")};
    QStringList names;
    for (int i = 0; i < row->count(); ++i) {
        if (const QWidget* w = row->itemAt(i)->widget()) names << w->objectName();
        else if (const QLayout* l = row->itemAt(i)->layout()) names << l->objectName();
    }
    return names;
}
