#include "MeetingWindows.h"

#include "AppData.h"
#include "ConferenceUiBinding.h"
#include "MeetingMainWindow.h"
#include "MeetingServices.h"
#include "MeetingMenuManager.h"
#include "MeetingToastManager.h"
#include "SecondMainWindow.h"
#include "util/Singleton.h"

void installMeetingWindows()
{
    installToastManager();
    installMenuManager();
    ConferenceWindowFactories windows;
    windows.mainWindow = [] { return new MeetingMainWindow(); };
    windows.secondWindow = [] { return new SecondMainWindow(); };
    windows.participantInvited = &MeetingMainWindow::addParticipantInvited;
    windows.inviteStatusChanged = &MeetingMainWindow::updateUserInviteStatus;
    installConferenceUi(std::move(windows));
    std::unique_ptr<MeetingServices> services = makeDefaultMeetingServices();
    startPendingTranscodes(*services, Singleton<AppData>::instance()->applicationDirPath());
}
