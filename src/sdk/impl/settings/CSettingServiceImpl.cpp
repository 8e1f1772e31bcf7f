/*
 * Moves the user's settings between an INI file and the seven setting contexts that the service
 * owns. loadConfig derives the file from the product name, remembers its path and pushes the
 * stored values into the contexts; callers read and change them through the getters; saveConfig
 * pulls the current values out and writes them back. The remembered path ties the two together,
 * because saving does nothing until a load has set it. The destructor saves a last time before it
 * releases the contexts. Text parsing and the folder check for the background image are static
 * helpers without state.
 */
#include "CSettingServiceImpl.h"

#include "AudioSettingContext.h"
#include "OtherSettingContexts.h"
#include "VideoSettingContext.h"
#include "workflow/MeetingWorkFlowMgr.h"

#include "BundleInfo.h"
#include "DbgPrint.h"
#include "ZuvUtil.h"
#include "platform/system/PathForms.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <limits>

namespace ZUVSDK {

namespace {

// Bools and ints both widen to long long, so an enabled flag is stored as "1" and a disabled one
// as "0", which readFlag turns back into the same value.
QString num(long long value) { return QString::number(value); }

}  // namespace

CSettingServiceImpl::CSettingServiceImpl()
    : m_video(std::make_unique<VideoSettingContext>()),
      m_audio(std::make_unique<AudioSettingContext>()),
      m_recording(std::make_unique<RecordingSettingContext>()),
      m_participant(std::make_unique<ParticipantSettingContext>()),
      m_accessibility(std::make_unique<CAccessibilitySettingContext>()),
      m_general(std::make_unique<CGeneralSettingContext>()),
      m_chat(std::make_unique<ChatSettingContext>())
{
}

CSettingServiceImpl::~CSettingServiceImpl()
{
    // Must come before the resets: saveConfig reads through the contexts, and a released one would
    // be a null pointer. Called from a destructor, it runs this class's version even if a derived
    // class overrides it.
    saveConfig();
    m_audio.reset();
    m_video.reset();
    m_recording.reset();
    m_chat.reset();
    m_participant.reset();
    m_accessibility.reset();
    m_general.reset();
}

SDKError CSettingServiceImpl::showSettingDlg(tagShowSettingDlgParam&) { return SDKERR_SUCCESS; }
SDKError CSettingServiceImpl::hideSettingDlg() { return SDKERR_SUCCESS; }
// The getters lend raw pointers. The contexts are created in the constructor and released in the
// destructor, so a caller must neither delete such a pointer nor keep it longer than the service.
IGeneralSettingContext* CSettingServiceImpl::getGeneralSettings() { return m_general.get(); }
IParticipantSettingContext* CSettingServiceImpl::getParticipantSettings() { return m_participant.get(); }
IAudioSettingContext* CSettingServiceImpl::getAudioSettings() { return m_audio.get(); }
IVideoSettingContext* CSettingServiceImpl::getVideoSettings() { return m_video.get(); }
IRecordingSettingContext* CSettingServiceImpl::getRecordingSettings() { return m_recording.get(); }
IAccessibilitySettingContext* CSettingServiceImpl::getAccessibilitySettings() { return m_accessibility.get(); }
IChatSettingContext* CSettingServiceImpl::getChatSettings() { return m_chat.get(); }
// The three device getters return copies, which stay valid when the selection changes later, and
// give an empty text once the context has been released.
std::wstring CSettingServiceImpl::getCameraSelected() { return m_video ? m_video->selectedCamera() : std::wstring(); }
std::wstring CSettingServiceImpl::getRecordSelected() { return m_audio ? m_audio->selectedMic() : std::wstring(); }
std::wstring CSettingServiceImpl::getPlaybackSelected() { return m_audio ? m_audio->selectedSpeaker() : std::wstring(); }
// Takes effect only while the video quality is still -1, so a DefaultRes value loaded from the
// file wins over this default.
void CSettingServiceImpl::setDefaultResolution(int resolution) { m_video->setDefaultResolution(resolution); }

void CSettingServiceImpl::onInit()
{
    ZUVSDK::TenantInfo tenant = MeetingWorkFlowMgr::getInstance()->tenant();
    // loadConfig sets the dual screen mode from DualMonitors, so this override lasts only if no
    // load follows it. Since saveConfig stores the mode in force, the override also reaches the
    // file.
    if (tenant.getAppMode() == 2)
        m_general->enableDualScreenMode(false);
}

// True only for a whole decimal number from 1 to 2147483647. "1" and "25" give true; "0", "-1",
// "2147483648", an empty text and the word "true" give false.
bool CSettingServiceImpl::readFlag(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && value > 0 && value <= std::numeric_limits<int32_t>::max();
}

// Returns 0 both for a stored "0" and for text that is no number or does not fit: "abc" and
// "2147483648" give 0, while "-1" comes through as -1. The caller cannot tell these zeros apart.
int CSettingServiceImpl::readInt32(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int>(value);
}

bool CSettingServiceImpl::isInsideRoot(const QString& path, const QStringList& roots)
{
    // A relative name depends on where the program was started: never inside.
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return false;
    for (const QString& root : roots) {
        // A cleaned root that is empty or "." names no fixed folder, only the one the program was
        // started in, so it is skipped and the next root is tried. With no usable root the answer
        // is false.
        const QString base = QDir::cleanPath(root);
        if (base.isEmpty() || base == QStringLiteral("."))
            continue;
        // Whole folders, links resolved: "/data/app" admits neither "/data/application" nor a link
        // of its own to elsewhere, and a data folder reached through a link still admits its files.
        if (zuv::platform::isInsideFolder(path, base))
            return true;
    }
    return false;
}

// Keys are treated in two ways. Where has() guards the call, a missing key leaves the context's
// current value alone; where it does not, the missing key reads as an empty text or false and
// overwrites that value. Choose deliberately when adding a key.
void CSettingServiceImpl::loadConfig()
{
    const QString productName = QString::fromStdWString(MeetingWorkFlowMgr::getInstance()->meetingData().app_name);
    const QString path = util::meetingConfigFile(productName);
    // From here on saveConfig is allowed to write, and it writes to this path.
    m_configPath = path.toStdString();
    qInfo().noquote() << "loadConfig" << ",product name:" << productName;

    QSettings settings(path, QSettings::IniFormat);
    // Both helpers go through the same settings object, so inside beginGroup they take keys
    // relative to the open group. A missing key gives an empty text.
    auto text = [&](const char* key) { return settings.value(QLatin1String(key)).toString(); };
    auto has = [&](const char* key) { return settings.contains(QLatin1String(key)); };

    // Devices.
    const QString camera = text("Device/camera");
    const QString recording = text("Device/recording");
    const QString playback = text("Device/playback");
    // The camera is set even when the text is empty, which clears the choice, whereas an empty
    // microphone or speaker entry leaves the context's own choice in place.
    m_video->setSelectedCamera(camera.toStdWString());
    if (!recording.isEmpty())
        m_audio->setSelectedMic(recording.toStdWString());
    if (!playback.isEmpty())
        m_audio->setSelectedSpeaker(playback.toStdWString());
    qInfo().noquote() << "loadConfig" << ",setting device end.";

    // Record folder: always the computed one; the stored path is not used.
    const QString recordFolder = util::recordSavedPath(productName);
    if (QFileInfo::exists(recordFolder)) {
        DbgPrint("Record path exist");
        m_recording->setRecordPath(recordFolder.toStdWString().c_str());
    } else {
        // mkpath also creates missing parent folders. If it fails, the record path is set to empty
        // rather than to a folder that does not exist.
        const bool created = QDir().mkpath(recordFolder);
        DbgPrint("Record path created: %d", created ? 1 : 0);
        // The temporary wide text lives only until the end of this statement, which is enough
        // because setRecordPath copies it.
        m_recording->setRecordPath(created ? recordFolder.toStdWString().c_str() : L"");
    }

    // Audio.
    if (has("Audio/AutoConnectAudioDevice"))
        m_audio->enableAutoJoinAudio(readFlag(text("Audio/AutoConnectAudioDevice")));
    if (has("Audio/ConnectSpeaker"))
        m_audio->enableJoinWithComputerAudio(readFlag(text("Audio/ConnectSpeaker")));
    if (has("Audio/AutoMuteSelfWhenJoin"))
        m_audio->enableAutoMuteSelfWhenJoin(readFlag(text("Audio/AutoMuteSelfWhenJoin")));
    if (has("Audio/AutoAdjustMic"))
        m_audio->setAutoAdjustMicFlag(readFlag(text("Audio/AutoAdjustMic")));
    if (has("Audio/HoldSpaceToSpeak"))
        m_audio->enableHoldSpaceKeyToSpeak(readFlag(text("Audio/HoldSpaceToSpeak")));
    // This is a level, not a switch, hence readInt32; reading it with readFlag would reduce each
    // level above 0 to true.
    if (has("Audio/SuppressBGNoise"))
        m_audio->setSuppressLevelFlag(readInt32(text("Audio/SuppressBGNoise")));

    // Video.
    m_video->enableAutoTurnOffVideoWhenJoinMeeting(readFlag(text("Settings/CloseVideo")));
    if (has("Settings/HDVideo"))
        m_video->setHDFlag(readFlag(text("Settings/HDVideo")));
    // Has to follow HDVideo, because a stored quality replaces the HD flag read just above. "1"
    // gives quality 1 with the flag on, "2" gives quality 2 with the flag off, and "abc" is read
    // as 0 and turns the flag off.
    if (has("Settings/DefaultRes")) {
        const int quality = readInt32(text("Settings/DefaultRes"));
        // -1 is the context's mark for "no quality chosen". Skipping it keeps the flag from
        // HDVideo and lets setDefaultResolution still fill in a quality.
        if (quality != -1) {
            m_video->setVideoQuality(quality);
            m_video->setHDFlag(quality == 1);
        }
    }
    // Unlike the two effects below, this setter also calls the workflow at once, so loading needs
    // a workflow that can take the call.
    if (has("Settings/VideoMirrorEffect"))
        m_video->enableVideoMirrorEffect(readFlag(text("Settings/VideoMirrorEffect")));
    // The last argument asks the context to store the choice only; the workflow is not told while
    // settings are loading.
    if (has("Settings/BeautyEffect"))
        m_video->enableFaceBeautyEffect(readFlag(text("Settings/BeautyEffect")), true);
    const QString background = text("CameraBg/image");
    if (has("CameraBg/image") && !background.isEmpty()) {
        // Only images inside the user's data folder or the application's resources are taken.
        const QStringList roots{BundleInfo::appdataFolder(), QString::fromStdWString(util::getAppPath())};
        if (isInsideRoot(background, roots))
            m_video->enableFaceReplaceEffect(true, QDir::cleanPath(background).toStdString().c_str(), true);
    }

    // Participant.
    m_participant->enableMuteOtherMic(readFlag(text("Settings/MuteOtherMic")));
    m_participant->enablePlayEnterTone(readFlag(text("Settings/PlayEnterTone")));
    m_participant->enablePlayExitTone(readFlag(text("Settings/PlayExitTone")));

    // Accessibility.
    settings.beginGroup(QStringLiteral("Common"));
    if (has("SpeechExcitation"))
        m_accessibility->turnOnSpeechExcitation(readFlag(text("SpeechExcitation")));
    if (has("MultiStream"))
        m_accessibility->enableMultiCameras(readFlag(text("MultiStream")));
    if (has("ShowMeetingTime"))
        m_accessibility->enableShowMyMeetingElapseTime(readFlag(text("ShowMeetingTime")));
    settings.endGroup();

    // General.
    settings.beginGroup(QStringLiteral("Common"));
    // The general options use Qt's own conversion, which is wider than readFlag: an empty text,
    // "0" and "false" in any letter case are false, and other text is true. So "true" or "-1"
    // switches an option on here but not through readFlag.
    auto boolean = [&](const char* key) { return settings.value(QLatin1String(key)).toBool(); };
    m_general->enableAutoFullScreenVideoWhenViewShare(boolean("AutoFullScreenWhenViewShare"));
    // The border is on unless the file says otherwise, while a missing AutoFullScreenWhenViewShare
    // or DualMonitors counts as off.
    m_general->enableGreenBorderWhenShare(has("EnableGreenBorderWhenShare") ? boolean("EnableGreenBorderWhenShare")
                                                                            : true);
    if (has("EnableShareApplication"))
        m_general->enableShareApplication(boolean("EnableShareApplication"));
    m_general->enableDualScreenMode(boolean("DualMonitors"));
    if (has("DirectXCapture"))
        m_general->enableDirectXCapture(boolean("DirectXCapture"));
    if (has("TurnOffAeroEffect"))
        m_general->turnOffAeroModeInSharing(boolean("TurnOffAeroEffect"));
    if (has("MouseCapture"))
        m_general->enableMouseCaptureWhenShare(boolean("MouseCapture"));
    // Text that is not a number becomes 0 and is passed on as 0; only a missing key keeps the
    // context's initial rate.
    if (has("ScreenCaptureFps"))
        m_general->setScreenCaptureFps(settings.value(QStringLiteral("ScreenCaptureFps")).toInt());
    if (has("LayerWindows"))
        m_general->enableLayeredWindowsCapture(boolean("LayerWindows"));
    // saveConfig writes the key with this same spelling. Changing it on one side, or for files
    // already written, would lose the stored choice.
    if (has("EnbaleLog"))
        m_general->enableLogOutput(boolean("EnbaleLog"));
    if (has("LiveMusic"))
        m_general->setLiveBackgroundMusic(text("LiveMusic").toStdWString().c_str());
    settings.endGroup();

    // A missing key sets an empty domain. saveConfig does not write this key, so its value in the
    // file is left as it was.
    m_chat->setChatDomain(text("Chat/domain").toStdWString());
    qInfo().noquote() << "loadConfig" << ",loadConfig end.";
}

// Sets only the keys listed below; QSettings keeps other entries already in the file, such as
// CameraBg/image.
void CSettingServiceImpl::saveConfig()
{
    // Without a loaded path nothing is written: another file must never be touched.
    if (m_configPath.empty())
        return;
    QSettings settings(QDir::cleanPath(QString::fromStdString(m_configPath)), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Device/recording"), QString::fromStdWString(m_audio->selectedMic()));
    settings.setValue(QStringLiteral("Device/playback"), QString::fromStdWString(m_audio->selectedSpeaker()));
    settings.setValue(QStringLiteral("Device/camera"), QString::fromStdWString(m_video->selectedCamera()));

    settings.beginGroup(QStringLiteral("Record"));
    // Written for the record only: loadConfig computes the folder anew and does not read this key.
    settings.setValue(QStringLiteral("RecordPath"), QString::fromWCharArray(m_recording->getRecordPath()));
    settings.setValue(QStringLiteral("CloudRecord"), num(0));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Audio"));
    settings.setValue(QStringLiteral("AutoConnectAudioDevice"), num(m_audio->isAutoJoinAudioEnabled()));
    settings.setValue(QStringLiteral("ConnectSpeaker"), num(m_audio->isJoinWithComputerAudioEnabled()));
    settings.setValue(QStringLiteral("AutoMuteSelfWhenJoin"), num(m_audio->isAutoMuteSelfWhenJoinEnabled()));
    settings.setValue(QStringLiteral("AutoAdjustMic"), num(m_audio->isAutoAdjustMicEnabled()));
    settings.setValue(QStringLiteral("HoldSpaceToSpeak"), num(m_audio->isHoldSpaceKeyToSpeakEnabled()));
    settings.setValue(QStringLiteral("SuppressBGNoise"), num(m_audio->getSuppressBackgroundNoiseLevel()));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Settings"));
    // Both switches are derived from the one quality value, so at most one is 1. Quality 2 is
    // stored as HDVideo 0, FHDVideo 1 and DefaultRes 2; loading restores it from DefaultRes, as
    // FHDVideo is not read there.
    settings.setValue(QStringLiteral("HDVideo"), num(m_video->isHDVideoEnabled()));
    settings.setValue(QStringLiteral("FHDVideo"), num(m_video->isFHDVideoEnabled()));
    // An unset quality is not written, so on the next start the key can still be absent and
    // setDefaultResolution can still apply.
    if (m_video->videoQuality() != -1)
        settings.setValue(QStringLiteral("DefaultRes"), num(m_video->videoQuality()));
    settings.setValue(QStringLiteral("VideoMirrorEffect"), num(m_video->isVideoMirrorEffectEnabled()));
    settings.setValue(QStringLiteral("CloseVideo"), num(m_video->isAutoTurnOffVideoWhenJoinMeetingEnabled()));
    settings.setValue(QStringLiteral("BeautyEffect"), num(m_video->isFaceBeautyEffectEnabled()));
    settings.setValue(QStringLiteral("MuteOtherMic"), num(m_participant->isMuteOtherMicEnabled()));
    settings.setValue(QStringLiteral("PlayEnterTone"), num(m_participant->isPlayEnterToneEnabled()));
    settings.setValue(QStringLiteral("PlayExitTone"), num(m_participant->isPlayExitToneEnabled()));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Common"));
    settings.setValue(QStringLiteral("SpeechExcitation"), num(m_accessibility->isSpeechExcitationTurnOn()));
    settings.setValue(QStringLiteral("MultiStream"), num(m_accessibility->isMultiCamerasEnabled()));
    settings.setValue(QStringLiteral("ShowMeetingTime"), num(m_accessibility->isShowMyMeetingElapseTimeEnabled()));
    settings.setValue(QStringLiteral("AutoFullScreenWhenViewShare"),
                      num(m_general->isAutoFullScreenVideoWhenViewShareEnabled()));
    settings.setValue(QStringLiteral("EnableGreenBorderWhenShare"), num(m_general->isGreenBorderEnabledWhenShare()));
    settings.setValue(QStringLiteral("EnableShareApplication"), num(m_general->isApplicationShareEnabled()));
    settings.setValue(QStringLiteral("DirectXCapture"), num(m_general->isDirectXCaptureEnabled()));
    settings.setValue(QStringLiteral("DualMonitors"), num(m_general->isDualScreenModeEnabled()));
    settings.setValue(QStringLiteral("TurnOffAeroEffect"), num(m_general->isAeroModeInSharingTurnOff()));
    settings.setValue(QStringLiteral("MouseCapture"), num(m_general->isMouseCaptureEnabledWhenShare()));
    settings.setValue(QStringLiteral("ScreenCaptureFps"), num(m_general->getScreenCaptureFps()));
    settings.setValue(QStringLiteral("LayerWindows"), num(m_general->isLayeredWindowsCaptureEnabled()));
    settings.setValue(QStringLiteral("EnbaleLog"), num(m_general->isLogOutputEnabled()));
    settings.setValue(QStringLiteral("LiveMusic"), QString::fromWCharArray(m_general->getLiveBackgroundMusic()));
    settings.endGroup();
    // Writes the pending values to the file now and merges in changes that others have made to it
    // meanwhile.
    settings.sync();
}

}  // namespace ZUVSDK
