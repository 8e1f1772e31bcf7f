/*
 * Sends requests to ZuvmeetingManager over the ZUVApp bus and checks the notices it sends back.
 * The fixture replaces the SDK entry points with lambdas that hand out the fakes, so one
 * JOINMEETING runs through SDK start-up, login and meeting start without a real service. The fakes
 * answer from their own threads and the results reach the recorder through the event loop, which
 * is why tests wait by processing events. Manager, UCAuth and bus are shared by the whole process,
 * so each test has to leave them usable for the next.
 */
#include "SdkFakes.h"

#include "UCAuth.h"
#include "ZUVApp.h"
#include "ZUVApplication.h"
#include "ZuvmeetingManager.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QAction>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QThread>
#include <QTranslator>
#include <QWidget>

namespace {

struct Note {
    QString name;
    QString json;
    bool onMainThread;
};

// Everything that crosses the bus, in order.
class BusRecorder : public QObject
{
public:
    BusRecorder()
    {
        // With this as context, a notice sent from another thread is queued to the recorder's own
        // thread. The list is therefore touched by one thread and needs no lock; onMainThread
        // tells where this lambda ran.
        connect(ZUVApp::getInstance(), &ZUVApp::sig_notify, this, [this](QString name, QString json) {
            notes.push_back({name, json, QThread::currentThread() == qApp->thread()});
        });
    }
    QStringList names() const
    {
        QStringList out;
        for (const Note& n : notes) out << n.name;
        return out;
    }
    // Returns the first match, or null. The pointer leads into the vector, so it is good only
    // until the next notice is recorded; use it before processing more events.
    const Note* find(const QString& name) const
    {
        for (const Note& n : notes)
            if (n.name == name) return &n;
        return nullptr;
    }
    // Queued notices are delivered only while events are processed, so sleeping here would never
    // see them. It returns at once if the notice is already recorded, even from earlier in the
    // test.
    bool waitFor(const QString& name, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!find(name) && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return find(name) != nullptr;
    }
    std::vector<Note> notes;
};

// The manager gets this window as a plain QWidget from the meetingMainWindow hook, so forceQuit
// has to be reachable by name through the meta-object.
class ForceQuitWindow : public QWidget
{
    Q_OBJECT
public:
    int forced = 0;
public slots:
    void forceQuit() { ++forced; }
};

class InMeetingManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        auth = std::make_unique<FakeAuthService>();
        meeting = std::make_unique<FakeMeetingService>();
        ZuvmeetingManager::SdkEntryPoints points;
        // The lambdas capture this, so they must not stay installed after the test; TearDown
        // replaces them with an empty set.
        points.initSDK = [this](const ZUVSDK::tagInitParam& p) {
            ++inits;
            // Copies the text, as the pointers in p belong to the caller. Null becomes an empty
            // string.
            environment = p.strEnvironment ? p.strEnvironment : L"";
            appName = p.strAppName ? p.strAppName : L"";
            language = p.language;
            hasApp = p.hInstance != nullptr;
            return initResult;
        };
        points.getAuthService = [this](ZUVSDK::IAuthServiceExt** out) {
            *out = auth.get();
            return ZUVSDK::SDKERR_SUCCESS;
        };
        points.getMeetingService = [this](ZUVSDK::IMeetingService** out) {
            *out = meeting.get();
            return ZUVSDK::SDKERR_SUCCESS;
        };
        manager()->setSdkEntryPoints(points);
        // Removes hooks left by an earlier test, which may refer to local variables that no longer
        // exist.
        manager()->setUiHooks({});
        UCAuth::instance()->accessToken = "at-1";
        UCAuth::instance()->macKey = "mk-1";
        // Server and local time are equal, so the two clocks show no difference.
        UCAuth::instance()->serverTime = 1700000000000ull;
        UCAuth::instance()->localTime = 1700000000000ull;
    }
    void TearDown() override
    {
        // Threads end first, then the events they queued are delivered while the fakes still
        // exist, and only then are the entry points taken away. Another order could let a late
        // callback meet a destroyed fake.
        auth->join();
        meeting->join();
        QCoreApplication::processEvents();
        manager()->setSdkEntryPoints({});
    }
    static ZuvmeetingManager* manager() { return ZuvmeetingManager::getInstance(); }
    static QString payload(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

    std::unique_ptr<FakeAuthService> auth;
    std::unique_ptr<FakeMeetingService> meeting;
    int inits = 0;
    ZUVSDK::SDKError initResult = ZUVSDK::SDKERR_SUCCESS;
    std::wstring environment, appName;
    int language = 0;
    bool hasApp = false;
};

}  // namespace

TEST_F(InMeetingManager, JoinRunsFromLoginToMeetingEnd)
{
    BusRecorder bus;
    const QJsonObject join{{"meetingAuth", "ma-7"},      {"conferenceId", "c-100"}, {"nickName", "Ann"},
                           {"enableCamera", true},       {"enableMicrophone", false}, {"attendeeKey", "k9"},
                           {"app_mode", 1}};
    ZUVApp::notify("JOINMEETING", payload(join));

    // No events have been processed yet: the manager handles the notice inside notify(), up to and
    // including the login call. Everything after the login answer needs the waits below.
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(hasApp);
    // The expected name follows the environment the application is set to, so the test holds in
    // either one.
    EXPECT_EQ(environment, ZUVApp::getInstance()->isProductEnv() == 1 ? L"release" : L"pre");
    EXPECT_EQ(appName, L"ZUVMeeting");
    EXPECT_EQ(language, 1);
    EXPECT_EQ(auth->loginType, 3);
    EXPECT_EQ(auth->token, L"at-1");
    EXPECT_EQ(auth->macKey, L"mk-1");
    EXPECT_EQ(auth->meetingAuth, L"ma-7");
    EXPECT_FALSE(auth->serverTime.empty());
    EXPECT_EQ(manager()->getAppMode(), 1);
    EXPECT_TRUE(manager()->isInMeeting());

    ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT"));
    ASSERT_TRUE(bus.waitFor("HIDEPREMEETING"));
    EXPECT_EQ(meeting->starts, 1);
    EXPECT_EQ(meeting->meetingId, L"c-100");
    EXPECT_EQ(meeting->userName, L"Ann");
    EXPECT_EQ(meeting->attendeeKey, L"k9");
    // The flags turn round on the way: enableCamera true becomes videoOff 0, and enableMicrophone
    // false becomes audioOff 1.
    EXPECT_EQ(meeting->videoOff, 0);
    EXPECT_EQ(meeting->audioOff, 1);
    EXPECT_EQ(meeting->dualStream, 1);

    const Note* result = bus.find("JOINMEETINGRESULT");
    EXPECT_TRUE(result->onMainThread);
    // The default is the opposite of the expected value, so a missing "result" fails the check;
    // the tests for failed joins pass true for the same reason.
    EXPECT_EQ(QJsonDocument::fromJson(result->json.toUtf8()).object().value("result").toBool(false), true);
    EXPECT_TRUE(result->json.contains('\n')) << "indented JSON expected";
    EXPECT_TRUE(bus.find("HIDEPREMEETING")->onMainThread);

    meeting->leave();
    ASSERT_TRUE(bus.waitFor("MEETINGENDED"));
    EXPECT_TRUE(bus.find("MEETINGENDED")->onMainThread);
    EXPECT_FALSE(manager()->isInMeeting());
    const QStringList names = bus.names();
    // First and last pin the whole span: nothing is sent before the request, and nothing follows
    // the end of the meeting up to this point.
    EXPECT_EQ(names.first(), "JOINMEETING");
    EXPECT_EQ(names.last(), "MEETINGENDED");
}

TEST_F(InMeetingManager, FailedLoginEndsTheJoinWithoutStarting)
{
    BusRecorder bus;
    auth->answer = ZUVSDK::LOGIN_FAILED;
    ZUVApp::notify("JOINMEETING", payload({{"conferenceId", "c-1"}}));
    ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT"));
    // A failed login must stop the join before the meeting service is asked.
    EXPECT_EQ(meeting->starts, 0);
    EXPECT_FALSE(QJsonDocument::fromJson(bus.find("JOINMEETINGRESULT")->json.toUtf8()).object().value("result").toBool(true));
    EXPECT_EQ(QJsonDocument::fromJson(bus.find("JOINMEETINGRESULT")->json.toUtf8()).object().value("errorMessage").toString(),
              "you are not signed in; sign in again and retry");
    EXPECT_EQ(bus.find("HIDEPREMEETING"), nullptr);
    EXPECT_FALSE(manager()->isInMeeting());
}

TEST_F(InMeetingManager, SdkThatDoesNotStartReportsAFailedJoin)
{
    BusRecorder bus;
    initResult = ZUVSDK::SDKERR_UNKNOWN;
    ZUVApp::notify("JOINMEETING", payload({{"conferenceId", "c-2"}}));
    ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT", 500));
    // Still at its start value, so login was never called after the SDK refused to start.
    EXPECT_EQ(auth->loginType, -1);
}

TEST_F(InMeetingManager, RefusedStartKeepsTheHomeWindow)
{
    BusRecorder bus;
    // For this result the fake reports onMeetingWindowShow and then refuses, so the manager hears
    // of a window for a meeting that does not exist.
    meeting->startResult = ZUVSDK::SDKERR_NOT_INITIALIZED;
    ZUVApp::notify("JOINMEETING", payload({{"conferenceId", "c-3"}}));
    ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT"));
    EXPECT_EQ(meeting->starts, 1);
    EXPECT_FALSE(QJsonDocument::fromJson(bus.find("JOINMEETINGRESULT")->json.toUtf8()).object().value("result").toBool(true));
    EXPECT_EQ(QJsonDocument::fromJson(bus.find("JOINMEETINGRESULT")->json.toUtf8()).object().value("errorMessage").toString(),
              "the media engine is unavailable");
    // A wait that should run out: it gives a wrongly queued notice 300 ms to appear.
    EXPECT_FALSE(bus.waitFor("HIDEPREMEETING", 300)) << "the home window hid for a meeting that never started";
    EXPECT_FALSE(manager()->isInMeeting());
}

// The home page shows why a join failed in the user's language: the messages come from the
// framework's translation, the one installed before any meeting.
TEST_F(InMeetingManager, JoinFailuresReadInChinese)
{
    QTranslator framework;
    ASSERT_TRUE(framework.load(QCoreApplication::applicationDirPath() + "/../Resources/translations/zuvappsdk_zh_CN.qm"));
    QCoreApplication::installTranslator(&framework);
    // Matches one character of the common CJK ideograph block, so the test does not depend on the
    // exact wording of the translation.
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // Each case lets the join get one stage further or fail with another error, so messages from
    // start-up, login and start are all covered.
    struct Case {
        const char* what;
        ZUVSDK::SDKError init;
        ZUVSDK::LOGINSTATUS login;
        ZUVSDK::SDKError start;
    } cases[] = {
        {"engine not initialised", ZUVSDK::SDKERR_UNKNOWN, ZUVSDK::LOGIN_SUCCESS, ZUVSDK::SDKERR_SUCCESS},
        {"login failed", ZUVSDK::SDKERR_SUCCESS, ZUVSDK::LOGIN_FAILED, ZUVSDK::SDKERR_SUCCESS},
        {"start refused", ZUVSDK::SDKERR_SUCCESS, ZUVSDK::LOGIN_SUCCESS, ZUVSDK::SDKERR_INVALID_PARAMETER},
        {"start refused, other error", ZUVSDK::SDKERR_SUCCESS, ZUVSDK::LOGIN_SUCCESS, ZUVSDK::SDKERR_UNKNOWN},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, because find() would otherwise return the result of the
        // case before.
        BusRecorder bus;
        initResult = c.init;
        auth->answer = c.login;
        meeting->startResult = c.start;
        ZUVApp::notify("JOINMEETING", payload({{"conferenceId", "c-zh"}}));
        ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT")) << c.what;
        const QString message =
            QJsonDocument::fromJson(bus.find("JOINMEETINGRESULT")->json.toUtf8()).object().value("errorMessage").toString();
        EXPECT_TRUE(message.contains(chinese)) << c.what << ": " << message.toStdString();
        // The threads of this case end before the next one changes the answers and the recorded
        // fields.
        auth->join();
        meeting->join();
    }
    // Later tests compare the English source texts, so the translation must not stay installed.
    QCoreApplication::removeTranslator(&framework);
}

TEST_F(InMeetingManager, PayloadDefaultsAndBadPayloads)
{
    // A request that cannot be read is answered, so the home page stops waiting, and leaves no meeting flag.
    for (const char* bad : {"{not json", "[\"c-1\"]", ""}) {
        // The three payloads are broken JSON, valid JSON that is not an object, and no text at
        // all. The trace names the one that failed.
        SCOPED_TRACE(bad);
        BusRecorder refused;
        ZUVApp::notify("JOINMEETING", bad);
        ASSERT_TRUE(refused.waitFor("JOINMEETINGRESULT"));
        const QJsonObject answer = QJsonDocument::fromJson(refused.find("JOINMEETINGRESULT")->json.toUtf8()).object();
        EXPECT_FALSE(answer.value("result").toBool(true));
        EXPECT_EQ(answer.value("errorMessage").toString(), "the join request could not be read");
        // The request is turned down before the SDK is started.
        EXPECT_EQ(inits, 0);
        EXPECT_FALSE(manager()->isInMeeting());
    }

    BusRecorder bus;

    // Missing booleans mute both; a number is no conference id.
    ZUVApp::notify("JOINMEETING", payload({{"conferenceId", 42}, {"enableCamera", "yes"}}));
    ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT"));
    // 42 is not a string, so the id arrives empty and the join still goes ahead. In the same way
    // "yes" is not a boolean and counts as missing, which gives videoOff 1.
    EXPECT_EQ(meeting->meetingId, L"");
    EXPECT_EQ(meeting->videoOff, 1);
    EXPECT_EQ(meeting->audioOff, 1);
    meeting->leave();
    ASSERT_TRUE(bus.waitFor("MEETINGENDED"));
}

TEST_F(InMeetingManager, QuitRefusedWhileSharingInAMeeting)
{
    // Connected before the recorder, directly: it runs on the announcing thread, inside the notice.
    std::atomic<int> inMeetingAtTheEnd{-1};
    const QMetaObject::Connection atTheEnd =
        QObject::connect(ZUVApp::getInstance(), &ZUVApp::sig_notify, [&](const QString& name, const QString&) {
            // The starting -1 stays if the notice never comes, so that case cannot be mistaken for
            // "not in a meeting".
            if (name == QLatin1String("MEETINGENDED")) inMeetingAtTheEnd = manager()->isInMeeting() ? 1 : 0;
        });
    BusRecorder bus;
    int warnings = 0;
    bool sharing = true;
    ZuvmeetingManager::UiHooks hooks;
    // Reads the local variable by reference, so changing sharing below changes the answer without
    // installing the hooks again.
    hooks.isSelfSharing = [&] { return sharing; };
    hooks.showWarning = [&](const QString&, const QString& text) {
        ++warnings;
        EXPECT_FALSE(text.isEmpty());
    };
    manager()->setUiHooks(hooks);
    EXPECT_TRUE(manager()->beforeQuitFromSystemMenu());  // not in a meeting
    ZUVApp::notify("JOINMEETING", payload({{"conferenceId", "c-3"}}));
    ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT"));
    // Both conditions hold now, in a meeting and sharing, and only then is the quit refused. The
    // call before the join had sharing alone and was let through without a warning.
    EXPECT_FALSE(manager()->beforeQuitFromSystemMenu());
    EXPECT_EQ(warnings, 1);
    sharing = false;
    EXPECT_TRUE(manager()->beforeQuitFromSystemMenu());
    // Sharing is switched on again, so that the last quit is allowed because the meeting is over
    // and not because the share is.
    sharing = true;
    meeting->leave();
    ASSERT_TRUE(bus.waitFor("MEETINGENDED"));
    QObject::disconnect(atTheEnd);
    EXPECT_EQ(inMeetingAtTheEnd, 0);  // the notice comes after the state changed
    EXPECT_TRUE(manager()->beforeQuitFromSystemMenu());
    EXPECT_EQ(warnings, 1);
}

// The tray's Quit while the own screen share runs, as the program wires it: the warning, and the
// meeting goes on; once the share has ended the quit goes through.
TEST_F(InMeetingManager, TheTraysQuitWhileSharingWarnsAndLeavesNothing)
{
    BusRecorder bus;
    int warnings = 0;
    bool sharing = true;
    ZuvmeetingManager::UiHooks hooks;
    hooks.isSelfSharing = [&] { return sharing; };
    hooks.showWarning = [&](const QString&, const QString&) { ++warnings; };
    manager()->setUiHooks(hooks);
    // Valid because main creates a ZUVApplication and not a plain QApplication.
    auto* app = static_cast<ZUVApplication*>(qApp);
    // Makes the application ask the manager before quitting. It is reset at the end, as the
    // application outlives this test.
    app->delegate = manager();
    QMenu tray;
    QAction* quit = app->addQuitAction(&tray);
    ZUVApp::notify("JOINMEETING", payload({{"conferenceId", "c-4"}}));
    ASSERT_TRUE(bus.waitFor("JOINMEETINGRESULT"));
    quit->trigger();
    EXPECT_EQ(warnings, 1);
    // The refused quit must stop before it sends anything: neither the activation nor the forced
    // quit may reach the bus.
    EXPECT_FALSE(bus.find("APPLICATIONACTIVE"));
    EXPECT_FALSE(bus.find("FORCEQUIT"));
    EXPECT_TRUE(manager()->isInMeeting());
    sharing = false;
    EXPECT_TRUE(app->requestUserQuit());
    EXPECT_EQ(warnings, 1);
    app->delegate = nullptr;
    meeting->leave();
    ASSERT_TRUE(bus.waitFor("MEETINGENDED"));
}

TEST_F(InMeetingManager, ForceQuitAndActivationReachTheMeetingWindow)
{
    ZUVApp::notify("FORCEQUIT", "");  // no window: nothing happens
    ForceQuitWindow window;
    ZuvmeetingManager::UiHooks hooks;
    hooks.meetingMainWindow = [&]() -> QWidget* { return &window; };
    manager()->setUiHooks(hooks);
    ZUVApp::notify("FORCEQUIT", "");
    EXPECT_EQ(window.forced, 1);

    window.show();
    window.showMinimized();
    // Without this check the next one could pass on a platform where minimising did nothing.
    ASSERT_TRUE(window.isMinimized());
    ZUVApp::notify("APPLICATIONACTIVE", "");
    EXPECT_FALSE(window.isMinimized());
    ZUVApp::notify("APPLICATIONACTIVE", "");  // not minimised: unchanged
    EXPECT_FALSE(window.isMinimized());
    // The hook returns the address of the local window, so it is removed before that window is
    // destroyed.
    manager()->setUiHooks({});
}

TEST_F(InMeetingManager, UpdateConfigFlagsThePreMeetingRequest)
{
    // The manager is shared, so this holds only as long as no earlier test in the process sends
    // UPDATECONFIG.
    EXPECT_FALSE(manager()->itemConfig().preMeetingRequest);
    ZUVApp::notify("UPDATECONFIG", "user-1");
    EXPECT_TRUE(manager()->itemConfig().preMeetingRequest);
    ZUVApp::notify("SOMETHINGELSE", "{}");
    // Neither the config request nor an unknown notice may start the SDK.
    EXPECT_EQ(inits, 0);
}

int main(int argc, char** argv)
{
    ZUVApplication app(argc, argv);
    // The tests only fetch the manager and never initialise it, so this has to happen here, after
    // the application object exists and before the first notice.
    ZuvmeetingManager::getInstance()->init();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ZuvmeetingManagerTest.moc"
