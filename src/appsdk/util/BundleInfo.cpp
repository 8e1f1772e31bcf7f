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

QString toolConfigFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/Plugins/Config.json");
}

}  // namespace BundleInfo
