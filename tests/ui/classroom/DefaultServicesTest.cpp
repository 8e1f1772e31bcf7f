/*
 * Checks the services made by makeDefaultClassroomServices() against the hubs behind them. Tests
 * either change or signal a hub and look at what the services report, or call the services and
 * watch the hub. The hubs are shared by the whole run, so values set in one test can reach the
 * next, and several tests put theirs back. For stopping a recording and for toasts, a local
 * subclass takes the hub's place during the calls. The camera test goes one level lower and gives
 * ConferenceManager an engine whose camera list notes whether its lock is held.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "AppData.h"
#include "BottomBar.h"
#include "BreakoutCoordinator.h"
#include "ChatHub.h"
#include "ClassroomServices.h"
#include "LocalRecordService.h"
#include "MeetingMenuManager.h"
#include "QuietRecordService.h"
#include "RosterRegistry.h"
#include "bridge/ClassroomToolPanel.h"
#include "QBrushHelper.h"
#include "buttons/IconButton.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"
#include "ConferenceManager.h"
#include "zuvsdk/ISettingService.h"
#include "zuvsdk/IVideoSettingContext.h"

#include <mutex>
#include <thread>

namespace {

// The default services over the landed breakout, recording, roster and chat hubs, without a meeting.
class DefaultServicesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees listeners or state left on
    // another test's services object.
    std::unique_ptr<ClassroomServices> svc = makeDefaultClassroomServices();
};

TEST_F(DefaultServicesTest, RelaysTheRecordingSignals)
{
    QSignalSpy status(svc.get(), &ClassroomServices::recordStatusChanged);
    QSignalSpy privilege(svc.get(), &ClassroomServices::recordPrivilegeChanged);
    LocalRecordService* rec = LocalRecordService::instance();
    emit rec->sig_selfLocalRecordStatus(2);
    emit rec->sig_cloudRecordStatus(true);
    emit rec->sig_recordPrivilegeChanged(false, false);
    // Local and cloud status both arrive as the same signal, so one emission of each makes 2.
    EXPECT_EQ(status.count(), 2);
    ASSERT_EQ(privilege.count(), 1);
    EXPECT_FALSE(privilege.at(0).at(1).toBool());
    // Set without emitting anything: the services must read the hub when asked, not repeat the 2
    // signalled above.
    rec->localRecordStatus = 3;
    EXPECT_EQ(svc->localRecordStatus(), 3);
    // The hub outlives this test, so it is left at 1 for the ones that follow.
    rec->localRecordStatus = 1;
}

// "Complete" goes to the recording hub's stop, which ends the host's cloud recording as well as
// our own local one; stopping only the local recording left a cloud recording running.
TEST_F(DefaultServicesTest, CompleteStopsThroughTheRecordingHub)
{
    // Counts the stops and does nothing else, so no recording has to be running.
    struct Stops : QuietRecordService {
        int stops = 0;
        void stopRecord() override { ++stops; }
    } hub;
    // Makes sure the local service exists before the current hub is read, so that its creation
    // cannot fall inside the swap below.
    LocalRecordService::instance();
    RecordService* before = RecordService::getInstance();
    RecordService::setInstance(&hub);
    svc->stopRecord();
    // `hub` lives on the stack, so the earlier hub goes back before the function ends. The check
    // waits until after this, when the shared pointer is already restored.
    RecordService::setInstance(before);
    EXPECT_EQ(hub.stops, 1);
}

// A confirmation (icon 1) gets the success icon; every other notice the typed toast.
TEST_F(DefaultServicesTest, ConfirmationsReachTheToastsWithTheSuccessIcon)
{
    // The two overloads write different forms, "type:text" and "icon n:text", so each entry shows
    // which one was reached.
    struct Toasts : ToastManager {
        QStringList seen;
        void showToast(int type, const QString& text, QPoint, int) override { seen << QString("%1:%2").arg(type).arg(text); }
        void showToast(const QString& text, QWidget*, int icon, Qt::Alignment) override
        {
            seen << QString("icon %1:%2").arg(icon).arg(text);
        }
    } toasts;
    ToastManager* before = ToastManager::getInstance();
    ToastManager::setInstance(&toasts);
    // Type 0 with icon 1 takes the icon overload and gives "icon 1:Copy success". Without an icon
    // the typed overload gives "0:Muted". Type 6 stays typed although its icon is 1, so the icon
    // alone does not decide.
    svc->showToast(0, "Copy success", 1);
    svc->showToast(0, "Muted");
    svc->showToast(6, "Standalone", 1);
    ToastManager::setInstance(before);
    EXPECT_EQ(toasts.seen, (QStringList{"icon 1:Copy success", "0:Muted", "6:Standalone"}));
}

TEST_F(DefaultServicesTest, RelaysTheLiveMenusStartAndStop)
{
    QSignalSpy live(svc.get(), &ClassroomServices::liveMenuClicked);
    // Emitting the manager's signal stands in for the click, so no menu has to be opened.
    emit Singleton<MeetingMenuManager>::instance()->sigLiveMenuClicked();
    EXPECT_EQ(live.count(), 1);
}

TEST_F(DefaultServicesTest, ReadsTheBreakoutState)
{
    BreakoutCoordinator* bo = BreakoutCoordinator::instance();
    bo->inBreakoutRoom = true;
    bo->freeChoice = true;
    // Set opposite to the two flags above, so a getter that read one of those instead would fail
    // the check.
    bo->goMain = false;
    bo->discussionStatus = 1;
    EXPECT_TRUE(svc->inBreakoutRoom());
    EXPECT_TRUE(svc->breakoutFreeChoice());
    EXPECT_FALSE(svc->breakoutCanGoMain());
    EXPECT_EQ(svc->discussionStatus(), 1);
    QSignalSpy dialog(bo, &BreakoutCoordinator::SgnShowBreakoutRoomDlg);
    svc->showBreakoutRoomDialog();
    EXPECT_EQ(dialog.count(), 1);
    // The coordinator is shared, and later tests must not find themselves inside a breakout room.
    bo->inBreakoutRoom = false;
}

TEST_F(DefaultServicesTest, ChatAndRosterGoThroughTheirHubs)
{
    QSignalSpy badge(ChatHub::instance(), &ChatHub::sigRefreshUnreadBadge);
    svc->clearChatBadge();
    ASSERT_EQ(badge.count(), 1);
    EXPECT_TRUE(badge.at(0).at(0).toString().isEmpty());
    QSignalSpy stage(svc.get(), &ClassroomServices::stageStatusChanged);
    emit RosterRegistry::instance()->sig_onStageStatusChanged("u1", true);
    ASSERT_EQ(stage.count(), 1);
    // An unknown user gives no answer at all, which callers can tell apart from a lowered hand.
    EXPECT_EQ(svc->handRaised("nobody"), std::nullopt);
    QSignalSpy reset(RosterRegistry::instance(), &RosterRegistry::sig_resetAllFreeLayoutVideos);
    svc->resetAllFreeLayoutVideos();
    EXPECT_EQ(reset.count(), 1);
}

// More's dot stands for a tool that is still new, as the application data lists them: an empty
// admission badge hides it only once no such tool is left.
TEST_F(DefaultServicesTest, MoreKeepsItsDotWhileANewToolRemains)
{
    // The bar is not passed any services, so the fixture's object has to be installed before the
    // bar is built.
    ClassroomServices::install(svc.get());
    // A reference to the shared map: changes made here are what the application data holds, with
    // no copy to write back.
    QMap<QString, bool>& tools = Singleton<AppData>::instance()->newFeatureTools;
    tools.insert(QStringLiteral("group_discussion_id"), true);
    {
        // The inner block destroys the bar before the services are uninstalled below.
        BottomBar bar(nullptr);
        auto* more = qobject_cast<IconButton*>(bar.button("toolButtonMore"));
        ASSERT_NE(more, nullptr);
        // A badge is set and then withdrawn while one tool is still listed, so the dot has to
        // stay. The same empty badge after the list is cleared hides it.
        bar.on_sig_updateApplyJoinBadge(QStringLiteral("1"));
        bar.on_sig_updateApplyJoinBadge(QString());
        // isHidden() is used because the bar is never shown: isVisible() would be false for its
        // children whatever the dot's own state.
        EXPECT_FALSE(more->cornerDot()->isHidden());
        tools.clear();
        bar.on_sig_updateApplyJoinBadge(QString());
        EXPECT_TRUE(more->cornerDot()->isHidden());
    }
    tools.clear();
    ClassroomServices::install(nullptr);
}

TEST_F(DefaultServicesTest, NoMeetingMeansNoRecords)
{
    // Without a meeting the lookups must come back empty, not with a default-constructed record
    // that looks real.
    EXPECT_EQ(svc->meetingRecord(), std::nullopt);
    EXPECT_EQ(svc->participant("u1"), std::nullopt);
    EXPECT_FALSE(svc->isMeHost());
    EXPECT_TRUE(svc->selectedCameraIds().isEmpty());
}

TEST_F(DefaultServicesTest, HostSlotsForgetDeletedObjects)
{
    auto* board = new QBrushHelper;
    auto* panel = new ClassroomToolPanel;
    ClassroomHost::setMeetingBoard(board);
    ClassroomHost::setToolPanel(panel);
    EXPECT_EQ(svc->meetingBoard(), board);
    EXPECT_EQ(svc->toolPanel(), panel);
    // Nothing resets the slots by hand: they have to turn null through the deletion itself, or the
    // services would hand out dangling pointers.
    delete board;
    delete panel;
    EXPECT_EQ(svc->meetingBoard(), nullptr);
    EXPECT_EQ(svc->toolPanel(), nullptr);
}

// Asking for the camera list refills it, and a camera change on the SDK's thread walks and refills
// the same list under the context's lock: the camera button's refill must hold that lock as well.
class LockedCameras : public ZUVSDK::IVideoSettingContext {
public:
    // The id doubles as the device name. Both getters point into the string held here, so the
    // pointers last only until the list is refilled.
    struct Camera : ZUVSDK::ICameraInfo {
        std::wstring id;
        bool selected = false;
        const wchar_t* getDeviceId() override { return id.c_str(); }
        const wchar_t* getDeviceName() override { return id.c_str(); }
        bool isSelected() override { return selected; }
    };
    // Hands out pointers to its own elements, which a refill makes invalid; this is why walking
    // and refilling must exclude each other. An index out of range gives null.
    struct List : ZUVSDK::IList<ZUVSDK::ICameraInfo*> {
        std::vector<Camera> items;
        int count() override { return int(items.size()); }
        ZUVSDK::ICameraInfo* item(int i) override { return i >= 0 && i < count() ? &items[std::size_t(i)] : nullptr; }
    } cameras;
    std::mutex mutex;
    // Gets one entry per refill, true if the lock was held at that moment.
    std::vector<bool> refillsLocked;
    ZUVSDK::IList<ZUVSDK::ICameraInfo*>* getCameraList() override
    {
        // Probed from another thread: the lock held by this thread cannot be taken there.
        bool locked = false;
        std::thread([&] {
            // On the owning thread, try_lock() of a std::mutex would be undefined. A lock that is
            // obtained is released at once, and the join ends the probe before `locked` is read.
            if (mutex.try_lock())
                mutex.unlock();
            else
                locked = true;
        }).join();
        refillsLocked.push_back(locked);
        // Rebuilds both entries from scratch, so the selection starts out false for each and only
        // "cam-b" is then marked.
        cameras.items.assign(2, Camera{});
        cameras.items[0].id = L"cam-a";
        cameras.items[1].id = L"cam-b";
        cameras.items[1].selected = true;
        return &cameras;
    }
    // Must be the mutex that the probe tries, since the list's users lock whatever is returned
    // here.
    std::mutex* getCameraListMutex() override { return &mutex; }
    // From here on the overrides are fixed answers that the interface requires; none of them
    // touches the list or the lock.
    ZUVSDK::SDKError selectCamera(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError enableAutoTurnOffVideoWhenJoinMeeting(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isAutoTurnOffVideoWhenJoinMeetingEnabled() override { return false; }
    ZUVSDK::SDKError setVideoPreviewParentWnd(void*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError testVideoStartPreview(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError testVideoStopPreview() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError setVideoDeviceEvent(ZUVSDK::IVideoSettingContextEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError enableVideoMirrorEffect(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isVideoMirrorEffectEnabled() override { return false; }
    ZUVSDK::SDKError enableFaceBeautyEffect(bool, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError enableFaceReplaceEffect(bool, const char*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isFaceBeautyEffectEnabled() override { return false; }
    bool isFaceReplaceEffectEnabled() override { return false; }
    ZUVSDK::SDKError enableHDVideo(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isHDVideoEnabled() override { return false; }
    ZUVSDK::SDKError enableFHDVideo(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isFHDVideoEnabled() override { return false; }
};

// Offers the video settings alone; the other contexts are null, so code run against this service
// must not need them.
class CameraSettings : public ZUVSDK::ISettingService {
public:
    LockedCameras video;
    ZUVSDK::SDKError showSettingDlg(ZUVSDK::tagShowSettingDlgParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError hideSettingDlg() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IGeneralSettingContext* getGeneralSettings() override { return nullptr; }
    ZUVSDK::IParticipantSettingContext* getParticipantSettings() override { return nullptr; }
    ZUVSDK::IAudioSettingContext* getAudioSettings() override { return nullptr; }
    ZUVSDK::IVideoSettingContext* getVideoSettings() override { return &video; }
    ZUVSDK::IRecordingSettingContext* getRecordingSettings() override { return nullptr; }
    ZUVSDK::IAccessibilitySettingContext* getAccessibilitySettings() override { return nullptr; }
    ZUVSDK::IChatSettingContext* getChatSettings() override { return nullptr; }
};

TEST_F(DefaultServicesTest, SelectedCamerasRefillTheListUnderItsLock)
{
    CameraSettings settings;
    ZUVSDK::tagInitParam param;
    ZUVSDK::tagSDKEngine engine;
    engine.settingService = &settings;
    // The engine points at the local `settings`, so the cameras have to be read between this call
    // and the next init().
    ConferenceManager::getInstance()->init(param, engine);
    const QStringList ids = svc->selectedCameraIds();
    // Swaps in an empty engine before `settings` goes out of scope, so the shared manager does not
    // keep a pointer to it.
    ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    EXPECT_EQ(ids, QStringList{"cam-b"});
    // Expects exactly one refill, made under the lock: an unlocked one would give {false}, and a
    // second locked one {true, true}.
    EXPECT_EQ(settings.video.refillsLocked, std::vector<bool>{true});
}

}  // namespace
