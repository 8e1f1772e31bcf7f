#pragma once

// A tool's cached icon file. (The feedback page is opened, with its query encoded, by the UI
// command hub.)

#include <QString>
#include <QUrl>

// The locally cached icon for a tool's icon address, found in `iconsFolder` by the address's file
// name; the address itself when there is none. A name that would leave the folder is never used.
QString cachedToolIcon(const QString& url, const QString& iconsFolder);
