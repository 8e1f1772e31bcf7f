#pragma once

#include <QString>

// Installs the tool registry behind the `PluginMgr` hub and loads the tool configuration: the item
// configuration file given, else the bundled tool file. The plug-ins get `unInit` when the
// application quits.
void installToolRegistry(const QString& itemConfigPath);
