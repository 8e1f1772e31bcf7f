#include "ZUVUIHttpRequest.h"

#include "BridgeRoad.h"

#include <QTimer>
#include <QUrl>

ZUVUIHttpRequest::ZUVUIHttpRequest(const QString& callbackId)
    : ZUVHttpRequest(nullptr, callbackId, bridgeRoad().meetingToken ? bridgeRoad().meetingToken() : QString()),
      m_callbackId(callbackId)
{
}

void ZUVUIHttpRequest::request(QString& url, QString& method, QString& postField, QJsonObject& header,
                               QJsonObject& config)
{
    const QString scheme = QUrl(url, QUrl::TolerantMode).scheme().toLower();
    if (url.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning("request ,refused: %s", url.isEmpty() ? "empty address" : "not http or https");
        // After the caller has connected and returned, as a real reply would come.
        QTimer::singleShot(0, this, [this] { emit replyFinished(m_callbackId, 0, QString()); });
        return;
    }
    ZUVHttpRequest::request(url, method, postField, header, config);
}
