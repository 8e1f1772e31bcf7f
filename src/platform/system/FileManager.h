#pragma once

#include <QString>

namespace zuv::platform {

// Whether the desktop has a file manager for folders: the default application that
// `xdg-mime query default inode/directory` names. Without one the desktop's opener hands a
// folder to whatever takes text or addresses (a text browser, a web browser), so a caller says
// where the folder is instead of opening it.
bool desktopHasFileManager();

// Whether the desktop names a default application for files of this MIME type. The desktop's
// opener reports success as soon as it starts, even when nothing takes the file, so a caller
// with a fall-back asks this first.
bool desktopHasDefaultApplication(const QString& mimeType);

}  // namespace zuv::platform
