/*
 * Checks how MeetingLoginApiHelper turns token JSON into account, tenant and server records,
 * authorizes requests, and keeps the meeting token fresh. A TestWorkflow and the client point at
 * each other: the client writes its records there and the tests read them back. Parsing a token
 * that is nearly due starts a refresh on a worker, so tests wait for the workers before they read
 * results or parse again. In place of a real server they use a local port, a subclass that answers
 * refreshes itself, or a listening socket that never replies.
 */
#include "TestWorkflow.h"

#include "server/ServerSettings.h"
#include "util/Base64.h"
#include "util/DesCrypt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Registered during static initialisation, so the environment is set up before the first test
// runs. GoogleTest owns the object and deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The server time is fixed and the expiry is counted from it, so the remaining lifetime is exactly
// lifetimeMs whatever the local clock says. The login items include an empty string and a repeat
// of login_url, to exercise the filtering of the server list.
QJsonObject tokenJson(qint64 lifetimeMs)
{
    const qint64 now = 1700000000000;
    return QJsonObject{
        {"server_time", now},
        {"expire_time", now + lifetimeMs},
        {"token", "meeting-token-1"},
        {"meeting_url", "https://m.example:8443"},
        {"user_url", "https://u.example"},
        {"record_url", "https://r.example"},
        {"meeting_broadcast_url", "https://b.example"},
        {"default_banner_id", "banner-7"},
        {"route", QJsonArray{QJsonObject{{"start", "1"}, {"end", "9"}, {"domain", "https://route.example"}}}},
        {"login_url", "https://l1.example"},
        {"items", QJsonArray{"https://l2.example", "", "https://l1.example"}},
        {"domain_list", QJsonArray{QJsonObject{{"meeting_url", "https://m2.example"}, {"login_url", "https://l2.example"}}}},
        {"user_info", QJsonObject{{"uid", "u-1"}, {"user_id", "100001"}, {"nick_name", "Ann"}, {"avatar_url", "a.png"}}},
        {"tenant_info", QJsonObject{{"tenant_id", "t-1"}, {"max_num", 30}, {"app_mode", 2}, {"product_type", 1},
                                    {"pc_config", R"({"if_live":0})"}}},
        {"tenant_mode_config", QJsonArray{QJsonObject{{"max_num", 50}}}},
    };
}

class LoginClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.setWorkflow(&wf);
        wf.client = &client;
        // Refreshes started by these tests go nowhere quickly.
        client.setEnv("pre", "", "https://127.0.0.1:9");
    }
    // Declared before the client and so destroyed after it: the client holds a pointer to the
    // workflow for its whole life.
    TestWorkflow wf;
    MeetingLoginApiHelper client;
};

TEST_F(LoginClient, ParsesTheMeetingTokenIntoTheRecords)
{
    // Seven days is well beyond the two-day limit, so parsing starts the check timer and no
    // refresh.
    QJsonObject t = tokenJson(7LL * 24 * 3600 * 1000);
    client.parseMeetingToken(t);
    const ZUVSDK::ZUVUser u = wf.accountCopy();
    EXPECT_TRUE(u.loggedIn);
    EXPECT_EQ(u.uid, L"u-1");
    EXPECT_EQ(u.nickName, L"Ann");
    EXPECT_EQ(u.meetingToken, L"meeting-token-1");
    EXPECT_EQ(u.tokenExpireTime - u.serverTime, 7ULL * 24 * 3600 * 1000);
    EXPECT_FALSE(u.meetingTokenJson.empty());
    EXPECT_EQ(wf.tenant.tenant_id, L"t-1");
    // tenant_info says 30 and tenant_mode_config says 50; the mode config wins.
    EXPECT_EQ(wf.tenant.max_num, 50);
    EXPECT_EQ(wf.tenant.app_mode, 2);
    EXPECT_FALSE(wf.tenant.if_window_title);
    // Comes from pc_config, which is itself JSON text inside a string and needs a second parse.
    EXPECT_FALSE(wf.tenant.if_live);
    EXPECT_TRUE(wf.tenant.tenant_info_loaded);
    EXPECT_EQ(wf.bannerId, "banner-7");
    ASSERT_EQ(wf.routes.size(), 1u);
    using ZUVSDK::ServerKind;
    // The single URL comes first, then the lists. The empty entry is dropped, and l1 and l2 appear
    // once although the token names each of them twice.
    EXPECT_EQ(wf.meeting.serverList(ServerKind::Login),
              (std::vector<std::wstring>{L"https://l1.example", L"https://l2.example"}));
    EXPECT_EQ(wf.meeting.serverList(ServerKind::Meeting),
              (std::vector<std::wstring>{L"https://m.example:8443", L"https://m2.example"}));
    EXPECT_FALSE(wf.meeting.domain_list.empty());
    EXPECT_EQ(wf.domains.size(), 3u);  // meeting, user, record
    EXPECT_TRUE(client.tokenCheckActive());

    // The token goes only to https hosts that the token names.
    EXPECT_EQ(client.getAuthStr("GET", "https://m.example:8443/v2/api/time"), "meeting-token-1");
    EXPECT_EQ(client.getAuthStr("GET", "https://route.example/v3/api/conferences/1/adds"), "meeting-token-1");
    EXPECT_EQ(client.getAuthStr("GET", "http://m.example:8443/v2/api/time"), "");
    // The host has to match as a whole. Here a known address merely sits in the query, and in the
    // next line it is just the start of a longer name; a substring or prefix test would accept
    // both.
    EXPECT_EQ(client.getAuthStr("GET", "https://evil.example/?https://m.example:8443/"), "");
    EXPECT_EQ(client.getAuthStr("GET", "https://m.example:8443.evil.example/"), "");
}

TEST_F(LoginClient, TokensDueWithinTwoDaysRefreshAtOnce)
{
    // Exactly two days, 2 * 24 * 3600 * 1000 ms, still counts as due. One millisecond more, as
    // below, does not, which pins the comparison to the boundary.
    QJsonObject due = tokenJson(172800000);
    client.parseMeetingToken(due);
    // The refresh runs on a worker, so its outcome is settled only after this wait.
    client.waitForWorkers();
    EXPECT_FALSE(client.tokenCheckActive());
    EXPECT_EQ(wf.errorLogs.size(), 0u);  // the refresh failed in transport: no error log

    QJsonObject fine = tokenJson(172800001);
    client.parseMeetingToken(fine);
    EXPECT_TRUE(client.tokenCheckActive());
}

// A login server that answers the first refreshes with tokens due again: the upkeep keeps asking,
// each time after a longer pause, until a lasting token sets the check timer going again.
class ReissuingClient : public MeetingLoginApiHelper {
public:
    // Stands in for the request to the server: notes the time, then feeds the next token to the
    // same parser, which may schedule another refresh.
    bool refreshMeetingToken() override
    {
        // Taken before the lock, so waiting for a reader does not shift the measured time.
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(m_timesLock);
            m_times.push_back(now);
        }
        // refreshes() takes the same non-recursive mutex, so the block above has to release it
        // first. The count already includes this call: calls 1 and 2 bring a token of 1000 ms,
        // call 3 one of seven days.
        QJsonObject next = tokenJson(refreshes() <= dueAnswers ? 1000 : 7LL * 24 * 3600 * 1000);
        parseMeetingToken(next);
        return true;
    }
    int refreshes()
    {
        std::lock_guard lock(m_timesLock);
        return static_cast<int>(m_times.size());
    }
    // Returns a copy, so the caller can go through the times without holding the lock.
    std::vector<std::chrono::steady_clock::time_point> times()
    {
        std::lock_guard lock(m_timesLock);
        return m_times;
    }
    // Read without the lock, so set it before the first token is parsed.
    int dueAnswers = 2;  // the first two refreshes bring tokens due again

private:
    std::mutex m_timesLock;
    std::vector<std::chrono::steady_clock::time_point> m_times;
};

TEST(LoginClientUpkeep, DueTokensInARowAreRefreshedAgainWithGrowingPauses)
{
    TestWorkflow wf;
    ReissuingClient client;
    client.setWorkflow(&wf);
    wf.client = &client;
    // This first token is parsed directly and is not counted as a refresh.
    QJsonObject due = tokenJson(1000);
    client.parseMeetingToken(due);
    // Both parts are needed: the count reaches 3 before the third token is parsed, so the check
    // timer may not be running yet at that moment.
    ASSERT_TRUE(spinUntil([&] { return client.refreshes() == 3 && client.tokenCheckActive(); }, 15000))
        << "refreshes: " << client.refreshes();
    client.waitForWorkers();
    // Checked again once the workers are done, to show that the lasting token ended the series.
    EXPECT_EQ(client.refreshes(), 3);
    const auto t = client.times();
    using std::chrono::milliseconds;
    // Only lower bounds, because a busy machine can lengthen a pause. At least 900 ms and then at
    // least 1900 ms shows that the pauses grow.
    EXPECT_GE(t[1] - t[0], milliseconds(900));
    EXPECT_GE(t[2] - t[1], milliseconds(1900));
}

TEST_F(LoginClient, TokenTimesOutsideTheRangeReadAsZero)
{
    // Times the server should never send; none may overflow a conversion or the interval.
    struct Row {
        QJsonValue server;
        QJsonValue expire;
        uint64_t serverTime;
        uint64_t expireTime;
    };
    // Values may be numbers or decimal strings. 1e19 is above the signed 64-bit range but fits the
    // unsigned one, so it is kept. 1.8446744073709552e19 is 2^64, one more than the largest value,
    // and reads as zero, as do negative numbers and text with trailing letters.
    const Row rows[] = {
        {1e30, 1e30, 0, 0},
        {-5.0, 1e19, 0, 10000000000000000000ull},
        {"18446744073709551615", 1.0, UINT64_MAX, 1},
        {0.0, "18446744073709551615", 0, UINT64_MAX},
        {"12x", 1.8446744073709552e19, 0, 0},
        // Past the signed range: the validity interval must not overflow (caught under UBSan).
        {"1", "9223372036854775808", 1, 9223372036854775808ull},
    };
    for (const Row& row : rows) {
        QJsonObject t = tokenJson(0);
        t.insert("server_time", row.server);
        t.insert("expire_time", row.expire);
        client.parseMeetingToken(t);
        // A row whose token is due starts a refresh; it has to end before the next row parses
        // another token.
        client.waitForWorkers();
        const ZUVSDK::ZUVUser u = wf.accountCopy();
        EXPECT_EQ(u.serverTime, row.serverTime) << row.server.toVariant().toString().toStdString();
        EXPECT_EQ(u.tokenExpireTime, row.expireTime) << row.expire.toVariant().toString().toStdString();
    }
}

TEST_F(LoginClient, MacAuthorizationSignsNonceMethodUriAndHost)
{
    // Without a login there is no key to sign with, so the result is empty.
    EXPECT_EQ(client.getUCAuthStr("POST", "https://127.0.0.1:18441/v2/api/login"), "");
    client.login("access-1", "mac-key-1", "1700000000000", "");  // no server: the meeting token stays empty
    const std::string auth = client.getUCAuthStr("POST", "https://127.0.0.1:18441/v2/api/login");
    const QRegularExpression re(R"re(^MAC id="access-1",nonce="(\d+:[A-Za-z0-9]{8})",mac="([A-Za-z0-9+/=]+)"$)re");
    const auto m = re.match(QString::fromStdString(auth));
    ASSERT_TRUE(m.hasMatch()) << auth;
    // The nonce differs from call to call, so it is taken from the header and the signature is
    // computed again. The signed text is nonce, method, path and host, each followed by a newline,
    // and the host keeps its port.
    const QByteArray text = m.captured(1).toUtf8() + "\nPOST\n/v2/api/login\n127.0.0.1:18441\n";
    EXPECT_EQ(m.captured(2).toUtf8(),
              QMessageAuthenticationCode::hash(text, "mac-key-1", QCryptographicHash::Sha256).toBase64());
    // Lets any work started by login finish while the fixture still exists.
    client.waitForWorkers();
}

TEST_F(LoginClient, EnvironmentAndAuthValues)
{
    client.setEnv("product", "app-x", "https://login.example");
    EXPECT_EQ(client.ucGatewayUrl(), ZUVSDK::ServerSettings::ucProductGateway());
    EXPECT_EQ(client.appId(), "app-x");
    // The environment name is case sensitive: with a capital P it selects the test gateway. Empty
    // values for the app id and login server keep the earlier ones.
    client.setEnv("Product", "", "");
    EXPECT_EQ(client.ucGatewayUrl(), ZUVSDK::ServerSettings::ucTestGateway());
    EXPECT_EQ(client.appId(), "app-x");
    EXPECT_EQ(client.loginServerUrl(), "https://login.example");

    EXPECT_EQ(client.parseUcAuth(R"({"MAC id":"a","nonce":"n","mac":"m"})"), R"(MAC id="a",nonce="n",mac="m")");
    // One empty part is enough to reject the whole header.
    EXPECT_EQ(client.parseUcAuth(R"({"MAC id":"a","nonce":"","mac":"m"})"), "");
    EXPECT_EQ(client.parseUcAuth(R"({"code":"E1","message":"bad"})"), "");
    std::string code, message;
    client.getLastError(code, message);
    EXPECT_EQ(code, "E1");
    EXPECT_EQ(message, "bad");
    EXPECT_EQ(client.parseUcAuth("not json"), "");
    client.getLastError(code, message);
    EXPECT_EQ(code, "E1");  // a body that is not JSON keeps the last error

    const std::string enc = zuv::sdkutil::base64Encode(DES_Encrypt("100001", "sk"));
    EXPECT_EQ(decodeTokenInfo(enc, "sk"), "100001");
    // Decoding stops at the first zero byte, so whatever follows it in the buffer is ignored.
    EXPECT_EQ(decodeTokenInfo(enc + std::string(1, '\0') + "tail", "sk"), "100001");
    EXPECT_EQ(decodeTokenInfo("***", "sk"), "");
}

TEST_F(LoginClient, EmptyLoginsFailWithoutStartingWork)
{
    ResultCatcher results;
    client.setLoginEvent(&results);
    client.login(std::string());
    client.login("", "mac", "1", "");
    // Nothing is waited for: both failures must be reported before login returns. The second call
    // has a MAC key but no access token, which fails in the same way.
    ASSERT_EQ(results.count(), 2u);
    EXPECT_EQ(results.results[0], std::make_pair(false, std::string("AUTH_INVALID_TOKEN")));
    EXPECT_EQ(results.results[1], std::make_pair(false, std::string("AUTH_INVALID_TOKEN")));
}

}  // namespace

namespace {

// Counts only managers whose parent is the application itself, which is where a login request
// lives while it is out. Managers deeper in the tree are not included.
int applicationManagers()
{
    return static_cast<int>(
        QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly).size());
}

}  // namespace

// A sign-in whose user centre never answers: its request belongs to the application while it is out, and
// goes (connection closed, no result) when the client goes first.
TEST(LoginClientLife, RequestStillOutGoesWithTheClient)
{
    // Accepts the TCP connection but never writes, so the client's https request stays unfinished
    // for as long as the test needs. The system picks the port.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    const QString ini = dir.filePath("AppSettings.ini");
    {
        // The inner scope matters: QSettings writes the file when it is destroyed, so the gateway
        // is on disk before the client looks it up.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("UserCenter/TestGateway", QString("https://127.0.0.1:%1").arg(silent.serverPort()));
    }
    const QByteArray oldSettings = qgetenv("ZUV_APP_SETTINGS");
    // Presence is stored apart from the value, because qgetenv returns an empty array for an unset
    // variable as well as for an empty one.
    const bool hadSettings = qEnvironmentVariableIsSet("ZUV_APP_SETTINGS");
    qputenv("ZUV_APP_SETTINGS", ini.toLocal8Bit());
    // The variable belongs to the whole process. The guard restores it even when an ASSERT leaves
    // the test early, so later tests see the old setting.
    const auto restore = qScopeGuard([&] {
        if (hadSettings)
            qputenv("ZUV_APP_SETTINGS", oldSettings);
        else
            qunsetenv("ZUV_APP_SETTINGS");
    });

    // A baseline, so managers already present do not affect the comparison.
    const int before = applicationManagers();
    TestWorkflow wf;
    ResultCatcher results;
    auto client = std::make_unique<MeetingLoginApiHelper>();
    client->setWorkflow(&wf);
    wf.client = client.get();
    client->setLoginEvent(&results);
    client->setEnv("pre", "", "https://127.0.0.1:9");
    client->login(std::string("ann@org"), std::string("secret"));

    // The connection proves that the request is out. Destroying the client earlier would not test
    // an abort.
    ASSERT_TRUE(spinUntil([&] { return silent.hasPendingConnections(); }, 10000)) << "no request reached the server";
    QTcpSocket* peer = silent.nextPendingConnection();
    EXPECT_EQ(applicationManagers(), before + 1);

    client.reset();
    wf.client = nullptr;
    // Checked without running the event loop, so the manager has to be gone when the client's
    // destructor returns; a deferred delete would fail here.
    EXPECT_EQ(applicationManagers(), before);
    EXPECT_TRUE(spinUntil([&] {
        peer->waitForReadyRead(10);  // takes the close into the socket's state
        return peer->state() == QAbstractSocket::UnconnectedState;
    }, 10000)) << "the request was not aborted";
    // Checked after the event loop has run, so a late result from the aborted request would have
    // been caught.
    EXPECT_EQ(results.count(), 0u);
}
