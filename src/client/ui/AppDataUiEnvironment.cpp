#include "AppDataUiEnvironment.h"

#include "AppData.h"
#include "util/Singleton.h"

void AppDataUiEnvironment::initializeAppData() { Singleton<AppData>::instance()->initialize(); }

void AppDataUiEnvironment::uninitializeAppData() { Singleton<AppData>::instance()->uninitialize(); }

void AppDataUiEnvironment::beginMeetingUi(ZUVSDK::StartType type)
{
    AppData* data = Singleton<AppData>::instance();
    data->meetingLeft = false;
    data->isStartType2 = type == 2;
    data->startType = type;
    data->videoAreaEnabled = true;
    // What the last meeting left is not this one's. Its calls still ringing were counted by this
    // one's full check and taken by its user selector for users being called; its grid kept this
    // one's tool windows from being moved. Not on leaving: the switch to 3-D closes the windows
    // and comes back to the same meeting.
    data->invitedUsers.clear();
    data->setVideoLayerType(QStringLiteral("custom"));
}

void AppDataUiEnvironment::setCloseFlag(bool flag) { Singleton<AppData>::instance()->closeFlag = flag; }

void AppDataUiEnvironment::setSecondMainWindow(QWidget* window)
{
    Singleton<AppData>::instance()->secondMainWindow = window;
}

void AppDataUiEnvironment::clearModalWidgetParent() { Singleton<AppData>::instance()->modalWidgetParent = nullptr; }
