#pragma once

#include <QList>
#include <QPair>
#include <map>

#include "IVideoContainer.h"
#include "UserVideoManager.h"

class FakeTile : public IVideoContainer {
public:
    FakeTile(QString uid = {}, QString did = {}) : m_uid(std::move(uid)), m_did(std::move(did)) {}
    void setPos(const QRect& rect) override
    {
        pos = rect;
        ++moves;
    }
    QString userId() const override { return m_uid; }
    QString deviceId() const override { return m_did; }
    QRect pos;
    int moves = 0;

private:
    QString m_uid, m_did;
};

// Timers fired by hand; records participants and subscription calls.
class FakeVideoBackend : public UserVideoBackend {
public:
    struct Timer : SubscribeTimer {
        std::function<void()> fire;
        bool armed = false;
        void restart() override { armed = true; }
        void stop() override { armed = false; }
    };
    std::map<QString, ParticipantFacts> participants;
    QList<QString> calls;  // "sub uid/did" or "unsub uid/did"
    QList<Timer*> timers;
    qint64 selfJoin = 1000;

    std::optional<ParticipantFacts> participant(const QString& uid) override
    {
        auto it = participants.find(uid);
        if (it == participants.end()) return std::nullopt;
        return it->second;
    }
    qint64 userJoinTime(bool host, bool self, qint64 joinTime) override
    {
        return host ? selfJoin - 255 : self ? selfJoin - 15 : joinTime;
    }
    qint64 selfJoinTime() override { return selfJoin; }
    qint64 participantJoinTime(const QString& uid) override
    {
        auto p = participant(uid);
        return p ? userJoinTime(p->host, p->self, p->joinTime) : 0;
    }
    void subscribe(const QString& uid, const QString& did) override { calls << "sub " + uid + "/" + did; }
    void unsubscribe(const QString& uid, const QString& did) override { calls << "unsub " + uid + "/" + did; }
    std::unique_ptr<SubscribeTimer> makeTimer(QObject*, std::function<void()> onExpiry) override
    {
        auto t = std::make_unique<Timer>();
        t->fire = std::move(onExpiry);
        timers << t.get();
        return t;
    }
    // Lets every armed timer expire, as 1000 ms of quiet would.
    void elapse()
    {
        for (Timer* t : timers) {
            if (!t->armed) continue;
            t->armed = false;
            t->fire();
        }
    }
};
