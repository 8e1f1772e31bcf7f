// Sign-in against a local meeting service of the test's own: user centre, login server, refresh.
#include "TestWorkflow.h"

#include "TestService.h"
#include "server/MeetingServerApiHelper.h"

#include <zuvsdk/IAuthService.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

namespace {

// Registered during static initialisation, so QtEnvironment creates the application object before
// the first suite of the program starts. Googletest owns the environment and deletes it; the
// pointer itself is never read.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Text that is not JSON, or whose top level is not an object, gives an empty object. A missing key
// then reads as an empty string or zero rather than failing here.
QJsonObject parse(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

// Qt runs a message handler on whichever thread logs, so worker threads may append while the test
// thread reads.
std::mutex g_logLock;
std::string g_log;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    std::lock_guard lock(g_logLock);
    g_log += msg.toStdString() + "\n";
}

class LoginService : public ::testing::Test {
protected:
    // The settings file names the same local address as both gateways and as login server, so
    // whichever entry is read leads to the test's service. Both environment variables are set here
    // because googletest constructs the first fixture, and with it the first client, only after
    // this has run.
    static void SetUpTestSuite()
    {
        svc = new zuv::test::PrivateService();
        setenv("ZUV_CA_FILE", svc->caFile().c_str(), 1);
        const std::string dir = zuv::test::scratchDir("login-settings");
        const std::string ini = dir + "/AppSettings.ini";
        QFile f(QString::fromStdString(ini));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string base = svc->restBase(0);
        f.write(("[UserCenter]\nSaltBase64=" + zuv::test::kServiceSaltBase64 + "\nTestGateway=" + base + "\nProductGateway=" + base + "\n[Server]\nLoginServer=" +
                 base + "\n")
                    .c_str());
        // Closing flushes the buffered text, so the file is complete before its path is made
        // known.
        f.close();
        setenv("ZUV_APP_SETTINGS", ini.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete svc;
        svc = nullptr;
    }
    void SetUp() override
    {
        // The service is shared by the whole suite, so what one test posted to it is reset before
        // the next one starts. Client and workflow are then given each other's addresses: the
        // client reports into wf, and wf hands the client back through loginHelper.
        svc->controlPost("/reset", "{}");
        client.setWorkflow(&wf);
        wf.client = &client;
        client.setLoginEvent(&results);
        client.setEnv("pre", "", svc->restBase(0));
    }
    // The wait comes while the members still exist. They are destroyed in reverse order, so
    // results goes before client, which was given its address.
    void TearDown() override { client.waitForWorkers(); }

    // The zero from login only says that the attempt started; its outcome arrives through results.
    // True therefore means that some outcome came within the time limit, refusal included. It
    // suits the first login of a test only, since an earlier result would end the wait at once.
    bool accountLogin(const char* name, const char* password)
    {
        EXPECT_EQ(client.login(std::string(name), std::string(password)), 0);
        return spinUntil([&] { return results.count() > 0; });
    }
    // Counts the logged requests whose URL contains needle, on one host or, with -1, on all of
    // them. The count covers everything the log still holds, so callers that want the effect of
    // one step take it before and after and subtract.
    int requests(const std::string& needle, int host = -1)
    {
        int n = 0;
        for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(svc->controlGet("/log"))).array()) {
            const QJsonObject e = v.toObject();
            // An entry without a host field reads as 0 here and would count for host 0.
            if (e.value("url").toString().contains(QString::fromStdString(needle)) &&
                (host < 0 || e.value("host").toInt() == host))
                ++n;
        }
        return n;
    }

    static zuv::test::PrivateService* svc;
    // Declared ahead of client, so the workflow outlives the client that points to it.
    TestWorkflow wf;
    MeetingLoginApiHelper client;
    ResultCatcher results;
};
zuv::test::PrivateService* LoginService::svc = nullptr;

// Lets the REST client carry the login client's authorization value.
class ClientAuth : public ZUVSDK::IAuthServiceExt {
public:
    // Only a reference is kept, so the login client must outlive this object and whatever uses it.
    explicit ClientAuth(MeetingLoginApiHelper& c) : m_client(c) {}
    // This and most of the answers below are fixed; just the application id and the authorization
    // value are asked of the client.
    ZUVSDK::SDKError setEvent(ZUVSDK::IAuthServiceEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError SDKAuth(ZUVSDK::tagAuthParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    int getAuthResult() override { return 7; }
    void* getSDKIdentity() override { return nullptr; }
    ZUVSDK::SDKError login(ZUVSDK::tagLoginParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError logOut() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IAccountInfo* getAccountInfo() override { return nullptr; }
    ZUVSDK::LOGINSTATUS getLoginStatus() override { return ZUVSDK::LOGIN_SUCCESS; }
    const wchar_t* getUCKey() override { return L""; }
    const wchar_t* getUCAuth(const wchar_t*) override { return L""; }
    uint64_t getServerTime() override { return 0; }
    int getLoginType() override { return 1; }
    std::string getMoxAppID() override { return m_client.appId(); }
    void getLastError(std::string&, std::string&) override {}
    std::string getAuthorization(std::string method, std::string url) override
    {
        return m_client.getAuthStr(method, url);
    }

private:
    MeetingLoginApiHelper& m_client;
};

TEST_F(LoginService, AccountLoginThenJoin)
{
    {
        // Emptied before the handler is installed, so the searches below see only what was logged
        // during this login.
        std::lock_guard lock(g_logLock);
        g_log.clear();
    }
    qInstallMessageHandler(captureLog);
    ASSERT_TRUE(accountLogin("alice@zuv", "alice-pass"));
    qInstallMessageHandler(nullptr);
    ASSERT_TRUE(results.last().first) << results.last().second;
    const ZUVSDK::ZUVUser u = wf.accountCopy();
    EXPECT_EQ(u.uid, L"ualice");
    EXPECT_EQ(u.nickName, L"Alice");
    // An empty token must stop the test here: searching the log for an empty string matches at
    // position 0, and the leak check below would fail for the wrong reason.
    ASSERT_FALSE(u.meetingToken.empty());
    EXPECT_TRUE(client.hasUCToken());
    EXPECT_TRUE(client.tokenCheckActive());
    // The settings name a single login server, so three entries show that the list held after the
    // login is not just a copy of them.
    EXPECT_EQ(wf.meeting.serverList(ZUVSDK::ServerKind::Login).size(), 3u);
    {
        // Neither the password nor the meeting token reach the log.
        std::lock_guard lock(g_logLock);
        EXPECT_EQ(g_log.find("alice-pass"), std::string::npos);
        EXPECT_EQ(g_log.find(QString::fromStdWString(u.meetingToken).toStdString()), std::string::npos);
        // Proves that the capture worked. With an empty log the two checks above would pass
        // without saying anything.
        EXPECT_NE(g_log.find("parseMeetingToken"), std::string::npos);
    }

    // The meeting server accepts the token the login produced.
    ClientAuth auth(client);
    ZUVSDK::MeetingServerApiHelper api;
    api.setServerDomain(svc->restBase(0), "/v2", "en-US");
    api.setAuthService(&auth);
    ZUVSDK::MeetingInfo route;
    route.addServer(ZUVSDK::ServerKind::Meeting, QString::fromStdString(svc->restBase(0)).toStdWString());
    ZUVSDK::JoinConferenceOption option;
    option.plat = "pc";
    option.from_device_detail = "linux";
    ZUVSDK::Ticket ticket;
    ZUVSDK::HttpResult result;
    const std::string id =
        parse(svc->controlPost("/meeting/conferences", "{}")).value("conference_id").toString().toStdString();
    EXPECT_TRUE(api.joinConference(id, option, ticket, route, result)) << result.code;
    EXPECT_FALSE(ticket.token.empty());
}

TEST_F(LoginService, TheSaltComesFromTheSettingsOnly)
{
    // A deployment whose settings leave the salt out: the digest is not the user centre's, so it refuses.
    const char* saved = getenv("ZUV_APP_SETTINGS");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string shipped = saved ? saved : "";
    const std::string ini = zuv::test::scratchDir("login-no-salt") + "/AppSettings.ini";
    QFile f(QString::fromStdString(ini));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::string base = svc->restBase(0);
    f.write(("[UserCenter]\nTestGateway=" + base + "\nProductGateway=" + base + "\n[Server]\nLoginServer=" + base + "\n")
                .c_str());
    f.close();
    setenv("ZUV_APP_SETTINGS", ini.c_str(), 1);
    ASSERT_TRUE(accountLogin("alice@zuv", "alice-pass"));
    // The login did run to its end; it is the outcome that must be a refusal.
    EXPECT_FALSE(results.last().first);
    // The variable belongs to the whole process, so later tests would otherwise read the settings
    // without a salt.
    setenv("ZUV_APP_SETTINGS", shipped.c_str(), 1);
}

TEST_F(LoginService, WrongPasswordFailsWithTheServersMessage)
{
    ASSERT_TRUE(accountLogin("alice@zuv", "not-her-password"));
    EXPECT_EQ(results.last(), std::make_pair(false, std::string("wrong account or password")));
    std::string code, message;
    // The event carries only the text, so the server's code is read from the client afterwards.
    client.getLastError(code, message);
    EXPECT_EQ(code, "UC/ACCOUNT_OR_PASSWORD_ERROR");
    EXPECT_FALSE(wf.accountCopy().loggedIn);
}

TEST_F(LoginService, UserCentreTokenReplyThatIsNoObjectEndsTheLoginAsFailed)
{
    // The first two bodies are valid JSON, an array and a bare string, and the third does not
    // parse. None yields an object to take a token from.
    for (const char* body : {R"(["access_token", "mac_key"])", R"("a text")", "<<not json>>"}) {
        SCOPED_TRACE(body);
        QJsonObject rule{{"path", "^/v1.1/tokens"}, {"kind", "garbage"}, {"count", 1}, {"body", body}};
        svc->controlPost("/faults", QJsonDocument(rule).toJson(QJsonDocument::Compact).toStdString());
        // Results pile up over the loop, so each round waits for the count to pass this value.
        // Waiting for any result at all would return at once from the second body on.
        const auto before = results.count();
        EXPECT_EQ(client.login(std::string("alice@zuv"), std::string("alice-pass")), 0);
        ASSERT_TRUE(spinUntil([&] { return results.count() > before; })) << "the login never ended";
        EXPECT_FALSE(results.last().first);
        EXPECT_FALSE(wf.accountCopy().loggedIn);
    }
}

TEST_F(LoginService, ShortLivedTokenIsRefreshedAtOnce)
{
    const int refreshesBefore = requests("/v2/api/refresh_token");
    // The last check asks for more than 172800000 between server time and expiry, which this
    // lifetime cannot give. Passing it means that the account record was rewritten by the refresh.
    svc->controlPost("/login/expiry", R"({"lifetimes":[60000]})");
    ASSERT_TRUE(accountLogin("bob@zuv", "bob-pass"));
    ASSERT_TRUE(results.last().first);
    client.waitForWorkers();
    EXPECT_EQ(requests("/v2/api/refresh_token") - refreshesBefore, 1);
    // Polled with the event loop running, for up to five seconds, whereas the ordinary account
    // login expects the check to be active as soon as its result is in.
    EXPECT_TRUE(spinUntil([&] { return client.tokenCheckActive(); }, 5000));
    const ZUVSDK::ZUVUser u = wf.accountCopy();
    EXPECT_GT(u.tokenExpireTime - u.serverTime, 172800000ULL);
}

TEST_F(LoginService, TokenLoginAndRefreshFailOver)
{
    const QJsonObject uc = parse(svc->controlPost("/usercenter/token", R"({"uid":"ubob"})"));
    // The server time is a JSON number, read as a double. Cast to an integer it prints in full; a
    // double such as 1700000000000 would by default become 1.7e+12.
    client.login(uc.value("access_token").toString().toStdString(), uc.value("mac_key").toString().toStdString(),
                 QString::number(static_cast<qint64>(uc.value("server_time").toDouble())).toStdString(), "");
    // There is no spinning here: this form of login has reported its result by the time it
    // returns.
    ASSERT_EQ(results.count(), 1u);
    ASSERT_TRUE(results.last().first) << results.last().second;
    EXPECT_EQ(wf.accountCopy().uid, L"ubob");

    // The first login host answers 503: the refresh moves on to the next one.
    svc->controlPost("/faults", R"({"host":0,"path":"/v2/api/refresh_token","kind":"status","status":503})");
    const int before0 = requests("/v2/api/refresh_token", 0);
    const int before1 = requests("/v2/api/refresh_token", 1);
    EXPECT_TRUE(client.refreshMeetingToken());
    // One request on each host: the first is not tried again after its 503, and the second one's
    // answer ends the search.
    EXPECT_EQ(requests("/v2/api/refresh_token", 0) - before0, 1);
    EXPECT_EQ(requests("/v2/api/refresh_token", 1) - before1, 1);

    // A token the login server refuses ends the login as failed, with an error log.
    svc->controlPost("/reset", "{}");
    client.login(std::string("stale-token"));
    EXPECT_EQ(results.last(), std::make_pair(false, std::string("unknown meeting token")));
    // The refused token must not be adopted for signing later requests.
    EXPECT_NE(client.getAuthStr("GET", svc->restBase(0) + "/v2/api/user"), "stale-token");
    ASSERT_FALSE(wf.errorLogs.empty());
    // The colon is put in by TestWorkflow::postErrorLog between tag and message, so the server's
    // own code is what follows it.
    EXPECT_EQ(wf.errorLogs.back(), "ERROR-GET-MEETING-TOKEN-FAIL:AUTH_INVALID_TOKEN");
}

}  // namespace
