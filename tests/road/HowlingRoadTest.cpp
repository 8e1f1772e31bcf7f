// Howling reaches the person whose microphone hears it. Alice's tenant has howling detection on;
// her microphone is silent and Bob's tone plays on her speaker. Then her speaker's sound is fed
// back into her microphone and a loud tone plays on that speaker, as feedback building up in her
// room: her meeting window shows the howling prompt at the howl's start, Bob's shows none. Her
// "Cancel" switches the notification off, so a second howl after the five-second spacing prompts
// her no more. Her "Disconnect PC Audio" instead leaves the meeting's sound: her speaker plays
// nothing of Bob and her microphone shows closed in both windows, until "Select PC audio" on her
// bar connects it again. Left from her audio menu in one meeting, the PC audio is hers again in the
// next: her bar shows her microphone, and opened it is heard in Bob's window and on his speaker.
// Screenshots go to <build>/test-artifacts/road_howling/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>
#include <iostream>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;
// Inside the detector's bands (1-7 kHz), clear of Bob's tone and its harmonics.
constexpr int kHowlHz = 2000;
// A howl is reported at its start, and at most once in the notification spacing of 5 s.
constexpr int kPromptMs = 5000;
constexpr int kSpacingMs = 5000;

const QString kPrompt = QStringLiteral("AudioEchoHint");

// A service of the road's own: the tenant switch it turns on for Alice would put the detector into
// every other road's meetings on the shared service, where each microphone plays a steady tone.
struct OwnService {
    zuv::test::PrivateService own;
};

class HowlingRoad : public OwnService, public ::testing::Test {
protected:
    Pair pair{own.info(), "howl", kToneAlice, kToneBob};
    Artifacts artifacts{"road_howling"};
    Client& a = pair.a;
    Client& b = pair.b;

    bool prompted(Client& who) { return who.widgetRect(kPrompt, 0).has_value(); }

    // Loads a module into Alice's sound server; its index, empty on failure.
    QString load(const QStringList& module)
    {
        return a.pactl(QStringList{"load-module"} + module).trimmed();
    }

    // True once the module is no longer loaded.
    bool unload(const QString& index)
    {
        a.pactl({"unload-module", index});
        return a.pactl({"list", "short", "modules"}).split(QChar(10)).indexOf(QRegularExpression("^" + index + "\\t")) < 0;
    }

    // The loud tone on her speaker; it reaches her microphone through the feedback path.
    QString howl()
    {
        return load({"module-sine", "sink=road_speaker", QStringLiteral("frequency=%1").arg(kHowlHz)});
    }

    // Howling detection on for Alice; both in the meeting, her microphone silent, and she hears
    // Bob's tone on her speaker.
    void meet()
    {
        const std::string set = own.controlPost("/login/pc-config", R"({"uid":"ualice","flags":{"if_howling_detect":1}})");
        ASSERT_NE(set.find("if_howling_detect"), std::string::npos) << set;
        const QString signedIn = startAndSignIn(pair.desk, a, b, kStartMs, kStepMs);
        ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
        ASSERT_TRUE(a.speak(QString())) << "Alice's microphone tone does not stop";
        const QString made = pair.create();
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        for (Client* c : {&a, &b}) {
            const QString asked = c->joinByNumber(pair.desk, pair.number, kStepMs);
            ASSERT_TRUE(asked.isEmpty()) << asked.toStdString();
            const QString in = pair.joined(*c);
            ASSERT_TRUE(in.isEmpty()) << in.toStdString();
        }
        const QString arranged = pair.arrange();
        ASSERT_TRUE(arranged.isEmpty()) << arranged.toStdString();
        ASSERT_TRUE(hearsBob(kStepMs)) << "Alice does not hear Bob: " << heard.atTone << " of " << heard.rms
                                       << ", loudest " << heard.loudestHz;
    }

    // Whether Bob's tone plays on her speaker within `ms` (the last measure in `heard`).
    bool hearsBob(int ms)
    {
        return waitUntil([&] { return hearsTone(heard = a.hears(kToneBob), kToneBob); }, ms);
    }
    // Whether it has stopped within `ms`: little of her speaker's sound at his tone.
    bool hearsNoBob(int ms)
    {
        return waitUntil([&] { heard = a.hears(kToneBob); return heard.rms >= 0 && heard.atTone < kSilentAtTone; }, ms);
    }

    // Her speaker into her microphone, and the loud tone on the speaker; the modules' indices.
    void feedBack(QString& loop, QString& tone)
    {
        loop = load({"module-loopback", "source=road_speaker.monitor", "sink=road_tone", "latency_msec=20"});
        ASSERT_FALSE(loop.isEmpty()) << "no feedback path in Alice's sound server";
        tone = howl();
        ASSERT_FALSE(tone.isEmpty()) << "no tone on Alice's speaker";
    }

    // Whether the microphone on the tile of the person whose name starts with `nick` shows open in
    // this client's window; empty while no such tile tells it.
    std::optional<bool> micShownOpen(Client& c, const QString& nick)
    {
        const auto rectOf = [](const QJsonObject& o) {
            return QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("width").toInt(), o.value("height").toInt());
        };
        for (const QJsonValue& strip : c.widgets("videoInfoView")) {
            const QRect area = rectOf(strip.toObject());
            bool named = false;
            for (const QJsonValue& n : c.widgets("videoInfoView/labelName"))
                named |= n.toObject().value("text").toString().startsWith(nick) && area.contains(rectOf(n.toObject()).center());
            if (!named) continue;
            for (const QJsonValue& m : c.widgets("videoInfoView/micView")) {
                const QJsonValue open = m.toObject().value("properties").toObject().value("open");
                if (area.contains(rectOf(m.toObject()).center()) && open.isBool()) return open.toBool();
            }
        }
        return std::nullopt;
    }

    Client::Level heard;
    // His tone measures some thousands on her speaker; silence measures 0.
    static constexpr double kSilentAtTone = 30;
};

TEST_F(HowlingRoad, FeedbackShowsTheHowlingPromptInThatWindowOnly)
{
    // Bob's tone on her speaker is no howl: without feedback her microphone hears nothing.
    ASSERT_NO_FATAL_FAILURE(meet());
    EXPECT_FALSE(prompted(a) || prompted(b)) << "a howling prompt before any feedback";

    QString loop, tone;
    ASSERT_NO_FATAL_FAILURE(feedBack(loop, tone));
    const auto began = Clock::now();
    const bool shown = waitUntil([&] { return prompted(a); }, kStepMs, 50);
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    std::cout << "the howling prompt came " << tookMs << " ms after the tone began" << std::endl;
    pair.shoot(artifacts, "howling");
    ASSERT_TRUE(shown) << "no howling prompt in Alice's window";
    EXPECT_LE(tookMs, kPromptMs) << "the prompt came later than the howl's start";

    // The prompt as the meeting window builds it, in her window.
    QJsonObject box;
    ASSERT_TRUE(a.widgetRect(kPrompt, 0, &box));
    EXPECT_EQ(box.value("windowTitle").toString(), "Warning");
    EXPECT_EQ(a.widgetState(kPrompt + "/lbText").value("text").toString(), "Audio echo detected");
    EXPECT_EQ(a.widgetState(kPrompt + "/btnConfirm").value("text").toString(), "Disconnect PC Audio");
    EXPECT_EQ(a.widgetState(kPrompt + "/btnCancel").value("text").toString(), "Cancel");
    EXPECT_EQ(a.widgets(kPrompt).size(), 1) << "more than one howling prompt";
    // Bob's microphone hears no feedback: his window has no prompt while hers shows.
    EXPECT_FALSE(waitUntil([&] { return prompted(b); }, kSpacingMs)) << "Bob's window shows the howling prompt";

    // "Cancel": the prompt goes and howling is no longer reported to her.
    for (int attempt = 0; attempt < 3 && prompted(a); ++attempt)
        if (a.clickWidget(pair.desk, kPrompt + "/btnCancel", 5000)) waitUntil([&] { return !prompted(a); }, 10000);
    ASSERT_FALSE(prompted(a)) << "the howling prompt stays after Cancel";
    ASSERT_TRUE(unload(tone)) << "the tone does not stop";
    // A new howl once the spacing since the last notification has passed; none meanwhile.
    EXPECT_FALSE(waitUntil([&] { return prompted(a); }, kSpacingMs + 1000)) << "a howling prompt without a howl";
    tone = howl();
    ASSERT_FALSE(tone.isEmpty());
    EXPECT_FALSE(waitUntil([&] { return prompted(a); }, 3 * kPromptMs)) << "a howling prompt after Cancel";
    pair.shoot(artifacts, "howling-cancelled");
    EXPECT_TRUE(unload(tone));
    EXPECT_TRUE(unload(loop));
    EXPECT_FALSE(prompted(b));
}

TEST_F(HowlingRoad, DisconnectPcAudioSilencesHerSpeakerUntilSheConnectsAgain)
{
    ASSERT_NO_FATAL_FAILURE(meet());
    std::cout << "Alice hears Bob: rms " << heard.rms << ", at his tone " << heard.atTone << std::endl;
    EXPECT_EQ(micShownOpen(b, "Alice"), std::optional<bool>(true)) << "Bob's window does not show Alice's microphone open";
    QString loop, tone;
    ASSERT_NO_FATAL_FAILURE(feedBack(loop, tone));
    ASSERT_TRUE(waitUntil([&] { return prompted(a); }, kStepMs, 50)) << "no howling prompt in Alice's window";
    // The feedback goes before her speaker is measured; it would play there itself.
    EXPECT_TRUE(unload(tone));
    EXPECT_TRUE(unload(loop));

    // "Disconnect PC Audio": the prompt goes, her bar offers to connect the audio again.
    for (int attempt = 0; attempt < 3 && prompted(a); ++attempt)
        if (a.clickWidget(pair.desk, kPrompt + "/btnConfirm", 5000)) waitUntil([&] { return !prompted(a); }, 10000);
    ASSERT_FALSE(prompted(a)) << "the howling prompt stays after Disconnect PC Audio";
    const QString select = QStringLiteral("BottomBar/toolButtonSelectAudio");
    EXPECT_TRUE(a.widgetRect(select, kStepMs).has_value()) << "Alice's bar does not offer \"Select PC audio\"";
    EXPECT_FALSE(a.widgetRect("BottomBar/toolButtonAudio", 0).has_value()) << "Alice's bar still shows Audio";

    // Bob still talks, and nothing of him plays on her speaker.
    const bool silent = hearsNoBob(kStepMs);
    std::cout << "disconnected, Alice's speaker: rms " << heard.rms << ", at Bob's tone " << heard.atTone
              << ", loudest " << heard.loudestHz << std::endl;
    pair.shoot(artifacts, "pc-audio-disconnected");
    EXPECT_TRUE(silent) << "Alice still hears Bob after disconnecting her PC audio";
    EXPECT_FALSE(hearsBob(5000)) << "Bob's tone comes back on her speaker: " << heard.atTone << " of " << heard.rms;
    // Her microphone shows closed in her own window and in Bob's.
    EXPECT_TRUE(waitUntil([&] { return micShownOpen(a, "Alice") == std::optional<bool>(false); }, kStepMs))
        << "Alice's window does not show her microphone closed";
    EXPECT_TRUE(waitUntil([&] { return micShownOpen(b, "Alice") == std::optional<bool>(false); }, kStepMs))
        << "Bob's window does not show Alice's microphone closed";

    // "Select PC audio", then "Use PC Audio" in its question: Bob plays on her speaker again.
    for (int attempt = 0; attempt < 3 && !a.windowTitled(pair.desk, "Select PC audio").id; ++attempt)
        if (a.clickWidget(pair.desk, select, 5000))
            waitUntil([&] { return a.windowTitled(pair.desk, "Select PC audio").id != 0; }, kStepMs / 3);
    ASSERT_TRUE(a.answerBox(pair.desk, "Select PC audio", "btnConfirm")) << "no question to use the PC audio";
    const bool back = hearsBob(kStepMs);
    std::cout << "connected again, Alice's speaker: rms " << heard.rms << ", at Bob's tone " << heard.atTone << std::endl;
    pair.shoot(artifacts, "pc-audio-connected");
    EXPECT_TRUE(back) << "Alice does not hear Bob after connecting her PC audio again";
    EXPECT_TRUE(a.widgetRect("BottomBar/toolButtonAudio", kStepMs).has_value()) << "Alice's bar shows no Audio again";
    EXPECT_FALSE(prompted(b));
}

// Computer audio left in one meeting is left for that meeting alone: Alice picks "Disconnect PC
// Audio" from her audio menu, her bar offers "Select PC audio" in place of her microphone, and she
// ends the meeting. In the next one both join with their microphones closed: her bar shows her
// microphone again, and once she opens it Bob's window shows it open and his speaker plays her tone.
// No howling detection here: the audio menu offers the disconnect whatever the tenant.
TEST_F(HowlingRoad, TheNextMeetingHearsHerAfterTheLastLeftItsPcAudio)
{
    const QString signedIn = startAndSignIn(pair.desk, a, b, kStartMs, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
    const QString met = pair.meetSignedIn();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString microphone = QStringLiteral("BottomBar/toolButtonAudio");
    const QString select = QStringLiteral("BottomBar/toolButtonSelectAudio");
    const QString disconnect = QStringLiteral("@Disconnect PC Audio");
    for (int attempt = 0; attempt < 3 && !a.widgetRect(select, 0); ++attempt) {
        pair.desk.activate(pair.aliceWindow);
        if (!a.clickWidget(pair.desk, microphone + "/pushButtonMenu", 5000) || !a.clickWidget(pair.desk, disconnect, 5000))
            a.closeMenus(pair.desk);
        a.widgetRect(select, kStepMs / 3);
    }
    pair.shoot(artifacts, "left-pc-audio");
    ASSERT_TRUE(a.widgetRect(select, 0).has_value()) << "Alice's bar does not offer \"Select PC audio\"";
    EXPECT_FALSE(a.widgetRect(microphone, 0).has_value()) << "Alice's bar still shows Audio";
    EXPECT_TRUE(waitUntil([&] { return micShownOpen(b, "Alice") == std::optional<bool>(false); }, kStepMs))
        << "Bob's window does not show Alice's microphone closed";
    const QString ended = pair.endForEveryone(a);
    ASSERT_TRUE(ended.isEmpty()) << ended.toStdString();

    ASSERT_EQ(pair.create(), "");
    for (Client* c : {&a, &b}) {
        ASSERT_EQ(c->joinByNumber(pair.desk, pair.number, kStepMs, true, false), "");
        ASSERT_EQ(pair.joined(*c), "");
    }
    ASSERT_EQ(pair.arrange(), "");
    const bool barShown = a.widgetRect(microphone, kStepMs).has_value();
    pair.shoot(artifacts, "next-meeting");
    ASSERT_TRUE(barShown) << "Alice's bar in the next meeting shows no microphone";
    EXPECT_FALSE(a.widgetRect(select, 0).has_value()) << "Alice's bar in the next meeting offers \"Select PC audio\"";
    EXPECT_FALSE(hearsTone(b.hears(kToneAlice), kToneAlice)) << "Bob hears Alice before she opened her microphone";

    // Left disconnected, the program would ask her to use the PC audio before it opened anything.
    const bool opened = pair.pressBarButton(a, "toolButtonAudio");
    pair.shoot(artifacts, "next-meeting-opened");
    EXPECT_FALSE(a.windowTitled(pair.desk, "Select PC audio").id) << "opening her microphone asks to use the PC audio";
    ASSERT_TRUE(opened) << "Alice's microphone button did not change";
    EXPECT_TRUE(waitUntil([&] { return micShownOpen(b, "Alice") == std::optional<bool>(true); }, kStepMs))
        << "Bob's window does not show Alice's microphone open";
    Client::Level bobHears;
    EXPECT_TRUE(waitUntil([&] { return hearsTone(bobHears = b.hears(kToneAlice), kToneAlice); }, kStepMs))
        << "Bob does not hear Alice: " << bobHears.atTone << " of " << bobHears.rms << ", loudest " << bobHears.loudestHz;
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
