// Program entry of ZUVMeeting: application object, framework, pre-meeting and in-meeting
// managers, the menu, "APPSTARTED", event loop.

#include "automation/AutomationProbe.h"
#include "SingleInstanceGuard.h"
#include "UnixSignalBridge.h"

#include <QJsonDocument>

#include "MeetingWindows.h"
#include "ConferenceUiBinding.h"
#include "CrashReportConsent.h"
#include "CrashReporter.h"
#include "MacHelper.h"
#include "MeetingUIEntry.h"
#include "ZUVApp.h"
#include "ZUVApplication.h"
#include "ZuvmeetingManager.h"
#include "native/DesktopAudio.h"
#include "platform/system/CryptoAtExit.h"
#include "platform/system/LostXServer.h"
#include "native/MacVAManager.h"
#include "native/MacWindowPicker.h"
#include "MeetingShareManager.h"
#include "ShareFrameWidget.h"
#include "ShareSelectDialog.h"
#include "ShareToolbarWidget.h"
#include "ToolHost.h"
#include "ToolPanelHub.h"
#include "ToolPluginMgr.h"
#include "BridgeRoad.h"
#include "CItemConfigAPI.h"

#ifdef ZUV_HAVE_PREMEETING
#include "DBRecordStore.h"
#include "PreMeetingWC.h"
#include "PremeetingManager.h"
#include "StartupMark.h"
#include "WebProfile.h"
#endif
#ifdef ZUV_HAVE_SDK_IMPL
#include <zuvsdk/ZuvSdk.h>
#endif
#ifdef ZUV_HAVE_SDK_BINDING
#include "SdkBindings.h"
#endif
#ifdef ZUV_HAVE_RTC_ADAPTER
#include "rtcadapter/adapter/ZuvrtcEngineAdapter.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"
#endif
#ifdef ZUV_HAVE_RTC_CANVAS
#include "rtcadapter/canvas/VideoRenderElement.h"
#endif
#ifdef ZUV_HAVE_RTC_ENGINE
#include "platform/webrtc/PeerConnectionFactory.h"
#include "rtcadapter/engine/InstallRtcEngine.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#endif
#ifdef ZUV_HAVE_RTC_BACKGROUND
#include "rtc/video/VideoEffectEngines.h"
#include "rtc/video/background/BGChange.h"
#endif
#ifdef ZUV_HAVE_RTC_FACE
#include "rtc/video/face/FaceChangeLib.h"
#endif
#include "native/ShareToolbarVC.h"
#include "MacLogger.h"
#include "platform/system/UserDefaults.h"
#include "window/OwnedWindows.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr auto kUrlScheme = "zuvmeeting";
// After a quit request the listeners get this long to end the meeting and the home window;
// then the request is repeated, which takes the normal quit path.
constexpr int kQuitGraceMs = 3000;

// URLs handed to the program on its command line (the desktop's URL handler passes one).
QStringList urlArguments(const QStringList& args)
{
    QStringList urls;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QUrl url(args.at(i), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String(kUrlScheme)) {
            // Encoded: a running instance parses the handed-over text strictly, and a decoded
            // space or percent sign in the query would make it drop the link.
            urls << url.toString(QUrl::FullyEncoded);
        } else if (args.at(i).startsWith(QLatin1String(kUrlScheme) + QLatin1Char(':'))) {
            qWarning("ignored malformed URL argument");
        }
    }
    return urls;
}

void bindSdk()
{
#ifdef ZUV_HAVE_SDK_BINDING
    // The services behind the entry points; must precede initSDK.
    ZUVSDK::installSdkBindings();
#endif
#ifdef ZUV_HAVE_RTC_ENGINE
    // The media engine behind the adapter; without it a join ends as "media engine unavailable".
    zuv::rtc::native::installRtcEngine();
    zuv::webrtc::PeerConnectionFactory::prepare();
#endif
#ifdef ZUV_HAVE_RTC_ADAPTER
    zuv::rtc::adapter::installRtcAdapter();
#endif
#ifdef ZUV_HAVE_RTC_CANVAS
    zuv::rtc::canvas::installVideoCanvases();
#endif
#ifdef ZUV_HAVE_SDK_IMPL
    ZUVSDK::registerMeetingUIController(&getMeetingUIController, &destoryMeetingUIController);
    ZuvmeetingManager::SdkEntryPoints points;
    points.initSDK = [](const ZUVSDK::tagInitParam& p) { return initSDK(p); };
    points.getAuthService = [](ZUVSDK::IAuthServiceExt** out) { return getAuthService(out); };
    points.getMeetingService = [](ZUVSDK::IMeetingService** out) { return getMeetingService(out); };
    ZuvmeetingManager::getInstance()->setSdkEntryPoints(std::move(points));
#endif
}

// Nothing of the media engine runs while the program's statics are torn down: a task still on
// its queues would touch what is already gone.
void stopBackgroundWork()
{
#ifdef ZUV_HAVE_RTC_ADAPTER
    zuv::rtc::adapter::ZUVRTCManager::shareInstance()->engineWorkingQueue().shutdown();
    zuv::rtc::engine::ZUVRTCEngineManager::shareInstance()->callbackQueue().shutdown();
#endif
#ifdef ZUV_HAVE_RTC_ENGINE
    zuv::webrtc::PeerConnectionFactory::finishPreparing();
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    // Every media thread would otherwise get a heap arena of its own, each keeping its freed
    // pages. Before any thread starts; a value in the environment wins.
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
    // Pictures and codec frames (hundreds of KB) stay in pages of their own, given back when
    // freed: glibc's moving threshold would put them on the heap once the first is freed, where
    // the holes they leave between small blocks are never returned.
    if (qEnvironmentVariableIsEmpty("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (qEnvironmentVariableIsEmpty("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 512 * 1024);
    // Before curl, Qt or the media stack first use the crypto library.
    zuv::platform::keepCryptoLibraryUntilExit();
#ifdef ZUV_HAVE_PREMEETING
    StartupMark::stage("main");
#endif
    // The web views of the home window share OpenGL contexts; must precede the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef ZUV_HAVE_PREMEETING
    zuv::platform::WebProfile::prepareEnvironment();
#else
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
#endif
    ZUVApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZUVMeeting"));
    // The dialogs and panels of a window stay above it under the window manager.
    zuv::platform::keepOwnedWindowsAbove();
#ifdef ZUV_HAVE_PREMEETING
    StartupMark::stage("application");
#endif

    const QStringList urls = urlArguments(QCoreApplication::arguments());
    SingleInstanceGuard guard(SingleInstanceGuard::defaultDataFolder());
    if (!guard.claim(urls)) {
        return 0;
    }

    if (!ZUVApp::getInstance()->init()) {
        return 0;
    }
    zuv::platform::endCleanlyOnLostXServer([] {
        zuv::platform::UserDefaults::standard().sync();
        MacLogger::shareInstance()->shutdown();
    });
    AutomationProbe::startFromEnvironment(&app);
#ifdef ZUV_HAVE_PREMEETING
    StartupMark::stage("framework");
#endif
    QObject::connect(&guard, &SingleInstanceGuard::messageReceived, &app, [&app](const QString& message) {
        const QUrl url(message, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String(kUrlScheme)) {
            app.openUrl(url);
        } else {
            qWarning("ignored a message of another launch that is no %s URL", kUrlScheme);
        }
    });

#ifdef ZUV_HAVE_PREMEETING
    PremeetingManager::getInstance()->init();
    DBRecordStore::install();
#endif
    CrashReporter::install(MacHelper::getCrashFolder(), MacHelper::getExecutableName());
    bindSdk();
    installMeetingWindows(&installConferenceUi);
    ZuvmeetingManager::getInstance()->init();
#ifdef ZUV_HAVE_RTC_ADAPTER
    {
        // Every join writes its RTC log into a folder of its own.
        ZuvmeetingManager::UiHooks hooks = ZuvmeetingManager::getInstance()->uiHooks();
        hooks.newRtcLogger = [] { zuv::rtc::adapter::ZUVRTCManager::shareInstance()->newLogger(); };
        ZuvmeetingManager::getInstance()->setUiHooks(std::move(hooks));
    }
#endif
    {
        // Computer sound: the saved output is forgotten on join and put back on leave.
        ZuvmeetingManager::UiHooks hooks = ZuvmeetingManager::getInstance()->uiHooks();
        hooks.resetDesktopAudioFlag = [] { DesktopAudio::resetLastDefaultOutputFlag(); };
        hooks.restoreDesktopAudio = [] { DesktopAudio::restoreAfterMeeting(); };
        ZuvmeetingManager::getInstance()->setUiHooks(std::move(hooks));
    }
    // The own share's source dialog, frame and toolbar.
    setShareWidgetMakers({[] { return static_cast<QWidget*>(new ShareToolbarWidget); },
                          [] { return static_cast<QWidget*>(new ShareFrameWidget); },
                          [](QWidget* parent) { return static_cast<QWidget*>(new ShareSelectDialog(parent)); }});
    // The active-speaker panel behind the float-view calls; nothing in the meeting makes them, so
    // it never shows: during the own share the float window stays a small window of its own.
    MacVAManager::install();
    // The tool registry behind the tools menu, from the default item configuration.
    installToolRegistry(CItemConfigAPI::getConfigPath(QString()),
                        [](const QString& meetingId) { return CItemConfigAPI::getConfigPath(meetingId); });
    // A fetched item configuration brings the tool list of the user's meetings (the chat page's
    // address among them); one that does not parse keeps the list there is.
    QObject::connect(&ZuvmeetingManager::getInstance()->itemConfig(), &CItemConfigAPI::sigRequestItemFinish, qApp,
                     [](bool ok) {
                         const QByteArray text = CItemConfigAPI::getItemConfig().toUtf8();
                         if (!ok || !QJsonDocument::fromJson(text).isObject()) return;
                         toolPluginMgr()->loadFromJson(text);
                         // A list that comes mid-meeting: the open meeting's box offers what it holds.
                         if (ToolPanelHub* panel = ToolPanelHub::getInstance()) panel->initWidgets();
                     });
    // Pages asking "getItemConfig" get the meeting's item configuration.
    {
        BridgeRoad road = BridgeRoad::conference();
        road.itemConfig = [] { return CItemConfigAPI::getItemConfig(); };
        setBridgeRoad(std::move(road));
    }
#ifdef ZUV_HAVE_RTC_ENGINE
    // A muted microphone stays muted at the device once computer sound ends.
    ShareToolbarVC::setMicrophoneMuter([] { zuv::rtc::base::ZuvAdmManager::GetInstance()->SetMicrophoneMute(true); });
#endif
#ifdef ZUV_HAVE_RTC_BACKGROUND
    // Camera backgrounds are offered once the replacement is in.
    zuv::rtc::background::installBackgroundReplaceEngine();
    MacHelper::setBackgroundReplaceCheck([] {
        return zuv::rtc::background::virtualBackgroundAvailable() &&
               static_cast<bool>(zuv::rtc::defaultVideoEffectEngineMakers().makeReplace);
    });
#endif
#ifdef ZUV_HAVE_RTC_FACE
    // The settings' beauty filter needs an engine for the camera's processors to make.
    zuv::rtc::face::installFaceBeautyEngine();
#endif
    // Window thumbnails, screen captures and icons of a share never outlive the program.
    MacWindowPicker::clearCaptureFolder();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { MacWindowPicker::clearCaptureFolder(); });
    app.delegate = ZuvmeetingManager::getInstance();

    // Never shown; its menu bar stands for the global one. The same menu lives in the tray.
    auto* hidden = new QMainWindow(nullptr);
    hidden->setMenuBar(ZUVApp::getInstance()->menuBar());
    QSystemTrayIcon* tray = nullptr;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray = new QSystemTrayIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/styles/app.png")),
                                   &app);
        QMenuBar* bar = ZUVApp::getInstance()->menuBar();
        bar->setParent(hidden);
        QMenu* menu = bar->actions().isEmpty() ? new QMenu(hidden) : bar->actions().first()->menu();
        menu->addSeparator();
        app.addQuitAction(menu);
        tray->setContextMenu(menu);
        tray->show();
    }

    UnixSignalBridge signals_(&app);
    QObject::connect(&signals_, &UnixSignalBridge::quitRequested, &app, [&app](int number) {
        qInfo("signal %d: quit", number);
        app.requestQuit();
        QTimer::singleShot(kQuitGraceMs, &app, &ZUVApplication::requestQuit);
    });

    ZUVApp::notify(QStringLiteral("APPSTARTED"), QString());
#ifdef ZUV_HAVE_PREMEETING
    StartupMark::stage("home-window");
    // After a crash: whether its report may go, above the home window.
    CrashReportConsent::askAtStart(PreMeetingWC::shareInstance());
#else
    CrashReportConsent::askAtStart(nullptr);
#endif
    for (const QString& url : urls) {
        app.openUrl(QUrl(url));
    }
    QApplication::setQuitOnLastWindowClosed(false);
    const int code = QApplication::exec();
    delete tray;
    stopBackgroundWork();
    return code;
}
