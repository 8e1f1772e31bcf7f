// The conference signaling channel against the local conference server: login, requests and
// their acknowledgements, tickets, reconnection and relogin, server events and faults.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "../../SignalingTestSupport.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/conference/ConferenceSocketSignalingChannel.h"
#include "rtc/sdk/conference/SignalingMessageConversion.h"
#include "rtc/sioclient/sio_json.h"

namespace {

using namespace std::chrono_literals;
using namespace zuv::rtc::conference;
using zuv::test::waitFor;

// A "soac" body of session "session" with the given signaling type.
sio::message::ptr soac(const char* type)
{
    // Builds {"id":"session","signaling":{"type":"offer"}} when called with "offer". The type is
    // the only part that varies, and the relogin tests depend on it to tell an offer from an
    // answer in what the server received.
    auto signaling = sio::object_message::create();
    signaling->get_map()["type"] = sio::string_message::create(type);
    auto body = sio::object_message::create();
    body->get_map()["id"] = sio::string_message::create("session");
    body->get_map()["signaling"] = signaling;
    return body;
}

// Turns a message into comparable text. A null pointer becomes "-", so an expected call can say
// that no message was passed. The cast drops the const because the JSON writer is handed a plain
// sio::message pointer here; the message is only read.
std::string text(const ConstMessage& m)
{
    return m ? sio::json::write(std::const_pointer_cast<sio::message>(m)) : "-";
}

// Records every observer call as "Name argument".
class Recorder final : public ConferenceSocketSignalingChannelObserver {
public:
    void OnUserJoined(ConstMessage m) override { add("OnUserJoined " + text(m)); }
    void OnUserLeft(ConstMessage m) override { add("OnUserLeft " + text(m)); }
    void OnUserUpdated(ConstMessage m) override { add("OnUserUpdated " + text(m)); }
    void OnStreamAdded(ConstMessage m) override { add("OnStreamAdded " + text(m)); }
    void OnStreamRemoved(ConstMessage m) override { add("OnStreamRemoved " + text(m)); }
    void OnStreamUpdated(ConstMessage m) override { add("OnStreamUpdated " + text(m)); }
    void OnServerDisconnected(ConstMessage m) override { add("OnServerDisconnected " + text(m)); }
    void OnCustomMessage(const std::string& f, const std::string& m, const std::string& t) override
    {
        add("OnCustomMessage " + f + "|" + m + "|" + t);
    }
    void OnSignalingMessage(ConstMessage m) override { add("OnSignalingMessage " + text(m)); }
    void OnStreamError(ConstMessage m) override { add("OnStreamError " + text(m)); }
    // The two id callbacks record just their name, so a test can count them but cannot compare the
    // ids.
    void OnStreamId(const std::string&, const std::string&) override { add("OnStreamId"); }
    void OnSubscriptionId(const std::string&, const std::string&) override { add("OnSubscriptionId"); }
    void OnConferenceUpdate(ConstMessage m) override { add("OnConferenceUpdate " + text(m)); }
    void OnRequestOpenDevice(ConstMessage m) override { add("OnRequestOpenDevice " + text(m)); }
    void OnControlledMute(ConstMessage m) override { add("OnControlledMute " + text(m)); }
    // Reduces the result to one word but writes the error in full. A restored session reads
    // "OnRelogin result -" and a refused one "OnRelogin - {...}", so the prefix "OnRelogin result"
    // counts successes alone while "OnRelogin" counts both.
    void OnRelogin(ConstMessage r, ConstMessage e) override
    {
        add("OnRelogin " + std::string(r ? "result" : "-") + " " + text(e));
    }
    void OnServerReconnect(ConstMessage m) override { add("OnServerReconnect " + text(m)); }
    void OnRecordAdded(ConstMessage m) override { add("OnRecordAdded " + text(m)); }
    void OnRecordRemoved(ConstMessage m) override { add("OnRecordRemoved " + text(m)); }
    void OnFreeLayout(const std::string& j) override { add("OnFreeLayout " + j); }
    void OnBlackboardSnap(const std::string& j) override { add("OnBlackboardSnap " + j); }
    void OnLiveEvent(const std::string& s, const std::string& l, const std::string& st,
                     const std::string& r) override
    {
        add("OnLiveEvent " + s + "|" + l + "|" + st + "|" + r);
    }
    void OnLogCommand(const std::string& j) override { add("OnLogCommand " + j); }
    void OnLink(const std::string& j) override { add("OnLink " + j); }
    void OnUnLink(const std::string& j) override { add("OnUnLink " + j); }
    void OnWhiteboardStreams(const std::string& j) override { add("OnWhiteboardStreams " + j); }
    void OnResetChatroom(const std::string& j) override { add("OnResetChatroom " + j); }
    void OnNetworkStatus(const std::string& j) override { add("OnNetworkStatus " + j); }
    void OnLinkStatus(const std::string& j) override { add("OnLinkStatus " + j); }
    void OnBanLive(const std::string& j) override { add("OnBanLive " + j); }
    void OnResourceUpdated(ConstMessage m) override { add("OnResourceUpdated " + text(m)); }
    void OnGroupMessage(const std::string& k, ConstMessage m) override
    {
        add("OnGroupMessage " + k + " " + text(m));
    }

    // Returns a copy made under the lock, so a test can index and iterate it while other threads
    // go on adding calls.
    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Counts the calls that start with the prefix; rfind with position 0 tests only the start, and
    // each true adds 1. "OnServerReconnect" therefore counts every reconnect report, while the
    // name plus its whole JSON body counts one kind. It takes the lock through calls(), so it must
    // not run while this thread already holds it.
    int count(const std::string& prefix)
    {
        int n = 0;
        for (const auto& c : calls()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // Forgets the recorded calls but keeps the hook.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // Runs inside every call, after it is recorded (as a conference client acting on it would).
    void setHook(std::function<void(const std::string&)> hook)
    {
        // Taking the lock makes this wait for a call in progress. Once setHook(nullptr) has
        // returned, the old hook is not running and will not run again, so the variables it
        // captured may go out of scope.
        std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }

private:
    // Every observer method ends here, on whichever thread the channel uses. The hook runs with
    // the lock held, so it must not call calls(), count(), clear() or setHook(), nor cause another
    // observer call on the same thread: the mutex is not recursive and would deadlock.
    void add(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        if (m_hook) m_hook(call);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::function<void(const std::string&)> m_hook;
};

// Collects one request's outcome.
struct Outcome {
    // Guards the fields below, since the callbacks may run on a different thread from the test
    // that reads them.
    std::mutex mutex;
    int successes = 0, failures = 0, code = 0;
    // Holds the reply text after okText() and the exception's message after fail(), so a failed
    // expectation can print it as the reason.
    std::string text;
    sio::message::ptr message;

    // The returned callbacks capture this object by pointer. An Outcome has to outlive the last
    // callback that can still arrive, which is why tests wait for done() before they leave its
    // scope.
    SuccessCallback ok()
    {
        return [this] {
            std::lock_guard lock(mutex);
            ++successes;
        };
    }
    TextCallback okText()
    {
        return [this](const std::string& t) {
            std::lock_guard lock(mutex);
            ++successes;
            text = t;
        };
    }
    MessageCallback okMessage()
    {
        return [this](sio::message::ptr m) {
            std::lock_guard lock(mutex);
            ++successes;
            message = std::move(m);
        };
    }
    // Keeps the exception's type as the code. The code stays 0 as long as nothing fails, so a test
    // can compare it for successes too. The exception is dereferenced unchecked, so the channel
    // has to pass one.
    FailureCallback fail()
    {
        return [this](std::unique_ptr<Exception> e) {
            std::lock_guard lock(mutex);
            ++failures;
            code = e->Type();
            text = e->Message();
        };
    }
    // Adds both kinds of answer. A request answered twice, even once each way, shows as 2, so
    // tests that compare with 1 after a pause also catch a second answer.
    int done()
    {
        std::lock_guard lock(mutex);
        return successes + failures;
    }
};

// One service and one control connection serve the whole suite, while the channel and the recorder
// are new for each test. Server state therefore carries over unless SetUp clears it. The recorder
// is declared before the channel, so it is destroyed after it.
class ConferenceSignaling : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The control object is built on the service, so the service has to exist first and be
        // deleted last.
        service = new zuv::test::PrivateService();
        control = new zuv::test::ConferenceControl(*service);
    }
    static void TearDownTestSuite()
    {
        delete control;
        delete service;
    }
    void SetUp() override
    {
        // Clears the server's recorded events and the answer policies, refusals and similar
        // settings of the previous test, so each test can count events from zero.
        control->reset();
        // Multiplies the waits between reconnection attempts, so losing a link costs milliseconds:
        // waits of 2 s and 3 s become 40 ms and 60 ms. The value is static in sio::client and
        // affects every client in the process, so TearDown puts 1 back.
        sio::client::set_reconnect_time_scale_for_testing(0.02);
        channel = std::make_shared<ConferenceSocketSignalingChannel>();
        channel->AddObserver(recorder);
    }
    void TearDown() override
    {
        // A test may already have released the channel itself, and some tests call TearDown on
        // their own, so a null channel is accepted here.
        if (channel) channel->RemoveObserver(recorder);
        channel.reset();
        sio::client::set_reconnect_time_scale_for_testing(1);
    }
    // Logs in and waits for the room.
    sio::message::ptr join(const std::string& participant = "{}")
    {
        // The callbacks point into this local, so join() must not return before the login has been
        // answered.
        Outcome joined;
        channel->Connect(control->token(), participant, joined.okMessage(), joined.fail());
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // method has to return one. After a failed login the returned message is null.
        EXPECT_TRUE(waitFor([&] { return joined.done() == 1; })) << "no login reply";
        EXPECT_EQ(joined.successes, 1) << joined.text;
        return joined.message;
    }
    // Counts reports of an ended session. Tests compare it with an exact number, because one end
    // must not be reported twice.
    int disconnections() { return recorder.count("OnServerDisconnected"); }

    static zuv::test::PrivateService* service;
    static zuv::test::ConferenceControl* control;
    Recorder recorder;
    std::shared_ptr<ConferenceSocketSignalingChannel> channel;
};
// Both pointers are filled in SetUpTestSuite, before the first test of the suite runs.
zuv::test::PrivateService* ConferenceSignaling::service = nullptr;
zuv::test::ConferenceControl* ConferenceSignaling::control = nullptr;

TEST_F(ConferenceSignaling, LogsInWithTheTokenAsGivenAndNeverLogsSecrets)
{
    // The log sink can be called from the channel's threads while the test is running, so the
    // collected lines need their own lock.
    std::mutex logMutex;
    std::vector<std::string> lines;
    // Lowers the threshold to the most talkative level, so the search for secrets at the end
    // covers everything that can be logged.
    zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Verbose);
    zuv::webrtc::setLogSink([&](zuv::webrtc::LogSeverity, const std::string& line) {
        std::lock_guard lock(logMutex);
        lines.push_back(line);
    });
    // Kept in a variable because the same token is compared twice: with what the server received
    // and with every log line.
    const std::string token = control->token();
    Outcome joined;
    // The null member checks the conversion of the participant: the server is expected to see
    // {"role":"presenter"}, with "empty" left out.
    channel->Connect(token, R"({"role":"presenter", "empty": null})", joined.okMessage(), joined.fail());
    ASSERT_TRUE(waitFor([&] { return joined.done() == 1; }));
    ASSERT_EQ(joined.successes, 1) << joined.text;
    EXPECT_EQ(joined.message->find("room")->get_map()["id"]->get_string(), "room-fixture");
    ASSERT_FALSE(recorder.calls().empty());
    // The first connection is also told as a "connected" report, ahead of anything else. Tests
    // that look at the calls after a loss clear the recorder first for this reason.
    EXPECT_EQ(recorder.calls().front(), R"(OnServerReconnect {"code":1,"reason":"connected"})");

    Outcome sent;
    channel->SendCustomMessage("a private chat line", "", false, sent.ok(), sent.fail());
    ASSERT_TRUE(waitFor([&] { return sent.done() == 1; }));
    EXPECT_EQ(sent.successes, 1);

    auto login = control->eventsNamed("login");
    ASSERT_EQ(login.size(), 1u);
    const auto& body = login[0]["args"][0];
    EXPECT_EQ(body["token"].asString(), token);
    EXPECT_EQ(body["protocol"].asString(), "1.1");
    EXPECT_EQ(body["participant"], zuv::test::parseJson(R"({"role":"presenter"})"));
    EXPECT_EQ(body["userAgent"]["sdk"]["type"].asString(), "Objective-C");
    EXPECT_EQ(body["userAgent"]["runtime"]["name"].asString(), "WebRTC");
    EXPECT_EQ(body["userAgent"]["runtime"]["version"].asString(), "76");
    EXPECT_EQ(body["userAgent"]["runtime"]["appPackageName"].asString(), "ZUVMeeting");
    EXPECT_EQ(body["userAgent"]["os"]["name"].asString(), "Linux");
    EXPECT_FALSE(body["userAgent"]["os"].isMember("resolutions"));
    auto textEvent = control->eventsNamed("text");
    ASSERT_EQ(textEvent.size(), 1u);
    // An empty recipient goes out as "all".
    EXPECT_EQ(textEvent[0]["args"][0]["to"].asString(), "all");

    // Releasing the channel first puts the lines it logs while closing into the search. The sink
    // must then go before the locals it captured do, and the severity is put back for the tests
    // that follow.
    channel.reset();
    zuv::webrtc::setLogSink(nullptr);
    zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Warning);
    // The writer returns the ticket as a quoted JSON string. The substr below removes the quotes:
    // for "abc" with its quotes the size is 5, and substr(1, 3) gives abc.
    const std::string ticket = sio::json::write(joined.message->find("reconnectionTicket"));
    std::lock_guard lock(logMutex);
    // Without enough lines the search below would pass by finding nothing to look at.
    ASSERT_GT(lines.size(), 10u);
    for (const auto& line : lines) {
        // Looks for each of the four secrets in each line: the token, the ticket, the fixture's
        // secret and the text of the chat message.
        for (const std::string& secret : {token, ticket.substr(1, ticket.size() - 2),
                                          std::string("fixture-secret"), std::string("a private chat line")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(ConferenceSignaling, RefusesUnusableTokensBeforeConnecting)
{
    // The test before may still be closing its session at the service.
    const auto sessions = [] { return zuv::test::parseJson(service->controlGet("/conference/sessions")).size(); };
    // Waits for zero sessions so that the final check can blame any session it finds on the tokens
    // tried here.
    ASSERT_TRUE(waitFor([&] { return sessions() == 0; }, std::chrono::seconds(20)));
    // Four ways to be unusable: not valid as encoded text, decoded but not JSON, a host carrying a
    // path and a query, and a port outside the range.
    const std::string tokens[] = {
        "abc def",
        "bm90IGpzb24=",                                          // "not json"
        "eyJob3N0IjoiMTI3LjAuMC4xL3g/eT0xIn0=",                  // {"host":"127.0.0.1/x?y=1"}
        "eyJob3N0IjoiMTI3LjAuMC4xOjEiLCJzZWN1cmUiOmZhbHNlfQ==",  // {"host":"127.0.0.1:1","secure":false}
    };
    for (const auto& token : tokens) {
        Outcome o;
        channel->Connect(token, "", o.okMessage(), o.fail());
        // Checked straight after Connect without waiting: a refused token fails inside the call
        // itself. All four give the same code.
        EXPECT_EQ(o.failures, 1) << token;
        EXPECT_EQ(o.code, 3005) << token;
    }
    // Gives a connection that was started by mistake time to show up at the server before the log
    // and the sessions are checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(control->eventsNamed("login").empty());
    EXPECT_EQ(sessions(), 0u);
}

TEST_F(ConferenceSignaling, AcknowledgementsReachTheirCallersWhateverTheirForm)
{
    join();
    // Has to lie above the 300 ms delay of one row, which must still succeed, and be short enough
    // that the row which is never answered fails soon with code 3006.
    channel->SetAckTimeout(800ms);
    struct Row {
        const char* policy;
        int successes;
        int code;
        const char* text;
    };
    // Data of an "ok" reply comes back as indented JSON text, and a reply with a status alone
    // gives an empty text. An error keeps its own code when it has one, such as 403, and otherwise
    // gets 3003. A first argument that is neither a status nor a known form, here 42, fails as an
    // unknown message.
    const Row rows[] = {
        {R"({"kind":"ok","data":{"a":1}})", 1, 0, "{\n\t\"a\" : 1\n}\n"},
        {R"({"kind":"single","status":"ok"})", 1, 0, ""},
        {R"({"kind":"error","text":"T"})", 0, 3003, "T"},
        {R"({"kind":"errorObject","reason":"R","code":403})", 0, 403, "R"},
        {R"({"kind":"args","args":[42,{}]})", 0, 3003, "Received unknown message from server."},
        {R"({"kind":"ok","delayMs":300})", 1, 0, "{}\n"},
        {R"({"kind":"never"})", 0, 3006, "No acknowledgement from server."},
    };
    for (const auto& row : rows) {
        // The last argument limits the policy to one matching event, so no row's answer leaks into
        // the next row.
        control->ack("custom-event", row.policy, 1);
        Outcome o;
        channel->SendEvent("custom-event", R"({"n":1,"gone":null})", o.okText(), o.fail());
        ASSERT_TRUE(waitFor([&] { return o.done() == 1; })) << row.policy;
        EXPECT_EQ(o.successes, row.successes) << row.policy;
        EXPECT_EQ(o.code, row.code) << row.policy;
        EXPECT_EQ(o.text, row.text) << row.policy;
    }
    // Checks the request side once: the member "gone" was null and must not have reached the
    // server.
    auto sent = control->eventsNamed("custom-event");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0]["args"][0], zuv::test::parseJson(R"({"n":1})"));
}

TEST_F(ConferenceSignaling, OutOfOrderAcknowledgementsFindTheirRequests)
{
    join();
    // Holds the answers to the next three texts until the test asks for their release.
    control->ack("text", R"({"kind":"hold"})", 3);
    Outcome first, second, third;
    channel->SendCustomMessage("1", "", false, first.ok(), first.fail());
    channel->SendCustomMessage("2", "", false, second.ok(), second.fail());
    channel->SendCustomMessage("3", "", false, third.ok(), third.fail());
    // All three must have arrived before the release, or a late one would not be among the answers
    // sent back in reverse.
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("text").size() == 3; }));
    control->post("/conference/release", R"({"order":"reverse"})");
    ASSERT_TRUE(waitFor([&] { return first.done() + second.done() + third.done() == 3; }));
    EXPECT_EQ(first.successes + second.successes + third.successes, 3);
    // A set keeps distinct values only, so a size of 3 proves that no two requests shared an
    // acknowledgement id.
    std::set<int> ids;
    for (const auto& e : control->eventsNamed("text")) ids.insert(e["ackId"].asInt());
    EXPECT_EQ(ids.size(), 3u);
}

TEST_F(ConferenceSignaling, DisconnectLogsOutAndTheChannelCanJoinAgain)
{
    join();
    Outcome left;
    channel->Disconnect(left.ok(), left.fail());
    ASSERT_TRUE(waitFor([&] { return left.done() == 1; }));
    EXPECT_EQ(left.successes, 1);
    // A leave tells the server with a logout instead of just closing the link.
    EXPECT_EQ(control->eventsNamed("logout").size(), 1u);
    // The caller's success and the observers' report are separate events, so the report needs its
    // own wait.
    ASSERT_TRUE(waitFor([&] { return disconnections() == 1; }));
    EXPECT_EQ(recorder.calls().back(), R"(OnServerDisconnected {"code":10010,"reason":"no reason"})");

    // Joining again must start from a clean state: a second full login, after which requests are
    // answered as before.
    join();  // a second meeting on the same channel
    EXPECT_EQ(control->eventsNamed("login").size(), 2u);
    Outcome sent;
    channel->SendCustomMessage("hello", "", false, sent.ok(), sent.fail());
    ASSERT_TRUE(waitFor([&] { return sent.done() == 1; }));
    EXPECT_EQ(sent.successes, 1);
}

// A join started the moment the last meeting is told over, before that link has closed: the old
// link's close is not taken for the new one's. The moment is a race: a few rounds meet it.
TEST_F(ConferenceSignaling, AJoinStartedAsTheLastMeetingEndsLogsIn)
{
    join();
    // Every round leaves the meeting that the previous round joined, so each one starts with a
    // live session.
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        Outcome left, joined;
        std::thread again;
        std::atomic<bool> started{false};
        // The success callback starts the next join on a separate thread, so Connect can overlap
        // the closing of the old link instead of running inside the callback.
        channel->Disconnect(
            [&] {
                again = std::thread(
                    [&] { channel->Connect(control->token(), "{}", joined.okMessage(), joined.fail()); });
                // Set after the thread object has been assigned. The atomic makes that assignment
                // visible to the test's thread, which may call join() on it only once the flag is
                // true.
                started = true;
                left.ok()();
            },
            left.fail());
        ASSERT_TRUE(waitFor([&] { return started.load(); }));
        // The thread uses locals of this round by reference, so it must finish before they are
        // destroyed.
        again.join();
        ASSERT_TRUE(waitFor([&] { return joined.done() == 1; })) << "no login reply";
        ASSERT_EQ(joined.successes, 1) << joined.text;
        // The join before the loop counts too: after round 1 the server has seen 2 logins, after
        // round 6 it has seen 7.
        EXPECT_EQ(control->eventsNamed("login").size(), size_t(round + 1));
        // One report per round. A late close of the old link that was charged to the new one would
        // raise this number or break the new login.
        EXPECT_EQ(disconnections(), round);
    }
}

// What the server sends right after the login reply (another participant's stream, here) is told
// after the login's success, in the order it came: a room that does not exist yet drops it.
TEST_F(ConferenceSignaling, EventsRightAfterTheLoginReplyComeAfterIt)
{
    Recorder other_recorder;
    // Declared after its recorder, so it is destroyed first and does not outlive the observer it
    // refers to.
    auto other = std::make_shared<ConferenceSocketSignalingChannel>();
    other->AddObserver(other_recorder);
    Outcome other_joined;
    other->Connect(control->token(), "{}", other_joined.okMessage(), other_joined.fail());
    ASSERT_TRUE(waitFor([&] { return other_joined.done() == 1; }));
    ASSERT_EQ(other_joined.successes, 1) << other_joined.text;

    // This channel's login and the other's publish are answered in one go: the login reply,
    // then the publish reply with its "stream" news for this channel.
    control->ack("login", R"({"kind":"hold"})", 1);
    // -1 means that the login callback has not run. After it, 0 is the only good value: the
    // callback ran and no stream had been reported by then.
    std::atomic<int> streams_before_login{-1};
    Outcome joined;
    channel->Connect(
        control->token(), "{}",
        [&](sio::message::ptr) {
            // Counts at the moment the login succeeds. Counting later could not show which of the
            // two came first.
            streams_before_login = recorder.count("OnStreamAdded");
            joined.ok()();
        },
        joined.fail());
    // Two logins: the other channel's, already answered, and this one, now held. The publish is
    // sent only afterwards, so the held login stays first in line.
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("login").size() == 2; }));
    control->ack("publish", R"({"kind":"hold"})", 1);
    Outcome published;
    other->SendPublishOrSubscribe(sio::object_message::create(), "local", "", published.okText(),
                                  published.fail());
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("publish").size() == 1; }));
    // Lets both held answers go together, which brings the stream event as close behind the login
    // reply as possible.
    control->post("/conference/release", "{}");
    ASSERT_TRUE(waitFor([&] { return joined.done() == 1 && recorder.count("OnStreamAdded") == 1; }));
    EXPECT_EQ(streams_before_login.load(), 0);
    // The other channel's publish reply calls into this test's outcome: it must have come.
    ASSERT_TRUE(waitFor([&] { return published.done() == 1; }));
    other->RemoveObserver(other_recorder);
}

TEST_F(ConferenceSignaling, DisconnectWithoutAConnectionFailsOnce)
{
    Outcome o;
    channel->Disconnect(o.ok(), o.fail());
    // No wait: with nothing to disconnect, the failure is delivered before Disconnect returns.
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.text, "Socket.IO is not connected.");
}

// Leaving while the link is being re-established ends the connection: the caller hears that once,
// as a success, and the observers hear the end.
TEST_F(ConferenceSignaling, DisconnectWhileReconnectingEndsTheConnectionOnce)
{
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "ForceDisconnect" : "Disconnect");
        // The recorder serves both rounds, so the first round's reports must not count in the
        // second.
        recorder.clear();
        join();
        // The refusals must be in place before the link is reset, or the first attempt could
        // succeed at once. Twenty is more than the five attempts the channel makes, so it cannot
        // get back in during the round.
        control->fault(R"({"kind":"refuseUpgrades","count":20})");
        control->fault(R"({"kind":"reset"})");
        // The second scheduled attempt comes after the first one started: the channel is reconnecting.
        ASSERT_TRUE(waitFor(
            [&] { return recorder.count(R"(OnServerReconnect {"code":0,"reason":"reconnecting"})") >= 2; }));
        Outcome o;
        if (force)
            channel->ForceDisconnect(o.ok());
        else
            channel->Disconnect(o.ok(), o.fail());
        // The report runs the success callback before it tells the observers.
        ASSERT_TRUE(waitFor([&] { return disconnections() == 1; }));
        EXPECT_EQ(o.done(), 1) << o.failures << " failures: " << o.text;
        EXPECT_EQ(o.successes, 1);
        // Ends the refusals, so the join of the second round can connect.
        control->fault(R"({"kind":"refuseUpgrades","count":0})");
    }
}

TEST_F(ConferenceSignaling, ForceDisconnectFailsWhatIsStillQueued)
{
    join();
    // No count is given, so the policy covers both texts below.
    control->ack("text", R"({"kind":"never"})");
    Outcome a, b, closed;
    channel->SendCustomMessage("1", "", false, a.ok(), a.fail());
    channel->SendCustomMessage("2", "", false, b.ok(), b.fail());
    // Both requests have reached the server and are waiting for an acknowledgement when the
    // channel is closed.
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("text").size() == 2; }));
    channel->ForceDisconnect(closed.ok());
    // Read without waiting: ForceDisconnect fails the waiting requests before it returns, with the
    // code that a missing acknowledgement also gives.
    EXPECT_EQ(a.failures + b.failures, 2);
    EXPECT_EQ(a.text, "Failed to delivery message.");
    EXPECT_EQ(a.code, 3006);
    ASSERT_TRUE(waitFor([&] { return closed.successes == 1; }));
    EXPECT_EQ(disconnections(), 1);
}

TEST_F(ConferenceSignaling, RefreshesTheTicketAtThirtyPercentOfItsLifetime)
{
    // Thirty percent of 2000 ms is 600 ms, so a refresh is due about 600 ms after each new ticket.
    control->settings(R"({"ticketLifetimeMs":2000})");
    join();
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("refreshReconnectionTicket").size() >= 2; }, 10s));
    auto login = control->eventsNamed("login")[0]["time"].asInt64();
    auto refreshes = control->eventsNamed("refreshReconnectionTicket");
    // The first interval runs from the login and the second from the previous refresh, which shows
    // that the ticket from a refresh schedules the next one. The bounds leave 100 ms below the
    // expected 600 ms and reject a refresh that comes only after the ticket has expired.
    const auto first = refreshes[0]["time"].asInt64() - login;
    const auto second = refreshes[1]["time"].asInt64() - refreshes[0]["time"].asInt64();
    EXPECT_GE(first, 500);
    EXPECT_LT(first, 2000);
    EXPECT_GE(second, 500);
    EXPECT_LT(second, 2000);
}

TEST_F(ConferenceSignaling, AFarOffTicketExpiryIsNotRefreshedAtOnce)
{
    // About 980 years: 30 % of it overflowed the timer into the past, and every refresh's new
    // ticket asked for the next refresh at once.
    control->settings(R"({"ticketLifetimeMs":31000000000000})");
    join();
    channel->WaitForQueueIdle();  // a refresh that fell due already has been sent by now
    Outcome text;
    // An answered request proves that the link still works and that what was sent before it has
    // arrived, so a count of zero refreshes means that none went out.
    channel->SendCustomMessage("after", "", false, text.ok(), text.fail());
    ASSERT_TRUE(waitFor([&] { return text.done() == 1; }));
    EXPECT_EQ(text.successes, 1) << text.text;
    EXPECT_EQ(control->eventsNamed("refreshReconnectionTicket").size(), 0u);
}

// The leave starts after the relogin went out and its answer comes first: what the relogin would
// send again fails with the leave, and no restored session is reported after the leave began.
TEST_F(ConferenceSignaling, ALeaveDuringTheReloginFailsWhatWaitsForIt)
{
    join();
    control->ack("text", R"({"kind":"never"})", 1);  // lost with the link
    Outcome text, left;
    channel->SendCustomMessage("pending", "", false, text.ok(), text.fail());
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("text").size() == 1; }));
    // The delays fix the order of the answers: the relogin's comes after 800 ms, while the logout,
    // answered only after 2000 ms, is still open.
    control->ack("relogin", R"({"kind":"default","delayMs":800})", 1);
    control->ack("logout", R"({"kind":"default","delayMs":2000})", 1);
    recorder.clear();
    control->fault(R"({"kind":"reset"})");
    // The leave must not begin before the relogin is on its way, or the case under test would not
    // arise.
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("relogin").size() == 1; }));
    channel->Disconnect(left.ok(), left.fail());
    ASSERT_TRUE(waitFor([&] { return disconnections() == 1; }));
    ASSERT_TRUE(waitFor([&] { return text.done() == 1; }));
    // The text was waiting to be sent again after the relogin. The leave fails it with 3006
    // instead of letting it go unanswered.
    EXPECT_EQ(text.code, 3006) << text.text;
    EXPECT_EQ(left.successes, 1);
    EXPECT_EQ(recorder.count("OnRelogin"), 0);
}

TEST_F(ConferenceSignaling, ALostLinkLogsInAgainWithTheTicketAndResendsPendingRequests)
{
    join();
    control->ack("text", R"({"kind":"never"})", 1);  // lost with the link
    Outcome pending;
    channel->SendCustomMessage("kept", "", false, pending.ok(), pending.fail());
    // The request must have reached the server on the old link, so that its acknowledgement, not
    // the request, is what gets lost.
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("text").size() == 1; }));
    // Drops the reports of the first join, so calls[0] below belongs to the loss.
    recorder.clear();
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return recorder.count("OnRelogin") == 1; }));
    ASSERT_TRUE(waitFor([&] { return pending.done() == 1; }));
    EXPECT_EQ(pending.successes, 1);
    auto relogin = control->eventsNamed("relogin");
    ASSERT_EQ(relogin.size(), 1u);
    // The relogin carries the ticket itself as its argument, a plain string, not an object like
    // the login's.
    EXPECT_TRUE(relogin[0]["args"][0].isString());
    // One login and two texts: the session was restored by ticket, and the waiting text went out a
    // second time on the new link.
    EXPECT_EQ(control->eventsNamed("login").size(), 1u);
    EXPECT_EQ(control->eventsNamed("text").size(), 2u);
    const auto calls = recorder.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], R"(OnServerReconnect {"code":0,"reason":"reconnecting"})");
    EXPECT_EQ(calls[1], R"(OnServerReconnect {"code":1,"reason":"connected"})");
    EXPECT_EQ(disconnections(), 0);
}

TEST_F(ConferenceSignaling, AReloginLostWithItsLinkDoesNotEndTheNextLink)
{
    // Unanswered, or taken by the server with its answer lost on the way: the next link's
    // relogin sends the same ticket.
    for (const char* policy : {R"({"kind":"never"})", R"({"kind":"default","delayMs":3000})"}) {
        // Gives each policy a fresh channel and a cleared server, replacing the channel made
        // before the test body started.
        SetUp();
        channel->SetAckTimeout(1s);
        join();
        // Applies to one relogin only, so the next link's relogin gets the server's normal answer.
        control->ack("relogin", policy, 1);
        control->fault(R"({"kind":"reset"})");
        ASSERT_TRUE(waitFor([&] { return control->eventsNamed("relogin").size() == 1; })) << policy;
        // Comes while the first relogin is unanswered under either policy, since even the delayed
        // answer needs 3000 ms.
        control->fault(R"({"kind":"reset"})");  // the first relogin goes with its link, unanswered
        ASSERT_TRUE(waitFor([&] { return recorder.count("OnRelogin") == 1; })) << policy;
        // The lost relogin's limit of 1 s runs out during this pause. If its expiry were charged
        // to the current link, the session would end here.
        std::this_thread::sleep_for(1500ms);  // past the lost relogin's time limit
        EXPECT_EQ(disconnections(), 0) << policy;
        EXPECT_EQ(recorder.count("OnRelogin result"), 1) << policy;
        Outcome text;
        channel->SendCustomMessage("still here", "", false, text.ok(), text.fail());
        ASSERT_TRUE(waitFor([&] { return text.done() == 1; })) << policy;
        EXPECT_EQ(text.successes, 1) << policy << " " << text.code << " " << text.text;
        // Leaves the channel null after the last round, which the fixture's own TearDown accepts.
        TearDown();
        recorder.clear();
    }
}

TEST_F(ConferenceSignaling, ARequestSentBeforeTheReloginIsAnsweredGoesOutOnce)
{
    join();
    // With these delays the text is still unanswered when the relogin's answer arrives at 500 ms.
    // That is the moment when waiting requests are sent again, and this one must be left out
    // because it already went out on the new link.
    control->ack("relogin", R"({"kind":"default","delayMs":500})", 1);
    control->ack("text", R"({"kind":"default","delayMs":1500})", 1);
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("relogin").size() == 1; }));
    Outcome text;  // on the new link, before the relogin's answer
    channel->SendCustomMessage("once", "", false, text.ok(), text.fail());
    ASSERT_TRUE(waitFor([&] { return text.done() == 1; }));
    EXPECT_EQ(text.successes, 1) << text.code << " " << text.text;
    EXPECT_EQ(recorder.count("OnRelogin"), 1);
    // A duplicate would be sent close to the relogin's answer; the extra time lets a late one
    // arrive before counting.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(control->eventsNamed("text").size(), 1u);
}

// The link is up again but the relogin is not out yet: a request made then (here by an observer
// of the reopening) must not reach the server ahead of the relogin, which would refuse it.
TEST_F(ConferenceSignaling, ARequestMadeAsTheLinkReopensGoesOutAfterTheRelogin)
{
    join();
    Outcome text, publish;
    recorder.setHook([&](const std::string& call) {
        // Acts on the "connected" report only, and not again once either request has been
        // answered. The requests are made from inside the observer call, which is before the
        // channel has sent its relogin.
        if (call != R"(OnServerReconnect {"code":1,"reason":"connected"})" || text.done() || publish.done()) return;
        channel->SendCustomMessage("on reopen", "", false, text.ok(), text.fail());
        channel->SendPublishOrSubscribe(sio::object_message::create(), "local", "", publish.okText(),
                                        publish.fail());
    });
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return text.done() == 1 && publish.done() == 1; }));
    // The hook refers to the two outcomes, so it is removed before they go out of scope.
    recorder.setHook(nullptr);
    EXPECT_EQ(text.successes, 1) << text.code << " " << text.text;
    EXPECT_EQ(publish.code, 3006) << "a publish the relogin would not send again";
    std::vector<std::string> order;
    // The server's log is in order of arrival, so filtering it to these two names gives the order
    // on the wire. A text sent too early would stand first.
    for (const auto& e : control->events())
        if (e["event"].asString() == "relogin" || e["event"].asString() == "text")
            order.push_back(e["event"].asString());
    EXPECT_EQ(order, (std::vector<std::string>{"relogin", "text"}));
    EXPECT_TRUE(control->eventsNamed("publish").empty());
}

TEST_F(ConferenceSignaling, ARequestMadeWhileTheLinkIsDownGoesOutAfterTheRelogin)
{
    join();
    // Three refused attempts keep the link down long enough for both requests to be made during
    // the outage.
    control->fault(R"({"kind":"refuseUpgrades","count":3})");
    control->fault(R"({"kind":"reset"})");
    // Matches on the code alone: 0 is the report for a link being re-established, 1 the one for a
    // link that is up.
    ASSERT_TRUE(waitFor([&] { return recorder.count("OnServerReconnect {\"code\":0") >= 1; }));
    Outcome text, publish;
    channel->SendCustomMessage("while down", "", false, text.ok(), text.fail());
    // A publish is not sent again after a relogin: it fails at once, as before.
    channel->SendPublishOrSubscribe(sio::object_message::create(), "local", "", publish.okText(),
                                    publish.fail());
    ASSERT_TRUE(waitFor([&] { return publish.done() == 1; }));
    EXPECT_EQ(publish.code, 3006);
    // The text can be delivered only after the session is restored, so the relogin is awaited
    // first. The text must then arrive once, with its content intact.
    ASSERT_TRUE(waitFor([&] { return recorder.count("OnRelogin") == 1; }));
    ASSERT_TRUE(waitFor([&] { return text.done() == 1; }));
    EXPECT_EQ(text.successes, 1) << text.code << " " << text.text;
    ASSERT_EQ(control->eventsNamed("text").size(), 1u);
    EXPECT_EQ(control->eventsNamed("text")[0]["args"][0]["message"].asString(), "while down");
    EXPECT_TRUE(control->eventsNamed("publish").empty());
}

TEST_F(ConferenceSignaling, AStopMadeWhileTheLinkIsDownOutlastsItsTimeLimitAndGoesOutOnce)
{
    // Short on purpose, so that the outage below is longer than the limit. If the time spent
    // offline counted, the stop would fail with 3006 before there was a link to send it on.
    channel->SetAckTimeout(1s);
    join();
    // An outage of two attempts (1 s and 1.5 s) outlasts the request's time limit.
    sio::client::set_reconnect_time_scale_for_testing(0.5);
    // One refusal: the first attempt fails and the second gets through, 2.5 s after the loss.
    control->fault(R"({"kind":"refuseUpgrades","count":1})");
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return recorder.count("OnServerReconnect {\"code\":0") >= 1; }));
    Outcome stop;
    channel->SendStreamEvent("unpublish", "p1", stop.ok(), stop.fail());
    ASSERT_TRUE(waitFor([&] { return recorder.count("OnRelogin") == 1; }));
    ASSERT_TRUE(waitFor([&] { return stop.done() == 1; }));
    EXPECT_EQ(stop.successes, 1) << stop.code << " " << stop.text;
    // The request was kept through the outage and sent once, not once when made and again after
    // the relogin.
    ASSERT_EQ(control->eventsNamed("unpublish").size(), 1u);
    EXPECT_EQ(control->eventsNamed("unpublish")[0]["args"][0]["id"].asString(), "p1");
}

TEST_F(ConferenceSignaling, EveryLossGetsItsFullSetOfAttempts)
{
    join();
    for (int loss = 1; loss <= 3; ++loss) {
        // Two refusals make each loss cost three attempts. If the attempts of earlier losses still
        // counted, the limit of five would be used up during the second loss, at 3 + 2, and the
        // session would end.
        control->fault(R"({"kind":"refuseUpgrades","count":2})");
        control->fault(R"({"kind":"reset"})");
        ASSERT_TRUE(waitFor([&] { return recorder.count("OnRelogin") == loss; })) << "loss " << loss;
        // ASSERT stops at the first loss that ends the session, since the following rounds could
        // not recover from it.
        ASSERT_EQ(disconnections(), 0) << "loss " << loss;
    }
}

TEST_F(ConferenceSignaling, GivingUpIsReportedOnceWithOrWithoutATicket)
{
    for (bool withTicket : {true, false}) {
        SetUp();
        // Replaces the login reply with one that has no ticket, so the channel has nothing to log
        // in again with after a loss.
        if (!withTicket) control->ack("login", R"({"kind":"ok","data":{"id":"room-without-ticket"}})", 1);
        join();
        control->ack("text", R"({"kind":"never"})");
        Outcome pending;
        channel->SendCustomMessage("lost", "", false, pending.ok(), pending.fail());
        ASSERT_TRUE(waitFor([&] { return !control->eventsNamed("text").empty(); }));
        // Far more refusals than attempts, so the channel has to give up.
        control->fault(R"({"kind":"refuseUpgrades","count":1000})");
        control->fault(R"({"kind":"reset"})");
        ASSERT_TRUE(waitFor([&] { return disconnections() == 1; }, 30s)) << withTicket;
        EXPECT_EQ(recorder.calls().back(),
                  R"(OnServerDisconnected {"code":10010,"reason":"reconnection fail"})");
        // Five attempts are announced before the channel gives up, with or without a ticket. Other
        // tests choose their number of refusals against this limit.
        EXPECT_EQ(recorder.count(R"(OnServerReconnect {"code":0,"reason":"reconnecting"})"), 5) << withTicket;
        // Giving up also answers the request that was still waiting, so its caller is not left
        // without a result.
        EXPECT_EQ(pending.failures, 1);
        EXPECT_EQ(pending.code, 3006);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(disconnections(), 1);
        TearDown();
        recorder.clear();
    }
}

TEST_F(ConferenceSignaling, ARefusedReloginEndsTheConnection)
{
    join();
    // No count is given, so a repeated relogin would be refused as well.
    control->ack("relogin", R"({"kind":"errorObject","reason":"expired","code":1})");
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return disconnections() == 1; }));
    // The observers get the server's own error first. The end that follows carries the channel's
    // code and reason instead, and it is the last call.
    EXPECT_EQ(recorder.count(R"(OnRelogin - {"code":1,"reason":"expired"})"), 1);
    EXPECT_EQ(recorder.calls().back(), R"(OnServerDisconnected {"code":10010,"reason":"relogin fail"})");
}

TEST_F(ConferenceSignaling, AnUnreachableServerFailsTheJoinOnce)
{
    control->fault(R"({"kind":"refuseUpgrades","count":1000})");
    Outcome joined;
    channel->Connect(control->token(), "", joined.okMessage(), joined.fail());
    ASSERT_TRUE(waitFor([&] { return joined.done() == 1; }, 30s));
    // A join that cannot reach the server has its own code and text, unlike the 3006 of a login
    // that was sent but not acknowledged.
    EXPECT_EQ(joined.code, 1000);
    EXPECT_EQ(joined.text, "join failed.");
    // Lifts the refusals and empties the log. A channel that was still trying would now get
    // through, and its login would appear during the pause.
    control->reset();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(joined.done(), 1);
    EXPECT_TRUE(control->eventsNamed("login").empty());
}

TEST_F(ConferenceSignaling, AJoinIsAnsweredOnceWhateverFailsAfterIt)
{
    channel->SetAckTimeout(500ms);
    // The link opens and the login arrives, but no answer comes, so the join fails through the 500
    // ms limit.
    control->ack("login", R"({"kind":"never"})");
    Outcome joined;
    channel->Connect(control->token(), "", joined.okMessage(), joined.fail());
    ASSERT_TRUE(waitFor([&] { return joined.done() == 1; }));
    EXPECT_EQ(joined.code, 3006);
    // The link then fails for good while the join is still armed: no second answer.
    control->fault(R"({"kind":"refuseUpgrades","count":1000})");
    control->fault(R"({"kind":"reset"})");
    // The server logs each refused upgrade under this name. Five of them mean that the channel has
    // used all its attempts, after which it could report a failure once more.
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("(refused upgrade)").size() == 5; }, 30s));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(joined.done(), 1);
}

TEST_F(ConferenceSignaling, RequestsSendTheBodiesTheServerExpects)
{
    join();
    struct Row {
        const char* event;
        // Takes the channel and the outcome as parameters because the table is built before the
        // outcome of its row exists.
        std::function<void(ConferenceSocketSignalingChannel&, Outcome&)> send;
        const char* args;  // the argument list the server received
    };
    // The rows cover what conversion does to odd input. Empty strings are left out as members, and
    // "data" is sent for the operation "mix" on streams but not on subscriptions. Text that is not
    // JSON becomes {}, null elements vanish from arrays, and an empty body sends no argument at
    // all while "null" sends {}.
    const Row rows[] = {
        {"stream-control",
         [](auto& c, auto& o) { c.SendStreamControlMessage("s", "", "av", "mix", o.ok(), o.fail()); },
         R"([{"data":"av","id":"s","operation":"mix"}])"},
        {"stream-control",
         [](auto& c, auto& o) { c.SendStreamControlMessage("s", "t", "av", "other", o.ok(), o.fail()); },
         R"([{"id":"s","operation":"other","trackId":"t"}])"},
        {"subscription-control",
         [](auto& c, auto& o) {
             c.SendSubscriptionControlMessage("s", "", "audio", "mix", o.ok(), o.fail());
         },
         R"([{"id":"s","operation":"mix"}])"},
        {"subscription-control",
         [](auto& c, auto& o) { c.SendSubscriptionUpdateMessage(nullptr, o.ok(), o.fail()); }, "[]"},
        {"getFreeLayouts", [](auto& c, auto& o) { c.GetFreeLayouts("", o.okText(), o.fail()); },
         R"([{"version":"0.0.1"}])"},
        {"blackboardSnap",
         [](auto& c, auto& o) { c.GetBlackboardSnap("snap", "layout", o.okText(), o.fail()); },
         R"([{"layoutId":"layout","snapId":"snap"}])"},
        {"freeLayout", [](auto& c, auto& o) { c.SendFreeLayout("not json", o.ok(), o.fail()); }, "[{}]"},
        {"freeLayout", [](auto& c, auto& o) { c.SendFreeLayout("[1, null, 2]", o.ok(), o.fail()); },
         "[[1,2]]"},
        {"unpublish", [](auto& c, auto& o) { c.SendStreamEvent("unpublish", "p1", o.ok(), o.fail()); },
         R"([{"id":"p1"}])"},
        {"unsubscribe", [](auto& c, auto& o) { c.SendUnsubscribe("s1", o.ok(), o.fail()); },
         R"([{"id":"s1"}])"},
        {"soac", [](auto& c, auto& o) { c.SendSoac(soac("answer"), o.ok(), o.fail()); },
         R"([{"id":"session","signaling":{"type":"answer"}}])"},
        {"conferenceInfo", [](auto& c, auto& o) { c.GetConferenceInfo("me", o.okMessage(), o.fail()); },
         R"([{"id":"me"}])"},
        {"dropParticipant", [](auto& c, auto& o) { c.DropParticipant("oops", o.okMessage(), o.fail()); },
         "[{}]"},
        {"updateParticipant", [](auto& c, auto& o) { c.UpdateParticipant("[1]", o.okMessage(), o.fail()); },
         "[[1]]"},
        {"closeConference", [](auto& c, auto& o) { c.CloseConference(o.okMessage(), o.fail()); }, "[]"},
        {"live-control",
         [](auto& c, auto& o) { c.LiveControl(R"({"operation":"start","x":1})", o.ok(), o.fail()); },
         R"([{"operation":"start","x":1}])"},
        {"custom", [](auto& c, auto& o) { c.SendEvent("custom", "", o.okText(), o.fail()); }, "[]"},
        {"custom", [](auto& c, auto& o) { c.SendEvent("custom", "null", o.okText(), o.fail()); }, "[{}]"},
    };
    for (const auto& row : rows) {
        // Several rows use the same event name, so the log is emptied to keep the count of one
        // exact for each row.
        control->reset();
        Outcome o;
        row.send(*channel, o);
        ASSERT_TRUE(waitFor([&] { return o.done() == 1; })) << row.event << " " << row.args;
        auto sent = control->eventsNamed(row.event);
        ASSERT_EQ(sent.size(), 1u) << row.event << " " << row.args;
        // Compares the whole argument list, so an extra or a missing argument fails as well as a
        // wrong body.
        EXPECT_EQ(sent[0]["args"], zuv::test::parseJson(row.args)) << row.event << " " << row.args;
    }

    // Requests refused before anything is sent.
    control->reset();
    Outcome refused, liveless, bytes;
    channel->UpdateParticipant("null", refused.okMessage(), refused.fail());
    // The refusal arrives inside the call. The other two, a live control without an operation and
    // a message marked as bytes, are expected to call neither callback.
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.text, "updateParticipant() update_participant_message == nullptr.");
    channel->LiveControl(R"({"x":1})", liveless.ok(), liveless.fail());
    channel->SendCustomMessage("m", "", true, bytes.ok(), bytes.fail());
    Outcome marker;
    // Requests reach the server in the order they were made. Once the marker is answered, anything
    // sent before it would be in the log, so a single entry proves that nothing was.
    channel->SendEvent("marker", "{}", marker.okText(), marker.fail());
    ASSERT_TRUE(waitFor([&] { return marker.done() == 1; }));
    const auto events = control->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"].asString(), "marker");
    EXPECT_EQ(liveless.done() + bytes.done(), 0);
}

TEST_F(ConferenceSignaling, PublishAnswersWithTheSessionId)
{
    join();
    auto options = sio::object_message::create();
    Outcome published;
    // The filled stream id decides the event: a local one gives "publish", a remote one
    // "subscribe".
    channel->SendPublishOrSubscribe(options, "local-stream", "", published.okText(), published.fail());
    ASSERT_TRUE(waitFor([&] { return published.done() == 1; }));
    EXPECT_EQ(published.successes, 1);
    // The text is the id that the server gave the session, 12 characters long.
    EXPECT_EQ(published.text.size(), 12u);
    control->ack("subscribe", R"({"kind":"error","text":"no such stream"})", 1);
    Outcome subscribed;
    channel->SendPublishOrSubscribe(options, "", "remote", subscribed.okText(), subscribed.fail());
    ASSERT_TRUE(waitFor([&] { return subscribed.done() == 1; }));
    // The same kind of error reply gives 3003 for a custom event but 3004 here.
    EXPECT_EQ(subscribed.code, 3004);
    EXPECT_EQ(subscribed.text, "no such stream");
}

TEST_F(ConferenceSignaling, AfterReloginOnlyRequestsOfTheNewLinkAreResent)
{
    join();
    // A count of 2 covers the offer and the answer, which share the event "soac". What is left
    // over for the other two is cleared by the reset below.
    for (const char* event : {"soac", "publish", "text"}) control->ack(event, R"({"kind":"never"})", 2);
    Outcome offer, answer, publish, text;
    channel->SendSoac(soac("offer"), offer.ok(), offer.fail());
    channel->SendSoac(soac("answer"), answer.ok(), answer.fail());
    channel->SendPublishOrSubscribe(sio::object_message::create(), "local", "", publish.okText(),
                                    publish.fail());
    channel->SendCustomMessage("t", "", false, text.ok(), text.fail());
    // The text was made last, so its arrival means that the three requests before it have arrived
    // too.
    ASSERT_TRUE(waitFor([&] { return control->eventsNamed("text").size() == 1; }));
    // Empties the log, so that only what is sent again is counted, and removes the policies, so
    // that it gets answered this time.
    control->reset();
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return answer.done() == 1 && text.done() == 1; }));
    EXPECT_EQ(answer.successes + text.successes, 2);
    std::vector<std::string> resent;
    // Leaves out the relogin and the server's own entries, whose names start with a parenthesis,
    // such as "(disconnect)".
    for (const auto& e : control->events())
        if (e["event"].asString() != "relogin" && e["event"].asString()[0] != '(')
            resent.push_back(e["event"].asString());
    EXPECT_EQ(resent, (std::vector<std::string>{"soac", "text"}));
    EXPECT_EQ(control->eventsNamed("soac")[0]["args"][0]["signaling"]["type"].asString(), "answer");
    // The offer and the publish belonged to the old link. They are not sent again, and neither has
    // been answered by the time the resent requests are.
    EXPECT_EQ(offer.done() + publish.done(), 0);
}

TEST_F(ConferenceSignaling, ANewTicketReplacesTheRefreshOfTheOldOne)
{
    control->settings(R"({"ticketLifetimeMs":2000})");
    join();
    // The loss comes right after the login, while the timer for the login's ticket is still
    // running.
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return recorder.count("OnRelogin") == 1; }));
    // Starts the count at the relogin's ticket and leaves out any refresh made before it.
    control->post("/conference/events-clear", "{}");
    const auto relogin = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return !control->eventsNamed("refreshReconnectionTicket").empty(); }));
    // Sleeps for the rest of a 2 s window that began at the relogin. If waiting has already used
    // it up, the negative duration returns at once.
    std::this_thread::sleep_for(2000ms - (std::chrono::steady_clock::now() - relogin));
    // One chain, one refresh per 600 ms at most; the login ticket's timer would double it.
    const auto refreshes = control->eventsNamed("refreshReconnectionTicket").size();
    // A chain with 600 ms steps fits three refreshes into 2000 ms, at 600, 1200 and 1800, and one
    // more is allowed for timing. Two chains would make about six.
    EXPECT_GE(refreshes, 1u);
    EXPECT_LE(refreshes, 4u);
}

TEST_F(ConferenceSignaling, ServerEventsReachTheObserver)
{
    join();
    recorder.clear();
    struct Row {
        const char* event;
        const char* args;
        const char* call;  // expected last observer call; "" for a dropped event
    };
    // Notable rows: an update's data is moved under "event", a remove keeps only the id, and a
    // text without a recipient is reported as sent to "me". A reason that is not a string turns
    // into an empty one. An id or data of the wrong type makes the whole event be dropped.
    const Row rows[] = {
        {"stream", R"([{"status":"add","id":"s1","data":{"id":"s1"}}])", R"(OnStreamAdded {"id":"s1"})"},
        {"stream", R"([{"status":"update","id":"s1"}])", R"(OnStreamUpdated {"id":"s1"})"},
        {"stream", R"([{"status":"update","id":"s1","data":{"f":1}}])",
         R"(OnStreamUpdated {"event":{"f":1},"id":"s1"})"},
        {"stream", R"([{"status":"remove","id":"s1","data":{"x":1}}])", R"(OnStreamRemoved {"id":"s1"})"},
        {"stream", R"([{"status":"add","id":5,"data":{}}])", ""},
        {"text", R"([{"from":"F","message":"M"}])", "OnCustomMessage F|M|me"},
        {"participant", R"([{"action":"join","data":{"id":"u2"}}])", R"(OnUserJoined {"id":"u2"})"},
        {"participant", R"([{"action":"leave","data":"u2"}])", R"(OnUserLeft "u2")"},
        {"participant", R"([{"action":"leave","data":{"id":"u2"}}])", ""},
        {"participant", R"([{"action":"update","data":{"id":"u2"}}])", R"(OnUserUpdated {"id":"u2"})"},
        {"progress", R"([{"status":"soac","id":"x"}])", R"(OnSignalingMessage {"id":"x","status":"soac"})"},
        {"connection_failed", R"([{"streamId":"s"}])", R"(OnStreamError {"streamId":"s"})"},
        {"conference", R"([{"action":"update","data":{"title":"T"}}])",
         R"(OnConferenceUpdate {"title":"T"})"},
        {"conference", R"([{"action":"other","data":{}}])", ""},
        {"request", R"([{"action":"openDevice","data":{"track":"audio"}}])",
         R"(OnRequestOpenDevice {"track":"audio"})"},
        {"controlled", R"([{"operation":"mute","data":{"track":"video"}}])",
         R"(OnControlledMute {"track":"video"})"},
        {"message", R"([{"t":"record","data":{"id":"r","status":"add","data":{"id":"r"}}}])",
         R"(OnRecordAdded {"id":"r"})"},
        {"message", R"([{"t":"record","data":{"id":"r","status":"remove"}}])",
         R"(OnRecordRemoved {"id":"r","status":"remove"})"},
        {"message", R"([{"t":"freeLayout","data":{"a":1}}])", "OnFreeLayout {\n\t\"a\" : 1\n}\n"},
        {"message", R"([{"t":"whiteboardStreams","data":{"streamIds":["a","b"]}}])",
         "OnWhiteboardStreams [\n\t\"a\",\n\t\"b\"\n]\n"},
        {"message", R"([{"t":"whiteboardStreams","data":{"streamIds":3}}])", "OnWhiteboardStreams []\n"},
        {"message", R"([{"t":"groupInvited","data":{"g":1}}])", R"(OnGroupMessage groupInvited {"g":1})"},
        {"message", R"([{"t":"myGroupInvited","data":{"g":1}}])", ""},
        // Only kinds that begin with "group" are group messages.
        {"message", R"([{"t":"breakout_groupDelayed","data":{"g":1}}])", ""},
        {"message", R"([{"t":"Group","data":{"g":1}}])", ""},
        {"message", R"([{"t":"group","data":{"g":1}}])", R"(OnGroupMessage group {"g":1})"},
        {"message", R"([{"t":"groupStarted","data":"x"}])", ""},
        {"message", R"([{"t":"groupTimeUp","data":{}}])", "OnGroupMessage groupTimeUp {}"},
        {"message", R"([{"t":"resource","data":{"r":1}}])", R"(OnResourceUpdated {"r":1})"},
        {"live", R"([{"sourceid":"s","liveid":"l","status":"ready","reason":5}])", "OnLiveEvent s|l|ready|"},
        {"p2p", R"([{}])", ""},
    };
    for (const auto& row : rows) {
        const std::size_t before = recorder.calls().size();
        control->push(row.event, row.args);
        // A marker event shows that everything pushed before it was handled.
        control->push("text", R"([{"from":"marker","message":"m","to":"t"}])");
        ASSERT_TRUE(waitFor([&] {
            // The count is tested first because back() on an empty list is undefined. The marker
            // must also be the last call, so no row is judged while events are still being
            // handled.
            return recorder.count("OnCustomMessage marker") > 0 &&
                   recorder.calls().back() == "OnCustomMessage marker|m|t";
        }));
        auto calls = recorder.calls();
        const std::size_t added = calls.size() - before;
        // A dropped event leaves the marker as the only new call. Otherwise there must be exactly
        // two, with the expected one before the marker; ASSERT protects the index below.
        if (*row.call == 0) {
            EXPECT_EQ(added, 1u) << row.event << " " << row.args;
        } else {
            ASSERT_EQ(added, 2u) << row.event << " " << row.args;
            EXPECT_EQ(calls[calls.size() - 2], row.call) << row.event << " " << row.args;
        }
        // Without this, the marker of the last row would end the next row's wait at once.
        recorder.clear();
    }
}

TEST_F(ConferenceSignaling, ServerExceptionLogsInAgain)
{
    join();
    recorder.clear();
    control->push("serverException", "[]");
    // This event alone makes the channel log in again with its ticket, without a reset of the link
    // by the test.
    ASSERT_TRUE(waitFor([&] { return recorder.count("OnRelogin result") == 1; }));
    EXPECT_EQ(control->eventsNamed("relogin").size(), 1u);
}

TEST_F(ConferenceSignaling, DropEndsTheSessionAndIsReportedOnce)
{
    join();
    control->push("drop", R"([{"reason":"kicked","code":4}])");
    ASSERT_TRUE(waitFor([&] { return disconnections() == 1; }));
    // The server's code and reason reach the observers unchanged, unlike an end that the channel
    // words itself with 10010.
    EXPECT_EQ(recorder.calls().back(), R"(OnServerDisconnected {"code":4,"reason":"kicked"})");
    // The report alone is not enough: the link has to be closed as well, which the server logs
    // under this name.
    ASSERT_TRUE(waitFor([&] { return !control->eventsNamed("(disconnect)").empty(); })) << "link left open";
    // Time for the closing link to cause a second report or a relogin. Neither may happen, since a
    // dropped session must not be restored.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(disconnections(), 1);
    EXPECT_TRUE(control->eventsNamed("relogin").empty());
}

// A body the observers cannot read as an end (no reason and code) still reaches them, and the
// close that follows reports the end in the channel's words: the session never seems to go on.
TEST_F(ConferenceSignaling, ADropWithoutReasonOrCodeStillEndsTheSession)
{
    join();
    control->push("drop", R"([{"why":"kicked"}])");
    ASSERT_TRUE(waitFor([&] { return disconnections() == 2; })) << "the end was not reported";
    std::vector<std::string> ends;
    for (const auto& call : recorder.calls())
        if (call.rfind("OnServerDisconnected", 0) == 0) ends.push_back(call);
    // The order matters too: the server's body comes first and is passed on as it was, and the
    // channel's own report follows when the link closes.
    EXPECT_EQ(ends, (std::vector<std::string>{R"(OnServerDisconnected {"why":"kicked"})",
                                              R"(OnServerDisconnected {"code":10010,"reason":"no reason"})"}));
    std::this_thread::sleep_for(300ms);
    // After the second report nothing more may come, and no attempt to restore the session.
    EXPECT_EQ(disconnections(), 2);
    EXPECT_TRUE(control->eventsNamed("relogin").empty());
}

}  // namespace
