// The share toolbar's controls as two people meet them: Alice shares her screen from her bar's
// Share and the picker; on the toolbar that stands in for her meeting window she pauses (Bob's
// window says so and the conference server marks her screen's video inactive), resumes and stops
// (the screen goes from the room and from Bob's window). A paused share whose connection dies (its
// own, or the one all her streams ride) is published again by her program still paused, for Bob and
// at the server, until she resumes. On another share she uses the toolbar's other buttons:
// microphone, More's chat, invitation and live, Record, computer sound. In a class, a student's
// share comes forward for the teacher, and a host's whiteboard put in front of the share (sent by a
// scripted host, as another client's host would) opens a late student's share window behind it
// until the host brings the share forward again. A meeting that ended live leaves no live mark on
// the next meeting's share toolbar, and one that ended on her computer's sound leaves the next
// meeting's recording with everyone muted its question; one that ended with her window in full screen
// leaves the next meeting's share from Bob moving her gallery to a row above his screen. A screen
// shared after a window share that ended with its window, her share border off, is paused and
// resumed by hand.
// Screenshots go to <build>/test-artifacts/road_share_controls/.

#include "RoadDriver.h"
#include "RoadShare.h"
#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <iostream>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// The status of Alice's track of this kind ("audio", "video") whose source names `source`
// ("mic", "camera", "screen"); "" while she publishes none.
QString trackStatus(const Pair& m, const QString& kind, const QString& source)
{
    for (const QJsonValue& s : m.room().value("streams").toArray()) {
        const QJsonObject track = s.toObject().value("media").toObject().value(kind).toObject();
        if (track.value("source").toString().contains(source)) return track.value("status").toString();
    }
    return {};
}

// Whether the program `application` of a client's sound server records from the source `source`.
bool recordsFrom(const Client& c, const QString& source, const QString& application)
{
    QString index;
    for (const QString& line : c.pactl({"list", "short", "sources"}).split('\n')) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1 && fields[1] == source) index = fields[0];
    }
    if (index.isEmpty()) return false;
    for (const QString& block : c.pactl({"list", "source-outputs"}).split("Source Output #")) {
        if (block.contains("\tSource: " + index + "\n") &&
            block.contains("application.name = \"" + application + "\""))
            return true;
    }
    return false;
}

// The mean grey (0 to 255) of a look; 0 for a black or empty one.
int meanGrey(const QImage& look)
{
    if (look.isNull()) return 0;
    qint64 sum = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) sum += qGray(look.pixel(x, y));
    return int(sum / (qint64(look.width()) * look.height()));
}

// The image a toolbar button shows ("images/toolbar_AudioOn").
QString imageOf(const Pair& m, const QString& button)
{
    return m.a.widgetState("ShareToolbarVC/" + button).value("properties").toObject().value("image").toString();
}

// The line over the share in Bob's window ("Alice is sharing", "Alice pause sharing").
QJsonObject bobsShareLabel(const Pair& m) { return m.b.widgetState("ShareLabelView/labShareInfo"); }
::testing::AssertionResult bobReadsShare(Pair& m, Artifacts& artifacts, const QString& step, const QString& line)
{
    return awaits(
        m, artifacts, step, "Bob's window saying \"" + line.toStdString() + "\"",
        [&] { return bobsShareLabel(m).value("text").toString() == line; }, [&] { return compact(bobsShareLabel(m)); });
}

// The pause button of Alice's share toolbar ("Pause Share", "Resume Share").
QJsonObject alicesPauseButton(const Pair& m) { return m.a.widgetState("ShareToolbarVC/shareStatusBtn"); }
::testing::AssertionResult aliceBarReads(Pair& m, Artifacts& artifacts, const QString& step, const QString& label)
{
    return awaits(
        m, artifacts, step, "her toolbar's button reading \"" + label.toStdString() + "\"",
        [&] { return alicesPauseButton(m).value("text").toString() == label; },
        [&] { return compact(alicesPauseButton(m)); });
}

TEST(ShareControls, PauseResumeAndStopReachTheOtherSide)
{
    Pair m(zuv::test::ServiceInfo::shared(), "sc");
    Artifacts artifacts("road_share_controls");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    // Before anyone shares no float window stands over the screen: the meeting window shows all.
    for (Client* c : {&m.a, &m.b})
        EXPECT_FALSE(c->widgetState("FloatModeView").value("visible").toBool())
            << c->name().toStdString() << ": " << compact(c->widgetState("FloatModeView"));

    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    const auto bobReads = [&] { return bobsShareLabel(m); };
    const auto bobSees = [&](const QString& step, const QString& line) { return bobReadsShare(m, artifacts, step, line); };
    const auto inRoom = [&](const QString& step, const QString& status) {
        return awaits(
            m, artifacts, step,
            "her screen " + (status.isEmpty() ? std::string("gone") : status.toStdString()) + " in the room",
            [&] { return screenStatus(m) == status; }, [&] { return compact(m.room()); });
    };
    const auto herButton = [&](const QString& step, const QString& label) {
        return aliceBarReads(m, artifacts, step, label);
    };
    EXPECT_TRUE(bobSees("bob-sharing", "Alice is sharing"));
    m.shoot(artifacts, "sharing");
    // Her float window stays the small window of its own over the shared screen; the active-speaker
    // panel, with no thumbnails to carry, does not show.
    EXPECT_TRUE(awaits(
        m, artifacts, "float-window-while-sharing", "her float window on its own and no active-speaker panel",
        [&] {
            return m.a.widgetState("FloatModeView").value("visible").toBool() &&
                   !m.a.widgetState("VoiceActivePanel").value("visible").toBool();
        },
        [&] { return compact(m.a.widgetState("FloatModeView")) + " " + compact(m.a.widgetState("VoiceActivePanel")); }));
    // It lists everyone: the gallery of the page, her tile and Bob's, shows in it.
    const auto thumbnails = [&] {
        int shown = 0;
        for (const QJsonValue& v : m.a.widgets("FloatModeView/VideoDockArea/VideoContainer"))
            shown += v.toObject().value("visible").toBool() && v.toObject().value("height").toInt() > 0;
        return shown;
    };
    EXPECT_TRUE(awaits(
        m, artifacts, "float-window-thumbnails", "her tile and Bob's in her float window", [&] { return thumbnails() == 2; },
        [&] { return std::to_string(thumbnails()) + " tiles; " + compact(m.a.widgetState("FloatModeView/VideoDockArea")); }));
    // Its tiles show the meeting's pictures, as the screen shows them, in each window that floats
    // them: the two cameras, never a black pane.
    for (Client* c : {&m.a, &m.b}) {
        if (!c->widgetState("FloatModeView").value("visible").toBool()) continue;
        std::string seen;
        const auto picturesShown = [&] {
            int cameras = 0;
            seen.clear();
            for (const QJsonValue& v : c->widgets("FloatModeView/VideoDockArea/VideoContainer")) {
                const QJsonObject tile = v.toObject();
                const QRect r(tile.value("x").toInt(), tile.value("y").toInt(), tile.value("width").toInt(),
                              tile.value("height").toInt());
                if (!tile.value("visible").toBool() || r.width() < 30 || r.height() < 30) continue;
                const QImage look = m.desk.grab(r.adjusted(r.width() / 8, r.height() / 8, -r.width() / 8, -r.height() / 8));
                const bool camera = showsTestCamera(look);
                cameras += camera;
                seen += tile.value("accessibleName").toString().toStdString() + ": mean " +
                        std::to_string(meanGrey(look)) + (camera ? ", camera" : ", no camera") + "; ";
            }
            seen += compact(c->widgetState("FloatModeView"));
            return cameras == 2;
        };
        EXPECT_TRUE(awaits(
            m, artifacts, "float-window-pictures-" + c->name(), c->name().toStdString() + "'s float window showing both cameras",
            picturesShown, [&] { return seen; }));
    }

    // Pause: her toolbar says so, the server marks the video inactive and Bob's window tells him.
    EXPECT_TRUE(herButton("pause-offered", "Pause Share"));
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "shareStatusBtn"));
    EXPECT_TRUE(inRoom("paused-in-room", "inactive"));
    EXPECT_TRUE(bobSees("bob-paused", "Alice pause sharing"));
    EXPECT_TRUE(herButton("resume-offered", "Resume Share"));
    EXPECT_EQ(m.a.widgetState("ShareToolbarVC/infoLabel").value("text").toString(), "Your share is paused");
    m.shoot(artifacts, "paused");

    // Resume: all back as before.
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "shareStatusBtn"));
    EXPECT_TRUE(inRoom("resumed-in-room", "active"));
    EXPECT_TRUE(bobSees("bob-resumed", "Alice is sharing"));
    EXPECT_TRUE(herButton("pause-again", "Pause Share"));

    // Stop: her screen leaves the room and Bob's window.
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "stopShareBtn"));
    EXPECT_TRUE(inRoom("stopped-in-room", ""));
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-stopped", "Bob's share label gone",
        [&] { return !bobReads().value("visible").toBool(); }, [&] { return compact(bobReads()); }));
    EXPECT_TRUE(awaits(
        m, artifacts, "meeting-back", "her meeting window back in front",
        [&] { return m.a.meetingWindow(m.desk) == m.aliceWindow; },
        [&] {
            return "window " + std::to_string(m.a.meetingWindow(m.desk)) + " in place of " +
                   std::to_string(m.aliceWindow);
        }));
    m.shoot(artifacts, "stopped");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// The shared screen's stream in the room: its id (its publication's media session) and its video's
// status; empty while nobody shares.
struct SharedScreen {
    QString id, status;
};
SharedScreen sharedScreen(const Pair& m)
{
    for (const QJsonValue& s : m.room().value("streams").toArray()) {
        const QJsonObject video = s.toObject().value("media").toObject().value("video").toObject();
        if (video.value("source").toString().contains("screen"))
            return {s.toObject().value("id").toString(), video.value("status").toString()};
    }
    return {};
}

// The service's record of a media session ("ice", "packets", ...), and the first subscription
// carrying that publication; empty while there is none.
QJsonObject mediaSession(const Pair& m, const QString& id, const QString& kind = QStringLiteral("publish"))
{
    const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(m.service.controlGet("/conference/media"))).object();
    for (const QJsonValue& v : media.value("sessions").toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value("kind") == kind && o.value(kind == "publish" ? "id" : "from").toString() == id && !id.isEmpty()) return o;
    }
    return {};
}

// The publish session that carries a stream of the room: the stream's own, or the one connection
// whose "add" put it there as "<session>-<stream>".
QString sessionCarrying(const Pair& m, const QString& stream)
{
    if (stream.isEmpty()) return {};
    const QJsonObject media = QJsonDocument::fromJson(QByteArray::fromStdString(m.service.controlGet("/conference/media"))).object();
    for (const QJsonValue& v : media.value("sessions").toArray()) {
        const QString id = v.toObject().value("id").toString();
        if (v.toObject().value("kind") == "publish" && (id == stream || stream.startsWith(id + "-"))) return id;
    }
    return {};
}

// How Alice's program publishes: each stream on a connection of its own, or all on one (a switch of
// her account's tenant, set at a service of the case's own).
struct Publishing {
    const char* name;
    bool oneConnection;
};

class PausedShare : public ::testing::TestWithParam<Publishing> {};

// Alice pauses her share, and its connection dies (the service hears and answers it no more):
// her program publishes the share again, and the publication it builds goes out paused too. The
// room marks the new video inactive, Bob's window, which takes the new stream, still says she
// paused, and her toolbar says paused throughout; her resume then brings it to Bob live.
TEST_P(PausedShare, StaysPausedWhenItsConnectionIsBuiltAgain)
{
    std::optional<zuv::test::PrivateService> own;
    if (GetParam().oneConnection) {
        own.emplace(zuv::test::PrivateService::Session::Own);
        const std::string set = own->controlPost("/login/pc-config", R"({"uid":"ualice","flags":{"if_enable_single_pc":1}})");
        ASSERT_NE(set.find("if_enable_single_pc"), std::string::npos) << set;
    }
    Pair m(own ? own->info() : zuv::test::ServiceInfo::shared(), "spr");
    Artifacts artifacts(QStringLiteral("road_share_controls/paused_rebuilt_%1").arg(GetParam().name));
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    ASSERT_TRUE(aliceBarReads(m, artifacts, "pause-offered", "Pause Share"));
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "shareStatusBtn"));
    ASSERT_TRUE(awaits(
        m, artifacts, "paused-in-room", "her screen inactive in the room",
        [&] { return sharedScreen(m).status == "inactive"; }, [&] { return compact(m.room()); }));
    EXPECT_TRUE(bobReadsShare(m, artifacts, "bob-paused", "Alice pause sharing"));
    ASSERT_TRUE(aliceBarReads(m, artifacts, "resume-offered", "Resume Share"));
    const QString before = sharedScreen(m).id;
    m.shoot(artifacts, "paused");

    // Her bar, read on every look from here until she resumes: the first face it showed that was
    // not the pause's. A probe that did not answer shows nothing and counts for none.
    std::string unpaused;
    const auto barStaysPaused = [&] {
        const QJsonObject button = alicesPauseButton(m);
        if (unpaused.empty() && !button.isEmpty() && button.value("text").toString() != "Resume Share")
            unpaused = compact(button);
    };
    const QString lost = loseTheSession(
        m.service, "Alice's share",
        [&] {
            barStaysPaused();
            return sessionCarrying(m, sharedScreen(m).id);
        },
        [&] { return mediaSession(m, sessionCarrying(m, sharedScreen(m).id)).value("ice").toString() == "connected"; });
    ASSERT_TRUE(lost.isEmpty()) << lost.toStdString();
    const QString rebuilt = sharedScreen(m).id;
    ASSERT_NE(rebuilt, before);

    // The rebuilt publication is paused at the service, and Bob, subscribed to it, still reads the pause.
    EXPECT_TRUE(awaits(
        m, artifacts, "rebuilt-paused-in-room", "her rebuilt share " + rebuilt.toStdString() + " inactive in the room",
        [&] {
            barStaysPaused();
            return sharedScreen(m).id == rebuilt && sharedScreen(m).status == "inactive";
        },
        [&] { return compact(m.room()); }));
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-paused-rebuilt", "Bob subscribed to her rebuilt share and reading \"Alice pause sharing\"",
        [&] {
            barStaysPaused();
            return !mediaSession(m, rebuilt, "subscribe").isEmpty() &&
                   bobsShareLabel(m).value("text").toString() == "Alice pause sharing";
        },
        [&] {
            return compact(bobsShareLabel(m)) + "; his subscription " + compact(mediaSession(m, rebuilt, "subscribe"));
        }));
    barStaysPaused();
    EXPECT_TRUE(unpaused.empty()) << "her toolbar stopped saying paused: " << unpaused;
    EXPECT_TRUE(aliceBarReads(m, artifacts, "still-resume-offered", "Resume Share"));
    EXPECT_EQ(m.a.widgetState("ShareToolbarVC/infoLabel").value("text").toString(), "Your share is paused");
    m.shoot(artifacts, "paused-rebuilt");

    // She resumes: the rebuilt share goes live in the room and reaches Bob.
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "shareStatusBtn"));
    EXPECT_TRUE(awaits(
        m, artifacts, "resumed-in-room", "her rebuilt share active in the room",
        [&] { return sharedScreen(m).id == rebuilt && sharedScreen(m).status == "active"; },
        [&] { return compact(m.room()); }));
    EXPECT_TRUE(bobReadsShare(m, artifacts, "bob-resumed", "Alice is sharing"));
    EXPECT_TRUE(aliceBarReads(m, artifacts, "pause-offered-again", "Pause Share"));
    const auto sentToBob = [&] {
        return mediaSession(m, rebuilt, "subscribe").value("packets").toObject().value("out").toInt();
    };
    const int sent = sentToBob();
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-receives", "her rebuilt share's pictures going to Bob", [&] { return sentToBob() > sent + 50; },
        [&] { return compact(mediaSession(m, rebuilt, "subscribe")); }));
    m.shoot(artifacts, "resumed-rebuilt");
}

INSTANTIATE_TEST_SUITE_P(ShareControls, PausedShare,
                         ::testing::Values(Publishing{"OwnConnection", false}, Publishing{"OneConnection", true}),
                         [](const ::testing::TestParamInfo<Publishing>& info) { return std::string(info.param.name); });

// The other buttons of the same toolbar, on one share: microphone, the More menu's chat,
// invitation and live, recording, computer sound. Each takes the effect back before the next.
TEST(ShareControls, TheOtherButtonsActOnTheMeeting)
{
    Pair m(zuv::test::ServiceInfo::shared(), "so", kToneAlice, kToneBob);
    Artifacts artifacts("road_share_controls");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    auto onToolbar = [&](const QString& button) { return clickOnToolbar(m, m.a, artifacts, button); };
    // An entry of a menu the toolbar opened; the menu is opened again while the entry does not show.
    auto fromMenu = [&](const QString& button, const QStringList& entries) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!onToolbar(button)) continue;
            bool all = true;
            for (const QString& entry : entries) all = all && m.a.clickWidget(m.desk, "@" + entry, 5000);
            if (all) return true;
            m.a.closeMenus(m.desk);
        }
        return false;
    };
    // A switch of the toolbar: clicked again only when its face has not changed long after (a
    // click the loaded display lost), since a second click turns it back. Its screen goes to the
    // artifacts when it did not switch.
    auto toggle = [&](const QString& button, const QString& image) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!onToolbar(button)) return false;
            if (waitUntil([&] { return imageOf(m, button) == image; }, kStepMs / 2)) return true;
        }
        artifacts.save(m.desk.grab(QRect(0, 0, 1920, 1080)), "no-effect-" + button, "screen");
        return false;
    };
    Client::Level heard;

    // Microphone: the room hears her no more, nor does Bob, and her button shows it closed.
    ASSERT_TRUE(waitUntil([&] { return hearsTone(heard = m.b.hears(kToneAlice), kToneAlice); }, kStepMs))
        << "Bob does not hear Alice while she shares: RMS " << heard.rms;
    EXPECT_EQ(imageOf(m, "audioBtn"), "images/toolbar_AudioOn");
    ASSERT_TRUE(toggle("audioBtn", "images/toolbar_AudioOff"));
    EXPECT_TRUE(waitUntil([&] { return trackStatus(m, "audio", "mic") != "active"; }, kStepMs)) << compact(m.room());
    EXPECT_TRUE(waitUntil([&] { return !hearsTone(m.b.hears(kToneAlice), kToneAlice); }, kStepMs)) << "Bob still hears her";
    ASSERT_TRUE(toggle("audioBtn", "images/toolbar_AudioOn"));
    EXPECT_TRUE(waitUntil([&] { return trackStatus(m, "audio", "mic") == "active"; }, kStepMs)) << compact(m.room());
    EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = m.b.hears(kToneAlice), kToneAlice); }, kStepMs))
        << "Bob does not hear her again: RMS " << heard.rms;

    // Camera: off in the room and on her button, and on again.
    EXPECT_EQ(imageOf(m, "videoBtn"), "images/toolbar_VideoOn");
    ASSERT_TRUE(toggle("videoBtn", "images/toolbar_VideoOff"));
    EXPECT_TRUE(waitUntil([&] { return trackStatus(m, "video", "camera") != "active"; }, kStepMs)) << compact(m.room());
    ASSERT_TRUE(toggle("videoBtn", "images/toolbar_VideoOn"));
    EXPECT_TRUE(waitUntil([&] { return trackStatus(m, "video", "camera") == "active"; }, kStepMs)) << compact(m.room());

    // More, Chat: her meeting's chat opens, and what she writes there shows over Bob's meeting
    // (his chat is closed).
    ASSERT_TRUE(fromMenu("moreBtn", {"Chat"})) << "no Chat in the toolbar's More";
    const auto chatWindow = [&] { return m.a.windowTitled(m.desk, "Chat").id; };
    EXPECT_TRUE(waitUntil([&] { return chatWindow() != 0; }, kStepMs)) << "no chat opened";
    PageProbe chat;
    EXPECT_TRUE(waitUntil([&] { return chat.attached() || chat.attach(m.a.devtoolsPort(), "/toolpages/chat/"); }, kStepMs));
    EXPECT_TRUE(waitUntil([&] { return chat.read("!!window.chat && document.readyState === 'complete'").toBool(); }, kStepMs));
    EXPECT_TRUE(sayInChat(m.desk, m.a, chat, chatWindow, "from my share")) << "Alice could not write";
    QJsonObject bubble;
    EXPECT_TRUE(waitUntil([&] {
        // The bubble fades 5 s after it came: the last one seen is kept.
        if (const QJsonObject now = m.b.widgetState("ChatMsgItemClass/textEdit"); !now.isEmpty()) bubble = now;
        return bubble.value("text").toString().contains("from my share");
    }, kStepMs)) << "no bubble of her message over Bob's meeting: " << compact(bubble);
    m.shoot(artifacts, "toolbar-chat");
    if (const unsigned long window = chatWindow()) m.desk.close(window);

    // More, Invitation: the invitation with the meeting's number in its link.
    ASSERT_TRUE(fromMenu("moreBtn", {"Invitation"})) << "no Invitation in the toolbar's More";
    QString invitation;
    EXPECT_TRUE(waitUntil([&] {
        if (m.a.widgetRect("@Link Invite", 0)) m.a.clickWidget(m.desk, "@Link Invite", 0);
        const QJsonArray shown = m.a.widgets("MeetingInvitationDialog/textEditInviteInfo");
        invitation = shown.isEmpty() ? QString() : shown.first().toObject().value("text").toString();
        return invitation.contains("/j/" + m.number);
    }, kStepMs)) << "invitation: " << invitation.toStdString();
    m.shoot(artifacts, "toolbar-invitation");
    if (m.a.widgetRect("MeetingInvitationDialog", 0))
        m.desk.close(m.a.widgetState("MeetingInvitationDialog").value("window").toString().toULong());

    // More, Start live: the live settings open.
    ASSERT_TRUE(fromMenu("moreBtn", {"Start live"})) << "no Start live in the toolbar's More";
    Desk::Window live;
    EXPECT_TRUE(waitUntil([&] { return (live = m.a.windowTitled(m.desk, "Live settings")).id != 0; }, kStepMs))
        << "no live settings opened";
    if (live.id) m.desk.close(live.id);

    // Record, Local record, Record Every Video: Bob's title bar and her toolbar's mark say it is
    // recorded and her button turns into Complete, which ends it.
    // Her meeting window, with its title bar, is hidden while she shares: her toolbar's mark is hers.
    const auto marked = [&](bool recording) {
        return waitUntil([&] {
            return m.a.widgetRect("ShareToolbarVC/recordingView", 0).has_value() == recording &&
                   m.b.widgetRect("frameRecording", 0).has_value() == recording;
        }, kStepMs);
    };
    ASSERT_TRUE(fromMenu("recordBtn", {"Local record", "Record Every Video"})) << "no local recording on Record";
    EXPECT_TRUE(marked(true)) << "Bob's title bar does not say she records";
    EXPECT_TRUE(waitUntil([&] { return !m.a.filesEndingIn("/tmp/audio_stream_0.pcm").isEmpty(); }, kStepMs))
        << "nothing is recorded";
    EXPECT_TRUE(waitUntil([&] {
        return m.a.widgetState("ShareToolbarVC/recordBtn").value("text").toString() == "Complete";
    }, kStepMs));
    m.shoot(artifacts, "toolbar-recording");
    ASSERT_TRUE(onToolbar("recordBtn"));
    EXPECT_TRUE(marked(false)) << "a title bar still says it is recorded";
    EXPECT_TRUE(waitUntil([&] {
        return m.a.widgetState("ShareToolbarVC/recordBtn").value("text").toString() == "Record";
    }, kStepMs));

    // Computer sound: after its one-time hint her sound server's default output is the meeting's
    // own sink, whose monitor the meeting records; off again, her output is back.
    const QString output = m.a.pactl({"get-default-sink"}).trimmed();
    ASSERT_FALSE(output.isEmpty()) << "no sound server of Alice's";
    ASSERT_TRUE(onToolbar("desktopAudioBtn"));
    EXPECT_TRUE(m.a.clickWidget(m.desk, "@Ok", kStepMs)) << "no hint before the computer's sound is shared";
    EXPECT_TRUE(waitUntil([&] { return m.a.pactl({"get-default-sink"}).trimmed() == "ZUVMeetingOutput"; }, kStepMs))
        << m.a.pactl({"list", "short", "sinks"}).toStdString();
    EXPECT_TRUE(waitUntil([&] { return recordsFrom(m.a, "ZUVMeetingOutput.monitor", "ZUVMeeting loopback"); }, kStepMs))
        << m.a.pactl({"list", "source-outputs"}).toStdString();
    EXPECT_TRUE(waitUntil([&] { return imageOf(m, "desktopAudioBtn") == "images/toolbar_ShareAudioOn"; }, kStepMs));
    m.shoot(artifacts, "toolbar-computer-sound");
    ASSERT_TRUE(onToolbar("desktopAudioBtn"));
    EXPECT_TRUE(waitUntil([&] { return m.a.pactl({"get-default-sink"}).trimmed() == output; }, kStepMs))
        << m.a.pactl({"get-default-sink"}).toStdString();
    EXPECT_TRUE(waitUntil([&] { return imageOf(m, "desktopAudioBtn") == "images/toolbar_ShareAudioOff"; }, kStepMs));
    EXPECT_EQ(screenStatus(m), "active") << compact(m.room());
}

// The share toolbar lives for the program, a meeting for its own time: Alice goes live and shares,
// and her toolbar bears the live mark; she stops sharing and ends the meeting while still live.
// In the next meeting, which nobody made live, her first share's toolbar bears no live mark, and
// Bob's title bar none either.
TEST(ShareControls, TheNextMeetingsShareBearsNoLiveMarkOfTheLast)
{
    Pair m(zuv::test::ServiceInfo::shared(), "snl");
    Artifacts artifacts("road_share_controls/next-meeting");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const auto roomLive = [&] { return m.room().value("inlivecast").toBool(); };
    const auto liveMarkOnToolbar = [&] { return m.a.widgetRect("ShareToolbarVC/liveView", 0).has_value(); };
    const auto liveMarkOnBob = [&] { return m.b.widgetRect("frameLiving", 0).has_value(); };
    ASSERT_TRUE(askLive(m.desk, m.a, "#start", roomLive, &artifacts, kStepMs)) << "the room never went live";
    EXPECT_TRUE(waitUntil(liveMarkOnBob, kStepMs)) << "Bob's title bar has no live mark";
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    EXPECT_TRUE(awaits(m, artifacts, "live-toolbar", "the live mark on Alice's share toolbar", liveMarkOnToolbar,
                       [&] { return compact(m.a.widgetState("ShareToolbarVC/liveView")); }));
    m.shoot(artifacts, "live-share");
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "stopShareBtn"));
    // Her meeting window, hidden while she shared, is on the screen again; until then the largest
    // of her windows is the share's frame, which goes a moment later.
    const auto meetingWindowShown = [&] {
        const unsigned long named = m.a.widgetState("MeetingMainWindow").value("window").toString().toULong();
        return named != 0 && m.a.meetingWindow(m.desk) == named;
    };
    const auto windows = [&](const Client& c) {
        QStringList out;
        for (const Desk::Window& w : m.desk.windowsOf(c.pid())) out << w.title;
        return out.join(" | ").toStdString();
    };
    ASSERT_TRUE(waitUntil([&] { return screenStatus(m).isEmpty() && meetingWindowShown(); }, kStepMs))
        << "her share did not end: " << compact(m.room()) << "; her windows: " << windows(m.a);

    // She ends the meeting for everyone, live as it is; both are home. The close is asked again
    // only while no leave dialog shows: a second close under a slow dialog asks twice.
    const unsigned long first = m.a.meetingWindow(m.desk);
    for (int attempt = 0; attempt < 3 && !m.a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", 0); ++attempt) {
        m.desk.activate(first);
        m.desk.close(first);
        m.a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", kStepMs / 4);
    }
    ASSERT_TRUE(m.a.clickWidget(m.desk, "MeetingLeaveDialog/btnFinishMeeting", kStepMs))
        << "Alice's window asked her nothing; her windows: " << windows(m.a);
    EXPECT_TRUE(waitUntil([&] { return m.room().isEmpty(); }, kStepMs)) << "the meeting still runs at the server";
    EXPECT_TRUE(waitUntil([&] { return m.a.homeWindow(m.desk) != 0; }, kStepMs))
        << "Alice is not home after she ended the meeting: " << windows(m.a);
    EXPECT_TRUE(waitUntil([&] {
        for (const Desk::Window& w : m.desk.windowsOf(m.b.pid()))
            if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint")) m.b.answerBox(m.desk, w.title, "btnConfirm");
        return m.b.homeWindow(m.desk) != 0;
    }, kStepMs)) << "Bob is not home after the meeting ended: " << windows(m.b);

    // The next meeting: nobody made it live.
    ASSERT_EQ(m.create(), "");
    for (Client* c : {&m.a, &m.b}) {
        ASSERT_EQ(c->joinByNumber(m.desk, m.number, kStepMs), "");
        ASSERT_EQ(m.joined(*c), "");
    }
    ASSERT_EQ(m.arrange(), "");
    ASSERT_FALSE(roomLive()) << compact(m.room());
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    ASSERT_TRUE(m.a.widgetRect("ShareToolbarVC/infoContainer", kStepMs)) << "no share toolbar in the next meeting";
    m.shoot(artifacts, "next-share");
    EXPECT_FALSE(liveMarkOnToolbar()) << "the last meeting's live mark on her toolbar: "
                                      << compact(m.a.widgetState("ShareToolbarVC/liveView"));
    EXPECT_FALSE(liveMarkOnBob()) << "a live mark on Bob's title bar";
}

// Bob, made host, ends the meeting while Alice shares her screen with the computer's sound, so her
// share toolbar goes before her program hears that the sound stopped. In the next meeting both
// join with their microphones closed: her local recording asks first whether to record with
// everyone muted, and once she confirms Bob's title bar says it is recorded.
TEST(ShareControls, TheNextMeetingsMutedRecordingStillAsksAfterTheLastEndedOnComputerSound)
{
    Pair m(zuv::test::ServiceInfo::shared(), "snc", kToneAlice, kToneBob);
    Artifacts artifacts("road_share_controls/next-meeting-sound");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString handed = m.makeBobHost(artifacts);
    ASSERT_TRUE(handed.isEmpty()) << handed.toStdString();
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "desktopAudioBtn"));
    EXPECT_TRUE(m.a.clickWidget(m.desk, "@Ok", kStepMs)) << "no hint before the computer's sound is shared";
    ASSERT_TRUE(awaits(m, artifacts, "sound-shared", "her toolbar sharing the computer's sound",
                       [&] { return imageOf(m, "desktopAudioBtn") == "images/toolbar_ShareAudioOn"; },
                       [&] { return imageOf(m, "desktopAudioBtn").toStdString(); }));

    // Bob ends it for everyone from his window's leave dialog, her share running; both are home.
    for (int attempt = 0; attempt < 3 && !m.b.widgetRect("MeetingLeaveDialog/btnFinishMeeting", 0); ++attempt) {
        m.desk.activate(m.b.meetingWindow(m.desk));
        m.desk.close(m.b.meetingWindow(m.desk));
        m.b.widgetRect("MeetingLeaveDialog/btnFinishMeeting", kStepMs / 4);
    }
    ASSERT_TRUE(m.b.clickWidget(m.desk, "MeetingLeaveDialog/btnFinishMeeting", kStepMs)) << "Bob's window asked him nothing";
    EXPECT_TRUE(waitUntil([&] { return m.room().isEmpty(); }, kStepMs)) << "the meeting still runs at the server";
    for (Client* c : {&m.a, &m.b})
        ASSERT_TRUE(waitUntil([&] {
            for (const Desk::Window& w : m.desk.windowsOf(c->pid()))
                if (w.title == QLatin1String("Warning") || w.title == QLatin1String("hint")) c->answerBox(m.desk, w.title, "btnConfirm");
            return c->homeWindow(m.desk) != 0 && c->meetingWindow(m.desk) == 0;
        }, kStepMs)) << c->name().toStdString() << " is not home after the meeting ended";

    // The next meeting, everyone's microphone closed, as each window shows the other.
    ASSERT_EQ(m.create(), "");
    for (Client* c : {&m.a, &m.b}) {
        ASSERT_EQ(c->joinByNumber(m.desk, m.number, kStepMs, true, false), "");
        ASSERT_EQ(m.joined(*c), "");
    }
    ASSERT_EQ(m.arrange(), "");
    const auto closedOn = [](const Client& viewer, const QString& name) {
        const auto shown = [&](const QString& mark) {
            const QJsonArray found = viewer.widgets("VideoContainer@" + name + "/" + mark, true);
            return !found.isEmpty() && !found[0].toObject().value("hidden").toBool(true);
        };
        return shown("iconAudioMute") && !shown("iconAudio");
    };
    EXPECT_TRUE(waitUntil([&] { return closedOn(m.a, m.bobName) && closedOn(m.b, "Alice"); }, kStepMs))
        << "a window does not show the other's microphone closed";

    // Local record, Record Every Video: the question comes before anything is recorded.
    const QString question = QStringLiteral("CustomMessageDialog/lbText");
    const auto recording = [&] { return !m.a.filesEndingIn("/tmp/audio_stream_0.pcm").isEmpty(); };
    for (int attempt = 0; attempt < 3 && !m.a.widgetRect(question, 0) && !recording(); ++attempt) {
        m.desk.activate(m.a.meetingWindow(m.desk));
        if (!m.a.clickWidget(m.desk, "BottomBar/toolButtonRecord") || !m.a.clickWidget(m.desk, "@Local record", 5000) ||
            !m.a.clickWidget(m.desk, "@Record Every Video", 5000)) {
            m.a.closeMenus(m.desk);
            continue;
        }
        waitUntil([&] { return m.a.widgetRect(question, 0) || recording(); }, kStepMs / 3);
    }
    m.shoot(artifacts, "record-asked");
    ASSERT_FALSE(recording()) << "recorded with everyone muted, asked nothing";
    ASSERT_EQ(m.a.widgetState(question).value("text").toString(),
              "Everyone is muted, so the recording will have no sound. Record anyway?")
        << compact(m.a.widgetState(question));
    for (int attempt = 0; attempt < 3 && m.a.widgetRect(question, 0); ++attempt)
        if (m.a.clickWidget(m.desk, "CustomMessageDialog/btnConfirm", 5000))
            waitUntil([&] { return !m.a.widgetRect(question, 0); }, kStepMs / 3);
    EXPECT_TRUE(waitUntil(recording, kStepMs)) << "nothing is recorded after she confirmed";
    EXPECT_TRUE(awaits(m, artifacts, "bob-told", "Bob's title bar saying it is recorded",
                       [&] { return m.b.widgetRect("frameRecording", 0).has_value(); },
                       [&] { return compact(m.b.widgetState("frameRecording")); }));
}

// Where a client's widget lies on the screen; empty while it is hidden or has no size.
QRect shownRect(const Client& c, const QString& selector)
{
    const QJsonObject w = c.widgetState(selector);
    if (!w.value("visible").toBool()) return {};
    return QRect(w.value("x").toInt(), w.value("y").toInt(), w.value("width").toInt(), w.value("height").toInt());
}

// Bob, made host, ends the meeting while Alice's window is in full screen, so her window goes in
// it. In the next meeting her window shows the gallery's grid until Bob shares his screen, and
// then, as out of full screen, his share in her large view with the gallery's row above it.
TEST(ShareControls, TheNextMeetingsShareFromBobLeavesHerGridAfterTheLastEndedInFullScreen)
{
    Pair m(zuv::test::ServiceInfo::shared(), "snf");
    Artifacts artifacts("road_share_controls/next-meeting-full-screen");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString handed = m.makeBobHost(artifacts);
    ASSERT_TRUE(handed.isEmpty()) << handed.toStdString();
    ASSERT_TRUE(fullScreenFromMenu(m.desk, m.a, m.aliceWindow, true)) << "Alice's window is not in full screen";
    m.shoot(artifacts, "full-screen");
    const QString ended = m.endForEveryone(m.b);
    ASSERT_TRUE(ended.isEmpty()) << ended.toStdString();

    ASSERT_EQ(m.create(), "");
    for (Client* c : {&m.a, &m.b}) {
        ASSERT_EQ(c->joinByNumber(m.desk, m.number, kStepMs), "");
        ASSERT_EQ(m.joined(*c), "");
    }
    ASSERT_EQ(m.arrange(), "");
    const auto layout = [&] {
        return "large view " + compact(m.a.widgetState("ShareContainer")) + "; gallery " +
               compact(m.a.widgetState("VideoDockArea"));
    };
    EXPECT_TRUE(awaits(m, artifacts, "next-grid", "Alice's gallery, no large view, before anyone shares",
                       [&] { return shownRect(m.a, "ShareContainer").isEmpty() && !shownRect(m.a, "VideoDockArea").isEmpty(); },
                       layout));

    ASSERT_TRUE(shareFromPicker(m, m.b, artifacts));
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-says-sharing", "Bob's toolbar saying he shares his screen",
        [&] { return m.b.widgetState("ShareToolbarVC/infoLabel").value("text") == "You are sharing your screen"; },
        [&] { return compact(m.b.widgetState("ShareToolbarVC/infoLabel")); }));
    // His share in her large view, the gallery's row above it.
    const auto sharedLayout = [&] {
        const QRect large = shownRect(m.a, "ShareContainer"), gallery = shownRect(m.a, "VideoDockArea");
        return !large.isEmpty() && !gallery.isEmpty() && gallery.bottom() <= large.top() + 2 &&
               gallery.height() < large.height() &&
               m.a.widgetState("ShareLabelView/labShareInfo").value("text") == "Bob is sharing";
    };
    EXPECT_TRUE(awaits(m, artifacts, "alice-sees-share", "Bob's share in Alice's large view under her gallery's row",
                       sharedLayout, [&] { return layout() + "; " + compact(m.a.widgetState("ShareLabelView/labShareInfo")); }));
    m.shoot(artifacts, "bob-shares");
}

// In a class the share of a student on stage comes forward for the teacher: Bob shares his screen,
// his client brings the shared screen to the front for everybody, the service keeps and relays
// that from him, and Alice's program takes it from him (her share window then stands in front,
// showing his screen); his own window is his share toolbar. Two clients: the road drives no third.
TEST(ShareControls, AStudentsShareInAClassComesForwardForTheTeacher)
{
    Pair m(zuv::test::ServiceInfo::shared(), "scs");
    Artifacts artifacts("road_share_controls");
    const QString met = m.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString staged = m.bringBobOnStage(artifacts);
    ASSERT_TRUE(staged.isEmpty()) << staged.toStdString();

    const auto stored = [&] {
        const std::string path = "/conference/room/layouts?roomId=" + m.room().value("id").toString().toStdString();
        return QJsonDocument::fromJson(QByteArray::fromStdString(m.service.controlGet(path))).object();
    };
    // The service keeps the layer's opening with the latest layout: his message shows as a newer one.
    const auto castLayer = [&] {
        for (const QJsonValue& v : stored().value("result").toArray())
            if (v.toObject().value("id") == "layer_screen_cast_id") return v.toObject();
        return QJsonObject();
    };
    const QJsonValue before = castLayer().value("timestamp");
    ASSERT_TRUE(shareFromPicker(m, m.b, artifacts));
    const auto castShown = [&] {
        const QJsonObject o = castLayer();
        return o.value("timestamp") != before && o.value("layout").toObject().value("visible").toBool();
    };
    EXPECT_TRUE(awaits(m, artifacts, "cast-at-service", "the screen-cast layer shown, kept by the service",
                       castShown, [&] { return compact(stored()); }));
    // Her program took it from him, not refusing it as not the host's.
    const QString taken = QStringLiteral("[onRecvLayoutChanged] widget id:layer_screen_cast_id.");
    EXPECT_TRUE(awaits(m, artifacts, "alice-takes-it", "Alice's program bringing the shared screen forward",
                       [&] { return m.a.log("webrtc").contains(taken); },
                       [&] { return "her log ends " + m.a.log("webrtc").right(3000).toStdString(); }));
    for (const QString& line : m.a.log("webrtc").split('\n'))
        EXPECT_FALSE(line.contains("not from the host") && line.contains("layer_screen_cast_id")) << line.toStdString();
    EXPECT_TRUE(awaits(m, artifacts, "alice-sees-it", "his screen in the share window of Alice's class",
                       [&] { return m.a.widgetRect("ShareContainer/widgetVideo", 0).has_value(); },
                       [&] { return compact(m.a.widgetState("ShareContainer")); }));
    EXPECT_TRUE(awaits(m, artifacts, "bob-shares", "Bob's share toolbar",
                       [&] { return m.b.widgetRect("ShareToolbarVC/infoContainer", 0).has_value(); },
                       [&] { return compact(m.b.widgetState("ShareToolbarVC")); }));
    m.shoot(artifacts, "student-shares");
}

// The host's choice of what stands in front, as a host's client sends it: the shared screen's layer
// shown (the share in front) or hidden (the whiteboard in front).
QJsonObject castLayerLayout(bool shown, qint64 at)
{
    return {{"id", "layer_screen_cast_id"}, {"type", "layoutChange"}, {"component", "layer_screen_cast"},
            {"changeMode", "replace"}, {"timestamp", QString::number(at)}, {"data", QJsonObject{{"type", "default"}}},
            {"layout", QJsonObject{{"z", 300500}, {"left", 0}, {"top", 0}, {"width", 1}, {"height", 1},
                                   {"visible", shown}}}};
}

TEST(ShareControls, AHostsWhiteboardInFrontOpensALateStudentsShareBehindIt)
{
    Pair m(zuv::test::ServiceInfo::shared(), "scw");
    Artifacts artifacts("road_share_controls");
    ASSERT_TRUE(startAndSignIn(m.desk, m.a, m.b, 120000, kStepMs).isEmpty());
    ASSERT_TRUE(m.create(true).isEmpty());
    ASSERT_TRUE(m.a.joinByNumber(m.desk, m.number, kStepMs).isEmpty());
    const QString aliceIn = m.joined(m.a);
    ASSERT_TRUE(aliceIn.isEmpty()) << aliceIn.toStdString();
    const QString roomId = m.room().value("id").toString();
    ASSERT_FALSE(roomId.isEmpty());
    const auto castLayer = [&] {
        const std::string path = "/conference/room/layouts?roomId=" + roomId.toStdString();
        const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(m.service.controlGet(path))).object();
        for (const QJsonValue& v : stored.value("result").toArray())
            if (v.toObject().value("id") == "layer_screen_cast_id") return v.toObject();
        return QJsonObject();
    };
    const auto castShown = [&] { return castLayer().value("layout").toObject().value("visible"); };

    // Alice teaches with her screen shared, which brings it to the front.
    m.desk.moveTo(m.a.meetingWindow(m.desk), 0, 0);
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    ASSERT_TRUE(awaits(m, artifacts, "cast-shown", "the screen-cast layer shown, kept by the service",
                       [&] { return castShown() == QJsonValue(true); }, [&] { return compact(castLayer()); }));
    // Another host puts the whiteboard in front, and leaves.
    {
        ScriptedPeer host;
        ASSERT_TRUE(host.join(roomId, "presenter")) << "the scripted host is not in the class";
        ASSERT_TRUE(host.sendMessage(castLayerLayout(false, QDateTime::currentMSecsSinceEpoch())));
    }
    ASSERT_EQ(castShown(), QJsonValue(false)) << compact(castLayer());

    // Bob comes late: his share window opens, behind the whiteboard.
    ASSERT_TRUE(m.b.joinByNumber(m.desk, m.number, kStepMs).isEmpty());
    const QString bobIn = m.joined(m.b);
    ASSERT_TRUE(bobIn.isEmpty()) << bobIn.toStdString();
    const QString arranged = m.arrange();
    ASSERT_TRUE(arranged.isEmpty()) << arranged.toStdString();
    // The share's tool window is made and holds the share, and none of it shows.
    const auto shareBehind = [&] {
        const QJsonArray all = m.b.widgets("ToolWidget/ShareContainer", true);
        if (all.isEmpty()) return false;
        for (const QJsonValue& v : all)
            if (v.toObject().value("visible").toBool()) return false;
        return true;
    };
    EXPECT_TRUE(awaits(m, artifacts, "bob-behind", "Bob's share window made and minimised behind the whiteboard",
                       shareBehind, [&] { return compact(m.b.widgetState("ShareContainer")); }));
    // Alice's share goes on under her toolbar.
    EXPECT_EQ(screenStatus(m), "active");
    EXPECT_TRUE(m.a.widgetRect("ShareToolbarVC/infoContainer", kStepMs).has_value()) << "Alice's share toolbar is gone";
    m.shoot(artifacts, "whiteboard-in-front");

    // The host brings the share forward again: Bob's window shows it.
    ScriptedPeer host;
    ASSERT_TRUE(host.join(roomId, "presenter")) << "the scripted host is not back in the class";
    ASSERT_TRUE(host.sendMessage(castLayerLayout(true, QDateTime::currentMSecsSinceEpoch())));
    EXPECT_TRUE(awaits(m, artifacts, "bob-sees-it", "her screen in the share window of Bob's class",
                       [&] { return m.b.widgetRect("ShareContainer/widgetVideo", 0).has_value(); },
                       [&] { return compact(m.b.widgetState("ShareContainer")); }));
    m.shoot(artifacts, "share-in-front");
}

// Alice, her share border turned off, shares a window of hers, which then closes: her share ends,
// in the room and in Bob's window. She shares her screen next, pauses it and resumes it from her
// toolbar: the room holds her screen live again and Bob's window shows it shared. Without the
// border's frame nothing but the share's start tells her toolbar which window the share is of.
TEST(ShareControls, AScreenSharedAfterAnEndedWindowShareResumes)
{
    Pair m(zuv::test::ServiceInfo::shared(), "sw");
    Artifacts artifacts("road_share_controls/after_window");
    m.a.setUserSetting("Common/EnableGreenBorderWhenShare", "0");
    const QString met = m.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const auto inRoom = [&](const QString& step, const QString& status) {
        return awaits(
            m, artifacts, step,
            "her share " + (status.isEmpty() ? std::string("gone") : status.toStdString()) + " in the room",
            [&] { return screenStatus(m) == status; }, [&] { return compact(m.room()); });
    };

    auto notes = std::make_unique<TestWindow>(QStringLiteral(ZUV_TEST_WINDOW), "Road notes", "2e8b57", 600, 300);
    ASSERT_TRUE(notes->placeAt(m.desk, 1300, 10)) << "her notes do not show on the screen";
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts, "Road notes"));
    EXPECT_TRUE(bobReadsShare(m, artifacts, "bob-sees-window", "Alice is sharing"));
    ASSERT_FALSE(m.a.widgetRect("ShareFrameWidget", 0)) << "her share border shows: the setting did not take";
    m.shoot(artifacts, "window-shared");

    // Her notes close: the share ends on both sides and her meeting window comes back.
    notes.reset();
    EXPECT_TRUE(inRoom("window-share-ended", ""));
    EXPECT_TRUE(awaits(
        m, artifacts, "bob-window-share-ended", "Bob's share label gone",
        [&] { return !bobsShareLabel(m).value("visible").toBool(); }, [&] { return compact(bobsShareLabel(m)); }));
    ASSERT_TRUE(awaits(
        m, artifacts, "meeting-back", "her meeting window back in front",
        [&] { return m.a.meetingWindow(m.desk) == m.aliceWindow; },
        [&] { return "window " + std::to_string(m.a.meetingWindow(m.desk)) + " in place of " + std::to_string(m.aliceWindow); }));

    // Her screen, paused and resumed by hand.
    ASSERT_TRUE(shareFromPicker(m, m.a, artifacts));
    EXPECT_TRUE(bobReadsShare(m, artifacts, "bob-sees-screen", "Alice is sharing"));
    EXPECT_FALSE(m.a.widgetRect("ShareFrameWidget", 0)) << "her share border shows";
    ASSERT_TRUE(aliceBarReads(m, artifacts, "pause-offered", "Pause Share"));
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "shareStatusBtn"));
    EXPECT_TRUE(inRoom("paused-in-room", "inactive"));
    EXPECT_TRUE(bobReadsShare(m, artifacts, "bob-paused", "Alice pause sharing"));
    ASSERT_TRUE(aliceBarReads(m, artifacts, "resume-offered", "Resume Share"));
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "shareStatusBtn"));
    EXPECT_TRUE(inRoom("resumed-in-room", "active"));
    EXPECT_TRUE(bobReadsShare(m, artifacts, "bob-resumed", "Alice is sharing"));
    EXPECT_TRUE(aliceBarReads(m, artifacts, "pause-again", "Pause Share"));
    m.shoot(artifacts, "screen-resumed");
    ASSERT_TRUE(clickOnToolbar(m, m.a, artifacts, "stopShareBtn"));
    EXPECT_TRUE(inRoom("stopped-in-room", ""));
}

}  // namespace
