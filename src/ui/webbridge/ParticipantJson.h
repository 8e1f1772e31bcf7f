#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace ZUVSDK {
class IParticipantInfo;
}

// The one form pages and tools see a participant in: "role" "teacher" for the host, else
// "student"; "authorized" a number; "onStage" a boolean.
bool makeParticipantJson(ZUVSDK::IParticipantInfo* info, QJsonObject& out);
bool makeParticipantJson(const QString& userId, QJsonObject& out);
// By request "ids" in their order (absent ones skipped), or everybody with the local user first.
// False only when the meeting has no participant count.
bool getParticipants(const QJsonObject& request, QJsonArray& out);
