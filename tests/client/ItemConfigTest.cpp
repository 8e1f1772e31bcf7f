/*
 * Runs the item-configuration client against a local test service and checks what it requests,
 * what it files on disk and what it signals. The common fixture hands the client a fake meeting
 * context and a settings file; each test then scripts the service for a user id of its own, starts
 * a request and spies on the finish signal. Results are read back from the stored files, the
 * service's request log and the route the context ends on. Faults, clock and context have to be in
 * place before the request they should affect. The last two tests replace the fake surroundings
 * with the UI controller and with the conference manager's meeting record.
 */
#include "CItemConfigAPI.h"
#include "CSetting.h"
#include "ConferenceFakes.h"
#include "ConferenceUiBinding.h"
#include "records/MeetingInfo.h"
#include "CZUVUIApp.h"
#include "ItemConfigContext.h"
#include "MeetingUiEnvironment.h"
#include "TestService.h"
#include "ZUVApp.h"
#include "ZuvUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <QUrl>

#include <json/json.h>

namespace {

const zuv::test::ServiceInfo& service() { return zuv::test::ServiceInfo::shared(); }

// Appends twelve hex digits of a fresh UUID (Id128 has no braces or hyphens). The service is
// shared, and its scripted replies, faults and log entries are picked out by this text, so a
// repeated id would mix the results of two tests.
QString unique(const char* prefix) { return QString("%1-%2").arg(prefix, QUuid::createUuid().toString(QUuid::Id128).left(12)); }

Json::Value parse(const std::string& text) { return util::str2Json(text); }

std::string toJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// The meeting record with the service's three route hosts, starting on the first.
class RouteContext : public ItemConfigContext
{
public:
    std::vector<QString> routes;
    size_t current = 0;
    bool meeting = true;
    QString uid, appId = "6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826";

    QString meetingUid() override { return uid; }
    QString moxAppId() override { return appId; }
    QString currentLanguage() override { return "en-US"; }
    bool hasMeetingInfo() override { return meeting; }
    QString serverRoute() override { return routes.empty() ? QString() : routes[current]; }
    // Moves on one route and returns false when the index wraps to 0. With three routes the calls
    // give 0 to 1 true, 1 to 2 true, 2 to 0 false, so a caller starting on the first route tries
    // each one once. The list must hold at least one entry, since its size is the divisor.
    bool switchServerRoute() override
    {
        current = (current + 1) % routes.size();
        return current != 0;
    }
};

// Owns the context that the client reaches through a static pointer, so SetUp installs it and
// TearDown withdraws it before the member is destroyed. The clock source is global as well and is
// cleared on both sides, so a shifted time cannot leak into the next test.
class ItemConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& b : service().restBases()) context.routes.push_back(QString::fromStdString(b));
        CItemConfigAPI::setContext(&context);
        const QString dir = QString::fromStdString(zuv::test::scratchDir("itemconfig_settings"));
        settingsPath = dir + "/AppSettings.ini";
        writeSettings("1", 1);
        util::setWallClockSource(nullptr);
    }
    void TearDown() override
    {
        CItemConfigAPI::setContext(nullptr);
        util::setWallClockSource(nullptr);
        // No reset of the shared service: other tests run beside this one. Every fault here is
        // scoped to a user id of its own.
    }
    // Rewrites the settings and reopens them in the application object. An existing client gets
    // the new values only through another makeApi, which is why tests that change the version call
    // both, in this order.
    void writeSettings(const QString& configVersion, int env)
    {
        QSettings s(settingsPath, QSettings::IniFormat);
        s.setValue("APP/CONFIG_VERSION", configVersion);
        s.setValue("APP/ENV", env);
        // Port 1 on the local machine is an address where no reply is expected. A request that
        // falls back from the meeting record to this setting therefore ends in failure.
        s.setValue("APP/MEETING_SERVER", "https://127.0.0.1:1");
        s.setValue("APP/APPID", context.appId);
        // Flushes the values to disk before openSettings reads the same path; otherwise they could
        // still sit in this QSettings object.
        s.sync();
        ZUVApp::getInstance()->openSettings(settingsPath);
    }
    void makeApi(CItemConfigAPI& api) { api.useBundleSettings(settingsPath); }
    // Checks the count first because QSignalSpy::wait reacts only to a new emission and would sit
    // out the full time if the signal had already come. For the same reason a spy that is used
    // twice must be cleared, or waited on by count.
    static bool finish(QSignalSpy& spy, int ms = 60000) { return spy.count() > 0 || spy.wait(ms); }
    Json::Value requests(const QString& uid)
    {
        return parse(service().controlGet("/itemconfig/requests?uid=" +
                                          QUrl::toPercentEncoding(uid).toStdString()));
    }
    void script(const QJsonObject& o) { service().controlPost("/itemconfig", toJson(o)); }

    RouteContext context;
    QString settingsPath;
};

}  // namespace

TEST_F(ItemConfig, StoresTheCommonReplyAndAsksAgainOnlyWhenStale)
{
    CItemConfigAPI api;
    makeApi(api);
    const QString uid = unique("plain");
    // The common file serves every user, so one left by an earlier test could count as fresh and
    // make requestItemConfig return false. Removing it forces a real request.
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    ASSERT_TRUE(api.requestItemConfig(uid, context.appId));
    ASSERT_TRUE(finish(spy));
    EXPECT_TRUE(spy.at(0).at(0).toBool());

    const QString common = CItemConfigAPI::getConfigPath("");
    EXPECT_EQ(common, QDir::cleanPath(CSetting::GetDBPath() + "itemConfig.json"));
    ASSERT_TRUE(QFile::exists(common));
    // The reply was not marked gray, so it belongs in the common file alone and no copy may appear
    // under the user's folder.
    EXPECT_FALSE(QFile::exists(CItemConfigAPI::getConfigPath(uid)));
    context.uid = uid;
    EXPECT_TRUE(CItemConfigAPI::getItemConfig().contains("function_config"));

    const qint64 stored = QDateTime::currentSecsSinceEpoch();
    // Each row sets the clock relative to the stored reply. 299 seconds later the copy is still
    // good and 301 seconds later it is stale, so the limit lies at about 300. A changed version
    // asks again after only 10 seconds, and a clock set back by 50 seconds does not count as
    // stale.
    struct Case {
        qint64 offset;
        const char* version;
        bool need;
    } cases[] = {{299, "1", false}, {301, "1", true}, {10, "2", true}, {-50, "1", false}};
    for (const Case& c : cases) {
        util::setWallClockSource([&] { return (stored + c.offset) * 1000; });
        writeSettings(c.version, 1);
        makeApi(api);
        EXPECT_EQ(api.checkIsNeedRequst(uid, false), c.need) << c.offset << " " << c.version;
    }
    // The lambda refers to the local variable stored, so this source must not be called once the
    // test body has returned; TearDown clears it.
    util::setWallClockSource([&] { return (stored + 100) * 1000; });
    writeSettings("", 1);
    makeApi(api);
    EXPECT_EQ(api.getClientVersion(), "1");
    // At 100 seconds with version 1 nothing is stale, so the call declines, and the service must
    // still have seen just the first request.
    EXPECT_FALSE(api.requestItemConfig(uid, context.appId));
    EXPECT_EQ(requests(uid).size(), 1u);
    QSettings record(CItemConfigAPI::getRecordPath(""), QSettings::IniFormat);
    // A last request at time 0 is far older than the limit, which shows that the age is taken from
    // the record file and not from memory.
    record.setValue("lastRequest/time", 0);
    record.sync();
    EXPECT_TRUE(api.checkIsNeedRequst(uid, false));
}

TEST_F(ItemConfig, GrayRepliesGoToTheUserFolderInThePreEnvironment)
{
    // Environment 2 puts the prefix "pre" on both the configuration and the record file, as the
    // paths below show.
    writeSettings("1", 2);
    CItemConfigAPI api;
    makeApi(api);
    const QString uid = unique("gray");
    script({{"uid", uid}, {"gray", true}});
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    ASSERT_TRUE(api.requestItemConfig(uid, context.appId));
    ASSERT_TRUE(finish(spy));
    const QString file = CSetting::GetDBPath() + uid + "/preitemConfig.json";
    EXPECT_EQ(CItemConfigAPI::getConfigPath(uid), QDir::cleanPath(file));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(CSetting::GetDBPath() + uid + "/prerecord.ini"));

    // The tenant leaves the gray release: its own copy goes, the common one is written.
    script({{"uid", uid}, {"gray", false}});
    // Puts the clock 400 seconds ahead, past the 300-second limit, so that the copy stored a
    // moment ago is stale and the second request goes out.
    util::setWallClockSource([] { return (QDateTime::currentSecsSinceEpoch() + 400) * 1000; });
    ASSERT_TRUE(api.requestItemConfig(uid, context.appId));
    // The spy still holds the first signal, so finish() would return at once; the second reply has
    // to be awaited by count.
    ASSERT_TRUE(spy.count() == 2 || spy.wait(60000));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(CSetting::GetDBPath() + "preitemConfig.json"));
    EXPECT_TRUE(QFile::exists(CSetting::GetDBPath() + "prerecord.ini"));
}

TEST_F(ItemConfig, RequestCarriesTheEncodedUserAndItsHeaders)
{
    CItemConfigAPI api;
    makeApi(api);
    // Unencoded, the ampersand would end the uid parameter and leave "c=d" as another one. The
    // lookup below finds its single entry only if the service decoded exactly this text.
    const QString uid = unique("a b&c=d");
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    ASSERT_TRUE(api.requestItemConfig(uid, context.appId));
    ASSERT_TRUE(finish(spy));
    const Json::Value seen = requests(uid);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["ver"].asString(), "1");
    EXPECT_EQ(seen[0]["platform"].asString(), "mac");
    EXPECT_EQ(seen[0]["appId"].asString(), context.appId.toStdString());
    EXPECT_EQ(seen[0]["language"].asString(), "en-US");

    // The user id becomes a folder name, so ids with a slash or consisting of ".." are refused: no
    // request starts and the path comes back empty.
    for (const char* bad : {"../x", "a/b", ".."}) {
        EXPECT_FALSE(api.requestItemConfig(bad, context.appId)) << bad;
        EXPECT_EQ(CItemConfigAPI::getConfigPath(bad), "") << bad;
    }
}

TEST_F(ItemConfig, FailsOverToTheNextRouteAndGivesUpAfterTheLast)
{
    CItemConfigAPI api;
    makeApi(api);
    const QString uid = unique("route");
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    // The fault is limited to host 0, so the first try gets 503 and the repeat on host 1 succeeds,
    // leaving the context on index 1.
    service().controlPost("/faults",
                          toJson({{"host", 0}, {"path", "uid=" + uid}, {"kind", "status"}, {"status", 503}}));
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    ASSERT_TRUE(api.requestItemConfig(uid, context.appId));
    ASSERT_TRUE(finish(spy));
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(context.current, 1u);

    // Every route failing: false once the record wrapped round to its first route.
    const QString down = unique("down");
    // The first half left the index on 1. From there the wrap would come after hosts 1 and 2,
    // giving two tries where three are expected below.
    context.current = 0;
    service().controlPost("/faults", toJson({{"path", "uid=" + down}, {"kind", "status"}, {"status", 500}}));
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    spy.clear();
    ASSERT_TRUE(api.requestItemConfig(down, context.appId));
    ASSERT_TRUE(finish(spy));
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_EQ(context.current, 0u);
    int tries = 0;
    for (const Json::Value& entry : parse(service().controlGet("/log"))) {
        if (entry["url"].asString().find(down.toStdString()) != std::string::npos) ++tries;
    }
    EXPECT_EQ(tries, 3);

    // No meeting record: the deployment's server, and false at once.
    context.meeting = false;
    spy.clear();
    ASSERT_TRUE(api.requestItemConfig(unique("norecord"), context.appId));
    ASSERT_TRUE(finish(spy));
    EXPECT_FALSE(spy.at(0).at(0).toBool());
}

TEST_F(ItemConfig, EachReplyIsFiledUnderTheRequestThatAskedForIt)
{
    writeSettings("1", 2);
    CItemConfigAPI api;
    makeApi(api);
    // Both requests are under way together and the later one is answered first, because the other
    // is held back by 600 ms. A client that remembered only the latest user id would file the late
    // answer in the wrong folder.
    const QString slow = unique("slow"), fast = unique("fast");
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    script({{"uid", slow}, {"gray", true}, {"functionConfig", QJsonObject{{"tag", "slow"}}}});
    script({{"uid", fast}, {"gray", true}, {"functionConfig", QJsonObject{{"tag", "fast"}}}});
    service().controlPost("/faults", toJson({{"path", "uid=" + slow}, {"kind", "stall"}, {"delayMs", 600},
                                                      {"status", 200}}));
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    ASSERT_TRUE(api.requestItemConfig(slow, context.appId));
    ASSERT_TRUE(api.requestItemConfig(fast, context.appId));
    ASSERT_TRUE(finish(spy));
    EXPECT_TRUE(QFile::exists(CItemConfigAPI::getConfigPath(fast)));
    // The stalled answer here is the fault's own body, not gray: it goes to the common file and
    // must not land in the folder of the later request.
    ASSERT_TRUE(spy.count() >= 2 || spy.wait(60000));
    QFile f(CItemConfigAPI::getConfigPath(fast));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("fast"));
}

TEST_F(ItemConfig, BodyThatIsNoObjectRaisesNoSignal)
{
    CItemConfigAPI api;
    makeApi(api);
    const QString uid = unique("raw");
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    script({{"uid", uid}, {"raw", "[1,2]"}});
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    ASSERT_TRUE(api.requestItemConfig(uid, context.appId));
    // Here the wait is meant to run out. "[1,2]" is valid JSON but an array, so the reply is
    // dropped with neither a signal nor a stored file.
    EXPECT_FALSE(spy.wait(1500));
    EXPECT_FALSE(QFile::exists(CItemConfigAPI::getConfigPath("")));
}

TEST_F(ItemConfig, IconsOfEnabledToolsAreDownloadedUnderSafeNames)
{
    CItemConfigAPI api;
    makeApi(api);
    const QString uid = unique("icons");
    const QString good = unique("icon") + ".png", evil = unique("evil");
    service().controlPost("/itemconfig/file",
                          toJson({{"name", good}, {"base64", "iVBORw0KGgo="}, {"disposition", "attachment; filename=tool-a.png"}}));
    service().controlPost("/itemconfig/file",
                          toJson({{"name", evil}, {"base64", "AAAA"}, {"disposition", "attachment; filename=../../escape.png"}}));
    const QString base = QString::fromStdString(service().restBase(0)) + "/itemconfig/files/";
    // Two of the four entries lead to a download. "a" has an icon for the context's language,
    // en-US, and "c" has one nested under "normal" with only a default; "b" is disabled and "d"
    // has no address.
    const QJsonArray widgets{
        QJsonObject{{"enable", true}, {"id", "a"}, {"icon", QJsonObject{{"en-US", base + good}}}},
        QJsonObject{{"enable", false}, {"id", "b"}, {"icon", QJsonObject{{"default", base + good}}}},
        QJsonObject{{"enable", true}, {"id", "c"}, {"icon", QJsonObject{{"normal", QJsonObject{{"default", base + evil}}}}}},
        QJsonObject{{"enable", true}, {"id", "d"}, {"icon", QJsonObject{}}},
    };
    script({{"uid", uid}, {"pluginConfig", QJsonObject{{"widgets", widgets}}}});
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    // These spies are attached before the request, since a download may finish before the test
    // gets round to looking for it.
    QSignalSpy done(api.downloader(), &DownloadUtil::downloadFinished);
    QSignalSpy failed(api.downloader(), &DownloadUtil::downloadError);
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    ASSERT_TRUE(api.requestItemConfig(uid, context.appId));
    ASSERT_TRUE(finish(spy));
    QElapsedTimer waited;
    waited.start();
    while (done.count() < 2 && waited.elapsed() < 60000) done.wait(100);
    ASSERT_EQ(done.count(), 2);
    QStringList tasks{done.at(0).at(0).toString(), done.at(1).at(0).toString()};
    // The two downloads may finish in either order, so the ids are sorted before they are
    // compared.
    tasks.sort();
    EXPECT_EQ(tasks, (QStringList{"a", "c"}));
    // Files keep the server's name, reduced to its last part: nothing lands outside the folder.
    QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    data.cdUp();
    const QString icons = data.filePath("ZUVMeeting/icons");
    EXPECT_TRUE(QFile::exists(icons + "/tool-a.png"));
    EXPECT_TRUE(QFile::exists(icons + "/escape.png"));
    // Taken literally, "../../escape.png" would climb from ZUVMeeting/icons to this parent folder;
    // the next check covers a climb of one level.
    EXPECT_FALSE(QFile::exists(data.filePath("escape.png")));
    EXPECT_FALSE(QFile::exists(data.filePath("ZUVMeeting/escape.png")));
}

namespace {

// Supplies the controller with a user id that the test can change between calls and a fixed
// application id. The other overrides do nothing or return null, as no window is needed to wait
// for a configuration.
class FakeUi : public MeetingUiEnvironment
{
public:
    QString uid;
    void initializeAppData() override {}
    void uninitializeAppData() override {}
    void beginMeetingUi(ZUVSDK::StartType) override {}
    void setCloseFlag(bool) override {}
    void setSecondMainWindow(QWidget*) override {}
    void clearModalWidgetParent() override {}
    void conferenceInit(const ZUVSDK::tagInitParam&, const ZUVSDK::tagSDKEngine&) override {}
    void conferenceReInit() override {}
    void conferenceUnInit() override {}
    QString meetingUid() override { return uid; }
    QString moxAppId() override { return "6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826"; }
    QWidget* createMainWindow() override { return nullptr; }
    QWidget* createSecondWindow() override { return nullptr; }
    void registerMainWindow(QWidget*) override {}
    void makeMainWindowFixedRatio(QWidget*) override {}
    void showDeviceTestWnd(QWidget*) override {}
    void addParticipantInvited(QWidget*, ZUVSDK::tagInvitedUser*) override {}
    void updateUserInviteStatus(QWidget*, const QString&, ZUVSDK::InviteStatus) override {}
};

}  // namespace

TEST_F(ItemConfig, ControllerWaitsForTheConfigurationAtMostItsLimit)
{
    FakeUi ui;
    CZUVUIApp::setEnvironment(&ui);
    CZUVUIApp::setItemConfigWaitMs(1500);
    auto controller = std::make_unique<CZUVUIApp>();
    controller->itemConfig().useBundleSettings(settingsPath);
    QFile::remove(CItemConfigAPI::getConfigPath(""));

    ui.uid = unique("ctl");
    EXPECT_EQ(controller->getItemConfig(), ZUVSDK::SDKERR_SUCCESS);  // answered
    EXPECT_EQ(controller->getItemConfig(), ZUVSDK::SDKERR_SUCCESS);  // fresh: no wait

    QFile::remove(CItemConfigAPI::getConfigPath(""));
    ui.uid = unique("silent");
    // The stall is set without a delay or status, and no answer arrives within the 1500 ms limit,
    // so the wait has to end by its own timer.
    service().controlPost("/faults", toJson({{"path", "uid=" + ui.uid}, {"kind", "stall"}}));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(controller->getItemConfig(), ZUVSDK::SDKERR_TIMEOUT);
    // Leaves 100 ms of slack below the limit for timer inaccuracy while still proving that the
    // call really waited.
    EXPECT_GE(t.elapsed(), 1400);

    // A failure the client reports ends the wait with success.
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    ui.uid = unique("broken");
    context.meeting = false;
    EXPECT_EQ(controller->getItemConfig(), ZUVSDK::SDKERR_SUCCESS);
    controller.reset();

    // The controller destroyed while it waits: the wait ends without touching it.
    QFile::remove(CItemConfigAPI::getConfigPath(""));
    ui.uid = unique("gone");
    context.meeting = true;
    service().controlPost("/faults", toJson({{"path", "uid=" + ui.uid}, {"kind", "stall"}}));
    CZUVUIApp* doomed = new CZUVUIApp();
    doomed->itemConfig().useBundleSettings(settingsPath);
    // Fires from the event loop that runs inside getItemConfig, well before the 1500 ms limit, so
    // the object is deleted in the middle of its own call. The pointer must not be used after that
    // call returns.
    QTimer::singleShot(200, [doomed] { delete doomed; });
    EXPECT_EQ(doomed->getItemConfig(), ZUVSDK::SDKERR_TIMEOUT);
    // The environment points to a local object, and TearDown does not clear it, so it has to be
    // withdrawn here.
    CZUVUIApp::setEnvironment(nullptr);
}

// The routes as the program has them: the meeting record's meeting-server list, reached through the
// conference manager.
TEST_F(ItemConfig, RepeatsOnTheMeetingRecordsNextServerAndEndsOnItsFirst)
{
    ZUVSDK::MeetingInfo record;
    const std::vector<std::string>& bases = service().restBases();
    ASSERT_GE(bases.size(), 3u);
    for (const std::string& b : bases) record.addServer(ZUVSDK::ServerKind::Meeting, QString::fromStdString(b).toStdWString());
    conference_test::FakeMeeting meeting;
    meeting.info = &record;
    ZUVSDK::tagInitParam param;
    ZUVSDK::tagSDKEngine engine;
    engine.meetingService = &meeting;
    ConferenceManager* cm = ConferenceManager::getInstance();
    cm->init(param, engine);
    // From here on the route checks look at the meeting record, not at the fixture's context.
    installConferenceUi();

    CItemConfigAPI api;
    makeApi(api);
    QSignalSpy spy(&api, &CItemConfigAPI::sigRequestItemFinish);
    // Performs one request from a clean state and returns its outcome with the hosts tried, in log
    // order. It uses EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; the isEmpty test then keeps at(0) from reading an empty spy.
    const auto run = [&](const QString& uid) {
        QFile::remove(CItemConfigAPI::getConfigPath(""));
        spy.clear();
        EXPECT_TRUE(api.requestItemConfig(uid, context.appId));
        EXPECT_TRUE(finish(spy));
        std::vector<int> hosts;
        for (const Json::Value& entry : parse(service().controlGet("/log"))) {
            if (entry["url"].asString().find("uid=" + uid.toStdString()) != std::string::npos)
                hosts.push_back(entry["host"].asInt());
        }
        return std::make_pair(!spy.isEmpty() && spy.at(0).at(0).toBool(), hosts);
    };

    const QString first = unique("recfirst");
    service().controlPost("/faults", toJson({{"host", 0}, {"path", "uid=" + first}, {"kind", "status"}, {"status", 503}}));
    EXPECT_EQ(run(first), std::make_pair(true, std::vector<int>{0, 1}));
    EXPECT_EQ(QString::fromWCharArray(record.getServerRoute()).toStdString(), bases[1]);

    // Every route failing: the repeats end at the list's last entry, the record back on its first.
    const QString down = unique("recdown");
    service().controlPost("/faults", toJson({{"path", "uid=" + down}, {"kind", "status"}, {"status", 500}}));
    // The record still stands on index 1 after the first run, so with three servers the expected
    // hosts are 1 and 2. Host 0 is not tried again: returning to it ends the repeats.
    std::vector<int> rest;
    for (int i = 1; i < int(bases.size()); ++i) rest.push_back(i);
    EXPECT_EQ(run(down), std::make_pair(false, rest));
    EXPECT_EQ(record.failoverPosition(ZUVSDK::ServerKind::Meeting), 0);
    // A further request starts on host 0 and succeeds there, which confirms that the record really
    // was put back to its first server.
    EXPECT_EQ(run(unique("recagain")), std::make_pair(true, std::vector<int>{0}));

    cm->unInit();
    // The manager is a singleton and outlives this test, while the meeting and the record are
    // locals. Initialising it with an engine whose meeting service was not set replaces the one
    // that pointed to them.
    ZUVSDK::tagSDKEngine none;
    cm->init(param, none);
}

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, because the signal spies and timers
    // depend on its event handling.
    QApplication app(argc, argv);
    // QStandardPaths builds the application data folder from this name, so it is set before a test
    // asks for that location.
    QCoreApplication::setApplicationName("ZUVMeeting");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
