#pragma once

// Unpacking of the pre-meeting web package.

#include <QString>

// Unpacks zipPath into destDir (removed first when it exists). Refuses entries that would land
// outside destDir (absolute names, ".." segments). Deletes the archive after a complete unpack.
bool unzipFile(const QString& zipPath, const QString& destDir);

// Installs a package: unpacks into a fresh folder beside <webres>/<ver>, requires index.html at its
// top, then puts it in place of <webres>/<ver> in one rename. False leaves <webres>/<ver> as it was.
bool installPremeetPackage(const QString& zipPath, const QString& webres, const QString& ver);
