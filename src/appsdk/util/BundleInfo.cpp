#include "BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <mutex>

#ifndef ZUV_BUNDLE_VERSION
#define ZUV_BUNDLE_VERSION "1.0.0"
#endif
#ifndef ZUV_BUNDLE_NAME
#define ZUV_BUNDLE_NAME "ZUVMeeting"
#endif
#ifndef ZUV_BUNDLE_EXECUTABLE
#define ZUV_BUNDLE_EXECUTABLE "ZUVMeeting"
#endif

namespace BundleInfo {

QString version() { return QStringLiteral(ZUV_BUNDLE_VERSION); }

QString name() { return QStringLiteral(ZUV_BUNDLE_NAME); }

QString executableName() { return QStringLiteral(ZUV_BUNDLE_EXECUTABLE); }

QString applicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString appdataFolder() { return applicationSupportFolder() + QLatin1Char('/') + executableName(); }

QString logFolder()
{
    // Cached: the first call happens on the main thread at start-up, before other threads exist.
    static std::once_flag once;
    static QString folder;
    std::call_once(once, [] { folder = appdataFolder() + QStringLiteral("/log"); });
    return folder;
}

QString crashFolder() { return appdataFolder() + QStringLiteral("/DiagnosticReports"); }

QString thumbFolder(const QString& productName)
{
    static std::mutex lock;
    static QString folder;
    std::lock_guard<std::mutex> guard(lock);
    if (!folder.isEmpty()) return folder;
    const QString name = productName.isEmpty() ? executableName() : productName;
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    dir.cdUp();
    const QString leaf = name + QStringLiteral("/thumb");
    dir.mkpath(leaf);
    folder = QDir::cleanPath(dir.absoluteFilePath(leaf)) + QLatin1Char('/');
    return folder;
}

QString thumbFile(const QString& folder, const QString& userId)
{
    const QString account = userId.section(QLatin1Char('-'), 0, 0);
    if (folder.isEmpty() || account.isEmpty() || account == QLatin1String(".") || account == QLatin1String("..") ||
        account.contains(QLatin1Char('/')) || account.contains(QLatin1Char('\\')) || account.contains(QChar(0)))
        return {};
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + account;
}

QString toolConfigFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/Plugins/Config.json");
}

}  // namespace BundleInfo
