#pragma once

#include <QJsonObject>
#include <QString>

// The receivers of routed custom messages that live outside the chat panel. A missing receiver
// (no tool panel, no such tool or page) drops the message. Main thread.
namespace CustomMessageTargets {

// Raises the event on the cloud drive page of the tool panel.
void toCloudDrive(const QString& event, const QString& json);
// Hands the whole message to the plug-in of the tool window (id, component), with its widget.
void toTool(const QString& id, const QString& component, const QJsonObject& message);

}  // namespace CustomMessageTargets
