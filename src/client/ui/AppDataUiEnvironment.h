#pragma once

// The application-data half of the meeting UI environment, on the UI's shared AppData. The UI
// layer derives from it and adds the conference manager and the windows.

#include "MeetingUiEnvironment.h"

class AppDataUiEnvironment : public MeetingUiEnvironment
{
public:
    void initializeAppData() override;
    void uninitializeAppData() override;
    void beginMeetingUi(ZUVSDK::StartType type) override;
    void setCloseFlag(bool flag) override;
    void setSecondMainWindow(QWidget* window) override;
    void clearModalWidgetParent() override;
};
