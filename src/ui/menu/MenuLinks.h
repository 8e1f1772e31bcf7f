#pragma once

// A tool's cached icon file. (The feedback page is opened, with its query encoded, by the UI
// command hub.)

#include <QString>
#include <QUrl>

// The locally cached icon for a tool's icon address, found in `iconsFolder` by the address's file
// name; the address itself when there is none. A name that would leave the folder is never used.
QString cachedToolIcon(const QString& url, const QString& iconsFolder);
// Where downloaded tool icons are kept: "icons" in the product's folder beside the application's
// data folder (a missing step leaves the folder where it was).
QString toolIconsFolder();
// The cached icon of a tool's icon address in that folder, else the address.
QString getToolIcons(const QString& url);
