#pragma once

#include <IToolPlugin.h>

#include <QJsonObject>
#include <QMap>

// A tool window's layout as it travels between the tool panel, synchronised messages and tools;
// "visible" carries the negation of minimized, a maximized layout is written as the whole area.
QJsonObject layoutDataToJson(const IToolPlugin::Config::Layout& layout);
// Overwrites the fields whose keys are present; maximized follows width and height.
void jsonToLayoutData(const QJsonObject& json, IToolPlugin::Config::Layout& layout);
// Adds or replaces open modes by name from a "modes" array.
void jsonToModes(const QJsonObject& json, QMap<QString, IToolPlugin::Config::Mode>& modes);
