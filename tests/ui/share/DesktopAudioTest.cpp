// Computer-sound sharing on a PulseAudio daemon of this test alone, with a "speakers" null sink
// as the user's default output.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <functional>

#include "AudioTestSupport.h"
#include "PrivatePulse.h"
#include "ToastManager.h"
#include "native/DesktopAudio.h"
#include "platform/audio/PulseAudio.h"

using zuv::audio::PulseAudio;
using zuv::test::PrivatePulse;
using zuv::test::Shell;

namespace {

// Stays null when the daemon could not start; the fixture then skips every test. Both pointers
// lead to locals of main, which outlive the tests.
PrivatePulse* g_pulse = nullptr;
QTemporaryDir* g_dir = nullptr;

struct RecordingToast : ToastManager {
    QStringList texts;
    void showToast(int, const QString& text, QPoint, int) override { texts << text; }
};

// Polls done() while it keeps the Qt event loop going, since a plain sleep would hold up timers
// and signals on this thread. The default of 100 tries sleeps about 3 seconds in all, plus up to
// 20 ms of events per try.
bool waitFor(const std::function<bool()>& done, int tries = 100)
{
    for (int i = 0; i < tries; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
        QThread::msleep(30);
    }
    // One more look, for a change that came during the last sleep.
    return done();
}

// The condition is false throughout, so all ten tries run, at least 300 ms. Used before checks
// that something has not changed.
void settle() { waitFor([] { return false; }, 10); }

// Asks the server itself, so the tests do not rely on what DesktopAudio believes.
std::string defaultSink() { return Shell("pactl get-default-sink"); }

// Thirty seconds are long enough for the player to be still running when the share has ended and
// its stream is looked for again.
QString toneFile() { return zuv::test::writeToneWav(g_dir->filePath("tone.wav"), 440, 30); }

// The sink the playback stream of a process plays on: its name when it is `sink`.
std::string sinkOfPid(const std::string& sink, qint64 pid)
{
    // Empty means no connection, "none" that the process plays nothing, and "elsewhere" that it
    // plays on another sink or that the named one does not exist. The first stream of the process
    // decides.
    PulseAudio pa("probe");
    if (!pa.connect()) return {};
    const auto info = pa.sinkInfo(sink);
    for (const auto& s : pa.playbackStreams()) {
        if (s.processId == std::to_string(pid)) return info && s.sink == info->index ? sink : "elsewhere";
    }
    return "none";
}

// All tests share one daemon, so SetUp puts back the default sink and the volume, and TearDown
// takes down whatever the share has left.
class DesktopAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_pulse) GTEST_SKIP() << "no PulseAudio daemon here";
        Shell("pactl set-default-sink speakers");
        Shell("pactl set-sink-volume speakers 40%");
        ToastManager::setInstance(&toast);
        // Drops the output saved by an earlier test, so that each one starts with nothing saved.
        DesktopAudio::resetLastDefaultOutputFlag();
    }
    void TearDown() override
    {
        // Done while the toast object is still in place, and also after a test that stopped
        // halfway, so that no sink of ours is left for the next.
        DesktopAudio::restoreAfterMeeting();
        ToastManager::setInstance(nullptr);
    }
    // The toolbar's request, then the conference's start report.
    void startComputerSound()
    {
        // Has to come first: once our sink is the default, the user's own output can no longer be
        // read from the server.
        DesktopAudio::recordCurrentDefaultOutput();
        ASSERT_TRUE(DesktopAudio::containsBlackhold2());
        // The sink stays after a share ends, so a second share finds it here and must not make
        // another.
        if (!DesktopAudio::containsZUVDesktopOutput()) {
            ASSERT_TRUE(DesktopAudio::createZUVMeetingOutput());
        }
        DesktopAudio::checkAudioList();
        DesktopAudio::checkDefaultVolume();
        DesktopAudio::startCheckDefaultPlayout();
    }
    void stopComputerSound()
    {
        // The watch ends before the old output returns. The other way round it could take that
        // change for the user's and put our sink back.
        DesktopAudio::endCheckDefaultPlayout();
        DesktopAudio::setLastDefaultOutputBack();
    }
    RecordingToast toast;
};

TEST_F(DesktopAudioTest, SharedSoundReachesLoopbackAndSpeakersWhileOurPlayoutStays)
{
    const std::string speakersVolume = Shell("pactl get-sink-volume speakers | head -1");
    // Our meeting playout, opened on the default device before the share.
    PulseAudio own("own playout");
    ASSERT_TRUE(own.connect());
    // The empty device name picks the default, which is still the speakers. The callback leaves
    // the frames as they are, as only the place of the stream matters.
    ASSERT_TRUE(own.startPlayout("", 48000, 2, [](zuv::media::AudioFrame&) {}));

    startComputerSound();
    EXPECT_EQ(defaultSink(), "ZUVMeetingOutput");
    EXPECT_EQ(Shell("pactl list sinks | grep -c 'zuv.uid = \"ZUVMeetingOutputID\"'"), "1");
    EXPECT_EQ(DesktopAudio::loopbackTarget(), "speakers");
    EXPECT_EQ(toast.texts, QStringList{"Set current default playout device"});

    // A monitor carries what its sink plays. The tone peaks at 12000 of 32768, about 0.37, far
    // above the limit of 0.1 used here.
    zuv::test::PeakMeter loopback("ZUVMeetingOutput.monitor");
    // At 40% PulseAudio's cubic scale leaves 0.4 * 0.4 * 0.4 = 0.064 of the level, so about 0.023
    // arrives here. That is why the limit for the speakers is only 0.005.
    zuv::test::PeakMeter speakers("speakers.monitor");
    // Another process, so its stream can be told from our own playout by the process id.
    QProcess player;
    player.start("paplay", {toneFile()});
    ASSERT_TRUE(player.waitForStarted());
    // The speakers' monitor carries the speakers' own (lowered) volume.
    EXPECT_TRUE(waitFor([&] { return loopback.peak() > 0.1f && speakers.peak() > 0.005f; }))
        << loopback.peak() << " " << speakers.peak();
    // Our own playout must not follow the default to the shared sink, or the others in the meeting
    // would hear themselves.
    EXPECT_EQ(sinkOfPid("speakers", getpid()), "speakers");
    EXPECT_EQ(sinkOfPid("ZUVMeetingOutput", player.processId()), "ZUVMeetingOutput");

    // The user (or the system) picks another output: the watch puts ours back.
    Shell("pactl set-default-sink speakers");
    // The watch needs a moment to notice the change, so this waits for the result instead of
    // reading it once.
    EXPECT_TRUE(waitFor([] { return defaultSink() == "ZUVMeetingOutput"; }));

    stopComputerSound();
    EXPECT_EQ(defaultSink(), "speakers");
    // The player has been running all along, so its stream must be moved back as well, not just
    // the default for new ones.
    EXPECT_EQ(sinkOfPid("speakers", player.processId()), "speakers");
    // The watch has ended: a later change stands.
    Shell("pactl set-default-sink ZUVMeetingOutput");
    // Two changes in a row, from our sink to another. A watch still running would react to this
    // one and fail the check after settle().
    Shell("pactl set-default-sink headset");
    settle();
    EXPECT_EQ(defaultSink(), "headset");

    DesktopAudio::restoreAfterMeeting();
    EXPECT_EQ(Shell("pactl list short sinks | grep -c ZUVMeetingOutput"), "0");
    EXPECT_EQ(Shell("pactl list short modules | grep -c module-loopback"), "0");
    // The share may touch the volume of the speakers, but leaving must give back the level noted
    // at the start.
    EXPECT_EQ(Shell("pactl get-sink-volume speakers | head -1"), speakersVolume);
    // The tone would go on for the rest of its thirty seconds. The wait lets the process end
    // before the QProcess object is destroyed.
    player.kill();
    player.waitForFinished();
}

TEST_F(DesktopAudioTest, ExistingSinkIsReusedNotMadeAgain)
{
    startComputerSound();
    stopComputerSound();
    startComputerSound();
    EXPECT_EQ(Shell("pactl list short sinks | grep -c ZUVMeetingOutput"), "1");
    EXPECT_EQ(defaultSink(), "ZUVMeetingOutput");
    // Starting the watch twice changes nothing.
    DesktopAudio::startCheckDefaultPlayout();
    // One toast for each of the two shares; the extra start adds none.
    EXPECT_EQ(toast.texts.size(), 2);
}

TEST_F(DesktopAudioTest, RequestWhileOurSinkIsDefaultKeepsTheEarlierOutput)
{
    startComputerSound();
    ASSERT_EQ(defaultSink(), "ZUVMeetingOutput");
    // At this point the default is our own sink. Saving it would replace "speakers", and leaving
    // would have nothing useful to go back to.
    DesktopAudio::recordCurrentDefaultOutput();
    EXPECT_EQ(DesktopAudio::savedDefaultOutput(), "speakers");
    DesktopAudio::restoreAfterMeeting();
    EXPECT_EQ(defaultSink(), "speakers");
}

TEST_F(DesktopAudioTest, OutputChosenAfterTheShareStaysAfterLeaving)
{
    startComputerSound();
    stopComputerSound();
    // Chosen between the end of the share and leaving, so the saved "speakers" is out of date and
    // must not be put back.
    Shell("pactl set-default-sink headset");
    DesktopAudio::restoreAfterMeeting();
    settle();
    EXPECT_EQ(defaultSink(), "headset");
}

TEST_F(DesktopAudioTest, LeavingDuringTheShareRestoresAndRemovesOurSink)
{
    startComputerSound();
    ASSERT_EQ(defaultSink(), "ZUVMeetingOutput");
    // The share is not stopped first, so this call has to end the watch too. settle() then gives a
    // watch left behind time to show itself.
    DesktopAudio::restoreAfterMeeting();
    settle();
    EXPECT_EQ(defaultSink(), "speakers");
    EXPECT_FALSE(DesktopAudio::shareInstance()->isSharing());
    EXPECT_EQ(Shell("pactl list short sinks | grep -c ZUVMeetingOutput"), "0");
}

TEST_F(DesktopAudioTest, WithoutASavedOutputOurSinkPlaysAlone)
{
    // The default output is not recorded here, so there is no device to pass the sound on to: no
    // loopback may be made, yet the sink must still work as the default.
    ASSERT_TRUE(DesktopAudio::createZUVMeetingOutput());
    DesktopAudio::checkAudioList();
    EXPECT_EQ(DesktopAudio::loopbackTarget(), "");
    EXPECT_EQ(Shell("pactl list short modules | grep -c module-loopback"), "0");
    DesktopAudio::startCheckDefaultPlayout();
    EXPECT_EQ(defaultSink(), "ZUVMeetingOutput");
    // Nothing saved: nothing to restore, the sink still goes.
    DesktopAudio::restoreAfterMeeting();
    EXPECT_EQ(Shell("pactl list short sinks | grep -c ZUVMeetingOutput"), "0");
}

// The toolbar checks the volumes before it makes our sink. A mute the server keeps for our sink's
// name (the user muted it in a mixer during an earlier share) is lifted on the first share all the
// same, or the meeting would hear silence.
TEST_F(DesktopAudioTest, AMuteTheServerKeepsForOurSinkIsLifted)
{
    // This module remembers volume and mute by device name, so a new sink with the old name gets
    // the old mute back.
    const std::string restore = PrivatePulse::load("module-device-restore");
    if (restore.empty()) GTEST_SKIP() << "no device-restore module here";
    startComputerSound();
    Shell("pactl set-sink-mute ZUVMeetingOutput 1");
    stopComputerSound();
    DesktopAudio::restoreAfterMeeting();
    // The sink has to be gone for the rest to mean anything: only a newly made one gets its mute
    // from the server's memory.
    ASSERT_EQ(Shell("pactl list short sinks | grep -c ZUVMeetingOutput"), "0");

    DesktopAudio::recordCurrentDefaultOutput();
    ASSERT_TRUE(DesktopAudio::containsBlackhold2());
    // There is no sink of ours yet, so this check cannot lift its mute. One of the two calls after
    // it has to.
    DesktopAudio::checkDefaultVolume();
    ASSERT_FALSE(DesktopAudio::containsZUVDesktopOutput());
    ASSERT_TRUE(DesktopAudio::createZUVMeetingOutput());
    DesktopAudio::checkAudioList();
    EXPECT_EQ(Shell("pactl get-sink-mute ZUVMeetingOutput"), "Mute: no");
    // Without this, the server would go on restoring remembered levels in the tests that follow.
    PrivatePulse::unload(restore);
}

TEST_F(DesktopAudioTest, WatchStartWithoutOurSinkStaysOff)
{
    // No sink was made before, so the watch must refuse to start and leave the default and the
    // toasts alone.
    DesktopAudio::startCheckDefaultPlayout();
    EXPECT_FALSE(DesktopAudio::shareInstance()->isSharing());
    EXPECT_TRUE(toast.texts.isEmpty());
    EXPECT_EQ(defaultSink(), "speakers");
}

// The toast is the toolbar's word to a Chinese user too, not an English key.
TEST_F(DesktopAudioTest, TheWatchsToastIsTranslated)
{
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(ZUV_BINARY_DIR "/Resources/translations/ui_zh_cn.qm")));
    QCoreApplication::installTranslator(&chinese);
    startComputerSound();
    // The toast text is already kept by now, so the translator can go before the checks, and a
    // failed one does not leave it installed.
    QCoreApplication::removeTranslator(&chinese);
    ASSERT_EQ(toast.texts.size(), 1);
    EXPECT_EQ(toast.texts.first(), QString::fromUtf8("电脑声音已切换到会议输出设备播放。"));
}

}  // namespace

int main(int argc, char** argv)
{
    // No widgets are made here, so the core application is enough and no display is needed for it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    PrivatePulse pulse;
    QTemporaryDir dir;
    g_dir = &dir;
    // If the daemon does not start, g_pulse stays null and the tests are skipped rather than run
    // against the user's own sound server.
    if (pulse.start()) {
        g_pulse = &pulse;
        PrivatePulse::load("module-null-sink sink_name=speakers");
        // A second output for the tests in which the user picks something other than the speakers.
        PrivatePulse::load("module-null-sink sink_name=headset");
    }
    const int rc = RUN_ALL_TESTS();
    pulse.stop();
    return rc;
}
