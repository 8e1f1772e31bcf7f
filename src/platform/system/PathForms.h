#pragma once

#include <QString>

namespace zuv::platform {

// One form for paths that are compared: a folder reached through a symbolic link and the same
// folder by its real name must compare equal, or every check "is this file inside that folder"
// refuses what it should take (or takes what it should refuse).

// The absolute path with every link resolved. A path that does not exist (yet) keeps its missing
// tail: its deepest existing folder is resolved and the rest appended, cleaned. Empty stays empty.
QString resolvedPath(const QString& path);

// Whether `path` lies inside `folder` (below it, not the folder itself), both resolved first.
// An empty path or folder is inside nothing.
bool isInsideFolder(const QString& path, const QString& folder);

// Whether the two name the same place once both are resolved; empty names no place.
bool isSamePath(const QString& a, const QString& b);

}  // namespace zuv::platform
