// What plug-ins ask of the host: the meeting's token and identity, participants, the server's
// clock, the meeting tools server, and the page bridge for the calls they do not answer.
#include <QJsonArray>

#include "MoreToolPanel.h"

// Fills answer according to the request's type; an unrecognised type leaves it as it came in. The
// values are fetched from the m_road callbacks on every request, so nothing is cached here.
void MoreToolPanel::requestData(const QJsonObject& request, QJsonObject& answer)
{
    const QString type = request.value(QLatin1String("type")).toString();
    // Calling an empty std::function throws, so an unset callback is turned into an empty string
    // instead.
    auto text = [](const std::function<QString()>& f) { return f ? f() : QString(); };
    if (type == QLatin1String("getToken")) {
        answer.insert(QStringLiteral("type"), type);
        answer.insert(QStringLiteral("appid"), text(m_road.moxAppId));
        answer.insert(QStringLiteral("conferenceId"), text(m_road.meetingId));
        answer.insert(QStringLiteral("token"), text(m_road.token));
        // The expiry travels as text, not as a JSON number; with no callback set the plug-in gets
        // "0".
        answer.insert(QStringLiteral("expire"), QString::number(m_road.tokenExpire ? m_road.tokenExpire() : 0));
        answer.insert(QStringLiteral("lang"), text(m_road.language));
        answer.insert(QStringLiteral("host"), isHost());
        answer.insert(QStringLiteral("env"), text(m_road.environment));
        QJsonObject user;
        // When the lookup of the local user fails, the user key is left out altogether rather than
        // sent as an empty object.
        if (m_road.participant && m_road.participant(text(m_road.selfUserId), user))
            answer.insert(QStringLiteral("user"), user);
    } else if (type == QLatin1String("getParticipants")) {
        QJsonArray members;
        if (m_road.participants) m_road.participants(request.value(QLatin1String("data")).toObject(), members);
        answer.insert(QStringLiteral("type"), type);
        // The caller's callback name is echoed unchanged; a request without one gets an empty
        // string back.
        answer.insert(QStringLiteral("callback"), request.value(QLatin1String("callback")).toString());
        answer.insert(QStringLiteral("members"), members);
    } else if (type == QLatin1String("getServerTime")) {
        auto clock = [](const std::function<qint64()>& f) { return f ? f() : 0; };
        answer.insert(QStringLiteral("type"), type);
        answer.insert(QStringLiteral("serverTime"), clock(m_road.serverTime));
        answer.insert(QStringLiteral("begintTime"), clock(m_road.serverTime));
        answer.insert(QStringLiteral("tickCount"), clock(m_road.serverTick));
        answer.insert(QStringLiteral("host"), isHost());
        answer.insert(QStringLiteral("callback"), request.value(QLatin1String("callback")).toString());
    } else if (type == QLatin1String("getParticipant")) {
        QJsonObject self;
        // The local user's fields are laid flat into answer, replacing keys of the same name, with
        // no type or callback beside them.
        if (m_road.participant && m_road.participant(text(m_road.selfUserId), self))
            for (auto it = self.begin(); it != self.end(); ++it) answer.insert(it.key(), it.value());
    }
}

// Returns false without a bridge, otherwise whatever the bridge reports.
bool MoreToolPanel::onHandleCommonBridge(QString method, const QJsonObject& data, QString callbackId,
                                         QPointer<QWidget> caller)
{
    return m_road.bridge && m_road.bridge(method, data, callbackId, caller);
}

// The requested key is ignored: every setting asked for yields the meeting tools server, or an
// empty string when its callback is unset.
QString MoreToolPanel::GetSettingValue(QString)
{
    return m_road.meetingToolsServer ? m_road.meetingToolsServer() : QString();
}
