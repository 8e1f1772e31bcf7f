// The meeting settings as a person uses them: Alice opens them from her tool box (the bottom bar's
// More) and picks another microphone and another speaker on their page; her sound server moves
// her streams there and Bob hears what the new microphone hears, she hears him on the new speaker,
// and keeps hearing him there when a speaker listed before it goes. Then she tests the headset: the speaker test plays the chime on it, the microphone test's meter
// follows its tone; she picks a microphone as another is plugged in and as it is pulled out, and her
// pick stays chosen and heard; and on the recording page she opens a folder of her own for her recordings.
// The speaker she picks is the one she plays on in her next meeting.
// Each client has a sound server of its own; the second devices are loaded into Alice's once the
// meeting runs, as a headset plugged in would come. And the device check a tenant may put before
// each meeting, with its speaker and microphone tests. With the test environment's second camera,
// Alice changes her camera in a meeting, and with her camera off in her settings' preview. With the
// test environment's own microphone, Alice's Mic Test starts and follows what plays into it.
// Screenshots go to <build>/test-artifacts/road_settings/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;  // a client's start
constexpr int kStepMs = 60000;
// The second microphone's tone: an odd multiple of 125 Hz away from Bob's.
constexpr int kToneHeadset = 1250;
// A microphone plugged while she picks another: again an odd multiple of 125 Hz from Bob's.
constexpr int kToneUsb = 1500;

// Reads and presses what Alice's sound settings show, and what her sound server plays and records.
class SoundRoad : public ::testing::Test {
protected:
    // toneAlice 0: Alice records from the test environment's own microphone.
    SoundRoad(const zuv::test::ServiceInfo& service, const QString& tag, int toneAlice = kToneAlice)
        : pair{service, tag, toneAlice, kToneBob}
    {
    }

    Pair pair;

    Desk& desk() { return pair.desk; }
    Client& alice() { return pair.a; }

    // The name of the device a stream of Alice's program uses: "source-outputs" with "sources",
    // or "sink-inputs" with "sinks"; empty while it has none.
    QString deviceOfStream(const QString& streams, const QString& devices)
    {
        QMap<QString, QString> names;
        for (const QString& line : alice().pactl({"list", "short", devices}).split('\n')) {
            const QStringList f = line.split('\t');
            if (f.size() > 1) names[f[0]] = f[1];
        }
        for (const QString& line : alice().pactl({"list", "short", streams}).split('\n')) {
            const QStringList f = line.split('\t');
            // The program's own, not the modules' (the remapped microphone reads its master).
            if (f.size() > 3 && f[3] == "protocol-native.c" && names.contains(f[1])) return names[f[1]];
        }
        return {};
    }

    // The device ("sink-inputs" with "sinks", "source-outputs" with "sources") of the stream of
    // Alice's program that its device test opens under `media` ("speaker test"); empty while none.
    QString deviceOfTest(const QString& streams, const QString& devices, const QString& media)
    {
        QMap<int, QString> names;
        for (const QJsonValue& d : QJsonDocument::fromJson(alice().pactl({"-f", "json", "list", devices}).toUtf8()).array())
            names[d["index"].toInt()] = d["name"].toString();
        const QString key = streams == "sink-inputs" ? "sink" : "source";
        for (const QJsonValue& s : QJsonDocument::fromJson(alice().pactl({"-f", "json", "list", streams}).toUtf8()).array()) {
            const QJsonObject p = s["properties"].toObject();
            if (p["application.name"].toString() == "ZUVMeeting" && p["media.name"].toString() == media)
                return names.value(s[key].toInt());
        }
        return {};
    }

    // A microphone comes into Alice's sound server, `<name>_microphone`, hearing its own tone; the
    // modules loaded for it, in the order they go again (an empty entry for one that failed).
    QStringList plugMicrophone(const QString& name, int toneHz)
    {
        QStringList loaded;
        for (const QStringList& module : {
                 QStringList{"load-module", "module-null-sink", "sink_name=" + name + "_in", "rate=48000",
                             "sink_properties=device.description=" + name + "_in"},
                 QStringList{"load-module", "module-sine", "sink=" + name + "_in", QString("frequency=%1").arg(toneHz)},
                 QStringList{"load-module", "module-remap-source", "source_name=" + name + "_microphone",
                             "master=" + name + "_in.monitor",
                             "source_properties=device.description=" + name + "_microphone"}})
            loaded.prepend(alice().pactl(module).trimmed());
        return loaded;
    }
    void unplug(const QStringList& modules)
    {
        for (const QString& module : modules) alice().pactl({"unload-module", module});
    }

    // A headset comes into Alice's sound server: a microphone hearing its own tone and a speaker.
    void plugHeadset()
    {
        const QStringList microphone = plugMicrophone("road_headset", kToneHeadset);
        ASSERT_FALSE(microphone.contains(QString())) << "the headset's microphone did not load";
        ASSERT_FALSE(alice().pactl({"load-module", "module-null-sink", "sink_name=road_headset", "rate=48000",
                                    "sink_properties=device.description=road_headset"}).isEmpty());
    }

    // Clicks a checkable button until it shows `checked`, again only while a click changed nothing.
    bool press(const QString& button, bool checked)
    {
        const auto shows = [&] { return alice().widgetState(button).value("checked").toBool() == checked; };
        for (int attempt = 0; attempt < 3 && !shows(); ++attempt) {
            if (alice().clickWidget(desk(), button)) waitUntil(shows, 5000);
        }
        return shows();
    }
    // Alice's settings from her tool box, on their microphone page; false when it did not show.
    bool openMicrophoneSettings() { return alice().openSettings(desk(), "btnMicrophone", "comboBoxMicrophoneList"); }
    int meter(const QString& bar) { return alice().widgetState(bar).value("value").toInt(-1); }
    QString text(const QString& widget) { return alice().widgetState(widget).value("text").toString(); }
};

class SettingsRoad : public SoundRoad {
protected:
    SettingsRoad() : SoundRoad(zuv::test::ServiceInfo::shared(), "settings") {}
    Artifacts artifacts{"road_settings"};

    // Picks an entry of a device list with the keys, as a person does: a click opens its list, the
    // entry's name typed goes to it and Return takes it. `meanwhile` runs once, right after the
    // first Return.
    bool pick(const QString& combo, const QString& entry, std::function<void()> meanwhile = {})
    {
        const auto shows = [&] { return alice().widgetState(combo).value("text").toString() == entry; };
        for (int attempt = 0; attempt < 3 && !shows(); ++attempt) {
            if (!alice().clickWidget(desk(), combo)) continue;
            const bool open = alice().widgetRect(combo + "/listView", 5000).has_value();
            artifacts.save(alice().screenshot(desk()), combo + QStringLiteral("-%1").arg(attempt), "a");
            if (!open || !alice().takesKeys(combo + "/listView")) continue;
            desk().type(entry);
            desk().key("Return");
            if (meanwhile) std::exchange(meanwhile, {})();
            waitUntil(shows, 5000);
        }
        return shows();
    }
    bool lists(const QString& combo, const QString& entry)
    {
        return alice().widgetState(combo).value("items").toArray().contains(QJsonValue(entry));
    }
    // What Bob hears of Alice is the tone at `hz`.
    bool bobHears(int hz)
    {
        Client::Level heard;
        const bool heardIt = waitUntil([&] { return hearsTone(heard = pair.b.hears(hz), hz); }, kStepMs);
        if (!heardIt)
            std::cout << "Bob hears " << heard.atTone << " at " << hz << " Hz of " << heard.rms << ", loudest "
                      << heard.loudestHz << std::endl;
        return heardIt;
    }
};

TEST_F(SettingsRoad, AnotherMicrophoneAndSpeakerPickedInTheSettingsAreUsedAndHeard)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = alice();
    Client& b = pair.b;
    ASSERT_TRUE(waitUntil([&] { return hearsTone(b.hears(kToneAlice), kToneAlice); }, kStepMs)) << "Bob does not hear Alice";
    EXPECT_EQ(deviceOfStream("source-outputs", "sources"), "road_microphone");

    // A spare speaker, listed before the headset's; it goes while she plays on the headset.
    const QString spare = a.pactl({"load-module", "module-null-sink", "sink_name=road_spare", "rate=48000"}).trimmed();
    ASSERT_FALSE(spare.isEmpty());
    // A headset comes: a microphone hearing its own tone and a speaker.
    plugHeadset();
    if (HasFatalFailure()) return;

    // The settings from her tool box, on their microphone page.
    ASSERT_TRUE(openMicrophoneSettings()) << "no microphone page in her settings";
    artifacts.save(a.screenshot(desk()), "settings-audio", "a");

    // The headset's microphone: her program records from it and Bob hears its tone, not hers.
    ASSERT_TRUE(pick("comboBoxMicrophoneList", "road_headset_microphone"))
        << a.widgetState("comboBoxMicrophoneList").value("text").toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return deviceOfStream("source-outputs", "sources") == "road_headset_microphone"; }, kStepMs))
        << deviceOfStream("source-outputs", "sources").toStdString();
    Client::Level heard;
    EXPECT_TRUE(waitUntil([&] {
        heard = b.hears(kToneHeadset);
        return hearsTone(heard, kToneHeadset);
    }, kStepMs)) << "Bob hears the headset at " << heard.atTone << " of " << heard.rms << ", loudest " << heard.loudestHz;

    // The headset's speaker: her program plays there and Bob's tone comes out of it.
    ASSERT_TRUE(pick("comboBoxSpeakerList", "road_headset"))
        << a.widgetState("comboBoxSpeakerList").value("text").toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return deviceOfStream("sink-inputs", "sinks") == "road_headset"; }, kStepMs))
        << deviceOfStream("sink-inputs", "sinks").toStdString();
    EXPECT_TRUE(waitUntil([&] { return hearsTone(a.hears(kToneBob, 1000, "road_headset.monitor"), kToneBob); }, kStepMs))
        << "Alice does not hear Bob on the headset";
    artifacts.save(a.screenshot(desk()), "settings-headset", "a");
    pair.shoot(artifacts, "headset");

    // The spare speaker goes: the headset's place in the list moves, her playback stays on it.
    a.pactl({"unload-module", spare});
    ASSERT_TRUE(waitUntil([&] { return !a.pactl({"list", "short", "sinks"}).contains("road_spare"); }, kStepMs));
    EXPECT_TRUE(waitUntil([&] { return hearsTone(a.hears(kToneBob, 1000, "road_headset.monitor"), kToneBob); }, kStepMs))
        << "Alice does not hear Bob on the headset after another speaker went";
    EXPECT_EQ(deviceOfStream("sink-inputs", "sinks"), "road_headset");
    EXPECT_EQ(text("comboBoxSpeakerList"), "road_headset");
    EXPECT_TRUE(waitUntil([&] {
        heard = b.hears(kToneHeadset);
        return hearsTone(heard, kToneHeadset);
    }, kStepMs)) << "Bob lost the headset when the spare speaker went";

    // The speaker test: the chime plays on the headset and its meter follows it, until she stops it.
    ASSERT_TRUE(press("btnSpeakerTest", true)) << "the speaker test does not start";
    EXPECT_EQ(text("btnSpeakerTest"), "Stop Test");
    EXPECT_TRUE(waitUntil([&] { return deviceOfTest("sink-inputs", "sinks", "speaker test") == "road_headset"; }, kStepMs))
        << "the chime plays on '" << deviceOfTest("sink-inputs", "sinks", "speaker test").toStdString() << "'";
    EXPECT_TRUE(waitUntil([&] { return meter("progressBarSpeaker") > 0; }, kStepMs)) << meter("progressBarSpeaker");
    artifacts.save(a.screenshot(desk()), "speaker-test", "a");
    ASSERT_TRUE(press("btnSpeakerTest", false)) << "the speaker test does not stop";
    EXPECT_EQ(text("btnSpeakerTest"), "Speaker Test");
    EXPECT_EQ(meter("progressBarSpeaker"), 0);
    EXPECT_TRUE(waitUntil([&] { return deviceOfTest("sink-inputs", "sinks", "speaker test").isEmpty(); }, kStepMs))
        << "the chime plays on after the test";

    // The microphone test: its meter shows what the headset's microphone hears, and drops when she stops.
    ASSERT_TRUE(press("btnMicrTest", true)) << "the microphone test does not start";
    EXPECT_EQ(text("btnMicrTest"), "Stop Test");
    EXPECT_TRUE(waitUntil([&] { return deviceOfTest("source-outputs", "sources", "microphone test") == "road_headset_microphone"; }, kStepMs))
        << "the test hears '" << deviceOfTest("source-outputs", "sources", "microphone test").toStdString() << "'";
    int level = 0;
    EXPECT_TRUE(waitUntil([&] { return (level = meter("progressBarMic")) > 0; }, kStepMs)) << level;
    artifacts.save(a.screenshot(desk()), "microphone-test", "a");
    // The test listens beside the meeting: Bob still hears the headset.
    EXPECT_TRUE(waitUntil([&] {
        heard = b.hears(kToneHeadset);
        return hearsTone(heard, kToneHeadset);
    }, kStepMs)) << "Bob lost the headset during the test: " << heard.atTone << " of " << heard.rms << ", loudest " << heard.loudestHz;
    ASSERT_TRUE(press("btnMicrTest", false)) << "the microphone test does not stop";
    EXPECT_EQ(text("btnMicrTest"), "Mic Test");
    EXPECT_EQ(meter("progressBarMic"), 0);
    EXPECT_TRUE(waitUntil([&] { return deviceOfTest("source-outputs", "sources", "microphone test").isEmpty(); }, kStepMs))
        << "the microphone test records on";

    // A pick the device change at the same moment does not undo: she picks her first microphone
    // back as another is plugged in, and the headset's as that one is pulled out again. Each time,
    // once the list has heard of the change, her pick stays chosen and Bob hears its tone.
    QStringList usb;
    ASSERT_TRUE(pick("comboBoxMicrophoneList", "road_microphone", [&] { usb = plugMicrophone("road_usb", kToneUsb); }))
        << text("comboBoxMicrophoneList").toStdString();
    ASSERT_FALSE(usb.isEmpty() || usb.contains(QString())) << "the plugged microphone did not load";
    EXPECT_TRUE(waitUntil([&] { return lists("comboBoxMicrophoneList", "road_usb_microphone"); }, kStepMs))
        << "the list does not show the plugged microphone";
    EXPECT_EQ(text("comboBoxMicrophoneList"), "road_microphone");
    EXPECT_TRUE(waitUntil([&] { return deviceOfStream("source-outputs", "sources") == "road_microphone"; }, kStepMs))
        << deviceOfStream("source-outputs", "sources").toStdString();
    EXPECT_TRUE(bobHears(kToneAlice)) << "Bob does not hear the microphone she picked as another came";
    artifacts.save(a.screenshot(desk()), "picked-as-plugged", "a");
    pair.shoot(artifacts, "picked-as-plugged");

    ASSERT_TRUE(pick("comboBoxMicrophoneList", "road_headset_microphone", [&] { unplug(usb); }))
        << text("comboBoxMicrophoneList").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !lists("comboBoxMicrophoneList", "road_usb_microphone"); }, kStepMs))
        << "the list still shows the pulled microphone";
    EXPECT_EQ(text("comboBoxMicrophoneList"), "road_headset_microphone");
    EXPECT_TRUE(waitUntil([&] { return deviceOfStream("source-outputs", "sources") == "road_headset_microphone"; }, kStepMs))
        << deviceOfStream("source-outputs", "sources").toStdString();
    EXPECT_TRUE(bobHears(kToneHeadset)) << "Bob does not hear the microphone she picked as another went";
    pair.shoot(artifacts, "picked-as-pulled");

    // The recording page shows the folder her local recordings go to. She types a folder of her own
    // there and opens it: it is made, and with no file manager on this desktop a box names it.
    for (int attempt = 0; attempt < 3 && !a.widgetRect("lineEditSavePath", 0); ++attempt)
        if (a.clickWidget(desk(), "btnRecording")) a.widgetRect("lineEditSavePath", 5000);
    ASSERT_TRUE(a.widgetRect("lineEditSavePath", 0)) << "no recording page in her settings";
    const QString shown = text("lineEditSavePath");
    EXPECT_TRUE(shown.startsWith(a.homeDir() + "/") && QDir(shown).exists()) << shown.toStdString();
    const QString own = a.root() + "/home/road recordings/settings";
    ASSERT_FALSE(QDir(own).exists());
    for (int attempt = 0; attempt < 3 && text("lineEditSavePath") != own; ++attempt) {
        if (!a.clickWidget(desk(), "lineEditSavePath") || !a.takesKeys("lineEditSavePath")) continue;
        desk().key("a", true);
        desk().key("BackSpace");
        // Typed once the field stands empty, so no key goes before the click's focus; read once
        // the keys stop coming, which a loaded client takes in its time.
        if (!waitUntil([&] { return text("lineEditSavePath").isEmpty(); }, 5000)) continue;
        desk().type(own);
        QString last;
        QElapsedTimer still;
        still.start();
        waitUntil([&] {
            const QString now = text("lineEditSavePath");
            if (now != last) last = now, still.restart();
            return now == own || still.elapsed() > 2000;
        }, kStepMs);
    }
    ASSERT_EQ(text("lineEditSavePath").toStdString(), own.toStdString());
    Desk::Window box;
    for (int attempt = 0; attempt < 3 && !box.id; ++attempt) {
        if (a.clickWidget(desk(), "btnOpenPath")) waitUntil([&] { return (box = a.windowTitled(desk(), "Warning")).id != 0; }, 10000);
    }
    ASSERT_TRUE(box.id) << "no box names the folder";
    EXPECT_TRUE(QDir(own).exists()) << "the folder was not made";
    EXPECT_TRUE(waitUntil([&] {
        return a.widgetState("CustomMessageDialog/lbText").value("text").toString().contains(own);
    }, 5000)) << a.widgetState("CustomMessageDialog/lbText").value("text").toString().toStdString();
    artifacts.save(a.screenshot(desk()), "recording-folder", "a");
    EXPECT_TRUE(a.answerBox(desk(), "Warning", "btnConfirm"));

    // Her settings file keeps the headset and the recording folder (the one shown: a typed folder
    // is only opened) once the program has ended.
    ASSERT_TRUE(a.stop()) << "Alice's program did not end on its own";
    const QStringList files = a.filesEndingIn("/MeetSettings.ini");
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    const QSettings stored(files.first(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Device/recording").toString(), "road_headset_microphone");
    EXPECT_EQ(stored.value("Device/playback").toString(), "road_headset");
    EXPECT_EQ(stored.value("Record/RecordPath").toString(), shown);
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// The speaker she picks holds past the meeting: Alice picks the headset's speaker and ends the
// meeting; in their next one her program plays there, where she hears Bob, not on the first speaker.
TEST_F(SettingsRoad, TheSpeakerPickedInTheSettingsPlaysInHerNextMeeting)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = alice();
    plugHeadset();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openMicrophoneSettings()) << "no microphone page in her settings";
    ASSERT_TRUE(waitUntil([&] { return lists("comboBoxSpeakerList", "road_headset"); }, kStepMs))
        << "the speaker list does not show the headset";
    ASSERT_TRUE(pick("comboBoxSpeakerList", "road_headset")) << text("comboBoxSpeakerList").toStdString();
    ASSERT_TRUE(waitUntil([&] { return deviceOfStream("sink-inputs", "sinks") == "road_headset"; }, kStepMs))
        << deviceOfStream("sink-inputs", "sinks").toStdString();
    const Desk::Window settings = a.windowTitled(desk(), "Settings");
    ASSERT_TRUE(settings.id) << "no settings window";
    desk().close(settings.id);
    ASSERT_TRUE(waitUntil([&] { return !a.windowTitled(desk(), "Settings").id; }, kStepMs)) << "the settings stay";

    // She ends the meeting for everyone from her Exit; Bob's box says so and both are home.
    for (int attempt = 0; attempt < 3 && !a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", 0); ++attempt) {
        desk().activate(pair.aliceWindow);
        a.clickWidget(desk(), "BottomBar/pushButtonExit", kStepMs / 4);
        a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", kStepMs / 4);
    }
    ASSERT_TRUE(a.clickWidget(desk(), "MeetingLeaveDialog/btnFinishMeeting")) << "Alice's Exit asked her nothing";
    ASSERT_TRUE(waitUntil([&] { return pair.room().isEmpty(); }, kStepMs)) << "the meeting still runs at the server";
    ASSERT_TRUE(waitUntil([&] { return pair.b.windowTitled(desk(), "Warning").id != 0; }, kStepMs)) << "Bob is not told it ended";
    ASSERT_TRUE(pair.b.answerBox(desk(), "Warning", "btnConfirm")) << "Bob's box stayed";
    for (Client* c : {&a, &pair.b})
        ASSERT_TRUE(waitUntil([&] { return c->homeWindow(desk()) != 0 && c->meetingWindow(desk()) == 0; }, kStepMs))
            << c->name().toStdString() << " is not home";

    // Their next meeting.
    const QString next = pair.meetSignedIn();
    ASSERT_TRUE(next.isEmpty()) << next.toStdString();
    QString playsOn;
    EXPECT_TRUE(waitUntil([&] { return (playsOn = deviceOfStream("sink-inputs", "sinks")) == "road_headset"; }, kStepMs))
        << "in the next meeting her program plays on '" << playsOn.toStdString() << "'";
    Client::Level heard;
    EXPECT_TRUE(waitUntil([&] {
        return hearsTone(heard = a.hears(kToneBob, 1000, "road_headset.monitor"), kToneBob);
    }, kStepMs)) << "in the next meeting Alice does not hear Bob on the headset: " << heard.atTone << " of " << heard.rms
                 << ", loudest " << heard.loudestHz;
    EXPECT_TRUE(bobHears(kToneAlice)) << "Bob does not hear Alice in the next meeting";
    pair.shoot(artifacts, "next-meeting-on-headset");
}

// A tone played into the test environment's microphone (its input sink) while it lives.
class EnvironmentTone {
public:
    explicit EnvironmentTone(int hz)
    {
        QProcess load;
        load.start("pactl", {"load-module", "module-sine", "sink=zuv_test_microphone_in", QString("frequency=%1").arg(hz)});
        if (load.waitForFinished(10000) && load.exitCode() == 0) m_module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    }
    ~EnvironmentTone()
    {
        if (!m_module.isEmpty()) QProcess::execute("pactl", {"unload-module", m_module});
    }
    bool plays() const { return !m_module.isEmpty(); }

private:
    QString m_module;
};

// The test environment's own microphone, as `scripts/test-env make run` gives it: Alice's client
// uses the environment's sound server, whose settings list a default and the microphone as a
// desktop does, so her Mic Test starts. Its meter rests while the microphone is silent and rises
// when a tone plays into it; Bob hears that tone in the meeting.
class EnvironmentMicrophoneRoad : public SoundRoad {
protected:
    EnvironmentMicrophoneRoad() : SoundRoad(zuv::test::ServiceInfo::shared(), "envmic", 0) {}
    Artifacts artifacts{"road_settings/environment-microphone"};
};

TEST_F(EnvironmentMicrophoneRoad, TheMicTestHearsTheEnvironmentsMicrophone)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    ASSERT_TRUE(openMicrophoneSettings()) << "no microphone page in her settings";
    EXPECT_EQ(text("comboBoxMicrophoneList").toStdString(), "default (zuv_test_microphone)");
    artifacts.save(alice().screenshot(desk()), "settings-audio", "a");

    ASSERT_TRUE(press("btnMicrTest", true)) << "the microphone test does not start with "
                                            << text("comboBoxMicrophoneList").toStdString();
    EXPECT_EQ(text("btnMicrTest"), "Stop Test");
    // Nothing plays into the microphone yet: the meter rests (a second of ticks).
    int level = -1;
    EXPECT_FALSE(waitUntil([&] { return (level = meter("progressBarMic")) != 0; }, 1000)) << level;
    {
        EnvironmentTone tone(kToneHeadset);
        ASSERT_TRUE(tone.plays()) << "no tone could be played into zuv_test_microphone_in";
        EXPECT_TRUE(waitUntil([&] { return (level = meter("progressBarMic")) > 0; }, kStepMs)) << level;
        artifacts.save(alice().screenshot(desk()), "microphone-test", "a");
        Client::Level heard;
        EXPECT_TRUE(waitUntil([&] {
            heard = pair.b.hears(kToneHeadset);
            return hearsTone(heard, kToneHeadset);
        }, kStepMs)) << "Bob does not hear the environment's microphone: " << heard.atTone << " of " << heard.rms << ", loudest " << heard.loudestHz;
    }
    ASSERT_TRUE(press("btnMicrTest", false)) << "the microphone test does not stop";
    EXPECT_EQ(text("btnMicrTest"), "Mic Test");
    EXPECT_EQ(meter("progressBarMic"), 0);
}

// The test environment offers two synthetic cameras here (ZUV_TEST_CAMERAS), the first a grey
// room, the second a blue one, each with its moving bar. In the meeting Alice opens her settings,
// which list both, and picks the second: Bob's tile of her turns blue, and her settings file keeps
// the choice once her program has ended. And with her camera off: her settings' preview follows
// the second camera and the HD switch, Bob sees nothing of her until she turns her camera on.
class CameraChoiceRoad : public ::testing::Test {
protected:
    CameraChoiceRoad() { qputenv("ZUV_TEST_CAMERAS", "2"); }
    ~CameraChoiceRoad() override { qunsetenv("ZUV_TEST_CAMERAS"); }
    Pair pair{zuv::test::ServiceInfo::shared(), "camera"};
    Artifacts artifacts{"road_settings/camera"};
    const QString second = "Test Pattern Camera 2";

    // The middle of a view found by name, as the eye sees it (null while it is not shown).
    QImage look(Client& c, const QString& view, unsigned long window)
    {
        if (window) pair.desk.activate(window);
        const std::optional<QRect> r = c.widgetRect(view, 2000);
        if (!r || r->width() < 40 || r->height() < 40) return QImage();
        return pair.desk.grab(r->adjusted(r->width() / 8, r->height() / 8, -r->width() / 8, -r->height() / 8));
    }
    QImage bobsTileOfAlice() { return look(pair.b, "VideoContainer@Alice", pair.bobWindow); }
    QImage preview() { return look(pair.a, "widgetPreview", 0); }
    // The share of a look that is the second camera's blue (0 for none).
    static double blueIn(const QImage& look)
    {
        int blue = 0, all = 0;
        for (int y = 0; y < look.height(); y += 3)
            for (int x = 0; x < look.width(); x += 3, ++all) {
                const QRgb p = look.pixel(x, y);
                blue += qBlue(p) > 110 && qBlue(p) - std::max(qRed(p), qGreen(p)) > 60;
            }
        return all ? double(blue) / all : 0;
    }
    // Its grey room (no blue, not dark: a picture, not an avatar or an empty tile).
    static bool greyIn(const QImage& look)
    {
        int grey = 0, all = 0;
        for (int y = 0; y < look.height(); y += 3)
            for (int x = 0; x < look.width(); x += 3, ++all) {
                const QRgb p = look.pixel(x, y);
                const int spread = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
                grey += spread < 12 && qGreen(p) > 15 && qGreen(p) < 60;
            }
        return all && grey > all / 2;
    }
    double blueInBobsTile() { return blueIn(bobsTileOfAlice()); }
    bool greyInBobsTile() { return greyIn(bobsTileOfAlice()); }

    // Her settings from her tool box, on their video page; false when its camera list did not show.
    bool openVideoSettings()
    {
        const bool shown = pair.a.openSettings(pair.desk, "btnCamera", "comboBoxCameraList");
        artifacts.save(pair.a.screenshot(pair.desk), "settings-video", "a");
        return shown;
    }
    // The second camera, picked with the keys as a person does; true once her list shows it.
    bool pickSecondCamera()
    {
        Client& a = pair.a;
        const auto picked = [&] { return a.widgetState("comboBoxCameraList").value("text").toString() == second; };
        for (int attempt = 0; attempt < 3 && !picked(); ++attempt) {
            if (!a.clickWidget(pair.desk, "comboBoxCameraList")) continue;
            if (!a.widgetRect("comboBoxCameraList/listView", 5000) || !a.takesKeys("comboBoxCameraList/listView")) continue;
            pair.desk.type(second);
            pair.desk.key("Return");
            waitUntil(picked, 5000);
        }
        return picked();
    }
    // The column of a look that the test camera's light bar fills (-1 while none does).
    static int barAt(const QImage& look)
    {
        // Most of the column's height: a note's text over the picture fills far less.
        int best = -1, most = look.height() / 4;
        for (int x = 0; x < look.width(); ++x) {
            int light = 0;
            for (int y = 0; y < look.height(); y += 2) light += qGray(look.pixel(x, y)) > 140;
            if (light > most) most = light, best = x;
        }
        return best;
    }
    // Her preview shows a camera's running picture, blue for the second or grey for the first: its
    // bar seen at a new place in each of three looks in a row (a stopped camera's last picture, or a
    // note passing over it, does not move the bar). `seen` says what the last looks showed.
    bool previewShows(bool blue, std::string& seen)
    {
        std::vector<int> bars;
        return waitUntil([&] {
            const QImage now = preview();
            const double share = blueIn(now);
            bars.push_back(barAt(now));
            if (bars.size() > 3) bars.erase(bars.begin());
            QString said = QStringLiteral("blue %1%2, its bar at").arg(share).arg(greyIn(now) ? ", the grey room" : "");
            for (int x : bars) said += QStringLiteral(" %1").arg(x);
            seen = said.toStdString();
            const bool running = bars.size() == 3 && bars[0] >= 0 && bars[1] >= 0 && bars[2] >= 0 &&
                                 bars[0] != bars[1] && bars[1] != bars[2];
            return running && (blue ? share > 0.5 : share < 0.05 && greyIn(now));
        }, kStepMs, 400);
    }
    // The status of her video at the service ("active", "inactive"; "none" while her stream has no
    // video, "" while she has no stream).
    QString aliceVideoAtService() const
    {
        const QString owner = pair.participant("ualice").value("id").toString();
        if (owner.isEmpty()) return {};
        for (const QJsonValue& v : pair.room().value("streams").toArray()) {
            const QJsonObject s = v.toObject();
            if (s.value("info").toObject().value("owner").toString() != owner) continue;
            const QJsonObject media = s.value("media").toObject();
            if (!media.contains("video")) return "none";
            return media.value("video").toObject().value("status").toString("active");
        }
        return {};
    }
    // Bob sees no picture of her, and the service gets none: says what he saw when he does.
    std::string bobSeesNothingOfAlice(const QString& step)
    {
        const QImage tile = bobsTileOfAlice();
        const QString atService = aliceVideoAtService();
        if (atService != "active" && !showsTestCamera(tile) && blueIn(tile) <= 0.05) return {};
        return QStringLiteral("%1: Bob sees Alice's camera (her video at the service: %2, his tile blue %3, the test camera %4)")
            .arg(step, atService)
            .arg(blueIn(tile))
            .arg(showsTestCamera(tile) ? "shown" : "not shown")
            .toStdString();
    }
};

TEST_F(CameraChoiceRoad, AliceChangesHerCameraDuringTheMeetingAndBobSeesTheNewPicture)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    EXPECT_TRUE(waitUntil([&] { return greyInBobsTile(); }, kStepMs)) << "Bob's tile of Alice shows no grey room";
    EXPECT_LT(blueInBobsTile(), 0.05);
    pair.shoot(artifacts, "first-camera");

    // Her settings from her tool box, on their video page: the camera list holds both.
    ASSERT_TRUE(openVideoSettings())
        << "no camera list in her settings: " << QJsonDocument(a.widgets("comboBoxCameraList", true)).toJson().toStdString();
    EXPECT_EQ(a.widgetState("comboBoxCameraList").value("items").toArray(),
              (QJsonArray{"Test Pattern Camera", "Test Pattern Camera 2"}));
    EXPECT_EQ(a.widgetState("comboBoxCameraList").value("text").toString(), "Test Pattern Camera");

    // The second, picked with the keys as a person does: Bob's tile of her turns blue.
    ASSERT_TRUE(pickSecondCamera()) << a.widgetState("comboBoxCameraList").value("text").toString().toStdString();
    artifacts.save(a.screenshot(pair.desk), "second-picked", "a");
    double blue = 0;
    EXPECT_TRUE(waitUntil([&] { return (blue = blueInBobsTile()) > 0.5; }, kStepMs))
        << "Bob's tile of Alice is not the second camera's blue: " << blue;
    pair.shoot(artifacts, "second-camera");

    // Her settings file keeps the second camera once her program has ended.
    ASSERT_TRUE(a.stop()) << "Alice's program did not end on its own";
    const QStringList files = a.filesEndingIn("/MeetSettings.ini");
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    const QSettings stored(files.first(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Device/camera").toString(), "zuv-test-pattern-2");
}

// Alice joins with her camera off. Her settings' preview shows the first camera; she picks the
// second and the preview follows, then turns HD on and it goes on showing her the second, while
// the meeting gets no video of her. With her settings closed she turns her camera on: the meeting
// gets the second camera.
TEST_F(CameraChoiceRoad, WithHerCameraOffThePreviewFollowsTheChoiceAndTheHdSwitchAndTheMeetingGetsItOnceOn)
{
    Desk& desk = pair.desk;
    Client& a = pair.a;
    const QString signedIn = startAndSignIn(desk, a, pair.b, kStartMs, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
    const QString made = pair.create();
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    for (Client* c : {&a, &pair.b}) {
        const QString asked = c->joinByNumber(desk, pair.number, kStepMs, c != &a);
        ASSERT_TRUE(asked.isEmpty()) << asked.toStdString();
        const QString in = pair.joined(*c);
        ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    }
    const QString arranged = pair.arrange();
    ASSERT_TRUE(arranged.isEmpty()) << arranged.toStdString();
    // Both are in with their streams; hers carries no video.
    QString atService;
    ASSERT_TRUE(waitUntil([&] { return !(atService = aliceVideoAtService()).isEmpty(); }, kStepMs)) << "Alice has no stream";
    EXPECT_NE(atService, "active");
    EXPECT_EQ(bobSeesNothingOfAlice("joined"), "");
    pair.shoot(artifacts, "camera-off");

    // The video page's preview shows her first camera.
    ASSERT_TRUE(openVideoSettings()) << "no camera list in her settings";
    std::string seen;
    EXPECT_TRUE(previewShows(false, seen)) << "her preview does not show the first camera running: " << seen;
    artifacts.save(a.screenshot(desk), "preview-first", "a");

    // She picks the second: the preview follows, the meeting still gets nothing of her.
    ASSERT_TRUE(pickSecondCamera()) << a.widgetState("comboBoxCameraList").value("text").toString().toStdString();
    EXPECT_TRUE(previewShows(true, seen)) << "her preview does not show the second camera running: " << seen;
    artifacts.save(a.screenshot(desk), "preview-second", "a");
    EXPECT_EQ(bobSeesNothingOfAlice("second picked"), "");

    // HD on: the preview goes on showing the second camera.
    const auto hd = [&] { return a.widgetState("checkBoxEnableHD").value("checked").toBool(); };
    for (int attempt = 0; attempt < 3 && !hd(); ++attempt)
        if (a.clickWidget(desk, "checkBoxEnableHD")) waitUntil(hd, 5000);
    ASSERT_TRUE(hd()) << "HD does not turn on: " << QJsonDocument(a.widgetState("checkBoxEnableHD")).toJson().toStdString();
    EXPECT_TRUE(previewShows(true, seen)) << "after the HD switch her preview does not show the second camera running: "
                                          << seen;
    artifacts.save(a.screenshot(desk), "preview-hd", "a");
    pair.shoot(artifacts, "preview-hd");
    EXPECT_EQ(bobSeesNothingOfAlice("HD on"), "");

    // Settings closed, camera on: Bob sees the second camera.
    const Desk::Window settings = a.windowTitled(desk, "Settings");
    ASSERT_TRUE(settings.id) << "no settings window";
    desk.close(settings.id);
    ASSERT_TRUE(waitUntil([&] { return !a.windowTitled(desk, "Settings").id; }, kStepMs)) << "the settings stay";
    EXPECT_EQ(bobSeesNothingOfAlice("settings closed"), "");
    ASSERT_TRUE(pair.pressBarButton(a, "toolButtonCamera")) << "her camera does not start";
    EXPECT_TRUE(waitUntil([&] { return aliceVideoAtService() == "active"; }, kStepMs))
        << "her video at the service: " << aliceVideoAtService().toStdString();
    double blue = 0;
    EXPECT_TRUE(waitUntil([&] { return (blue = blueInBobsTile()) > 0.5; }, kStepMs))
        << "Bob's tile of Alice is not the second camera's blue: " << blue;
    pair.shoot(artifacts, "camera-on");
}

// A service of the road's own: the tenant switch it turns on for Alice's account would put the
// device check before every other road's meeting on the shared service.
struct OwnService {
    zuv::test::PrivateService own;
};

class DeviceCheckRoad : public OwnService, public SoundRoad {
protected:
    DeviceCheckRoad() : SoundRoad(own.info(), "devicecheck") {}
    Artifacts artifacts{"road_settings/device-check"};

    bool enabled(const QString& widget) { return alice().widgetState(widget).value("enabled").toBool(); }
    void shootCheck(const QString& step)
    {
        if (const auto at = alice().widgetRect("DeviceDetect", 0)) artifacts.save(desk().grab(*at), step, "a");
    }
};

// Alice's tenant has the device check on: joining, she gets it before she is in (Bob, whose switch
// is off, does not). A headset comes while it shows; she tests the speaker (the chime plays
// on her sound server and its meter rises), then the microphone, which ends the speaker test (its
// meter follows her tone), stops it and enters. She is in the
// meeting with her devices: each hears the other.
TEST_F(DeviceCheckRoad, TheDeviceCheckOnJoiningTestsSpeakerAndMicrophoneAndEnters)
{
    const std::string set =
        own.controlPost("/login/pc-config", R"({"uid":"ualice","flags":{"if_device_testing_open":1}})");
    ASSERT_NE(set.find("if_device_testing_open"), std::string::npos) << set;
    Client& a = alice();
    Client& b = pair.b;
    const QString signedIn = startAndSignIn(desk(), a, b, kStartMs, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();
    const QString made = pair.create();
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    const QString asked = a.joinByNumber(desk(), pair.number, kStepMs);
    ASSERT_TRUE(asked.isEmpty()) << asked.toStdString();
    ASSERT_TRUE(a.widgetRect("DeviceDetect", kStepMs)) << "no device check as Alice joins";
    shootCheck("device-check");

    const QString speakerTest = "DeviceDetect/pushButtonSpeakerTest", micTest = "DeviceDetect/pushButtonMicTest";
    std::cout << "before the headset: speaker test " << (enabled(speakerTest) ? "on" : "off") << ", microphone test "
              << (enabled(micTest) ? "on" : "off") << std::endl;
    plugHeadset();
    if (HasFatalFailure()) return;
    // The check lists the headset once the program has heard of it. Each device heard of ends a
    // test that runs (the one tested may be gone), so the tests start once the lists hold the
    // headset's speaker, the last speaker to come, and its microphone.
    const auto lists = [&](const QString& combo, const QString& device) {
        return a.widgetState(combo).value("items").toArray().contains(QJsonValue(device));
    };
    EXPECT_TRUE(waitUntil([&] {
        return lists("DeviceDetect/comboBoxSpeaker", "road_headset") &&
               lists("DeviceDetect/comboBoxMicrophone", "road_headset_microphone");
    }, kStepMs)) << "the device check does not list the headset: "
                 << QJsonDocument(a.widgets("DeviceDetect/comboBoxSpeaker", true)).toJson(QJsonDocument::Compact).toStdString();
    // With a second device of each kind both tests may run.
    for (const QString& button : {speakerTest, micTest})
        EXPECT_TRUE(waitUntil([&] { return enabled(button); }, kStepMs)) << button.toStdString() << " stays disabled";

    ASSERT_TRUE(press(speakerTest, true)) << "the speaker test does not start";
    EXPECT_EQ(text(speakerTest), "Stop Test");
    QString chime;
    EXPECT_TRUE(waitUntil([&] { return !(chime = deviceOfTest("sink-inputs", "sinks", "speaker test")).isEmpty(); }, kStepMs))
        << "no chime on her sound server";
    std::cout << "the chime plays on " << chime.toStdString() << std::endl;
    EXPECT_TRUE(waitUntil([&] { return meter("DeviceDetect/progressBarSpeaker") > 0; }, kStepMs))
        << meter("DeviceDetect/progressBarSpeaker");
    shootCheck("speaker-test");

    // The microphone test ends the speaker test first.
    ASSERT_TRUE(press(micTest, true)) << "the microphone test does not start";
    EXPECT_EQ(text(micTest), "Stop Test");
    EXPECT_FALSE(a.widgetState(speakerTest).value("checked").toBool());
    EXPECT_EQ(text(speakerTest), "Speaker Test");
    EXPECT_EQ(meter("DeviceDetect/progressBarSpeaker"), 0);
    EXPECT_TRUE(waitUntil([&] { return deviceOfTest("sink-inputs", "sinks", "speaker test").isEmpty(); }, kStepMs))
        << "the chime plays on beside the microphone test";
    QString heardBy;
    EXPECT_TRUE(waitUntil([&] {
        return !(heardBy = deviceOfTest("source-outputs", "sources", "microphone test")).isEmpty();
    }, kStepMs)) << "the microphone test records nothing";
    std::cout << "the microphone test records " << heardBy.toStdString() << std::endl;
    int level = 0;
    EXPECT_TRUE(waitUntil([&] { return (level = meter("DeviceDetect/progressBarMic")) > 0; }, kStepMs)) << level;
    shootCheck("microphone-test");
    ASSERT_TRUE(press(micTest, false)) << "the microphone test does not stop";
    EXPECT_EQ(text(micTest), "Microphone Test");
    EXPECT_EQ(meter("DeviceDetect/progressBarMic"), 0);
    EXPECT_TRUE(waitUntil([&] { return deviceOfTest("source-outputs", "sources", "microphone test").isEmpty(); }, kStepMs))
        << "the microphone test records on";

    // Enter closes the check; her meeting has her microphone and speaker.
    for (int attempt = 0; attempt < 3 && a.widgetRect("DeviceDetect", 0); ++attempt)
        if (a.clickWidget(desk(), "DeviceDetect/pushButtonEnter", 5000))
            waitUntil([&] { return !a.widgetRect("DeviceDetect", 0); }, 10000);
    ASSERT_FALSE(a.widgetRect("DeviceDetect", 0)) << "the device check stays";
    QString in = pair.joined(a);
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    const QString bobAsked = b.joinByNumber(desk(), pair.number, kStepMs);
    ASSERT_TRUE(bobAsked.isEmpty()) << bobAsked.toStdString();
    in = pair.joined(b);
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    EXPECT_FALSE(b.widgetRect("DeviceDetect", 0)) << "Bob is checked though his switch is off";
    in = pair.arrange();
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    Client::Level heard;
    EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = b.hears(kToneAlice), kToneAlice); }, kStepMs))
        << "Bob does not hear Alice: " << heard.atTone << " of " << heard.rms << ", loudest " << heard.loudestHz;
    EXPECT_TRUE(waitUntil([&] { return hearsTone(heard = a.hears(kToneBob), kToneBob); }, kStepMs))
        << "Alice does not hear Bob: " << heard.atTone << " of " << heard.rms << ", loudest " << heard.loudestHz;
    pair.shoot(artifacts, "entered");
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
