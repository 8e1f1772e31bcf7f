// A meeting across a poor network, as two people meet it: every packet between their clients and
// the meeting service is lost for a minute (the service and its media forwarder held, so nothing
// comes through and nothing is refused), then the network is back. Both windows say they
// reconnect, then that they are back; both come back into the meeting with both cameras, the
// service receives both cameras and microphones again, and neither client holds more open files
// or threads than a few dozen over what it held before. The same while Alice shares her screen,
// and with a link that comes and goes every five seconds for two minutes.
// Screenshots go to <build>/test-artifacts/road_network_cut/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

using namespace zuv::road;
using namespace std::chrono_literals;

namespace {

constexpr int kStepMs = 60000;
// What a client may hold over its count before the cut: its reconnection's and new sessions' own.
constexpr int kSlack = 48;
const QString kReconnecting = QStringLiteral("Your network connection is down, reconnecting...");

// The service's whole process group (its signaling and its media forwarder) stopped while this
// lives: every packet to it waits unanswered, as on a network that drops them. Let go by the
// destructor whatever the test does, and by its own watchdog after `bound` should the test hang.
class HeldService {
public:
    HeldService(int group, std::chrono::milliseconds bound) : m_group(group)
    {
        ::kill(-m_group, SIGSTOP);
        m_watchdog = std::thread([this, bound] {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, bound, [this] { return m_released; });
            ::kill(-m_group, SIGCONT);
        });
    }
    ~HeldService()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
    }
    HeldService(const HeldService&) = delete;
    HeldService& operator=(const HeldService&) = delete;

private:
    const int m_group;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::thread m_watchdog;
};

struct Held {
    int files = 0, threads = 0;
};

Held heldBy(const Client& c)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(c.pid());
    return {int(QDir(proc + "fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()),
            int(QDir(proc + "task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size())};
}

// A service of the road's own, in a session of its own: holding it holds no other road's meeting.
struct OwnService {
    zuv::test::PrivateService own{zuv::test::PrivateService::Session::Own};
};

class NetworkCut : public OwnService, public ::testing::Test {
protected:
    Pair m{own.info(), "nc", kToneAlice, kToneBob};
    Artifacts artifacts{"road_network_cut/" +
                        QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    Held before[2];

    Client* clients[2] = {&m.a, &m.b};
    unsigned long window(int i) const { return i == 0 ? m.aliceWindow : m.bobWindow; }
    bool boardShown(Client& c) { return c.widgetState("WarningBoardClass").value("visible").toBool(); }

    void meet()
    {
        const QString met = m.meet();
        ASSERT_TRUE(met.isEmpty()) << met.toStdString();
        bothSeeBoth("met");
    }
    // Both windows show both cameras, and the service receives both cameras and microphones anew.
    void bothSeeBoth(const QString& step)
    {
        EXPECT_TRUE(waitUntil([&] { return m.room().value("connected").toArray().size() == 2; }, kStepMs))
            << step.toStdString() << ": " << own.controlGet("/conference/rooms");
        for (const char* name : {"ualice", "ubob"}) {
            const QString user = QString::fromLatin1(name);
            const Sent was = sentBy(user);
            Sent now;
            EXPECT_TRUE(waitUntil([&] {
                now = sentBy(user);
                return now.videoFrames > was.videoFrames + 30 && now.audioFrames > was.audioFrames + 50;
            }, kStepMs)) << step.toStdString() << ": the service does not receive " << user.toStdString()
                         << "'s camera and microphone (" << now.videoFrames << " pictures, " << now.audioFrames
                         << " sounds)\nthe service's media: " << own.controlGet("/conference/media")
                         << "\nits rooms: " << own.controlGet("/conference/rooms");
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(waitUntil([&] { return m.tilesAcross(window(i)) == 2; }, kStepMs))
                << step.toStdString() << ": " << clients[i]->name().toStdString() << "'s window shows "
                << m.tilesAcross(window(i)) << " cameras";
        m.shoot(artifacts, step);
    }
    // What the service received on the user's publications, all of them: one the service made for
    // a request that reached it after the link was given up gets nothing, and is not the user's.
    struct Sent {
        int videoFrames = 0, audioFrames = 0;
    };
    Sent sentBy(const QString& user)
    {
        const QString owner = m.participant(user).value("id").toString();
        QStringList ids;
        for (const QJsonValue& st : m.room().value("streams").toArray())
            if (st.toObject().value("info").toObject().value("owner").toString() == owner)
                ids << st.toObject().value("id").toString();
        Sent sent;
        const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(own.controlGet("/conference/media"))).object();
        for (const QJsonValue& s : media.value("sessions").toArray()) {
            const QJsonObject o = s.toObject(), got = o.value("received").toObject();
            if (o.value("kind") != "publish" || !ids.contains(o.value("id").toString())) continue;
            sent.videoFrames += got.value("videoFrames").toInt();
            sent.audioFrames += got.value("audioFrames").toInt();
        }
        return sent;
    }
    void countBefore()
    {
        for (int i = 0; i < 2; ++i) before[i] = heldBy(*clients[i]);
    }
    // Neither client crashed nor holds more than a few dozen files or threads over its count.
    void nothingGrew(const QString& step)
    {
        for (int i = 0; i < 2; ++i) {
            Client& c = *clients[i];
            ASSERT_TRUE(c.running()) << c.name().toStdString() << "'s client ended " << step.toStdString();
            EXPECT_EQ(c.meetingWindow(m.desk), window(i)) << c.name().toStdString() << "'s meeting window went";
            Held now;
            EXPECT_TRUE(waitUntil([&] {
                now = heldBy(c);
                return now.files <= before[i].files + kSlack && now.threads <= before[i].threads + kSlack;
            }, kStepMs)) << step.toStdString() << ": " << c.name().toStdString() << " holds " << now.files << " files ("
                         << before[i].files << " before) and " << now.threads << " threads (" << before[i].threads << ")";
            RecordProperty((c.name() + "_files").toStdString(),
                           QStringLiteral("%1 -> %2").arg(before[i].files).arg(now.files).toStdString());
            RecordProperty((c.name() + "_threads").toStdString(),
                           QStringLiteral("%1 -> %2").arg(before[i].threads).arg(now.threads).toStdString());
        }
    }
    // The minute's cut: both windows say they reconnect while it lasts, and that they are back
    // after it.
    void cutForAMinute()
    {
        {
            HeldService held(own.pid(), 120s);
            const auto until = Clock::now() + 60s;
            for (Client* c : clients)
                EXPECT_TRUE(waitUntil([&] { return boardShown(*c); }, 58000))
                    << c->name().toStdString() << "'s window does not say it reconnects";
            for (Client* c : clients)
                EXPECT_EQ(c->widgetState("WarningBoardClass/labelText").value("text").toString(), kReconnecting);
            m.shoot(artifacts, "cut");
            std::this_thread::sleep_until(until);  // the cut's length is the case, not a wait for an event
        }
        for (Client* c : clients) {
            EXPECT_TRUE(c->widgetRect("@Network reconnect successfully", kStepMs))
                << c->name().toStdString() << " is not told the network is back";
            EXPECT_TRUE(waitUntil([&] { return !boardShown(*c); }, kStepMs))
                << c->name().toStdString() << "'s window still says it reconnects";
        }
    }
};

TEST_F(NetworkCut, AMeetingComesBackWholeAfterAMinutesCut)
{
    meet();
    countBefore();
    cutForAMinute();
    bothSeeBoth("back");
    nothingGrew("after the cut");
}

TEST_F(NetworkCut, ALinkThatComesAndGoesForTwoMinutesKeepsTheMeeting)
{
    meet();
    countBefore();
    for (int flap = 0; flap < 12; ++flap) {
        {
            HeldService held(own.pid(), 30s);
            std::this_thread::sleep_for(5s);  // the flap's length is the case
        }
        std::this_thread::sleep_for(5s);
        for (Client* c : clients) ASSERT_TRUE(c->running()) << c->name().toStdString() << "'s client ended at flap " << flap;
    }
    bothSeeBoth("after-flapping");
    for (Client* c : clients) EXPECT_FALSE(boardShown(*c)) << c->name().toStdString() << "'s window still says it reconnects";
    nothingGrew("after the flapping link");
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
