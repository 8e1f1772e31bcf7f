#include "SignalingHelper.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::string actionMessage(const char* action)
{
    const QJsonObject message{{"action", QString::fromLatin1(action)}, {"data", QJsonObject()}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

std::string requestCloudRecord() { return actionMessage("request_record"); }

std::string refuseCloudRecord() { return actionMessage("deny_request_record"); }
