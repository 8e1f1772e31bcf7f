#include "MenuLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "AppConfig.h"
#include "util/Singleton.h"

QString cachedToolIcon(const QString& url, const QString& iconsFolder)
{
    if (url.isEmpty()) return url;
    // Split at the address's own separators first, then decode: an encoded "/" stays in the name.
    const QString name =
        QUrl::fromPercentEncoding(QUrl(url, QUrl::TolerantMode).fileName(QUrl::FullyEncoded).toUtf8());
    if (name.isEmpty()) return url;
    // An encoded separator or a parent step would name a file outside the icons folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        return url;
    const QString candidate = QDir::cleanPath(iconsFolder + QLatin1Char('/') + name);
    return QFileInfo(candidate).isFile() ? candidate : url;
}

QString toolIconsFolder()
{
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    dir.cdUp();
    dir.cd(Singleton<AppConfig>::instance()->GetStringValue(QStringLiteral("product_name")));
    dir.cd(QStringLiteral("icons"));
    return dir.path();
}

QString getToolIcons(const QString& url)
{
    return cachedToolIcon(url, toolIconsFolder());
}
