#pragma once

#include <ZUVHttpRequest.h>

#include <QJsonObject>
#include <QObject>
#include <QString>

// One HTTP call of an in-meeting page ("request"), answered once through replyFinished: the
// status (0 for network failures, refused schemes, an empty address and unsafe headers; 400 for a
// time-out) and the body, or only "code" and "message" of a JSON error body, a member the body
// lacks as null.
// The meeting token goes only over https to the meeting's token hosts.
class ZUVUIHttpRequest : public QObject {
    Q_OBJECT
public:
    explicit ZUVUIHttpRequest(const QString& callbackId);

    void request(QString& url, QString& method, QString& postField, QJsonObject& header, QJsonObject& config);

signals:
    void replyFinished(QString callbackId, int statusCode, QString text);

private:
    QString m_callbackId;
    ZUVHttpRequest m_http;
};
