#pragma once

#include <QList>
#include <QPair>
#include <map>

#include "IVideoContainer.h"
#include "UserVideoManager.h"

// Keeps the last rectangle and counts the calls, so a test can tell a repeated placement from none
// at all.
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
        // Restarting an armed timer just leaves it armed, so a burst of restarts ends in one
        // expiry.
        void restart() override { armed = true; }
        void stop() override { armed = false; }
    };
    std::map<QString, ParticipantFacts> participants;
    QList<QString> calls;  // "sub uid/did" or "unsub uid/did"
    // Plain pointers for firing; the timers belong to whoever called makeTimer() and have to be
    // alive when elapse() runs.
    QList<Timer*> timers;
    qint64 selfJoin = 1000;

    std::optional<ParticipantFacts> participant(const QString& uid) override
    {
        // Matches the exact spelling of the id, letter case included.
        auto it = participants.find(uid);
        if (it == participants.end()) return std::nullopt;
        return it->second;
    }
    qint64 userJoinTime(bool host, bool self, qint64 joinTime) override
    {
        // With selfJoin at 1000 a host gets 745 and the user themselves 985, whatever their real
        // join time, so both sort before anyone who joined later than that. Host is tested first,
        // so a user who is both gets 745.
        return host ? selfJoin - 255 : self ? selfJoin - 15 : joinTime;
    }
    qint64 selfJoinTime() override { return selfJoin; }
    qint64 participantJoinTime(const QString& uid) override
    {
        auto p = participant(uid);
        // An unknown participant gives 0 rather than an error.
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
            // Disarmed before the callback runs, so a callback that restarts the timer leaves it
            // armed for the next elapse(); clearing it afterwards would lose that restart.
            t->armed = false;
            t->fire();
        }
    }
};

#include <zuvsdk/IVideoRenderElement.h>

#include <QWidget>

#include "VideoContainer.h"

// A render element as the RTC adapter's: a widget; records what the tile tells it.
class FakeElement : public QWidget, public ZUVSDK::INormalVideoRenderElement {
public:
    explicit FakeElement(QWidget* host) : QWidget(host), host(host) {}
    QWidget* const host;  // the widget it was made for
    ZUVSDK::VideoRenderElementType getType() override { return 3; }
    // Points into the stored string, so the result is good only until the next subscribe() or
    // unsubscribe().
    const wchar_t* getCurrentRenderUserId() override { return uid.c_str(); }
    const wchar_t* getCurrentRenderStreamId() override { return did.c_str(); }
    void setUserName(const wchar_t* n) override { name = n; }
    void setIsSelf(bool s) override { self = s; }
    void setMicMute(bool m) override { mic = m; }
    void setAudioVolume(int v) override { volume = v; }
    void setFrameDropEnabled(bool) override {}
    void setHostIdentify(bool) override {}
    void updateReward(bool, int) override {}
    void setIsSharing(bool s, const wchar_t*) override { sharing = s; }
    void showAvatar(bool a) override { avatar = a; }
    void updateShareStatus(bool p) override { paused = p; }
    void setHandup(bool h) override { hand = h; }
    void subscribe(const wchar_t* u, const wchar_t* d) override
    {
        uid = u;
        did = d;
    }
    // Clears both ids whichever user is named.
    void unsubscribe(const wchar_t*) override { uid.clear(), did.clear(); }
    std::wstring uid, did, name;
    bool mic = true, avatar = true, sharing = false, hand = false, paused = false, self = false;
    // -1 isn't a volume a test would send, so a reported 0 can be told from no report.
    int volume = -1;
};

// Installs fake elements for the tiles made while it lives.
struct FakeElementScope {
    // Copied as the member is initialised, before the constructor body changes the table.
    VideoElementFactory saved = VideoElementFactory::current();
    QList<QString> streamTypes;
    QList<QString> streamRequests;  // "uid/stream:type:wxh"
    int destroyed = 0;
    FakeElementScope()
    {
        VideoElementFactory& f = VideoElementFactory::current();
        f.create = [](int, QWidget* host) -> ZUVSDK::IVideoRenderElement* { return new FakeElement(host); };
        // Takes over deleting the element, so the count and the release stay together.
        f.destroy = [this](ZUVSDK::IVideoRenderElement* e) {
            ++destroyed;
            delete e;
        };
        f.setStreamType = [this](const QString& uid, const QString& sid, int type, int w, int h) {
            // Records the short form without stream or size; the line below keeps the full
            // request, for example "a/cam:1:200x100" for type 1 at 200 by 100.
            streamTypes << QString("%1:%2").arg(uid).arg(type);
            streamRequests << QString("%1/%2:%3:%4x%5").arg(uid, sid).arg(type).arg(w).arg(h);
        };
        f.isSelf = [](const QString& uid) { return uid == "me"; };
    }
    ~FakeElementScope() { VideoElementFactory::current() = saved; }
};

#include "ShareContainer.h"

// The meeting as the share tile sees it: participants by id, the sharer and what it was told.
struct ShareFactsScope {
    ShareTileFacts saved = ShareTileFacts::current();
    std::map<QString, ShareParticipant> people;
    QString sharer;
    int status = 4;
    bool projector = false;
    QList<int> scales;
    QStringList events;  // "event key=value"
    ShareFactsScope()
    {
        ShareTileFacts& f = ShareTileFacts::current();
        f.participant = [this](const QString& uid) -> std::optional<ShareParticipant> {
            auto it = people.find(uid);
            if (it == people.end()) return std::nullopt;
            return it->second;
        };
        f.sharingUser = [this]() -> std::optional<ShareParticipant> {
            // The sharer is looked up in people, so naming a sharer who wasn't added reports that
            // nobody is sharing.
            auto it = people.find(sharer);
            if (it == people.end()) return std::nullopt;
            return it->second;
        };
        f.sharingStatus = [this] { return status; };
        f.setShareVideoScaled = [this](int percent) { scales << percent; };
        f.canFullscreenProjector = [this] { return projector; };
        f.roleText = [](bool self) { return self ? QStringLiteral("(me)") : QString(); };
        // Emptied so that no menu callback from outside the test stays in place.
        f.showZoomMenu = {};
        f.usageEvent = [this](const char* event, const char* key, int value) {
            events << QString("%1 %2=%3").arg(event, key).arg(value);
        };
    }
    ~ShareFactsScope() { ShareTileFacts::current() = saved; }
    // Adding the same id again replaces the earlier entry.
    void add(const QString& uid, const QString& name, bool self = false)
    {
        ShareParticipant p;
        p.userId = uid;
        p.name = name;
        p.self = self;
        p.hasAudio = true;
        people[uid] = p;
    }
};
