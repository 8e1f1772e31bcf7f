#pragma once

// What the meeting UI controller needs of the meeting UI: the application data, the conference
// manager and the meeting windows. The UI layer installs one implementation at start-up; without
// it the controller creates no windows.

#include <zuvsdk/IMeetingUIController.h>

#include <QString>

class QWidget;

class MeetingUiEnvironment
{
public:
    virtual ~MeetingUiEnvironment() = default;

    // Application data.
    virtual void initializeAppData() = 0;
    virtual void uninitializeAppData() = 0;
    // meetingLeft := false, isStartType2 := type == 2, startType := type, videoAreaEnabled := true.
    virtual void beginMeetingUi(ZUVSDK::StartType type) = 0;
    virtual void setCloseFlag(bool flag) = 0;
    // secondMainWindow := window (may be null); modalWidgetParent := null when window is null.
    virtual void setSecondMainWindow(QWidget* window) = 0;
    virtual void clearModalWidgetParent() = 0;

    // Conference manager.
    virtual void conferenceInit(const ZUVSDK::tagInitParam& param, const ZUVSDK::tagSDKEngine& engine) = 0;
    virtual void conferenceReInit() = 0;
    virtual void conferenceUnInit() = 0;
    virtual QString meetingUid() = 0;
    virtual QString moxAppId() = 0;

    // Windows (created without parent, owned by the controller).
    virtual QWidget* createMainWindow() = 0;
    virtual QWidget* createSecondWindow() = 0;
    // MacUIManager::setMainWindow, customizedShareState := 0.
    virtual void registerMainWindow(QWidget* window) = 0;
    virtual void makeMainWindowFixedRatio(QWidget* window) = 0;
    virtual void showDeviceTestWnd(QWidget* mainWindow) = 0;
    virtual void addParticipantInvited(QWidget* mainWindow, ZUVSDK::tagInvitedUser* user) = 0;
    virtual void updateUserInviteStatus(QWidget* mainWindow, const QString& userId, ZUVSDK::InviteStatus status) = 0;
};
