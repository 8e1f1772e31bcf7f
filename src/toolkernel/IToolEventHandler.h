#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// What a tool asks of its host. Owned by the host; tools keep it as a plain pointer.
class IToolEventHandler {
public:
    // A synchronous query named by the request's "type"; the answer is filled before returning.
    virtual void requestData(const QJsonObject& request, QJsonObject& answer) = 0;
    // A page bridge call the tool does not answer itself; true when it was handled.
    virtual bool onHandleCommonBridge(QString method, const QJsonObject& data, QString callbackId,
                                      QPointer<QWidget> caller) = 0;
    virtual QString GetSettingValue(QString key) = 0;
    virtual ~IToolEventHandler() = default;
};
