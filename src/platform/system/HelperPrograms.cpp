/*
 * Builds a helper's path from the application folder, which is the caller's, else the test
 * override, else the running program's. For /opt/z/bin and the name h, find tries
 * /opt/z/MeetingPlugIns/h, then /opt/z/bin/h.
 */
#include "HelperPrograms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace zuv::platform {

namespace {

// Guards applicationDirOverride, which tests may set while another thread resolves a path.
std::mutex overrideMutex;
QString applicationDirOverride;

QString applicationDir(const QString& given)
{
    if (!given.isEmpty()) return given;
    {
        std::lock_guard lock(overrideMutex);
        if (!applicationDirOverride.isEmpty()) return applicationDirOverride;
    }
    return QCoreApplication::applicationDirPath();
}

// Keeps a name from leaving its folder: separators, "." and ".." are refused before any path is
// built.
bool isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

}  // namespace

QString HelperPrograms::installedPath(const QString& name, const QString& dir)
{
    if (!isBareName(name)) return {};
    return QDir::cleanPath(applicationDir(dir) + QStringLiteral("/../MeetingPlugIns/") + name);
}

QString HelperPrograms::find(const QString& name, const QString& dir)
{
    if (!isBareName(name)) return {};
    for (const QString& candidate : {installedPath(name, dir), QDir::cleanPath(applicationDir(dir) + QLatin1Char('/') + name)}) {
        const QFileInfo info(candidate);
        // Symbolic links are followed, so a link to an executable file counts.
        if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    }
    return {};
}

void HelperPrograms::setApplicationDirForTests(const QString& dir)
{
    std::lock_guard lock(overrideMutex);
    applicationDirOverride = dir;
}

}  // namespace zuv::platform
