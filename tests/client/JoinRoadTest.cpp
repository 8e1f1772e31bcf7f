// The join road with the real SDK layer against the local meeting service: "JOINMEETING" on the
// bus, SDK start, user-centre login signed with the handed-over session, meeting start, and the
// result back on the bus.

#include "SdkBindings.h"
#include "TestService.h"
#include "UCAuth.h"
#include "ZUVApp.h"
#include "ZuvmeetingManager.h"
#include "ZuvUtil.h"

#include <zuvsdk/ZuvSdk.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

const zuv::test::ServiceInfo& service() { return zuv::test::ServiceInfo::shared(); }

Json::Value parse(const std::string& text) { return util::str2Json(text); }

}  // namespace

TEST(JoinRoad, JoinReachesTheServerSignedAndReportsOnTheBus)
{
    const QString settings = QString::fromStdString(zuv::test::scratchDir("join_road")) + "/AppSettings.ini";
    {
        QSettings s(settings, QSettings::IniFormat);
        s.setValue("APP/APPID", "6e1f08c4-93ad-4d57-b2e0-7c5a19f3d826");
        s.setValue("APP/ENV", 1);
        s.setValue("APP/MEETING_SERVER", QString::fromStdString(service().restBase(0)));
        s.setValue("APP/MEETING_LOGIN_SERVER", QString::fromStdString(service().restBase(0)));
    }
    ZUVApp::getInstance()->openSettings(settings);

    const Json::Value token = parse(service().controlPost("/usercenter/token", R"({"uid":"ualice"})"));
    ASSERT_TRUE(token.isMember("access_token"));
    const Json::Value conference = parse(service().controlPost("/meeting/conferences", R"({"host_uid":"ualice"})"));
    std::string conferenceId;
    for (const char* key : {"conference_id", "id", "conferenceId"}) {
        if (conference[key].isString()) {
            conferenceId = conference[key].asString();
            break;
        }
        if (conference[key].isIntegral()) {
            conferenceId = std::to_string(conference[key].asLargestInt());
            break;
        }
    }
    ASSERT_FALSE(conferenceId.empty()) << "no conference id in the control answer";

    UCAuth* auth = UCAuth::instance();
    auth->accessToken = QString::fromStdString(token["access_token"].asString());
    auth->macKey = QString::fromStdString(token["mac_key"].asString());
    auth->serverTime = token["server_time"].asUInt64();
    auth->localTime = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());

    ZUVSDK::installSdkBindings();
    ZuvmeetingManager::SdkEntryPoints points;
    points.initSDK = [](const ZUVSDK::tagInitParam& p) { return initSDK(p); };
    points.getAuthService = [](ZUVSDK::IAuthServiceExt** out) { return getAuthService(out); };
    points.getMeetingService = [](ZUVSDK::IMeetingService** out) { return getMeetingService(out); };
    ZuvmeetingManager* manager = ZuvmeetingManager::getInstance();
    manager->setSdkEntryPoints(points);
    manager->init();

    QString result;
    QObject::connect(ZUVApp::getInstance(), &ZUVApp::sig_notify, [&](QString name, QString json) {
        if (name == "JOINMEETINGRESULT" && result.isEmpty()) result = json;
    });
    const size_t logStart = parse(service().controlGet("/log")).size();
    const QJsonObject join{{"conferenceId", QString::fromStdString(conferenceId)}, {"nickName", "Alice"},
                           {"enableCamera", false}, {"enableMicrophone", false}, {"meetingAuth", ""}};
    ZUVApp::notify("JOINMEETING", QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));

    // The start block ran: the manager is the meeting service's callback object.
    QElapsedTimer t;
    t.start();
    auto started = [&] {
        ZUVSDK::IMeetingService* svc = nullptr;
        return getMeetingService(&svc) == ZUVSDK::SDKERR_SUCCESS && svc &&
               svc->getInMeetingServiceCallback() == static_cast<ZUVSDK::IMeetingServiceCallback*>(manager);
    };
    while (!started() && result.isEmpty() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(started() || !result.isEmpty()) << "the meeting was never started";

    // The login went out signed with the handed-over session, and the server accepted it: the
    // SDK went on to the calls that need the meeting token.
    bool signedLogin = false;
    bool afterLogin = false;
    t.restart();
    while (!afterLogin && t.elapsed() < 15000) {
        signedLogin = afterLogin = false;
        const Json::Value log = parse(service().controlGet("/log"));
        for (Json::ArrayIndex i = static_cast<Json::ArrayIndex>(logStart); i < log.size(); ++i) {
            const Json::Value& e = log[i];
            const std::string url = e["url"].asString();
            if (url.find("/v2/api/login") == 0 &&
                e["headers"]["authorization"].asString().find("MAC id=\"" + token["access_token"].asString() + "\"") == 0) {
                signedLogin = true;
            } else if (signedLogin && url.find("/v2/api/") == 0) {
                afterLogin = true;
            }
        }
        if (!afterLogin) QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    }
    EXPECT_TRUE(signedLogin);
    EXPECT_TRUE(afterLogin);
    // Whatever the media side does, a join always ends with a result on the bus.
    t.restart();
    while (result.isEmpty() && t.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(result.isEmpty()) << "the join never reported its result";
    std::cout << "join result: " << result.simplified().toStdString() << std::endl;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    ZuvmeetingManager::getInstance()->setSdkEntryPoints({});
    // The login's follow-up requests may still be running; the process must not end under them.
    unInitSDK();
    return code;
}
