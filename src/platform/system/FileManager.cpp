/*
 * Asks xdg-mime which application opens a MIME type, waiting five seconds for it to finish.
 */
#include "FileManager.h"

#include "Process.h"

namespace zuv::platform {

bool desktopHasDefaultApplication(const QString& mimeType)
{
    const Process::Result r =
        Process::run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType}, 5000);
    // A zero exit code is not enough: blank output names no application.
    return r.started && r.finished && r.exitCode == 0 && !r.standardOutput.trimmed().isEmpty();
}

bool desktopHasFileManager()
{
    return desktopHasDefaultApplication(QStringLiteral("inode/directory"));
}

}  // namespace zuv::platform
