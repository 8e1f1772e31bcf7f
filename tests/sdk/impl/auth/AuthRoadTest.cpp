// The sign-in road as the application drives it, against a local meeting service of the test's own.
#include "auth/CAuthServiceImpl.h"

#include "../../component/login/TestWorkflow.h"
#include "TestService.h"

#include <QFile>
#include <QJsonDocument>

#include <cstdlib>
#include <thread>

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Listener : ZUVSDK::IAuthServiceEvent {
    void onLoginRet(ZUVSDK::LOGINSTATUS s, ZUVSDK::IAccountInfo*, const char* m) override
    {
        std::lock_guard lock(mutex);
        status = s;
        message = m ? m : "";
        thread = std::this_thread::get_id();
        ++count;
    }
    void onLogout() override {}
    int calls()
    {
        std::lock_guard lock(mutex);
        return count;
    }
    std::mutex mutex;
    ZUVSDK::LOGINSTATUS status = ZUVSDK::LOGIN_IDLE;
    std::string message;
    std::thread::id thread;
    int count = 0;
};

class AuthRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        svc = new zuv::test::PrivateService();
        setenv("ZUV_CA_FILE", svc->caFile().c_str(), 1);
        const std::string ini = zuv::test::scratchDir("auth-settings") + "/AppSettings.ini";
        QFile f(QString::fromStdString(ini));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string base = svc->restBase(0);
        f.write(("[UserCenter]\nSaltBase64=" + zuv::test::kServiceSaltBase64 + "\nTestGateway=" + base + "\nProductGateway=" + base + "\n").c_str());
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
        client.setWorkflow(&wf);
        wf.client = &client;
        auth = std::make_unique<CAuthServiceImpl>(&wf);
        auth->setEvent(&listener);
        const std::wstring base = QString::fromStdString(svc->restBase(0)).toStdWString();
        ZUVSDK::tagAuthParam p;
        p.appId = L"6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826";
        p.loginServerUrl = base.c_str();
        p.environment = 0;
        auth->SDKAuth(p);
    }
    void TearDown() override
    {
        client.waitForWorkers();
        auth.reset();
    }

    static zuv::test::PrivateService* svc;
    TestWorkflow wf;
    MeetingLoginApiHelper client;
    std::unique_ptr<CAuthServiceImpl> auth;
    Listener listener;
};
zuv::test::PrivateService* AuthRoad::svc = nullptr;

TEST_F(AuthRoad, AccountLoginReachesTheListenerAndTheWorkflow)
{
    ZUVSDK::tagLoginParam p;
    p.type = 1;
    p.account = {L"alice@zuv", L"alice-pass"};
    EXPECT_EQ(auth->login(p), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(spinUntil([&] { return listener.calls() == 1; }));
    EXPECT_EQ(listener.status, ZUVSDK::LOGIN_SUCCESS);
    EXPECT_NE(listener.thread, std::this_thread::get_id());
    EXPECT_EQ(auth->getLoginStatus(), ZUVSDK::LOGIN_SUCCESS);
    EXPECT_EQ(wf.logined.load(), 1);
    EXPECT_EQ(std::wstring(auth->getAccountInfo()->getUid()), L"ualice");

    // The meeting token goes to the servers it names, not elsewhere.
    const std::string token = auth->getAuthorization("GET", svc->restBase(1) + "/v2/api/user");
    EXPECT_EQ(QString::fromStdString(token).toStdWString(), wf.accountCopy().meetingToken);
    EXPECT_EQ(auth->getAuthorization("GET", "https://elsewhere.example/v2/api/user"), "");
    EXPECT_NE(auth->getServerTime(), 0u);
}

TEST_F(AuthRoad, TokenLoginAndFailures)
{
    const QJsonObject uc =
        QJsonDocument::fromJson(QByteArray::fromStdString(svc->controlPost("/usercenter/token", R"({"uid":"ubob"})")))
            .object();
    const std::wstring access = uc.value("access_token").toString().toStdWString();
    const std::wstring mac = uc.value("mac_key").toString().toStdWString();
    const std::wstring time = QString::number(static_cast<qint64>(uc.value("server_time").toDouble())).toStdWString();
    ZUVSDK::tagLoginParam p;
    p.type = 3;
    p.authStr = {access.c_str(), mac.c_str(), time.c_str(), L""};
    EXPECT_EQ(auth->login(p), ZUVSDK::SDKERR_SUCCESS);
    ASSERT_TRUE(spinUntil([&] { return listener.calls() == 1; }));
    EXPECT_EQ(listener.status, ZUVSDK::LOGIN_SUCCESS);
    EXPECT_EQ(wf.accountCopy().uid, L"ubob");

    ZUVSDK::tagLoginParam bad;
    bad.type = 1;
    bad.account = {L"bob@zuv", L"wrong"};
    auth->login(bad);
    ASSERT_TRUE(spinUntil([&] { return listener.calls() == 2; }));
    EXPECT_EQ(listener.status, ZUVSDK::LOGIN_FAILED);
    EXPECT_EQ(listener.message, "wrong account or password");
    std::string code, message;
    auth->getLastError(code, message);
    EXPECT_EQ(code, "UC/ACCOUNT_OR_PASSWORD_ERROR");
    EXPECT_EQ(wf.logined.load(), 1);
}

}  // namespace
