/*
 * Locates bundled resource files relative to the program's own folder and leaves the log and crash
 * folders to MacHelper.
 */
#include "PathUtil.h"

#include "MacHelper.h"

#include <QCoreApplication>

QString PathUtil::getInitFilePathForName(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/") + name;
}

QString PathUtil::getLogFolder() { return MacHelper::getLogFolder(); }

QString PathUtil::getCrashFolder() { return MacHelper::getCrashFolder(); }
