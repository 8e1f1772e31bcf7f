#include "auth/CAuthServiceImpl.h"

#include "../../component/login/TestWorkflow.h"
#include "server/ServerSettings.h"
#include "util/Base64.h"
#include "ZuvUtil.h"

#include <QFile>

#include <atomic>
#include <thread>

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Notes which login entry the service chose, without going to a server.
class RecordingClient : public MeetingLoginApiHelper {
public:
    void setEnv(std::string env, std::string appId, std::string url) override
    {
        envs.push_back(env + "|" + appId + "|" + url);
        MeetingLoginApiHelper::setEnv(env, appId, url);
    }
    void login(std::string token) override { calls.push_back("ticket:" + token); }
    int login(std::string name, std::string password) override
    {
        calls.push_back("account:" + name + ":" + password);
        return 0;
    }
    void login(std::string a, std::string m, std::string s, std::string t) override
    {
        calls.push_back("authstr:" + a + ":" + m + ":" + s + ":" + t);
    }
    std::vector<std::string> envs;
    std::vector<std::string> calls;
};

struct Listener : ZUVSDK::IAuthServiceEvent {
    void onLoginRet(ZUVSDK::LOGINSTATUS status, ZUVSDK::IAccountInfo* account, const char* message) override
    {
        std::lock_guard lock(m);
        calls.push_back({status, account, message ? message : "", std::this_thread::get_id(), this});
        if (order) {
            // Two results' threads may call at once: the shared record has a lock of its own.
            static std::mutex orderLock;
            std::lock_guard orderGuard(orderLock);
            order->push_back({this, message ? message : ""});
        }
    }
    void onLogout() override {}
    struct Call {
        ZUVSDK::LOGINSTATUS status;
        ZUVSDK::IAccountInfo* account;
        std::string message;
        std::thread::id thread;
        Listener* self;
    };
    size_t count()
    {
        std::lock_guard lock(m);
        return calls.size();
    }
    std::mutex m;
    std::vector<Call> calls;
    std::vector<std::pair<const Listener*, std::string>>* order = nullptr;
};

class AuthService : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.setWorkflow(&wf);
        wf.client = &client;
    }
    TestWorkflow wf;
    RecordingClient client;
};

TEST_F(AuthService, LoginDispatchesByType)
{
    CAuthServiceImpl auth(&wf);
    ZUVSDK::tagAuthParam ap;
    ap.appId = L"app-9";
    ap.loginServerUrl = L"https://login.example";
    ap.environment = 1;
    EXPECT_EQ(auth.SDKAuth(ap), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(auth.getMoxAppID(), "app-9");
    EXPECT_EQ(wf.tenant.app_id, L"app-9");
    EXPECT_EQ(wf.account.authEnvironment, 1);

    struct Row {
        int type;
        ZUVSDK::SDKError ret;
        std::string call;  // empty: nothing started
    };
    const Row rows[] = {
        {0, ZUVSDK::SDKERR_SUCCESS, ""},
        {1, ZUVSDK::SDKERR_SUCCESS, "account:ann@org:pw"},
        {3, ZUVSDK::SDKERR_SUCCESS, "authstr:acc:key:1700000000000:"},
        {4, ZUVSDK::SDKERR_LOGIN_TYPE4, "account:ann@org:pw"},
        {5, ZUVSDK::SDKERR_SUCCESS, ""},
    };
    for (const Row& row : rows) {
        client.calls.clear();
        ZUVSDK::tagLoginParam p;
        p.type = row.type;
        if (row.type == 3) {
            p.authStr = {L"acc", L"key", L"1700000000000", L""};
        } else {
            p.account = {L"ann@org", L"pw"};
        }
        EXPECT_EQ(auth.login(p), row.ret) << row.type;
        EXPECT_EQ(auth.getLoginType(), row.type);
        EXPECT_EQ(client.calls, row.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.call})
            << row.type;
    }
    EXPECT_EQ(client.envs.back(), "product|app-9|https://login.example");
    EXPECT_EQ(auth.getAuthResult(), 7);

    // A ticket login writes its times into the account record; a null text is taken as empty.
    ZUVSDK::tagLoginParam ticket;
    ticket.type = 2;
    ticket.roleTag = L"teacher";
    ticket.ticket = {L"tok", 1000, 900, 5000, 0};
    client.calls.clear();
    auth.login(ticket);
    EXPECT_EQ(client.calls, std::vector<std::string>{"ticket:tok"});
    EXPECT_EQ(wf.account.beginTime, 900u);
    EXPECT_EQ(wf.account.serverTick, 900u);
    EXPECT_EQ(wf.account.tokenExpireTime, 5000u);
    EXPECT_EQ(wf.account.roleTag, L"teacher");
    ZUVSDK::tagLoginParam nulls;
    nulls.type = 1;
    nulls.account = {nullptr, nullptr};
    auth.login(nulls);

    ap.appId = nullptr;
    ap.environment = 2;
    auth.SDKAuth(ap);
    EXPECT_EQ(auth.getMoxAppID(), "");
    auth.login(nulls);
    EXPECT_EQ(client.envs.back(), "pre||https://login.example");
}

TEST_F(AuthService, ResultsReachListenersOnTheirOwnThreadInAddressOrder)
{
    std::vector<std::pair<const Listener*, std::string>> order;
    Listener pair[2];
    for (Listener& l : pair)
        l.order = &order;
    {
        CAuthServiceImpl auth(&wf);
        EXPECT_EQ(auth.getLoginStatus(), ZUVSDK::LOGIN_IDLE);
        auth.setEvent(&pair[1]);
        auth.setEvent(&pair[0]);
        auth.setEvent(&pair[1]);
        auth.setEvent(nullptr);
        client.sendLoginResult(true, "");
        EXPECT_EQ(auth.getLoginStatus(), ZUVSDK::LOGIN_SUCCESS);
        EXPECT_EQ(wf.logined.load(), 1);
        client.sendLoginResult(false, "AUTH_INVALID_TOKEN");
        EXPECT_EQ(auth.getLoginStatus(), ZUVSDK::LOGIN_FAILED);
        EXPECT_EQ(wf.logined.load(), 1);
        ASSERT_TRUE(spinUntil([&] { return pair[0].count() == 2 && pair[1].count() == 2; }, 5000));
    }  // the destructor waits for the notifier threads and unregisters
    client.sendLoginResult(true, "late");  // reaches nobody
    EXPECT_EQ(pair[0].count(), 2u);
    ASSERT_EQ(order.size(), 4u);
    // Each result reaches its listeners in address order; the two results' threads may interleave.
    for (const char* message : {"", "AUTH_INVALID_TOKEN"}) {
        std::vector<const Listener*> reached;
        for (const auto& [listener, text] : order)
            if (text == message) reached.push_back(listener);
        EXPECT_EQ(reached, (std::vector<const Listener*>{&pair[0], &pair[1]})) << message;
    }
    for (const Listener& l : pair) {
        EXPECT_NE(l.calls[0].thread, std::this_thread::get_id());
        EXPECT_EQ(l.calls[0].account, nullptr);
    }
    const auto& last = pair[0].calls[1].status == ZUVSDK::LOGIN_FAILED ? pair[0].calls[1] : pair[0].calls[0];
    EXPECT_EQ(last.message, "AUTH_INVALID_TOKEN");
}

// A listener that registers another one from inside its callback must not deadlock.
TEST_F(AuthService, ListenerMayRegisterFromItsCallback)
{
    // Listeners outlive the service, whose destructor waits for its notifier threads.
    Listener late;
    struct Registering : Listener {
        CAuthServiceImpl* service = nullptr;
        Listener* other = nullptr;
        void onLoginRet(ZUVSDK::LOGINSTATUS s, ZUVSDK::IAccountInfo* a, const char* m) override
        {
            service->setEvent(other);
            Listener::onLoginRet(s, a, m);
        }
    } first;
    CAuthServiceImpl auth(&wf);
    first.service = &auth;
    first.other = &late;
    auth.setEvent(&first);
    client.sendLoginResult(true, "");
    ASSERT_TRUE(spinUntil([&] { return first.count() == 1; }, 5000));
    client.sendLoginResult(true, "");
    EXPECT_TRUE(spinUntil([&] { return late.count() == 1; }, 5000));
}

TEST_F(AuthService, UserCentreKeysForPagesOnlyForUserCentreHosts)
{
    MeetingLoginApiHelper real;
    real.setWorkflow(&wf);
    wf.client = &real;
    real.setEnv("pre", "", "https://127.0.0.1:9");
    CAuthServiceImpl auth(&wf);
    EXPECT_STREQ(auth.getUCKey(), L"");
    real.login("access-2", "mac-2", "1700000000000", "");
    real.waitForWorkers();

    const std::wstring key = auth.getUCKey();
    std::string decoded;
    ASSERT_TRUE(zuv::sdkutil::base64Decode(QString::fromStdWString(key).toStdString(), decoded));
    const std::string home = ZUVSDK::ServerSettings::homePage();
    EXPECT_EQ(decoded.rfind("Authorization: MAC id=\"access-2\"", 0), 0u) << decoded;
    EXPECT_NE(decoded.find(",request_uri=\"/\",host=\"" + util::get_url_host(home) + "\""), std::string::npos);

    const std::string gateway = ZUVSDK::ServerSettings::ucTestGateway() + "/v1.1/profile";
    EXPECT_STRNE(auth.getUCAuth(QString::fromStdString(gateway).toStdWString().c_str()), L"");
    EXPECT_STREQ(auth.getUCAuth(L"https://pages.example/steal"), L"");
    EXPECT_STREQ(auth.getUCAuth(nullptr), L"");

    // With a server time in the record no request is made.
    wf.account.serverTime = 42;
    EXPECT_EQ(auth.getServerTime(), 42u);
}

}  // namespace
