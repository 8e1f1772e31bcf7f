#pragma once

// The in-meeting manager: on "JOINMEETING" it starts the SDK layer, signs in with the user-centre
// session and starts the meeting; it reports the meeting window, the join result and the end of
// the meeting back on the bus. Lives on the main thread; the SDK callbacks arrive on the SDK's
// threads and only post or emit.

#include "CItemConfigAPI.h"
#include "ZUVApplicationDelegate.h"

#include <zuvsdk/IAuthService.h>
#include <zuvsdk/IMeetingService.h>
#include <zuvsdk/SdkInit.h>

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <string>

class QWidget;

class ZuvmeetingManager : public QObject,
                          public ZUVSDK::IMeetingServiceCallback,
                          public ZUVApplicationDelegate,
                          public ZUVSDK::IAuthServiceEvent
{
    Q_OBJECT

public:
    // The SDK layer's exported entry points; empty until the program binds them.
    struct SdkEntryPoints {
        std::function<ZUVSDK::SDKError(const ZUVSDK::tagInitParam&)> initSDK;
        std::function<ZUVSDK::SDKError(ZUVSDK::IAuthServiceExt**)> getAuthService;
        std::function<ZUVSDK::SDKError(ZUVSDK::IMeetingService**)> getMeetingService;
    };

    // Calls into the meeting UI, the RTC manager and the computer-sound sharing; the UI layer
    // installs them. Unset hooks do nothing (no window, no share).
    struct UiHooks {
        std::function<void()> newRtcLogger;
        std::function<void()> resetDesktopAudioFlag;
        // setLastDefaultOutputBack, endCheckDefaultPlayout, deteleteZUVMeetingOutput.
        std::function<void()> restoreDesktopAudio;
        // Default: the main window the UI's application data holds.
        std::function<QWidget*()> meetingMainWindow;
        // Default: invokes the window's "forceQuit".
        std::function<void(QWidget*)> forceQuit;
        std::function<bool()> isSelfSharing;
        // Default: a modal warning box.
        std::function<void(const QString& title, const QString& text)> showWarning;
    };

    static ZuvmeetingManager* getInstance();

    void init();
    void setSdkEntryPoints(SdkEntryPoints points);
    void setUiHooks(UiHooks hooks);
    // What is installed, so a later layer adds its hooks without dropping the others.
    UiHooks uiHooks() const { return hooks; }

    void p_joinMeeting(QString meetingServer, QString loginServer, QString meetingAuth, QString accessToken,
                       QString macKey, QString serverTime, QString appId, QString appName, QString language,
                       QString userId, QString nickName, QString conferenceId, bool muteVideo, bool muteAudio,
                       QString attendeeKey);

    // IMeetingServiceCallback
    void onJoinMeetingBegin() override;
    void onJoinMeetingResult(bool success, int code) override;
    void onLeaveMeeting(const wchar_t* reason) override;
    void onUserNameChanged(const wchar_t* name) override;
    void onUserJoined(const wchar_t* userId) override;
    void onUserOffline(const wchar_t* userId) override;
    void onMeetingWindowShow() override;
    // IAuthServiceEvent
    void onLoginRet(ZUVSDK::LOGINSTATUS status, ZUVSDK::IAccountInfo* account, const char* message) override;
    void onLogout() override;
    // ZUVApplicationDelegate
    bool beforeQuitFromSystemMenu() override;

    int getAppMode() const { return appMode; }
    bool isInMeeting() const { return inMeeting.load(); }
    CItemConfigAPI& itemConfig() { return itemConfigApi; }

public slots:
    void on_sig_notify(QString name, QString json);

private:
    ZuvmeetingManager();
    ~ZuvmeetingManager() override;

    void startMeeting();
    QWidget* meetingMainWindow();
    // Ends the join as failed; userMessage says why in the user's words (the home page shows it).
    void failJoin(const char* reason, const QString& userMessage);
    static QString startRefusalMessage(int sdkError);

    CItemConfigAPI itemConfigApi;
    std::atomic<bool> inMeeting{false};
    std::wstring nickName;
    std::wstring conferenceId;
    bool muteAudio = true;
    bool muteVideo = true;
    std::wstring attendeeKey;
    int appMode = 0;

    SdkEntryPoints sdk;
    UiHooks hooks;
    bool initialised = false;
};
