#pragma once

#include <QJsonObject>
#include <QString>

// What a secondary web window asks of its owner. Called on the main thread.
class WebviewDelegate
{
public:
    virtual ~WebviewDelegate() = default;
    // False when no window could show the message's address (none was opened).
    virtual bool openWebview(const QJsonObject& message) = 0;
    virtual void webviewWillClose(const QString& windowId) = 0;
};
