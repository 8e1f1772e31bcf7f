#pragma once

// Whether a tool is offered to the local user, which configuration and open mode apply to a tool
// named by a received message, and whether such a message is ignored or offered as a tip.
// Main thread only; no state of their own.

#include <QJsonObject>
#include <QSharedPointer>
#include <QString>

#include "IToolPlugin.h"

// What the decisions read of the meeting at the moment of the call.
struct ToolScene {
    QString scene;                // "class" in teaching mode, else "meeting"
    bool host = false;
    bool meetingPlugins = false;  // the server's "config_version" above 4
};

// The current scene, role and server setting from the conference manager.
ToolScene currentToolScene();
QString sceneName(int roomMode);

IToolPlugin::Config GetPluginConfig(const QString& first, const QString& second);
IToolPlugin::Config::Mode GetPluginModeCfg(const QJsonObject& object, const QString& scene);
bool isPluginAvailable(const IToolPlugin::Config& config, const QString& scene, bool host);
bool isPluginAvailable(const QSharedPointer<IToolPlugin>& plugin, const QString& scene, bool host);
bool IsTipOpenType(const QJsonObject& message, const ToolScene& now);
bool IsTipOpenType(const QJsonObject& message);
bool NeedIngore(const QJsonObject& message, bool ignoreTip, const ToolScene& now);
bool NeedIngore(const QJsonObject& message, bool ignoreTip);
