/*
 * Exercises the application framework through its process-wide objects: the settings singletons,
 * the one ZUVApplication and the MacHelper functions. Events are handed straight to the
 * application's event() or arise in a short run of the event loop, and Bus records the
 * notifications that ZUVApp sends in response. A Delegate decides whether a close may proceed.
 * Singletons, the delegate pointer and the quitRequested flag outlive a single test, so tests set
 * up the state they need and detach local objects before returning.
 */
#include "MacHelper.h"
#include "TestService.h"
#include "ZuvUtil.h"
#include "WritableConfig.h"
#include "ZUVApp.h"
#include "ZUVApplication.h"
#include "ZUVApplicationDelegate.h"
#include "system/UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

namespace {

// Builds a path and does not create the file, which lets a test name one that is absent.
QString scratchFile(const char* dir, const char* name)
{
    return QString::fromStdString(zuv::test::scratchDir(dir)) + "/" + name;
}

// Collects notifications in two parallel lists, where names[i] belongs to payloads[i]. Passing
// this as the connection's context ends the connection with the object, so a test sees just what
// was sent during its own Bus's lifetime.
struct Bus : QObject {
    QStringList names;
    QStringList payloads;
    Bus()
    {
        connect(ZUVApp::getInstance(), &ZUVApp::sig_notify, this, [this](QString n, QString j) {
            names << n;
            payloads << j;
        });
    }
};

// Answers the quit question with allow and counts in asked how often it was put, so a test can
// tell a refusal from a question that was never asked.
struct Delegate : ZUVApplicationDelegate {
    bool allow = true;
    int asked = 0;
    bool beforeQuitFromSystemMenu() override
    {
        ++asked;
        return allow;
    }
};

// The unchecked cast holds because main() creates a ZUVApplication as the process's application
// object.
ZUVApplication* application() { return static_cast<ZUVApplication*>(QCoreApplication::instance()); }

}  // namespace

TEST(AppSettingsAccess, GettersReadTheDeploymentFile)
{
    const QString path = scratchFile("app_settings", "AppSettings.ini");
    {
        // Destroying this object at the end of the block writes the values out, before
        // openSettings() opens the same path.
        QSettings s(path, QSettings::IniFormat);
        s.setValue("APP/APPID", "app-1");
        s.setValue("APP/UCURL", "https://uc.example");
        s.setValue("APP/UCWebLoginUrl", "https://uc.example/web");
        s.setValue("APP/MEETING_LOGIN_SERVER", "https://login.example");
        s.setValue("APP/MEETING_SERVER", "https://meet.example");
        s.setValue("APP/TAVORA_MARKET_SERVER", "https://market.example");
        s.setValue("APP/CLOUD_DRIVE_SERVER", "https://drive.example");
        s.setValue("APP/MEETING_TOOLS_SERVER", "https://tools.example");
        s.setValue("APP/ENV", 2);
        s.setValue("APP/AUDIO_DUMP", "x");
        // An unquoted comma in an INI value makes QSettings read a list. It quotes this text when
        // writing, so "a,b" must come back as one string.
        s.setValue("APP/LIST", "a,b");
    }
    ZUVApp* app = ZUVApp::getInstance();
    app->openSettings(path);
    struct Case {
        QString got;
        const char* want;
    } cases[] = {
        {app->getAppId(), "app-1"},
        {app->getUCURL(), "https://uc.example"},
        {app->getUCWebLoginURL(), "https://uc.example/web?mox-app-id=app-1#/login"},
        {app->getMeetingLoginServer(), "https://login.example"},
        {app->getMeetingServer(), "https://meet.example"},
        {app->getTavoraMarketServer(), "https://market.example"},
        {app->getCloudDriveServer(), "https://drive.example"},
        {app->getMeetingToolsServer(), "https://tools.example"},
        {app->getStringForKey("APP/LIST"), "a,b"},
        {app->getStringForKey("APP/MISSING"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // Despite its name this returns the stored number, 2 here, and not a yes or no.
    EXPECT_EQ(app->isProductEnv(), 2);
    // Text that is no number reads as 0.
    EXPECT_EQ(app->getIntForKey("APP/AUDIO_DUMP"), 0);
    EXPECT_FALSE(app->getAppVersion().isEmpty());

    app->openSettings(scratchFile("app_settings", "missing.ini"));
    // Opening another file drops the earlier values. The login URL is the stored address,
    // "?mox-app-id=", the app id and "#/login", so only the fixed parts remain when both values
    // are missing.
    EXPECT_EQ(app->getUCWebLoginURL(), "?mox-app-id=#/login");
    EXPECT_EQ(app->isProductEnv(), 0);
}

TEST(AppSettingsAccess, RefusedLocations)
{
    const QStringList prefixes{"/Volumes", "/private"};
    EXPECT_TRUE(ZUVApp::isRefusedLocation("/Volumes/ZUVMeeting/bin", prefixes));
    EXPECT_TRUE(ZUVApp::isRefusedLocation("/private/var/x", prefixes));
    EXPECT_FALSE(ZUVApp::isRefusedLocation("/opt/zuv/bin", prefixes));
    EXPECT_FALSE(ZUVApp::isRefusedLocation("/volumes/x", prefixes));  // case-sensitive
    EXPECT_FALSE(ZUVApp::isRefusedLocation("/Volumes/x", {}));
    // A refused place named through a link: the program's folder comes by its real name.
    QTemporaryDir tmp;
    // The temporary folder may itself be reached through a link. The canonical path makes sure
    // that media is the only link being tested.
    const QString real = QDir(tmp.path()).canonicalPath() + "/mounted";
    ASSERT_TRUE(QDir().mkpath(real + "/bin"));
    ASSERT_TRUE(QFile::link(real, tmp.filePath("media")));
    EXPECT_TRUE(ZUVApp::isRefusedLocation(real + "/bin", {tmp.filePath("media") + "/"}));
    // The reverse case: the program's path goes through the link and the prefix is the real
    // folder. Both sides therefore have to be resolved before they are compared.
    EXPECT_TRUE(ZUVApp::isRefusedLocation(tmp.filePath("media/bin"), {real}));
    // The folder mounted2 starts with the same letters as mounted but is a different folder, so
    // the match has to end at a path separator.
    EXPECT_FALSE(ZUVApp::isRefusedLocation(real + "2/bin", {tmp.filePath("media") + "/"}));
    const QString path = scratchFile("app_refused", "AppSettings.ini");
    {
        QSettings s(path, QSettings::IniFormat);
        // One comma-separated string: the entries are split and trimmed of spaces, while the slash
        // at the end of "/media/" is kept.
        s.setValue("APP/RefusedLocations", "/media/, /mnt/ro");
    }
    ZUVApp::getInstance()->openSettings(path);
    EXPECT_EQ(ZUVApp::getInstance()->refusedLocations(), (QStringList{"/media/", "/mnt/ro"}));
}

TEST(WritableSettings, WritesThroughAndSurvivesARestart)
{
    const QString path = scratchFile("writable", "ZUVMeeting.ini");
    WritableConfig* config = WritableConfig::getInstance();
    config->initWithPath(path);
    // The value comes first and the key second, in both setters.
    config->setInfoForKey(1, "PreMeeting/kVideoOn");
    config->setStringForKey("x y", "PreMeeting/name");
    // Another reader sees the file at once.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("PreMeeting/kVideoOn").toInt(), 1);
    // Opening the same path again stands in for a restart: the values must now come from the file.
    config->initWithPath(path);
    EXPECT_EQ(config->getIntforKey("PreMeeting/kVideoOn"), 1);
    EXPECT_EQ(config->getStringForKey("PreMeeting/name"), "x y");
    EXPECT_EQ(config->getIntforKey("PreMeeting/kAudioOn"), 0);
    EXPECT_EQ(config->getStringForKey("PreMeeting/none"), "");
}

// The first Quit is held back: event() returns false, sets quitRequested and sends FORCEQUIT. The
// second finds the flag set and sends nothing more, hence a single name in the list. The flag
// stays set after this test.
TEST(ApplicationEvents, QuitIsTurnedIntoForceQuitOnce)
{
    Bus bus;
    QEvent first(QEvent::Quit);
    EXPECT_FALSE(application()->event(&first));
    EXPECT_TRUE(application()->quitRequested);
    QEvent second(QEvent::Quit);
    application()->event(&second);
    EXPECT_EQ(bus.names, (QStringList{"FORCEQUIT"}));
}

TEST(ApplicationEvents, CloseAsksTheDelegate)
{
    Bus bus;
    Delegate delegate;
    application()->delegate = &delegate;
    delegate.allow = false;
    // A QEvent starts out accepted, so isAccepted() being false proves that the application
    // ignored it explicitly.
    QEvent refused(QEvent::Close);
    EXPECT_FALSE(application()->event(&refused));
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(bus.names.isEmpty());
    delegate.allow = true;
    QEvent allowed(QEvent::Close);
    application()->event(&allowed);
    EXPECT_EQ(bus.names, (QStringList{"APPLICATIONACTIVE"}));
    EXPECT_EQ(delegate.asked, 2);
    // The delegate is a local object, so the pointer must be cleared before the test returns.
    // Without a delegate a close counts as allowed, which brings the second notification.
    application()->delegate = nullptr;
    QEvent noDelegate(QEvent::Close);
    application()->event(&noDelegate);
    EXPECT_EQ(bus.names.size(), 2);
}

// The tray's Quit, in the running program: refused while the delegate says no, then a close that
// goes through and the quit after it.
TEST(ApplicationEvents, TheUsersQuitIsAskedAsACloseFirst)
{
    Bus bus;
    Delegate delegate;
    application()->delegate = &delegate;
    // An earlier Quit may have left the flag set, and FORCEQUIT would then not be sent again.
    application()->quitRequested = false;
    QMenu menu;
    QAction* quit = application()->addQuitAction(&menu);
    ASSERT_EQ(menu.actions(), QList<QAction*>{quit});
    delegate.allow = false;
    // The first trigger runs inside exec() and is refused; the one at 10 ms is allowed. The lambda
    // refers to locals of this test, so it has to run before exec() returns.
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTimer::singleShot(10, [&] {
        EXPECT_TRUE(bus.names.isEmpty()) << "a refused quit goes no further";
        delegate.allow = true;
        quit->trigger();
    });
    // Ends exec() whatever became of the quit, since a Quit turned into a notification does not
    // stop the loop.
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // Two triggers give two questions: the quit that follows the allowed close does not ask again.
    EXPECT_EQ(delegate.asked, 2);
    EXPECT_EQ(bus.names, (QStringList{"APPLICATIONACTIVE", "FORCEQUIT"}));
    application()->delegate = nullptr;
}

// The menu exists from the start, before any meeting brings the meeting UI's translations: the
// framework's own translation has to cover every item of it.
TEST(ApplicationMenu, ReadsChineseWithTheFrameworkTranslationAlone)
{
    QTranslator framework;
    ASSERT_TRUE(framework.load(QCoreApplication::applicationDirPath() +
                               "/../Resources/translations/zuvappsdk_zh_CN.qm"));
    // Must come before menuBar(), because the texts are translated when the items are created.
    QCoreApplication::installTranslator(&framework);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    std::unique_ptr<QMenuBar> bar(ZUVApp::getInstance()->menuBar());
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* menu = bar->actions().first()->menu();
    application()->addQuitAction(menu);
    QStringList texts{menu->title()};
    for (QAction* action : menu->actions()) texts << action->text();
    // The texts are already copied. The default locale is process-wide, so it is reset here for
    // the tests that follow.
    QLocale::setDefault(QLocale::c());
    QCoreApplication::removeTranslator(&framework);

    // The menu title and four actions, the added Quit included. A separator would count as an
    // action too and, having no text, would fail the check below.
    EXPECT_EQ(texts.size(), 5);
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const QString& text : texts) EXPECT_TRUE(text.contains(chinese)) << text.toStdString();
}

TEST(ApplicationEvents, OpenUrlAndActivation)
{
    Bus bus;
    const QUrl url("zuvmeeting://open?action=join&conference_id=12%2034");
    QFileOpenEvent open(url);
    EXPECT_FALSE(application()->event(&open));
    QEvent activate(QEvent::ApplicationActivate);
    application()->event(&activate);
    ASSERT_EQ(bus.names, (QStringList{"OPENFROMWEB", "APPLICATIONACTIVE"}));
    // toString() shows %20 as a plain space, so the payload carries "12 34". Parsing it again has
    // to give the same text, or the receiver would see another URL.
    EXPECT_EQ(bus.payloads.first(), url.toString());
    EXPECT_EQ(QUrl(bus.payloads.first()).toString(), url.toString());
}

// Of the query just action and conference_id survive; other items, the fragment and the user name
// with password are dropped. When no item is left the question mark goes too, as in the third
// case.
TEST(ApplicationEvents, LoggedUrlKeepsOnlyTheItemsTheClientReads)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"zuvmeeting://open?action=join&conference_id=12%2034", "zuvmeeting://open?action=join&conference_id=12 34"},
        {"zuvmeeting://open?token=abc&action=join&key=k#frag", "zuvmeeting://open?action=join"},
        {"zuvmeeting://user:pw@open?x=1", "zuvmeeting://open"},
        {"zuvmeeting://open", "zuvmeeting://open"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZUVApplication::loggableUrl(QUrl(c.in)).toStdString(), c.out) << c.in;
}

TEST(MacHelperTest, DecodingRandomAndStorage)
{
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"aGVsbG8=", "hello"}, {"aGVsbG8", "hello"}, {"aGVsbA", "hell"}, {"aGVsb", "hel"},
        {"aGVsbG8=garbage", "hello"}, {"aGV*sbG8", "he"}, {"QQ", "A"}, {"Q", ""}, {"AAA=", std::string(2, '\0')},
    };
    // Decoding stops at the first character outside the alphabet, and padding is optional. Each
    // character carries 6 bits and only whole bytes are output: "aGVsb" has 30 bits, giving 3
    // bytes and 6 bits dropped, while "Q" has too few for one byte. Zero bytes are kept, so the
    // last case expects a length of 2.
    for (const Case& c : cases) EXPECT_EQ(MacHelper::base64_decode(c.in), c.out) << c.in;
    EXPECT_EQ(MacHelper::base64_decode(nullptr), "");
    for (int i = 0; i < 20; ++i) {
        // The bound is exclusive, so a bound of 1 leaves 0 as the only result.
        EXPECT_EQ(MacHelper::randomNumber(1), 0u);
        EXPECT_LT(MacHelper::randomNumber(7), 7u);
    }
    EXPECT_FALSE(MacHelper::isOS13());
    const QString id = MacHelper::uuid();
    // 32 hexadecimal digits and 4 hyphens, without the braces that QUuid adds by default.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_NE(id, MacHelper::uuid());
    EXPECT_EQ(MacHelper::getStorage("never.saved.key"), "");
    MacHelper::saveStorage("zuv.test.key", "v1");
    EXPECT_EQ(MacHelper::getStorage("zuv.test.key"), "v1");
    EXPECT_GT(MacHelper::getFreeSpace(QDir::tempPath()), 0);
    EXPECT_EQ(MacHelper::getFreeSpace("/no/such/folder/anywhere"), 0);
    EXPECT_TRUE(MacHelper::getLogFolder().endsWith("/ZUVMeeting/log"));
    EXPECT_TRUE(util::meetingConfigFile("x").endsWith("/ZUVMeeting/MeetSettings.ini"));
    // The call also creates the folder, as the exists() check shows, and the trailing slash lets
    // callers append a file name directly.
    const QString record = util::recordSavedPath("ZUVMeetingTest");
    EXPECT_TRUE(record.endsWith("/ZUVMeetingTest/record/"));
    EXPECT_TRUE(QDir(record).exists());
    EXPECT_TRUE(QString::fromStdWString(util::getAppPath()).endsWith("/../Resources/"));
}

TEST(MacHelperTest, InstallDeviceIdIsOneKeptIdTakingTheChatsEarlierOne)
{
    auto& defaults = zuv::platform::UserDefaults::standard();
    // Clears both places an id can come from. Leaving either one would let an id from an earlier
    // run answer instead.
    const auto forget = [&] {
        defaults.remove("Bridge/DeviceId");
        defaults.sync();
        QSettings().remove("chat/deviceId");
    };
    forget();
    // An installation whose chat pages already had an id keeps it for every page.
    QSettings().setValue("chat/deviceId", "chat-kept-id");
    EXPECT_EQ(MacHelper::installDeviceId(), "chat-kept-id");
    // With the older key gone, the same answer can only come from the copy made by the first call.
    QSettings().remove("chat/deviceId");
    EXPECT_EQ(MacHelper::installDeviceId(), "chat-kept-id") << "kept in the user defaults";

    forget();
    const QString id = MacHelper::installDeviceId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_FALSE(id.contains(':')) << "no hardware address";
    EXPECT_EQ(MacHelper::installDeviceId(), id);
    // A second UserDefaults on the same file stands for the next start and shows that the id was
    // written out.
    EXPECT_EQ(zuv::platform::UserDefaults(defaults.fileName()).value("Bridge/DeviceId").toString(), id)
        << "on disk for the next start";
    forget();
    // A fresh id differs from the forgotten one, so it is not derived from anything fixed about
    // the machine.
    EXPECT_NE(MacHelper::installDeviceId(), id);
}

int main(int argc, char** argv)
{
    // It has to be this class and not a plain QApplication, because application() casts the
    // instance to it.
    ZUVApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
