#pragma once

#include <QJsonObject>
#include <QString>

// What a secondary web window asks of its owner. Called on the main thread.
class WebviewDelegate
{
public:
    virtual ~WebviewDelegate() = default;
    virtual void openWebview(const QJsonObject& message) = 0;
    virtual void webviewWillClose(const QString& windowId) = 0;
};
