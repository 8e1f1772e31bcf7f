#pragma once

namespace zuv::platform {

// Whether the desktop has a file manager for folders: the default application that
// `xdg-mime query default inode/directory` names. Without one the desktop's opener hands a
// folder to whatever takes text or addresses (a text browser, a web browser), so a caller says
// where the folder is instead of opening it.
bool desktopHasFileManager();

}  // namespace zuv::platform
