// The conference client over a scripted signaling channel in virtual time: the login watchdog
// and its attempts, disconnection and relogin reports, the signaling-observer handlers and
// what they tell the observers, and release from the client's own queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "ConferenceClientLog.h"
#include "FakePeerConnection.h"
#include "platform/dispatch/Clock.h"
#include "platform/webrtc/MediaSource.h"
#include "rtc/audio/speech_excite/SpeechExcitation.h"
#include "rtc/audio/speech_excite/SpeechExcitationInfo.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/conference/ConferenceClient.h"
#include "rtc/sdk/conference/SignalingMessageConversion.h"
#include "rtc/sioclient/sio_json.h"

namespace {

using namespace std::chrono_literals;
using namespace zuv::rtc::conference;
using zuv::rtc::base::Exception;
using zuv::rtc::conference::test::Log;

// A text that does not parse marks the test as failed and prints itself, but the function still
// returns, so the test goes on with whatever the parser left in m. The text may be any JSON value:
// OnUserLeft, for example, is given a plain string.
sio::message::ptr msg(const std::string& text)
{
    sio::message::ptr m;
    EXPECT_TRUE(sio::json::parse(text, m)) << text;
    return m;
}

// Keeps what the client asks; the test answers.
class ScriptedChannel : public ConferenceSocketSignalingChannel {
public:
    // Answers nothing by itself. The token and both callbacks are stored at the same index, one
    // per attempt, so a test decides when a login ends and how, and can even answer an old attempt
    // after a newer one has begun, as login_failure[0] does in the test with two joins.
    void Connect(const std::string& token, const std::string&, MessageCallback on_success,
                 FailureCallback on_failure) override
    {
        std::lock_guard lock(mutex);
        tokens.push_back(token);
        login_success.push_back(std::move(on_success));
        login_failure.push_back(std::move(on_failure));
    }
    // Only counts. The callback is dropped, so nothing in the client may depend on its being
    // called here.
    void ForceDisconnect(SuccessCallback) override { ++force_disconnects; }
    // The one connection request that is answered at once, on the calling thread, which lets Leave
    // finish without help from the test.
    void Disconnect(SuccessCallback on_success, FailureCallback) override
    {
        ++disconnects;
        if (on_success) on_success();
    }
    // The test answers each publish with the next session id "pub-N"; offers go nowhere.
    void SendPublishOrSubscribe(sio::message::ptr, const std::string&, const std::string&,
                                TextCallback on_success, FailureCallback) override
    {
        std::lock_guard lock(mutex);
        // Publications and subscriptions share this list, as both go out through the same request.
        // An empty list therefore proves that the server was asked for no session of either kind.
        publish_answers.push_back(std::move(on_success));
    }
    // Answers the newest request, so at least one must have been sent: back on an empty vector is
    // undefined. The counter belongs to the channel, so a test that makes a new channel starts
    // again at "pub-1", and subscriptions take their ids from the same row of numbers.
    std::string answerPublish()
    {
        TextCallback answer;
        {
            std::lock_guard lock(mutex);
            // The callback is copied under the lock and called after it. Called inside, it would
            // deadlock as soon as the client sent something from it, since the sending methods
            // lock the same mutex. The copy also leaves the list as it was.
            answer = publish_answers.back();
        }
        const std::string id = "pub-" + std::to_string(++sessions);
        answer(id);
        return id;
    }
    std::vector<TextCallback> publish_answers;
    void SendSoac(sio::message::ptr, SuccessCallback, FailureCallback) override {}
    // Keeps events such as "unpublish pub-1" and calls neither callback, so whatever a test then
    // sees finished did not wait for the server's answer.
    void SendStreamEvent(const std::string& event, const std::string& id, SuccessCallback,
                         FailureCallback) override
    {
        std::lock_guard lock(mutex);
        stream_events.push_back(event + " " + id);
    }
    std::vector<std::string> stream_events;
    void GetConferenceInfo(const std::string& id, MessageCallback on_success, FailureCallback) override
    {
        std::lock_guard lock(mutex);
        info_requests.push_back(id);
        // The answer is held back until the test gives one, which leaves time to change the model,
        // or to empty the log, between the request and its reply.
        info_answers.push_back(std::move(on_success));
    }
    std::vector<MessageCallback> info_answers;
    void SendCustomMessage(const std::string& message, const std::string& receiver, bool,
                           SuccessCallback on_success, FailureCallback) override
    {
        {
            std::lock_guard lock(mutex);
            sent.push_back(receiver + ":" + message);
        }
        // Success is reported at once but outside the lock, so the callback may send again without
        // blocking on the mutex.
        if (on_success) on_success();
    }

    // Stream controls as "session|track|kind|operation"; the other requests as they were sent.
    void SendStreamControlMessage(const std::string& id, const std::string& track_id, const std::string& data,
                                  const std::string& operation, SuccessCallback, FailureCallback) override
    {
        std::lock_guard lock(mutex);
        // An empty track id stays visible between its bars, as in "pub-1||audio|pause".
        controls.push_back(id + "|" + track_id + "|" + data + "|" + operation);
    }
    void SendSubscriptionUpdateMessage(sio::message::ptr update, SuccessCallback, FailureCallback) override
    {
        std::lock_guard lock(mutex);
        // Kept as a JSON value so that tests can index single fields and compare without regard to
        // the order of keys.
        updates.push_back(SioMessageToJsonValue(update));
    }
    void StreamControl(const std::string& json, SuccessCallback, FailureCallback) override
    {
        std::lock_guard lock(mutex);
        requests.push_back("stream-control " + json);
    }
    void LiveControl(const std::string& json, SuccessCallback on_success, FailureCallback on_failure) override
    {
        std::lock_guard lock(mutex);
        requests.push_back("live-control " + json);
        // Both callbacks are kept as a pair, since the test chooses per request whether it
        // succeeds or is refused.
        live_answers.emplace_back(std::move(on_success), std::move(on_failure));
    }
    void SendUpdateSubscribeInfo(sio::message::ptr info, TextCallback, FailureCallback) override
    {
        std::lock_guard lock(mutex);
        // Goes into the same list as the subscription updates, so a test that looks at one kind
        // clears the list first.
        updates.push_back(SioMessageToJsonValue(info));
    }
    std::vector<std::string> controls, requests;
    std::vector<Json::Value> updates;
    std::vector<std::pair<SuccessCallback, FailureCallback>> live_answers;

    // Guards the vectors, which the client may fill on its own threads. It is not recursive, so no
    // callback is called while it is held. The three counters below are atomic instead and are
    // changed without it.
    std::mutex mutex;
    std::vector<std::string> tokens, info_requests, sent;
    std::vector<MessageCallback> login_success;
    std::vector<FailureCallback> login_failure;
    std::atomic<int> force_disconnects{0}, disconnects{0}, sessions{0};
};

// The room that most tests start from: the local participant "me", a guest "p2", one server
// recording "rec" and one forwarded stream "s1" of p2 with active audio and no video. Several
// tests make other replies by searching for pieces of this text and replacing them, so a change in
// its spelling, or in the order of its keys, must be repeated in their search strings.
const char* kLoginReply =
    R"({"id":"me","user":"u1","role":"presenter","permission":{"publish":{"audio":true,"video":true},)"
    R"("subscribe":{"audio":true,"video":true}},"room":{"id":"r","confId":"c","owner":"me","audioMuted":false,)"
    R"("allowUnmuteBySelf":true,"recordPermission":"all","participants":[{"id":"me","user":"u1","role":"presenter"},)"
    R"({"id":"p2","user":"u2","role":"guest"}],"records":[{"id":"rec","info":{"type":"server"}}],)"
    R"("streams":[{"id":"s1","type":"forward","info":{"owner":"p2"},"media":{"audio":{"status":"active",)"
    R"("format":{"codec":"opus"}}}}]}})";

class ConferenceClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        channel = std::make_shared<ScriptedChannel>();
        // The clock is the manual one, so the client's timers become due only when a test advances
        // it.
        client = ConferenceClient::Create({}, channel, &clock);
        client->AddObserver(log);
    }
    void TearDown() override
    {
        // The log is a member of the fixture and must leave the client before it is destroyed. The
        // client is null when a test has already released or moved it away.
        if (client) client->RemoveObserver(log);
        client.reset();
    }
    // Runs what the event queue holds so far.
    void drain()
    {
        // Returns when the tasks queued before it have run. A task that these tasks post comes
        // behind the empty one and is not waited for, which is why some tests drain two or three
        // times. The queue is null after ClearEventQueueTask, and then there is nothing to do.
        if (auto q = client->EventQueue()) q->postSync([] {});
    }
    // Waits until what the due delayed tasks started has run: the condition is read on the
    // event queue itself, so it sees what the queue's tasks wrote.
    bool settle(const std::function<bool()>& condition)
    {
        // This limit is real time, unlike the client's timers: advancing the virtual clock only
        // makes a task due, and the thread that runs it needs a moment of its own. Sixty seconds
        // is only the bound for a failing test; a met condition returns at once.
        const auto end = std::chrono::steady_clock::now() + 60s;
        // The condition is read at least once before the deadline counts, so one that already
        // holds never fails on a slow machine.
        do {
            bool ok = false;
            client->EventQueue()->postSync([&] { ok = condition(); });
            if (ok) return true;
            std::this_thread::sleep_for(2ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    // Counts the outcomes instead of keeping a flag, so a callback that ran twice shows. The
    // numbers are atomic because the callbacks run on the client's threads while the test reads
    // them.
    struct JoinOutcome {
        std::atomic<int> successes{0}, failures{0};
        std::atomic<int> code{0};
        std::shared_ptr<ConferenceInfo> info;
    };
    void join(JoinOutcome& out, const std::string& token = "e30=")
    {
        // Both callbacks keep a reference to out, which must therefore live for as long as the
        // client can still call either of them.
        client->Join(
            token, "{}",
            [&out](std::shared_ptr<ConferenceInfo> i) {
                // Stored before the counter goes up, so a test that sees a success also finds the
                // room.
                out.info = i;
                ++out.successes;
            },
            [&out](std::unique_ptr<Exception> e) {
                out.code = e->Type();
                ++out.failures;
            });
    }
    // Joins and answers with the standard room. The assertion ends only this helper, not the test
    // that called it. The log is emptied at the end, so the lines a test compares afterwards are
    // its own.
    void loggedIn()
    {
        JoinOutcome out;
        join(out);
        channel->login_success.back()(msg(kLoginReply));
        drain();
        ASSERT_EQ(out.successes, 1);
        log.take();
    }
    // A client of its own, logged in, for each case of a table.
    void freshLoggedIn()
    {
        // The log is shared by the old and the new client, so it leaves the old one before that
        // one is replaced. With the new channel the session numbers begin again at "pub-1"; the
        // virtual clock is kept and simply runs on.
        client->RemoveObserver(log);
        channel = std::make_shared<ScriptedChannel>();
        client = ConferenceClient::Create({}, channel, &clock);
        client->AddObserver(log);
        loggedIn();
    }
    // The room read again with this reply: what the observers heard, sorted.
    std::vector<std::string> readAgain(const std::string& reply)
    {
        // No callbacks are given, because here only the notifications matter. The lines are
        // sorted, so a case does not fix the order in which the notices go out, and the expected
        // lists must be written in sorted order: "joined p3", "left p2", "update {}".
        client->GetConferenceInfo(nullptr, nullptr);
        channel->info_answers.back()(msg(reply));
        drain();
        auto lines = log.take();
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Outlives every test: a client may go last on an engine thread, and its queue with it.
    static zuv::platform::ManualClock& virtualClock()
    {
        // Made once and never deleted. Its time is not set back between tests, so a test may rely
        // only on how far it advances the clock, not on the time it shows.
        static auto* clock = new zuv::platform::ManualClock;
        return *clock;
    }
    zuv::platform::ManualClock& clock = virtualClock();
    std::shared_ptr<ScriptedChannel> channel;
    std::shared_ptr<ConferenceClient> client;
    Log log;
};

// The token passes unchanged when it is encoded already, is encoded when it is plain JSON, and
// stays empty when empty. The first two therefore reach the channel as the same text. None of the
// three joins is answered, and each still reaches the channel.
TEST_F(ConferenceClientTest, TokensAreBase64EncodedOnlyWhenTheyAreNot)
{
    JoinOutcome a, b, c;
    join(a, "eyJhIjoxfQ==");
    join(b, R"({"a":1})");
    join(c, "");
    EXPECT_EQ(channel->tokens, (std::vector<std::string>{"eyJhIjoxfQ==", "eyJhIjoxfQ==", ""}));
}

// Covers a login that is just in time. It succeeds at 19 s, and the advance to 21 s then passes
// the limit of 20 s, where the watchdog must find the login done: no failure is reported and the
// channel is not forced to disconnect.
TEST_F(ConferenceClientTest, LoginWatchdogFailsAfterTwentySecondsOnly)
{
    JoinOutcome late;
    join(late);
    clock.advance(19s);
    drain();
    channel->login_success.back()(msg(kLoginReply));
    clock.advance(2s);
    drain();
    EXPECT_EQ(late.successes, 1);
    EXPECT_EQ(late.failures, 0);
    EXPECT_EQ(channel->force_disconnects, 0);
    EXPECT_TRUE(client->IsConnected());
    ASSERT_TRUE(late.info);
    EXPECT_EQ(late.info->Settings().id, "r");
    EXPECT_EQ(late.info->Participants().size(), 2u);
    EXPECT_EQ(late.info->RemoteStreams().size(), 1u);
    EXPECT_TRUE(late.info->IsCloudRecording());
    EXPECT_TRUE(log.take().empty());  // a join's room raises no notification

    // A join while connected is refused by the client itself with 3001. The token count stays at
    // 1, which shows that the channel was not asked.
    JoinOutcome again;
    join(again);
    drain();
    EXPECT_EQ(again.failures, 1);
    EXPECT_EQ(again.code, 3001);
    EXPECT_EQ(channel->tokens.size(), 1u);
}

// The watchdog and the channel race for the same attempt, and the watchdog wins here. At exactly
// 20 s the join fails with 3009 and the channel is forced to disconnect.
TEST_F(ConferenceClientTest, ALoginThatTimedOutCannotConnectTheClientLater)
{
    JoinOutcome out;
    join(out);
    clock.advance(20s);
    EXPECT_TRUE(settle([&] { return out.failures == 1; }));
    EXPECT_EQ(out.code, 3009);
    EXPECT_EQ(channel->force_disconnects, 1);
    // The channel's login completes after all: the caller was told it failed, so it stays failed.
    channel->login_success.back()(msg(kLoginReply));
    drain();
    EXPECT_EQ(out.successes, 0);
    EXPECT_FALSE(client->IsConnected());
    // The late success opened a connection nobody waits for any more, so the client closes it
    // again: the count goes from 1 to 2. Without this the server would keep a participant whose
    // application believes the join failed.
    EXPECT_EQ(channel->force_disconnects, 2);
    // And a fresh join still works.
    JoinOutcome next;
    join(next);
    channel->login_success.back()(msg(kLoginReply));
    drain();
    EXPECT_EQ(next.successes, 1);
}

// Once the channel has reported the failure, the attempt is over. The watchdog that comes due at
// 21 s adds no second failure and forces no disconnect, and a success for the same attempt does
// not connect the client.
TEST_F(ConferenceClientTest, ALoginFailureIsReportedOnceAndItsWatchdogOnlyLogs)
{
    JoinOutcome out;
    join(out);
    channel->login_failure.back()(std::make_unique<Exception>(3003, "Received error message from server."));
    drain();
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.code, 3003);
    clock.advance(21s);
    drain();
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(channel->force_disconnects, 0);
    channel->login_success.back()(msg(kLoginReply));
    drain();
    EXPECT_FALSE(client->IsConnected());
}

// The second join takes the place of the first, whose callbacks then never run. The answer to the
// old attempt is reported to nobody. When 20 s have passed for both, only the second hears 3009
// and the channel is forced to disconnect once, not once per join.
TEST_F(ConferenceClientTest, TwoJoinsReportOnceToTheSecond)
{
    JoinOutcome first, second;
    join(first);
    join(second);
    channel->login_failure[0](std::make_unique<Exception>(3003, "old"));
    drain();
    clock.advance(20s);
    EXPECT_TRUE(settle([&] { return second.failures == 1; }));
    EXPECT_EQ(first.failures + first.successes, 0);
    EXPECT_EQ(second.failures, 1);
    EXPECT_EQ(second.code, 3009);
    EXPECT_EQ(channel->force_disconnects, 1);
}

// Walks through the reports in the order a connection sees them: before a login, while
// reconnecting, and at the final loss.
TEST_F(ConferenceClientTest, DisconnectionReportsAreHonestBeforeAndAfterLogin)
{
    client->OnServerDisconnected(msg(R"({"reason":"reconnection fail","code":10010})"));
    // A report without a code is dropped, which is why only the first of the two appears in the
    // log.
    client->OnServerDisconnected(msg(R"({"reason":"no code"})"));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"disconnected 10010 reconnection fail"}));
    loggedIn();
    // The state follows the exact text: "Reconnecting" with a capital is passed on to the
    // observers but does not mark the client as reconnecting, while "reconnecting" does both.
    client->OnServerReconnect(msg(R"({"reason":"Reconnecting","code":0})"));
    EXPECT_FALSE(client->IsReconnecting());
    client->OnServerReconnect(msg(R"({"reason":"reconnecting","code":0})"));
    EXPECT_TRUE(client->IsReconnecting());
    // Missing fields count as code 0 and an empty reason, and the notice still goes out.
    client->OnServerReconnect(msg(R"({})"));
    // The final loss clears both states at once, so a client is not left reconnecting after it was
    // told that the connection is gone.
    client->OnServerDisconnected(msg(R"({"reason":"no reason","code":10010})"));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(client->IsReconnecting());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"reconnect 0 Reconnecting", "reconnect 0 reconnecting",
                                                    "reconnect 0 ", "disconnected 10010 no reason"}));
    int failures = 0;
    // Only failures with code 3001 add to the count, so the 1 checks the number of calls and their
    // code together. The disconnection has already ended the conference, and so there is nothing
    // to leave.
    client->Leave(nullptr, [&](std::unique_ptr<Exception> e) { failures += e->Type() == 3001; });
    drain();
    EXPECT_EQ(failures, 1);
}

// The first argument of OnRelogin is the new ticket and the second the error. With an error the
// client only passes it on: it asks for no room information and keeps reconnecting until the
// disconnection report ends it.
TEST_F(ConferenceClientTest, ARefusedReloginResumesNothing)
{
    loggedIn();
    client->OnServerReconnect(msg(R"({"reason":"reconnecting","code":0})"));
    client->OnRelogin(nullptr, msg(R"({"reason":"bad ticket","code":4})"));
    EXPECT_TRUE(channel->info_requests.empty());
    EXPECT_TRUE(client->IsReconnecting());
    client->OnServerDisconnected(msg(R"({"reason":"relogin fail","code":10010})"));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"reconnect 0 reconnecting",
                                                    R"(relogin {"code":4,"reason":"bad ticket"})",
                                                    "disconnected 10010 relogin fail"}));

    // An accepted one resumes and asks for the room of the local participant.
    client->OnServerReconnect(msg(R"({"reason":"reconnecting","code":0})"));
    client->OnRelogin(sio::string_message::create("ticket"), nullptr);
    EXPECT_TRUE(client->IsConnected());
    EXPECT_FALSE(client->IsReconnecting());
    // The request names "me", the participant id from the login, which the client still has after
    // the disconnection before.
    EXPECT_EQ(channel->info_requests, (std::vector<std::string>{"me"}));
}

// Runs one notice after another against a single client, each with the lines it must cause. The
// rows build on one another: p3 joins, is described again, and only then leaves; s2 is added,
// repeated and removed; the pad record is made and then changed. Moving or dropping a row changes
// what the later ones, and the checks after the loop, find.
TEST_F(ConferenceClientTest, SignalingHandlersUpdateTheRoomAndTellTheObservers)
{
    loggedIn();
    struct Case {
        std::function<void(ConferenceClient&)> call;
        std::vector<std::string> lines;
    } cases[] = {
        {[](ConferenceClient& c) { c.OnUserJoined(msg(R"({"id":"p3","user":"u3","role":"guest"})")); },
         {"joined p3"}},
        {[](ConferenceClient& c) {
             // The nickname is taken into the known participant, without a second "joined" line.
             c.OnUserJoined(msg(R"({"id":"p3","user":"u3","role":"guest","nickname":"N"})"));
         },
         {}},  // a known id is an update
        {[](ConferenceClient& c) { c.OnUserJoined(msg(R"({"id":"p4"})")); }, {}},
        {[](ConferenceClient& c) { c.OnUserUpdated(msg(R"({"id":"p3","role":"host"})")); }, {}},
        {[](ConferenceClient& c) { c.OnUserLeft(msg(R"("p3")")); }, {"left p3"}},
        {[](ConferenceClient& c) { c.OnUserLeft(msg(R"({"id":"p2"})")); }, {}},
        {[](ConferenceClient& c) {
             // The owner makes this forwarded stream acceptable: the row with the id "bad" lacks
             // one and is refused without a line.
             c.OnStreamAdded(msg(R"({"id":"s2","type":"forward","info":{"owner":"p2"},"media":{}})"));
         },
         {"stream+ s2"}},
        {[](ConferenceClient& c) {
             // A mixed stream is accepted without an owner, since it belongs to no single
             // participant.
             c.OnStreamAdded(
                 msg(R"({"id":"m","type":"mixed","media":{"audio":{"format":{"codec":"opus"}}}})"));
         },
         {"mixed+ m"}},
        {[](ConferenceClient& c) {
             c.OnStreamAdded(msg(R"({"id":"s2","type":"forward","info":{"owner":"p2"},"media":{}})"));
         },
         {}},
        {[](ConferenceClient& c) { c.OnStreamAdded(msg(R"({"id":"bad","type":"forward","media":{}})")); },
         {}},
        {[](ConferenceClient& c) {
             // Changes only the state of s1, with no conference notice; the change shows after the
             // loop, where the stream reports its audio as muted.
             c.OnStreamUpdated(msg(R"({"id":"s1","event":{"field":"audio.status","value":"inactive"}})"));
         },
         {}},
        {[](ConferenceClient& c) { c.OnStreamRemoved(msg(R"({"id":"nope"})")); }, {}},
        {[](ConferenceClient& c) { c.OnStreamRemoved(msg(R"({"id":"s2"})")); }, {"stream- s2"}},
        {[](ConferenceClient& c) { c.OnStreamError(msg(R"({"streamId":"s1"})")); }, {}},
        {[](ConferenceClient& c) { c.OnServerReconnect(msg(R"({"reason":"connected","code":1})")); },
         {"reconnect 1 connected"}},
        {[](ConferenceClient& c) { c.OnCustomMessage("p2", "hi", "all"); }, {"text hi|p2|all"}},
        {[](ConferenceClient& c) { c.OnConferenceUpdate(msg(R"({"lock":true})")); },
         {R"(update {"lock":true})"}},
        {[](ConferenceClient& c) { c.OnRequestOpenDevice(msg(R"({"track":"audio","from":"p2"})")); },
         {R"(openDevice {"from":"p2","track":"audio"})"}},
        {[](ConferenceClient& c) { c.OnControlledMute(msg(R"({"track":"video","from":"p2"})")); },
         {R"(mute {"from":"p2","track":"video"})"}},
        {[](ConferenceClient& c) { c.OnRecordAdded(msg(R"({"id":"rec2","info":{"type":"local"}})")); },
         {"record+ rec2 local"}},
        {[](ConferenceClient& c) { c.OnRecordAdded(msg(R"({"id":"rec3"})")); }, {}},
        {[](ConferenceClient& c) { c.OnRecordRemoved(msg(R"({"id":"rec2","reason":"done"})")); },
         {"record- rec2 done"}},
        {[](ConferenceClient& c) { c.OnRecordRemoved(msg(R"({"id":"rec9"})")); }, {}},
        {[](ConferenceClient& c) { c.OnFreeLayout(R"({"l":1})"); }, {R"(freeLayout {"l":1})"}},
        {[](ConferenceClient& c) { c.OnBlackboardSnap(R"({"s":1})"); }, {R"(snap {"s":1})"}},
        {[](ConferenceClient& c) { c.OnLiveEvent("src", "live", "ready", ""); }, {"live src|live|ready|"}},
        {[](ConferenceClient& c) { c.OnLogCommand("{}"); }, {"log {}"}},
        {[](ConferenceClient& c) { c.OnLink("{}"); }, {"link {}"}},
        {[](ConferenceClient& c) { c.OnUnLink("{}"); }, {"unlink {}"}},
        {[](ConferenceClient& c) { c.OnWhiteboardStreams(R"(["w1","w2"])"); }, {R"(whiteboard ["w1","w2"])"}},
        {[](ConferenceClient& c) { c.OnResetChatroom("{}"); }, {"reset {}"}},
        {[](ConferenceClient& c) { c.OnNetworkStatus(R"({"p2":3,"me":1,"x":"bad"})"); },
         {"network me=1 p2=3 x=0"}},
        {[](ConferenceClient& c) { c.OnLinkStatus("{}"); }, {"linkStatus {}"}},
        {[](ConferenceClient& c) { c.OnBanLive("{}"); }, {"banLive {}"}},
        {[](ConferenceClient& c) { c.OnResourceUpdated(msg(R"({"id":"res"})")); }, {}},
        {[](ConferenceClient& c) { c.OnResourceUpdated(msg(R"({"category":"pad","item":{"no":""}})")); }, {}},
        {[](ConferenceClient& c) {
             // The first notice for this number makes the record, so the three fields it sets are
             // listed as changed.
             c.OnResourceUpdated(
                 msg(R"({"category":"pad","item":{"no":"1","status":"assigned","userId":"p2"}})"));
         },
         {"resource pad/1 no status userId"}},
        {[](ConferenceClient& c) {
             // The same notice again still reaches the observers, but with an empty list of
             // changes.
             c.OnResourceUpdated(
                 msg(R"({"category":"pad","item":{"no":"1","status":"assigned","userId":"p2"}})"));
         },
         {"resource pad/1"}},
        {[](ConferenceClient& c) {
             // Numbers stand where texts belong. The status is left as it was and so is not
             // listed, while the user is cleared and is.
             c.OnResourceUpdated(msg(R"({"category":"pad","item":{"no":"1","status":2,"userId":3}})"));
         },
         {"resource pad/1 userId"}},
        {[](ConferenceClient& c) { c.OnGroupMessage("groupChat", msg(R"({"m":1})")); },
         {R"(group groupChat {"m":1})"}},
        {[](ConferenceClient& c) { c.OnSignalingMessage(msg(R"({"id":"none","status":"ready"})")); }, {}},
        {[](ConferenceClient& c) { c.OnStreamId("pub", "label"); }, {}},
        {[](ConferenceClient& c) { c.OnSubscriptionId("sub", "s1"); }, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cases[i].call(*client);
        drain();
        // The log is emptied for every row, so a line that a row should not have caused fails that
        // row and not a later one.
        EXPECT_EQ(log.take(), cases[i].lines) << "case " << i;
    }
    auto room = client->CurrentConferenceInfo();
    // "me" and "p2" remain: p3 has left, p4 came without a user and was not taken, and the leave
    // notice for p2 was an object where a plain text is needed.
    EXPECT_EQ(room->Participants().size(), 2u);
    EXPECT_TRUE(room->Settings().locked);
    // The live event with status "ready" sets this; no LiveControl request was made.
    EXPECT_TRUE(room->Settings().in_livecast);
    // The ids are kept as written JSON, with their quotes and a line end, not as bare texts. Code
    // that compares them with a stream id has to take that into account.
    EXPECT_EQ(room->WhiteboardStreamIds(), (std::vector<std::string>{"\"w1\"\n", "\"w2\"\n"}));
    // The status map had p2 first, but the notice listed the entries by id, and the entry "x",
    // whose value was a text, counted as 0. The numbers are also stored with the participants.
    EXPECT_EQ(room->Myself()->NetworkStatus(), 1);
    EXPECT_EQ(room->ParticipantById("p2")->NetworkStatus(), 3);
    EXPECT_TRUE(room->StreamById("s1")->AudioMuted());
    EXPECT_EQ(room->StreamById("s2"), nullptr);
    // Only "rec" from the login is left: rec2 was added and removed, and rec3 came without its
    // information and was not taken.
    ASSERT_EQ(room->Records().size(), 1u);
    auto pad = client->Resource("pad", "1");
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->status, "assigned");  // a number is no status
    EXPECT_EQ(pad->userId, "");          // a number clears the user
    // No notice named this field, so "manual" is the value a new record starts with.
    EXPECT_EQ(pad->assignMode, "manual");
}

// A stream described again keeps its object, and with it its kind: a forwarded stream that a
// later description calls mixed takes no mixed-stream events (its object is no mixed stream).
TEST_F(ConferenceClientTest, AForwardedStreamDescribedAsMixedStaysForwarded)
{
    loggedIn();
    // The field "." carries a whole description as its value and not a single property, which is
    // how a stream can be called mixed after it was made.
    client->OnStreamUpdated(
        msg(R"({"id":"s1","event":{"field":".","value":{"id":"s1","type":"mixed","media":{}}}})"));
    // These two notices are the ones meant for mixed streams. Handled by the described type and
    // not by the object's, they would treat a plain stream object as a mixed one.
    client->OnStreamUpdated(msg(R"({"id":"s1","event":{"field":"video.layout"}})"));
    client->OnStreamUpdated(msg(R"({"id":"s1","event":{"field":"activeInput","value":"p2"}})"));
    drain();
    EXPECT_TRUE(log.take().empty());
    auto s1 = client->RemoteStreamById("s1");
    ASSERT_TRUE(s1);
    // Both lookups lead to the same object, so a caller that holds the stream from before sees the
    // later updates too.
    EXPECT_EQ(s1, client->CurrentConferenceInfo()->StreamById("s1"));
    EXPECT_FALSE(std::dynamic_pointer_cast<RemoteMixedStream>(s1));
}

// Layout and active-input notices go to a mixed stream's observers, and only to a stream that
// is one: an id first described as forwarded and then as mixed is still a plain stream.
TEST_F(ConferenceClientTest, MixNoticesReachOnlyMixedStreams)
{
    struct MixObserver : RemoteMixedStreamObserver {
        std::vector<std::string> heard;
        void OnVideoLayoutChanged() override { heard.push_back("layout"); }
        void OnActiveInputChanged(const std::string& id) override { heard.push_back("active " + id); }
    } observer;
    loggedIn();
    client->OnStreamAdded(msg(R"({"id":"m","type":"mixed","info":{"label":"common"},"media":{}})"));
    client->OnStreamAdded(msg(R"({"id":"s2","type":"forward","info":{"owner":"p2"},"media":{}})"));
    // The second description of s2 makes no new stream, so its object remains the plain one of the
    // first.
    client->OnStreamAdded(msg(R"({"id":"s2","type":"mixed","info":{"label":"common"},"media":{}})"));
    drain();
    auto mixed = std::dynamic_pointer_cast<RemoteMixedStream>(client->CurrentConferenceInfo()->StreamById("m"));
    ASSERT_TRUE(mixed);
    mixed->AddObserver(observer);
    // Both streams get the same two notices, s2 first. The expected list holds only two entries,
    // so anything forwarded on behalf of s2 would show as an extra one.
    for (const char* id : {"s2", "m"}) {
        const std::string target = id;
        client->OnStreamUpdated(msg(R"({"id":")" + target + R"(","event":{"field":"video.layout"}})"));
        client->OnStreamUpdated(
            msg(R"({"id":")" + target + R"(","event":{"field":"activeInput","value":"s1"}})"));
    }
    drain();
    // The observer is on the stack and the stream outlives it, so it must be removed before the
    // test ends.
    mixed->RemoveObserver(observer);
    EXPECT_EQ(observer.heard, (std::vector<std::string>{"layout", "active s1"}));
    EXPECT_EQ(std::dynamic_pointer_cast<RemoteMixedStream>(client->CurrentConferenceInfo()->StreamById("s2")),
              nullptr);
}

TEST_F(ConferenceClientTest, ARoomInformationReplyRenewsTheIceServers)
{
    loggedIn();
    // The login carried no servers, so the single entry found at the end can only come from the
    // later reply.
    EXPECT_TRUE(client->IceServers().empty());
    client->GetConferenceInfo(nullptr, nullptr);
    ASSERT_EQ(channel->info_answers.size(), 1u);
    // The login reply ends with the two braces that close the room and the whole message. Cutting
    // them off and adding them again after the new key puts "iceServers" inside the room. Its
    // value is a text that itself holds JSON, hence the escaped quotes.
    std::string reply = kLoginReply;
    const std::string servers =
        R"(,"iceServers":"[{\"urls\":[\"turn:relay.example:3478\"],\"username\":\"u\",\"password\":\"p\"}]"}})";
    reply.replace(reply.size() - 2, 2, servers);
    channel->info_answers.back()(msg(reply));
    drain();
    const auto ice = client->IceServers();
    ASSERT_EQ(ice.size(), 1u);
    EXPECT_EQ(ice[0].urls, std::vector<std::string>{"turn:relay.example:3478"});
    EXPECT_EQ(ice[0].password, "p");
}

// What a participant's own observers hear.
struct ParticipantLines : ParticipantObserver {
    void ParticipantDidNickNameUpdate() override { lines.push_back("nickname"); }
    void ParticipantDidRoleUpdate() override { lines.push_back("role"); }
    void ParticipantDidHandLyUpdate() override { lines.push_back("hand"); }
    void ParticipantDidPermissionUpdate(const std::string&) override { lines.push_back("permission"); }
    std::vector<std::string> lines;
};

// Edits the standard reply in three places, reads the room again and checks that every change
// arrives in the objects the application already holds. The pointers to the room and to p2 are
// taken before the second reply for that reason.
TEST_F(ConferenceClientTest, ARoomInformationReplyCarriesWhatChangedMeanwhile)
{
    loggedIn();
    auto room = client->CurrentConferenceInfo();
    auto p2 = room->ParticipantById("p2");
    ASSERT_TRUE(p2);
    ParticipantLines heard;
    p2->AddObserver(heard);
    ASSERT_FALSE(room->StreamById("s1")->AudioMuted());
    // While the connection was down: p2 became a presenter with another name and a raised hand,
    // may publish audio now, muted the stream s1, and the room's link count and discussion moved.
    std::string reply = kLoginReply;
    // Replaces the first match only. The assertion inside leaves just the lambda, so a text that
    // is not found fails the test without stopping it at that point.
    auto swap = [&](const std::string& from, const std::string& to) {
        const auto at = reply.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        reply.replace(at, from.size(), to);
    };
    swap(R"({"id":"p2","user":"u2","role":"guest"})",
         R"({"id":"p2","user":"u2","role":"presenter","nickname":"Bo","handL":"up",)"
         R"("permission":{"publish":{"audio":true,"video":false},"subscribe":{"audio":false,"video":false}}})");
    swap(R"("audio":{"status":"active")", R"("audio":{"status":"inactive")");
    swap(R"("recordPermission":"all",)",
         R"("recordPermission":"all","linkNum":3,"discussion":{"status":"started","gid":7,"boardId":2},)");
    // Nothing is expected here; the log is emptied so that the single line counted below belongs
    // to the reply.
    log.take();
    client->GetConferenceInfo(nullptr, nullptr);
    ASSERT_EQ(channel->info_answers.size(), 1u);
    channel->info_answers.back()(msg(reply));
    drain();
    EXPECT_EQ(room, client->CurrentConferenceInfo());  // brought up to date, not replaced
    // One call per changed property, in this order, although all four came in one description.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"nickname", "role", "hand", "permission"}));
    const auto fields = p2->Fields();
    EXPECT_EQ(fields.nickname, "Bo");
    EXPECT_EQ(fields.role, "presenter");
    EXPECT_TRUE(fields.publish_audio);
    EXPECT_TRUE(room->StreamById("s1")->AudioMuted());
    const auto settings = room->Settings();
    EXPECT_EQ(settings.link_num, 3);
    EXPECT_EQ(settings.discussion_status, "started");
    EXPECT_EQ(settings.discussion_gid, 7);
    EXPECT_EQ(settings.discussion_board_id, 2);
    const auto lines = log.take();
    // The room's changes give one update line. Only a part of it is compared, as the line also
    // carries the other settings that moved.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("linkNum":3)"), std::string::npos) << lines[0];
    // p2 lives on in the room, while the observer is a local of this test.
    p2->RemoveObserver(heard);
}

// A reply the model already holds still says the room was read (an empty update); the
// whiteboard streams are told only when an id came or went, not when their order moved.
TEST_F(ConferenceClientTest, ARoomInformationReplyTellsWhiteboardStreamsOnlyWhenTheirIdsChange)
{
    // All rows use one client, and each first sets the list it starts from, so nothing is left
    // over from the row before. "update {}" comes every time; the whiteboard line only when the
    // set of ids differs, so ["a","b"] against ["b","a"] gives none. An emptied list is told as an
    // empty text, which is why that line ends after the blank.
    struct Case {
        const char* held;     // as the server's whiteboard notice told it
        const char* replied;  // the room's "whiteboardStreamIds", or none
        std::vector<std::string> lines;
    } cases[] = {
        {"[]", nullptr, {"update {}"}},
        {R"(["a","b"])", R"(["b","a"])", {"update {}"}},
        {R"(["a"])", R"(["a","b"])", {"update {}", R"(whiteboard ["a","b"])"}},
        {R"(["a"])", "[]", {"update {}", "whiteboard "}},
        {R"(["a","b"])", R"(["a","c"])", {"update {}", R"(whiteboard ["a","c"])"}},
    };
    loggedIn();
    for (const auto& c : cases) {
        client->OnWhiteboardStreams(c.held);
        std::string reply = kLoginReply;
        if (c.replied) {
            // The new key goes in front of "participants", which places it inside the room. A null
            // replied leaves the key out altogether, and with an empty list held before, that is
            // no change.
            const auto at = reply.find(R"("participants":)");
            reply.insert(at, std::string(R"("whiteboardStreamIds":)") + c.replied + ",");
        }
        // Drops the line that the notice at the top of the loop caused, so only the effect of the
        // reply is compared.
        log.take();
        client->GetConferenceInfo(nullptr, nullptr);
        channel->info_answers.back()(msg(reply));
        drain();
        auto lines = log.take();
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, c.lines) << (c.replied ? c.replied : "none");
    }
}

// What a re-read tells, change by change: permissions alone are no participant change; people and
// recordings that came or went are told as such; a setting that turned false is told as false.
TEST_F(ConferenceClientTest, ARoomInformationReplyTellsEachKindOfChangeOnce)
{
    // Each row swaps one piece of the standard reply for another. lines is what the conference
    // observers hear, in sorted order, and p2_heard what p2's own observer hears, in the order of
    // the calls. The two are separate: a new nickname reaches only the participant's observer, and
    // the conference hears just the empty update.
    struct Case {
        std::string from, to;
        std::vector<std::string> lines, p2_heard;
    } cases[] = {
        {R"({"id":"p2","user":"u2","role":"guest"})",
         R"({"id":"p2","user":"u2","role":"guest","permission":{"publish":{"audio":true,"video":true},)"
         R"("subscribe":{"audio":true,"video":true}}})",
         {"update {}"},
         {}},
        {R"({"id":"p2","user":"u2","role":"guest"})",
         R"({"id":"p2","user":"u2","role":"guest","nickname":"Bo","permission":{"publish":{"audio":true,)"
         R"("video":false},"subscribe":{"audio":false,"video":false}}})",
         {"update {}"},
         {"nickname", "permission"}},
        {R"({"id":"p2","user":"u2","role":"guest"})", R"({"id":"p3","user":"u3","role":"guest"})",
         {"joined p3", "left p2", "update {}"},
         {"left"}},
        {R"("records":[{"id":"rec","info":{"type":"server"}}])",
         R"("records":[{"id":"rec","info":{"type":"server"}},{"id":"rec2","info":{"type":"local"}}])",
         {"record+ rec2 local", "update {}"},
         {}},
        {R"("records":[{"id":"rec","info":{"type":"server"}}])", R"("records":[])", {"record- rec ", "update {}"}, {}},
        // Mute-all and its allowance go together, whichever of the two changed.
        {R"("allowUnmuteBySelf":true)", R"("allowUnmuteBySelf":false)",
         {R"(update {"allowUnmuteBySelf":false,"audioMuted":false})"}, {}},
        {R"("audioMuted":false)", R"("audioMuted":true)", {R"(update {"allowUnmuteBySelf":true,"audioMuted":true})"}, {}},
        // A reader takes one setting of an update: settings that changed together come one to an
        // update, and those no reader tells apart come in one.
        {R"("audioMuted":false)", R"("audioMuted":true,"lock":true)",
         {R"(update {"allowUnmuteBySelf":true,"audioMuted":true})", R"(update {"lock":true})"}, {}},
        {R"("recordPermission":"all")", R"("recordPermission":"host","inlivecast":true,"linkNum":4,"ifStage":true)",
         {R"(update {"ifStage":true,"linkNum":4})", R"(update {"inlivecast":true})",
          R"(update {"recordPermission":"host"})"},
         {}},
        // The mode goes with the extension that says whether it is forced; a changed extension goes
        // alone too, as the mode's reader drops the rest of it.
        {R"("recordPermission":"all")",
         R"("recordPermission":"all","mode":"class","extension":{"forceMode":true,"chatMode":"white"})",
         {R"(update {"extension":{"chatMode":"white","forceMode":true},"mode":"class"})",
          R"(update {"extension":{"chatMode":"white","forceMode":true}})"},
         {}},
        {R"("recordPermission":"all")", R"("recordPermission":"all","mode":"class")",
         {R"(update {"extension":"","mode":"class"})"}, {}},
        {R"("recordPermission":"all")", R"("recordPermission":"all","extension":{"chatMode":"white"})",
         {R"(update {"extension":{"chatMode":"white"}})"}, {}},
        {R"("recordPermission":"all")", R"("recordPermission":"all","extension":{"forceMode":true})",
         {R"(update {"extension":{"forceMode":true},"mode":"meeting"})", R"(update {"extension":{"forceMode":true}})"},
         {}},
    };
    // Adds the leave call to the shared recorder, because only this test makes p2 disappear from
    // the room.
    struct Heard : ParticipantLines {
        void ParticipantDidLeave() override { lines.push_back("left"); }
    };
    for (const auto& c : cases) {
        // A new client for each row: the model of the previous one already holds its changes, and
        // a difference could be hidden or told again as its reverse.
        freshLoggedIn();
        Heard heard;
        auto p2 = client->CurrentConferenceInfo()->ParticipantById("p2");
        ASSERT_TRUE(p2);
        p2->AddObserver(heard);
        std::string reply = kLoginReply;
        const auto at = reply.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        reply.replace(at, c.from.size(), c.to);
        EXPECT_EQ(readAgain(reply), c.lines) << c.to;
        // For the row where p3 takes the place of p2, this must hold "left", so the participant
        // object is told even though the room has dropped it.
        EXPECT_EQ(heard.lines, c.p2_heard) << c.to;
        p2->RemoveObserver(heard);
    }
}

// A reply whose room cannot be read is no empty room: nobody is told gone, no stream ends, and
// the caller hears the failure instead of a success.
TEST_F(ConferenceClientTest, AnUnreadableRoomInformationReplyChangesNothing)
{
    // Three ways to spoil the reply: no owner, no participants, and the room under another key.
    // Each would look like an emptied room to a reader that takes absent fields for empty ones.
    const std::pair<std::string, std::string> cases[] = {
        {R"("owner":"me",)", ""},
        {R"("participants":[{"id":"me","user":"u1","role":"presenter"},{"id":"p2","user":"u2","role":"guest"}],)", ""},
        {R"("room":{)", R"("lobby":{)"},
    };
    for (const auto& [from, to] : cases) {
        freshLoggedIn();
        std::string reply = kLoginReply;
        const auto at = reply.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        reply.replace(at, from.size(), to);
        int succeeded = 0;
        std::vector<int> failures;
        // Both callbacks are given, to show that exactly one outcome is reported: no success and a
        // single failure with 3003.
        client->GetConferenceInfo([&](std::shared_ptr<ConferenceInfo>) { ++succeeded; },
                                  [&](std::unique_ptr<Exception> e) { failures.push_back(e->Type()); });
        log.take();
        channel->info_answers.back()(msg(reply));
        drain();
        EXPECT_EQ(log.take(), std::vector<std::string>{}) << from;
        auto room = client->CurrentConferenceInfo();
        // The two participants, the stream and the recording are those of the login, so the reply
        // was refused as a whole and not applied up to the point where it broke.
        EXPECT_EQ(room->Participants().size(), 2u) << from;
        EXPECT_TRUE(room->StreamById("s1")) << from;
        EXPECT_EQ(room->Records().size(), 1u) << from;
        EXPECT_EQ(succeeded, 0) << from;
        EXPECT_EQ(failures, std::vector<int>{3003}) << from;
    }
}

// A local and a server recording may share an id: the one missing from the reply is the one that
// ended, and the other is neither told ended nor told started again.
TEST_F(ConferenceClientTest, ARoomInformationReplyEndsTheRecordingOfTheMissingType)
{
    // The log line of an ended recording names the id but not the type, so the first two rows
    // expect the same lines. Only left, read from the model afterwards, tells which of the two
    // recordings is still there.
    struct Case {
        std::string reply_records;
        std::vector<std::string> lines, left;  // left: the model's records after, "id type"
    } cases[] = {
        {R"("records":[{"id":"rec","info":{"type":"server"}}])", {"record- rec ", "update {}"}, {"rec server"}},
        {R"("records":[{"id":"rec","info":{"type":"local"}}])", {"record- rec ", "update {}"}, {"rec local"}},
        {R"("records":[{"id":"rec","info":{"type":"local"}},{"id":"rec","info":{"type":"server"}}])",
         {"update {}"},
         {"rec server", "rec local"}},
    };
    for (const auto& c : cases) {
        freshLoggedIn();  // the server recording "rec"
        // The model now holds two records named "rec", the server one first and the local one
        // second. The last row replies with them in the opposite order, and the model keeps its
        // own.
        client->OnRecordAdded(msg(R"({"id":"rec","info":{"type":"local"}})"));
        drain();
        log.take();
        std::string reply = kLoginReply;
        const std::string from = R"("records":[{"id":"rec","info":{"type":"server"}}])";
        // The position is used without a check, so the search text must match the standard reply
        // letter for letter.
        reply.replace(reply.find(from), from.size(), c.reply_records);
        EXPECT_EQ(readAgain(reply), c.lines) << c.reply_records;
        std::vector<std::string> left;
        for (const auto& r : client->CurrentConferenceInfo()->Records()) left.push_back(r->Id() + " " + r->Type());
        EXPECT_EQ(left, c.left) << c.reply_records;
    }
}

// Each resource notice reaches the observers with the record as that notice left it, even when
// the next notice changes the record before the observers run.
TEST_F(ConferenceClientTest, EachResourceNoticeCarriesItsOwnRecord)
{
    // Notes the user at the moment of the call. Had both notices shared one record, the list would
    // read "b", "b", as the second change is made before the first call runs.
    struct Seen : test::Log {
        void OnResourceUpdated(std::shared_ptr<ConferenceResource> r, const std::vector<std::string>&) override
        {
            users.push_back(r->userId);
        }
        std::vector<std::string> users;  // written and read on the event queue
    } seen;
    client->AddObserver(seen);
    std::promise<void> release;
    // A shared future can be copied, which the task needs when the queue stores it in a copyable
    // function object.
    auto held = release.get_future().share();
    client->EventQueue()->post([held] { held.wait(); });  // the observers run only after both notices
    client->OnResourceUpdated(msg(R"({"category":"pad","item":{"no":"1","userId":"a"}})"));
    client->OnResourceUpdated(msg(R"({"category":"pad","item":{"no":"1","userId":"b"}})"));
    // Both notices are queued behind the waiting task by now, so they run one after the other from
    // here on.
    release.set_value();
    std::vector<std::string> users;
    // The read runs on the queue behind both notices, so it needs no lock and sees both entries.
    client->EventQueue()->postSync([&] { users = seen.users; });
    client->RemoveObserver(seen);
    EXPECT_EQ(users, (std::vector<std::string>{"a", "b"}));
    // The client's own record shows the last state, although the observers were each given an
    // earlier or a later one.
    EXPECT_EQ(client->Resource("pad", "1")->userId, "b");
}

TEST_F(ConferenceClientTest, AnObserverMayRemoveItselfInsideADirectNotification)
{
    loggedIn();
    Log second;
    client->AddObserver(second);
    // The hook runs inside the log's own notification, so the removal must not wait for the call
    // it is part of. The other observer must still get this message and the next one, which the
    // count of 2 confirms.
    log.on_line = [&] { client->RemoveObserver(log); };
    client->OnCustomMessage("p2", "one", "all");
    client->OnCustomMessage("p2", "two", "all");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"text one|p2|all"}));
    EXPECT_EQ(second.take().size(), 2u);
    client->RemoveObserver(second);
}

// Observers removed and deleted by the application while the client is telling them something.
struct Counting : ConferenceClientObserver {
    void OnMessageReceived(const std::string& message, const std::string&, const std::string&) override
    {
        last = message;
    }
    void OnParticipantJoined(std::shared_ptr<Participant> p) override { last = p->Id(); }
    std::string last;  // written by each call: a call after delete is a use after free
};
// Stops inside the notification until the test lets it go. Both promises can be used only once, so
// a gate takes a single message; a second one would throw from set_value.
struct Gate : Counting {
    void OnMessageReceived(const std::string& message, const std::string& from, const std::string& to) override
    {
        entered.set_value();
        release.get_future().wait();
        Counting::OnMessageReceived(message, from, to);
    }
    std::promise<void> entered, release;
};

// RemoveObserver must give two guarantees at once: after it returns the observer is not called
// again, and it waits only if that observer is being called right now. The test checks them for a
// direct notice on another thread and then for a notice that is still queued.
TEST_F(ConferenceClientTest, ARemovedObserverMayBeDeletedWhileANoticeIsInFlight)
{
    loggedIn();
    auto gate = std::make_unique<Gate>();
    auto later = std::make_unique<Counting>();
    client->AddObserver(*gate);
    client->AddObserver(*later);
    // This kind of notice calls the observers on the thread that delivers it, so the gate holds up
    // this thread and not the event queue.
    std::thread signaling([&] { client->OnCustomMessage("p2", "hi", "all"); });
    // From here the notice is known to be inside the gate, with "later" still ahead of it in the
    // order of registration.
    gate->entered.get_future().wait();

    client->RemoveObserver(*later);  // not yet called by the notice: nothing to wait for
    later.reset();
    // Runs on its own thread because it is meant to block: the gate is in the middle of its call,
    // and deleting it now would leave that call with a dead object.
    auto removal = std::async(std::launch::async, [&] { client->RemoveObserver(*gate); });
    EXPECT_EQ(removal.wait_for(50ms), std::future_status::timeout) << "removal returned during the call";
    gate->release.set_value();
    removal.get();
    // The call ran to its end before the removal returned, so the write to last went to a living
    // object.
    EXPECT_EQ(gate->last, "hi");
    gate.reset();
    // A std::thread destroyed while still joinable ends the program, so the join is needed on the
    // way out.
    signaling.join();

    // A posted notice queued before the removal is not delivered after it.
    auto posted = std::make_unique<Counting>();
    client->AddObserver(*posted);
    std::promise<void> unblock;
    // Holds the queue so that the join notice is surely still waiting when the observer goes.
    // Without the hold the notice might be delivered before the removal, and the test would prove
    // nothing.
    client->EventQueue()->post([held = unblock.get_future().share()] { held.wait(); });
    client->OnUserJoined(msg(R"({"id":"p3","user":"u3","role":"guest"})"));
    client->RemoveObserver(*posted);
    posted.reset();
    unblock.set_value();
    drain();
    // The log stayed registered throughout and got both notices, so removing its neighbours
    // skipped nobody else.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"text hi|p2|all", "joined p3"}));
}

// The same request is made offline and online. Offline it fails with 3001 and does not reach the
// channel, so sent holds only the second message, written as receiver, colon and text.
TEST_F(ConferenceClientTest, MessagesNeedAConnectionAndReachTheChannel)
{
    int failures = 0, successes = 0;
    auto fail = [&](std::unique_ptr<Exception> e) { failures += e->Type() == 3001; };
    client->Send(
        "hi", "", [&] { ++successes; }, fail);
    drain();
    EXPECT_EQ(failures, 1);
    loggedIn();
    client->Send(
        "hi", "p2", [&] { ++successes; }, fail);
    drain();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(channel->sent, (std::vector<std::string>{"p2:hi"}));
}

// The ids belong to no session, and each call has its own text for it. The texts are compared
// letter for letter, spelling included, so a change to the client's wording has to be made here as
// well.
TEST_F(ConferenceClientTest, SessionEndsRefuseUnknownIds)
{
    loggedIn();
    std::vector<std::string> failures;
    auto failed = [&](std::unique_ptr<Exception> e) {
        failures.push_back(std::to_string(e->Type()) + " " + e->Message());
    };
    client->UnPublish("sub-1", nullptr, failed);
    client->UnSubscribe("pub-1", nullptr, failed);
    drain();
    EXPECT_EQ(failures, (std::vector<std::string>{"3001 Invalid publication id.", "3001 Invalid subsciption id."}));
}

// The client's last reference goes away in a task on its own queue, so its destruction must not
// wait for that queue to finish: the thread would wait for itself, and the five seconds below
// would run out.
TEST_F(ConferenceClientTest, TheClientMayBeReleasedFromItsOwnQueue)
{
    loggedIn();
    // The test keeps the queue alive itself, since the client that used it is about to go.
    auto queue = client->EventQueue();
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    // Moving the pointer into the task leaves client null, which TearDown takes as nothing to
    // clean up.
    queue->post([&, held = std::move(client)]() mutable {
        held.reset();  // the last reference goes on the queue's own thread
        // The flag is set and the waiter woken under the lock. The test cannot leave its wait, and
        // destroy the condition variable on its stack, before notify_all has returned.
        std::lock_guard lock(m);
        released = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, 5s, [&] { return released; }));
}

// A login success and 30 s of virtual time come after the queue was given up. Neither outcome may
// be reported, as the application that released the client no longer expects a callback.
TEST_F(ConferenceClientTest, NothingRunsAfterTheEventQueueIsReleased)
{
    JoinOutcome out;
    join(out);
    client->ClearEventQueueTask();
    channel->login_success.back()(msg(kLoginReply));
    clock.advance(30s);
    EXPECT_EQ(out.successes + out.failures, 0);
    // Later callers get null, which is why drain asks for the queue before it uses it.
    EXPECT_EQ(client->EventQueue(), nullptr);
}

// Publishes a microphone stream on the scripted channel; the session is ready at once.
struct Publishing {
    // Stays null until the client reports success, which takes more than the "ready" status: the
    // track notice must have come too.
    std::shared_ptr<ConferencePublication> publication;
    int failures = 0;
    std::string text;
};

// Adds helpers that take a session through its steps: the request, the answer with an id, the
// "ready" status and the track notice. Tests leave out a step, or send it for another session, to
// see what the client does without it.
class ConferenceClientSessions : public ConferenceClientTest {
protected:
    void publish(Publishing& out, const std::string& label, bool single_pc = false)
    {
        zuv::rtc::base::PublishOptions options;
        options.enable_single_pc = single_pc;
        publish(out, label, options);
    }
    // The label serves as the stream's id in later notices and error lines, and its audio track is
    // named after it with "-audio" added. The stream is also kept in streams, so a test can pass
    // it on again.
    void publish(Publishing& out, const std::string& label, const zuv::rtc::base::PublishOptions& options)
    {
        auto factory = zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance();
        auto media = factory->CreateLocalMediaStream(label);
        media->addTrack(factory->CreateLocalAudioTrack(label + "-audio", zuv::webrtc::AudioSource::create()));
        streams.push_back(
            std::make_shared<zuv::rtc::base::LocalStream>(media, zuv::rtc::base::StreamSourceInfo{}));
        client->Publish(
            {streams.back()}, {options},
            [&out](std::shared_ptr<ConferencePublication> p) { out.publication = p; },
            [&out](std::unique_ptr<Exception> e) {
                ++out.failures;
                out.text = e->Message();
            });
        // The request has to be at the channel before it is answered, or answerPublish would find
        // no callback, or an older one.
        drain();
        const std::string id = channel->answerPublish();
        client->OnSignalingMessage(msg(R"({"id":")" + id + R"(","status":"ready"})"));
        drain();
    }
    // The "id" of the message names none of the sessions, so the notice has to find its own by the
    // peer and transport ids. A stream "mic-a" gets the track id "t-mic-a", which the log lines
    // show.
    void trackAdded(const std::string& session, const std::string& stream)
    {
        client->OnSignalingMessage(msg(R"({"peerId":")" + session +
                                       R"(","id":"other","status":"ready",)"
                                       R"("extensionInfo":{"owner":"me","transportId":")" +
                                       session +
                                       R"(","direction":"in","sessionType":"track-added",)"
                                       R"("trackId":"t-)" +
                                       stream + R"(","mediaType":"audio","streamFromId":")" + stream +
                                       R"("}})"));
        drain();
    }
    // Virtual time in steps of one check.
    void checks(int n)
    {
        // One advance for each check, so that every check runs before the next becomes due; 20
        // steps are 2 s of virtual time.
        for (int i = 0; i < n; ++i) {
            clock.advance(100ms);
            drain();  // the due checks
            drain();  // what they posted
        }
    }
    // Subscribes the login reply's stream "s1"; the session's id is the next "pub-N".
    std::string subscribe(bool single_pc = false)
    {
        zuv::rtc::base::SubscribeOptions options;
        options.enable_single_pc = single_pc;
        client->Subscribe({client->RemoteStreamById("s1")}, {options}, nullptr, nullptr);
        drain();
        const std::string id = channel->answerPublish();
        client->OnSignalingMessage(msg(R"({"id":")" + id + R"(","status":"ready"})"));
        drain();
        return id;
    }
    // A local stream with one "audio" or "video" track, or with none.
    static std::shared_ptr<zuv::rtc::base::LocalStream> localStream(const std::string& label,
                                                                    const std::string& track)
    {
        // An empty track name gives a media stream without tracks, which the tests use for the
        // refusal of such a stream.
        auto factory = zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance();
        auto media = factory->CreateLocalMediaStream(label);
        if (track == "audio")
            media->addTrack(factory->CreateLocalAudioTrack(label + "-audio", zuv::webrtc::AudioSource::create()));
        if (track == "video")
            media->addTrack(factory->CreateLocalVideoTrack(label + "-video", factory->CreateVideoSource(false)));
        return std::make_shared<zuv::rtc::base::LocalStream>(media, zuv::rtc::base::StreamSourceInfo{});
    }
    std::vector<std::shared_ptr<zuv::rtc::base::LocalStream>> streams;
};

// The publication is reported only after the server has announced its track. Twenty checks pass
// without a result, a notice for "pub-2" does not help, and the first check after the right notice
// brings the success.
TEST_F(ConferenceClientSessions, APublicationWaitsForItsTrackNotice)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    // The channel can be found under the session's id as soon as the server has answered, long
    // before the publication is confirmed.
    ASSERT_EQ(client->GetConferencePeerConnectionChannel("pub-1") != nullptr, true);
    checks(20);
    EXPECT_FALSE(out.publication);
    trackAdded("pub-2", "mic-a");  // another session's notice confirms nothing
    checks(1);
    EXPECT_FALSE(out.publication);
    trackAdded("pub-1", "mic-a");
    checks(1);
    ASSERT_TRUE(settle([&] { return out.publication != nullptr; }));
    EXPECT_EQ(out.publication->Id(), "pub-1");
    EXPECT_EQ(out.failures, 0);
    const auto lines = log.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "track+ t-mic-a");
}

// A channel can outlive its client when someone still holds it. Its check of a null pointer would
// normally report a failure through the client's queue, which the test also keeps, so the count of
// 0 shows that the channel itself noticed the client was gone.
TEST_F(ConferenceClientSessions, AReleasedClientsPublishChannelsPostNothingMore)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    auto pc = client->GetConferencePeerConnectionChannel("pub-1");
    ASSERT_TRUE(pc);
    auto queue = client->EventQueue();  // kept alive as a late task would keep it
    client->RemoveObserver(log);
    client.reset();
    std::atomic<int> failures{0};
    pc->CheckNullPointer(nullptr, [&](std::unique_ptr<Exception>) { ++failures; });
    queue->postSync([] {});
    EXPECT_EQ(failures, 0);
}

// A confirmation gives up after 31 checks, 100 ms apart with one at the very start, so after 3 s.
// The first begins at 0 s and fails at 3 s. The second begins at 2 s, has made 11 checks by then,
// and fails at 5 s. A counter shared by both would end the second too early.
TEST_F(ConferenceClientSessions, EachConfirmationCountsItsOwnChecks)
{
    loggedIn();
    Publishing first, second;
    publish(first, "mic-a");
    checks(20);
    publish(second, "mic-b");  // starts 2 s after the first
    checks(10);                // the first has made its 31 checks
    EXPECT_TRUE(settle([&] { return first.failures == 1; }));
    EXPECT_EQ(first.text, "publish failed.");
    EXPECT_EQ(second.failures, 0);
    checks(20);
    // The condition covers the callback and the log together, because the observers' notice may
    // arrive after the caller's failure.
    EXPECT_TRUE(settle([&] { return second.failures == 1 && log.lines().size() == 2; }));
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"pcError pub-1 mic-a 3001 CheckPccOperationSuccess failed.",
                                        "pcError pub-2 mic-b 3001 CheckPccOperationSuccess failed."}));
    // The failed session is no longer listed, so its id cannot be used for a later Mute or
    // UnPublish.
    EXPECT_EQ(client->GetConferencePeerConnectionChannel("pub-1"), nullptr);  // the failed session left
}

// A session the server accepted but never confirmed is ended with the server too: it would
// otherwise stay announced to the room while the caller publishes or subscribes again.
TEST_F(ConferenceClientSessions, AnUnconfirmedSessionIsEndedWithTheServer)
{
    loggedIn();
    Publishing out;
    // No track notice follows, so the 31 steps below are enough for the confirmation to give up.
    publish(out, "mic-a");
    checks(31);
    // The caller hears of the failure before the session's end is posted: wait for the end too.
    const auto ended = [&] {
        std::lock_guard lock(channel->mutex);
        return !channel->stream_events.empty();
    };
    ASSERT_TRUE(settle([&] { return out.failures == 1 && ended(); }));
    EXPECT_EQ(client->GetConferencePeerConnectionChannel("pub-1"), nullptr);
    std::lock_guard lock(channel->mutex);
    // Exactly one event: the end is sent once, even though the failure and the clean-up both deal
    // with the session.
    EXPECT_EQ(channel->stream_events, (std::vector<std::string>{"unpublish pub-1"}));
}

// A set-up given up before it was confirmed (the caller leaves, or ends the session) ends the
// server's session too, for a subscription as for a publication.
TEST_F(ConferenceClientSessions, ASessionGivenUpInItsSetUpIsEndedWithTheServer)
{
    // Four combinations of what was begun and how it is given up. The event must match the kind of
    // the session and not the way it ended: leaving with a half-made subscription sends
    // "unsubscribe", not "unpublish".
    const struct {
        const char* name;
        bool publish, leave;
        const char* end;
    } cases[] = {{"publication, leaving", true, true, "unpublish pub-1"},
                 {"publication, ended", true, false, "unpublish pub-1"},
                 {"subscription, leaving", false, true, "unsubscribe pub-1"},
                 {"subscription, ended", false, false, "unsubscribe pub-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new channel for every row, so the session is "pub-1" each time and the event list
        // starts empty.
        freshLoggedIn();
        Publishing out;
        std::string id = "pub-1";
        if (c.publish)
            publish(out, "mic-a");
        else
            id = subscribe();
        ASSERT_TRUE(client->GetConferencePeerConnectionChannel(id));
        if (c.leave)
            client->Leave(nullptr, nullptr);
        else if (c.publish)
            client->UnPublish(id, nullptr, nullptr);
        else
            client->UnSubscribe(id, nullptr, nullptr);
        ASSERT_TRUE(settle([&] {
            std::lock_guard lock(channel->mutex);
            return !channel->stream_events.empty();
        }));
        // Released at the end of each pass, before the next row's client begins to use a channel.
        std::lock_guard lock(channel->mutex);
        EXPECT_EQ(channel->stream_events, std::vector<std::string>{c.end});
    }
}

// Sends track notices for one session and checks the list of records after each. check is the kind
// and the audio ssrc of the newest record. "av" is stored as 3, an unknown type as 4 and a missing
// one as 0.
TEST_F(ConferenceClientSessions, ProgressMessagesBuildTrackRecords)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    struct Case {
        // The single "audioSsrc" wins over the list (333, not 111). Without it the first of the
        // list is taken, and a list that is only a text gives an empty ssrc.
        std::string info;
        std::size_t records;
        std::string check;
    } cases[] = {
        {R"("sessionType":"track-added","trackId":"t1","mediaType":"av","audioSsrcs":["111","222"],"audioSsrc":"333")",
         1, "3 333"},
        {R"("sessionType":"track-added","trackId":"t2","mediaType":"odd","audioSsrcs":["111","222"])", 2,
         "4 111"},
        {R"("sessionType":"track-added","trackId":"t3","audioSsrcs":"111")", 3, "0 "},
        {R"("sessionType":"track-updated","trackId":"t1","mediaType":"audio")", 3, ""},
        {R"("sessionType":"track-removed","trackId":"t1")", 2, ""},
        {R"("sessionType":"bogus","trackId":"t9")", 2, ""},
    };
    for (const auto& c : cases) {
        client->OnSignalingMessage(msg(R"({"id":"pub-1","status":"ready","extensionInfo":{"owner":"me",)"
                                       R"("transportId":"pub-1","direction":"out",)" +
                                       c.info + "}}"));
        drain();
        const auto records = client->TrackRecords();
        // An update and an unknown session type leave the count alone; the removal of t1 takes it
        // from 3 to 2.
        ASSERT_EQ(records.size(), c.records) << c.info;
        if (!c.check.empty()) {
            EXPECT_EQ(std::to_string(records.back()->track_kind) + " " + records.back()->audio_ssrc, c.check)
                << c.info;
        }
    }
    // With t1 gone the others keep their order, so t2 has moved to the front.
    EXPECT_EQ(client->TrackRecords()[0]->track_id, "t2");
    // A removal for a session without a channel still arrives; an addition does not.
    client->OnSignalingMessage(
        msg(R"({"id":"gone","status":"ready","extensionInfo":{"owner":"me",)"
            R"("transportId":"gone","direction":"out","sessionType":"track-added","trackId":"t2"}})"));
    client->OnSignalingMessage(
        msg(R"({"id":"gone","status":"ready","extensionInfo":{"owner":"me",)"
            R"("transportId":"gone","direction":"out","sessionType":"track-removed","trackId":"t2"}})"));
    drain();
    // The removal took t2 away although it named a different session, and the addition before it
    // left nothing behind, so only t3 remains.
    EXPECT_EQ(client->TrackRecords().size(), 1u);
    // A status that is a number, and connection data that is a plain text, must both be passed
    // over without harm to the session.
    client->OnSignalingMessage(msg(R"({"id":"pub-1","status":3})"));
    client->OnSignalingMessage(msg(R"({"id":"pub-1","status":"soac","data":"text"})"));
    drain();
}

// Names whoever speaks, as the speaker table resolves an ssrc.
struct SpeakerNames : zuv::rtc::SpeechExcitationObserver {
    std::vector<std::string> names;
    void OnSpeecherChanged(std::string participantId) override { names.push_back(participantId); }
    void OnEnableSpeecherAlert(std::string, std::uint16_t) override {}
    void OnUpdateSpeecher(std::string, std::uint16_t) override {}
    void OnDisableSpeecherAlert(std::string) override {}
    // Works only while this object is the observer of the speaker table: the table answers the
    // call by calling back before it returns. An ssrc without an entry causes no call, which is
    // given as "-".
    std::string of(std::uint32_t ssrc)
    {
        names.clear();
        zuv::rtc::SpeechExcitationInfo::GetInstance()->OnSpeecherChanged(ssrc);
        return names.empty() ? "-" : names.back();
    }
};

// The speaker table and the detector are the process's: the last client to go empties them,
// and a client made before the previous one went (a rejoin) keeps what it already uses.
TEST(ConferenceClientLifetime, TheLastClientToGoResetsTheSpeakers)
{
    // Both objects are shared by the whole process, so the state that a client leaves in them is
    // what the next one finds.
    auto* table = zuv::rtc::SpeechExcitationInfo::GetInstance();
    auto* speech = zuv::rtc::SpeechExcitation::GetInstance();
    SpeakerNames speakers;
    auto make = [] { return ConferenceClient::Create({}, std::make_shared<ScriptedChannel>()); };
    // The queue is given up first, so the client holds no more tasks when its last reference goes.
    auto drop = [](std::shared_ptr<ConferenceClient>& client) {
        client->ClearEventQueueTask();
        client.reset();
    };

    auto first = make();
    table->SetSpeecherInfo(42, "p1");
    speech->set_localMicrophone_Mute(false);
    // Made before the first client goes, as in a rejoin. At no moment are there zero clients, so
    // dropping the first must reset nothing.
    auto second = make();
    drop(first);
    table->set_observer(&speakers);
    EXPECT_EQ(speakers.of(42), "p1") << "the rejoined client's speakers stay";
    EXPECT_FALSE(speech->local_microphone_muted());

    drop(second);
    // The observer is set again after each drop, so the answer depends on the table's entries and
    // not on whether the drop also removed the observer.
    table->set_observer(&speakers);
    EXPECT_EQ(speakers.of(42), "-") << "the last client took its speakers with it";
    // The reset state of the microphone is muted: the test had switched it on, and only the last
    // client's end changed that.
    EXPECT_TRUE(speech->local_microphone_muted());
    table->Reset();
}

// Follows the table through a track's life: added, removed, and dropped with its session. The
// direction decides who speaks: a published track ("in") counts for its owner "me", a received one
// ("out") for the participant the stream comes from, here p2.
TEST_F(ConferenceClientSessions, AudioTracksKeepTheSpeakerTableInStep)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    auto* table = zuv::rtc::SpeechExcitationInfo::GetInstance();
    table->Reset();
    SpeakerNames speakers;
    table->set_observer(&speakers);
    // Wraps the given fields in a notice for the session "pub-1", so the rows below differ only in
    // what they test.
    auto notice = [&](const std::string& fields) {
        client->OnSignalingMessage(msg(R"({"id":"pub-1","status":"ready","extensionInfo":{"owner":"me",)"
                                       R"("transportId":"pub-1",)" +
                                       fields + "}}"));
        drain();
    };
    auto added = [&](const std::string& direction, const std::string& track, const std::string& stream,
                     const std::string& ssrc, const std::string& source = "mic") {
        notice(R"("direction":")" + direction + R"(","sessionType":"track-added","trackId":")" + track +
               R"(","mediaType":"audio","streamFromId":")" + stream + R"(","audioSsrc":")" + ssrc +
               R"(","audioSource":")" + source + R"(")");
    };
    added("in", "t-own", "mic-a", "111");            // a publication speaks for its owner
    added("out", "t-s1", "s1", "222");               // a received stream for its origin
    added("out", "t-share", "s1", "333", "screen_cast");
    added("out", "t-unknown", "nobody", "444");      // a stream the room does not know
    added("out", "t-bad", "s1", "12ab");             // not an ssrc
    added("out", "t-none", "s1", "abc");             // never the local microphone's 0
    added("out", "t-big", "s1", "4294967297");       // beyond 32 bits: not cut to 1
    struct Case {
        std::uint32_t ssrc;
        std::string speaker;
    } cases[] = {{111, "me"}, {222, "p2"}, {333, "-"}, {444, "-"}, {12, "-"}, {1, "-"}, {0, "local_user"}};
    // The ssrcs 12, 1 and 0 are the values that a careless reading of "12ab", "4294967297" and
    // "abc" would give. They must still have their old answers: nobody for the first two and the
    // local user for 0.
    for (const auto& c : cases) EXPECT_EQ(speakers.of(c.ssrc), c.speaker) << c.ssrc;

    // A removed track leaves the table, with the ssrc it was stored under.
    notice(R"("direction":"out","sessionType":"track-removed","trackId":"t-s1")");
    EXPECT_EQ(speakers.of(222), "-");
    EXPECT_EQ(speakers.of(111), "me");

    // A lost connection drops the sessions with their tracks: the next meeting's client, made
    // while this one still lives, finds none of this one's speakers in the table.
    client->OnServerDisconnected(msg(R"({"reason":"no reason","code":10010})"));
    drain();
    EXPECT_TRUE(client->TrackRecords().empty());
    // Before the disconnection this ssrc answered "me", so the entry was removed together with the
    // session.
    EXPECT_EQ(speakers.of(111), "-");
    table->Reset();
}

// The rows run against one channel, in order. The first two messages are filtered out by their
// text. The third is reported with its own code, 3008, in place of 3001, and takes the channel
// away, so the fourth finds nothing to report for.
TEST_F(ConferenceClientSessions, SessionErrorsAreFilteredAndReportedOncePerChannel)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    // Held by the test, so its uid can still be read for the last row, after the client has let
    // the channel go.
    auto pc = client->GetConferencePeerConnectionChannel("pub-1");
    ASSERT_TRUE(pc);
    struct Case {
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"Participant Terminate", {}},
        {"NO_RETRY_now", {}},
        {"Screen-cast is not supported", {"pcError pub-1 mic-a 3008 screen-cast is not supported"}},
        {"other failure", {}},  // the channel already left and reported once
    };
    for (const auto& c : cases) {
        client->OnStreamError(streams.back(), std::make_shared<Exception>(3001, c.message), "pub-1",
                              pc->GetPccUid());
        drain();
        EXPECT_EQ(log.take(), c.lines) << c.message;
    }
    EXPECT_EQ(client->GetConferencePeerConnectionChannel("pub-1"), nullptr);
    // A forced report reaches the observers without a channel.
    client->NotifyPccError("", "s", "", std::make_shared<Exception>(3007, "forced"), true);
    drain();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"pcError  s 3007 forced"}));
}

// Collects what reaches a failure callback as "code text".
struct Failures {
    // Filled by the callback through the pointer to this object, so it has to outlive every
    // request it was given to. Successes leave no trace here, which makes an empty list the sign
    // of no failure.
    std::vector<std::string> seen;
    ConferenceClient::Failure callback()
    {
        return [this](std::unique_ptr<Exception> e) {
            seen.push_back(std::to_string(e->Type()) + " " + e->Message());
        };
    }
};

// One track carries both kinds, audio under ssrc 111 and video under 222. Muting one kind must
// mark only its own ssrc as inactive while the request to the server names the shared track. Each
// mute in the table is undone by the next row, so every pair starts with both kinds active.
TEST_F(ConferenceClientSessions, MuteFindsTheTrackAndMarksTheReceivedSsrcs)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    client->OnSignalingMessage(msg(R"({"id":"pub-1","status":"ready","extensionInfo":{"owner":"me",)"
                                   R"("transportId":"pub-1","direction":"out","sessionType":"track-added",)"
                                   R"("trackId":"t-av","mediaType":"av","streamFromId":"mic-a",)"
                                   R"("audioSsrc":"111","videoSsrc":"222","videoStatus":"active"}})"));
    drain();
    auto pc = client->GetConferencePeerConnectionChannel("pub-1");
    ASSERT_TRUE(pc);
    using zuv::rtc::base::TrackKind;
    auto* speech = zuv::rtc::SpeechExcitation::GetInstance();
    speech->set_localMicrophone_Mute(false);
    struct Case {
        bool mute;
        TrackKind kind;
        // The request keeps the kind that was asked for, so "av" goes out as one message and not
        // as two.
        std::string control, audio, video;
        // The local microphone follows the audio kind only: muting just the video leaves it on.
        bool audio_muted, video_muted, microphone_muted;
    } cases[] = {
        {true, TrackKind::kAudio, "pub-1|t-av|audio|pause", "inactive", "active", true, false, true},
        {false, TrackKind::kAudio, "pub-1|t-av|audio|play", "active", "active", false, false, false},
        {true, TrackKind::kVideo, "pub-1|t-av|video|pause", "active", "inactive", false, true, false},
        {false, TrackKind::kVideo, "pub-1|t-av|video|play", "active", "active", false, false, false},
        {true, TrackKind::kAudioAndVideo, "pub-1|t-av|av|pause", "inactive", "inactive", true, true, true},
        {false, TrackKind::kAudioAndVideo, "pub-1|t-av|av|play", "active", "active", false, false, false},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.mute ? "mute " : "unmute ") + std::to_string(int(c.kind));
        Failures failures;
        c.mute ? client->Mute("pub-1", "mic-a", c.kind, nullptr, failures.callback())
               : client->Unmute("pub-1", "mic-a", c.kind, nullptr, failures.callback());
        drain();
        EXPECT_TRUE(failures.seen.empty()) << what;
        ASSERT_FALSE(channel->controls.empty()) << what;
        EXPECT_EQ(channel->controls.back(), c.control) << what;
        std::string audio, video;
        // The statuses are set on the event queue, so they are read there as well.
        client->EventQueue()->postSync([&] {
            audio = client->TrackStatusBySsrc("111");
            video = client->TrackStatusBySsrc("222");
        });
        EXPECT_EQ(audio, c.audio) << what;
        EXPECT_EQ(video, c.video) << what;
        // The scripted channel never answers a control request, so this flag is set without
        // waiting for the server.
        EXPECT_EQ(pc->IsPublishedStreamAudioMuted("mic-a"), c.audio_muted) << what;
        EXPECT_EQ(pc->IsPublishedStreamVideoMuted("mic-a"), c.video_muted) << what;
        EXPECT_EQ(speech->local_microphone_muted(), c.microphone_muted) << what;
    }
}

// The server's track notices are left out on purpose, so no track id is known. Whether Mute can
// still work depends on how the session was made.
TEST_F(ConferenceClientSessions, MuteWithoutATrackRecord)
{
    Failures offline;
    client->Mute("pub-1", "mic-a", zuv::rtc::base::TrackKind::kAudio, nullptr, offline.callback());
    drain();
    EXPECT_EQ(offline.seen, (std::vector<std::string>{"3001 Conference server is not connected."}));
    loggedIn();
    Publishing one, single;
    publish(one, "mic-a");
    // Made with a single peer connection for several streams, so naming the session alone would
    // not say which stream to pause.
    publish(single, "mic-b", true);
    struct Case {
        std::string session;
        int kind;
        std::string failure, control;
    } cases[] = {
        {"pub-1", 0, "3001 Invalid session id or track kind.", ""},
        {"pub-1", 4, "3001 Invalid session id or track kind.", ""},
        {"nobody", 1, "3001 Invalid session id or track kind.", ""},
        // One stream per session: the pause needs no track id.
        {"pub-1", 1, "", "pub-1||audio|pause"},
        // Several streams in one session: without its track nothing can be named.
        {"pub-2", 1, "3001 Can not find track id.", ""},
    };
    for (const auto& c : cases) {
        // Cleared for each row, since a refused request must send nothing and an old entry would
        // hide that.
        channel->controls.clear();
        Failures failures;
        client->Mute(c.session, c.session == "pub-1" ? "mic-a" : "mic-b",
                     static_cast<zuv::rtc::base::TrackKind>(c.kind), nullptr, failures.callback());
        drain();
        EXPECT_EQ(failures.seen, c.failure.empty() ? std::vector<std::string>{} : std::vector{c.failure})
            << c.session << " " << c.kind;
        EXPECT_EQ(channel->controls, c.control.empty() ? std::vector<std::string>{} : std::vector{c.control})
            << c.session << " " << c.kind;
    }
}

TEST(ConferenceBitrateText, OneDecimalCutWholePartKept)
{
    // The second decimal is cut and not rounded, so 1.25 gives "x1.2" and 100.75 gives "x100.7". A
    // whole number still shows one decimal, as in "x2.0", and a whole part of two or three digits
    // stays complete.
    const std::pair<double, const char*> cases[] = {{1.2, "x1.2"},   {0.8, "x0.8"}, {1.25, "x1.2"},
                                                    {10.5, "x10.5"}, {2, "x2.0"},   {100.75, "x100.7"}};
    for (const auto& [multiplier, text] : cases)
        EXPECT_EQ(ConferenceClient::BitrateMultiplierText(multiplier), text) << multiplier;
}

// Only the parameters that were set appear in the message, so the server leaves the others as they
// are. Options without a change still send an update, with an empty set of parameters.
TEST_F(ConferenceClientSessions, SubscriptionUpdatesCarryOnlyTheChangedParameters)
{
    Failures offline;
    client->UpdateSubscription("pub-1", "s1", {}, nullptr, offline.callback());
    drain();
    // Offline is one failure, not two.
    EXPECT_EQ(offline.seen, (std::vector<std::string>{"3001 Conference server is not connected."}));
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    using Options = SubscriptionUpdateOptions;
    // Takes a function that changes the video part of otherwise untouched options, so each row
    // names only the field it is about.
    auto with = [](auto set) {
        Options o;
        set(o.video);
        return o;
    };
    struct Case {
        Options options;
        std::string parameters;
    } cases[] = {
        {with([](auto& v) { v.frame_rate = 24.9; }), R"({"framerate":24})"},
        {Options{}, "{}"},
        {with([](auto& v) {
             // A resolution with one side 0 counts as not set and is left out, where the complete
             // one in the next row is sent.
             v.resolution = {640, 0};
         }),
         "{}"},
        {with([](auto& v) {
             v.resolution = {640, 480};
         }),
         R"({"resolution":{"width":640,"height":480}})"},
        {with([](auto& v) { v.bitrate_multiplier = 10.5; }), R"({"bitrate":"x10.5"})"},
        {with([](auto& v) { v.keyframe_interval = 5; }), R"({"keyFrameInterval":5})"},
    };
    for (const auto& c : cases) {
        channel->updates.clear();
        client->UpdateSubscription("pub-1", "s1", c.options, nullptr, nullptr);
        // Read without a drain: the request has reached the channel by the time the call returns.
        ASSERT_EQ(channel->updates.size(), 1u) << c.parameters;
        const auto& sent = channel->updates.front();
        Json::Value parameters;
        // The expected text is parsed too, so the comparison is between values and does not depend
        // on layout or the order of keys.
        ASSERT_TRUE(ParseJsonText(c.parameters, parameters));
        EXPECT_EQ(sent["id"].asString(), "pub-1");
        EXPECT_EQ(sent["operation"].asString(), "update");
        EXPECT_EQ(sent["data"]["video"]["from"].asString(), "s1");
        EXPECT_EQ(sent["data"]["video"]["parameters"], parameters) << c.parameters;
    }
}

// First come the refusals, offline and for a bad body, and then the live state, which must change
// with the server's answer and not with the request.
TEST_F(ConferenceClientTest, LiveControlChecksItsBodyAndFollowsTheAnswer)
{
    Failures offline;
    client->LiveControl(R"({"operation":"start"})", nullptr, offline.callback());
    drain();
    EXPECT_EQ(offline.seen, (std::vector<std::string>{"3001 Conference server is not connected."}));
    loggedIn();
    // "[1]" is valid JSON but no object and counts as wrong, like text that does not parse. An
    // operation that is not a text counts as an empty one.
    const std::pair<const char*, const char*> refused[] = {
        {"not json", "3003 json is wrong."},
        {"[1]", "3003 json is wrong."},
        {"{}", "3003 operation is empty."},
        {R"({"operation":3})", "3003 operation is empty."}};
    for (const auto& [body, text] : refused) {
        Failures failures;
        client->LiveControl(body, nullptr, failures.callback());
        drain();
        EXPECT_EQ(failures.seen, std::vector<std::string>{text}) << body;
    }
    // None of the four bodies got as far as the channel.
    EXPECT_TRUE(channel->requests.empty());

    auto live = [&] { return client->CurrentConferenceInfo()->Settings().in_livecast; };
    // The rows share one room, so live depends on the row before. A refused "stop" leaves the
    // state true. "Start" succeeds at the channel but is not the exact word "start", so the state
    // becomes false.
    struct Case {
        const char* operation;
        bool succeeds, live;
    } cases[] = {{"start", true, true},
                 {"stop", false, true},
                 {"Start", true, false},
                 {"start", true, true},
                 {"stop", true, false}};
    for (const auto& c : cases) {
        int successes = 0;
        Failures failures;
        client->LiveControl(
            std::string(R"({"operation":")") + c.operation + R"("})", [&] { ++successes; },
            failures.callback());
        ASSERT_FALSE(channel->live_answers.empty());
        // The copies let the test call one of the two callbacks without touching the channel's
        // list.
        auto [ok, fail] = channel->live_answers.back();
        if (c.succeeds)
            ok();
        else
            fail(std::make_unique<Exception>(3003, "refused"));
        drain();
        EXPECT_EQ(successes, c.succeeds ? 1 : 0) << c.operation;
        EXPECT_EQ(failures.seen.size(), c.succeeds ? 0u : 1u) << c.operation;
        EXPECT_EQ(live(), c.live) << c.operation;
    }
}

// The body is only checked for being a JSON object and then passed on as it was written. The first
// call fails without a request, so the channel has seen just the second.
TEST_F(ConferenceClientTest, StreamControlSendsOnlyObjects)
{
    loggedIn();
    Failures failures;
    client->StreamControl("not json", nullptr, failures.callback());
    client->StreamControl(R"({"id":"s1","operation":"mix"})", nullptr, failures.callback());
    drain();
    EXPECT_EQ(failures.seen, (std::vector<std::string>{"3001 The request is not a JSON object."}));
    EXPECT_EQ(channel->requests,
              (std::vector<std::string>{R"(stream-control {"id":"s1","operation":"mix"})"}));
}

// Compares the configuration of a session with that of its client. Both servers must arrive in
// their order and with their credentials, and everything not set by options must keep its default.
TEST(ConferenceChannelConfiguration, SessionsTakeTheClientsIceServersAndTheFirstOptions)
{
    ConferenceClientConfiguration configuration;
    configuration.ice_servers = {{{"turn:127.0.0.1:3478"}, "u", "p"}, {{"stun:127.0.0.1:3479"}, "", ""}};
    auto client = ConferenceClient::Create(configuration, std::make_shared<ScriptedChannel>());
    const auto plain = client->MakeChannelConfiguration();
    ASSERT_EQ(plain.servers.size(), 2u);
    EXPECT_EQ(plain.servers[0].urls, std::vector<std::string>{"turn:127.0.0.1:3478"});
    EXPECT_EQ(plain.servers[0].username, "u");
    EXPECT_EQ(plain.servers[1].urls, std::vector<std::string>{"stun:127.0.0.1:3479"});
    EXPECT_EQ(plain.continualGatheringPolicy, zuv::webrtc::ContinualGatheringPolicy::GatherContinually);
    EXPECT_TRUE(plain.video.empty() && plain.audio.empty());
    // One check for three settings: the first two are off, and the degradation preference is not
    // set at all.
    EXPECT_FALSE(plain.enableSinglePc || plain.enableBackpressure || plain.degradationPreference);

    zuv::rtc::base::SubscribeOptions options;
    options.video.codecs = {{zuv::rtc::base::VideoCodec::kH264, ""}, {zuv::rtc::base::VideoCodec::kVp8, ""}};
    options.audio.codecs = {{zuv::rtc::base::AudioCodec::kOpus, 2, 48000}};
    options.enable_single_pc = true;
    // The codecs keep the order of the options, H.264 before VP8.
    const auto sub = client->MakeSubscribeChannelConfiguration(options);
    ASSERT_EQ(sub.video.size(), 2u);
    EXPECT_EQ(sub.video[0].codec, zuv::rtc::base::VideoCodec::kH264);
    EXPECT_EQ(sub.video[1].codec, zuv::rtc::base::VideoCodec::kVp8);
    ASSERT_EQ(sub.audio.size(), 1u);
    EXPECT_EQ(sub.audio[0].codec, zuv::rtc::base::AudioCodec::kOpus);
    // The values are unsigned, so a sum of 0 means that both are 0: the options set no bitrate
    // limit.
    EXPECT_EQ(sub.video[0].maxBitrate + sub.audio[0].maxBitrate, 0u);
    EXPECT_TRUE(sub.enableSinglePc);
    EXPECT_FALSE(sub.degradationPreference);
    client->ClearEventQueueTask();
}

// The rows mix the switches so that a value copied into the wrong field would show: no row has the
// same setting everywhere, and each has its own number of IPv6 networks, 0 included.
TEST(ConferenceChannelConfiguration, SessionsTakeTheClientsNetworkPolicyAndIpv6Switches)
{
    using zuv::webrtc::CandidateNetworkPolicy;
    struct Case {
        std::int32_t policy;
        bool noIpv6, noIpv6OnWifi;
        std::int32_t maxIpv6;
        CandidateNetworkPolicy expected;
    };
    const Case cases[] = {
        {1, true, true, 5, CandidateNetworkPolicy::All},
        {2, false, true, 0, CandidateNetworkPolicy::LowCost},
        {3, true, false, 7, CandidateNetworkPolicy::All},  // only 2 means low-cost
        {0, false, false, 1, CandidateNetworkPolicy::All},
    };
    for (const auto& c : cases) {
        ConferenceClientConfiguration configuration;
        configuration.candidate_network_policy = c.policy;
        configuration.disable_ipv6 = c.noIpv6;
        configuration.disable_ipv6_on_wifi = c.noIpv6OnWifi;
        configuration.max_ipv6_networks = c.maxIpv6;
        auto client = ConferenceClient::Create(configuration, std::make_shared<ScriptedChannel>());
        // Both kinds of configuration go through the same checks, as a switch that is applied to
        // published sessions only would be easy to overlook.
        for (const auto& made : {client->MakeChannelConfiguration(), client->MakeSubscribeChannelConfiguration({})}) {
            EXPECT_EQ(made.candidateNetworkPolicy, c.expected) << c.policy;
            EXPECT_EQ(made.disableIpv6, c.noIpv6) << c.policy;
            EXPECT_EQ(made.disableIpv6OnWifi, c.noIpv6OnWifi) << c.policy;
            EXPECT_EQ(made.maxIpv6Networks, c.maxIpv6) << c.policy;
        }
        client->ClearEventQueueTask();
    }
}

// The speaking state takes the stream's default mute, but only when the publication is confirmed
// and not for a screen cast. In the first two rows before and after differ, so a client that never
// sets the state fails. In the third the default mute is true and the state must stay false.
TEST_F(ConferenceClientSessions, TheMicrophoneFollowsTheFirstAudioStreamOnceConfirmed)
{
    loggedIn();
    auto* speech = zuv::rtc::SpeechExcitation::GetInstance();
    struct Case {
        bool screencast, default_mute;
        bool before, after;
    } cases[] = {{false, true, false, true}, {false, false, true, false}, {true, true, false, false}};
    int n = 0;
    for (const auto& c : cases) {
        speech->set_localMicrophone_Mute(c.before);
        zuv::rtc::base::PublishOptions options;
        options.is_screencast = c.screencast;
        options.default_mute_audio = c.default_mute;
        Publishing out;
        // One channel serves all the rows, so the n-th stream belongs to the session "pub-n".
        const std::string label = "mic-" + std::to_string(++n);
        publish(out, label, options);
        // The session is ready by now but not confirmed. Had the publication failed instead, the
        // state of the microphone must not have been touched.
        EXPECT_EQ(speech->local_microphone_muted(), c.before);  // nothing before the confirmation
        trackAdded("pub-" + std::to_string(n), label);
        checks(1);
        ASSERT_TRUE(settle([&] { return out.publication != nullptr; })) << label;
        EXPECT_EQ(speech->local_microphone_muted(), c.after) << label;
    }
}

// In a list of streams the speaking state follows the first one that carries audio, and the
// session counts as made once the last stream is announced.
TEST_F(ConferenceClientSessions, TheSpeakingStateFollowsTheFirstStreamWithAudio)
{
    loggedIn();
    using zuv::rtc::base::PublishOptions;
    // A single peer connection is always chosen here, because the rows publish two streams in one
    // session.
    auto options = [](bool mute, bool screencast = false) {
        PublishOptions o;
        o.enable_single_pc = true;
        o.default_mute_audio = mute;
        o.is_screencast = screencast;
        return o;
    };
    auto* speech = zuv::rtc::SpeechExcitation::GetInstance();
    // In the first row the video stream comes first with its mute off, and the audio stream second
    // with it on. The result true can come only from the second. In the second row the audio
    // belongs to a screen share, so its mute is ignored.
    struct Case {
        std::string what;
        std::vector<PublishOptions> options;
        bool after;
    } cases[] = {
        {"the second stream's options", {options(false), options(true)}, true},
        {"a screen share's audio sets nothing", {options(true), options(true, true)}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Starts every row from the same state, since the object is shared by the process and
        // keeps what the row before left.
        speech->set_localMicrophone_Mute(false);
        const std::string camera = "cam-" + std::to_string(++n), mic = "mic-" + std::to_string(n);
        Publishing out;
        client->Publish(
            {localStream(camera, "video"), localStream(mic, "audio")}, c.options,
            [&out](std::shared_ptr<ConferencePublication> p) { out.publication = p; }, nullptr);
        drain();
        const std::string id = channel->answerPublish();
        client->OnSignalingMessage(msg(R"({"id":")" + id + R"(","status":"ready"})"));
        drain();
        trackAdded(id, camera);  // the first stream confirms nothing
        checks(1);
        EXPECT_FALSE(out.publication) << c.what;
        trackAdded(id, mic);
        checks(1);
        ASSERT_TRUE(settle([&] { return out.publication != nullptr; })) << c.what;
        EXPECT_EQ(out.publication->Id(), id);
        EXPECT_EQ(speech->local_microphone_muted(), c.after) << c.what;
    }
}

// What counts is the source that the server named in the track notice. Both streams are published
// in the same way, and only ending the one from "mic" mutes the local voice.
TEST_F(ConferenceClientSessions, EndingTheMicrophonesSessionSilencesTheLocalVoice)
{
    loggedIn();
    auto* speech = zuv::rtc::SpeechExcitation::GetInstance();
    struct Case {
        const char* source;
        bool muted_after;
    } cases[] = {{"mic", true}, {"screen-cast", false}};
    int n = 0;
    for (const auto& c : cases) {
        Publishing out;
        const std::string label = "audio-" + std::to_string(++n);
        publish(out, label);
        const std::string session = "pub-" + std::to_string(n);
        client->OnSignalingMessage(msg(R"({"peerId":")" + session + R"(","status":"ready","extensionInfo":{)"
                                       R"("owner":"me","transportId":")" + session +
                                       R"(","direction":"in","sessionType":"track-added","trackId":"t-)" +
                                       label + R"(","mediaType":"audio","audioSource":")" + c.source +
                                       R"(","streamFromId":")" + label + R"("}})"));
        drain();
        checks(1);
        ASSERT_TRUE(settle([&] { return out.publication != nullptr; })) << c.source;
        // Set after the confirmation, which writes this state itself; set earlier, the value could
        // be overwritten before the end of the session is tested.
        speech->set_localMicrophone_Mute(false);
        client->UnPublish(session, nullptr, nullptr);
        // Read straight after the call, with no drain between, so the voice is silenced before
        // UnPublish returns.
        EXPECT_EQ(speech->local_microphone_muted(), c.muted_after) << c.source;
    }
}

// Makes one session of each kind, "pub-1" published and "pub-2" subscribed, and uses each with the
// calls of the other. The refusals come as exactly one failure per call.
TEST_F(ConferenceClientSessions, StreamChangesNeedASessionOfTheirOwnKind)
{
    Failures offline;
    client->RemovePublishStream("pub-1", {"mic-a"}, nullptr, offline.callback());
    drain();
    EXPECT_EQ(offline.seen, (std::vector<std::string>{"3001 Conference server is not connected."}));
    loggedIn();
    Publishing out;
    publish(out, "mic-a", true);
    const std::string subscription = subscribe(true);
    ASSERT_EQ(subscription, "pub-2");
    auto local = streams.back();
    auto remote = client->RemoteStreamById("s1");
    using zuv::rtc::base::PublishOptions;
    using zuv::rtc::base::SubscribeOptions;
    // The shared answer for a session that is unknown or of the wrong kind, for a null stream, and
    // for lists of streams and options that differ in length.
    const std::string none = "3001 Null pointer is not allowed.";
    struct Case {
        std::string what;
        std::function<void(ConferenceClient::Failure)> call;
        std::string failure;
    } cases[] = {
        {"add to a subscription",
         [&](auto f) { client->AddPublishStream("pub-2", {local}, {PublishOptions{}}, nullptr, f); }, none},
        {"subscribe into a publication",
         [&](auto f) { client->AddSubscribeStream("pub-1", {remote}, {SubscribeOptions{}}, nullptr, f); },
         none},
        {"remove from a subscription",
         [&](auto f) { client->RemovePublishStream("pub-2", {"s1"}, nullptr, f); }, none},
        {"unknown session", [&](auto f) { client->RemoveSubscribeStream("", {"s1"}, nullptr, f); }, none},
        {"no streams", [&](auto f) { client->AddPublishStream("pub-1", {}, {}, nullptr, f); },
         "3001 stream_list is empty."},
        {"no remote streams", [&](auto f) { client->AddSubscribeStream("pub-2", {}, {}, nullptr, f); },
         "3001 stream_list is empty."},
        {"no local ids", [&](auto f) { client->RemovePublishStream("pub-1", {}, nullptr, f); },
         "3001 local_stream_ids is empty."},
        {"no remote ids", [&](auto f) { client->RemoveSubscribeStream("pub-2", {}, nullptr, f); },
         "3001 remote_stream_ids is empty."},
        {"a missing stream",
         [&](auto f) { client->AddPublishStream("pub-1", {nullptr}, {PublishOptions{}}, nullptr, f); }, none},
        {"options out of step",
         [&](auto f) { client->AddSubscribeStream("pub-2", {remote}, {}, nullptr, f); }, none},
    };
    for (const auto& c : cases) {
        Failures failures;
        c.call(failures.callback());
        drain();
        EXPECT_EQ(failures.seen, std::vector<std::string>{c.failure}) << c.what;
    }
    std::vector<std::string> removed;
    // A local id that the session does not carry is not an error: the call succeeds and its text
    // says that nothing is left to remove.
    client->RemovePublishStream(
        "pub-1", {"not-here"}, [&](const std::string& text) { removed.push_back(text); }, nullptr);
    drain();
    EXPECT_EQ(removed, std::vector<std::string>{"all streams have been removed"});
}

// The checks before a session is made report in their order, the first failing one only; those
// about the streams also reach the observers as a session error without a session. No session
// is asked of the server.
TEST_F(ConferenceClientSessions, PublishAndSubscribeRefuseBeforeMakingASession)
{
    using zuv::rtc::base::PublishOptions;
    using zuv::rtc::base::RemoteStream;
    using zuv::rtc::base::SubscribeOptions;
    // The three kinds of stream the rows need: one with audio, one without tracks, and below a
    // remote one that the room has never announced.
    const auto mic = localStream("mic-a", "audio"), silent = localStream("none", "");
    const auto unknown = std::make_shared<RemoteStream>("s9", "p2");
    SubscribeOptions nothing;
    nothing.audio.disabled = nothing.video.disabled = true;
    const std::string neither = "Publishing local stream with neither audio nor video.";
    const std::string invalid = "Subscribing an invalid stream. Please check whether this stream is removed.s9";
    const std::string disabled = "Subscribing with both audio and video disabled is not allowed.s1";
    // online says whether the row needs a login. The offline rows stand first, because the login
    // made for the first online row lasts for the others. told is what the observers hear besides
    // the caller. The first row shows the order of the checks: an empty list is reported even
    // before the missing connection.
    struct Case {
        bool online;
        std::string what;
        std::function<void(ConferenceClient::Failure)> call;
        std::string failure;
        std::vector<std::string> told;
    } cases[] = {
        {false, "publish nothing, offline", [&](auto f) { client->Publish({}, {}, nullptr, f); },
         "3001 stream_list is empty.", {}},
        {false, "publish offline", [&](auto f) { client->Publish({mic}, {PublishOptions{}}, nullptr, f); },
         "3001 Conference server is not connected.", {}},
        {false, "subscribe an unknown stream offline",
         [&](auto f) { client->Subscribe({unknown}, {SubscribeOptions{}}, nullptr, f); },
         "3001 Conference server is not connected.", {}},
        {true, "publish no stream",
         [&](auto f) { client->Publish({nullptr}, {PublishOptions{}}, nullptr, f); },
         "3001 Null pointer is not allowed.", {}},
        {true, "publish a stream without tracks",
         [&](auto f) { client->Publish({silent}, {PublishOptions{}}, nullptr, f); }, "3007 " + neither,
         {"pcError  none 3007 " + neither}},
        {true, "the second stream without tracks names the first",
         [&](auto f) { client->Publish({mic, silent}, {PublishOptions{}, PublishOptions{}}, nullptr, f); },
         "3007 " + neither, {"pcError  mic-a 3007 " + neither}},
        {true, "subscribe nothing", [&](auto f) { client->Subscribe({}, {}, nullptr, f); },
         "3001 stream_list is empty.", {}},
        {true, "the second stream never announced",
         [&](auto f) {
             // The stream at fault is the second one, and here the message and the observers' line
             // both name it, unlike a publication, whose line names the first stream of the list.
             client->Subscribe({client->RemoteStreamById("s1"), unknown}, {SubscribeOptions{}, SubscribeOptions{}},
                               nullptr, f);
         },
         "3007 " + invalid, {"pcError  s9 3007 " + invalid}},
        {true, "subscribe with audio and video disabled",
         [&](auto f) { client->Subscribe({client->RemoteStreamById("s1")}, {nothing}, nullptr, f); },
         "3003 " + disabled, {"pcError  s1 3003 " + disabled}},
    };
    for (const auto& c : cases) {
        if (c.online && !client->IsConnected()) loggedIn();
        Failures failures;
        c.call(failures.callback());
        // The second drain is for the observers' notice, which may be queued only while the first
        // one runs.
        drain();
        drain();
        EXPECT_EQ(failures.seen, std::vector<std::string>{c.failure}) << c.what;
        EXPECT_EQ(log.take(), c.told) << c.what;
        EXPECT_TRUE(channel->publish_answers.empty()) << c.what;
    }
}

// The message must name the track whose video is to change. Without a known video track the
// session's own id stands in its place, and an audio record does not count as one.
TEST_F(ConferenceClientSessions, SubscribeInfoNamesTheVideoTrackOfTheStream)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    const std::string subscription = subscribe();
    Failures failures;
    // The id exists but belongs to a publication, so it is refused like an unknown one and nothing
    // is sent.
    client->UpdateSubscribeInfo("pub-1", "s1", 640, 360, nullptr, failures.callback());  // a publication
    drain();
    EXPECT_EQ(failures.seen, (std::vector<std::string>{"3001 Invalid subscription id."}));
    EXPECT_TRUE(channel->updates.empty());

    auto record = [&](const std::string& session, const std::string& track, const std::string& kind) {
        client->OnSignalingMessage(msg(R"({"id":")" + session +
                                       R"(","status":"ready","extensionInfo":{"owner":"me",)"
                                       R"("transportId":")" +
                                       session +
                                       R"(","direction":"out","sessionType":"track-added","trackId":")" +
                                       track + R"(","mediaType":")" + kind + R"(","streamFromId":"s1"}})"));
        drain();
    };
    auto sentTrack = [&] {
        // Cleared on each call, so the count of 1 and the track id both belong to the update just
        // made. An empty list gives an empty text in place of an undefined back.
        channel->updates.clear();
        client->UpdateSubscribeInfo(subscription, "s1", 640, 360, nullptr, nullptr);
        EXPECT_EQ(channel->updates.size(), 1u);
        return channel->updates.empty()
                   ? std::string()
                   : channel->updates.back()["media"]["video"]["parameters"]["trackId"].asString();
    };
    record(subscription, "t-audio", "audio");
    EXPECT_EQ(sentTrack(), subscription);  // no video track: the session names itself
    record(subscription, "t-video", "video");
    EXPECT_EQ(sentTrack(), "t-video");
    EXPECT_EQ(channel->updates.back()["media"]["video"]["parameters"]["resolution"]["width"].asInt(), 640);
}

// The offline call comes before the login and the unknown session after it, so the two refusals
// are told apart: a missing connection is reported first, a missing session only when there is a
// connection.
TEST_F(ConferenceClientSessions, IceRestartNeedsAKnownSession)
{
    Failures offline, unknown;
    client->IceRestart("pub-1", nullptr, offline.callback());
    loggedIn();
    client->IceRestart("nobody", nullptr, unknown.callback());
    drain();
    EXPECT_EQ(offline.seen, (std::vector<std::string>{"3001 Conference server is not connected."}));
    EXPECT_EQ(unknown.seen, (std::vector<std::string>{"3001 Null pointer is not allowed."}));
}

// The sessions' peer connections are fakes that count statistics requests and answer them with
// the report the test makes; the statistics tick runs in virtual time.
class ConferenceClientStats : public ConferenceClientSessions {
protected:
    // Takes the place of the base set-up and does not call it, because the client must be created
    // with the factory for the fakes. The factory keeps a pointer to this fixture, so the client
    // has to go first, which TearDown sees to.
    void SetUp() override
    {
        channel = std::make_shared<ScriptedChannel>();
        client = ConferenceClient::Create(
            {}, channel, &clock, [this](const zuv::rtc::base::ChannelConfiguration&, zuv::webrtc::PeerConnectionObserver* o) {
                auto pc = std::make_shared<test::FakePeerConnection>(o);
                std::lock_guard lock(made_mutex);
                // Kept in the order they are made, so fake(0) belongs to the first session of the
                // test, whether it publishes or subscribes.
                made.push_back(pc);
                return pc;
            });
        client->AddObserver(log);
    }
    // Gives null while the session's peer connection does not exist yet.
    std::shared_ptr<test::FakePeerConnection> fake(std::size_t i)
    {
        std::lock_guard lock(made_mutex);
        return i < made.size() ? made[i] : nullptr;
    }
    // One statistics tick, and what its reports and errors posted.
    void tick()
    {
        // One step passes through the queue several times: the tick asks for reports, the reports
        // come back as tasks of their own, and an error found in them is posted again. A single
        // drain would leave the later stages for the next tick.
        clock.advance(ConferenceClient::kStatisticsTick);
        drain();  // the tick and its requests
        drain();  // the reports
        drain();  // the errors they raised
    }
    // Sent audio of one track whose counters never move; each report is 10001 ms after the last.
    static void stalled(test::FakePeerConnection& pc, const std::string& track, std::int64_t ssrc)
    {
        // The time lives behind a shared pointer, since the lambda captures by value and its
        // copies must go on counting together. The first report is stamped 10001 ms and the second
        // 20002 ms, however little virtual time has passed between them.
        auto time_ms = std::make_shared<double>(0);
        // The fake's report function is replaced under the fake's own lock, as the client may be
        // asking for a report at that moment.
        std::lock_guard lock(pc.stats_mutex);
        pc.stats = [=] {
            *time_ms += 10001;
            zuv::webrtc::RtcStats s;
            s.id = "out-" + track;
            s.type = "outbound-rtp";
            s.timestampUs = *time_ms * 1000;
            s.members = {{"kind", std::string("audio")}, {"trackIdentifier", track}, {"ssrc", ssrc},
                         {"bytesSent", std::int64_t(100)}, {"packetsSent", std::int64_t(10)},
                         {"audioLevel", 0.5}};
            auto report = std::make_shared<zuv::webrtc::RtcStatsReport>();
            report->add(s);
            return std::shared_ptr<const zuv::webrtc::RtcStatsReport>(report);
        };
    }
    std::mutex made_mutex;
    std::vector<std::shared_ptr<test::FakePeerConnection>> made;
};

// Publish sessions are read on every second tick, subscribe sessions on every fifth, both on the
// first; the count runs 0 to 10 and then from 1. A session that is not ready is not read.
TEST_F(ConferenceClientStats, TheTickReadsPublishEverySecondAndSubscribeEveryFifthTick)
{
    loggedIn();
    Publishing out;
    publish(out, "mic-a");
    // Confirms the publication, so that it is not given up as unconfirmed while the ticks move the
    // clock on.
    trackAdded("pub-1", "mic-a");
    subscribe();
    client->Publish({streams.back()}, {zuv::rtc::base::PublishOptions{}}, nullptr, nullptr);
    drain();
    // The third session has an id and a peer connection but no "ready" status. Its fake must count
    // no request to the end.
    channel->answerPublish();  // no "ready": the session never becomes ready
    ASSERT_TRUE(fake(2));
    // Two digits for each tick, the requests to the publication and then those to the
    // subscription. "01" at the sixth tick is count 5, where only the subscription is read. Count
    // 10 reads both, and the next count is 1 and not 0, so the tick after it reads neither.
    std::string seen;
    for (int t = 0; t <= 12; ++t) {
        const int publish_before = fake(0)->stats_requests, subscribe_before = fake(1)->stats_requests;
        tick();
        seen += std::to_string(fake(0)->stats_requests - publish_before) +
                std::to_string(fake(1)->stats_requests - subscribe_before) + " ";
    }
    // Ticks 0..10, then the counts 1 and 2.
    EXPECT_EQ(seen, "11 00 10 00 10 01 10 00 10 00 11 00 10 ");
    EXPECT_EQ(fake(2)->stats_requests, 0);
}

// What a sent stream's statistics lead to: a stall is told three times, the fourth ends the
// session; a muted stream never stalls, nor sent audio while the signaling reconnects.
TEST_F(ConferenceClientStats, SentAudioStallsReachTheObserversUnlessMutedOrReconnecting)
{
    // The first session is left to stall until it ends. Then two more with equally still counters
    // show the exceptions: pub-2 is muted, and pub-3 is sent while the signaling reconnects.
    loggedIn();
    Publishing a;
    publish(a, "mic-a");
    trackAdded("pub-1", "mic-a");
    stalled(*fake(0), "mic-a-audio", 7);
    log.take();
    // Five readings: the first sets the values to compare with, and the four after it find the
    // same 100 bytes 10001 ms later. The first three of these give a "confError" line, and the
    // fourth gives "pcError" and ends the session.
    for (int t = 0; t < 9; ++t) tick();  // publish reads at counts 0, 2, 4, 6 and 8
    const std::string stall = " mic-a 4002 No audio data sent for a long time!";
    EXPECT_EQ(log.take(), (std::vector<std::string>{"confError pub-1" + stall, "confError pub-1" + stall,
                                                    "confError pub-1" + stall, "pcError pub-1" + stall}));
    EXPECT_EQ(client->GetConferencePeerConnectionChannel("pub-1"), nullptr);

    Publishing b, c;
    publish(b, "mic-b");
    trackAdded("pub-2", "mic-b");
    publish(c, "mic-c");
    trackAdded("pub-3", "mic-c");
    client->Mute("pub-2", "mic-b", zuv::rtc::base::TrackKind::kAudio, nullptr, nullptr);
    client->OnServerReconnect(msg(R"({"reason":"reconnecting","code":0})"));
    ASSERT_TRUE(client->IsReconnecting());
    stalled(*fake(1), "mic-b-audio", 8);
    stalled(*fake(2), "mic-c-audio", 9);
    log.take();
    // The count goes on from 8, so these ticks have the counts 9, 10 and then 1 to 10. Sent
    // sessions are read at 10, 2, 4, 6, 8 and 10.
    for (int t = 0; t < 12; ++t) tick();
    EXPECT_TRUE(client->GetConferencePeerConnectionChannel("pub-2")->IsPublishedStreamAudioMuted("mic-b"));
    // Shows that the reports were read all the same, so the empty log is due to the reconnecting
    // state and not to a missing reading.
    EXPECT_GE(fake(2)->stats_requests, 5);
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    client->OnRelogin(msg("{}"), nullptr);  // reconnected: stalls count again, the muted one still not
    log.take();
    // Counts 1 and 2, and so a single reading of each session. It gives one line, for pub-3, which
    // starts from the first warning because nothing was counted while the signaling was away.
    for (int t = 0; t < 2; ++t) tick();
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"confError pub-3 mic-c 4002 No audio data sent for a long time!"}));
}

// Received audio is judged only for ssrcs whose track the server announced; one that stops
// delivering bytes ends its session once its next reading shows no new bytes.
TEST_F(ConferenceClientStats, ReceivedAudioIsJudgedOnlyForAnnouncedTracks)
{
    // The fake delivers two received audio streams, of which the server has announced only ssrc
    // 555. The other never gains a byte and would end the session at the second reading if it were
    // judged.
    loggedIn();
    const std::string session = subscribe();
    client->OnSignalingMessage(msg(R"({"id":")" + session + R"(","status":"ready","extensionInfo":{"owner":"p2",)"
                                   R"("transportId":")" + session + R"(","direction":"out",)"
                                   R"("sessionType":"track-added","trackId":"t-s1","mediaType":"audio",)"
                                   R"("streamFromId":"s1","audioSsrc":"555"}})"));
    drain();
    // Atomic and shared, as the test switches it while the report function may be running on
    // another thread.
    auto flowing = std::make_shared<std::atomic<bool>>(true);
    {
        auto pc = fake(0);
        std::lock_guard lock(pc->stats_mutex);
        auto time_ms = std::make_shared<double>(0);
        auto bytes = std::make_shared<std::int64_t>(0);
        pc->stats = [flowing, time_ms, bytes] {
            *time_ms += 10001;
            // The announced stream gains 100 bytes in each report while it flows: 100 at count 0
            // and 200 at count 5. After the switch the next reading shows 200 again.
            if (*flowing) *bytes += 100;
            auto report = std::make_shared<zuv::webrtc::RtcStatsReport>();
            // 556, read first, has no announced track: its stall never counts.
            const std::pair<const char*, std::int64_t> streams[] = {{"a-556", 556}, {"b-555", 555}};
            for (const auto& [id, ssrc] : streams) {
                zuv::webrtc::RtcStats s;
                s.id = id;
                s.type = "inbound-rtp";
                s.timestampUs = *time_ms * 1000;
                s.members = {{"kind", std::string("audio")}, {"ssrc", ssrc},
                             {"bytesReceived", ssrc == 555 ? *bytes : std::int64_t(100)},
                             {"packetsReceived", std::int64_t(9)}};
                report->add(s);
            }
            return std::shared_ptr<const zuv::webrtc::RtcStatsReport>(report);
        };
    }
    log.take();
    // Six ticks are the counts 0 to 5, so there are two readings with new bytes between them and
    // nothing to report.
    for (int t = 0; t < 6; ++t) tick();  // subscribe readings at counts 0 and 5
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    *flowing = false;
    for (int t = 0; t < 5; ++t) tick();  // count 10: nothing new for 10001 ms
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"pcError " + session + " s1 4001 No decoded frame for more than 15 seconds"}));
    EXPECT_EQ(client->GetConferencePeerConnectionChannel(session), nullptr);
}


// Every way a session ends takes its health states with it, and the statuses of its received
// ssrcs: the server's later track notices find no record to clear them by, so a meeting where
// cameras go on and off would keep a state for every session it ever had. Each step ends one
// session (or takes one received track away); what the others keep stays.
TEST_F(ConferenceClientStats, AnEndedSessionLeavesNoHealthStateBehind)
{
    loggedIn();
    // The states that must exist at each moment, written as KeptSsrcs writes them. A set keeps
    // them sorted, and the comparison with the client's list relies on the same order there.
    std::set<std::string> kept;
    // Sent sessions pub-1 to pub-3, with the audio ssrcs 7 to 9.
    Publishing sent[3];
    for (int i = 0; i < 3; ++i) {
        const std::string label = std::string("mic-") + char('a' + i);
        publish(sent[i], label);
        trackAdded("pub-" + std::to_string(i + 1), label);
        // Gives each sent session a fixed ssrc, 7, 8 or 9, so that a state left behind can be
        // traced to its session.
        stalled(*fake(i), label + "-audio", 7 + i);
        kept.insert("publish-audio " + std::to_string(7 + i));
    }
    // Received sessions pub-4 to pub-7, the n-th with the ssrcs n00 (audio) and n01 (video).
    for (int n = 4; n <= 7; ++n) {
        // The numbering goes on from the three publications, so n is also the number in the
        // session's id: pub-4 has the ssrcs 400 and 401.
        const std::string id = subscribe();
        const std::string audio = std::to_string(n * 100), video = std::to_string(n * 100 + 1);
        client->OnSignalingMessage(
            msg(R"({"id":")" + id + R"(","status":"ready","extensionInfo":{"owner":"p2",)"
                R"("transportId":")" + id + R"(","direction":"out","sessionType":"track-added",)"
                R"("trackId":"t-)" + id + R"(","mediaType":"av","streamFromId":"s1",)"
                R"("audioSsrc":")" + audio + R"(","videoSsrc":")" + video + R"("}})"));
        // Each received session has four entries, a health state and a status for both ssrcs. With
        // the three of the sent sessions that makes 19 before the first step.
        for (const auto& k : {"receive-audio " + audio, "receive-video " + video, "status " + audio,
                              "status " + video})
            kept.insert(k);
    }
    tick();  // the first reading of the sent sessions makes their states
    const auto keptNow = [&] {
        std::vector<std::string> now;
        client->EventQueue()->postSync([&] { now = client->KeptSsrcs(); });
        return now;
    };
    ASSERT_EQ(keptNow(), std::vector<std::string>(kept.begin(), kept.end()));

    std::atomic<int> successes{0};
    const auto succeeded = [&] { return [&successes] { ++successes; }; };
    // Ends a session by an error of its transport. No stream is passed, so the line the observers
    // get has two blanks where the stream id would stand.
    const auto fail = [&](const std::string& session) {
        auto pc = client->GetConferencePeerConnectionChannel(session);
        ASSERT_TRUE(pc) << session;
        client->OnStreamError(nullptr, std::make_shared<Exception>(3001, "transport failed"), session,
                              pc->GetPccUid());
    };
    const auto reported = [&](const std::string& session) {
        return [&, session] { return log.has("pcError " + session + "  3001 transport failed"); };
    };
    // The counter is never set back, so each step names the total up to then: 1 after UnPublish, 2
    // after UnSubscribe and 3 after Leave.
    const auto successesAre = [&](int n) { return [&, n] { return successes == n; }; };
    // end starts the step, ended says when it has taken effect, and gone lists the entries that
    // must disappear with it. The steps use the sessions up one by one, and the last ends all that
    // are still there, so their order matters.
    const struct {
        const char* name;
        std::function<void()> end;
        std::function<bool()> ended;
        std::vector<std::string> gone;
    } steps[] = {
        {"unpublished", [&] { client->UnPublish("pub-1", succeeded(), nullptr); }, successesAre(1),
         {"publish-audio 7"}},
        {"publication failed", [&] { fail("pub-2"); }, reported("pub-2"), {"publish-audio 8"}},
        {"unsubscribed", [&] { client->UnSubscribe("pub-4", succeeded(), nullptr); }, successesAre(2),
         {"receive-audio 400", "receive-video 401", "status 400", "status 401"}},
        {"subscription failed", [&] { fail("pub-5"); }, reported("pub-5"),
         {"receive-audio 500", "receive-video 501", "status 500", "status 501"}},
        {"its track removed",
         [&] {
             // Here the session itself goes on and only its track is taken away, but the four
             // entries of that track must go as they do when a session ends.
             client->OnSignalingMessage(msg(R"({"id":"pub-6","status":"ready","extensionInfo":{"owner":"p2",)"
                                            R"("transportId":"pub-6","direction":"out",)"
                                            R"("sessionType":"track-removed","trackId":"t-pub-6"}})"));
         },
         [&] { return log.has("track- pub-6 t-pub-6"); },
         {"receive-audio 600", "receive-video 601", "status 600", "status 601"}},
        {"left", [&] { client->Leave(succeeded(), nullptr); }, successesAre(3),
         {"publish-audio 9", "receive-audio 700", "receive-video 701", "status 700", "status 701"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.end();
        ASSERT_TRUE(settle(step.ended));
        for (const auto& k : step.gone) kept.erase(k);
        // Compares the complete list, so the check fails for an entry that stayed and just as much
        // for one that another session lost.
        EXPECT_EQ(keptNow(), std::vector<std::string>(kept.begin(), kept.end()));
    }
    // Every expected entry was claimed by some step, so the table leaves none of the sessions out.
    EXPECT_TRUE(kept.empty());
}

// A Mute or Unmute reads the ssrcs of its track at once and sets their statuses later on the event
// queue; when the session or the track ends in between, no status of it comes back.
TEST_F(ConferenceClientStats, AMuteLandingAfterItsSessionEndedLeavesNoStatusBehind)
{
    // One session serves both cases. The first takes away only its track, the second ends it, so
    // they cannot change places. The one case unmutes and the other mutes, since both write a
    // status for each ssrc.
    loggedIn();
    const std::string session = subscribe();
    // Uses the same two ssrcs each time, under a new track id, so a status left over from the
    // first case would also show in the second.
    const auto added = [&](const std::string& track) {
        client->OnSignalingMessage(msg(R"({"id":")" + session + R"(","status":"ready","extensionInfo":{"owner":"p2",)"
                                       R"("transportId":")" + session + R"(","direction":"out",)"
                                       R"("sessionType":"track-added","trackId":")" + track + R"(",)"
                                       R"("mediaType":"av","streamFromId":"s1","audioSsrc":"555","videoSsrc":"556"}})"));
        drain();
    };
    const auto keptNow = [&] {
        std::vector<std::string> now;
        client->EventQueue()->postSync([&] { now = client->KeptSsrcs(); });
        return now;
    };
    const struct {
        const char* name;
        std::function<void()> end;
        std::function<bool()> ended;
        bool mute;
    } cases[] = {
        {"its track removed",
         [&] {
             client->OnSignalingMessage(msg(R"({"id":")" + session + R"(","status":"ready","extensionInfo":{)"
                                            R"("owner":"p2","transportId":")" + session + R"(","direction":"out",)"
                                            R"("sessionType":"track-removed","trackId":"t-1"}})"));
         },
         [&] { return log.has("track- " + session + " t-1"); }, false},
        {"its session failed",
         [&] {
             auto pc = client->GetConferencePeerConnectionChannel(session);
             client->OnStreamError(nullptr, std::make_shared<Exception>(3001, "transport failed"), session,
                                   pc->GetPccUid());
         },
         [&] { return log.has("pcError " + session + "  3001 transport failed"); }, true},
    };
    int track = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass adds "t-1", the id that the removal in the first case names.
        added("t-" + std::to_string(++track));
        ASSERT_EQ(keptNow(), (std::vector<std::string>{"receive-audio 555", "receive-video 556", "status 555",
                                                       "status 556"}));
        // The queue held until both the end and the Mute's write wait on it, the end first.
        std::promise<void> gate;
        client->EventQueue()->post([held = gate.get_future().share()] { held.wait(); });
        c.end();
        // The task that writes the statuses is queued behind the end of the session or track. It
        // runs with ssrcs that were read before, and must notice that they no longer belong to
        // anything.
        c.mute ? client->Mute(session, "s1", zuv::rtc::base::TrackKind::kAudioAndVideo, nullptr, nullptr)
               : client->Unmute(session, "s1", zuv::rtc::base::TrackKind::kAudioAndVideo, nullptr, nullptr);
        // Lets the queue go on, first with the end and then with the late write.
        gate.set_value();
        ASSERT_TRUE(settle(c.ended));
        EXPECT_EQ(keptNow(), std::vector<std::string>{});
    }
}

// A statistics report reaches the event queue after its request; when the session ended in
// between while something still held its channel, the report makes no state for it again.
TEST_F(ConferenceClientStats, AReportLandingAfterItsSessionEndedMakesNoStateAgain)
{
    loggedIn();
    Publishing a;
    publish(a, "mic-a");
    trackAdded("pub-1", "mic-a");
    stalled(*fake(0), "mic-a-audio", 7);
    // Keeps the channel alive beyond its session, so the late report cannot be turned away merely
    // because its channel is gone.
    const auto held = client->GetConferencePeerConnectionChannel("pub-1");
    {
        // The session ends while the engine gathers the report it asked for.
        std::lock_guard lock(fake(0)->stats_mutex);
        // Wraps the report function that stalled installed: the capture copies the old one before
        // the new one takes its place. UnPublish then runs between the request for the report and
        // its delivery, which is the order this test is about.
        fake(0)->stats = [this, report = fake(0)->stats] {
            client->UnPublish("pub-1", nullptr, nullptr);
            return report();
        };
    }
    // The first tick, count 0, reads published sessions, so a single one is enough to set off the
    // report and the end of the session with it.
    tick();
    std::vector<std::string> kept;
    // Read on the event queue, behind what the tick left there. An entry "publish-audio 7" here
    // would mean that the report had made the state anew.
    client->EventQueue()->postSync([&] { kept = client->KeptSsrcs(); });
    EXPECT_EQ(kept, std::vector<std::string>{});
}

}  // namespace
