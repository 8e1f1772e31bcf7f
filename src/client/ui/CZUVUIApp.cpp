/*
 * Drives the meeting windows' life for the SDK layer through one process-wide environment, which
 * supplies the application data, the conference manager and the window factories. setService()
 * prepares data, style and conference, initMeetingUI() builds the windows hidden, and the show,
 * close and back-to-2-D calls emit signals whose slots do the window work on the controller's
 * thread. The windows are held in guarded pointers, because closing a widget may already delete
 * it. getItemConfig() is the one call that may block, in a nested event loop with a time limit.
 */
#include "CZUVUIApp.h"
#include "AppConfig.h"

#include "MeetingUiEnvironment.h"
#include "UiResources.h"
#include "ZuvmeetingManager.h"
#include "util/Singleton.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QPixmapCache>
#include <QScreen>
#include <QSslSocket>
#include <QTimer>
#include <QWidget>

namespace {

// A function-local static is initialised on first use, so the slot can be set or read from other
// static initialisers whatever order they run in.
MeetingUiEnvironment*& environmentSlot()
{
    static MeetingUiEnvironment* env = nullptr;
    return env;
}

// Read when the timer starts in getItemConfig(), so a change affects the next wait and not one
// already running.
int& waitMs()
{
    static int ms = 5000;
    return ms;
}

}  // namespace

void CZUVUIApp::setEnvironment(MeetingUiEnvironment* env) { environmentSlot() = env; }

MeetingUiEnvironment* CZUVUIApp::environment() { return environmentSlot(); }

void CZUVUIApp::setItemConfigWaitMs(int ms) { waitMs() = ms; }

// With AutoConnection a signal emitted on the controller's own thread runs its slot before emit
// returns; from another thread the slot is queued to the controller's event loop. Callers
// therefore can't count on the window being shown or gone when the call returns.
CZUVUIApp::CZUVUIApp() : QObject(nullptr)
{
    connect(this, &CZUVUIApp::createWnd, this, &CZUVUIApp::onSlotShowUIWnd, Qt::AutoConnection);
    connect(this, &CZUVUIApp::destoryWnd, this, &CZUVUIApp::onSlotDestoryUIWnd, Qt::AutoConnection);
    connect(this, &CZUVUIApp::backTo2D, this, &CZUVUIApp::onSlotBackTo2D, Qt::AutoConnection);
}

// The conference is shut down while the windows and application data still exist, and only then
// are those torn down. The slot is called directly, not through destoryWnd, because a queued call
// would never reach an object that is being destroyed.
CZUVUIApp::~CZUVUIApp()
{
    if (MeetingUiEnvironment* env = environment()) {
        env->conferenceUnInit();
    }
    onSlotDestoryUIWnd();
}

ZUVSDK::SDKError CZUVUIApp::setEvent(ZUVSDK::IMeetingUIControllerEvent* event)
{
    controllerEvent = event;
    return ZUVSDK::SDKERR_SUCCESS;
}

// Application data is initialised before conferenceInit(), and style and language are loaded
// between the two. Null icon or name pointers become empty strings. Without an environment the
// resources are still loaded and success is still returned.
ZUVSDK::SDKError CZUVUIApp::setService(const ZUVSDK::tagInitParam& param, const ZUVSDK::tagSDKEngine& engine)
{
    MeetingUiEnvironment* env = environment();
    if (env) {
        env->initializeAppData();
    }
    iconPath = param.strIconPath ? QString::fromWCharArray(param.strIconPath) : QString();
    appName = param.strAppName ? QString::fromWCharArray(param.strAppName) : QString();
    // Style sheet and translations are loaded only when the host passes an instance handle;
    // otherwise the application keeps the look and language it has.
    if (param.hInstance) {
        loadRccFile();
        loadQssStyle();
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            loadLanguage(*app, static_cast<ZUVSDK::SDK_LANGUAGE_ID>(param.language));
        }
    }
    // The limit is in kilobytes, so 1 leaves practically no room and pixmaps aren't kept in Qt's
    // global cache.
    QPixmapCache::setCacheLimit(1);
    if (env) {
        env->conferenceInit(param, engine);
    }
    qInfo("[%s]support ssl:%d, build version:%s, version:%s.", "setService", QSslSocket::supportsSsl() ? 1 : 0,
          qPrintable(QSslSocket::sslLibraryBuildVersionString()), qPrintable(QSslSocket::sslLibraryVersionString()));
    return ZUVSDK::SDKERR_SUCCESS;
}

// The conference is reset and the start type recorded before the windows are built, so code that
// runs while they are created already sees the new meeting's state. The windows stay hidden until
// showMeetingUIWnd().
ZUVSDK::SDKError CZUVUIApp::initMeetingUI(ZUVSDK::StartType type)
{
    if (MeetingUiEnvironment* env = environment()) {
        env->conferenceReInit();
        env->beginMeetingUi(type);
    }
    createMeetingWnd();
    return ZUVSDK::SDKERR_SUCCESS;
}

// Can be called again for a later meeting: a window that still exists is reused, and only its
// icon, title and hidden state are refreshed. Without an environment nothing is made.
void CZUVUIApp::createMeetingWnd()
{
    MeetingUiEnvironment* env = environment();
    if (!env) {
        return;
    }
    if (!meetingWindow) {
        meetingWindow = env->createMainWindow();
        if (meetingWindow) {
            // The flags are set before winId() is read below, because changing window flags can
            // recreate the native window and would leave an outdated handle in the settings file.
            // Only the branch without the full-screen button asks for a fixed ratio.
            if (ZuvmeetingManager::getInstance()->getAppMode() == 1) {
                meetingWindow->setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                                              Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint);
            } else {
                meetingWindow->setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowMinMaxButtonsHint |
                                              Qt::WindowCloseButtonHint);
                env->makeMainWindowFixedRatio(meetingWindow);
            }
            env->registerMainWindow(meetingWindow);
            // Outside processes find the meeting window by the handle kept in the settings file.
            Singleton<AppConfig>::instance()->saveMainHwnd(meetingWindow->winId());
        }
    }
    if (meetingWindow) {
        meetingWindow->setWindowIcon(QIcon(iconPath));
        meetingWindow->setWindowTitle(appName);
        meetingWindow->hide();
    }
    if (!secondWindow) {
        secondWindow = env->createSecondWindow();
    }
    if (secondWindow) {
        secondWindow->setWindowIcon(QIcon(iconPath));
        secondWindow->setWindowTitle(appName);
    }
    // Also called when no second window could be made, so that the environment drops a pointer
    // left from an earlier meeting.
    env->setSecondMainWindow(secondWindow);
    if (secondWindow) {
        secondWindow->hide();
    }
}

ZUVSDK::SDKError CZUVUIApp::showMeetingUIWnd()
{
    emit createWnd();
    return ZUVSDK::SDKERR_SUCCESS;
}

// Touches the widgets directly, with no signal in between, so unlike showing and closing it has to
// be called on the main thread.
ZUVSDK::SDKError CZUVUIApp::hideMeetingUIWnd()
{
    if (meetingWindow) meetingWindow->setVisible(false);
    if (secondWindow) secondWindow->setVisible(false);
    return ZUVSDK::SDKERR_SUCCESS;
}

ZUVSDK::SDKError CZUVUIApp::showLivePlayerWnd(const wchar_t* /*text*/, bool /*flag*/)
{
    qInfo("showLivePlayerWnd begin");
    qInfo("showLivePlayerWnd end");
    return ZUVSDK::SDKERR_SUCCESS;
}

ZUVSDK::SDKError CZUVUIApp::showDeviceTestWnd()
{
    MeetingUiEnvironment* env = environment();
    if (meetingWindow && env) {
        env->showDeviceTestWnd(meetingWindow);
    }
    return ZUVSDK::SDKERR_SUCCESS;
}

// The flag is stored before the signal because on the controller's own thread the emit runs the
// whole teardown at once.
ZUVSDK::SDKError CZUVUIApp::closeMeetingUIWnd(bool flag)
{
    if (MeetingUiEnvironment* env = environment()) {
        env->setCloseFlag(flag);
    }
    emit destoryWnd();
    return ZUVSDK::SDKERR_SUCCESS;
}

ZUVSDK::SDKError CZUVUIApp::backTo2DMeeting()
{
    if (MeetingUiEnvironment* env = environment()) {
        env->setCloseFlag(true);
    }
    emit backTo2D();
    return ZUVSDK::SDKERR_SUCCESS;
}

// An invitation that arrives while there is no main window is dropped, and the caller still gets
// success.
ZUVSDK::SDKError CZUVUIApp::addParticipantInvited(ZUVSDK::tagInvitedUser* user)
{
    MeetingUiEnvironment* env = environment();
    if (meetingWindow && env) {
        env->addParticipantInvited(meetingWindow, user);
    }
    return ZUVSDK::SDKERR_SUCCESS;
}

// A null id is the only input reported as an error; a missing window or environment counts as
// success.
ZUVSDK::SDKError CZUVUIApp::updateUserInviteStatus(const wchar_t* userId, ZUVSDK::InviteStatus status)
{
    if (!userId) {
        return ZUVSDK::SDKERR_INVALID_PARAMETER;
    }
    MeetingUiEnvironment* env = environment();
    if (meetingWindow && env) {
        env->updateUserInviteStatus(meetingWindow, QString::fromWCharArray(userId), status);
    }
    return ZUVSDK::SDKERR_SUCCESS;
}

// With a cached configuration that needs no refresh, a request is still sent but not waited for.
// Otherwise the call blocks in a local event loop until the request finishes or the time limit
// passes. Events keep being handled during that wait, so other slots of this object can run inside
// it.
ZUVSDK::SDKError CZUVUIApp::getItemConfig()
{
    qInfo("getItemConfig");
    MeetingUiEnvironment* env = environment();
    const QString uid = env ? env->meetingUid() : QString();
    const QString appId = env ? env->moxAppId() : QString();
    bool needRequest = true;
    if (CItemConfigAPI::hasCachedItemConfig(uid)) {
        needRequest = itemConfigApi.checkIsNeedRequst(uid, true);
    }
    if (!needRequest) {
        itemConfigApi.requestItemConfig(uid, appId);
        return ZUVSDK::SDKERR_SUCCESS;
    }
    qInfo("no CachedItemConfig file!");
    // Only the timer clears this. A request that ends with failure, or one that could not be
    // started, still returns success; SDKERR_TIMEOUT means the time limit passed and nothing else.
    bool done = true;
    QEventLoop loop;
    // The loop is the context object of the connection, so the connection ends with this call and
    // the lambda can't run later on locals that are gone.
    connect(&itemConfigApi, &CItemConfigAPI::sigRequestItemFinish, &loop, [&loop, &done](bool) {
        loop.quit();
        qInfo("loop quit, sigRequestItemFinish!, bSuccess=%s", done ? "true" : "false");
    });
    // The controller may be destroyed while the nested loop runs: after the loop only locals are
    // touched.
    if (itemConfigApi.requestItemConfig(uid, appId)) {
        qInfo("loop start, requestItemConfig");
        QTimer timer;
        timer.setSingleShot(true);
        connect(
            &timer, &QTimer::timeout, &loop,
            [&loop, &done] {
                done = false;
                loop.quit();
                qInfo("timeout, requestItemConfig");
            },
            Qt::DirectConnection);
        timer.start(waitMs());
        loop.exec();
        timer.stop();
    }
    return done ? ZUVSDK::SDKERR_SUCCESS : ZUVSDK::SDKERR_TIMEOUT;
}

// Creates the window if needed, restores it and centres it in the screen area left free by system
// bars. showNormal() comes first so that width and height are those of the normal window, not of a
// minimised or maximised one.
void CZUVUIApp::onSlotShowUIWnd()
{
    if (!meetingWindow) {
        createMeetingWnd();
    }
    if (!meetingWindow) {
        return;
    }
    meetingWindow->showNormal();
    QScreen* screen = meetingWindow->screen() ? meetingWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const int left = area.left();
    const int top = area.top();
    const int right = left + area.width() - 1;
    const int bottom = top + area.height() - 1;
    const int w = meetingWindow->width();
    const int h = meetingWindow->height();
    // For an area at 0,25 of 1440x875 and a 1000x700 window: right is 1439 and bottom 899, so x =
    // 719 - 499 = 220 and y = 462 - 349 = 113.
    meetingWindow->move((left + right) / 2 - (w - 1) / 2, (top + bottom) / 2 - (h - 1) / 2);
}

// May run more than once, since the destructor calls it even after a close; windows already gone
// are skipped.
void CZUVUIApp::onSlotDestoryUIWnd()
{
    MeetingUiEnvironment* env = environment();
    if (env) {
        env->uninitializeAppData();
    }
    if (meetingWindow) {
        meetingWindow->close();
        // close() may have deleted the widget, in which case the guarded pointer is null by now;
        // checking again avoids a double delete.
        if (meetingWindow) {
            delete meetingWindow.data();
            meetingWindow = nullptr;
        }
    }
    if (secondWindow) {
        secondWindow->close();
        if (secondWindow) {
            delete secondWindow.data();
            secondWindow = nullptr;
        }
    }
    // The environment's window pointers are cleared last, once both widgets are gone, so that it
    // keeps none that dangle.
    if (env) {
        env->clearModalWidgetParent();
        env->setSecondMainWindow(nullptr);
        env->registerMainWindow(nullptr);
    }
}

void CZUVUIApp::onSlotBackTo2D()
{
    onSlotShowUIWnd();
    if (meetingWindow) {
        // Queued, so the window handles it after the show and move above have returned. It is
        // looked up by name, so the window class must keep a slot or invokable method called
        // exactly onBackTo2DMeeting.
        QMetaObject::invokeMethod(meetingWindow, "onBackTo2DMeeting", Qt::QueuedConnection);
    }
}
