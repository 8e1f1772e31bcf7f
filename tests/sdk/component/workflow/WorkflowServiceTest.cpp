// The join road against the local meeting service: the REST join with one route host failing, the
// channel join through the scripted adapter, leaving, and the gzip error-log upload.
#include "WorkflowFixture.h"

#include "RecordingRtcEventHandler.h"
#include "TestService.h"
#include "TokenAuth.h"
#include "WorkFlowMgrPort.h"
#include "server/MeetingServerApiHelper.h"
#include "settings/CSettingServiceImpl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <chrono>

using namespace ZUVSDK;
using zuv::test::WorkflowTest;

namespace {

QJsonObject object(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }
QJsonArray array(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array(); }
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Runs this thread's events until `done` holds: the workers' write-backs of fields the UI reads
// land on the manager's thread. Each turn waits for an event (a write-back or the deadline's timer).
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!done()) {
        if (!deadline.isActive())
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class WorkflowServiceTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        token = object(svc.controlPost("/login/token", R"({"uid":"ualice"})")).value("token").toString().toStdString();
        ASSERT_FALSE(token.empty());
        auth = std::make_unique<zuv::test::TokenAuth>(token);
        wf->setAuthService(auth.get());
        wf->setSettingService(&settings);
        wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser& a) {
            m.clearServerLists();
            a.uid = L"ualice";
            a.nickName = L"Alice";
        });
        for (const std::string& base : svc.restBases()) {
            wf->switchDomain(SERVER_DOMAIN_MEETING, wide(base).c_str());
            wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) {
                for (ServerKind k : {ServerKind::User, ServerKind::Log, ServerKind::Extend, ServerKind::Record})
                    m.addServer(k, wide(base));
            });
        }
        // Requests start on the first route host; the list is the fail-over order.
        wf->switchDomain(wide(svc.restBase(0)).c_str(), false);
        wf->switchDomain(SERVER_DOMAIN_LOG, wide(svc.restBase(0)).c_str());
        wf->switchDomain(SERVER_DOMAIN_USER, wide(svc.restBase(0)).c_str());
        wf->switchDomain(SERVER_DOMAIN_EXTEND, wide(svc.restBase(0)).c_str());
        wf->switchDomain(SERVER_DOMAIN_RECORD, wide(svc.restBase(0)).c_str());
        tagInitParam init;
        init.strAppName = L"ZUVMeeting";
        wf->init(init, &events);
    }
    void TearDown() override
    {
        WorkflowTest::TearDown();
        wf->setAuthService(nullptr);
        wf->setSettingService(nullptr);
        wf->setRtcEvent(nullptr);
    }

    // Hosts (by index) that served requests whose URL holds `needle`, in order.
    std::vector<int> hostsServing(const std::string& needle) const
    {
        std::vector<int> hosts;
        for (const QJsonValue& v : array(svc.controlGet("/log"))) {
            const QJsonObject e = v.toObject();
            if (e.value("kind").toString() == "http" && e.value("url").toString().contains(QString::fromStdString(needle)))
                hosts.push_back(e.value("host").toInt());
        }
        return hosts;
    }

    const zuv::test::ServiceInfo& svc = zuv::test::ServiceInfo::shared();
    std::string token;
    std::unique_ptr<zuv::test::TokenAuth> auth;
    CSettingServiceImpl settings;
    zuv::test::RecordingRtcEventHandler events;
};

}  // namespace

TEST_F(WorkflowServiceTest, JoinFailsOverThenJoinsTheChannelAndLeaves)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Workflow road"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    const std::string roomId = conference.value("room_id").toString().toStdString();
    ASSERT_FALSE(id.empty());
    // The first route host answers this conference's join with 503: the route domain and the same host
    // from the list both fail, then the next host of the list serves it.
    svc.controlPost("/faults", R"({"host":0,"method":"POST","path":"/v3/api/conferences/)" + id +
                                   R"(/adds","kind":"status","status":503,"count":2})");

    events.onJoined = [this](const zuv::rtc::ChannelInfo& channel, const zuv::rtc::UserInfo&) { wf->onJoined(channel); };
    zuv::rtc::ChannelInfo channel;
    zuv::rtc::copyText(channel.channelId, roomId.c_str());
    zuv::rtc::copyText(channel.roomMode, "class");
    zuv::test::FakeRtcAdapter::JoinScript script;
    script.channel = channel;
    zuv::rtc::copyText(script.user.userId, "ualice-rtc");
    adapter->setJoinScript(script);

    const std::wstring wid = wide(id);
    tagMeetingStartParam start;
    start.meetingId = wid.c_str();
    start.userName = L"Alice at work";
    start.dualStream = 1;
    ASSERT_EQ(wf->start(start), SDKERR_SUCCESS);
    ASSERT_TRUE(adapter->waitForCall("joinChannel", 1, 15000));
    ASSERT_TRUE(events.waitFor("onJoinChannelSuccess(" + roomId));

    // The channel token is the one the meeting server issued for this conference's room.
    const std::string channelToken = adapter->lastJoinToken();
    const QJsonObject decoded = QJsonDocument::fromJson(QByteArray::fromBase64(QByteArray::fromStdString(channelToken))).object();
    EXPECT_FALSE(decoded.value("tokenId").toString().isEmpty());
    EXPECT_TRUE(decoded.value("query").toString().contains(QString::fromStdString(roomId)));
    EXPECT_EQ(adapter->lastJoinNickName(), "Alice at work");
    EXPECT_EQ(hostsServing("/v3/api/conferences/" + id + "/adds"), (std::vector<int>{0, 0, 1}));
    // The workflow's record keeps the switch, so the next meeting request starts on the host that served.
    wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) {
        EXPECT_EQ(m.failoverPosition(ServerKind::Meeting), 1);
    });

    // The record took the join answer and the channel.
    const MeetingData data = wf->meetingData();
    EXPECT_EQ(data.conference_id, wid);
    EXPECT_EQ(data.name, L"Workflow road");
    EXPECT_EQ(data.room_id, wide(roomId));
    EXPECT_EQ(data.app_mode, 2);
    EXPECT_FALSE(wf->ticket().token.empty());

    // The adapter was prepared before the join, in start order.
    const auto calls = adapter->calls();
    auto position = [&](const std::string& name) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(name, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(position("initialize("), position("enableLocalVideo(true)"));
    EXPECT_LT(position("enableLocalVideo(true)"), position("enableDualStreamMode(true)"));
    EXPECT_LT(position("setVideoCodecConfiguration("), position("joinChannel("));

    EXPECT_EQ(wf->leave(LEAVE_MEETING, L""), SDKERR_SUCCESS);
    EXPECT_TRUE(events.waitFor("onLeaveChannel"));
    EXPECT_EQ(adapter->callsNamed("leaveChannel"), std::vector<std::string>{"leaveChannel(false)"});
    wf->waitForWorkers();
    wf->uninit();
    EXPECT_TRUE(wf->meetingData().conference_id.empty());
    EXPECT_TRUE(wf->ticket().token.empty());
}

TEST_F(WorkflowServiceTest, JoinAnswerWithATokenSkipsTheServer)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Answered"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    const std::wstring wid = wide(id);
    const std::wstring answer = wide(R"({"response":{"conference_id":")" + id + R"(","name":"From answer","token":"answer-token"}})");
    tagMeetingStartParam start;
    start.meetingId = wid.c_str();
    start.joinAnswer = answer.c_str();
    ASSERT_EQ(wf->start(start), SDKERR_SUCCESS);
    ASSERT_TRUE(adapter->waitForCall("joinChannel", 1, 15000));
    EXPECT_EQ(adapter->lastJoinToken(), "answer-token");
    EXPECT_EQ(adapter->lastJoinNickName(), "Alice");  // the account's name
    EXPECT_TRUE(hostsServing("/conferences/" + id + "/adds").empty());
    EXPECT_EQ(wf->meetingData().name, L"From answer");
}

// The invitation is asked for a second after the join starts; a join answered later still keeps
// its link, number and text (the join fills a copy of the record taken before).
TEST_F(WorkflowServiceTest, ASlowJoinKeepsTheInvitationThatCameMeanwhile)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Slow join"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    ASSERT_FALSE(id.empty());
    svc.controlPost("/faults", R"({"method":"POST","path":"/v3/api/conferences/)" + id +
                                   R"(/adds","kind":"late","delayMs":3000,"count":1})");
    const std::wstring wid = wide(id);
    tagMeetingStartParam start;
    start.meetingId = wid.c_str();
    ASSERT_EQ(wf->start(start), SDKERR_SUCCESS);
    ASSERT_TRUE(adapter->waitForCall("joinChannel", 1, 15000));
    ASSERT_FALSE(hostsServing("/conferences/" + id + "/invite").empty()) << "no invitation asked for";
    EXPECT_TRUE(runEventsUntil([&] { return !wf->meetingData().invite_html.empty(); }));
    const MeetingData data = wf->meetingData();
    EXPECT_EQ(data.name, L"Slow join");  // the join's answer is in
    EXPECT_NE(data.join_url.find(L"/j/" + wid), std::wstring::npos) << std::string(data.join_url.begin(), data.join_url.end());
    EXPECT_FALSE(data.invite_html.empty());
}

// The same on the path of a join answer the page gave (with its token): the invitation that
// answers between the join's copy of the record and its write-back is kept.
TEST_F(WorkflowServiceTest, AJoinAnswerKeepsTheInvitationThatCameWhileItWasRead)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Answered join"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    ASSERT_FALSE(id.empty());
    const std::wstring wid = wide(id);
    const std::wstring answer = wide(R"({"response":{"conference_id":")" + id + R"(","name":"From answer","token":"answer-token"}})");
    // Holds the join's copy until this meeting's invitation (asked for a second after the start)
    // is in; the record may still hold an earlier meeting's.
    const std::wstring link = L"/j/" + wid;
    std::atomic<bool> held{false};
    MeetingWorkFlowMgr::setJoinAnswerPauseForTests([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (wf->meetingData().join_url.find(link) == std::wstring::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        held = true;
    });
    tagMeetingStartParam start;
    start.meetingId = wid.c_str();
    start.joinAnswer = answer.c_str();
    ASSERT_EQ(wf->start(start), SDKERR_SUCCESS);
    // The invitation lands on this thread while the join is held.
    EXPECT_TRUE(runEventsUntil([&] { return wf->meetingData().join_url.find(link) != std::wstring::npos; }));
    const bool joined = adapter->waitForCall("joinChannel", 1, 20000);
    MeetingWorkFlowMgr::setJoinAnswerPauseForTests({});
    ASSERT_TRUE(joined);
    ASSERT_TRUE(held);
    const MeetingData data = wf->meetingData();
    EXPECT_EQ(data.name, L"From answer");  // the join's answer is in
    EXPECT_NE(data.join_url.find(link), std::wstring::npos) << std::string(data.join_url.begin(), data.join_url.end());
    EXPECT_FALSE(data.invite_html.empty());
}

// What the workers fetch for the record (the invitation, the conference fetched again) changes the
// fields the UI reads through the record's pointer only when the manager's thread runs its events.
TEST_F(WorkflowServiceTest, WorkersFetchesChangeTheRecordOnlyOnTheManagersThread)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Shown"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    ASSERT_FALSE(id.empty());
    const std::wstring wid = wide(id);
    const std::wstring answer = wide(R"({"response":{"conference_id":")" + id + R"(","name":"From answer","token":"t"}})");
    tagMeetingStartParam start;
    start.meetingId = wid.c_str();
    start.joinAnswer = answer.c_str();
    ASSERT_EQ(wf->start(start), SDKERR_SUCCESS);
    ASSERT_TRUE(adapter->waitForCall("joinChannel", 1, 15000));
    wf->waitForWorkers();
    ASSERT_FALSE(hostsServing("/conferences/" + id + "/invite").empty()) << "no invitation asked for";
    // A channel joined with no conference name asks for it; the conference is fetched again too.
    wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.name.clear(); });
    std::thread channel([&] { wf->onJoined(zuv::rtc::ChannelInfo{}); });
    channel.join();
    wf->waitForWorkers();
    std::thread refetch([&] {
        MeetingInfo unused;
        EXPECT_TRUE(wf->updateMeetingLinkStatus(unused));
    });
    refetch.join();
    const std::wstring link = L"/j/" + wid;
    MeetingData data = wf->meetingData();
    EXPECT_EQ(data.join_url.find(link), std::wstring::npos) << "the invitation was written off this thread";
    EXPECT_EQ(data.name, L"") << "the conference's name was written off this thread";
    EXPECT_TRUE(runEventsUntil([&] {
        data = wf->meetingData();
        return data.join_url.find(link) != std::wstring::npos && data.name == L"Shown";
    }));
    EXPECT_FALSE(data.invite_html.empty());
}

// The conference fetched for the name and for the link status lands after the user left and began the
// next meeting: the next meeting's record keeps what it has, and no other meeting's name shows.
TEST_F(WorkflowServiceTest, AConferenceFetchedBeforeALeaveStaysOutOfTheNextMeeting)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Left behind"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    ASSERT_FALSE(id.empty());
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) {
        m.conference_id = wide(id);
        m.name.clear();
    });
    std::thread channel([&] { wf->onJoined(zuv::rtc::ChannelInfo{}); });
    channel.join();
    std::thread refetch([&] {
        MeetingInfo unused;
        EXPECT_TRUE(wf->updateMeetingLinkStatus(unused));
    });
    refetch.join();
    wf->waitForWorkers();  // both answers are queued for the manager's thread
    wf->uninit();
    wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.conference_id = L"next-meeting"; });
    std::atomic<bool> drained{false};
    QMetaObject::invokeMethod(wf, [&] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(runEventsUntil([&] { return drained.load(); }));
    const MeetingData data = wf->meetingData();
    EXPECT_EQ(data.conference_id, L"next-meeting");
    EXPECT_EQ(data.name, L"");
}

TEST_F(WorkflowServiceTest, UnknownConferenceReportsAJoinFailure)
{
    std::promise<std::tuple<int, int, QString>> status;
    auto connection = QObject::connect(
        wf, &MeetingWorkFlowMgr::meetingStatus, wf,
        [&](int s, int code, QString message) { status.set_value({s, code, message}); }, Qt::DirectConnection);
    tagMeetingStartParam start;
    start.meetingId = L"999000111";
    ASSERT_EQ(wf->start(start), SDKERR_SUCCESS);
    auto future = status.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    const auto [s, code, message] = future.get();
    EXPECT_EQ(s, MEETING_STATUS_FAILED);
    EXPECT_EQ(code, MEETING_FAIL_JOIN_FAILED);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(adapter->wasCalled("joinChannel"));
    QObject::disconnect(connection);
}

TEST_F(WorkflowServiceTest, ErrorLogIsUploadedGzipped)
{
    const std::string tag = "ERROR-S4-" + std::to_string(::getpid());
    EXPECT_TRUE(wf->postErrorLog(tag, "join channel failed", R"({"code":17})"));
    bool found = false;
    for (const QJsonValue& v : array(svc.controlGet("/meeting/errorlogs"))) {
        const QJsonObject entry = v.toObject();
        const QJsonObject log = entry.value("logs").toArray().at(0).toObject();
        if (log.value("tag").toString().toStdString() != tag)
            continue;
        found = true;
        EXPECT_EQ(entry.value("uid").toString(), QStringLiteral("ualice"));
        EXPECT_EQ(log.value("message").toString(), QStringLiteral("join channel failed"));
        EXPECT_EQ(log.value("extend").toString(), QStringLiteral(R"({"code":17})"));
    }
    EXPECT_TRUE(found);
}

namespace {

struct ErrorCatcher {
    explicit ErrorCatcher(MeetingWorkFlowMgr* wf)
    {
        connection = QObject::connect(wf, &MeetingWorkFlowMgr::meetingError, wf,
                                      [this](int code, QString message) {
                                          std::lock_guard l(mutex);
                                          errors.emplace_back(code, message);
                                      },
                                      Qt::DirectConnection);
    }
    ~ErrorCatcher() { QObject::disconnect(connection); }
    std::vector<std::pair<int, QString>> all()
    {
        std::lock_guard l(mutex);
        return errors;
    }
    QMetaObject::Connection connection;
    std::mutex mutex;
    std::vector<std::pair<int, QString>> errors;
};

}  // namespace

// The profile fetched after the login takes a while; the server clock measured meanwhile (the
// meeting window's clock reads it) must survive its arrival.
TEST_F(WorkflowServiceTest, TheProfileFetchedAfterTheLoginKeepsTheServerClockMeasuredMeanwhile)
{
    const int since = int(array(svc.controlGet("/log")).size());
    svc.controlPost("/faults", R"({"host":0,"method":"GET","path":"/v2/api/user$","count":1,"kind":"stall",)"
                               R"("delayMs":2000,"body":{"uid":"ualice","user_id":"100001","nick_name":"Alice"}})");
    wf->withRecords([](MeetingInfo&, TenantInfo&, ZUVUser& a) {
        a.serverTime = 1000;  // the sign-in's
        a.beginTime = 9000;
    });
    wf->onLogined();
    const auto asked = [&] {
        for (const QJsonValue& v : array(svc.controlGet("/log?since=" + std::to_string(since))))
            if (v.toObject().value("url").toString().endsWith("/v2/api/user")) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!asked() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(asked()) << "the profile was never asked for";
    wf->withRecords([](MeetingInfo&, TenantInfo&, ZUVUser& a) {
        a.serverTime = 9500;  // the time server's answer
        a.beginTime = 9501;
    });
    wf->waitForWorkers();
    const ZUVUser a = wf->account();
    EXPECT_EQ(a.userId, L"100001");
    EXPECT_EQ(a.serverTime, 9500u);
    EXPECT_EQ(a.beginTime, 9501u);
}

TEST_F(WorkflowServiceTest, ChatListsAndMessagesReachTheRoom)
{
    wf->onLogined();  // fetches the account's profile, whose "user_id" signs list changes
    wf->waitForWorkers();
    ASSERT_EQ(wf->account().userId, L"100001");

    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Chatty"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) {
        m.conference_id = wide(id);
        m.room_id = wide(conference.value("room_id").toString().toStdString());
        m.uid = L"ualice";
        m.chat_white_list = false;
    });
    Participant& bob = roster.add(L"r-bob", L"ubob", L"Bob");
    bob.setThirdPartyUid(L"100002");
    roster.iAmHost = true;
    auto chat = [&] { return object(svc.controlGet("/meeting/conferences/" + id)).value("chat").toObject(); };

    EXPECT_EQ(wf->muteUserChat(L"r-bob", nullptr, nullptr), SDKERR_SUCCESS);
    EXPECT_EQ(chat().value("black").toArray(), QJsonArray{"ubob"});
    EXPECT_EQ(wf->unmuteUserChat(nullptr, LR"({"uids":["r-bob"]})", nullptr), SDKERR_SUCCESS);
    EXPECT_TRUE(chat().value("black").toArray().isEmpty());

    // Sent from a worker: the answer is always 6, also for a message the room gets.
    EXPECT_EQ(wf->sendChatTo(L"anyone", L"hello room", L"host", false, ""), SDKERR_REQUEST_FAILED);
    wf->waitForWorkers();
    EXPECT_EQ(chat().value("messages").toInt(), 1);

    EXPECT_EQ(wf->muteAllChat(""), SDKERR_SUCCESS);
    EXPECT_TRUE(wf->meetingData().chat_white_list);
    EXPECT_TRUE(chat().value("whole").toBool());
    // The host the request names is not kept on the white list: a host is never muted.
    EXPECT_TRUE(chat().value("white").toArray().isEmpty());
    // In white-list mode unmuting a user adds him to the white list.
    EXPECT_EQ(wf->unmuteUserChat(L"r-bob", nullptr, nullptr), SDKERR_SUCCESS);
    EXPECT_EQ(chat().value("white").toArray(), QJsonArray{"ubob"});
    EXPECT_EQ(wf->unmuteAllChat(""), SDKERR_SUCCESS);
    EXPECT_FALSE(wf->meetingData().chat_white_list);
    EXPECT_FALSE(chat().value("whole").toBool());

    // A refusal leaves the mode and reports 32 with an empty text.
    ErrorCatcher errors(wf);
    wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.conference_id = L"000000001"; });
    EXPECT_EQ(wf->muteAllChat(""), SDKERR_REQUEST_FAILED);
    EXPECT_FALSE(wf->meetingData().chat_white_list);
    EXPECT_EQ(errors.all(), (std::vector<std::pair<int, QString>>{{32, QString()}}));
    EXPECT_EQ(wf->sendChatTo(nullptr, L"lost?", L"", false, ""), SDKERR_REQUEST_FAILED);
    wf->waitForWorkers();
}

// The chat overlay and the breakout rooms' message to every room send on the window's thread:
// a slow room must not hold it for the round trip.
TEST_F(WorkflowServiceTest, AChatMessageGoesOutWhileTheSenderGoesOn)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Slow room"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) {
        m.conference_id = wide(id);
        m.room_id = wide(conference.value("room_id").toString().toStdString());
        m.uid = L"ualice";
    });
    // This room's next message is answered only after 5 s.
    const int rule = object(svc.controlPost("/faults", R"({"method":"POST","path":"/chatroom/)" + id +
                                                           R"(/.*messages","kind":"stall","delayMs":5000,"count":1})"))
                         .value("id")
                         .toInt();
    auto arrived = [&] {
        for (const QJsonValue& v : array(svc.controlGet("/faults")))
            if (v.toObject().value("id").toInt() == rule) return v.toObject().value("count").toInt() == 0;
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wf->sendChatTo(L"", L"held", L"", false, ""), SDKERR_REQUEST_FAILED);
    // The caller is back before the service's answer, which it did not wait for.
    EXPECT_LT(clock.elapsed(), 5000) << "the sender waited for the room's answer";
    while (!arrived() && clock.elapsed() < 60000) QThread::msleep(20);
    EXPECT_TRUE(arrived()) << "the message never reached the service";

    // A group room's message goes to that group's room.
    EXPECT_EQ(wf->sendChatTo(L"", L"to every room", L"", true, "g-7"), SDKERR_REQUEST_FAILED);
    wf->waitForWorkers();
    bool toGroup = false;
    for (const QJsonValue& v : array(svc.controlGet("/log")))
        toGroup |= v.toObject().value("url").toString().contains(QStringLiteral("/group/chatroom/%1/").arg(QString::fromStdString(id))) &&
                   v.toObject().value("url").toString().contains("/g-7/messages");
    EXPECT_TRUE(toGroup);

    // Without a group id it is the message to every room: the group path without a group segment.
    EXPECT_EQ(wf->sendChatTo(L"", L"to all rooms", L"", true, ""), SDKERR_REQUEST_FAILED);
    wf->waitForWorkers();
    const QString everyRoom = QStringLiteral("/v2/api/group/chatroom/%1/%2/ualice/messages")
                                  .arg(QString::fromStdString(id), conference.value("room_id").toString());
    bool toEveryRoom = false;
    for (const QJsonValue& v : array(svc.controlGet("/log")))
        toEveryRoom |= v.toObject().value("url").toString().endsWith(everyRoom);
    EXPECT_TRUE(toEveryRoom);
}

TEST_F(WorkflowServiceTest, LiveStreamStartsAndStops)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"On air"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser& a) {
        m.conference_id = wide(id);
        a.participantId = "p-alice";
    });
    auto live = [&] { return object(svc.controlGet("/meeting/conferences/" + id)).value("live").toBool(); };
    ErrorCatcher errors(wf);
    EXPECT_EQ(wf->startLiveStream("", "", false), SDKERR_SUCCESS);
    EXPECT_TRUE(live());
    EXPECT_EQ(wf->stopLiveStream(), SDKERR_SUCCESS);
    EXPECT_FALSE(live());
    EXPECT_TRUE(errors.all().empty());

    // Stopping again: the server's own text comes back with 13.
    EXPECT_EQ(wf->stopLiveStream(), SDKERR_SUCCESS);
    EXPECT_EQ(errors.all(), (std::vector<std::pair<int, QString>>{{13, QStringLiteral("the conference is not live")}}));
}

TEST_F(WorkflowServiceTest, RecordingReportsAndExpulsion)
{
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Recorded"})"));
    const std::string id = conference.value("conference_id").toString().toStdString();
    const std::string room = conference.value("room_id").toString().toStdString();
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser& a) {
        m.conference_id = wide(id);
        m.uid = L"ualice";
        a.uidUtf8 = "alice-rtc";
    });
    adapter->setUserInfo("alice-rtc", "participantID", "p-alice");
    auto recordings = [&] { return object(svc.controlGet("/meeting/conferences/" + id)).value("recordings").toArray(); };
    ErrorCatcher errors(wf);

    ASSERT_TRUE(wf->notifyServerRecordStarted(id, room, "Local take", false));
    ASSERT_EQ(recordings().size(), 1);
    const std::string recordId = wf->serverApiHelper()->recordId();
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.local_record_id = recordId; });
    EXPECT_TRUE(wf->notifyServerRecordEnded(id, room, false));
    EXPECT_TRUE(recordings().isEmpty());

    // A failed end report: a local one is only logged, a cloud one reports 25 with the server's text.
    EXPECT_FALSE(wf->notifyServerRecordEnded(id, room, false));
    wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.cloud_record_id = "rec-unknown"; });
    EXPECT_FALSE(wf->notifyServerRecordEnded(id, room, true));
    EXPECT_FALSE(wf->notifyServerRecordStarted(id, "wrong-room", "x", false));
    // A refused cloud start is the host's only word of it: 24, the box of a failed cloud recording.
    EXPECT_FALSE(wf->notifyServerRecordStarted(id, "wrong-room", "x", true));
    const auto reported = errors.all();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], (std::pair<int, QString>{25, QStringLiteral("no such recording")}));
    EXPECT_EQ(reported[1].first, 22);
    EXPECT_EQ(reported[2].first, 24);

    // The host expels a participant through the server.
    roster.iAmHost = true;
    roster.add(L"r-bob", L"ubob", L"Bob");
    EXPECT_EQ(wf->kickoutUser(L"r-bob", EXPEL_FOREVER, L""), SDKERR_SUCCESS);
    wf->waitForWorkers();
    EXPECT_EQ(object(svc.controlGet("/meeting/conferences/" + id)).value("kicked").toArray(), QJsonArray{"ubob"});
    EXPECT_EQ(errors.all().size(), 3u);
}

TEST_F(WorkflowServiceTest, ConferenceCreationUpdatesAndLookups)
{
    CreateConferenceOption option;
    option.name = "Made here";
    const std::wstring created = wf->createMeeting(option);
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(object(svc.controlGet("/meeting/conferences/" + std::string(created.begin(), created.end())))
                  .value("name")
                  .toString(),
              QStringLiteral("Made here"));

    // The personal id is fetched once and kept for the process.
    const std::wstring personal = wf->getPersonalMeetingId(nullptr, nullptr);
    EXPECT_EQ(std::wstring(wf->getPersonalMeetingId(L"a", L"b")), personal);

    EXPECT_STREQ(wf->getAttendeeUserName(L"ubob"), L"Bob");
    EXPECT_STREQ(wf->getAttendeeUserName(L"u-nobody"), L"");
    EXPECT_NE(wf->getMeetingTypes().find("Webinar"), std::string::npos);

    // A conference update the server refuses reports 27 with its text.
    const QJsonObject conference = object(svc.controlPost("/meeting/conferences", R"({"name":"Before"})"));
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) {
        m.conference_id = wide(conference.value("conference_id").toString().toStdString());
    });
    UpdateConferenceOption update;
    update.name = "After";
    EXPECT_TRUE(wf->updateMeetingInfo(update));
    EXPECT_EQ(object(svc.controlGet("/meeting/conferences/" + conference.value("conference_id").toString().toStdString()))
                  .value("name")
                  .toString(),
              QStringLiteral("After"));
    ErrorCatcher errors(wf);
    wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.conference_id = L"000000002"; });
    EXPECT_FALSE(wf->updateMeetingInfo(update));
    EXPECT_EQ(errors.all(), (std::vector<std::pair<int, QString>>{{27, QStringLiteral("conference does not exist")}}));

    // A rename stored in the account as well goes to the user server first, then to the conference.
    adapter->clearCalls();
    EXPECT_EQ(wf->modifyUserName(L"alice-rtc", L"Alice B.", true), SDKERR_SUCCESS);
    EXPECT_EQ(adapter->callsNamed("updateParticipant"),
              std::vector<std::string>{"updateParticipant(alice-rtc,nickname,Alice B.)"});
    EXPECT_STREQ(wf->getAttendeeUserName(L"ualice"), L"Alice B.");
    // The shared service's account gets its name back for the other tests.
    EXPECT_EQ(wf->modifyUserName(L"alice-rtc", L"Alice", true), SDKERR_SUCCESS);
}

// The meeting service's extension update goes out as the conference's "extend_json" object.
TEST_F(WorkflowServiceTest, AnExtensionUpdateSetsTheConferenceExtension)
{
    const std::string id = object(svc.controlPost("/meeting/conferences", R"({"name":"Linked"})"))
                               .value("conference_id")
                               .toString()
                               .toStdString();
    wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.conference_id = wide(id); });
    auto link = [&] {
        const QJsonObject conference = object(svc.controlGet("/meeting/conferences/" + id));
        return object(conference.value("extend_json").toString().toStdString()).value("if_link").toString();
    };
    ASSERT_EQ(link(), QStringLiteral("0"));
    WorkFlowMgrPort port;
    EXPECT_TRUE(port.updateMeetingExtendJson(R"({"if_link":1})"));
    EXPECT_EQ(link(), QStringLiteral("1"));
    // A text that is no JSON object is refused before anything is sent.
    EXPECT_FALSE(port.updateMeetingExtendJson("[0]"));
    EXPECT_EQ(link(), QStringLiteral("1"));
}

// The link switch one host sets reaches the record of a host who fetches the conference (the new host
// of a hand-over; a join reads the same conference object).
TEST_F(WorkflowServiceTest, AHostFetchingTheConferenceLearnsTheLinkSwitch)
{
    const std::string id = object(svc.controlPost("/meeting/conferences", R"({"name":"Switch"})"))
                               .value("conference_id")
                               .toString()
                               .toStdString();
    WorkFlowMgrPort port;
    port.setConferenceId(wide(id));
    auto fetched = [&] {
        MeetingInfo unused;
        EXPECT_TRUE(wf->updateMeetingLinkStatus(unused));
        int status = -1;
        wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) { status = m.getLinkStatus(); });
        return status;
    };
    for (const int value : {1, 0}) {
        ASSERT_TRUE(port.updateMeetingLink(value));
        wf->withRecords([&](MeetingInfo& m, TenantInfo&, ZUVUser&) { m.setLinkStatus(1 - value); });
        EXPECT_EQ(fetched(), value);
    }
}

// The conference fetched again when the local user becomes host replaces the conference's own
// fields only: what the channel wrote while the request was under way stays.
TEST_F(WorkflowServiceTest, TheConferenceFetchedForTheLinkStatusKeepsTheChannelStateWrittenMeanwhile)
{
    const QJsonObject made = object(svc.controlPost("/meeting/conferences", R"({"name":"Refetched"})"));
    const std::string id = made.value("conference_id").toString().toStdString();
    const std::string recordId = made.value("id").toString().toStdString();
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(recordId.empty());
    WorkFlowMgrPort port;
    port.setConferenceId(wide(id));
    port.setMeetingLocked(false);
    port.setBoardId(1);
    svc.controlPost("/faults", R"({"method":"GET","path":"/api/conferences/)" + id +
                                   R"x(([?]|$)","kind":"late","delayMs":1500,"count":1})x");
    std::atomic<bool> refetched{false};
    std::thread refetch([&] {
        MeetingInfo unused;
        refetched = wf->updateMeetingLinkStatus(unused);
    });
    // The request is at the server, so the record's copy it fills was taken before these writes.
    QElapsedTimer waited;
    waited.start();
    while (hostsServing("/api/conferences/" + id).empty() && waited.elapsed() < 15000)
        QThread::msleep(20);
    const bool asked = !hostsServing("/api/conferences/" + id).empty();
    port.setMeetingLocked(true);
    port.setChatWhiteList(true);
    port.setBoardId(7);
    port.setLocalRecordId("local-7");
    refetch.join();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(refetched);
    EXPECT_TRUE(runEventsUntil([&] { return wf->meetingData().name == L"Refetched"; }));
    const MeetingData data = wf->meetingData();
    EXPECT_EQ(data.name, L"Refetched");  // the conference's fields are in, its id among them
    EXPECT_EQ(data.id, recordId);
    EXPECT_TRUE(port.isMeetingLocked());
    EXPECT_TRUE(data.chat_white_list);
    EXPECT_EQ(port.boardId(), 7);
    EXPECT_EQ(data.local_record_id, "local-7");
}
