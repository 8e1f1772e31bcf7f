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
}

void AppDataUiEnvironment::setCloseFlag(bool flag) { Singleton<AppData>::instance()->closeFlag = flag; }

void AppDataUiEnvironment::setSecondMainWindow(QWidget* window)
{
    Singleton<AppData>::instance()->secondMainWindow = window;
}

void AppDataUiEnvironment::clearModalWidgetParent() { Singleton<AppData>::instance()->modalWidgetParent = nullptr; }
