/*
 * Answers the menus' questions and carries out their commands by passing them to the conference
 * manager, the setting service and the UI hubs. SDK records are copied into plain Qt values on the
 * way out, and Qt strings are converted to wide or UTF-8 text on the way in. Services are looked
 * up anew at each call, and where a lookup is checked for null, a missing service yields a
 * default, an empty optional or no action. menuState() and tools() gather many such answers into
 * one snapshot for a menu being built.
 */
#include "MenuRoad.h"

#include <QGuiApplication>
#include <QWidget>
#include <zuvsdk/IAudioSettingContext.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/IVideoSettingContext.h>

#include "AppConfig.h"
#include "AppData.h"
#include "AdmissionService.h"
#include "ChatHub.h"
#include "ConferenceManager.h"
#include "LocalRecordService.h"
#include "RosterRegistry.h"
#include "analytics/SensorsDataInMeeting.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/HeapModal.h"
#include "dialogs/RosterKickDialog.h"
#include "hubs/ApplyJoinService.h"
#include "hubs/BreakoutHelper.h"
#include "hubs/ChatService.h"
#include "hubs/RecordService.h"
#include "hubs/PluginMgr.h"
#include "hubs/ToolPanelHub.h"
#include "MenuLinks.h"
#include "SkinManager.h"
#include "util/Singleton.h"

namespace {

// Null text becomes a null QString, so callers can pass on whatever a getter returns.
QString text(const wchar_t* value)
{
    return value ? QString::fromWCharArray(value) : QString();
}

// Copies the values, so a menu can keep the result without holding on to the SDK's record. `p`
// must not be null; user() and self() check it first.
MenuUser toUser(ZUVSDK::IParticipantInfo* p)
{
    MenuUser u;
    u.id = text(p->getUserId());
    u.name = text(p->getUserName());
    u.host = p->isHost();
    u.self = p->isMyself();
    u.audioMuted = p->isAudioMuted();
    u.videoOn = p->isVideoOn();
    u.handUp = p->isHandUp();
    u.sip = p->isSipUser();
    u.onStage = p->isOnStage();
    u.authorized = p->isAuthorized();
    u.reward = p->getReward();
    return u;
}

// Serves speakers, microphones and cameras alike, as it needs just the three getters of an entry.
// A null list gives an empty one and null entries are skipped, so the result can be shorter than
// count().
template <typename Info>
QList<MenuDevice> devices(ZUVSDK::IList<Info*>* list)
{
    QList<MenuDevice> out;
    for (int i = 0; list && i < list->count(); ++i)
        if (Info* d = list->item(i)) out.append({text(d->getDeviceId()), text(d->getDeviceName()), d->isSelected()});
    return out;
}

// Has no fields, so nothing goes stale between calls and two instances behave alike.
class ConferenceMenuRoad : public MenuRoad {
public:
    ConferenceManager* cm() { return ConferenceManager::getInstance(); }
    ZUVSDK::IAudioSettingContext* audio()
    {
        // Callers have to check the result: it is null when the service is missing as well as when
        // the service has no audio settings.
        ZUVSDK::ISettingService* s = cm()->settingService();
        return s ? s->getAudioSettings() : nullptr;
    }
    ZUVSDK::IVideoSettingContext* video()
    {
        ZUVSDK::ISettingService* s = cm()->settingService();
        return s ? s->getVideoSettings() : nullptr;
    }

    std::optional<MenuUser> user(const QString& userId) override
    {
        // An id that matches no participant gives an empty optional, which callers must tell apart
        // from a user with default values.
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(userId.toStdWString());
        if (!p) return std::nullopt;
        return toUser(p);
    }
    std::optional<MenuUser> self() override
    {
        ZUVSDK::IParticipantInfo* p = cm()->getMyselfInfo();
        if (!p) return std::nullopt;
        return toUser(p);
    }
    int roomMode() override { return cm()->roomMode(); }
    bool isMeHost() override { return cm()->isMeHost(); }
    bool isMeetingStageEnabled() override { return cm()->isMeetingStageEnabled(); }
    bool isBrushEnabledWithAuthorize() override { return cm()->isBrushEnabledWithAuthorize(); }
    bool canFullscreenProjector() override { return cm()->canFullscreenProjector(); }
    bool isMeetingModuleValid(int module) override { return cm()->isMeetingModuleValid(module); }
    bool isMultiCamerasEnabled() override { return cm()->isMultiCamerasEnabled(); }
    bool isHowlingDetectorEnabled() override { return cm()->isHowlingDetectorEnabled(); }
    // The skin names the picture of each key; an empty key has none.
    QString iconPath(const QString& key) override
    {
        return key.isEmpty() ? QString() : SkinManager::Instance()->GetSkin()->GetIcon(key);
    }

    std::optional<QList<MenuDevice>> speakers() override
    {
        // An empty optional means there are no audio settings to ask; settings that hold no
        // speakers give an empty list instead.
        if (!audio()) return std::nullopt;
        return devices(audio()->getSpeakerList());
    }
    std::optional<QList<MenuDevice>> microphones() override
    {
        if (!audio()) return std::nullopt;
        return devices(audio()->getMicList());
    }
    std::optional<QList<MenuDevice>> cameras() override
    {
        ZUVSDK::IVideoSettingContext* v = video();
        if (!v) return std::nullopt;
        // The list is shared under this mutex, so it is held until every entry has been copied;
        // the returned copy can then be read without it. The mutex itself is optional, and without
        // one the list is read unlocked.
        std::mutex* lock = v->getCameraListMutex();
        if (lock) lock->lock();
        QList<MenuDevice> out = devices(v->getCameraList());
        if (lock) lock->unlock();
        return out;
    }

    void controlUserDevice(const QString& userId, int type, bool mute) override
    {
        cm()->controlUserDevice(userId.toStdWString(), type, mute);
    }
    void raiseUserHand(const QString& userId, bool raise) override { cm()->raiseUserHand(userId.toStdWString(), raise); }
    void kickout(QWidget* parent, const QString& userId) override
    {
        auto* dialog = new RosterKickDialog(parent);
        // The callback below reads the dialog's choice, so closing must not delete the dialog by
        // itself.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        cm()->outputLog(2, QStringLiteral("[%1]:popup dialog[roster kickout].").arg(QStringLiteral("onMoreMenuClicked")));
        bool permanent = false;
        // The choice is copied out through the callback because the dialog is not touched after
        // this call. Any result but 1 leaves the user in the meeting. With 1, kickoutUser gets 1
        // for a permanent removal and 0 for a plain one.
        if (execHeapModal(dialog, [&](RosterKickDialog& d) { permanent = d.kickForever; }) == 1)
            cm()->kickoutUser(permanent ? 1 : 0, userId.toStdWString());
    }
    bool hasModalWindow() override { return QGuiApplication::modalWindow() != nullptr; }
    bool shouldStopLiveBeforeSetHost() override { return cm()->shouldStopLiveBeforeSetHost(); }
    bool isInLiving() override { return cm()->isInLiving(); }
    bool askStopLive() override
    {
        cm()->outputLog(2, QStringLiteral("[%1]:popup dialog[stop live].").arg(QStringLiteral("makeNewHost")));
        // Blocks until the box is answered. Just the result 1 counts as consent, so any other way
        // of ending it reads as a refusal.
        return CustomMessageBoxEx(Singleton<AppData>::instance()->mainWindow(), QStringLiteral("stop_live_check"),
                                  QObject::tr("hint"), QObject::tr("Are you sure to stop the live?"),
                                  QObject::tr("Yes"), QObject::tr("No"), QMessageBox::NoIcon, 400, 200, true,
                                  Qt::RightToLeft) == 1;
    }
    void stopLive() override { cm()->stopLive(); }
    void changeHost(const QString& userId) override { cm()->changeHost(userId.toStdWString()); }
    void authorize(const QString& userId, bool authorized) override { cm()->authorize(userId, authorized); }
    void reward(const QString& userId, int value) override { cm()->reward(userId, value); }
    void downstage(const QString& userId) override { cm()->downstage(userId, false); }
    void downstageAll() override { cm()->downstageAll(); }
    void muteUserChat(const QString& userId, bool mute) override
    {
        if (mute)
            cm()->muteUserChat(userId, QString());
        else
            cm()->unmuteUserChat(userId, QString());
    }
    void setLocalRecordPrivilege(int privilege) override { cm()->setLocalRecordPrivilege(privilege); }
    void recordCommand(int id) override
    {
        // The cast gives null both for a missing service and for one of another class; the command
        // is then dropped silently.
        auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance());
        if (!record) return;
        switch (id) {
            case 16:
                // Pausing depends on the check's answer, while resuming and completing go straight
                // through.
                if (record->beforeStopLocalRecord()) record->pauseRecord();
                break;
            case 17:
                record->resumeRecord();
                break;
            case 18:
                // The host ends a cloud recording, anybody their own local one.
                record->stopRecord();
                break;
            case 19:
            case 20:
                // Both local kinds share one check and differ in the flag alone: id 19 passes true
                // for a single stream, id 20 false for multiple streams.
                if (record->beforeLocalRecord()) record->startLocalRecord(id == 19);
                break;
            case 21:
                // A participant who is not host asks the host instead.
                if (record->beforeCloudRecord(Singleton<AppData>::instance()->mainWindow())) record->startCloudRecord();
                break;
            default:
                break;
        }
    }
    void setLiveWithBoard(bool withBoard) override
    {
        // Stored before the live check, so a choice made while no live runs is kept and
        // menuState() reports it at the next opening. The running live is changed only when there
        // is one.
        Singleton<AppData>::instance()->liveWithBoard = withBoard;
        if (!cm()->isInLiving()) return;
        if (withBoard)
            cm()->updateLiveStreamStatus(true);
        else
            cm()->stopCustomizedShare();
    }
    void resetAllFreeLayoutVideos() override
    {
        if (auto* roster = dynamic_cast<RosterRegistry*>(RosterService::getInstance())) roster->resetAllFreeLayoutVideos();
    }
    void showUserSelector() override
    {
        // With no tool panel the request ends as a log line and the caller is not told, unlike
        // openTool(), which returns false.
        if (ToolPanelHub* panel = ToolPanelHub::getInstance())
            panel->showUserSelector();
        else
            cm()->outputLog(3, QStringLiteral("[%1]:no tool panel.").arg(QStringLiteral("showUserSelector")));
    }
    // The number is cast unchecked, so callers must pass a value of ZUVSDK::DisplayMode.
    void switchDisplayMode(int mode) override { cm()->switchDisplayMode(static_cast<ZUVSDK::DisplayMode>(mode)); }
    void invitationAnalytics(const QString& type) override
    {
        SensorsDataInMeeting::addEventValue("com_meeting_invite", std::string(), "type", type.toStdString());
    }
    void clearChatBadge() override
    {
        if (auto* hub = dynamic_cast<ChatHub*>(ChatService::getInstance())) hub->updateUnreadBadge(QString());
    }

    // The bytes made by toUtf8() live until the end of the statement, so here and in the two
    // setters below the pointer is valid for the length of the call only.
    void setVideoDevice(const QString& deviceId) override { cm()->setVideoDevice(100, deviceId.toUtf8().constData()); }
    void setPlaybackDevice(const QString& deviceId) override { cm()->setPlaybackDevice(deviceId.toUtf8().constData()); }
    void setRecordingDevice(const QString& deviceId) override { cm()->setRecordingDevice(deviceId.toUtf8().constData()); }
    void startMultiCameras(const QString& deviceId) override { cm()->startMultiCameras(deviceId.toStdWString(), nullptr); }
    void stopMultiCameras(const QString& deviceId) override { cm()->stopMultiCameras(deviceId.toStdWString()); }
    void muteLocalMicrophone(bool mute) override { cm()->muteLocalMicrophone(mute, false); }
    // Both states are read before either is changed, so the result tells what was on beforehand.
    // With beauty on and replacement off it switches beauty off, leaves the stored background
    // image alone and returns true. Missing video settings count as nothing turned off.
    bool turnOffCameraEffects() override
    {
        ZUVSDK::IVideoSettingContext* v = video();
        if (!v) return false;
        const bool beauty = v->isFaceBeautyEffectEnabled(), replace = v->isFaceReplaceEffectEnabled();
        if (beauty) v->enableFaceBeautyEffect(false, false);
        if (replace) {
            v->enableFaceReplaceEffect(false, "", false);
            Singleton<AppConfig>::instance()->setCameraBgImage(QString());
        }
        return beauty || replace;
    }
    void deviceAnalytics(const QString& event, const QString& deviceId, const QString& position, int status) override
    {
        // A negative status means the event has none and is sent with device and position alone; 0
        // is a real status and goes along as a third value.
        if (status < 0)
            SensorsDataInMeeting::addEventValue2(event.toStdString(), "device_id", deviceId.toStdString(), "position",
                                                 position.toStdString());
        else
            SensorsDataInMeeting::addEventValue3(event.toStdString(), "device_id", deviceId.toStdString(), "position",
                                                 position.toStdString(), "status", status);
    }
    void log(int level, const QString& text) override { cm()->outputLog(level, text); }

    // Builds a new snapshot at each call. Fields whose service is missing keep the defaults of
    // MenuState, so a menu can read all of them without checking for services itself.
    MenuState menuState() override
    {
        MenuState st;
        AppData* appData = Singleton<AppData>::instance();
        st.pluginMode = cm()->IsMeetingPluginEnabled();
        st.selfSharing = cm()->isSelfSharing();
        st.multiRoomSupported = cm()->supportMultiRoomMode();
        st.dualScreen = cm()->isDualScreenEnabled();
        QWidget* main = appData->mainWindow();
        // No main window counts as not full screen.
        st.mainFullScreen = main && main->windowState() == Qt::WindowFullScreen;
        BreakoutHelper* breakout = BreakoutHelper::getInstance();
        st.inBreakout = breakout && breakout->isInBreakoutRoom();
        st.localRecordEnabled = cm()->isLocalRecordEnabled();
        st.cloudRecordEnabled = cm()->isCloudRecordEnabled();
        // Without this service the state reads as no cloud recording, not paused and local status
        // 1, which stands for not recording.
        if (auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance())) {
            st.cloudRecording = record->isCloudRecording();
            st.recordPaused = record->isPaused;
            st.localRecordStatus = record->localRecordStatus.load();
        }
        st.recordPrivilege = cm()->getLocalRecordPrivilege();
        st.invitationEnabled = cm()->isInvitationEnabled();
        // The share toolbar's notes entry opens the note tool, so it shows only where one is configured.
        if (PluginMgr* tools = PluginMgr::getInstance())
            st.noteTool = tools->customPluginConfigs().contains(QStringLiteral("note_id"));
        st.avCallEnabled = Singleton<AppConfig>::instance()->isAvCallEnabled();
        st.canShowLiveControl = cm()->canShowLiveControl();
        st.canStartLive = cm()->canStartLive();
        st.living = cm()->isInLiving();
        st.liveWithBoard = appData->liveWithBoard;
        // The badge texts come from the concrete hubs rather than their interfaces, hence the
        // casts; a failed one leaves the badge empty.
        if (auto* admission = dynamic_cast<AdmissionService*>(ApplyJoinService::getInstance()))
            st.admissionBadge = admission->badgeText();
        if (auto* chat = dynamic_cast<ChatHub*>(ChatService::getInstance())) st.chatBadge = chat->unreadBadge;
        st.feedbackUrl = cm()->getFeedbackUrl();
        st.canFeedback = cm()->canFeedback();
        return st;
    }
    ToolRegistry tools() override
    {
        // The tool host installs the registry; until then there are no tools.
        ToolRegistry registry;
        // The switch and the icons folder are filled in even without a plug-in manager; only the
        // two maps then stay empty.
        registry.toolBoxEnabled = cm()->isToolBoxEnabled();
        if (PluginMgr* tools = PluginMgr::getInstance()) {
            registry.plugins = tools->pluginConfigs();
            registry.customs = tools->customPluginConfigs();
        }
        registry.iconsFolder = toolIconsFolder();
        return registry;
    }
    bool openTool(const QString& toolId) override
    {
        ToolPanelHub* panel = ToolPanelHub::getInstance();
        if (!panel) {
            cm()->outputLog(3, QStringLiteral("[%1]:no tool panel for %2.").arg(QStringLiteral("openTool"), toolId));
            return false;
        }
        // A tool chosen from a menu opens in a window of its own.
        panel->openToolWidget(toolId, nullptr, true);
        // True says the panel was given the request; whether the tool's window came up is not
        // checked.
        return true;
    }
};

}  // namespace

// The class is local to this file, so this is how other code obtains one, knowing it as a MenuRoad
// alone. Each call makes a new object.
std::shared_ptr<MenuRoad> makeDefaultMenuRoad()
{
    return std::make_shared<ConferenceMenuRoad>();
}
