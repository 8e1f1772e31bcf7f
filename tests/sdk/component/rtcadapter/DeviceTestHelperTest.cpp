// The microphone and speaker tests on the private PulseAudio daemon of the test run: a tone looped on
// the null sink is metered by the player and heard on the sink's monitor source.
#include "rtcadapter/devicetest/CSoundPlayerUtil.h"
#include "rtcadapter/devicetest/DeviceTestHelper.h"

#include "TestService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// A 440 Hz tone at about -6 dBFS (or silence), 16-bit mono PCM.
std::string writeTone(const std::string& dir, const char* name = "tone.wav", double amplitude = 16000)
{
    const int rate = 48000;
    const int frames = rate / 2;
    QByteArray pcm;
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 440 * i / rate));
        pcm.append(static_cast<char>(s & 0xFF));
        pcm.append(static_cast<char>((s >> 8) & 0xFF));
    }
    auto le32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QByteArray wav = "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
                     le32(rate * 2) + le16(2) + le16(16) + "data" + le32(pcm.size()) + pcm;
    const std::string path = dir + "/" + name;
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly);
    f.write(wav);
    return path;
}

template <typename Fn>
int waitForLevel(Fn level, int atLeast)
{
    int best = 0;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         best < atLeast && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        best = std::max(best, level());
    }
    return best;
}

}  // namespace

TEST(DeviceTestHelper, LevelMappingAndDefaultPrefix)
{
    const std::pair<double, int> table[] = {{-100, 0}, {-60, 0}, {-30, 50}, {-6, 90}, {0, 100}};
    for (const auto& [db, level] : table)
        EXPECT_EQ(DeviceTestHelper::levelFromDb(db), level) << db;
    EXPECT_EQ(DeviceTestHelper::stripDefaultPrefix("[default]zuv_test_sink"), "zuv_test_sink");
    EXPECT_EQ(DeviceTestHelper::stripDefaultPrefix("zuv_test_sink"), "zuv_test_sink");
}

TEST(DeviceTestHelper, ToneOnTheSinkIsMeteredAndHeardOnItsMonitor)
{
    DeviceTestHelper helper;
    EXPECT_EQ(helper.speakerPowerLevel(), 0);
    EXPECT_EQ(helper.microphonePowerLevel(), 0);
    const std::string tone = writeTone(zuv::test::scratchDir("device-test"));

    helper.playfile(tone, "[default]zuv_test_sink");
    EXPECT_GE(waitForLevel([&] { return helper.speakerPowerLevel(); }, 80), 80);

    helper.startRecording("zuv_test_sink.monitor", "zuv_test_sink");
    EXPECT_GE(waitForLevel([&] { return helper.microphonePowerLevel(); }, 60), 60);

    // Another file later only moves the first sound to the device chosen now.
    const std::string silence = writeTone(zuv::test::scratchDir("device-test"), "silence.wav", 0);
    helper.playfile(silence, "zuv_test_sink");
    EXPECT_GE(waitForLevel([&] { return helper.speakerPowerLevel(); }, 80), 80);

    helper.stopPlay();
    helper.stopRecording();
    EXPECT_EQ(helper.speakerPowerLevel(), 0);
    EXPECT_EQ(helper.microphonePowerLevel(), 0);

    // A microphone that does not exist gives a test without input, not an error.
    helper.startRecording("no-such-source", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(helper.microphonePowerLevel(), 0);
    helper.stopRecording();
}

TEST(SoundPlayer, ASoundArrivingWhileOnePlaysIsDropped)
{
    const std::string dir = zuv::test::scratchDir("sound-player");
    const std::string first = writeTone(dir, "join.wav"), second = writeTone(dir, "leave.wav");
    auto* player = CSoundPlayerUtil::instance();
    player->playWavFile(QString::fromStdString(first).toStdWString());
    player->playWavFile(QString::fromStdString(second).toStdWString());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(player->currentSource(), QUrl::fromLocalFile(QString::fromStdString(first)));
    // Qt's sample cache deadlocks at exit while a sample still loads: let the sound finish.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !player->idle() && std::chrono::steady_clock::now() < end;) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(player->idle());
}

// The join and leave tones the meeting plays by file name, beside the program as the settings'
// chime is: each is there and loads as a sound.
TEST(SoundPlayer, TheJoinAndLeaveTonesAreBundled)
{
    for (const char* name : {"join.wav", "leave.wav"}) {
        const QString path =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/ring/") + name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(path));
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             effect.status() != QSoundEffect::Ready && effect.status() != QSoundEffect::Error &&
             std::chrono::steady_clock::now() < end;) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(effect.status(), QSoundEffect::Ready) << name;
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
