/*
 * Adapts the classroom UI's service interface to the meeting's singletons, so the UI depends on
 * one object that can be swapped. Queries and commands are forwarded when called, while signals
 * from the recording, roster, admission, live and menu objects are passed on as signals of this
 * one object. SDK strings and participants are copied into plain values, with an empty optional
 * where the SDK has nothing. Callers get the object from instance(), which prefers an installed
 * implementation and otherwise builds the default on first use.
 */
#include "ClassroomServices.h"

#include <mutex>

#include <QPointer>

#include "AdmissionService.h"
#include "AppConfig.h"
#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "ChatHub.h"
#include "ConferenceManager.h"
#include "LocalRecordService.h"
#include "MeetingMenuManager.h"
#include "MenuManagerMac.h"
#include "RosterRegistry.h"
#include "analytics/SensorsDataInMeeting.h"
#include "BrushPanels.h"
#include "bridge/ClassroomToolPanel.h"
#include "QBrushHelper.h"
#include "dialogs/CustomMessageBox.h"
#include "hubs/MenuManager.h"
#include "hubs/QMeetingService.h"
#include "hubs/ToastManager.h"
#include "util/MacWidgetHelper.h"
#include "util/Singleton.h"

namespace {

// Borrowed, never deleted here: whoever installs an object must keep it alive and uninstall it
// before destroying it.
ClassroomServices* g_installed = nullptr;
// Board and panel belong to other code; the guarded pointers read as null after either is
// destroyed, so no one has to unregister them.
QPointer<QBrushHelper> g_board;
QPointer<ClassroomToolPanel> g_toolPanel;

// Copies the characters, so the result stays valid after the SDK reuses its buffer. A null pointer
// gives a null QString instead of a crash.
QString wide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// Needs a non-null pointer; both callers test first. The result is a snapshot, so a participant
// who mutes afterwards still has the old audioMuted in it.
ClassroomParticipant toParticipant(ZUVSDK::IParticipantInfo* p)
{
    ClassroomParticipant r;
    r.myself = p->isMyself();
    r.host = p->isHost();
    r.audioMuted = p->isAudioMuted();
    r.authorized = p->isAuthorized();
    r.reward = p->getReward();
    r.networkQuality = p->getNetworkQuality();
    return r;
}

class DefaultClassroomServices : public ClassroomServices {
public:
    // Signals are connected directly to signals, so arguments pass through with no code in
    // between. With this object as the receiver, Qt drops the connections when it is destroyed.
    DefaultClassroomServices()
    {
        LocalRecordService* rec = LocalRecordService::instance();
        // Cloud and own local recording feed the same signal, so a listener can't tell which one
        // changed and has to query both states again.
        connect(rec, &LocalRecordService::sig_cloudRecordStatus, this,
                &ClassroomServices::recordStatusChanged);
        connect(rec, &LocalRecordService::sig_selfLocalRecordStatus, this,
                &ClassroomServices::recordStatusChanged);
        connect(rec, &LocalRecordService::sig_recordPrivilegeChanged, this,
                &ClassroomServices::recordPrivilegeChanged);
        connect(RosterRegistry::instance(), &RosterRegistry::sig_onStageStatusChanged, this,
                &ClassroomServices::stageStatusChanged);
        connect(AdmissionService::instance(), &AdmissionService::sig_updateBadge, this,
                &ClassroomServices::applyJoinBadgeChanged);
        // Tried only once, here: the meeting service must exist before this object is built for
        // live status to be forwarded.
        if (QMeetingService* m = QMeetingService::getInstance())
            connect(m, &QMeetingService::liveStatusChanged, this, &ClassroomServices::liveStatusChanged);
        // The live menu's start and stop entries act as the bar's Live button.
        connect(Singleton<MeetingMenuManager>::instance(), &MeetingMenuManager::sigLiveMenuClicked, this,
                &ClassroomServices::liveMenuClicked);
    }

    // Looked up on every call instead of cached. The result is used unchecked, so the manager must
    // exist before any forwarding method runs.
    ConferenceManager* cm() { return ConferenceManager::getInstance(); }

    void log(int level, const QString& text) override { cm()->outputLog(level, text); }
    QString configFilePath() override { return cm()->configFilePath(); }
    int roomMode() override { return cm()->roomMode(); }
    bool isMeHost() override { return cm()->isMeHost(); }
    bool isMySelf(const QString& id) override { return cm()->isMySelf(id); }
    QString selfUserId() override { return cm()->selfUserId(); }
    bool isHost(const QString& id) override { return cm()->isHost(id.toStdWString()); }
    int participantsCount() override { return cm()->getParticipantsCount(); }
    int hostCount() override { return cm()->getMeetingHostCount(); }
    bool isLocalOnStage() override { return cm()->isLocalOnStage(); }
    bool isModuleValid(int module) override { return cm()->isMeetingModuleValid(module); }
    bool isLocalRecordEnabled() override { return cm()->isLocalRecordEnabled(); }
    bool isCloudRecordEnabled() override { return cm()->isCloudRecordEnabled(); }
    bool canShowLiveControl() override { return cm()->canShowLiveControl(); }
    bool canStartLive() override { return cm()->canStartLive(); }
    bool isOpenLive() override { return cm()->isOpenLive(); }
    bool isInvitationEnabled() override { return cm()->isInvitationEnabled(); }
    bool isBrushEnabledWithAuthorize() override { return cm()->isBrushEnabledWithAuthorize(); }
    bool isMeetingStageEnabled() override { return cm()->isMeetingStageEnabled(); }

    // An empty optional means there is no meeting info at all, which differs from a record whose
    // strings are blank.
    std::optional<ClassroomMeetingRecord> meetingRecord() override
    {
        ZUVSDK::IMeetingInfo* m = cm()->getMeetingInfo();
        if (!m) return std::nullopt;
        ClassroomMeetingRecord r;
        r.conferenceId = wide(m->getConferenceId());
        r.name = wide(m->getName());
        r.attendeeKey = wide(m->getAttendeeKey());
        r.creator = wide(m->getUserName());
        r.joinUrl = wide(m->getJoinUrl());
        r.telNumber = wide(m->getTelAddConference());
        r.inviteCode = wide(m->getInviteCode());
        r.liveUrl = wide(m->getLiveUrl());
        r.livePassword = wide(m->getLivePassword());
        // The argument selects the format: 0 fills the plain text, 1 the HTML.
        r.invitePlain = wide(m->getInviteContent(0));
        r.inviteHtml = wide(m->getInviteContent(1));
        r.attendee = m->isAttendee();
        return r;
    }
    std::optional<ClassroomParticipant> participant(const QString& id) override
    {
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(id.toStdWString());
        // The explicit std::optional is needed because a bare participant and std::nullopt have no
        // common type for the conditional operator.
        return p ? std::optional(toParticipant(p)) : std::nullopt;
    }
    std::optional<ClassroomParticipant> myself() override
    {
        ZUVSDK::IParticipantInfo* p = cm()->getMyselfInfo();
        return p ? std::optional(toParticipant(p)) : std::nullopt;
    }
    // Returns an empty list when settings, video context or camera list are missing, just as when
    // no camera is selected; callers can't tell these apart.
    QStringList selectedCameraIds() override
    {
        QStringList ids;
        ZUVSDK::ISettingService* s = cm()->settingService();
        ZUVSDK::IVideoSettingContext* v = s ? s->getVideoSettings() : nullptr;
        if (!v) return ids;
        // Asking for the list refills it; a camera change on the SDK's thread walks and refills it
        // under this lock too.
        std::mutex* lock = v->getCameraListMutex();
        // Starts without a lock because the SDK may offer no mutex. Once taken, the lock is held
        // until return, covering both the refill and the walk. std::mutex is not recursive, so
        // calling this on a thread that already holds it would deadlock.
        std::unique_lock<std::mutex> guard;
        if (lock) guard = std::unique_lock<std::mutex>(*lock);
        ZUVSDK::IList<ZUVSDK::ICameraInfo*>* list = v->getCameraList();
        if (!list) return ids;
        // Null entries are skipped and list order is kept: with three cameras of which the second
        // and third are selected, the result is those two ids in that order. The ids are copied
        // while the lock is held.
        for (int i = 0; i < list->count(); ++i)
            if (ZUVSDK::ICameraInfo* c = list->item(i); c && c->isSelected()) ids << wide(c->getDeviceId());
        return ids;
    }

    int muteLocalMicrophone(bool mute) override { return cm()->muteLocalMicrophone(mute, false); }
    int muteLocalVideo(bool mute) override { return cm()->muteLocalVideo(mute); }
    void raiseUserHand(const QString& id, bool up) override { cm()->raiseUserHand(id.toStdWString(), up); }
    void controlUserDevice(const QString& id, int device, bool mute) override
    {
        cm()->controlUserDevice(id.toStdWString(), device, mute);
    }
    bool authorize(const QString& id, bool grant) override { return cm()->authorize(id, grant); }
    bool downstage(const QString& id, bool onStage) override { return cm()->downstage(id, onStage); }
    bool downstageAll() override { return cm()->downstageAll(); }
    bool reward(const QString& id, int count) override { return cm()->reward(id, count); }
    // The cast checks nothing, so op must already be a valid BREAKOUT_ROOM_OPERATION value.
    void inviteBreakoutRoom(int op) override
    {
        cm()->inviteBreakoutRoom(static_cast<ZUVSDK::BREAKOUT_ROOM_OPERATION>(op));
    }

    BreakoutCoordinator* bo() { return BreakoutCoordinator::instance(); }
    // Each breakout flag is loaded separately, so two calls in a row may reflect different
    // moments.
    bool breakoutToolEnabled() override { return bo()->enabled.load(); }
    bool inBreakoutRoom() override { return bo()->isInBreakoutRoom(); }
    int breakoutRoomId() override { return bo()->currentRoomId(); }
    bool breakoutFreeChoice() override { return bo()->freeChoice.load(); }
    bool breakoutCanGoMain() override { return bo()->goMain.load(); }
    int discussionStatus() override { return bo()->discussionStatus.load(); }
    void showBreakoutRoomDialog() override { emit bo()->SgnShowBreakoutRoomDlg(); }
    // Stricter than isVisible(): the visible region is also empty when the dialog is shown but has
    // no area left to paint.
    bool breakoutDialogVisible() override
    {
        QWidget* dlg = GetMessageBoxPtr(QStringLiteral("BreakoutRoomDlg"));
        return dlg && !dlg->visibleRegion().isEmpty();
    }

    int localRecordStatus() override { return LocalRecordService::instance()->localRecordStatus.load(); }
    bool cloudRecording() override { return LocalRecordService::instance()->isCloudRecording(); }
    // "Complete" ends what the bar shows running: the host's cloud recording too, not only ours.
    void stopRecord() override
    {
        LocalRecordService::instance();  // the recording hub, unless one is installed
        if (RecordService* record = RecordService::getInstance()) record->stopRecord();
    }
    // Addresses the local service itself, so unlike stopRecord() it does not go through an
    // installed recording hub.
    void stopLocalRecord(bool userAction) override
    {
        LocalRecordService::instance()->stopLocalRecord(userAction);
    }

    // Three answers: empty for an unknown student, otherwise true or false for the hand. Testing
    // the optional itself asks only whether the student was found; the value must be read to learn
    // whether the hand is up.
    std::optional<bool> handRaised(const QString& id) override
    {
        QSharedPointer<StudentInfo> s = RosterRegistry::instance()->getStudentByRtcUid(id);
        return s ? std::optional(s->handUp) : std::nullopt;
    }
    void resetAllFreeLayoutVideos() override
    {
        emit RosterRegistry::instance()->sig_resetAllFreeLayoutVideos();
    }
    void clearChatBadge() override { ChatHub::instance()->updateUnreadBadge(QString()); }

    void setMultiCameraStatus(bool on) override
    {
        if (MenuManager* m = MenuManager::getInstance()) m->setMultiCameraStatus(on);
    }
    // The meeting window's menus; each reports its showing and hiding to the bar.
    void showInviteMenu(QWidget* bar, QToolButton* button, QPoint globalPos) override
    {
        Singleton<MeetingMenuManager>::instance()->showInviteMenu(bar, button, globalPos, Qt::AlignTop);
    }
    void showLiveMenu(QWidget* bar, QToolButton* button, QPoint globalPos) override
    {
        Singleton<MeetingMenuManager>::instance()->showLiveMenu(bar, button, globalPos, Qt::AlignTop);
    }
    // The menu manager lives only for this call, so nothing can be remembered in it from one menu
    // to the next. There is no default case: a menu value without its own case shows nothing.
    void showNativeMenu(NativeMenu menu, QWidget* bar, QPoint pos) override
    {
        MenuManagerMac menus;
        switch (menu) {
            case AudioMenu:
                menus.showAudioSelect(bar, pos);
                break;
            case VideoMenu:
                menus.showVideoSelect(bar, pos);
                break;
            case LocalPermissionMenu:
                menus.showLocalPermissionSelect(bar, pos);
                break;
            case RecordMenu:
                menus.showRecordSelect(bar, pos);
                break;
            case BottomMoreMenu:
                menus.showBottomMoreMenu(bar, pos);
                break;
        }
    }
    // Goes to the Mac widget helper, not to ConferenceManager as this class's own muteLocalVideo()
    // does.
    void clearNativeCameraList() override { MacWidgetHelper::muteLocalVideo(); }
    void showToast(int type, const QString& text, int icon) override
    {
        ToastManager* t = ToastManager::getInstance();
        if (!t) return;
        // Only type 0 with icon 1 takes the overload that receives the icon. Any other pair drops
        // it: type 0 with icon 2 shows a type 0 toast and the 2 is lost.
        if (type == 0 && icon == 1)
            t->showToast(text, nullptr, icon, Qt::AlignBottom);
        else
            t->showToast(type, text, QPoint(0, 0), Qt::AlignBottom);
    }
    bool hasNewFeatureTools() override { return !Singleton<AppData>::instance()->newFeatureTools.isEmpty(); }

    void addEvent(const std::string& event) override { SensorsDataInMeeting::addEvent(event); }
    void addEventValue(const std::string& event, const std::string& uid, const std::string& key,
                       const std::string& value) override
    {
        SensorsDataInMeeting::addEventValue(event, uid, key, value);
    }
    void addEventValue3(const std::string& event, const std::string& key1, const std::string& value1,
                        const std::string& key2, const std::string& value2, const std::string& key3,
                        int value3) override
    {
        SensorsDataInMeeting::addEventValue3(event, key1, value1, key2, value2, key3, value3);
    }

    // The ClassroomHost qualifier is required here and in toolPanel(): the bare name would call
    // the override itself without end.
    QBrushHelper* meetingBoard() override { return ClassroomHost::meetingBoard(); }
    ClassroomToolPanel* toolPanel() override { return ClassroomHost::toolPanel(); }
    bool confirmBoardClear(QWidget* parent) override
    {
        // Owned here, but it goes with its parent should the meeting window close meanwhile.
        QPointer<BrushClearPromptDlg> dlg(new BrushClearPromptDlg(parent));
        // Closing must not delete the dialog, since it is deleted by hand below once exec() has
        // returned.
        dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        // exec() runs a nested event loop, during which the parent can be destroyed and take the
        // dialog with it. The answer is saved before the dialog is deleted.
        const bool accepted = dlg->exec() == 1;
        // A dialog that vanished counts as not confirmed, so the board is kept. The parent may be
        // gone too, so a caller should check its own pointers before going on.
        if (!dlg) return false;
        delete dlg.data();
        return accepted;
    }
};

}  // namespace

// The installed object is checked first, so installing one before the first call means the default
// and its connections are never built. Signals connected to an earlier result stay with that
// object; a later install() does not move them.
ClassroomServices* ClassroomServices::instance()
{
    if (g_installed) return g_installed;
    static std::unique_ptr<ClassroomServices> fallback = makeDefaultClassroomServices();
    return fallback.get();
}

// Takes no ownership; passing null brings the fallback back. The pointer is plain and
// unsynchronised, so switch it while no other thread calls instance().
void ClassroomServices::install(ClassroomServices* services)
{
    g_installed = services;
}

void ClassroomHost::setMeetingBoard(QBrushHelper* board)
{
    g_board = board;
}
void ClassroomHost::setToolPanel(ClassroomToolPanel* panel)
{
    g_toolPanel = panel;
}
// Null before a board is set and after it is destroyed, so check on each use.
QBrushHelper* ClassroomHost::meetingBoard()
{
    return g_board;
}
ClassroomToolPanel* ClassroomHost::toolPanel()
{
    return g_toolPanel;
}

// Each call builds a separate object with its own connections, apart from the one instance()
// keeps. The class is local to this source, so other code creates it through here.
std::unique_ptr<ClassroomServices> makeDefaultClassroomServices()
{
    return std::make_unique<DefaultClassroomServices>();
}
