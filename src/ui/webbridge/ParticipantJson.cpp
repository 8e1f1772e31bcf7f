/*
 * Describes meeting participants as JSON objects, reading them through the functions of
 * bridgeRoad(). The overload taking a user id looks the participant up and passes it to the
 * pointer overload, which writes the fields. getParticipants uses the first for requested ids and
 * the second for the whole meeting.
 */
#include "ParticipantJson.h"

#include "BridgeRoad.h"

#include <zuvsdk/IParticipantInfo.h>

#include <exception>

namespace {
QString wide(const wchar_t* text)
{
    // A null pointer becomes an empty string, since fromWCharArray would read through it.
    return text ? QString::fromWCharArray(text) : QString();
}
}  // namespace

bool makeParticipantJson(ZUVSDK::IParticipantInfo* info, QJsonObject& out)
{
    if (!info) return false;
    // An exception stops the filling part way: the keys written so far stay in out and the result
    // is still true. False means only that there was no participant.
    try {
        out.insert(QStringLiteral("id"), wide(info->getUserId()));
        out.insert(QStringLiteral("uid"), wide(info->getMeetingUid()));
        out.insert(QStringLiteral("pid"), wide(info->getParticipantId()));
        out.insert(QStringLiteral("name"), wide(info->getUserName()));
        out.insert(QStringLiteral("avatar"), wide(info->getAvatarUrl()));
        out.insert(QStringLiteral("thirdPartyUid"), wide(info->getThirdPartyUid()));
        out.insert(QStringLiteral("role"), info->isHost() ? QStringLiteral("teacher") : QStringLiteral("student"));
        out.insert(QStringLiteral("authorized"), info->isAuthorized() ? 1 : 0);
        out.insert(QStringLiteral("reward"), info->getReward());
        out.insert(QStringLiteral("onStage"), info->isOnStage());
        out.insert(QStringLiteral("ext"), QJsonObject{{QStringLiteral("tag"), wide(info->getTag())}});
    } catch (const std::exception& e) {
        if (const auto& log = bridgeRoad().log)
            log(3, QStringLiteral("[%1], error msg:%2.").arg(QStringLiteral("makeParticipantJson"),
                                                               QString::fromLocal8Bit(e.what())));
    }
    return true;
}

bool makeParticipantJson(const QString& userId, QJsonObject& out)
{
    const BridgeRoad& road = bridgeRoad();
    return road.participantById && makeParticipantJson(road.participantById(userId), out);
}

bool getParticipants(const QJsonObject& request, QJsonArray& out)
{
    const BridgeRoad& road = bridgeRoad();
    const QJsonArray ids = request.value(QStringLiteral("ids")).toArray();
    if (!ids.isEmpty()) {
        for (const QJsonValue& id : ids) {
            QJsonObject o;
            if (makeParticipantJson(id.toString(), o)) out.append(o);
        }
        // True even when none of the ids was found; out then simply gains nothing.
        return true;
    }
    const std::optional<std::vector<ZUVSDK::IParticipantInfo*>> all =
        road.participants ? road.participants() : std::nullopt;
    if (!all) return false;
    ZUVSDK::IParticipantInfo* me = road.myself ? road.myself() : nullptr;
    QJsonObject mine;
    if (makeParticipantJson(me, mine)) out.append(mine);
    for (ZUVSDK::IParticipantInfo* p : *all) {
        // The local user already stands at the front. Comparing pointers alone would miss a second
        // object that describes him, hence isMyself as well.
        if (!p || p == me || p->isMyself()) continue;
        QJsonObject o;
        makeParticipantJson(p, o);
        out.append(o);
    }
    return true;
}
