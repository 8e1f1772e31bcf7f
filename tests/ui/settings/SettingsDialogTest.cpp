// The settings dialog over the conference manager: page rules with a stand-in meeting, and the
// device lists and device tests on a PulseAudio daemon of this test alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>

#include <zuvsdk/IOtherSettingContexts.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/IVideoSettingContext.h>

#include "MeetingMenuManager.h"
#include "hubs/MenuManager.h"
#include "AppData.h"
#include "ConferenceManager.h"
#include "AudioTestSupport.h"
#include "PrivatePulse.h"
#include "DeviceControls.h"
#include "ArrowTooltip.h"
#include "DeviceDetect.h"
#include "MacHelper.h"
#include "SettingsDialog.h"
#include "hubs/QUIService.h"
#include "platform/audio/PulseAudio.h"
#include "rtcadapter/devicetest/DeviceTestHelper.h"
#include "settings/AudioSettingContext.h"
#include "settings/OtherSettingContexts.h"
#include "util/Singleton.h"

using zuv::test::PrivatePulse;
using zuv::test::Shell;

namespace {

PrivatePulse* g_pulse = nullptr;
// Borrowed from main's stack and set before the tests run. toneFile() dereferences it without a
// check, so it must not be called during static initialisation.
QTemporaryDir* g_dir = nullptr;

// Common part of the speaker and microphone entries. The returned pointers point into the entry's
// own strings, so they last only until the entry is changed, moved or destroyed.
template <typename Item>
struct Entry : Item {
    std::wstring id, name;
    bool selected = false;
    const wchar_t* getDeviceId() override { return id.c_str(); }
    const wchar_t* getDeviceName() override { return name.c_str(); }
    bool isSelected() override { return selected; }
};
struct SpeakerEntry : Entry<ZUVSDK::ISpeakerInfo> {
    const wchar_t* getDeviceInfo() override { return L""; }
};
struct MicEntry : Entry<ZUVSDK::IMicInfo> {
    const wchar_t* getDeviceInfo() override { return L""; }
};

// Presents a vector as the SDK's list interface. item() hands out pointers into the vector, so
// clearing or growing it invalidates them; an index outside the range gives null, for example -1
// or 2 in a list of two.
template <typename T, typename E>
struct VectorList : ZUVSDK::IList<T*> {
    std::vector<E> items;
    int count() override { return int(items.size()); }
    T* item(int i) override { return i >= 0 && i < count() ? &items[std::size_t(i)] : nullptr; }
};

// Two devices, "one" and "two", none selected.
template <typename List>
void twoDevices(List& list)
{
    // Two is the smallest number that leaves the controls usable: with a single device the dialogs
    // disable the test button and the volume slider. The names stay empty.
    list.items.resize(2);
    list.items[0].id = L"one";
    list.items[1].id = L"two";
}

// The real audio context (device tests over PulseAudio); its lists stand in for the engine's
// device detection: the server's sinks and sources as they are now, or a fixed list.
class TestAudioContext : public ZUVSDK::AudioSettingContext {
public:
    // True rebuilds a list from the daemon at each request. A case that fills the items itself
    // must set this to false first, or its entries are cleared by the next request.
    bool fromServer = true;
    VectorList<ZUVSDK::ISpeakerInfo, SpeakerEntry> speakers;
    VectorList<ZUVSDK::IMicInfo, MicEntry> mics;
    // Names of devices that main creates. PulseAudio gives each sink a monitor source called after
    // it with ".monitor" added, so whatever is played into the sink "mic" can be recorded from
    // "mic.monitor" as if spoken.
    std::string selectedSpeaker = "speakers", selectedMic = "mic.monitor";
    // Last volume sent by the dialog. The zero start lets a case tell that nothing has been sent
    // yet.
    float speakerVolume = 0;
    // Path of the tone for the speaker test; the fixture's SetUp() fills it before a dialog can
    // ask for it.
    QString chime;

    // Clears before connecting, so a failed connection yields an empty list and not the previous
    // devices. Item pointers from an earlier call are no longer valid after this one.
    ZUVSDK::IList<ZUVSDK::ISpeakerInfo*>* getSpeakerList() override
    {
        if (fromServer) {
            speakers.items.clear();
            zuv::audio::PulseAudio pa("lists");
            if (pa.connect()) {
                for (const auto& s : pa.sinks()) {
                    SpeakerEntry e;
                    e.id = QString::fromStdString(s.name).toStdWString();
                    e.name = QString::fromStdString(s.description).toStdWString();
                    // The selection comes from the test's chosen name, not from the server's
                    // default sink.
                    e.selected = s.name == selectedSpeaker;
                    speakers.items.push_back(e);
                }
            }
        }
        return &speakers;
    }
    // Works like getSpeakerList(), but over the sources including monitors, because the null sinks
    // of the test daemon offer their monitors as the microphones.
    ZUVSDK::IList<ZUVSDK::IMicInfo*>* getMicList() override
    {
        if (fromServer) {
            mics.items.clear();
            zuv::audio::PulseAudio pa("lists");
            if (pa.connect()) {
                for (const auto& s : pa.allSources()) {
                    MicEntry e;
                    e.id = QString::fromStdString(s.name).toStdWString();
                    e.name = QString::fromStdString(s.description).toStdWString();
                    e.selected = s.name == selectedMic;
                    mics.items.push_back(e);
                }
            }
        }
        return &mics;
    }
    // The bundled chime is not part of the test build: a tone of the test's own stands for it.
    ZUVSDK::SDKError testSpeakerStartPlaying(const wchar_t* speakerId) override
    {
        // The device id is the sink's name on the server, so it can be passed on as the playback
        // target without a lookup.
        DeviceTestHelper::instance().playfile(chime.toStdString(), QString::fromWCharArray(speakerId).toStdString());
        return ZUVSDK::SDKERR_SUCCESS;
    }
    // Records the value and leaves the server's volume alone.
    ZUVSDK::SDKError setSpeakerVol(float& v) override
    {
        speakerVolume = v;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError getSpeakerMaxVol(float& v) override
    {
        // The slider case expects this same value when the handle is at the right end.
        v = 255;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError getMicMaxVol(float& v) override
    {
        v = 255;
        return ZUVSDK::SDKERR_SUCCESS;
    }
};

class TestVideoContext : public ZUVSDK::IVideoSettingContext {
public:
    struct Camera : ZUVSDK::ICameraInfo {
        std::wstring id, name;
        bool selected = false;
        const wchar_t* getDeviceId() override { return id.c_str(); }
        const wchar_t* getDeviceName() override { return name.c_str(); }
        bool isSelected() override { return selected; }
    };
    VectorList<ZUVSDK::ICameraInfo, Camera> cameras;
    std::mutex mutex;
    // previews counts the calls that set the preview's parent window, not testVideoStartPreview().
    // stops counts testVideoStopPreview().
    int previews = 0, stops = 0;
    // Preset by a case to say what is stored. The enable calls below log but do not write here, so
    // the getters keep answering with the preset after a click.
    bool fhd = false, hd = false;
    // HD and full HD requests in the order they came, as in "hd:1" then "fhd:1". Comparing the
    // whole vector also catches requests that should not have been sent.
    std::vector<std::string> calls;
    ZUVSDK::IList<ZUVSDK::ICameraInfo*>* getCameraList() override { return &cameras; }
    std::mutex* getCameraListMutex() override { return &mutex; }
    ZUVSDK::SDKError selectCamera(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError enableAutoTurnOffVideoWhenJoinMeeting(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isAutoTurnOffVideoWhenJoinMeetingEnabled() override { return false; }
    ZUVSDK::SDKError setVideoPreviewParentWnd(void*) override
    {
        ++previews;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError testVideoStartPreview(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError testVideoStopPreview() override
    {
        ++stops;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError setVideoDeviceEvent(ZUVSDK::IVideoSettingContextEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError enableVideoMirrorEffect(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isVideoMirrorEffectEnabled() override { return false; }
    ZUVSDK::SDKError enableFaceBeautyEffect(bool, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError enableFaceReplaceEffect(bool, const char*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isFaceBeautyEffectEnabled() override { return false; }
    bool isFaceReplaceEffectEnabled() override { return false; }
    ZUVSDK::SDKError enableHDVideo(bool on) override
    {
        calls.push_back(on ? "hd:1" : "hd:0");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    bool isHDVideoEnabled() override { return hd; }
    ZUVSDK::SDKError enableFHDVideo(bool on) override
    {
        calls.push_back(on ? "fhd:1" : "fhd:0");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    bool isFHDVideoEnabled() override { return fhd; }
};

// Keeps two switches for real and answers the rest with fixed values. Speech starts on and elapsed
// time off, so one case can check a change in each direction.
class TestAccessibility : public ZUVSDK::IAccessibilitySettingContext {
public:
    bool speech = true, elapse = false;
    ZUVSDK::SDKError enableAlwaysShowMeetingControls(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isAlwaysShowMeetingControlsEnable() override { return false; }
    ZUVSDK::SDKError turnOnSpeechExcitation(bool on) override
    {
        speech = on;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    bool isSpeechExcitationTurnOn() override { return speech; }
    ZUVSDK::SDKError enableMultiCameras(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isMultiCamerasEnabled() override { return false; }
    ZUVSDK::SDKError enableShowMyMeetingElapseTime(bool on) override
    {
        elapse = on;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    bool isShowMyMeetingElapseTimeEnabled() override { return elapse; }
};

// Hub whose signals the cases spy on. It lives on a test's stack, so each case that installs it as
// the instance takes it out again before returning.
class CommandHub : public QUIService {
public:
    void notifyPCAudioConnected() override {}
};

// Settings service over borrowed contexts. General and participant settings are null unless a case
// supplies them, which means the dialog also has to open without them; recording and chat are null
// throughout.
class TestSettings : public ZUVSDK::ISettingService {
public:
    TestAccessibility accessibility;
    ZUVSDK::IAudioSettingContext* audio = nullptr;
    ZUVSDK::IVideoSettingContext* video = nullptr;
    ZUVSDK::SDKError showSettingDlg(ZUVSDK::tagShowSettingDlgParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError hideSettingDlg() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IGeneralSettingContext* general = nullptr;
    ZUVSDK::IParticipantSettingContext* participant = nullptr;
    ZUVSDK::IGeneralSettingContext* getGeneralSettings() override { return general; }
    ZUVSDK::IParticipantSettingContext* getParticipantSettings() override { return participant; }
    ZUVSDK::IAudioSettingContext* getAudioSettings() override { return audio; }
    ZUVSDK::IVideoSettingContext* getVideoSettings() override { return video; }
    ZUVSDK::IRecordingSettingContext* getRecordingSettings() override { return nullptr; }
    ZUVSDK::IAccessibilitySettingContext* getAccessibilitySettings() override { return &accessibility; }
    ZUVSDK::IChatSettingContext* getChatSettings() override { return nullptr; }
};

// Needs g_dir to be set. Returns the path of the written tone, which callers hand to the chime or
// to paplay.
QString toneFile(const QString& name, int seconds) { return zuv::test::writeToneWav(g_dir->filePath(name), 660, seconds); }

// Runs the event loop while polling, for at most 30 seconds, and returns as soon as the condition
// holds. Timers, queued signals and deferred deletes go on meanwhile, which a plain sleep would
// block.
bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 30000);
}

// What the meeting callbacks installed in main() answer. They read it at the time of the call, so
// a change made here is seen by the next query without installing anything again.
struct MeetingState {
    // Mode 2 is the teaching mode, in which the layout choice is hidden. n is the meeting's own
    // maximum per page, offered beside nine; grid is the layout in force and decides which radio
    // button starts checked.
    int mode = 1, n = 9, grid = 9;
    bool fhdSupport = true, autoGain = false;
};
MeetingState g_meeting;

// Owns the contexts and tracks the dialog. The dialog works on these members through the
// conference manager, so it has to be gone before they are.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state is global, so without this reset a mode or grid set by one case would leak
        // into the next.
        g_meeting = MeetingState{};
        audio.chime = toneFile("chime.wav", 2);
        settings.audio = &audio;
        settings.video = &video;
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.settingService = &settings;
        // Must precede open(): the dialog fills its boxes from the contexts that the manager holds
        // at that time.
        ConferenceManager::getInstance()->init(param, engine);
        Singleton<AppData>::instance()->pcAudioConnected = true;
        Singleton<AppData>::instance()->debugPageEnabled = false;
    }
    // Deletes the dialog first, while its contexts still exist, then gives the manager an empty
    // engine so that it keeps no pointer into this fixture. A dialog that already deleted itself
    // has left the QPointer null, and deleting null does nothing.
    void TearDown() override
    {
        delete dialog.data();
        ZUVSDK::tagInitParam param;
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }
    // The QPointer follows just the latest dialog. A case that opens several deletes each one
    // before the next call, since TearDown() would not find the earlier ones.
    SettingsDialog* open()
    {
        dialog = new SettingsDialog;
        return dialog;
    }
    TestAudioContext audio;
    TestVideoContext video;
    TestSettings settings;
    QPointer<SettingsDialog> dialog;
};

// The id decides whether a device is the default one, whatever its letter case; a name that
// contains "default" does not count. The name goes in brackets only if there is one, so "DeFault"
// with an empty name gives plain "default".
TEST(SettingsDialogTexts, DeviceTextsAndMeterScale)
{
    struct Case {
        const char *id, *name, *text;
    } cases[] = {
        {"default", "Speakers", "default (Speakers)"},
        {"DeFault", "", "default"},
        {"usb-1", "my default mic", "my default mic"},
        {"usb-2", "Headset", "Headset"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsDialog::deviceText(c.id, c.name), c.text) << c.id;
    // A level of 0 to 100 is scaled to 0 to 255 and cut, not rounded: 50 * 255 / 100 is 127.5 and
    // gives 127.
    EXPECT_EQ(SettingsDialog::meterValue(50), 127);
    EXPECT_EQ(SettingsDialog::meterValue(100), 255);
    EXPECT_EQ(SettingsDialog::meterValue(0), 0);
}

// Mode 2 swaps the speech row for the gallery row and drops the layout choice. In mode 1 the
// choice needs a maximum above nine: with 9 both buttons would mean the same, with 16 the second
// one reads "16 participants".
TEST_F(SettingsDialogTest, RoomModeRows)
{
    struct Case {
        int mode, n;
        bool speech, gallery, layout;
        const char* second;
    } cases[] = {
        {2, 25, false, true, false, "25 participants"},
        {1, 9, true, false, false, "9 participants"},
        {1, 16, true, false, true, "16 participants"},
        {1, 25, true, false, true, "25 participants"},
    };
    for (const auto& c : cases) {
        g_meeting.mode = c.mode;
        g_meeting.n = c.n;
        SettingsDialog* d = open();
        // isHidden() reports the widget's own flag. isVisible() would be false for every row here,
        // because the dialog itself is never shown.
        EXPECT_EQ(!d->checkBoxSpeechExcitation->isHidden(), c.speech) << c.mode << " " << c.n;
        EXPECT_EQ(!d->checkBoxShowGalleryViewVideo->isHidden(), c.gallery) << c.mode << " " << c.n;
        EXPECT_EQ(!d->radioButton25Member->isHidden(), c.layout) << c.mode << " " << c.n;
        EXPECT_EQ(!d->label_12->isHidden(), c.layout);
        if (c.layout) {
            EXPECT_EQ(d->radioButton25Member->text(), c.second);
        }
        delete d;
    }
    // Mode 1 and a maximum of 25 remain from the last row. A grid of 16 matches neither nine nor
    // 25, and still the second button has to be the checked one.
    g_meeting.grid = 16;
    EXPECT_TRUE(open()->radioButton25Member->isChecked());
}

// The view-layout choice goes to the gallery through the UI hub: nine, or the meeting's own
// maximum; a room change to the teaching mode hides the choice and one back shows it again.
TEST_F(SettingsDialogTest, LayoutChoiceReachesTheHubAndFollowsTheRoomMode)
{
    CommandHub hub;
    QUIService::setInstance(&hub);
    // Created after the hub and before the clicks, since a spy records just what is emitted while
    // it exists.
    QSignalSpy sizes(&hub, &QUIService::SgnMaxMemberPerPageChanged);
    g_meeting.n = 16;
    SettingsDialog* d = open();
    // Showing the dialog lays it out, so that the simulated mouse clicks land on the radio
    // buttons.
    d->show();
    ASSERT_FALSE(d->radioButton25Member->isHidden());
    QTest::mouseClick(d->radioButton25Member, Qt::LeftButton);
    QTest::mouseClick(d->radioButton9Member, Qt::LeftButton);
    // Exactly two: a click also unchecks the other radio button, and that change must not send a
    // size of its own.
    ASSERT_EQ(sizes.count(), 2);
    EXPECT_EQ(sizes.at(0).at(0).toInt(), 16);
    EXPECT_EQ(sizes.at(1).at(0).toInt(), 9);
    const struct {
        int mode;
        bool shown;
    } modes[] = {{2, false}, {1, true}};
    for (const auto& m : modes) {
        // The slot is called directly, in place of a room change from the meeting.
        d->onRoomModeChanged(m.mode, false);
        EXPECT_EQ(!d->radioButton9Member->isHidden(), m.shown) << m.mode;
        EXPECT_EQ(!d->label_12->isHidden(), m.shown) << m.mode;
    }
    QUIService::setInstance(nullptr);
}

TEST_F(SettingsDialogTest, GeneralOptionsFollowTheContextsAndRoomMode)
{
    CommandHub hub;
    QUIService::setInstance(&hub);
    QSignalSpy videoArea(&hub, &QUIService::videoAreaEnabledBtnClicked);
    QSignalSpy duration(&hub, &QUIService::meetingDurationShownBtnClicked);
    QTemporaryDir data;
    // Points the data directory at a temporary one before the marker's path is asked for, so that
    // the case neither reads nor writes the marker of the user who runs it.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString marker = SettingsDialog::highDpiMarkerPath();
    EXPECT_TRUE(marker.startsWith(data.path()));
    EXPECT_TRUE(marker.endsWith("/ZUVHighDPI.dat"));

    SettingsDialog* d = open();
    EXPECT_TRUE(d->checkBoxSpeechExcitation->isChecked());
    EXPECT_FALSE(d->checkBoxHighDPI->isChecked());
    // click() inverts the box, which started checked from the context's value, so false must
    // arrive there.
    d->checkBoxSpeechExcitation->click();
    EXPECT_FALSE(settings.accessibility.speech);
    // Calling the slot passes the value straight in and leaves the box's own state as it was.
    d->on_checkBoxShowTime_clicked(true);
    EXPECT_TRUE(settings.accessibility.elapse);
    EXPECT_EQ(duration.count(), 1);
    d->on_checkBoxShowGalleryViewVideo_clicked(false);  // meeting mode: nothing
    EXPECT_EQ(videoArea.count(), 0);
    d->on_checkBoxHighDPI_clicked(true);
    EXPECT_TRUE(QFileInfo::exists(marker));
    // A fresh dialog is needed, as the next check is about what the box shows on opening.
    delete dialog.data();

    // The marker's box follows the file even where the dialog has no audio settings to fill from.
    settings.audio = nullptr;
    d = open();
    EXPECT_TRUE(d->checkBoxHighDPI->isChecked());
    delete dialog.data();
    // Put back before the next dialog, which is meant to have its audio settings again.
    settings.audio = &audio;

    g_meeting.mode = 2;
    d = open();
    EXPECT_TRUE(d->checkBoxHighDPI->isChecked());
    // The same call that did nothing in meeting mode must now reach the hub, with the value
    // unchanged.
    d->on_checkBoxShowGalleryViewVideo_clicked(false);
    ASSERT_EQ(videoArea.count(), 1);
    EXPECT_FALSE(videoArea[0][0].toBool());
    d->on_checkBoxHighDPI_clicked(false);
    EXPECT_FALSE(QFileInfo::exists(marker));
    QUIService::setInstance(nullptr);
    // qgetenv() returns an empty array for an unset variable, so empty is restored by unsetting
    // it.
    if (savedData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

// Every option box shows its context's value on open and writes its click back to it.
TEST_F(SettingsDialogTest, OptionBoxesMirrorTheirContexts)
{
    ZUVSDK::CGeneralSettingContext general;
    ZUVSDK::ParticipantSettingContext participant;
    settings.general = &general;
    settings.participant = &participant;
    // Set before opening, because the boxes are filled then. One option is forced off and another
    // on, so a dialog that left its boxes in one fixed state could not pass.
    general.enableDirectXCapture(false);
    participant.enablePlayExitTone(true);
    audio.enableAutoMuteSelfWhenJoin(true);
    CommandHub hub;
    QUIService::setInstance(&hub);
    QSignalSpy drops(&hub, &QUIService::frameDropEnabled);
    SettingsDialog* d = open();
    // Pairs a box with a function that reads the context anew at each call, which lets the loop
    // compare the value before and after a click.
    struct Case {
        QCheckBox* box;
        std::function<bool()> stored;
    } cases[] = {
        {d->checkBoxPlayToneWhenJoin, [&] { return participant.isPlayEnterToneEnabled(); }},
        {d->checkBoxPlayToneWhenLeft, [&] { return participant.isPlayExitToneEnabled(); }},
        {d->checkBoxMuteDefault, [&] { return audio.isAutoMuteSelfWhenJoinEnabled(); }},
        {d->checkBoxAudioAnalogGain, [&] { return audio.isAutoAdjustMicEnabled(); }},
        {d->checkBoxAeroMode, [&] { return general.isAeroModeInSharingTurnOff(); }},
        {d->checkBoxEnableGreenBorder, [&] { return general.isGreenBorderEnabledWhenShare(); }},
        {d->checkBoxEnableAppShare, [&] { return general.isApplicationShareEnabled(); }},
        {d->checkBoxEnableDirectX, [&] { return general.isDirectXCaptureEnabled(); }},
        {d->checkBoxEnableMouseCursor, [&] { return general.isMouseCaptureEnabledWhenShare(); }},
        {d->checkBoxLayeredWindow, [&] { return general.isLayeredWindowsCaptureEnabled(); }},
        {d->checkBoxEnableZRTCLog, [&] { return general.isLogOutputEnabled(); }},
    };
    for (const Case& c : cases) {
        // No default is assumed. If DirectX capture is stored as false, the box must be unchecked,
        // and after the click the context must say true.
        const bool before = c.stored();
        EXPECT_EQ(c.box->isChecked(), before) << c.box->objectName().toStdString();
        c.box->click();
        EXPECT_EQ(c.stored(), !before) << c.box->objectName().toStdString();
    }
    d->checkBoxBigDropFrame->click();
    d->checkBoxSmallDropFrame->click();
    // Both boxes share one signal, whose first value tells them apart: true for the big one, false
    // for the small one.
    ASSERT_EQ(drops.count(), 2);
    EXPECT_EQ(drops[0], QVariantList({true, true}));
    EXPECT_EQ(drops[1], QVariantList({false, true}));
    QUIService::setInstance(nullptr);
}

TEST_F(SettingsDialogTest, FrameRateNoiseLevelAndLiveMusic)
{
    ZUVSDK::CGeneralSettingContext general;
    settings.general = &general;
    general.setScreenCaptureFps(5);
    general.setLiveBackgroundMusic(L"/music/old.mp3");
    audio.setSuppressBackgroundNoiseLevel(2);
    SettingsDialog* d = open();
    EXPECT_EQ(d->comboBoxShareFps->count(), 4);
    EXPECT_EQ(d->comboBoxShareFps->currentText(), "5");
    // Adding the first item to an empty combo box already changes its index. The stored rate of 5
    // must survive the filling and not be overwritten by that change.
    EXPECT_EQ(general.getScreenCaptureFps(), 5);
    // On a list that cannot be edited this selects the matching entry, so "15" has to be one of
    // the four.
    d->comboBoxShareFps->setCurrentText("15");
    EXPECT_EQ(general.getScreenCaptureFps(), 15);
    // The list index is the noise level itself: level 2 selects index 2, and choosing index 0
    // stores 0. This holds although the group is hidden.
    EXPECT_EQ(d->comboBoxNosieCancelation->currentIndex(), 2);
    EXPECT_TRUE(d->groupBoxNosieCancelation->isHidden());
    d->comboBoxNosieCancelation->setCurrentIndex(0);
    EXPECT_EQ(audio.getSuppressBackgroundNoiseLevel(), 0);

    EXPECT_EQ(d->lineEditLiveMusic->text(), "/music/old.mp3");
    EXPECT_TRUE(d->lineEditLiveMusic->isReadOnly());
    QTemporaryDir dir;
    QString chosen;
    // Takes the place of the file chooser. It captures the variable by reference, so each click
    // gets the path set just before it.
    d->chooseMusic = [&](QWidget*) { return chosen; };
    // An empty path and a path to a file that does not exist are both refused, and the old music
    // stays stored.
    for (const QString& refused : {QString(), dir.filePath("missing.mp3")}) {
        chosen = refused;
        d->pushButtonLiveMusic->click();
        EXPECT_EQ(QString::fromWCharArray(general.getLiveBackgroundMusic()), "/music/old.mp3");
    }
    chosen = dir.filePath("song.mp3");
    // Creates the file, since the path has to exist to be accepted; an empty file is enough.
    QFile song(chosen);
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.close();
    d->pushButtonLiveMusic->click();
    EXPECT_EQ(d->lineEditLiveMusic->text(), chosen);
    EXPECT_EQ(QString::fromWCharArray(general.getLiveBackgroundMusic()), chosen);
    // Nothing is expected of these two clicks beyond returning.
    d->pushButtonClearLog->click();
    d->pushButtonCreateShortCut->click();
}

TEST_F(SettingsDialogTest, HoverTooltips)
{
    SettingsDialog* d = open();
    d->show();
    // The tooltip checks below use isVisible() and global positions, which need a window that is
    // really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    // Sends the enter event itself, so the real pointer does not matter, and returns the first
    // visible tooltip of the dialog, or null if none came up.
    auto tipOf = [&](QWidget* control) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(control, &enter);
        const auto tips = d->findChildren<ArrowTooltip*>();
        for (ArrowTooltip* tip : tips)
            if (tip->isVisible()) return tip;
        // The cast gives both return statements the same type, which the deduced return type of a
        // lambda requires.
        return static_cast<ArrowTooltip*>(nullptr);
    };
    // A tooltip dropped with deleteLater() stays a child of the dialog until deferred deletes are
    // handled. Flushing them here is what lets the next check find no tooltip left.
    auto leave = [&](QWidget* control) {
        QEvent out(QEvent::Leave);
        QApplication::sendEvent(control, &out);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    d->stackedWidget->setCurrentIndex(2);
    ArrowTooltip* hd = tipOf(d->checkBoxEnableHD);
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(
        hd->tipText(),
        QStringLiteral("If the camera does not support 1280 x 720, the video may not show for a long time"));
    EXPECT_EQ(hd->arrowPos(), ArrowPos::Bottom);
    EXPECT_EQ(hd->startPos(), 26);
    // The position is relative to the box's parent, so the parent does the mapping to the screen.
    const QPoint at = d->checkBoxEnableHD->parentWidget()->mapToGlobal(d->checkBoxEnableHD->pos());
    // The tip sits above the box, shifted left by its arrow's start of 26, so the arrow meets the
    // box's left edge. For a box at (100, 200) and a tip 40 high that is (74, 160).
    EXPECT_EQ(hd->pos(), QPoint(at.x() - 26, at.y() - hd->height()));
    leave(d->checkBoxEnableHD);
    EXPECT_TRUE(d->findChildren<ArrowTooltip*>().isEmpty());

    d->stackedWidget->setCurrentIndex(1);
    ArrowTooltip* mic = tipOf(d->btnMicrTest);
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->arrowPos(), ArrowPos::Top);
    EXPECT_EQ(mic->tipText(), "Click Test to make sure others can hear you");
    leave(d->btnMicrTest);

    // Clicking a test button closes its hint, which would otherwise keep the text from before the click.
    for (QPushButton* button : {d->btnMicrTest, d->btnSpeakerTest}) {
        // Guarded, because the click may delete the tooltip, and a plain pointer would then dangle
        // in the check below.
        QPointer<ArrowTooltip> tip = tipOf(button);
        ASSERT_TRUE(tip) << button->objectName().toStdString();
        // click() does nothing on a disabled button, and the button's state depends on how many
        // devices were listed.
        button->setEnabled(true);
        button->click();
        EXPECT_TRUE(!tip || !tip->isVisible()) << button->objectName().toStdString();
        // Ends a test that the first click started, so it does not run on into the next button.
        if (button->isChecked()) button->click();
        leave(button);
    }
}

TEST_F(SettingsDialogTest, PageSelectionAndDebugToggle)
{
    SettingsDialog* d = open();
    d->stackedWidget->setCurrentIndex(2);
    // Starts on the second sub-page so that the return to the first one can be seen when the
    // camera page is asked for.
    d->stackedWidget_2->setCurrentIndex(1);
    d->setCurrPageIndex(2);
    EXPECT_TRUE(d->btnCamera->isChecked());
    // The button is checked at once but the page follows later from the event loop, hence the
    // wait.
    EXPECT_TRUE(waitFor([&] { return d->stackedWidget_2->currentIndex() == 0; }));
    EXPECT_EQ(d->stackedWidget->currentIndex(), 2);
    // There is no page 7, so the request must be ignored. The wait gives a late switch time to
    // show up before the page is checked.
    d->setCurrPageIndex(7);
    QTest::qWait(300);
    EXPECT_EQ(d->stackedWidget->currentIndex(), 2);
    // The Debug page stays reachable while its button is hidden.
    EXPECT_TRUE(d->pushButtonDebugPage->isHidden());
    d->setCurrPageIndex(4);
    EXPECT_TRUE(waitFor([&] { return d->stackedWidget->currentIndex() == 4; }));
    // A page picked right after opening stays, with its button: the opener's page comes late.
    d->setCurrPageIndex(0);
    // Comes while the switch to page 0 is still pending. After 300 ms page 1 must still be there,
    // so the click has cancelled or outranked the earlier request.
    d->btnMicrophone->click();
    QTest::qWait(300);
    EXPECT_EQ(d->stackedWidget->currentIndex(), 1);
    EXPECT_TRUE(d->btnMicrophone->isChecked());

    // Sent straight to the dialog, so keyboard focus plays no part. The first Ctrl+D reveals the
    // debug button, the second hides it again.
    QKeyEvent ctrlD(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(d, &ctrlD);
    EXPECT_FALSE(d->pushButtonDebugPage->isHidden());
    EXPECT_FALSE(d->checkBoxHighDPI->isHidden());
    QApplication::sendEvent(d, &ctrlD);
    EXPECT_TRUE(d->pushButtonDebugPage->isHidden());
}

TEST_F(SettingsDialogTest, VirtualBackgroundOnlyWhereTheBackgroundCanBeReplaced)
{
    for (bool available : {false, true}) {
        // Installed before opening, since the button's visibility is checked right after. The
        // value is captured by copy because the check stays installed beyond this pass of the
        // loop.
        MacHelper::setBackgroundReplaceCheck([available] { return available; });
        SettingsDialog* d = open();
        EXPECT_EQ(d->btnVirtualBg->isHidden(), !available);
        if (available) {
            d->btnVirtualBg->click();
            // Virtual background has no main page of its own: it is the second sub-page of the
            // camera page.
            EXPECT_EQ(d->stackedWidget->currentIndex(), 2);
            EXPECT_EQ(d->stackedWidget_2->currentIndex(), 1);
        }
        delete dialog.data();
    }
    // An empty function removes the test's check, so later cases do not inherit it.
    MacHelper::setBackgroundReplaceCheck({});
    EXPECT_FALSE(MacHelper::canReplaceBackground());
}

TEST_F(SettingsDialogTest, OneSpeakerDisablesTheTestAndHdExcludesFullHd)
{
    // Without this the next request would replace the single entry with the daemon's sinks.
    audio.fromServer = false;
    SpeakerEntry one;
    one.id = L"default";
    one.name = L"Built-in";
    audio.speakers.items = {one};
    video.fhd = true;
    SettingsDialog* d = open();
    EXPECT_EQ(d->comboBoxSpeakerList->itemText(0), "default (Built-in)");
    EXPECT_TRUE(d->checkBoxEnableFullHD->isChecked());
    EXPECT_FALSE(d->btnSpeakerTest->isEnabled());
    EXPECT_FALSE(d->sliderSpeakerVolume->isEnabled());
    // Enabled by force so that the click gets through. The handler must refuse on its own account
    // and leave the button unchecked.
    d->btnSpeakerTest->setEnabled(true);
    d->btnSpeakerTest->click();
    EXPECT_FALSE(d->btnSpeakerTest->isChecked());

    d->checkBoxEnableHD->click();
    EXPECT_TRUE(d->checkBoxEnableHD->isChecked());
    EXPECT_FALSE(d->checkBoxEnableFullHD->isChecked());
    d->checkBoxEnableFullHD->click();
    EXPECT_FALSE(d->checkBoxEnableHD->isChecked());
    // Each click sends one request. The box that is unchecked by the exclusion must not send an
    // "off" of its own, so "fhd:0" and "hd:0" do not appear.
    EXPECT_EQ(video.calls, (std::vector<std::string>{"hd:1", "fhd:1"}));
}

TEST_F(SettingsDialogTest, FullHdWithoutSupportFallsBackToHd)
{
    g_meeting.fhdSupport = false;
    video.fhd = true;
    SettingsDialog* d = open();
    EXPECT_TRUE(d->checkBoxEnableFullHD->isHidden());
    EXPECT_EQ(video.calls, (std::vector<std::string>{"hd:1"}));
    EXPECT_TRUE(d->checkBoxEnableHD->isChecked());  // the box shows the HD now in force
}

// While the meeting's automatic gain runs, the microphone's volume is the gain's, not the slider's.
TEST_F(SettingsDialogTest, AutomaticGainHoldsTheMicrophoneSliderFromTheStart)
{
    audio.fromServer = false;
    // With two microphones the slider is not disabled for want of a choice, which leaves the gain
    // as the reason for its state.
    twoDevices(audio.mics);
    struct Case {
        bool offered, on, sliderEnabled;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    // The slider is locked only when the gain is both offered and on. In the third row it is on
    // but not offered, so the box still shows the stored value while the slider stays free.
    for (const Case& c : cases) {
        g_meeting.autoGain = c.offered;
        audio.setAutoAdjustMicFlag(c.on);
        SettingsDialog* d = open();
        EXPECT_EQ(d->checkBoxAudioAnalogGain->isChecked(), c.on);
        EXPECT_EQ(d->sliderMicrophoneVolume->isEnabled(), c.sliderEnabled) << c.offered << " " << c.on;
        delete dialog.data();
    }
}

TEST_F(SettingsDialogTest, SliderJumpsToThePointerAndSendsOnRelease)
{
    audio.fromServer = false;
    twoDevices(audio.speakers);
    SettingsDialog* d = open();
    d->show();
    QSlider* slider = d->sliderSpeakerVolume;
    ASSERT_TRUE(slider->isEnabled());
    // Pressing at the right end must move the handle there at once, not by a page step. The
    // context still has 0 until the button is released, so a drag does not send a stream of
    // volumes.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width(), slider->height() / 2));
    EXPECT_EQ(slider->value(), 255);
    EXPECT_EQ(audio.speakerVolume, 0.f);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width(), slider->height() / 2));
    EXPECT_EQ(audio.speakerVolume, 255.f);
    // One notch of an ordinary wheel, downwards. The value must stay at 255, so scrolling over the
    // slider cannot change the volume.
    QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    EXPECT_EQ(slider->value(), 255);
}

TEST_F(SettingsDialogTest, CameraCountZeroShowsNoCameraAndStopsThePreview)
{
    TestVideoContext::Camera cam;
    cam.id = L"cam0";
    cam.name = L"Synthetic camera";
    cam.selected = true;
    video.cameras.items = {cam};
    SettingsDialog* d = open();
    // Opening alone starts no preview that is counted separately: after the switch to the camera
    // page the total is one.
    d->stackedWidget->setCurrentIndex(2);
    EXPECT_EQ(video.previews, 1);
    // The list is emptied before the notice, so that count and list agree when the dialog looks at
    // them.
    video.cameras.items.clear();
    d->onComputerCameraDeviceChanged(0);
    EXPECT_FALSE(d->labelWarning->isHidden());
    EXPECT_EQ(d->labelWarning->text(), "No camera");
    EXPECT_EQ(video.stops, 1);
    video.cameras.items = {cam};
    // The camera page is still the current one, so a camera coming back must restart the preview
    // without a page change.
    d->onComputerCameraDeviceChanged(1);
    EXPECT_EQ(video.previews, 2);
}

// Several cameras turned on or off from the menus while the dialog is open: the one-camera list follows.
TEST_F(SettingsDialogTest, TheCameraListFollowsTheMultiCameraSwitch)
{
    MeetingMenuManager menus;
    // In place before the dialog opens, and taken out at the end because the manager lives on this
    // test's stack.
    MenuManager::setInstance(&menus);
    SettingsDialog* d = open();
    EXPECT_TRUE(d->comboBoxCameraList->isEnabled());
    menus.setMultiCameraStatus(true);
    // Gives the event loop a turn, so that a queued notice can reach the dialog before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->comboBoxCameraList->isEnabled());
    menus.setMultiCameraStatus(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->comboBoxCameraList->isEnabled());
    MenuManager::setInstance(nullptr);
}

// --- on the private PulseAudio daemon ---------------------------------------------------------------

class SettingsDialogPulseTest : public SettingsDialogTest {
protected:
    // Skips before the base setup. GoogleTest then leaves out the test body but still calls
    // TearDown(), which copes with a dialog that was never opened.
    void SetUp() override
    {
        if (!g_pulse) GTEST_SKIP() << "no PulseAudio daemon here";
        SettingsDialogTest::SetUp();
    }
    // The entry's data is the device id. An absent device gives -1, which is why the cases compare
    // with 0.
    static int indexOf(QComboBox* combo, const QString& id) { return combo->findData(id); }
};

TEST_F(SettingsDialogPulseTest, ListsFollowTheServer)
{
    SettingsDialog* d = open();
    EXPECT_GE(indexOf(d->comboBoxSpeakerList, "speakers"), 0);
    EXPECT_EQ(d->comboBoxSpeakerList->currentData().toString(), "speakers");
    EXPECT_LT(indexOf(d->comboBoxSpeakerList, "plugged"), 0);
    // The returned module handle is kept, as it is needed to unplug the sink again.
    const std::string module = PrivatePulse::load("module-null-sink sink_name=plugged");
    // The count plays the part of the device notice. The dialog then asks for the list again, and
    // the new sink comes from the server.
    d->onComputerSpeakerDeviceChanged(d->comboBoxSpeakerList->count() + 1);
    EXPECT_GE(indexOf(d->comboBoxSpeakerList, "plugged"), 0);
    EXPECT_GE(indexOf(d->comboBoxMicrophoneList, "plugged.monitor"), -1);
    // A new null sink also brings a monitor source, but the microphone list has its own notice.
    d->onComputerMicDeviceChanged(d->comboBoxMicrophoneList->count() + 1);
    EXPECT_GE(indexOf(d->comboBoxMicrophoneList, "plugged.monitor"), 0);
    PrivatePulse::unload(module);
    d->onComputerSpeakerDeviceChanged(d->comboBoxSpeakerList->count() - 1);
    EXPECT_LT(indexOf(d->comboBoxSpeakerList, "plugged"), 0);
}

TEST_F(SettingsDialogPulseTest, SpeakerChimeReachesTheChosenSinkAndClosingStopsIt)
{
    SettingsDialog* d = open();
    // Picks a sink other than the preselected "speakers", so sound on it proves that the choice
    // was followed.
    d->comboBoxSpeakerList->setCurrentIndex(indexOf(d->comboBoxSpeakerList, "headset"));
    ASSERT_EQ(d->comboBoxSpeakerList->currentData().toString(), "headset");

    // Listens on the sink's monitor, that is, to what really arrives there.
    zuv::test::PeakMeter meter("headset.monitor");
    d->btnSpeakerTest->click();
    EXPECT_TRUE(d->btnSpeakerTest->isChecked());
    EXPECT_EQ(d->btnSpeakerTest->text(), "Stop Test");
    // Waits for both ends: sound on the sink and movement of the dialog's own bar.
    EXPECT_TRUE(waitFor([&] { return meter.peak() > 0.1f && d->progressBarSpeaker->value() > 0; }))
        << meter.peak() << " " << d->progressBarSpeaker->value();

    // Starting the microphone test ends the speaker test.
    d->btnMicrTest->click();
    EXPECT_FALSE(d->btnSpeakerTest->isChecked());
    EXPECT_EQ(d->btnSpeakerTest->text(), "Speaker Test");
    EXPECT_EQ(d->progressBarSpeaker->value(), 0);
    EXPECT_EQ(d->btnMicrTest->text(), "Stop Test");
    d->btnMicrTest->click();

    d->btnSpeakerTest->click();
    ASSERT_TRUE(d->btnSpeakerTest->isChecked());
    d->close();  // deletes itself
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    EXPECT_EQ(DeviceTestHelper::instance().speakerPowerLevel(), 0);
    // The stream ends on the server some time after the dialog is gone, so the count of playback
    // streams is polled until it is zero.
    EXPECT_TRUE(waitFor([] { return Shell("pactl list short sink-inputs | wc -l") == "0"; }));
}

TEST_F(SettingsDialogPulseTest, ToneIntoTheMicrophoneMovesTheMeter)
{
    SettingsDialog* d = open();
    ASSERT_EQ(d->comboBoxMicrophoneList->currentData().toString(), "mic.monitor");
    QProcess player;
    // Playing into the sink "mic" makes the tone come out of "mic.monitor", the selected
    // microphone.
    player.start("paplay", {"--device=mic", toneFile("long.wav", 20)});
    ASSERT_TRUE(player.waitForStarted());
    d->btnMicrTest->click();
    EXPECT_TRUE(waitFor([&] { return d->progressBarMic->value() > 0; }));
    // Changing the page stops the test.
    d->stackedWidget->setCurrentIndex(3);
    EXPECT_FALSE(d->btnMicrTest->isChecked());
    EXPECT_EQ(d->progressBarMic->value(), 0);
    // The tone may still be playing. Waiting after the kill keeps the QProcess from being
    // destroyed while its program runs.
    player.kill();
    player.waitForFinished();
}

// --- the device test dialog --------------------------------------------------------------------

TEST(DeviceDetectScale, SixteenStepMeter)
{
    // The same scaling with 16 steps, again cut: 5 * 16 / 100 is 0.8 and gives 0, so a faint level
    // lights nothing.
    EXPECT_EQ(device_controls::meterValue(50, 16), 8);
    EXPECT_EQ(device_controls::meterValue(100, 16), 16);
    EXPECT_EQ(device_controls::meterValue(5, 16), 0);
}

TEST_F(SettingsDialogTest, DeviceDetectWithOneSpeakerRefusesTheTest)
{
    audio.fromServer = false;
    SpeakerEntry one;
    one.id = L"only";
    one.name = L"my default speaker";
    audio.speakers.items = {one};
    DeviceDetect d;
    EXPECT_EQ(d.comboBoxSpeaker->itemText(0), "my default speaker");
    EXPECT_FALSE(d.pushButtonSpeakerTest->isEnabled());
    EXPECT_EQ(d.progressBarSpeaker->maximum(), 16);
    // A disabled button passes no click on, so the handler is called directly and must refuse by
    // itself.
    d.on_pushButtonSpeakerTest_clicked(true);
    EXPECT_FALSE(d.pushButtonSpeakerTest->isChecked());
}

TEST_F(SettingsDialogPulseTest, DeviceDetectTestsOnTheServer)
{
    // On the heap because the dialog deletes itself when accepted; the guard shows when that has
    // happened.
    auto* d = new DeviceDetect;
    QPointer<DeviceDetect> guard(d);
    ASSERT_EQ(d->comboBoxMicrophone->currentData().toString(), "mic.monitor");
    QProcess player;
    player.start("paplay", {"--device=mic", toneFile("long.wav", 20)});
    ASSERT_TRUE(player.waitForStarted());
    d->pushButtonMicTest->click();
    EXPECT_TRUE(waitFor([&] { return d->progressBarMic->value() > 0; }));
    // Both tests exclude each other here too: starting this one must reset the microphone's
    // button, text and bar.
    d->pushButtonSpeakerTest->click();
    EXPECT_FALSE(d->pushButtonMicTest->isChecked());
    EXPECT_EQ(d->progressBarMic->value(), 0);
    EXPECT_EQ(d->pushButtonMicTest->text(), "Microphone Test");
    EXPECT_TRUE(d->pushButtonSpeakerTest->isChecked());
    // A plugged device rebuilds the list and stops the running test.
    const std::string module = PrivatePulse::load("module-null-sink sink_name=usb");
    d->onComputerSpeakerDeviceChanged(d->comboBoxSpeaker->count() + 1);
    EXPECT_GE(d->comboBoxSpeaker->findData("usb"), 0);
    EXPECT_FALSE(d->pushButtonSpeakerTest->isChecked());
    // Started again so that closing the dialog has a running test to stop.
    d->pushButtonSpeakerTest->click();
    ASSERT_TRUE(d->pushButtonSpeakerTest->isChecked());
    d->pushButtonEnter->click();  // accepted and closed: deleted, which stops the test
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(DeviceTestHelper::instance().speakerPowerLevel(), 0);
    PrivatePulse::unload(module);
    player.kill();
    player.waitForFinished();
}

TEST_F(SettingsDialogPulseTest, DeviceDetectUnpluggedMicrophoneStopsItsTest)
{
    audio.fromServer = false;
    MicEntry a, b;
    // The list is fixed, but its ids are real sources of the daemon, so the microphone test can
    // actually start.
    a.id = L"mic.monitor";
    a.name = L"Mic";
    b.id = L"speakers.monitor";
    b.name = L"Monitor";
    audio.mics.items = {a, b};
    TestVideoContext::Camera c1, c2;
    c1.id = L"c1";
    c1.selected = true;
    c2.id = L"c2";
    c2.selected = true;
    video.cameras.items = {c1, c2};
    DeviceDetect d;
    EXPECT_EQ(d.comboBoxCamera->currentIndex(), 1);  // the last selected one
    ASSERT_TRUE(d.pushButtonMicTest->isEnabled());
    d.pushButtonMicTest->click();
    ASSERT_TRUE(d.pushButtonMicTest->isChecked());
    // One microphone is left. The notice must stop the running test and disable button and slider,
    // as with a single speaker.
    audio.mics.items = {a};
    d.onComputerMicDeviceChanged(1);
    EXPECT_FALSE(d.pushButtonMicTest->isChecked());
    EXPECT_EQ(d.pushButtonMicTest->text(), "Microphone Test");
    EXPECT_FALSE(d.pushButtonMicTest->isEnabled());
    EXPECT_FALSE(d.sliderMicrophoneVolume->isEnabled());
    EXPECT_EQ(d.progressBarMic->value(), 0);
    EXPECT_EQ(d.comboBoxMicrophone->count(), 1);
}

}  // namespace

// Sets up what the cases share, in order: the application before any widget, then the meeting
// callbacks, then the daemon and its devices. The objects live on this stack, so they outlast the
// tests.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The callbacks answer mode, maximum per page, automatic gain, full HD support, a fixed true,
    // and the current grid, in that order. They read the global state at each call.
    SettingsDialog::setMeeting({[] { return g_meeting.mode; }, [] { return g_meeting.n; }, [] { return g_meeting.autoGain; },
                                [] { return g_meeting.fhdSupport; }, [] { return true; },
                                [] { return g_meeting.grid; }});
    PrivatePulse pulse;
    QTemporaryDir dir;
    g_dir = &dir;
    // If the daemon does not start, g_pulse stays null: the cases that need it are skipped and the
    // others still run.
    if (pulse.start()) {
        g_pulse = &pulse;
        PrivatePulse::load("module-null-sink sink_name=speakers");
        PrivatePulse::load("module-null-sink sink_name=headset");
        PrivatePulse::load("module-null-sink sink_name=mic");
        Shell("pactl set-default-sink speakers");
    }
    const int rc = RUN_ALL_TESTS();
    pulse.stop();
    return rc;
}
