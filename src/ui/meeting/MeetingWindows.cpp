#include "MeetingWindows.h"

#include "AdmissionService.h"
#include "AppConfig.h"
#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "ClassroomServices.h"
#include "ChatHub.h"
#include "ClassroomBars.h"
#include "ConferenceManager.h"
#include "DeviceDetect.h"
#include "HandBar.h"
#include "LocalRecordService.h"
#include "MeetingMainWindow.h"
#include "MeetingMenuManager.h"
#include "MeetingServices.h"
#include "MeetingStatusHub.h"
#include "MeetingToastManager.h"
#include "MiniBottomBar.h"
#include "MoreToolPanel.h"
#include "RosterRegistry.h"
#include "SecondMainWindow.h"
#include "SideBar.h"
#include "SideTaskbar.h"
#include "UiCommandHub.h"
#include "util/Singleton.h"

#include <QPointer>
#include <QThread>

namespace {

// Runs the device check modally over the meeting window, on the window's thread.
// Each hub takes its slot on first use; the windows, bars and the conference manager find them only
// through the slots, so they are put in before any meeting starts.
void installMeetingHubs()
{
    MeetingStatusHub::instance();
    UiCommandHub::instance();
    RosterRegistry::instance();
    // Releasing the application data at the end empties the roster with it.
    AppDataHooks hooks = AppData::hooks();
    hooks.clearRoster = [] { RosterRegistry::instance()->clear(); };
    // The windows' backgrounds paint the skin picture the configuration loaded last.
    hooks.backgroundImage = [] { return Singleton<AppConfig>::instance()->mainImage(); };
    AppData::setHooks(std::move(hooks));
    // The foundation's widgets hear skin changes through its own event object.
    QObject::connect(UiCommandHub::instance(), &QUIService::SgnSkinImageChanged, Singleton<UiEvents>::instance(),
                     &UiEvents::SgnSkinImageChanged, Qt::UniqueConnection);
    ChatHub::instance();
    AdmissionService::instance();
    BreakoutCoordinator::instance();
    LocalRecordService::instance();
}

// The toolbar manager of every meeting window makes its classroom bars with these, in both room
// modes; the mode decides which of them show.
void installClassroomBars()
{
    ClassroomBarMakers makers;
    makers.handBar = [](QWidget* parent) -> QWidget* { return new HandBar(parent); };
    makers.sideTaskbar = [](QWidget* parent) -> QWidget* { return new SideTaskbar(parent); };
    makers.sideBar = [](QWidget* parent) -> QWidget* { return new SideBar(parent); };
    makers.miniBottomBar = [](QWidget* parent) -> QWidget* { return new MiniBottomBar(parent); };
    // The tool panel: the bars' tool box and every tool window of the meeting window.
    makers.moreToolPanel = [](QWidget* parent) -> QWidget* {
        auto* panel = new MoreToolPanel(parent);
        ClassroomHost::setToolPanel(panel);
        return panel;
    };
    setClassroomBarMakers(std::move(makers));
}

}  // namespace

void installMeetingWindows(const std::function<void(ConferenceWindowFactories)>& installConference)
{
    installMeetingHubs();
    installToastManager();
    installMenuManager();
    installClassroomBars();
    ConferenceWindowFactories windows;
    windows.mainWindow = [] { return new MeetingMainWindow(); };
    windows.secondWindow = [] { return new SecondMainWindow(); };
    windows.participantInvited = &MeetingMainWindow::addParticipantInvited;
    windows.inviteStatusChanged = &MeetingMainWindow::updateUserInviteStatus;
    windows.deviceTest = [](QWidget* window) {
        if (auto* main = qobject_cast<MeetingMainWindow*>(window)) main->showDeviceTestWnd();
    };
    installConference(std::move(windows));
    std::unique_ptr<MeetingServices> services = makeDefaultMeetingServices();
    startPendingTranscodes(*services, Singleton<AppData>::instance()->applicationDirPath());
}
