// The setting service over a real "MeetSettings.ini" in the test's private home folder.
#include "FakeRtcAdapter.h"
#include "settings/AudioSettingContext.h"
#include "settings/CSettingServiceImpl.h"
#include "settings/OtherSettingContexts.h"
#include "settings/VideoSettingContext.h"
#include "workflow/MeetingWorkFlowMgr.h"

#include "BundleInfo.h"
#include "ZuvUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

using namespace ZUVSDK;

// Points at the adapter that the maker lambda in the test main last handed out. It is borrowed,
// not owned, and SetUp() uses it without a null check, so an adapter must exist before the first
// fixture test runs.
extern zuv::test::FakeRtcAdapter* g_adapter;

namespace {

// The name here must equal the app_name put into the meeting record. If they differ, the tests
// prepare one file while the service reads another.
QString iniPath() { return util::meetingConfigFile(QStringLiteral("ZUVMeeting")); }

// Replaces the whole file, so keys from an earlier call do not survive. A failed ASSERT leaves
// only this helper and the calling test goes on. The QFile destructor flushes and closes, so the
// text is on disk when the call returns.
void writeIni(const QString& text)
{
    // Opening a file for writing does not create missing folders, and mkpath also succeeds when
    // the folder is already there.
    QDir().mkpath(QFileInfo(iniPath()).absolutePath());
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// An absent key and an empty value both come back as an empty string. Where the difference
// matters, a test has to ask contains() instead.
QString stored(const QString& key) { return QSettings(iniPath(), QSettings::IniFormat).value(key).toString(); }

// Gives each test a new service that starts without an ini file and is registered with the
// workflow manager, which is a singleton shared by the whole run.
class SettingServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Destroying a service saves its settings, so the previous test leaves a file behind.
        // Without this removal its values would be loaded here as if they were defaults.
        QFile::remove(iniPath());
        MeetingWorkFlowMgr::getInstance()->withRecords(
            [](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.app_name = L"ZUVMeeting"; });
        service = std::make_unique<CSettingServiceImpl>();
        // The manager gets a plain pointer while the fixture keeps ownership. Device reports sent
        // through the manager reach the contexts below by this registration.
        MeetingWorkFlowMgr::getInstance()->setSettingService(service.get());
        // The getters return interfaces, and the casts give access to the concrete contexts. A
        // failed cast would leave null here, and the tests do not check for it.
        audio = dynamic_cast<AudioSettingContext*>(service->getAudioSettings());
        video = dynamic_cast<VideoSettingContext*>(service->getVideoSettings());
        // Drops whatever was recorded while the service was being built, so a test sees just the
        // calls it causes itself.
        g_adapter->clearCalls();
    }
    void TearDown() override
    {
        // Has to come before the reset: otherwise the manager would keep a pointer to a destroyed
        // service.
        MeetingWorkFlowMgr::getInstance()->setSettingService(nullptr);
        service.reset();
    }
    std::unique_ptr<CSettingServiceImpl> service;
    // Both contexts are borrowed from the service and must not be used once it has been reset.
    AudioSettingContext* audio = nullptr;
    VideoSettingContext* video = nullptr;
};

// Writes each callback as one line of text into a single list, so that one vector comparison
// checks the values, the order and that nothing extra was reported. The device name is left out,
// only the id is kept.
struct AudioListener : IAudioSettingContextEvent {
    std::vector<std::string> events;
    void onMicSpkVolumnChanged(unsigned int mic, unsigned int spk) override
    {
        events.push_back("level " + std::to_string(mic) + " " + std::to_string(spk));
    }
    void onComputerMicDeviceChanged(int n) override { events.push_back("mics " + std::to_string(n)); }
    void onComputerSpeakerDeviceChanged(int n) override { events.push_back("speakers " + std::to_string(n)); }
    void onDefaultMicphoneDeviceChanged(const wchar_t* id, const wchar_t*) override
    {
        events.push_back("mic " + util::unicode_to_utf8(id));
    }
    void onDefaultSpeakerDeviceChanged(const wchar_t* id, const wchar_t*) override
    {
        events.push_back("speaker " + util::unicode_to_utf8(id));
    }
};

// Same recording scheme as AudioListener, but the camera line keeps the name too. The camera
// report carries only an id, so the name in "camera c0 Front" shows that it was looked up in the
// device list.
struct VideoListener : IVideoSettingContextEvent {
    std::vector<std::string> events;
    void onComputerCameraDeviceChanged(int n) override { events.push_back("cameras " + std::to_string(n)); }
    void onDefaultCameraDeviceChanged(const wchar_t* id, const wchar_t* name) override
    {
        events.push_back("camera " + util::unicode_to_utf8(id) + " " + util::unicode_to_utf8(name));
    }
    void onVirtualBGVideoPlayError(VirtualBGError e) override { events.push_back("bg " + std::to_string(e)); }
};

}  // namespace

TEST(SettingReadRules, FlagsAndIntegers)
{
    // A flag is on for a number above zero that fits 32 bits; other text is off. 4294967297 is
    // 2^32 + 1 and would become 1 if its upper bits were cut, so expecting false proves the range
    // is checked.
    const std::pair<const char*, bool> flags[] = {{"1", true},    {"2", true},          {"0", false},
                                                  {"-1", false},  {"-5", false},        {"", false},
                                                  {"yes", false}, {"4294967297", false}, {"2147483647", true}};
    for (const auto& [text, expected] : flags)
        EXPECT_EQ(CSettingServiceImpl::readFlag(QString::fromLatin1(text)), expected) << text;
    // Text that is no number, or a number too large for 32 bits, reads as 0, while a negative
    // number is kept. A caller therefore cannot tell "abc" from a stored 0.
    const std::pair<const char*, int> ints[] = {{"3", 3}, {"-1", -1}, {"abc", 0}, {"99999999999", 0}, {"", 0}};
    for (const auto& [text, expected] : ints)
        EXPECT_EQ(CSettingServiceImpl::readInt32(QString::fromLatin1(text)), expected) << text;
}

TEST(SettingReadRules, CameraBackgroundMustLieInsideARoot)
{
    // One root is written without a trailing slash and one with it, because both forms must give
    // the same answer.
    const QStringList roots{QStringLiteral("/home/u/.local/share/ZUVMeeting"), QStringLiteral("/opt/zuv/Resources/")};
    // A plain prefix comparison would accept the third and fourth rows. In the fourth, four steps
    // up from the root lead to /home, so the path really means /home/etc/passwd and lies outside.
    const std::pair<const char*, bool> paths[] = {
        {"/home/u/.local/share/ZUVMeeting/bg/1.png", true},
        {"/opt/zuv/Resources/bg/beach.jpg", true},
        {"/home/u/.local/share/ZUVMeetingOther/x.png", false},   // a longer folder name is not inside
        {"/home/u/.local/share/ZUVMeeting/../../../../etc/passwd", false},
        {"/etc/passwd", false},
        {"relative/bg.png", false},
    };
    for (const auto& [path, expected] : paths)
        EXPECT_EQ(CSettingServiceImpl::isInsideRoot(QString::fromLatin1(path), roots), expected) << path;
    // Every path begins with the empty string, so an empty root has to be refused rather than
    // compared, or it would admit any file.
    EXPECT_FALSE(CSettingServiceImpl::isInsideRoot(QStringLiteral("/any/path"), QStringList{QString()}));

    // A data folder under a home reached through a link: its pictures are inside by either name,
    // a link of its own to elsewhere is not.
    QTemporaryDir tmp;
    // The temporary folder may itself be reached through a link, hence the canonical path. The
    // space and the non-ASCII letters check that such names survive the path handling.
    const QString real = QDir(tmp.path()).canonicalPath() + QStringLiteral("/zuv home é中");
    // Only the folder is created, never 1.png. The first two rows below thus also require that
    // links in the parent folders are resolved when the picture itself does not exist.
    ASSERT_TRUE(QDir().mkpath(real + "/bg"));
    ASSERT_TRUE(QFile::link(real, tmp.filePath("home")));
    // By its text, bg/etc/passwd lies under the root; only following the link shows that it leads
    // out.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), real + "/bg/etc"));
    const std::tuple<QString, QString, bool> linked[] = {
        {tmp.filePath("home/bg/1.png"), real, true},
        {real + "/bg/1.png", tmp.filePath("home"), true},
        {real + "/bg/etc/passwd", real, false},
    };
    for (const auto& [path, root, expected] : linked)
        EXPECT_EQ(CSettingServiceImpl::isInsideRoot(path, {root}), expected) << path.toStdString();
}

TEST_F(SettingServiceTest, LoadAppliesTheFileAndSaveKeepsOthersKeys)
{
    // Placed under the application data folder so that the picture passes the location check and
    // is accepted on load.
    const QString bg = BundleInfo::appdataFolder() + QStringLiteral("/bg/beach.png");
    // The values cover the reading rules on purpose: 2 switches on, -5 and "yes" switch off, an
    // empty flag switches off, and an empty device id means no change. Player/Volume stands for a
    // key that must merely survive the save.
    writeIni(QStringLiteral("[Audio]\nAutoConnectAudioDevice=2\nConnectSpeaker=-5\nAutoMuteSelfWhenJoin=yes\n"
                            "SuppressBGNoise=1\n"
                            "[Common]\nMultiStream=1\nDualMonitors=\nScreenCaptureFps=24\n"
                            "[Settings]\nFHDVideo=1\n"
                            "[Device]\ncamera=cam-7\nrecording=\nplayback=spk-2\n"
                            "[Player]\nVolume=77\n"
                            "[CameraBg]\nimage=") + bg + QStringLiteral("\n[Chat]\ndomain=chat.example\n"));
    // These two values are set before loading to tell "set to off" from "left alone". DualMonitors
    // is empty in the file and must clear the flag, while the equally empty recording id must
    // leave mic-kept in place.
    service->getGeneralSettings()->enableDualScreenMode(true);
    audio->setSelectedMic(L"mic-kept");
    service->loadConfig();

    EXPECT_EQ(service->configFilePath(), iniPath().toStdString());
    EXPECT_TRUE(audio->isAutoJoinAudioEnabled());
    EXPECT_FALSE(audio->isJoinWithComputerAudioEnabled());
    EXPECT_FALSE(audio->isAutoMuteSelfWhenJoinEnabled());
    EXPECT_EQ(audio->getSuppressBackgroundNoiseLevel(), 1);
    EXPECT_TRUE(audio->isAutoAdjustMicEnabled());  // absent: kept
    EXPECT_TRUE(service->getAccessibilitySettings()->isMultiCamerasEnabled());
    EXPECT_TRUE(service->getGeneralSettings()->isGreenBorderEnabledWhenShare());  // absent: on
    EXPECT_FALSE(service->getGeneralSettings()->isDualScreenModeEnabled());      // set off even if it was on
    EXPECT_EQ(service->getGeneralSettings()->getScreenCaptureFps(), 24);
    EXPECT_FALSE(video->isFHDVideoEnabled());  // "FHDVideo" alone does not restore full HD
    EXPECT_EQ(service->getCameraSelected(), L"cam-7");
    EXPECT_EQ(service->getRecordSelected(), L"mic-kept");  // empty text: kept
    EXPECT_EQ(service->getPlaybackSelected(), L"spk-2");
    EXPECT_TRUE(video->isFaceReplaceEffectEnabled());
    // The path is kept in its cleaned form, so the expectation is cleaned in the same way before
    // comparing.
    EXPECT_EQ(video->replacementImage(), QDir::cleanPath(bg).toStdString());
    EXPECT_EQ(service->getChatSettings()->getChatDomain(), L"chat.example");
    EXPECT_FALSE(std::wstring(service->getRecordingSettings()->getRecordPath()).empty());
    EXPECT_FALSE(g_adapter->wasCalled("setReplaceEffectOptions"));  // stored, not applied

    // The setter is expected to have no effect: the getter stays false, and the save below writes
    // "0" for the key.
    service->getGeneralSettings()->enableAutoFullScreenVideoWhenViewShare(true);
    EXPECT_FALSE(service->getGeneralSettings()->isAutoFullScreenVideoWhenViewShareEnabled());
    service->saveConfig();
    // Saving has to change single keys in the existing file. Writing a new file from the known
    // settings alone would lose this one.
    EXPECT_EQ(stored("Player/Volume"), QStringLiteral("77"));
    EXPECT_EQ(stored("CameraBg/image"), bg);
    EXPECT_EQ(stored("Common/MultiStream"), QStringLiteral("1"));
    EXPECT_EQ(stored("Record/CloudRecord"), QStringLiteral("0"));
    EXPECT_EQ(stored("Common/AutoFullScreenWhenViewShare"), QStringLiteral("0"));
    // The file held an empty id, so the text now found there comes from the selection made before
    // the load.
    EXPECT_EQ(stored("Device/recording"), QStringLiteral("mic-kept"));
    // No video quality was chosen, since FHDVideo does not count as a choice. The key must stay
    // absent, or the next load would take its value for a decision of the user.
    EXPECT_FALSE(QSettings(iniPath(), QSettings::IniFormat).contains(QStringLiteral("Settings/DefaultRes")));
    // Passes when the key is gone and also when it still holds the loaded text. It fails only if
    // the save leaves a different domain in the file.
    EXPECT_FALSE(QSettings(iniPath(), QSettings::IniFormat).contains(QStringLiteral("Chat/domain")) &&
                 stored("Chat/domain") != QStringLiteral("chat.example"));
}

// Each setting the file keeps, changed away from its default and saved, is what a fresh service
// loads: a key that the writer or the reader leaves out shows as the default.
TEST_F(SettingServiceTest, EverySavedSettingComesBack)
{
    // Borrowed views into one service, valid only while that service lives; this is why the loop
    // below builds one set for the writer and another for the reader.
    struct Contexts {
        AudioSettingContext* a;
        VideoSettingContext* v;
        IGeneralSettingContext* g;
        IParticipantSettingContext* p;
        IAccessibilitySettingContext* x;
    };
    auto contexts = [](CSettingServiceImpl& s) {
        return Contexts{dynamic_cast<AudioSettingContext*>(s.getAudioSettings()),
                        dynamic_cast<VideoSettingContext*>(s.getVideoSettings()), s.getGeneralSettings(),
                        s.getParticipantSettings(), s.getAccessibilitySettings()};
    };
    // One setting per row: set must move the value away from its default, otherwise back would
    // succeed even if nothing had been stored. The key is only printed on failure and does not
    // select what is read.
    struct Case {
        const char* key;
        std::function<void(Contexts&)> set;
        std::function<bool(Contexts&)> back;
    };
    // HDVideo and DefaultRes are separate rows because full HD is kept under its own key. The
    // HDVideo row also checks that full HD stays off, so a mix-up of the two shows.
    const Case cases[] = {
        {"Device/camera", [](Contexts& c) { c.v->setSelectedCamera(L"cam-9"); },
         [](Contexts& c) { return c.v->selectedCamera() == L"cam-9"; }},
        {"Device/recording", [](Contexts& c) { c.a->setSelectedMic(L"mic-9"); },
         [](Contexts& c) { return c.a->selectedMic() == L"mic-9"; }},
        {"Device/playback", [](Contexts& c) { c.a->setSelectedSpeaker(L"spk-9"); },
         [](Contexts& c) { return c.a->selectedSpeaker() == L"spk-9"; }},
        {"Audio/AutoConnectAudioDevice", [](Contexts& c) { c.a->enableAutoJoinAudio(true); },
         [](Contexts& c) { return c.a->isAutoJoinAudioEnabled(); }},
        {"Audio/ConnectSpeaker", [](Contexts& c) { c.a->enableJoinWithComputerAudio(true); },
         [](Contexts& c) { return c.a->isJoinWithComputerAudioEnabled(); }},
        {"Audio/AutoMuteSelfWhenJoin", [](Contexts& c) { c.a->enableAutoMuteSelfWhenJoin(true); },
         [](Contexts& c) { return c.a->isAutoMuteSelfWhenJoinEnabled(); }},
        {"Audio/AutoAdjustMic", [](Contexts& c) { c.a->setAutoAdjustMicFlag(false); },
         [](Contexts& c) { return !c.a->isAutoAdjustMicEnabled(); }},
        {"Audio/HoldSpaceToSpeak", [](Contexts& c) { c.a->enableHoldSpaceKeyToSpeak(true); },
         [](Contexts& c) { return c.a->isHoldSpaceKeyToSpeakEnabled(); }},
        {"Audio/SuppressBGNoise", [](Contexts& c) { c.a->setSuppressLevelFlag(SuppressBackgroundNoiseLevel(1)); },
         [](Contexts& c) { return int(c.a->getSuppressBackgroundNoiseLevel()) == 1; }},
        {"Settings/CloseVideo", [](Contexts& c) { c.v->enableAutoTurnOffVideoWhenJoinMeeting(true); },
         [](Contexts& c) { return c.v->isAutoTurnOffVideoWhenJoinMeetingEnabled(); }},
        {"Settings/HDVideo", [](Contexts& c) { c.v->enableHDVideo(true); },
         [](Contexts& c) { return c.v->isHDVideoEnabled() && !c.v->isFHDVideoEnabled(); }},
        {"Settings/DefaultRes", [](Contexts& c) { c.v->enableFHDVideo(true); },
         [](Contexts& c) { return c.v->isFHDVideoEnabled(); }},
        {"Settings/VideoMirrorEffect", [](Contexts& c) { c.v->enableVideoMirrorEffect(false); },
         [](Contexts& c) { return !c.v->isVideoMirrorEffectEnabled(); }},
        {"Settings/BeautyEffect", [](Contexts& c) { c.v->enableFaceBeautyEffect(true, true); },
         [](Contexts& c) { return c.v->isFaceBeautyEffectEnabled(); }},
        {"Settings/MuteOtherMic", [](Contexts& c) { c.p->enableMuteOtherMic(true); },
         [](Contexts& c) { return c.p->isMuteOtherMicEnabled(); }},
        {"Settings/PlayEnterTone", [](Contexts& c) { c.p->enablePlayEnterTone(true); },
         [](Contexts& c) { return c.p->isPlayEnterToneEnabled(); }},
        {"Settings/PlayExitTone", [](Contexts& c) { c.p->enablePlayExitTone(true); },
         [](Contexts& c) { return c.p->isPlayExitToneEnabled(); }},
        {"Common/SpeechExcitation", [](Contexts& c) { c.x->turnOnSpeechExcitation(false); },
         [](Contexts& c) { return !c.x->isSpeechExcitationTurnOn(); }},
        {"Common/MultiStream", [](Contexts& c) { c.x->enableMultiCameras(true); },
         [](Contexts& c) { return c.x->isMultiCamerasEnabled(); }},
        {"Common/ShowMeetingTime", [](Contexts& c) { c.x->enableShowMyMeetingElapseTime(false); },
         [](Contexts& c) { return !c.x->isShowMyMeetingElapseTimeEnabled(); }},
        {"Common/EnableGreenBorderWhenShare", [](Contexts& c) { c.g->enableGreenBorderWhenShare(false); },
         [](Contexts& c) { return !c.g->isGreenBorderEnabledWhenShare(); }},
        {"Common/EnableShareApplication", [](Contexts& c) { c.g->enableShareApplication(false); },
         [](Contexts& c) { return !c.g->isApplicationShareEnabled(); }},
        {"Common/DualMonitors", [](Contexts& c) { c.g->enableDualScreenMode(true); },
         [](Contexts& c) { return c.g->isDualScreenModeEnabled(); }},
        {"Common/DirectXCapture", [](Contexts& c) { c.g->enableDirectXCapture(false); },
         [](Contexts& c) { return !c.g->isDirectXCaptureEnabled(); }},
        {"Common/TurnOffAeroEffect", [](Contexts& c) { c.g->turnOffAeroModeInSharing(true); },
         [](Contexts& c) { return c.g->isAeroModeInSharingTurnOff(); }},
        {"Common/MouseCapture", [](Contexts& c) { c.g->enableMouseCaptureWhenShare(false); },
         [](Contexts& c) { return !c.g->isMouseCaptureEnabledWhenShare(); }},
        {"Common/ScreenCaptureFps", [](Contexts& c) { c.g->setScreenCaptureFps(24); },
         [](Contexts& c) { return c.g->getScreenCaptureFps() == 24; }},
        {"Common/LayerWindows", [](Contexts& c) { c.g->enableLayeredWindowsCapture(false); },
         [](Contexts& c) { return !c.g->isLayeredWindowsCaptureEnabled(); }},
        {"Common/EnbaleLog", [](Contexts& c) { c.g->enableLogOutput(false); },
         [](Contexts& c) { return !c.g->isLogOutputEnabled(); }},
        {"Common/LiveMusic", [](Contexts& c) { c.g->setLiveBackgroundMusic(L"/music/a.wav"); },
         [](Contexts& c) { return std::wstring(c.g->getLiveBackgroundMusic()) == L"/music/a.wav"; }},
    };
    for (const Case& k : cases) {
        // Done at the start of each round because the reader of the round before saves when it is
        // destroyed. Each case then begins from defaults with one changed setting.
        QFile::remove(iniPath());
        {
            // The inner scope ends the writer before the reader is built, so the two never overlap
            // and the value can travel only through the file.
            CSettingServiceImpl writer;
            MeetingWorkFlowMgr::getInstance()->setSettingService(&writer);
            // There is no file at this point, so loading must leave the defaults standing before
            // the one change is made.
            writer.loadConfig();
            Contexts w = contexts(writer);
            k.set(w);
            writer.saveConfig();
            // Unregistered while the writer still exists, for the same reason as in TearDown().
            MeetingWorkFlowMgr::getInstance()->setSettingService(nullptr);
        }
        CSettingServiceImpl reader;
        MeetingWorkFlowMgr::getInstance()->setSettingService(&reader);
        reader.loadConfig();
        Contexts r = contexts(reader);
        // EXPECT rather than ASSERT: one broken key is reported by name, the other cases still
        // run, and the registration after the loop is still restored.
        EXPECT_TRUE(k.back(r)) << k.key;
        MeetingWorkFlowMgr::getInstance()->setSettingService(nullptr);
    }
    // The loop ends with no service registered, so the fixture's own is put back as SetUp() left
    // it.
    MeetingWorkFlowMgr::getInstance()->setSettingService(service.get());
}

TEST_F(SettingServiceTest, OutsideBackgroundImagesAreIgnored)
{
    // The path is absolute and well formed, so its location outside the accepted folders is the
    // reason for refusing it.
    writeIni(QStringLiteral("[CameraBg]\nimage=/etc/passwd\n"));
    service->loadConfig();
    EXPECT_FALSE(video->isFaceReplaceEffectEnabled());
    EXPECT_TRUE(video->replacementImage().empty());
}

TEST_F(SettingServiceTest, TheBeautyFilterReachesTheMediaLayerUnlessOnlyStored)
{
    g_adapter->clearCalls();
    // With true as the second argument the value is only stored and the adapter is not called.
    video->enableFaceBeautyEffect(true, true);
    EXPECT_TRUE(video->isFaceBeautyEffectEnabled());
    EXPECT_FALSE(g_adapter->wasCalled("setBeautyEffectOptions"));
    // The effect is already on from the stored-only call, yet the adapter must still be told.
    // Skipping the call because the value is unchanged would leave the media layer without the
    // filter.
    video->enableFaceBeautyEffect(true, false);
    video->enableFaceBeautyEffect(false, false);
    EXPECT_EQ(g_adapter->callsNamed("setBeautyEffectOptions"),
              (std::vector<std::string>{"setBeautyEffectOptions(true)", "setBeautyEffectOptions(false)"}));
}

TEST_F(SettingServiceTest, VideoQualityRules)
{
    // The value 2 selects full HD, and the plain HD getter then answers false although full HD is
    // the higher quality.
    writeIni(QStringLiteral("[Settings]\nDefaultRes=2\n"));
    service->loadConfig();
    EXPECT_TRUE(video->isFHDVideoEnabled());
    EXPECT_FALSE(video->isHDVideoEnabled());
    // A default fills a gap only. DefaultRes=2 has already made the choice, so asking for 1 leaves
    // full HD on.
    service->setDefaultResolution(1);  // quality already chosen: no change
    EXPECT_TRUE(video->isFHDVideoEnabled());

    // Here -1 means that no quality has been chosen. A second service is needed because the first
    // one already holds a choice.
    writeIni(QStringLiteral("[Settings]\nDefaultRes=-1\n"));
    CSettingServiceImpl fresh;
    MeetingWorkFlowMgr::getInstance()->setSettingService(&fresh);
    fresh.loadConfig();
    auto* v = dynamic_cast<VideoSettingContext*>(fresh.getVideoSettings());
    g_adapter->clearCalls();
    // With nothing chosen, default 1 turns HD on. It is only stored, so the adapter must see no
    // call.
    fresh.setDefaultResolution(1);
    EXPECT_TRUE(v->isHDVideoEnabled());
    EXPECT_TRUE(g_adapter->calls().empty());  // nothing passed on

    // HD is already on by default, but the explicit call still sends 1280x720, the first entry in
    // the expected list.
    v->enableHDVideo(true);
    v->enableFHDVideo(true);
    // Switching full HD off falls back to HD, which was on underneath, so 1280x720 is sent a
    // second time.
    v->enableFHDVideo(false);
    EXPECT_TRUE(v->isHDVideoEnabled());
    EXPECT_FALSE(v->isFHDVideoEnabled());
    // With both qualities off the encoder goes down to 848x480. Switching off is a choice too, so
    // the default on the next line changes nothing and sends nothing: five steps, four calls.
    v->enableHDVideo(false);
    v->setDefaultResolution(1);
    EXPECT_FALSE(v->isHDVideoEnabled());
    EXPECT_EQ(g_adapter->callsNamed("setVideoEncoderConfiguration"),
              (std::vector<std::string>{"setVideoEncoderConfiguration(1280,720,15,-1)",
                                        "setVideoEncoderConfiguration(1920,1080,15,-1)",
                                        "setVideoEncoderConfiguration(1280,720,15,-1)",
                                        "setVideoEncoderConfiguration(848,480,15,-1)"}));
    // The local service is destroyed when the test returns, so the manager must be pointed away
    // from it first.
    MeetingWorkFlowMgr::getInstance()->setSettingService(service.get());
}

TEST_F(SettingServiceTest, ContextsAndDeviceReports)
{
    AudioListener audioEvents;
    VideoListener videoEvents;
    audio->setAudioDeviceEvent(&audioEvents);
    video->setVideoDeviceEvent(&videoEvents);
    // The last field marks the device in use. For cameras it is the second one, so simply picking
    // the first entry would not satisfy the check on selectedCamera().
    g_adapter->setMics({{L"m0", L"Built-in", true}, {L"m1", L"USB", false}});
    g_adapter->setCameras({{L"c0", L"Front", false}, {L"c1", L"Back", true}});

    // The same list object is returned and refilled on each call. A count of 2 after the second
    // call, not 4, shows that old entries are cleared, so entries of an earlier call should not be
    // held on to.
    IList<IMicInfo*>* first = audio->getMicList();
    IList<IMicInfo*>* second = audio->getMicList();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->count(), 2);
    EXPECT_EQ(audio->getMicDeviceIndex(L"m1"), 1);
    // Ids are compared exactly, so a different case or a "[default]" prefix does not match. An
    // unknown id gives 0, which is also the index of the first microphone, so 0 alone does not
    // prove a match.
    EXPECT_EQ(audio->getMicDeviceIndex(L"M1"), 0);
    EXPECT_EQ(audio->getMicDeviceIndex(L"[default]m1"), 0);
    EXPECT_EQ(audio->getMicDeviceName(L"m1"), L"USB");
    EXPECT_EQ(audio->getMicDeviceName(L"zz"), L"");

    // Fetching the list also has a side effect: with no camera selected yet, the one the engine is
    // using becomes the selection.
    video->getCameraList();
    EXPECT_EQ(video->selectedCamera(), L"c1");  // the engine's current camera
    g_adapter->clearCalls();
    // An empty id is ignored instead of being passed on as a device.
    video->selectCamera(L"");
    EXPECT_FALSE(g_adapter->wasCalled("setVideoDevice"));
    // The last argument asks for storing only, as with the beauty filter.
    video->enableFaceReplaceEffect(true, "/x.png", true);
    EXPECT_TRUE(g_adapter->calls().empty());

    auto* wf = MeetingWorkFlowMgr::getInstance();
    // Goes through the manager, as a report from the engine would, and so covers the route from
    // there to the context and its listener.
    wf->onVideoDeviceChanged("c0", 0, 0);
    EXPECT_EQ(video->selectedCamera(), L"c0");
    // An id that is not in the camera list must produce no event.
    wf->onVideoDeviceChanged("nope", 0, 0);
    // In the third argument 0 is a speaker and 1 a microphone. Of the four audio reports only the
    // first two may reach the listener: one has an empty name and one has type 2.
    wf->onAudioDeviceChanged("s1", "Headset", 0, 0);
    wf->onAudioDeviceChanged("m1", "USB", 1, 0);
    wf->onAudioDeviceChanged("m1", "", 1, 0);
    wf->onAudioDeviceChanged("x", "Other", 2, 0);
    audio->notifyMicLevelChanged(37);
    // The code handed in is not the number reported: the three calls must lead to 7, 8 and 5, in
    // that order.
    video->notifyVirtualBGVideoPlayEvent(true, 4);
    video->notifyVirtualBGVideoPlayEvent(false, 5);
    video->notifyVirtualBGVideoPlayEvent(true, 9);
    EXPECT_EQ(videoEvents.events, (std::vector<std::string>{"camera c0 Front", "bg 7", "bg 8", "bg 5"}));
    EXPECT_EQ(audioEvents.events, (std::vector<std::string>{"speaker s1", "mic m1", "level 37 0"}));
    EXPECT_EQ(audio->selectedMic(), L"");  // a new default device does not change the selection

    audio->setSuppressBackgroundNoiseLevel(1);
    EXPECT_EQ(audio->getSuppressBackgroundNoiseLevel(), 1);
    // Zero is kept as given and not replaced by a default rate.
    service->getGeneralSettings()->setScreenCaptureFps(0);
    EXPECT_EQ(service->getGeneralSettings()->getScreenCaptureFps(), 0);

    // onInit() takes its input from the tenant record. With app_mode 2 it must switch dual screen
    // off even though it was just enabled, and the cloud recording flag is copied from the record.
    wf->withRecords([](MeetingInfo&, TenantInfo& t, ZUVUser&) { t.app_mode = 2; t.if_cloud_record = true; });
    service->getGeneralSettings()->enableDualScreenMode(true);
    service->onInit();
    EXPECT_FALSE(service->getGeneralSettings()->isDualScreenModeEnabled());
    EXPECT_TRUE(service->getRecordingSettings()->isCloudRecordEnabled());
    // The records belong to the singleton and outlive the test, so changed values would carry over
    // into later ones.
    wf->withRecords([](MeetingInfo&, TenantInfo& t, ZUVUser&) { t.app_mode = 1; t.if_cloud_record = false; });
}

// The speaker test plays the program's own chime on the speaker asked for (the test run's sound server).
TEST_F(SettingServiceTest, TheSpeakerTestPlaysTheBundledChime)
{
    audio->testSpeakerStartPlaying(L"zuv_test_sink");
    int level = 0;
    // Playback starts at some later moment, so the level is polled every 50 ms. The loop ends at
    // the first non-zero level, and the minute is only the upper limit for a slow sound server.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         level == 0 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        audio->getPlaybackCurVolumeLevel(level);
    }
    EXPECT_GT(level, 0) << "no chime plays";
    audio->testSpeakerStopPlaying();
    // The variable still holds the level from the loop, so reading 0 shows that it was written
    // again after the stop.
    audio->getPlaybackCurVolumeLevel(level);
    EXPECT_EQ(level, 0);
}

// Settings written by one process are read by the next.
TEST(SettingsRestart, SurviveARestartOfTheProcess)
{
    // One test body plays two parts: the parent starts the same program again with this variable
    // set, and the child takes this branch, changes settings and leaves.
    if (qEnvironmentVariableIsSet("ZUV_S4_SETTINGS_CHILD")) {
        // No fixture is involved here, so each process has to set the application name itself
        // before it creates a service.
        MeetingWorkFlowMgr::getInstance()->withRecords(
            [](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.app_name = L"ZUVMeeting"; });
        CSettingServiceImpl service;
        service.loadConfig();
        service.getAudioSettings()->enableAutoMuteSelfWhenJoin(true);
        service.getAudioSettings()->selectMic(L"usb-mic", L"");
        service.getVideoSettings()->enableAutoTurnOffVideoWhenJoinMeeting(true);
        service.getGeneralSettings()->setLiveBackgroundMusic(L"/music/intro.wav");
        return;  // the destructor saves
    }
    // Leftovers of an earlier test could make the checks pass without the child having written
    // anything.
    QFile::remove(iniPath());
    QProcess child;
    // Starts from a copy of the parent's environment so that the child resolves the same home
    // folder and thus the same ini file.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without the marker the child would take the parent's part and start a further child, and so
    // on without end.
    env.insert(QStringLiteral("ZUV_S4_SETTINGS_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SettingsRestart.SurviveARestartOfTheProcess")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // The exit code is non-zero when a test in the child fails; its output is then shown, since it
    // would otherwise be lost.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    MeetingWorkFlowMgr::getInstance()->withRecords(
        [](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.app_name = L"ZUVMeeting"; });
    // Created only after the child has ended, so nothing but the file can supply the values
    // checked below.
    CSettingServiceImpl service;
    service.loadConfig();
    EXPECT_TRUE(service.getAudioSettings()->isAutoMuteSelfWhenJoinEnabled());
    EXPECT_EQ(service.getRecordSelected(), L"usb-mic");
    EXPECT_TRUE(service.getVideoSettings()->isAutoTurnOffVideoWhenJoinMeetingEnabled());
    EXPECT_STREQ(service.getGeneralSettings()->getLiveBackgroundMusic(), L"/music/intro.wav");
}
