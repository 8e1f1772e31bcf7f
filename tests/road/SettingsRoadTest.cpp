// The meeting settings as a person uses them: Alice opens them from her tool box (the bottom bar's
// More) and picks another microphone and another speaker on their page; her sound server moves
// her streams there and Bob hears what the new microphone hears, she hears him on the new speaker.
// Each client has a sound server of its own; the second devices are loaded into Alice's once the
// meeting runs, as a headset plugged in would come. Screenshots go to <build>/test-artifacts/road_settings/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;
// The second microphone's tone: an odd multiple of 125 Hz away from Bob's.
constexpr int kToneHeadset = 1250;

class SettingsRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Pair pair{service, "settings", kToneAlice, kToneBob};
    Artifacts artifacts{"road_settings"};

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

    // Picks an entry of a device list with the keys, as a person does: a click opens its list, the
    // entry's name typed goes to it and Return takes it.
    bool pick(const QString& combo, const QString& entry)
    {
        const auto shows = [&] { return alice().widgetState(combo).value("text").toString() == entry; };
        for (int attempt = 0; attempt < 3 && !shows(); ++attempt) {
            if (!alice().clickWidget(desk(), combo)) continue;
            const bool open = alice().widgetRect(combo + "/listView", 5000).has_value();
            artifacts.save(alice().screenshot(desk()), combo + QStringLiteral("-%1").arg(attempt), "a");
            if (!open) continue;
            desk().type(entry);
            desk().key("Return");
            waitUntil(shows, 5000);
        }
        return shows();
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

    // A headset comes: a microphone hearing its own tone and a speaker.
    for (const QStringList& module : {
             QStringList{"load-module", "module-null-sink", "sink_name=road_headset_in", "rate=48000",
                         "sink_properties=device.description=road_headset_in"},
             QStringList{"load-module", "module-sine", "sink=road_headset_in", QString("frequency=%1").arg(kToneHeadset)},
             QStringList{"load-module", "module-remap-source", "source_name=road_headset_microphone",
                         "master=road_headset_in.monitor", "source_properties=device.description=road_headset_microphone"},
             QStringList{"load-module", "module-null-sink", "sink_name=road_headset", "rate=48000",
                         "sink_properties=device.description=road_headset"}})
        ASSERT_FALSE(a.pactl(module).isEmpty()) << module.join(' ').toStdString();

    // The settings from her tool box, on their microphone page.
    desk().activate(pair.aliceWindow);
    for (int attempt = 0; attempt < 3 && !a.widgetRect("comboBoxMicrophoneList", 0); ++attempt) {
        if (!a.widgetRect("MoreToolPanel", 500)) a.clickWidget(desk(), "BottomBar/toolButtonMore");
        if (a.clickWidget(desk(), "MoreToolPanel/@Settings", 5000)) a.clickWidget(desk(), "btnMicrophone", 10000);
        a.widgetRect("comboBoxMicrophoneList", 5000);
    }
    ASSERT_TRUE(a.widgetRect("comboBoxMicrophoneList", 0)) << "no microphone page in her settings";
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
    }, kStepMs)) << "Bob hears the headset at " << heard.atTone << ", loudest " << heard.loudestHz;

    // The headset's speaker: her program plays there and Bob's tone comes out of it.
    ASSERT_TRUE(pick("comboBoxSpeakerList", "road_headset"))
        << a.widgetState("comboBoxSpeakerList").value("text").toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return deviceOfStream("sink-inputs", "sinks") == "road_headset"; }, kStepMs))
        << deviceOfStream("sink-inputs", "sinks").toStdString();
    EXPECT_TRUE(waitUntil([&] { return hearsTone(a.hears(kToneBob, 1000, "road_headset.monitor"), kToneBob); }, kStepMs))
        << "Alice does not hear Bob on the headset";
    artifacts.save(a.screenshot(desk()), "settings-headset", "a");
    pair.shoot(artifacts, "headset");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
