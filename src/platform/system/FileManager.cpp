#include "FileManager.h"

#include "Process.h"

namespace zuv::platform {

bool desktopHasFileManager()
{
    const Process::Result r =
        Process::run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                  QStringLiteral("inode/directory")},
                     5000);
    return r.started && r.finished && r.exitCode == 0 && !r.standardOutput.trimmed().isEmpty();
}

}  // namespace zuv::platform
