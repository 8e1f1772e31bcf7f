#pragma once

// A scripted participant of a room (tools/servers/testing/board-peer.js): logs into a room of the
// shared service, with a role if the test names one, and sends what it is handed: a batch of the
// board's items, as a peer whose client misbehaves would, or a whole free-layout message, as a
// host of another client would. Nothing a real client here sends can make either.

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace zuv::road {

class ScriptedPeer {
public:
    ~ScriptedPeer();
    // In the room once the service took its login; `role` empty: the room decides. A room holds
    // several scripted participants when each has a user (`uid`) and name of its own. `infoFile`:
    // the info file of a service of the test's own, else the shared service's.
    bool join(const QString& roomId, const QString& role = QString(), const QString& uid = QString(),
              const QString& name = QString(), const QString& infoFile = QString());
    // One batch of the board's items, once the service took it.
    bool send(const QJsonArray& items);
    // One free-layout message, once the service took it.
    bool sendMessage(const QJsonObject& message);

private:
    bool sent(const QByteArray& line);
    bool said(const QByteArray& line);
    QProcess m_node;
    int m_sent = 0;
};

}  // namespace zuv::road
