#include "ZUVUIHttpRequest.h"

#include "BridgeRoad.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

namespace {

// Pages read both members of an error: one the server left out is null, not missing.
QString withBothErrorMembers(int status, const QString& text)
{
    if (status == 200) return text;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Only the reduced error object parses as an object here: other bodies come unchanged.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return text;
    const QJsonObject in = doc.object();
    const QJsonObject out{{QStringLiteral("code"), in.value(QLatin1String("code")).isUndefined()
                                                       ? QJsonValue(QJsonValue::Null)
                                                       : in.value(QLatin1String("code"))},
                          {QStringLiteral("message"), in.value(QLatin1String("message")).isUndefined()
                                                          ? QJsonValue(QJsonValue::Null)
                                                          : in.value(QLatin1String("message"))}};
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

}  // namespace

ZUVUIHttpRequest::ZUVUIHttpRequest(const QString& callbackId)
    : m_callbackId(callbackId),
      m_http(nullptr, callbackId, bridgeRoad().meetingToken ? bridgeRoad().meetingToken() : QString())
{
    connect(&m_http, &ZUVHttpRequest::replyFinished, this, [this](const QString&, int status, const QString& text) {
        emit replyFinished(m_callbackId, status, withBothErrorMembers(status, text));
    });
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
    m_http.request(url, method, postField, header, config);
}
