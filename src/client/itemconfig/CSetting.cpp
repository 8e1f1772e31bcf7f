/*
 * Resolves the cache folder on the first call, even when threads race for it, and hands out the
 * stored string afterwards.
 */
#include "CSetting.h"

#include "MacHelper.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

QString CSetting::GetDBPath()
{
    static std::once_flag once;
    static QString path;
    std::call_once(once, [] {
        QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        dir.cdUp();
        const QString name = MacHelper::getExecutableName();
        // QDir::cd fails on a missing folder, so the whole path is made before stepping into it.
        dir.mkpath(name + QStringLiteral("/DB"));
        dir.cd(name);
        dir.cd(QStringLiteral("DB"));
        path = dir.path() + QLatin1Char('/');
    });
    return path;
}
