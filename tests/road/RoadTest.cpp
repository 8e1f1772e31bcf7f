// The main road as two people take it: two ZUVMeeting processes, each with its own data folder,
// home and credential store, against the local meeting service. Every action is X input on the
// windows; the home page is only read. Screenshots of both windows after every step go to
// <build>/test-artifacts/road_two_clients_meet/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

using namespace zuv::road;

namespace {

// Generous: the CI machine runs everything at once.
constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

struct Person {
    const char* tag;
    const char* account;
    const char* password;
    const char* nick;
};
constexpr Person kAlice{"a", "alice", "alice-pass", "Alice"};
constexpr Person kBob{"b", "bob", "bob-pass", "Bob"};
constexpr int kToneA = kToneAlice;
constexpr int kToneB = kToneBob;

QJsonObject json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

class Road : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{"road_two_clients_meet"};
    Client a{"a", service, kToneA};
    Client b{"b", service, kToneB};

    // Each client's front window brought up and photographed.
    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b}) {
            if (!c->running()) continue;
            const unsigned long front = c->meetingWindow(desk) ? c->meetingWindow(desk) : c->homeWindow(desk);
            if (front) desk.activate(front);
            artifacts.save(c->screenshot(desk), step, c->name());
        }
    }
    void startBoth()
    {
        ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
        ASSERT_TRUE(a.start()) << "client a did not start";
        ASSERT_TRUE(b.start()) << "client b did not start";
        // Side by side, as a person arranges two windows on one screen.
        int left = 0;
        for (Client* c : {&a, &b}) {
            ASSERT_TRUE(waitUntil([&] { return c->homeWindow(desk) != 0; }, kStartMs))
                << "client " << c->name().toStdString() << " showed no home window\n" << c->log().toStdString();
            const unsigned long w = c->homeWindow(desk);
            desk.moveTo(w, left, 0);
            left += desk.geometry(w).width() + 8;
        }
        for (Client* c : {&a, &b})
            ASSERT_TRUE(c->pageShows("document.getElementById('view-signin') && !document.getElementById('view-signin').hidden",
                                     kStartMs))
                << "client " << c->name().toStdString() << ": the home page never showed its sign-in form";
        shoot("started");
    }

    // While both speak at once, each hears the other as loud as while the other speaks alone: the
    // 100 ms windows of speech (within 30 dB of the loudest) within 3 dB at the median and 10 dB
    // in the worst tenth, the double-talk bounds of bench/audio's zuv_doubletalk_bench. Each
    // listens from the start of the other's words, so both runs hear the same words. No sound path
    // joins one's speaker to the other's microphone here: the echo canceller plays the far talker
    // with no echo of it to take out.
    void expectSpeechKeptInDoubleTalk()
    {
        constexpr int kHearMs = 6000;
        constexpr double kMedianLossDb = 3, kWorstTenthLossDb = 10;
        const auto quiet = [](Client& listener) {
            return waitUntil([&] {
                const std::vector<double> w = listener.hearsWindows(300);
                return !w.empty() && *std::max_element(w.begin(), w.end()) < 40;  // RMS below 100
            }, kStepMs);
        };
        // The speech windows `listener` hears while `talker` says `says` and it says `answers`.
        const auto hear = [&](Client& talker, const QString& says, Client& listener, const QString& answers) {
            std::vector<double> w;
            if (!talker.speak("") || !listener.speak("") || !quiet(listener)) return w;
            if (!talker.speak(says) || (!answers.isEmpty() && !listener.speak(answers))) return w;
            w = listener.hearsWindows(kHearMs);
            talker.speak("");
            listener.speak("");
            if (w.empty()) return w;
            const double loudest = *std::max_element(w.begin(), w.end());
            std::erase_if(w, [&](double l) { return l < loudest - 30; });
            std::sort(w.begin(), w.end());
            return w;
        };
        const QString aliceSays = "doubletalk_near.wav", bobSays = "doubletalk_far.wav";
        struct Way {
            Client& talker;
            QString says;
            Client& listener;
            QString answers;
            const char* name;
        };
        const Way ways[] = {Way{a, aliceSays, b, bobSays, "Bob hearing Alice"},
                            Way{b, bobSays, a, aliceSays, "Alice hearing Bob"}};
        // Each speaks alone before they speak at once, as a conversation goes: a canceller that has
        // played the far talker for only the few seconds of the tones has not yet found that no
        // echo comes back, and holds the near talker down while the far one speaks (the bench
        // likewise plays the far talker for 10 s before the near one starts).
        std::vector<double> alones[2];
        for (int i = 0; i < 2; ++i) alones[i] = hear(ways[i].talker, ways[i].says, ways[i].listener, "");
        for (int i = 0; i < 2; ++i) {
            const Way& way = ways[i];
            const std::vector<double>& alone = alones[i];
            const std::vector<double> atOnce = hear(way.talker, way.says, way.listener, way.answers);
            std::ostringstream heard;
            heard << way.name << ": " << alone.size() << " speech windows alone, " << atOnce.size() << " at once";
            if (alone.size() < 20 || atOnce.size() < 20) {
                ADD_FAILURE() << heard.str() << " (too few to judge)";
                continue;
            }
            const auto median = [](const std::vector<double>& w) { return w[w.size() / 2]; };
            const auto tenth = [](const std::vector<double>& w) { return w[w.size() / 10]; };
            heard << "; median " << median(alone) << " / " << median(atOnce) << " dB, worst tenth " << tenth(alone)
                  << " / " << tenth(atOnce) << " dB";
            std::cout << heard.str() << std::endl;
            RecordProperty(way.name, heard.str());
            EXPECT_GE(median(atOnce), median(alone) - kMedianLossDb) << heard.str();
            EXPECT_GE(tenth(atOnce), tenth(alone) - kWorstTenthLossDb) << heard.str();
        }
    }

    void signIn(Client& c, const Person& p)
    {
        const QString why = c.signIn(desk, p.account, p.password, p.nick, kStepMs);
        ASSERT_TRUE(why.isEmpty()) << p.account << ": " << why.toStdString();
    }
};

TEST_F(Road, TwoPeopleSignInAndMeetByNumber)
{
    startBoth();
    if (HasFatalFailure()) return;

    signIn(a, kAlice);
    if (HasFatalFailure()) return;
    signIn(b, kBob);
    if (HasFatalFailure()) return;
    shoot("signed-in");

    // Alice makes a new meeting; its number is what she reads off her home page.
    const QString number = a.createMeeting(desk, false, kStepMs);
    ASSERT_FALSE(number.isEmpty()) << "no new meeting on Alice's list";
    ASSERT_TRUE(a.pageShows(QString("Array.from(document.querySelectorAll('#meeting-list li span'))"
                                    ".some(function (s) { return s.textContent.endsWith(' %1'); })").arg(number),
                            kStepMs));
    shoot("created");

    // Alice joins her meeting, and puts her meeting window below Bob's home window; then Bob types
    // the number she told him.
    QString outcome[2];
    int i = 0;
    for (Client* c : {&a, &b}) {
        const QString why = c->joinByNumber(desk, number, kStepMs);
        ASSERT_TRUE(why.isEmpty()) << c->name().toStdString() << ": " << why.toStdString();
        shoot("joining");
        outcome[i] = c->joinOutcome(kStepMs * 2);
        RecordProperty("join_" + c->name().toStdString(), outcome[i].toStdString());
        ASSERT_TRUE(outcome[i].startsWith("You are in the meeting")) << c->name().toStdString() << ": \""
                                                                     << outcome[i].toStdString() << "\"";
        // The meeting window opens in place of the home window.
        EXPECT_TRUE(waitUntil([&] { return c->meetingWindow(desk) != 0; }, kStepMs))
            << c->name().toStdString() << ": no meeting window";
        EXPECT_TRUE(waitUntil([&] { return c->homeWindow(desk) == 0; }, kStepMs))
            << c->name().toStdString() << ": the home window stayed on the screen";
        if (c == &a && a.meetingWindow(desk)) desk.moveTo(a.meetingWindow(desk), 0, 660);
        ++i;
    }
    if (a.meetingWindow(desk)) desk.moveTo(a.meetingWindow(desk), 0, 0);
    if (b.meetingWindow(desk)) desk.moveTo(b.meetingWindow(desk), 640, 324);
    shoot("in-meeting");
    // Each program's widgets are found by name (every click on a button below relies on it).
    for (Client* c : {&a, &b})
        EXPECT_TRUE(c->widgetRect("MeetingMainWindow/TitleBarView", kStepMs))
            << c->name().toStdString() << ": no title bar found by name";

    // Both joined the meeting server for this number, each as its own person.
    const std::string confPath = "/meeting/conferences/" + number.toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const QJsonArray who = json(service.controlGet(confPath)).value("participants").toArray();
        return who.contains(QJsonValue("ualice")) && who.contains(QJsonValue("ubob"));
    }, kStepMs)) << service.controlGet(confPath);

    // Camera and microphone of each reach the other through the conference server: each
    // publishes moving pictures with its sound and takes the other's stream.
    const std::string roomId = "room-" + number.toStdString();
    auto media = [&] { return json(service.controlGet("/conference/media")).value("sessions").toArray(); };
    auto room = [&] {
        for (const QJsonValue& r : QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/rooms"))).array())
            if (r.toObject().value("id").toString().toStdString() == roomId) return r.toObject();
        return QJsonObject();
    };
    EXPECT_TRUE(waitUntil([&] { return room().value("connected").toArray().size() == 2; }, kStepMs))
        << service.controlGet("/conference/rooms");
    // The room's streams are the sessions of its publishers (other tests share the server).
    auto ours = [&](const QString& stream) {
        for (const QJsonValue& st : room().value("streams").toArray())
            if (st.toObject().value("id").toString() == stream) return true;
        return false;
    };
    auto publishing = [&](int minFrames) {
        int live = 0;
        for (const QJsonValue& s : media()) {
            const QJsonObject o = s.toObject(), got = o.value("received").toObject();
            live += o.value("kind") == "publish" && ours(o.value("id").toString()) &&
                    got.value("videoFrames").toInt() >= minFrames && got.value("audioFrames").toInt() > 0;
        }
        return live;
    };
    EXPECT_TRUE(waitUntil([&] { return publishing(30) >= 2; }, kStepMs)) << service.controlGet("/conference/media");
    EXPECT_TRUE(waitUntil([&] {
        int subscribed = 0;
        for (const QJsonValue& s : media())
            subscribed += s.toObject().value("kind") == "subscribe" && ours(s.toObject().value("from").toString());
        return subscribed >= 2;
    }, kStepMs)) << service.controlGet("/conference/media");

    // Each hears the other's tone: the other's microphone frequency carries the most of what the
    // speaker plays, and plays it whole (a tone in pieces spreads over other frequencies); the
    // sound check waits for the engine to send what it records.
    Client::Level bobHears, aliceHears;
    const bool bobHearsAlice = waitUntil([&] { return hearsTone(bobHears = b.hears(kToneA), kToneA); }, kStepMs);
    const bool aliceHearsBob = waitUntil([&] { return hearsTone(aliceHears = a.hears(kToneB), kToneB); }, kStepMs);
    QStringList levels;
    for (const QJsonValue& s : media())
        if (s.toObject().value("kind") == "publish" && ours(s.toObject().value("id").toString()))
            levels << QString::number(s.toObject().value("received").toObject().value("audioRms").toDouble());
    std::ostringstream heard;
    heard << "published audio RMS: " << levels.join(' ').toStdString() << "; Bob's speaker: RMS " << bobHears.rms
          << ", at Alice's tone " << bobHears.atTone << ", loudest at " << bobHears.loudestHz
          << " Hz; Alice's speaker: RMS " << aliceHears.rms << ", at Bob's tone " << aliceHears.atTone
          << ", loudest at " << aliceHears.loudestHz << " Hz";
    std::cout << heard.str() << std::endl;
    RecordProperty("heard", heard.str());
    EXPECT_TRUE(bobHearsAlice) << "Bob does not hear Alice's " << kToneA << " Hz tone: " << heard.str();
    EXPECT_TRUE(aliceHearsBob) << "Alice does not hear Bob's " << kToneB << " Hz tone: " << heard.str();
    shoot("media");
    expectSpeechKeptInDoubleTalk();

    // Bob sees Alice's moving camera picture: her tile fills the middle of his video area (his own
    // camera has no tile there). The test camera draws a white bar moving over a dark ground: a
    // look shows it, and a later look differs; an avatar or a waiting spinner shows neither.
    const unsigned long bobWindow = b.meetingWindow(desk);
    ASSERT_NE(bobWindow, 0u);
    auto bobsVideoArea = [&] {
        desk.activate(bobWindow);
        const QRect f = desk.geometry(bobWindow);
        return desk.grab(QRect(f.x() + f.width() / 8, f.y() + f.height() / 5, f.width() * 3 / 4, f.height() / 2));
    };
    QImage firstLook;
    EXPECT_TRUE(waitUntil([&] {
        const QImage look = bobsVideoArea();
        if (!showsTestCamera(look)) return false;
        if (firstLook.isNull()) firstLook = look;
        return look != firstLook;
    }, kStepMs, 500)) << "Alice's tile on Bob's meeting window shows no moving picture";
    shoot("bob-sees-alice");

    // Tiles across the middle of a meeting window's video area, as the eye counts them: the
    // camera pictures between stretches of the backgrounds (the window's and the video area's
    // own, which differ).
    auto tilesAcross = [&](unsigned long window) {
        desk.activate(window);
        const QRect f = desk.geometry(window);
        const QImage row = desk.grab(QRect(f.x(), f.y() + f.height() / 2, f.width(), 1));
        return row.isNull() ? -1 : cameraPicturesAcross(row);
    };
    const unsigned long aliceWindow = a.meetingWindow(desk);
    ASSERT_NE(aliceWindow, 0u);
    // A meeting gives everyone a tile: each sees the other and their own camera.
    EXPECT_TRUE(waitUntil([&] { return tilesAcross(aliceWindow) == 2; }, kStepMs)) << "Alice: " << tilesAcross(aliceWindow);
    EXPECT_TRUE(waitUntil([&] { return tilesAcross(bobWindow) == 2; }, kStepMs)) << "Bob: " << tilesAcross(bobWindow);

    // Alice mutes with her toolbar's first button; on Bob's screen the name bar of her tile (the
    // first tile, the host's) shows the closed microphone in place of the open one, and the open
    // one again when she unmutes. The chat overlay stands over that corner of Bob's window, so the
    // marks are read from her tile by their names: the tile's own bar keeps them for the video's
    // drawing of its name, hidden itself.
    auto aliceMarkOnBob = [&](const QString& mark) {
        const QJsonArray found = b.widgets("VideoContainer@Alice/" + mark, true);
        return !found.isEmpty() && !found[0].toObject().value("hidden").toBool(true);
    };
    const auto aliceOpenOnBob = [&] { return aliceMarkOnBob("iconAudio") && !aliceMarkOnBob("iconAudioMute"); };
    const auto aliceClosedOnBob = [&] { return aliceMarkOnBob("iconAudioMute") && !aliceMarkOnBob("iconAudio"); };
    // Her bar's Audio, found by its name; clicked again when its face did not change (a click the
    // loaded display lost).
    auto clickMuteButton = [&] {
        const std::optional<QRect> face = a.widgetRect("BottomBar/toolButtonAudio", kStepMs);
        ASSERT_TRUE(face) << "Alice's bar shows no Audio button";
        desk.activate(aliceWindow);
        const QImage before = desk.grab(*face);
        for (int attempt = 0; attempt < 3; ++attempt) {
            a.clickWidget(desk, "BottomBar/toolButtonAudio");
            if (waitUntil([&] { return desk.grab(*face) != before; }, 3000)) return;
        }
    };
    ASSERT_TRUE(waitUntil(aliceOpenOnBob, kStepMs)) << "Bob's screen does not show Alice's microphone open";
    clickMuteButton();
    EXPECT_TRUE(waitUntil(aliceClosedOnBob, kStepMs)) << "Bob's screen shows no change of Alice's microphone mark";
    shoot("alice-muted");
    clickMuteButton();
    EXPECT_TRUE(waitUntil(aliceOpenOnBob, kStepMs)) << "Alice's microphone mark did not come back on Bob's screen";
    shoot("alice-unmuted");

    // Alice shares her screen: Share on her bar, the first source of the picker (the screen), then
    // "Start Share".
    // Writing in the middle of the top bar of Bob's window.
    auto captionOnBob = [&] {
        desk.activate(bobWindow);
        const QRect f = desk.geometry(bobWindow);
        const QImage look = desk.grab(QRect(f.x() + f.width() * 35 / 100, f.y() + 2, f.width() * 30 / 100, 22));
        int ink = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) ink += qGray(look.pixel(x, y)) < 100;
        return ink > 30;
    };
    EXPECT_FALSE(captionOnBob());
    Desk::Window picker;
    auto pickerShown = [&] {
        for (const Desk::Window& w : desk.windowsOf(a.pid()))
            if (w.title == QLatin1String("Select a window that you want to share")) picker = w;
        return picker.id != 0;
    };
    // A click can be lost on a loaded display (the bar still sliding in): a person clicks again,
    // and the screen before each new click is kept to show why.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        if (attempt > 0) shoot(QStringLiteral("share-click-%1-no-picker").arg(attempt));
        a.clickWidget(desk, "BottomBar/toolButtonShare");
        shown = waitUntil(pickerShown, kStepMs / 3);
    }
    // Her client's own account of the clicks (refused for a reason, or never heard) says why.
    auto shareLog = [&] {
        QStringList lines = a.log().split('\n').filter(QStringLiteral("share"), Qt::CaseInsensitive);
        return lines.mid(std::max<qsizetype>(0, lines.size() - 30)).join('\n').toStdString();
    };
    ASSERT_TRUE(shown) << "Alice's share button opened no source picker; her log on sharing:\n" << shareLog();
    desk.activate(picker.id);
    artifacts.save(desk.grab(picker.frame), "share-picker", "a");
    // The first source, the screen, by its name; then "Start Share".
    ASSERT_TRUE(a.clickWidget(desk, "ShareSelectDialog/@screen 1")) << "the picker offers no screen";
    ASSERT_TRUE(a.clickWidget(desk, "ShareSelectDialog/btnShareSelected")) << "the picker has no Start Share";
    // The server gets a picture of the screen's size from her.
    auto sharing = [&] {
        for (const QJsonValue& s : media()) {
            const QJsonObject o = s.toObject(), got = o.value("received").toObject();
            if (o.value("kind") == "publish" && ours(o.value("id").toString()) && got.value("width").toInt() >= 1280 &&
                got.value("videoFrames").toInt() > 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(sharing, kStepMs)) << service.controlGet("/conference/media");
    // Bob's window gives her share its large view under a strip of the camera tiles, with the
    // caption "Alice is sharing" in the middle of the top bar, where there was nothing written.
    EXPECT_TRUE(waitUntil([&] { return captionOnBob(); }, kStepMs)) << "Bob's window shows no share caption";
    // The large view draws her screen, live: the screen holds Bob's own window with its light
    // bars (so a picture of it is far from black, where an empty view is dark with at most its
    // small spinner), and the meeting clock in it moves, so a later look differs.
    auto lightPart = [](const QImage& look) {
        int light = 0, all = 0;
        for (int y = 0; y < look.height(); y += 4)
            for (int x = 0; x < look.width(); x += 4, ++all) light += qGray(look.pixel(x, y)) > 150;
        return all ? double(light) / all : 0.0;
    };
    double lightShared = 0;
    QImage sharedLook;
    EXPECT_TRUE(waitUntil([&] {
        const QImage look = bobsVideoArea();
        lightShared = lightPart(look);
        if (lightShared < 0.05) return false;
        if (sharedLook.isNull()) sharedLook = look;
        return look != sharedLook;
    }, kStepMs, 500)) << "Bob's share view shows no live picture of Alice's screen (light part " << lightShared << ")";
    RecordProperty("bob_share_view_light_part", std::to_string(lightShared));
    shoot("alice-shares");
    // She stops with "Stop Share" at the right end of the strip of her share controls (the strip
    // stays when the buttons below it fold away); her meeting window comes back and Bob's large
    // view goes.
    Desk::Window controls;
    for (const Desk::Window& w : desk.windowsOf(a.pid()))
        if (w.title == QLatin1String("Meeting Share Controls")) controls = w;
    ASSERT_NE(controls.id, 0u) << "no share controls on Alice's screen";
    artifacts.save(desk.grab(controls.frame), "share-controls", "a");
    EXPECT_TRUE(a.clickWidget(desk, "ShareToolbarPanel/stopShareBtn")) << "the share controls have no Stop Share";
    EXPECT_TRUE(waitUntil([&] { return !sharing(); }, kStepMs)) << service.controlGet("/conference/media");
    EXPECT_TRUE(waitUntil([&] { return !captionOnBob() && tilesAcross(bobWindow) == 2; }, kStepMs))
        << "Bob: " << tilesAcross(bobWindow);
    EXPECT_TRUE(waitUntil([&] { return a.meetingWindow(desk) && tilesAcross(a.meetingWindow(desk)) == 2; }, kStepMs));
    shoot("alice-stopped-sharing");

    // Closing the meeting window asks whether to leave; the person clicks "Leave Meeting". As a person does on a slow machine: close again when no box came, click
    // again while the box stays.
    auto closeAndConfirm = [&](Client& who, unsigned long meetingWindow) {
        auto openBox = [&] { return leaveQuestion(desk, who.pid(), meetingWindow); };
        for (int attempt = 0; attempt < 4 && who.meetingWindow(desk) != 0; ++attempt) {
            desk.close(meetingWindow);
            if (!waitUntil([&] { return openBox().id != 0 || who.meetingWindow(desk) == 0; }, kStepMs / 4)) continue;
            if (const Desk::Window box = openBox(); box.id) who.answerBox(desk, box.title, kLeaveQuestionConfirm);
            waitUntil([&] { return who.meetingWindow(desk) == 0; }, kStepMs / 4);
        }
    };

    // Bob leaves by closing his meeting window; his home page comes back and says he left, as
    // Alice's meeting goes on.
    const unsigned long bobMeeting = b.meetingWindow(desk);
    ASSERT_NE(bobMeeting, 0u);
    closeAndConfirm(b, bobMeeting);
    EXPECT_TRUE(waitUntil([&] { return b.homeWindow(desk) != 0 && b.meetingWindow(desk) == 0; }, kStepMs))
        << "Bob's home window did not come back";
    EXPECT_TRUE(b.pageShows("document.getElementById('banner').textContent === 'You left the meeting.'", kStepMs))
        << b.banner().toStdString();
    EXPECT_TRUE(waitUntil([&] { return room().value("connected").toArray().size() == 1; }, kStepMs))
        << service.controlGet("/conference/rooms");
    // Alice sees him go: her window is left with her own tile.
    EXPECT_TRUE(waitUntil([&] { return tilesAcross(a.meetingWindow(desk)) == 1; }, kStepMs))
        << "Alice's window still shows " << tilesAcross(a.meetingWindow(desk)) << " tiles";
    shoot("bob-left");

    // Alice leaves too.
    const unsigned long aliceMeeting = a.meetingWindow(desk);
    ASSERT_NE(aliceMeeting, 0u);
    closeAndConfirm(a, aliceMeeting);
    EXPECT_TRUE(waitUntil([&] { return a.homeWindow(desk) != 0 && a.meetingWindow(desk) == 0; }, kStepMs))
        << "Alice's home window did not come back";
    EXPECT_TRUE(a.pageShows("document.getElementById('banner').textContent === 'The meeting has ended.'", kStepMs))
        << a.banner().toStdString();
    shoot("alice-left");

    // Signed out, the page says nothing of her meeting any more, nor once she is signed in again.
    ASSERT_TRUE(a.clickElement(desk, "#logout"));
    EXPECT_TRUE(a.pageShows("!document.getElementById('view-signin').hidden && document.getElementById('banner').hidden",
                            kStepMs))
        << a.banner().toStdString();
    signIn(a, kAlice);
    EXPECT_EQ(a.banner().toStdString(), "") << "the ended meeting's banner came back";
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

}  // namespace
