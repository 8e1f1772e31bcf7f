// A meeting across a poor network, as two people meet it: every packet between their clients and
// the meeting service is lost for a minute (the service and its media forwarder held, so nothing
// comes through and nothing is refused), then the network is back. Both windows say they
// reconnect, then that they are back; both come back into the meeting with both cameras, the
// service receives both cameras and microphones again, and neither client holds more open files
// or threads than a few dozen over what it held before. The same with a link that comes and goes
// every five seconds for two minutes. And a class whose teacher shares her screen over its board
// and records it: her share toolbar says she reconnects, her share and the board reach Bob again,
// and her recording keeps her moving camera and her sound through the cut. And a class whose
// teacher draws during the cut, after which the service takes both in again as new participants:
// her stroke reaches Bob's board in the rejoined class.
// Screenshots go to <build>/test-artifacts/road_network_cut/.

#include "RoadDriver.h"
#include "RoadMain.h"
#include "RoadRecording.h"
#include "RoadShare.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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
    // A stroke across Alice's board, at `row` tenths of her window's height.
    void stroke(int row)
    {
        m.desk.activate(m.aliceWindow);
        const QRect f = m.desk.geometry(m.aliceWindow);
        std::vector<QPoint> points;
        for (int i = 0; i <= 20; ++i) points.emplace_back(f.x() + f.width() / 3 + i * 12, f.y() + f.height() * row / 10);
        m.desk.drag(points);
    }
    // While Alice shares, her meeting window is hidden: her share toolbar's strip tells her.
    bool aliceShares = false;
    bool saysItReconnects(Client& c)
    {
        if (&c == &m.a && aliceShares)
            return c.widgetState("ShareToolbarVC/infoLabel").value("text").toString() == kReconnecting;
        return boardShown(c) && c.widgetState("WarningBoardClass/labelText").value("text").toString() == kReconnecting;
    }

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
                EXPECT_TRUE(waitUntil([&] { return saysItReconnects(*c); }, 58000))
                    << c->name().toStdString() << " is not told the link is down";
            m.shoot(artifacts, "cut");
            std::this_thread::sleep_until(until);  // the cut's length is the case, not a wait for an event
        }
        // Both told at once, each for a few seconds: looked for in both windows together.
        bool toldBack[2] = {false, false};
        waitUntil([&] {
            for (int i = 0; i < 2; ++i)
                toldBack[i] = toldBack[i] || clients[i]->widgetRect("@Network reconnect successfully", 0).has_value();
            return toldBack[0] && toldBack[1];
        }, kStepMs, 200);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(toldBack[i]) << clients[i]->name().toStdString() << " is not told the network is back";
        for (Client* c : clients) {
            EXPECT_TRUE(waitUntil([&] { return !saysItReconnects(*c) && !boardShown(*c); }, kStepMs))
                << c->name().toStdString() << " is still told it reconnects";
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

// The last "board-lines" mark of a client's board: its lines; -1 while it marked none.
int boardLines(const Client& c)
{
    QFile in(c.marksFile());
    if (!in.open(QIODevice::ReadOnly)) return -1;
    int last = -1;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 4 && f[1] == "board-lines") last = f[2].toInt();
    }
    return last;
}

// The longest run of 40 ms windows of the sound below a whisper, in seconds.
double longestSilenceS(const std::vector<qint16>& pcm)
{
    constexpr std::size_t kWindow = 1920;
    int run = 0, longest = 0;
    for (std::size_t at = 0; at + kWindow <= pcm.size(); at += kWindow) {
        double sum = 0;
        for (std::size_t k = at; k < at + kWindow; ++k) sum += double(pcm[k]) * pcm[k];
        run = std::sqrt(sum / kWindow) < 100 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest * 0.04;
}

// A class: Bob on stage with his camera, a stroke on the board; Alice records every video and
// shares her screen; the minute's cut; then her share, the board and both cameras come back,
// she stops sharing and recording and ends the class, and the MP4 keeps her live camera and her
// sound through the cut.
TEST_F(NetworkCut, AClassSharedAndRecordedComesBackWholeAfterAMinutesCut)
{
    const QString met = m.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString staged = m.bringBobOnStage(artifacts);
    ASSERT_TRUE(staged.isEmpty()) << staged.toStdString();
    const int framesBefore = m.receivedFrom("ubob").value("videoFrames").toInt();
    EXPECT_TRUE(m.clickBarUntil(m.b, "toolButtonCamera", [&] {
        return m.receivedFrom("ubob").value("videoFrames").toInt() >= framesBefore + 30;
    })) << "Bob's pictures do not reach the service";
    EXPECT_TRUE(m.pressBarButton(m.b, "toolButtonAudio")) << "Bob's Audio button did not change";

    // A stroke across the middle of her board reaches his.
    stroke(5);
    ASSERT_TRUE(waitUntil([&] { return boardLines(m.a) >= 1 && boardLines(m.b) == boardLines(m.a); }, kStepMs))
        << "boards before the cut: Alice's " << boardLines(m.a) << " lines, Bob's " << boardLines(m.b);
    const int linesBefore = boardLines(m.a);

    // Her class's one kind of local recording: every video.
    const auto pcm = [&] {
        const QStringList found = m.a.filesEndingIn("/tmp/audio_stream_0.pcm");
        return found.isEmpty() ? QString() : found.first();
    };
    const auto recordedMs = [&] { return QFileInfo(pcm()).size() / kPcmBytesPerMs; };
    for (int attempt = 0; attempt < 3 && pcm().isEmpty(); ++attempt) {
        m.desk.activate(m.aliceWindow);
        if (!m.a.clickWidget(m.desk, "BottomBar/toolButtonRecord") || !m.a.clickWidget(m.desk, "@Local record", 5000) ||
            !m.a.clickWidget(m.desk, "@Record Every Video", 5000)) {
            m.a.closeMenus(m.desk);
            continue;
        }
        waitUntil([&] { return !pcm().isEmpty(); }, kStepMs / 3);
    }
    ASSERT_FALSE(pcm().isEmpty()) << "no local recording started";
    // Bob is told that she records, and stays.
    const auto toldOfRecording = [&] {
        for (const Desk::Window& w : m.desk.windowsOf(m.b.pid()))
            if (w.id != m.bobWindow && w.title == QLatin1String("hint")) return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(toldOfRecording, kStepMs)) << "Bob is not told that Alice records";
    for (int attempt = 0; attempt < 3 && toldOfRecording(); ++attempt) {
        m.b.clickWidget(m.desk, "MeetingCloseDialog/btnCancel", 5000);  // "Stay"
        waitUntil([&] { return !toldOfRecording(); }, kStepMs / 3);
    }

    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    aliceShares = true;
    // The screen stream's subscription the service serves Bob, and what it sent him on it.
    const auto sentToBob = [&] {
        QString screen;
        for (const QJsonValue& st : m.room().value("streams").toArray())
            if (st.toObject().value("media").toObject().value("video").toObject().value("source").toString().contains("screen"))
                screen = st.toObject().value("id").toString();
        int out = 0;
        const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(own.controlGet("/conference/media"))).object();
        for (const QJsonValue& v : media.value("sessions").toArray())
            if (v.toObject().value("kind") == "subscribe" && !screen.isEmpty() && v.toObject().value("from") == screen)
                out += v.toObject().value("packets").toObject().value("out").toInt();
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return sentToBob() > 100; }, kStepMs)) << own.controlGet("/conference/media");
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= 10000; }, kStepMs)) << recordedMs();
    countBefore();

    cutForAMinute();
    const qint64 cutEndMs = recordedMs();

    // Her share reaches Bob again, and the service receives both cameras and microphones.
    const int sentAfterCut = sentToBob();
    EXPECT_TRUE(waitUntil([&] { return screenStatus(m) == "active" && sentToBob() > sentAfterCut + 100; }, kStepMs))
        << "her share does not reach Bob again: " << own.controlGet("/conference/media");
    for (const char* user : {"ualice", "ubob"}) {
        const Sent was = sentBy(QString::fromLatin1(user));
        EXPECT_TRUE(waitUntil([&] {
            const Sent now = sentBy(QString::fromLatin1(user));
            return now.videoFrames > was.videoFrames + 30 && now.audioFrames > was.audioFrames + 50;
        }, kStepMs)) << "the service does not receive " << user << "'s camera and microphone again";
    }
    m.shoot(artifacts, "back-sharing");

    // She stops sharing: her meeting window is back with the board, and a stroke reaches Bob's.
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "stopShareBtn"));
    aliceShares = false;
    ASSERT_TRUE(waitUntil([&] { return m.a.meetingWindow(m.desk) != 0; }, kStepMs)) << "her meeting window is not back";
    m.aliceWindow = m.a.meetingWindow(m.desk);
    stroke(6);
    EXPECT_TRUE(waitUntil([&] { return boardLines(m.a) > linesBefore && boardLines(m.b) == boardLines(m.a); }, kStepMs))
        << "boards after the cut: Alice's " << boardLines(m.a) << " lines, Bob's " << boardLines(m.b) << " (" << linesBefore
        << " before)";
    for (unsigned long w : {m.aliceWindow, m.bobWindow})
        EXPECT_TRUE(waitUntil([&] { return m.tilesAcross(w, 80) == 2; }, kStepMs)) << m.tilesAcross(w, 80);
    m.shoot(artifacts, "back-board");
    // Her meeting window may be made anew as the share ends: the one she has now is hers.
    m.aliceWindow = m.a.meetingWindow(m.desk);
    ASSERT_NE(m.aliceWindow, 0u) << "her meeting window is not back";
    nothingGrew("after the cut");

    // Recorded on after the cut as long as before it, so that three quarters lie after the cut.
    ASSERT_TRUE(waitUntil([&] { return recordedMs() >= cutEndMs + 15000; }, kStepMs)) << recordedMs();
    m.desk.activate(m.aliceWindow);
    ASSERT_TRUE(m.a.clickWidget(m.desk, "BottomBar/toolButtonRecord")) << "Alice's Record button is not on her bar";
    qint64 last = -1;
    ASSERT_TRUE(waitUntil([&] {
        const qint64 now = recordedMs();
        return std::exchange(last, now) == now;
    }, kStepMs, 1500)) << "the recording goes on";
    const qint64 recorded = recordedMs();

    // She ends the class for everyone; the transcoder converts her recording.
    const auto leave = [&] {
        for (const Desk::Window& w : m.desk.windowsOf(m.a.pid()))
            if (w.title == QLatin1String("Exit class")) return w;
        return Desk::Window{};
    };
    for (int attempt = 0; attempt < 3 && !leave().id; ++attempt)
        if (m.a.clickWidget(m.desk, "BottomBar/pushButtonExit")) waitUntil([&] { return leave().id != 0; }, kStepMs / 3);
    ASSERT_TRUE(leave().id) << "Alice's Exit opened no leave dialog";
    m.desk.activate(leave().id);
    for (int attempt = 0; attempt < 3 && leave().id; ++attempt)
        if (m.a.clickWidget(m.desk, "btnFinishMeeting")) waitUntil([&] { return !leave().id; }, kStepMs / 3);
    EXPECT_TRUE(waitUntil([&] {
        for (const Desk::Window& w : m.desk.windowsOf(m.b.pid()))
            if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint")) m.b.answerBox(m.desk, w.title, "btnConfirm");
        return m.a.homeWindow(m.desk) != 0 && m.b.homeWindow(m.desk) != 0;
    }, kStepMs)) << "both are not home after the class ended";
    OneVideoRecording recording(m.desk, m.a, artifacts);
    bool cutOff = false;
    const QString file = recording.converted(cutOff);
    ASSERT_FALSE(file.isEmpty()) << "no MP4 of the recording";
    EXPECT_FALSE(cutOff) << "the transcoder took the recording for cut off";

    // Her camera moves at a quarter, half and three quarters (through and after the cut, when
    // only her own camera can move), and no silence in its sound is as long as the cut.
    const Mp4 mp4{file};
    const double seconds = mp4.seconds();
    std::cout << file.toStdString() << ": " << seconds << " s, " << recorded << " ms of sound recorded" << std::endl;
    std::vector<QImage> looks;
    std::vector<std::vector<QRect>> seen;
    for (int quarter : {1, 2, 3}) {
        looks.push_back(mp4.pictureAt(seconds * quarter / 4, QStringLiteral("%1/decoded-%2.png").arg(artifacts.folder()).arg(quarter)));
        seen.push_back(cameraPictures(looks.back()));
        EXPECT_FALSE(seen.back().empty()) << "no camera picture at " << quarter << "/4 of the recording";
    }
    const bool moving = std::any_of(seen.front().begin(), seen.front().end(), [&](const QRect& b) { return !stillIn(looks, b); });
    EXPECT_TRUE(moving) << "no moving camera picture across the recording";
    const double silence = longestSilenceS(mp4.sound(0, seconds));
    std::cout << "the longest silence: " << silence << " s" << std::endl;
    RecordProperty("longest_silence_s", std::to_string(silence));
    EXPECT_LT(silence, 60.0) << "the recording's sound has a gap as long as the cut";
}

// A class whose teacher draws on her board while the link is cut; the service, having forgotten
// both clients by then, refuses their relogins and takes them in again as new participants. What
// she drew during the cut stays on her board and reaches Bob's in the rejoined class.
TEST_F(NetworkCut, AStrokeDrawnDuringTheCutReachesTheOthersAfterTheRejoin)
{
    const QString met = m.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    stroke(5);
    ASSERT_TRUE(waitUntil([&] { return boardLines(m.a) >= 1 && boardLines(m.b) == boardLines(m.a); }, kStepMs))
        << "boards before the cut: Alice's " << boardLines(m.a) << " lines, Bob's " << boardLines(m.b);
    const int linesBefore = boardLines(m.a);
    const QString ids[2] = {m.participant("ualice").value("id").toString(), m.participant("ubob").value("id").toString()};

    // Both relogins after the cut are refused as of clients the service no longer knows.
    own.controlPost("/conference/ack", R"({"event":"relogin","policy":{"kind":"errorObject","reason":"client does not exist",)"
                                       R"("code":200003},"times":2})");
    int linesDrawn = -1;
    {
        HeldService held(own.pid(), 120s);
        const auto until = Clock::now() + 60s;
        ASSERT_TRUE(waitUntil([&] { return saysItReconnects(m.a); }, 58000)) << "Alice is not told the link is down";
        stroke(7);
        EXPECT_TRUE(waitUntil([&] { return boardLines(m.a) > linesBefore; }, 10000))
            << "her stroke during the cut is not on her board: " << boardLines(m.a) << " lines";
        linesDrawn = boardLines(m.a);
        m.shoot(artifacts, "drawn-during-cut");
        std::this_thread::sleep_until(until);  // the cut's length is the case, not a wait for an event
    }
    for (int i = 0; i < 2; ++i) {
        const QString user = i == 0 ? "ualice" : "ubob";
        EXPECT_TRUE(waitUntil([&] {
            const QString now = m.participant(user).value("id").toString();
            return !now.isEmpty() && now != ids[i] && !m.linkOf(user).isEmpty();
        }, 2 * kStepMs)) << user.toStdString() << " did not join again: " << own.controlGet("/conference/rooms");
    }
    m.aliceWindow = m.a.meetingWindow(m.desk);
    m.bobWindow = m.b.meetingWindow(m.desk);
    EXPECT_TRUE(waitUntil([&] { return boardLines(m.a) >= linesDrawn && boardLines(m.b) == boardLines(m.a); }, kStepMs))
        << "boards after the rejoin: Alice's " << boardLines(m.a) << " lines, Bob's " << boardLines(m.b) << " ("
        << linesDrawn << " drawn, " << linesBefore << " before the cut)";
    m.shoot(artifacts, "rejoined");
    for (Client* c : clients) EXPECT_TRUE(c->running()) << c->name().toStdString() << "'s client ended";
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
