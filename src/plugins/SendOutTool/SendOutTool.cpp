/*
 * Remembers one participant's number, uid and device id and has no widget to show. A
 * "getParticipant" or "add" message replaces the three values, and they are handed back under the
 * same keys. They belong to the tool object and not to a widget, so the last accepted message
 * counts for every caller.
 */
#include "SendOutTool.h"

#include <QDebug>
#include <QJsonDocument>

#include <cmath>
#include <limits>

const char* const PROPERTY_NO = "no";
const char* const PROPERTY_UID = "uid";
const char* const PROPERTY_DEVICE_ID = "deviceId";

namespace {

// A participant number: a whole JSON number within 32 bits, else 0.
qint32 numberOf(const QJsonValue& value)
{
    // A number sent as a string, such as "7", gives 0 too.
    if (!value.isDouble()) return 0;
    const double d = value.toDouble();
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined in C++. 7.0 gives 7; 7.5 and 3e9 give 0.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<qint32>::min() ||
        d > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(d);
}

}  // namespace

bool SendOutTool::init() { return true; }
void SendOutTool::unInit() {}
void SendOutTool::stop() {}
QWidget* SendOutTool::start(const QString*) { return nullptr; }
QWidget* SendOutTool::createWidget(QSize, bool) { return nullptr; }
void SendOutTool::closeWidget(QWidget*) {}
void SendOutTool::setLocale(const QLocale&) {}

QJsonObject SendOutTool::data(QWidget*)
{
    return {{QLatin1String(PROPERTY_NO), m_no},
            {QLatin1String(PROPERTY_UID), m_uid},
            {QLatin1String(PROPERTY_DEVICE_ID), m_deviceId}};
}

void SendOutTool::recvData(QWidget* pWidget, const QJsonObject& objData)
{
    qDebug() << "json=" << QJsonDocument(objData).toJson(QJsonDocument::Compact);
    // The widget only has to be non-null; nothing is stored on it.
    if (!pWidget || !objData.contains(QLatin1String("type"))) return;
    const QString type = objData.value(QLatin1String("type")).toString();
    if (type != QLatin1String("getParticipant") && type != QLatin1String("add")) return;
    const QJsonObject d = objData.value(QLatin1String("data")).toObject();
    // All three are overwritten: a missing or wrongly typed value becomes 0 or an empty string, so
    // no part of the previous identity mixes with the new one.
    m_no = numberOf(d.value(QLatin1String(PROPERTY_NO)));
    m_uid = d.value(QLatin1String(PROPERTY_UID)).toString();
    m_deviceId = d.value(QLatin1String(PROPERTY_DEVICE_ID)).toString();
}
