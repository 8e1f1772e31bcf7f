// The REST clients against the local meeting service, which checks app id, token and bodies itself.
#include "server/MeetingServerApiHelper.h"
#include "server/UserServiceHelperImpl.h"
#include "server/ZUVUser.h"

#include "DbgPrint.h"
#include "records/MeetingInfo.h"
#include "TestService.h"
#include "TokenAuth.h"

#include <zuvsdk/IAuthService.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdlib>
#include <functional>

using namespace ZUVSDK;

namespace {

using zuv::test::TokenAuth;

QJsonObject parse(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

template <class Service>
std::string meetingToken(const Service& svc, const char* uid = "ualice")
{
    return parse(svc.controlPost("/login/token", std::string("{\"uid\":\"") + uid + "\"}"))
        .value("token")
        .toString()
        .toStdString();
}

template <class Service>
std::string newConference(const Service& svc, const std::string& extra = "")
{
    const std::string body = extra.empty() ? "{\"name\":\"Planning\"}" : "{\"name\":\"Planning\"," + extra + "}";
    return parse(svc.controlPost("/meeting/conferences", body)).value("conference_id").toString().toStdString();
}

void fillHosts(MeetingInfo& info, const std::vector<std::string>& bases)
{
    for (ServerKind kind : {ServerKind::Meeting, ServerKind::User, ServerKind::Record, ServerKind::Extend,
                            ServerKind::Log}) {
        for (const std::string& b : bases)
            info.addServer(kind, std::wstring(b.begin(), b.end()));
    }
}

template <class Service>
void configure(MeetingServerApiHelper& api, MeetingInfo& info, IAuthServiceExt& auth, const Service& svc)
{
    fillHosts(info, svc.restBases());
    api.setServerDomain(svc.restBase(0), "/v2", "en-US");
    api.setAuthService(&auth);
    api.setRoute(&info);
    api.setLogServerUrl(svc.restBase(0));
    api.setRecordServerUrl(svc.restBase(0));
    api.setExtendServerUrl(svc.restBase(0));
}

JoinConferenceOption joinOption()
{
    JoinConferenceOption o;
    o.plat = "pc";
    o.from_device_detail = "linux-00:11:22:33:44:55";
    return o;
}

// Hosts (by index) that served requests whose URL contains `needle`, in order.
template <class Service>
std::vector<int> hostsServing(const Service& svc, const std::string& needle)
{
    std::vector<int> hosts;
    const QJsonArray log = QJsonDocument::fromJson(QByteArray::fromStdString(svc.controlGet("/log"))).array();
    for (const QJsonValue& v : log) {
        const QJsonObject e = v.toObject();
        if (e.value("kind").toString() == "http" && e.value("url").toString().contains(QString::fromStdString(needle)))
            hosts.push_back(e.value("host").toInt());
    }
    return hosts;
}

std::mutex g_logLock;
std::string g_log;
void captureQt(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    std::lock_guard lock(g_logLock);
    g_log += msg.toStdString() + "\n";
}

class SharedService : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& svc = zuv::test::ServiceInfo::shared();
};

TEST_F(SharedService, JoinsAndReadsTheConference)
{
    const std::string id = newConference(svc);
    TokenAuth auth(meetingToken(svc));
    MeetingServerApiHelper api;
    MeetingInfo info;
    configure(api, info, auth, svc);

    JoinConferenceOption option = joinOption();
    option.attendee_key = "secret-key";
    Ticket ticket;
    ticket.aid = "old";
    HttpResult result;
    ASSERT_TRUE(api.joinConference(id, option, ticket, info, result)) << result.code << " " << result.message;
    EXPECT_FALSE(ticket.token.empty());
    EXPECT_FALSE(ticket.hid.empty());
    EXPECT_NE(ticket.aid, "old");
    EXPECT_EQ(ticket.conference_name, "Planning");
    EXPECT_EQ(info.conference_id, std::wstring(id.begin(), id.end()));
    EXPECT_EQ(info.name, L"Planning");

    MeetingInfo again;
    fillHosts(again, svc.restBases());
    EXPECT_TRUE(api.getConference(id, again, result));
    EXPECT_EQ(again.room_id, info.room_id);
    EXPECT_FALSE(api.getTime(result).empty());

    // A second account sees what the first created.
    const QJsonObject record = parse(svc.controlGet("/meeting/conferences/" + id));
    EXPECT_TRUE(record.value("participants").toArray().contains(QString("ualice")));
}

TEST_F(SharedService, RefusedCallsCarryTheServersError)
{
    MeetingServerApiHelper api;
    MeetingInfo info;
    TokenAuth bad("not-a-token");
    configure(api, info, bad, svc);
    Ticket ticket;
    HttpResult result;
    JoinConferenceOption option = joinOption();
    EXPECT_FALSE(api.joinConference(newConference(svc), option, ticket, info, result));
    // In the user centre's form, which the join table shows as an authorisation error.
    EXPECT_STREQ(result.code, "UC/AUTH_INVALID_TOKEN");
    EXPECT_TRUE(ticket.token.empty());

    // An id from an outside link stays inside its path segment.
    TokenAuth auth(meetingToken(svc));
    api.setAuthService(&auth);
    HttpResult r2;
    EXPECT_FALSE(api.getConference("../user", info, r2));
    EXPECT_STREQ(r2.code, "CONFERENCE_NOT_EXIST");

    // Without an authentication service only the three plain headers go out, which the server refuses.
    MeetingServerApiHelper anonymous;
    anonymous.setServerDomain(svc.restBase(0), "/v2", "en-US");
    HttpResult r3;
    EXPECT_TRUE(anonymous.getPersonalConferenceId(r3).empty());
    EXPECT_STREQ(r3.code, "APP_ID_INVALID");
}

std::string utf8(const std::wstring& w) { return QString::fromStdWString(w).toStdString(); }

TEST_F(SharedService, HostActionsRecordingChatAndLive)
{
    const std::string id = newConference(svc);
    TokenAuth host(meetingToken(svc, "ualice"));
    MeetingServerApiHelper api;
    MeetingInfo info;
    configure(api, info, host, svc);
    HttpResult result;
    JoinConferenceOption option = joinOption();
    Ticket ticket;
    ASSERT_TRUE(api.joinConference(id, option, ticket, info, result));
    const std::string room = utf8(info.room_id);
    const std::string confUid = utf8(info.uid);

    // Neither the attendee key, the channel token nor the live password reach the logs.
    {
        std::lock_guard lock(g_logLock);
        g_log.clear();
    }
    qInstallMessageHandler(captureQt);
    setDbgPrintSink([](int, const std::string& text) {
        std::lock_guard lock(g_logLock);
        g_log += text + "\n";
    });
    JoinConferenceOption keyed = joinOption();
    keyed.attendee_key = "attendee-secret-77";
    Ticket again;
    EXPECT_TRUE(api.joinConference(id, keyed, again, info, result));
    StartLiveOption live0;
    live0.participantId = "p-0";
    live0.name = live0.summary = "warm-up";
    EXPECT_TRUE(api.startLive(QString::fromStdString(id), live0, result));
    EXPECT_TRUE(api.getInviteContent(id, "", "", info, result));
    qInstallMessageHandler(nullptr);
    setDbgPrintSink(nullptr);
    ASSERT_FALSE(info.live_password.empty());
    {
        std::lock_guard lock(g_logLock);
        EXPECT_NE(g_log.find("joinConference"), std::string::npos);
        EXPECT_EQ(g_log.find("attendee-secret-77"), std::string::npos);
        EXPECT_EQ(g_log.find(again.token), std::string::npos);
        EXPECT_EQ(g_log.find(utf8(info.live_password)), std::string::npos);
    }
    StopLiveOption stop0{"p-0"};
    EXPECT_TRUE(api.stopLive(QString::fromStdString(id), stop0, result));

    // Invitation with an encoded nickname.
    EXPECT_TRUE(api.getInviteContent(id, ticket.aid, "Ann Lee & co", info, result));
    EXPECT_NE(info.invite_string.find(L"Ann Lee & co"), std::wstring::npos);
    EXPECT_FALSE(info.join_url.empty());

    // Local recording: the id of the answer is kept and sent back on stop.
    EXPECT_TRUE(api.startRecord(id, room, "Planning", "p-1", false, result));
    EXPECT_FALSE(api.recordId().empty());
    EXPECT_TRUE(api.stopRecord(id, room, "ignored", "p-1", false, result));
    EXPECT_TRUE(api.startRecord(id, room, "Planning", "", true, result));

    // Chat lists and a message; the operator must be the caller.
    ChatroomBlackOption black;
    black.conferenceId = id;
    black.roomId = room;
    black.conferenceUid = confUid;
    black.users = {BlackListUser{L"ubob", L"100002", L"Bob"}};
    black.operatorId = "100001";
    black.operatorName = "Alice";
    EXPECT_TRUE(api.updateBlackList(black));
    ChatroomBlackOption white = black;
    white.users.clear();
    white.whole = true;
    EXPECT_TRUE(api.updateWhiteList(white));
    black.operatorId = "100002";
    EXPECT_FALSE(api.updateBlackList(black));
    ChatMessageOption msg;
    msg.conferenceId = id;
    msg.roomId = room;
    msg.conferenceUid = confUid;
    msg.platform = "1";
    msg.uid = "ualice";
    msg.tag = "all";
    msg.type = "text";
    msg.content = "hello";
    EXPECT_TRUE(api.sendChatMessage(msg, result));
    EXPECT_TRUE(api.getExtendInfo("chatroom", QString::fromStdString(id), QString::fromStdString(room),
                                  QString::fromStdString(confUid)));
    const QJsonObject record = parse(svc.controlGet("/meeting/conferences/" + id));
    EXPECT_TRUE(record.value("chat").toObject().value("whole").toBool());
    EXPECT_EQ(record.value("chat").toObject().value("messages").toInt(), 1);

    // Live stream, update, admission answer and kick-out.
    StartLiveOption live;
    live.participantId = "p-1";
    live.name = live.summary = "Planning live";
    EXPECT_TRUE(api.startLive(QString::fromStdString(id), live, result));
    StopLiveOption stop{"p-1"};
    EXPECT_TRUE(api.stopLive(QString::fromStdString(id), stop, result));
    UpdateConferenceOption update;
    update.ifLink = 1;
    EXPECT_TRUE(api.updateConference(id, update, result));
    UpdateConferenceOption raw;
    raw.name = "ignored";
    raw.rawBody = R"({"name":"Renamed"})";
    EXPECT_TRUE(api.updateConference(id, raw, result));
    EXPECT_EQ(parse(svc.controlGet("/meeting/conferences/" + id)).value("name").toString(), "Renamed");
    QString command;
    EXPECT_TRUE(api.getLogUploadCommand(command));
    EXPECT_TRUE(parse(command.toStdString()).contains("commands"));
    api.getResourcesList();
    // A live viewer asks to link in (the link is open now); the host's answer takes his request.
    // The answer names the request by the id the hosts were told with it.
    const auto bid = static_cast<std::uint64_t>(
        parse(svc.controlPost("/meeting/link/apply", R"({"conference_id":")" + id + R"(","uid":"ubob"})"))
            .value("bid")
            .toInteger());
    EXPECT_FALSE(api.replyApplyJoin(id, true, "ubob", "100002", "org", "Bob", bid + 1)) << "another request's answer";
    EXPECT_TRUE(api.replyApplyJoin(id, true, "ubob", "100002", "org", "Bob", bid));
    EXPECT_FALSE(api.replyApplyJoin(id, true, "ubob", "100002", "org", "Bob", bid)) << "answered twice";
    // The host's row takes an admission back when the viewer did not come in within its countdown.
    EXPECT_TRUE(api.replyApplyJoin(id, false, "ubob", "100002", "org", "Bob", bid)) << "the admission taken back";
    EXPECT_FALSE(api.replyApplyJoin(id, false, "ubob", "100002", "org", "Bob", bid)) << "taken back twice";
    EXPECT_TRUE(api.kickoutParticipant(QString::fromStdString(id), 1, "ubob", result));
    const QJsonObject after = parse(svc.controlGet("/meeting/conferences/" + id));
    EXPECT_TRUE(after.value("kicked").toArray().contains(QString("ubob")));
    EXPECT_EQ(parse(after.value("extend_json").toString().toStdString()).value("if_link").toString(), "1");

    // Another account may not kick out.
    TokenAuth guest(meetingToken(svc, "ubob"));
    api.setAuthService(&guest);
    HttpResult refused;
    EXPECT_FALSE(api.kickoutParticipant(QString::fromStdString(id), 0, "ualice", refused));
    EXPECT_STREQ(refused.code, "NO_PERMISSION");

    CreateConferenceOption create;
    create.name = "Bob's";
    create.conferenceType = 3;
    ConferenceInfo created;
    EXPECT_TRUE(api.createConference(create, created, result));
    EXPECT_FALSE(created.conferenceId.empty());
    EXPECT_FALSE(api.getPersonalConferenceId(result).empty());
    EXPECT_FALSE(api.getMeetingTypes(result).empty());
}

TEST_F(SharedService, UserServiceProfiles)
{
    TokenAuth auth(meetingToken(svc, "ubob"));
    UserServiceHelperImpl users;
    MeetingInfo info;
    fillHosts(info, svc.restBases());
    users.setServerDomain(svc.restBase(0), "/v2", "zh-CN");
    users.setAuthService(&auth);
    users.setRoute(&info);
    ZUVUser me;
    HttpResult result;
    ASSERT_TRUE(users.getUser(me, result));
    EXPECT_EQ(me.uid, L"ubob");
    EXPECT_EQ(me.broadcastNum, "0");
    std::vector<std::string> uids = {"ualice", "nobody"};
    std::vector<ZUVUser> found;
    EXPECT_TRUE(users.getUsers(uids, found, result));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].uidUtf8, "ualice");
    UpdateUserOption empty;
    EXPECT_FALSE(users.updateUser(empty, result));  // no body: the server wants a name
}

// Faults that hit whole hosts run on a service of the test's own.
class PrivateServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        svc = new zuv::test::PrivateService();
        setenv("ZUV_CA_FILE", svc->caFile().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete svc;
        svc = nullptr;
    }
    void SetUp() override { svc->controlPost("/reset", "{}"); }
    void fault(const std::string& rule) { svc->controlPost("/faults", rule); }
    static zuv::test::PrivateService* svc;
};
zuv::test::PrivateService* PrivateServiceTest::svc = nullptr;

// A new conference, and a client whose meeting host is the conference's own server: the third host,
// as no route entry holds the number.
struct OnItsOwnServer {
    // After a reset of the service, so each case starts from nothing.
    explicit OnItsOwnServer(const zuv::test::PrivateService& svc)
        : id((svc.controlPost("/reset", "{}"), newConference(svc))), auth(meetingToken(svc, "ualice"))
    {
        configure(api, info, auth, svc);
        api.setServerDomain(svc.restBase(2), "/v2", "en-US");
    }
    const std::string id;
    TokenAuth auth;
    MeetingServerApiHelper api;
    MeetingInfo info;
};

TEST_F(PrivateServiceTest, FailsOverFromA503HostToTheNext)
{
    const std::string id = newConference(*svc);
    TokenAuth auth(meetingToken(*svc));
    MeetingServerApiHelper api;
    MeetingInfo info;
    configure(api, info, auth, *svc);
    fault(R"({"host":0,"path":"/api/conferences/)" + id + R"(","kind":"status","status":503})");
    HttpResult result;
    ASSERT_TRUE(api.getConference(id, info, result));
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 1);
    EXPECT_STREQ(result.code, "FAULT");  // the failed answer stays recorded
    EXPECT_EQ(hostsServing(*svc, "/api/conferences/" + id), (std::vector<int>{0, 1}));

    // The join makes its one extra attempt on the record's current host, which is now host 1.
    Ticket ticket;
    JoinConferenceOption option = joinOption();
    HttpResult joinResult;
    ASSERT_TRUE(api.joinConference(id, option, ticket, info, joinResult));
    EXPECT_EQ(hostsServing(*svc, "/v3/api/conferences/" + id + "/adds"), (std::vector<int>{0, 1}));
}

TEST_F(PrivateServiceTest, SwitchedHostServesUntilTheHoldRunsOut)
{
    const std::string id = newConference(*svc);
    TokenAuth auth(meetingToken(*svc));
    MeetingServerApiHelper api;
    MeetingInfo info;
    auto now = std::chrono::steady_clock::now();
    info.setClock([&] { return now; });
    configure(api, info, auth, *svc);
    const std::string path = "/api/conferences/" + id;
    fault(R"({"host":0,"path":")" + path + R"($","kind":"status","status":502,"count":1})");
    HttpResult result;
    ASSERT_TRUE(api.getConference(id, info, result));
    now += std::chrono::seconds(10);
    ASSERT_TRUE(api.getConference(id, info, result));
    now += MeetingInfo::kFailoverHold;
    ASSERT_TRUE(api.getConference(id, info, result));
    EXPECT_EQ(hostsServing(*svc, path), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 0);
}

TEST_F(PrivateServiceTest, TooManyRequestsFailsOverAndLastHostResets)
{
    TokenAuth auth(meetingToken(*svc, "ubob"));
    UserServiceHelperImpl users;
    MeetingInfo info;
    fillHosts(info, svc->restBases());
    users.setServerDomain(svc->restBase(0), "/v2", "en-US");
    users.setAuthService(&auth);
    users.setRoute(&info);
    fault(R"({"host":0,"path":"/v2/api/user$","kind":"status","status":429})");
    ZUVUser me;
    HttpResult result;
    EXPECT_TRUE(users.getUser(me, result));
    EXPECT_EQ(info.failoverPosition(ServerKind::User), 1);

    // Every host failing: two fail-overs, then back to the first host and an error log.
    const std::string id = newConference(*svc);
    MeetingServerApiHelper api;
    MeetingInfo route;
    configure(api, route, auth, *svc);
    fault(R"({"path":"/adds","kind":"status","status":503,"code":"BUSY","message":"busy"})");
    Ticket ticket;
    JoinConferenceOption option = joinOption();
    HttpResult joinResult;
    EXPECT_FALSE(api.joinConference(id, option, ticket, route, joinResult));
    EXPECT_STREQ(joinResult.code, "BUSY");
    EXPECT_EQ(route.failoverPosition(ServerKind::Meeting), 0);
    EXPECT_EQ(hostsServing(*svc, id + "/adds"), (std::vector<int>{0, 0, 1, 2}));
    bool logged = false;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(svc->controlGet("/meeting/errorlogs"))).array()) {
        const QJsonObject e = v.toObject();
        const QJsonObject entry = e.value("logs").toArray().at(0).toObject();
        if (entry.value("tag").toString() == "ERROR-JOIN-FAIL" && entry.value("message").toString() == "busy" &&
            e.value("os_name").toString() == "mac")
            logged = true;
    }
    EXPECT_TRUE(logged);
}

TEST_F(PrivateServiceTest, MalformedStalledAndDroppedAnswersEndWithoutFailOver)
{
    const std::string id = newConference(*svc);
    TokenAuth auth(meetingToken(*svc));
    MeetingServerApiHelper api;
    MeetingInfo info;
    configure(api, info, auth, *svc);
    HttpResult result;

    fault(R"({"path":"/api/time","kind":"garbage","count":1})");
    EXPECT_TRUE(api.getTime(result).empty());
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 0);
    EXPECT_STREQ(result.code, "");

    fault(R"({"path":"/api/conferences/)" + id + R"($","kind":"drop","count":1})");
    EXPECT_FALSE(api.getConference(id, info, result));
    EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 0);

    // A stall runs into the 10 s time-out: a transport failure, not a reason to try the next host.
    fault(R"({"path":"/api/meeting_types","kind":"stall","count":1})");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(api.getMeetingTypes(result).empty());
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
    EXPECT_EQ(hostsServing(*svc, "/api/meeting_types"), (std::vector<int>{0}));
    EXPECT_FALSE(api.getMeetingTypes(result).empty());
}


// The live start makes one extra attempt on the route's current host after any failed first answer
// from the conference's own server, then fails over on 5xx like every call; the stop only fails over.
TEST_F(PrivateServiceTest, LiveStartRetriesOnceThenFailsOverAndLiveStopOnlyFailsOver)
{
    struct Case
    {
        const char* name;
        bool stop;
        std::vector<std::string> faults;  // rules on the live path
        bool ok;
        std::vector<int> hosts;  // hosts that served the live call, in order
        const char* code;  // the result's error code afterwards ("" when none was parsed)
    };
    const Case cases[] = {
        {"start: 403 once on the conference's server, then the route's host", false,
         {R"("host":2,"kind":"status","status":403,"code":"DENIED","count":1)"}, true, {2, 0}, "DENIED"},
        {"start: 403 everywhere ends after the extra attempt, no fail-over", false,
         {R"("kind":"status","status":403,"code":"DENIED")"}, false, {2, 0}, "DENIED"},
        {"start: 503 everywhere, the extra attempt then every host", false,
         {R"("kind":"status","status":503,"code":"BUSY")"}, false, {2, 0, 1, 2}, "BUSY"},
        {"stop: 503 on the conference's server fails over at once", true,
         {R"("host":2,"kind":"status","status":503,"code":"BUSY","count":1)"}, true, {2, 1}, "BUSY"},
        {"stop: 403 ends at once", true, {R"("kind":"status","status":403,"code":"DENIED")"}, false, {2}, "DENIED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnItsOwnServer own(*svc);
        auto& [id, auth, api, info] = own;
        const std::string path = "/v2/api/conferences/" + id + (c.stop ? "/end" : "/start");
        StartLiveOption live;
        live.participantId = "p-1";
        live.name = live.summary = "Planning live";
        HttpResult started;
        if (c.stop) {
            ASSERT_TRUE(api.startLive(QString::fromStdString(id), live, started));  // only a live stream stops
        }
        for (const std::string& rule : c.faults)
            fault("{\"path\":\"" + path + "$\"," + rule + "}");
        HttpResult result;
        bool ok = false;
        if (c.stop) {
            StopLiveOption stop{"p-1"};
            ok = api.stopLive(QString::fromStdString(id), stop, result);
        } else {
            ok = api.startLive(QString::fromStdString(id), live, result);
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(hostsServing(*svc, path), c.hosts);
        EXPECT_STREQ(result.code, c.code);
        // A fail-over that reached the last host starts the list again.
        EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), c.ok && c.stop ? 1 : 0);
    }

    // Without a route the extra attempt goes to the conference's server again.
    svc->controlPost("/reset", "{}");
    const std::string id = newConference(*svc);
    TokenAuth auth(meetingToken(*svc, "ualice"));
    MeetingServerApiHelper api;
    api.setServerDomain(svc->restBase(2), "/v2", "en-US");
    api.setAuthService(&auth);
    const std::string path = "/v2/api/conferences/" + id + "/start";
    fault("{\"path\":\"" + path + "$\",\"kind\":\"status\",\"status\":403,\"code\":\"DENIED\",\"count\":1}");
    StartLiveOption live;
    live.participantId = "p-1";
    live.name = live.summary = "Planning live";
    HttpResult result;
    EXPECT_TRUE(api.startLive(QString::fromStdString(id), live, result));
    EXPECT_EQ(hostsServing(*svc, path), (std::vector<int>{2, 2}));
}

// The invitation asks the conference's own server first and, after any failed answer there, the
// record's current host once; only then does it fail over on the record's list. An answer for
// another conference writes nothing; one whose "extend_json" lacks the live link empties the link.
TEST_F(PrivateServiceTest, InvitationRetriesOnceOnTheRecordsHostAndKeepsForeignAnswersOut)
{
    // A whole answer scripted on the conference's own server, as the fault rule's text.
    auto answer = [](const QJsonObject& body) {
        const QByteArray text = QJsonDocument(QJsonArray{QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))})
                                    .toJson(QJsonDocument::Compact);
        return R"("host":2,"kind":"garbage","status":200,"count":1,"body":)" + text.mid(1).chopped(1).toStdString();
    };
    struct Case
    {
        const char* name;
        std::function<std::string(const std::string& id)> rule;  // the fault on the invitation path
        bool ok;
        std::vector<int> hosts;  // hosts that served the invitation, in order
    };
    const Case cases[] = {
        {"404 once on the conference's server, then the record's host",
         [](const std::string&) { return std::string(R"("host":2,"kind":"status","status":404,"count":1)"); }, true,
         {2, 0}},
        {"404 everywhere ends after the extra attempt",
         [](const std::string&) { return std::string(R"("kind":"status","status":404)"); }, false, {2, 0}},
        {"503 everywhere: the extra attempt, then every host",
         [](const std::string&) { return std::string(R"("kind":"status","status":503)"); }, false, {2, 0, 1, 2}},
        {"another conference's answer",
         [&](const std::string&) { return answer({{"conference_id", "999"}, {"join_url", "https://elsewhere/j/999"}}); },
         false, {2}},
        {"no live link in extend_json",
         [&](const std::string& id) {
             return answer({{"conference_id", QString::fromStdString(id)}, {"extend_json", QJsonObject{}}});
         },
         true, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnItsOwnServer own(*svc);
        auto& [id, auth, api, info] = own;
        info.join_url = info.invite_html = info.live_url = info.live_password = L"kept";
        const std::string path = "/v2/api/conferences/" + id + "/invite";
        fault("{\"path\":\"" + path + "\"," + c.rule(id) + "}");
        HttpResult result;
        EXPECT_EQ(api.getInviteContent(id, "", "", info, result), c.ok);
        EXPECT_EQ(hostsServing(*svc, path), c.hosts);
        EXPECT_EQ(info.failoverPosition(ServerKind::Meeting), 0);
        const bool whole = c.ok && c.hosts.size() > 1;  // the service's own answer, every field in it
        EXPECT_EQ(info.join_url == L"kept", !whole);
        EXPECT_EQ(info.invite_html == L"kept", !whole);
        EXPECT_EQ(info.live_url == L"kept", !c.ok);
        EXPECT_EQ(info.live_password, whole ? L"" : L"kept");
    }
}

}  // namespace
