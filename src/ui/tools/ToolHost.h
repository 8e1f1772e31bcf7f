#pragma once

#include <QString>

#include <functional>

// Installs the tool registry behind the `PluginMgr` hub and loads the tool configuration: the item
// configuration file given, else the bundled tool file. `configPaths` names the item configuration
// file of a meeting id (the default one for an empty id); the tool panel reloads from it when it is
// built. The plug-ins get `unInit` when the application quits.
void installToolRegistry(const QString& itemConfigPath,
                         std::function<QString(const QString& meetingId)> configPaths = {});

// The item configuration file of a meeting id through the installed paths; empty without them.
QString itemConfigPath(const QString& meetingId);
