// The program's style for the walks that show its windows.
#pragma once

#include <QApplication>
#include <QResource>

#include "WalkSupport.h"
#include "util/Utils.h"

namespace ui_walk {

// The program's style, as it loads it at start: the built style resources and the common sheet
// with the theme's colours filled in.
inline void applyProgramStyle()
{
    QResource::registerResource(kResources + "/styles/default.rcc");
    QString sheet = ReadQssFile(QStringLiteral(":/qss/Common.qss"));
    ReplaceTheme(sheet);
    qApp->setStyleSheet(sheet);
}

}  // namespace ui_walk
