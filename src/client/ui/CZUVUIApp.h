#pragma once

// The meeting UI controller the SDK layer drives: prepares the UI, creates, shows, hides and
// destroys the meeting windows, and makes sure the item configuration is fresh before a meeting
// window starts. Belongs to the thread that created it (the main thread); show, close and
// back-to-2-D only emit signals, so they may be called from other threads.

#include "CItemConfigAPI.h"

#include <zuvsdk/IMeetingUIController.h>

#include <QObject>
#include <QPointer>
#include <QString>

class MeetingUiEnvironment;
#include <QWidget>

class CZUVUIApp : public QObject, public ZUVSDK::IMeetingUIController
{
    Q_OBJECT

public:
    CZUVUIApp();
    ~CZUVUIApp();

    // The UI layer's side; not owned. Null: no windows are made.
    static void setEnvironment(MeetingUiEnvironment* environment);
    static MeetingUiEnvironment* environment();
    // Longest wait for the item configuration (5000 ms; shorter in tests).
    static void setItemConfigWaitMs(int ms);

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingUIControllerEvent* event) override;
    ZUVSDK::SDKError setService(const ZUVSDK::tagInitParam& param, const ZUVSDK::tagSDKEngine& engine) override;
    ZUVSDK::SDKError initMeetingUI(ZUVSDK::StartType type) override;
    ZUVSDK::SDKError showMeetingUIWnd() override;
    ZUVSDK::SDKError hideMeetingUIWnd() override;
    ZUVSDK::SDKError showLivePlayerWnd(const wchar_t* text, bool flag) override;
    ZUVSDK::SDKError showDeviceTestWnd() override;
    ZUVSDK::SDKError closeMeetingUIWnd(bool flag) override;
    ZUVSDK::SDKError backTo2DMeeting() override;
    ZUVSDK::SDKError addParticipantInvited(ZUVSDK::tagInvitedUser* user) override;
    ZUVSDK::SDKError updateUserInviteStatus(const wchar_t* userId, ZUVSDK::InviteStatus status) override;
    ZUVSDK::SDKError getItemConfig() override;

    QWidget* mainWindow() const { return meetingWindow; }
    QWidget* secondMainWindow() const { return secondWindow; }
    CItemConfigAPI& itemConfig() { return itemConfigApi; }

signals:
    void createWnd();
    void destoryWnd();
    void backTo2D();

public slots:
    void onSlotShowUIWnd();
    void onSlotDestoryUIWnd();
    void onSlotBackTo2D();

private:
    void createMeetingWnd();

    QString iconPath;
    QString appName;
    CItemConfigAPI itemConfigApi;
    QPointer<QWidget> meetingWindow;
    QPointer<QWidget> secondWindow;
    ZUVSDK::IMeetingUIControllerEvent* controllerEvent = nullptr;
};
