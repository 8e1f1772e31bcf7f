// The peer-to-peer channel against a recording signaling sender: what it says, in what order,
// and what each operation reports. The peer connection is real; the remote side is scripted.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/p2p/P2PClient.h"
#include "rtc/sdk/p2p/P2PPeerConnectionChannel.h"

using namespace zuv::rtc;
using namespace zuv::rtc::p2p;

namespace {

// What a sender was asked to send, in order. The mutex guards texts because the channel sends from
// its own queue while the test thread reads; tests hold it through a shared_ptr, so it can outlast
// the channel that writes to it.
struct Wire {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;

    // Returns parsed copies, so a caller can index and loop over them without the lock while more
    // messages arrive.
    std::vector<Json::Value> messages()
    {
        std::lock_guard lock(mutex);
        std::vector<Json::Value> out;
        for (const auto& t : texts) {
            Json::Value v;
            std::istringstream in(t);
            Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
            out.push_back(v);
        }
        return out;
    }
    std::vector<std::string> types()
    {
        std::vector<std::string> out;
        for (const auto& m : messages()) out.push_back(m["type"].asString());
        return out;
    }
    // Polls every 10 ms. The 60 second limit costs time only when something is wrong, and the
    // result is returned rather than asserted so that the caller decides whether to go on. A count
    // above one waits for repeats, such as the close that follows a leading close.
    bool waitForType(const std::string& type, int count = 1)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            const auto t = types();
            if (std::count(t.begin(), t.end(), type) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// Plays a signaling transport that delivers at once: the message is recorded and success reported
// within the same call. No remote side exists behind it, so an answer comes only when a test feeds
// one in.
class RecordingSender : public P2PSignalingSender {
public:
    explicit RecordingSender(std::shared_ptr<Wire> wire, std::string to = "bob")
        : m_wire(std::move(wire)), m_to(std::move(to))
    {
    }
    void SendSignalingMessage(const std::string& message, const std::string& remoteId,
                              SuccessCallback onSuccess, FailureCallback) override
    {
        EXPECT_EQ(remoteId, m_to);
        {
            // The lock ends before the callback runs. The callback may send again, and locking
            // this mutex twice on one thread is undefined. Recording first means that a test woken
            // by the success finds the message already there.
            std::lock_guard lock(m_wire->mutex);
            m_wire->texts.push_back(message);
        }
        if (onSuccess) onSuccess();
    }

private:
    std::shared_ptr<Wire> m_wire;
    std::string m_to;
};

// Collects outcomes as text, "name:ok" or "name:code message", so that one string comparison
// checks which operation ended, how and why. The callbacks hold a plain pointer to this object,
// which must therefore outlive the operations they were given to.
struct Results {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(std::string e)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    SuccessCallback success(const std::string& name)
    {
        return [this, name] { add(name + ":ok"); };
    }
    FailureCallback failure(const std::string& name)
    {
        return [this, name](std::unique_ptr<base::Exception> e) {
            add(name + ":" + std::to_string(e->Type()) + " " + e->Message());
        };
    }
    // Searches the whole history, so an outcome that came before the call counts too. The order of
    // events is not checked.
    bool waitFor(const std::string& e)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(mutex);
                if (std::find(events.begin(), events.end(), e) != events.end()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Looks once without waiting. To show that an event did not happen, it is called after
    // something that would have come later, or after a pause.
    bool has(const std::string& e)
    {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

// Counts the stops. The counter is atomic because the channel reports on its own queue while the
// test thread reads it.
struct StopObserver : P2PPeerConnectionChannelObserver {
    std::atomic<int> stopped{0};
    void OnDataReceived(const std::string&, const std::string&) override {}
    void OnStreamAdded(std::shared_ptr<base::RemoteStream>) override {}
    void OnStopped(const std::string& id) override
    {
        EXPECT_EQ(id, "bob");
        ++stopped;
    }
};

std::shared_ptr<base::LocalStream> videoStream()
{
    auto factory = base::PeerConnectionDependencyFactory::GetInstance();
    // Starts at a value other than the expected 0, so a Create that leaves the code untouched is
    // not taken for a success.
    int code = -1;
    auto stream = base::LocalStream::Create(false, factory->CreateVideoSource(false), code);
    EXPECT_EQ(code, 0);
    return stream;
}

std::string trackIdOf(const std::shared_ptr<base::LocalStream>& s)
{
    // Works only for a stream with a video track, which videoStream provides; indexing an empty
    // list would be undefined.
    return s->MediaStream()->videoTracks()[0]->id();
}

// Sets up alice's channel towards bob, with bob played by the test through receive. The observer
// is registered by reference, so the fixture has to keep it alive until it is taken off.
class P2PChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wire = std::make_shared<Wire>();
        base::ChannelConfiguration configuration;
        // Only the loopback address is offered, which keeps the result independent of the
        // machine's network.
        configuration.localIpAddresses = {"127.0.0.1"};
        channel = P2PPeerConnectionChannel::Create(configuration, "alice", "bob",
                                                   std::make_unique<RecordingSender>(wire));
        channel->AddObserver(observer);
    }
    void TearDown() override
    {
        // The observer comes off before the channel is released: something else may still hold the
        // channel for a moment, and a late call must not reach a fixture that is being destroyed.
        channel->RemoveObserver(observer);
        channel.reset();
    }
    // Delivers one message as if from bob and returns when the channel has handled it, so the
    // caller can check state and answers right away. Work that the handling hands to the peer
    // connection, such as creating an offer, still has to be waited for.
    void receive(const std::string& text)
    {
        channel->OnIncomingSignalingMessage(text);
        channel->State();  // a round trip through the channel's queue
    }

    std::shared_ptr<Wire> wire;
    std::shared_ptr<P2PPeerConnectionChannel> channel;
    StopObserver observer;
    Results results;
};

// A user agent that declares streamRemovable, which Unpublish requires of the remote side; it also
// opens a session on an idle channel.
const char* kUaRemovable =
    R"({"type":"chat-ua","data":{"sdk":{"type":"C++","version":"4.3"},"capabilities":{"unifiedPlan":true,"streamRemovable":true}}})";

}  // namespace

TEST_F(P2PChannelTest, AnswersUserAgentAndStops)
{
    // With no session yet, Stop must report a failure instead of staying silent or sending a
    // close.
    channel->Stop(results.success("stop"), results.failure("stop"));
    EXPECT_TRUE(results.waitFor("stop:2403 Cannot stop a session haven't started."));

    receive(kUaRemovable);
    EXPECT_EQ(wire->types(), std::vector<std::string>{"chat-ua"});  // no leading close when answering
    EXPECT_EQ(channel->State(), SessionState::kAgreed);
    const auto ua = wire->messages()[0]["data"];
    EXPECT_TRUE(ua["capabilities"]["streamRemovable"].asBool());
    EXPECT_FALSE(ua["os"]["name"].asString().empty());

    // A repeated user agent during a session is not answered again. Otherwise two sides replying
    // to each other would go on without end.
    receive(R"({"type":"chat-ua","data":{}})");
    EXPECT_EQ(wire->types().size(), 1u);
    EXPECT_EQ(channel->State(), SessionState::kAgreed);

    // Text that is not JSON, a missing, empty or unknown type, and stream information without its
    // contents: none of these may cause an answer, and the session has to survive them, as the
    // successful Stop below shows.
    for (const char* bad : {"not json", R"({"data":1})", R"({"type":""})", R"({"type":"chat-unknown"})",
                            R"({"type":"chat-stream-info","data":{}})"})
        receive(bad);
    EXPECT_EQ(wire->types().size(), 1u);

    channel->Stop(results.success("stop2"), results.failure("stop2"));
    EXPECT_TRUE(results.waitFor("stop2:ok"));
    EXPECT_EQ(wire->types().back(), "chat-closed");
    EXPECT_EQ(channel->State(), SessionState::kIdle);
}

// An observer that takes itself off inside its call does not keep the next one from hearing.
TEST_F(P2PChannelTest, AnObserverLeavingInsideItsCallSkipsNoOther)
{
    // Shares the counting of its base, so its number can be compared with the other observers' in
    // the same way.
    struct Leaving : StopObserver {
        P2PPeerConnectionChannel* channel = nullptr;
        void OnStopped(const std::string& id) override
        {
            // The count comes first, since after the removal the channel no longer knows this
            // observer.
            StopObserver::OnStopped(id);
            channel->RemoveObserver(*this);
        }
    } leaving;
    StopObserver last;
    leaving.channel = channel.get();
    // Taken off and added again to get the order leaving, observer, last. With the leaving one in
    // front, its removal moves the others up by one place, and a plain loop over the live list
    // would pass over the second.
    channel->RemoveObserver(observer);
    for (StopObserver* o : {static_cast<StopObserver*>(&leaving), &observer, &last})
        channel->AddObserver(*o);
    receive(R"({"type":"chat-closed"})");
    EXPECT_EQ(leaving.stopped, 1);
    EXPECT_EQ(observer.stopped, 1);
    EXPECT_EQ(last.stopped, 1);
    // The second close proves that the removal took effect: the count of the leaving observer
    // stays at 1 while the other two go to 2. It also shows that a close is reported when the
    // channel is already idle.
    receive(R"({"type":"chat-closed"})");
    EXPECT_EQ(leaving.stopped, 1);
    EXPECT_EQ(observer.stopped, 2);
    EXPECT_EQ(last.stopped, 2);
    // This observer is a local of the test and must be off the list before it goes out of scope;
    // TearDown takes off only the fixture's own.
    channel->RemoveObserver(last);
}

TEST_F(P2PChannelTest, PublishAnnouncesThenOffers)
{
    auto stream = videoStream();
    channel->Publish(stream, results.success("publish"), results.failure("publish"));
    ASSERT_TRUE(results.waitFor("publish:ok"));
    ASSERT_TRUE(wire->waitForType("chat-signal"));
    const auto messages = wire->messages();
    // Five messages are read by index below, so fewer must end the test instead of reading past
    // the end.
    ASSERT_GE(messages.size(), 5u);
    // A session begun on this side opens with a close, which ends whatever the remote may still
    // hold from before, and then introduces itself. Track sources and stream information come
    // ahead of the offer, so the remote can tell what the tracks in the offer are.
    EXPECT_EQ(messages[0]["type"], "chat-closed");
    EXPECT_EQ(messages[1]["type"], "chat-ua");
    EXPECT_EQ(messages[2]["type"], "chat-track-sources");
    EXPECT_EQ(messages[2]["data"][0]["source"], "camera");
    EXPECT_EQ(messages[3]["type"], "chat-stream-info");
    EXPECT_EQ(messages[3]["data"]["id"], stream->MediaStream()->id());
    // The stream was created with video only, and a kind it lacks is left out rather than sent as
    // empty.
    EXPECT_FALSE(messages[3]["data"]["source"].isMember("audio"));
    EXPECT_EQ(messages[4]["data"]["type"], "offer");
    EXPECT_EQ(messages[4]["data"]["new"], "new");
    // No section repeats a line of its own (the engine writes a section's mid and ssrc once per codec).
    std::istringstream sdp(messages[4]["data"]["sdp"].asString());
    // Holds the lines seen in the current section. It is cleared at each "m=" line because the
    // same line may well appear in two sections; the part before the first "m=" is checked as a
    // section of its own.
    std::set<std::string> section;
    int mids = 0, sections = 0;
    for (std::string line; std::getline(sdp, line);) {
        // SDP lines end in CR LF and getline removes only the LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("m=", 0) == 0) section.clear(), ++sections;
        if (line.rfind("a=mid:", 0) == 0) ++mids;
        EXPECT_TRUE(line.empty() || section.insert(line).second) << "repeated: " << line;
    }
    // One mid for each media section. Together with the check for repeats this catches both a
    // missing and a doubled one.
    EXPECT_EQ(mids, sections);
    EXPECT_NE(messages[0].toStyledString(), "");

    // The stream counts as published from the accepted call on, before the remote has acknowledged
    // a track.
    channel->Publish(stream, results.success("again"), results.failure("again"));
    EXPECT_TRUE(results.waitFor("again:2402 The stream is already published."));
    // The user agent went out when the session opened, so the one arriving now is no reason to
    // send another: the count stays at 1.
    receive(kUaRemovable);
    const auto types = wire->types();
    EXPECT_EQ(std::count(types.begin(), types.end(), std::string("chat-ua")), 1);
}

TEST_F(P2PChannelTest, UnpublishNeedsRemovalSupportAndAcknowledgement)
{
    auto first = videoStream();
    auto second = videoStream();
    // Until a user agent says otherwise the remote is taken as unable to remove streams. This
    // check comes before the one on the stream, which is not published either.
    channel->Unpublish(first, results.success("early"), results.failure("early"));
    EXPECT_TRUE(results.waitFor("early:2401 Remote side does not support unpublish."));
    receive(kUaRemovable);
    // Empty callbacks are allowed; the acknowledgement below is what this test relies on instead.
    channel->Publish(first, {}, {});
    channel->Publish(second, {}, {});
    // Publish alone is not enough: the stream can be withdrawn only after the remote has named its
    // track in chat-tracks-added.
    channel->Unpublish(first, results.success("unacked"), results.failure("unacked"));
    EXPECT_TRUE(results.waitFor("unacked:2402 The stream is not published."));

    // One acknowledgement naming tracks of both streams publishes both.
    receive(R"({"type":"chat-tracks-added","data":["nobody",")" + trackIdOf(first) + R"(",")" +
            trackIdOf(second) + R"("]})");
    // The id "nobody" in the acknowledgement belongs to neither stream and must not stop the ids
    // after it from being matched.
    channel->Unpublish(first, results.success("u1"), results.failure("u1"));
    channel->Unpublish(second, results.success("u2"), results.failure("u2"));
    EXPECT_TRUE(results.waitFor("u1:ok"));
    EXPECT_TRUE(results.waitFor("u2:ok"));
}

TEST_F(P2PChannelTest, EveryOperationHasOneOutcome)
{
    auto stream = videoStream();
    // One operation has already succeeded when the session ends and one is still waiting, so the
    // close shows both halves of the rule: the waiting send fails with 2402, the finished publish
    // hears nothing more.
    channel->Publish(stream, results.success("publish"), results.failure("publish"));
    channel->Send("hello", results.success("send"), results.failure("send"));
    ASSERT_TRUE(results.waitFor("publish:ok"));
    receive(R"({"type":"chat-closed"})");
    EXPECT_TRUE(results.waitFor("send:2402 Stop message received."));
    EXPECT_EQ(observer.stopped, 1);
    receive(R"({"type":"chat-data-received","data":"0"})");  // too late: the send already failed
    // That something does not arrive can only be watched for a while; 200 ms leaves time for a
    // wrong second outcome to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(results.has("send:ok"));
    EXPECT_FALSE(results.has("publish:2402 Stop message received."));  // its success was its outcome
}

TEST_F(P2PChannelTest, RemoteStopStartsAFreshSessionOnTheNextPublish)
{
    receive(kUaRemovable);
    receive(R"({"type":"chat-closed"})");
    EXPECT_EQ(observer.stopped, 1);
    EXPECT_EQ(channel->State(), SessionState::kIdle);
    // Remembers where the first session's messages end, so the new session can be checked by
    // position: its close at before, its user agent right after.
    const auto before = wire->types().size();
    channel->Publish(videoStream(), results.success("publish"), results.failure("publish"));
    ASSERT_TRUE(results.waitFor("publish:ok"));
    ASSERT_TRUE(wire->waitForType("chat-signal"));  // a live peer connection made the offer
    const auto types = wire->types();
    EXPECT_EQ(types[before], "chat-closed");
    EXPECT_EQ(types[before + 1], "chat-ua");  // the new session introduces itself again
}

// A remote whose session outlived ours (our stop never reached it) offers again without a user
// agent: the new session keeps the stream it announced and is not ended by a leading close.
TEST_F(P2PChannelTest, ASessionTheRemoteOfferBeginsIsNotClosedAgain)
{
    // The first session is opened and then ended by the remote, so the channel is idle and its
    // wire already holds one user agent when the offer comes in.
    receive(kUaRemovable);
    receive(R"({"type":"chat-closed"})");
    auto remoteWire = std::make_shared<Wire>();
    // A second real channel plays bob in order to obtain an offer that the engine accepts. The two
    // are not connected: its messages stay on a wire of its own until the loop below hands some of
    // them over.
    auto remote = P2PPeerConnectionChannel::Create(base::ChannelConfiguration{}, "bob", "alice",
                                                   std::make_unique<RecordingSender>(remoteWire, "alice"));
    remote->Publish(videoStream(), {}, {});
    ASSERT_TRUE(remoteWire->waitForType("chat-signal"));
    // Counting starts here, which leaves out the user agent sent in the first session.
    const auto start = wire->types().size();
    // Only the stream information and the offer are passed on. Bob's leading close and user agent
    // are withheld, as they would be from a remote that believes its old session is still running.
    for (auto m : remoteWire->messages()) {
        if (m["type"] == "chat-stream-info") {
            // Puts a made-up track id in place of the real ones. When it comes back in
            // chat-tracks-added, the new session must have kept the announcement that arrived
            // before the offer.
            m["data"]["tracks"] = Json::Value(Json::arrayValue);
            m["data"]["tracks"].append("publisher-track");
        } else if (m["type"] != "chat-signal" || m["data"]["type"] != "offer") {
            continue;
        }
        receive(Json::writeString(Json::StreamWriterBuilder(), m));
    }
    ASSERT_TRUE(wire->waitForType("chat-tracks-added"));
    for (const auto& m : wire->messages())
        if (m["type"] == "chat-tracks-added") {
            EXPECT_EQ(m["data"][0], "publisher-track");
        }

    channel->Publish(videoStream(), results.success("publish"), results.failure("publish"));
    ASSERT_TRUE(results.waitFor("publish:ok"));
    ASSERT_TRUE(wire->waitForType("chat-stream-info"));
    const auto types = wire->types();
    // No close may follow, neither when the offer opened the session nor when this side published
    // into it: the remote would take it as the end of the session it just began. The user agent is
    // still sent once.
    EXPECT_EQ(std::count(types.begin() + start, types.end(), std::string("chat-closed")), 0);
    EXPECT_EQ(std::count(types.begin() + start, types.end(), std::string("chat-ua")), 1);
}

TEST_F(P2PChannelTest, LogsCarryNeitherSdpNorText)
{
    std::mutex mutex;
    std::string logged;
    // At the most detailed level, so that a leak in a verbose line is caught too. Severity and
    // sink are global and are put back below.
    zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Verbose);
    // The sink refers to locals of this test and may be called from other threads, hence the lock
    // around the string and the need to remove the sink before the test returns.
    zuv::webrtc::setLogSink([&](zuv::webrtc::LogSeverity, const std::string& line) {
        std::lock_guard lock(mutex);
        logged += line + "\n";
    });
    // Each of the three inputs carries a phrase of its own: a text to send, a password inside a
    // session description and an unknown field of a user agent. A hit in the log therefore tells
    // which path wrote it.
    channel->Send("secret words", {}, {});
    // The offer has to be on the wire before the log is judged, so that the lines about creating
    // it are included.
    ASSERT_TRUE(wire->waitForType("chat-signal"));
    receive(R"({"type":"chat-signal","data":{"type":"offer","sdp":"v=0\r\na=ice-pwd:hunter2\r\n"}})");
    receive(R"({"type":"chat-ua","data":{"note":"private text"}})");
    zuv::webrtc::setLogSink(nullptr);
    zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Warning);
    std::lock_guard lock(mutex);
    EXPECT_EQ(logged.find("secret words"), std::string::npos);
    EXPECT_EQ(logged.find("hunter2"), std::string::npos);
    EXPECT_EQ(logged.find("private text"), std::string::npos);
    EXPECT_NE(logged.find("Create offer."), std::string::npos);  // the sink did hear the channel
}

TEST_F(P2PChannelTest, StatisticsOnlyWhenConnected)
{
    // Both calls come on an idle channel, yet the first reports the missing callback with 2402:
    // that is checked before the state, which gives the second its 2403.
    channel->GetConnectionStats(std::function<void(const zuv::webrtc::StatsReports&)>{},
                                results.failure("none"));
    channel->GetConnectionStats([](const zuv::webrtc::StatsReports&) {}, results.failure("idle"));
    EXPECT_TRUE(results.waitFor(
        "none:2402 on_success cannot be nullptr. Please provide on_success to get connection stats data."));
    EXPECT_TRUE(
        results.waitFor("idle:2403 Cannot get connection stats in this state. Please try it after connection "
                        "is established."));
}

namespace {
// Runs work on the queue the peer connection uses for its callbacks and returns when it is done.
// Tests call such callbacks through it directly, which replaces a real network event and lets them
// read the effects right after.
void onSignalingQueue(const std::function<void()>& work)
{
    base::PeerConnectionDependencyFactory::GetInstance()->SignalingQueue().postSync(work);
}
}  // namespace

// What arrives over the data channel: a well-formed text is acknowledged, then delivered; anything
// else is dropped without an acknowledgement, so its sender's success never runs.
TEST_F(P2PChannelTest, IncomingTextMessagesAreAcknowledgedBeforeDelivery)
{
    struct DataObserver : P2PPeerConnectionChannelObserver {
        std::shared_ptr<Wire> wire;
        std::vector<std::string> texts;
        std::vector<std::size_t> acksSeen;  // acknowledgements on the wire when each text arrived
        void OnDataReceived(const std::string& from, const std::string& text) override
        {
            EXPECT_EQ(from, "bob");
            texts.push_back(text);
            const auto types = wire->types();
            // Counting inside the call fixes the order: a text delivered ahead of its
            // acknowledgement would record 0 here.
            acksSeen.push_back(std::count(types.begin(), types.end(), std::string("chat-data-received")));
        }
        void OnStreamAdded(std::shared_ptr<base::RemoteStream>) override {}
        void OnStopped(const std::string&) override {}
    } data;
    data.wire = wire;
    channel->AddObserver(data);
    const std::vector<std::uint8_t> bytes{'{', '}'};
    // Only a text with a non-empty id and non-empty data passes. The binary buffer holds the
    // characters {}, so its bytes are readable JSON but still no message. Two rows lack the id or
    // have it empty, two others do the same for the data.
    const struct {
        zuv::webrtc::DataBuffer buffer;
        const char* delivered;  // null: dropped
    } cases[] = {
        {zuv::webrtc::DataBuffer::text(R"({"id":"7","data":"hi"})"), "hi"},
        {{bytes, true}, nullptr},
        {zuv::webrtc::DataBuffer::text("not json"), nullptr},
        {zuv::webrtc::DataBuffer::text(R"({"data":"hi"})"), nullptr},
        {zuv::webrtc::DataBuffer::text(R"({"id":"","data":"hi"})"), nullptr},
        {zuv::webrtc::DataBuffer::text(R"({"id":"8","data":""})"), nullptr},
        {zuv::webrtc::DataBuffer::text(R"({"id":"9"})"), nullptr},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        onSignalingQueue([&] { channel->OnMessage(c.buffer); });
        if (c.delivered) expected.push_back(c.delivered);
    }
    // The observer is a local of this test, so it leaves the channel before its lists are read and
    // before it goes out of scope.
    channel->RemoveObserver(data);
    EXPECT_EQ(data.texts, expected);
    EXPECT_EQ(data.acksSeen, std::vector<std::size_t>{1});
    const auto messages = wire->messages();
    // The single message on the wire is the acknowledgement of the good text: the dropped ones
    // caused neither an answer nor an error message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["data"], "7");
}

TEST_F(P2PChannelTest, ReconnectionCheckMeasuresFromTheLatestDisconnection)
{
    using zuv::webrtc::IceConnectionState;
    // Each check is waited for through its log line, not for a fixed time.
    std::mutex mutex;
    // Counts the checks that ended with the session kept. It is written by the log sink and read
    // by the test thread, so both take the mutex.
    int kept = 0;
    // The line looked for must pass the severity limit to reach the sink, so the limit is lowered
    // for the length of this test.
    zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
    zuv::webrtc::setLogSink([&](zuv::webrtc::LogSeverity, const std::string& line) {
        std::lock_guard lock(mutex);
        if (line.find("Detect reconnection succeed.") != std::string::npos) ++kept;
    });
    auto keptChecks = [&] {
        std::lock_guard lock(mutex);
        return kept;
    };
    // Waits until at least count checks have kept the session, so a check that runs late delays
    // the test but does not fail it.
    auto waitForKept = [&](int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (keptChecks() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return keptChecks() >= count;
    };
    // Set before the first disconnection, so that the checks below use 2000 ms.
    channel->SetReconnectTimeout(std::chrono::milliseconds(2000));
    receive(kUaRemovable);
    // The connection is only reported, not made: the channel learns its state from this callback
    // alone.
    onSignalingQueue([&] { channel->OnIceConnectionChange(IceConnectionState::Connected); });
    EXPECT_EQ(channel->State(), SessionState::kConnected);

    // Back within the timeout: the session stays.
    onSignalingQueue([&] {
        // The return comes in the same task as the loss, so the check 2 seconds later is certain
        // to find the connection back.
        channel->OnIceConnectionChange(IceConnectionState::Disconnected);
        channel->OnIceConnectionChange(IceConnectionState::Connected);
    });
    EXPECT_TRUE(waitForKept(1));
    EXPECT_EQ(channel->State(), SessionState::kConnected);

    // A second disconnection 1.5 s into the first one's wait, in one task so that no check runs
    // between them: the first check measures from it (a check up to 1.5 s late still does).
    onSignalingQueue([&] {
        // With the first loss at 0 its check is due at 2000 and the second loss comes at 1500. The
        // first check therefore sees only 500 ms of absence and keeps the session, and the one due
        // at 3500 finds the full 2000 ms. Blocking the queue during the sleep is what holds the
        // two losses in order.
        channel->OnIceConnectionChange(IceConnectionState::Disconnected);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        channel->OnIceConnectionChange(IceConnectionState::Disconnected);
    });
    EXPECT_TRUE(waitForKept(2));
    EXPECT_EQ(channel->State(), SessionState::kConnected);  // the first check ran: too early to stop
    // This session was opened by answering a user agent, so it sent no leading close: the first
    // chat-closed on the wire is the one that ends it.
    EXPECT_TRUE(wire->waitForType("chat-closed"));  // the second one stops the session
    // The sink refers to the counter and mutex of this test and must be gone before they are.
    zuv::webrtc::setLogSink(nullptr);
    zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Warning);
    EXPECT_EQ(channel->State(), SessionState::kIdle);
}

TEST_F(P2PChannelTest, ReconnectionCheckOutlivedByItsChannel)
{
    // Short enough that the check comes due within the 300 ms pause below, after the channel has
    // been released.
    channel->SetReconnectTimeout(std::chrono::milliseconds(100));
    onSignalingQueue([&] { channel->OnIceConnectionChange(zuv::webrtc::IceConnectionState::Connected); });
    onSignalingQueue([&] { channel->OnIceConnectionChange(zuv::webrtc::IceConnectionState::Disconnected); });
    channel->RemoveObserver(observer);
    channel.reset();  // the pending check must find nothing to stop
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    base::ChannelConfiguration configuration;
    // TearDown uses the channel, so the test has to leave one behind. The new one must also start
    // idle, untouched by what was pending for the old.
    channel = P2PPeerConnectionChannel::Create(configuration, "alice", "bob",
                                               std::make_unique<RecordingSender>(wire));
    channel->AddObserver(observer);
    EXPECT_EQ(channel->State(), SessionState::kIdle);
}

namespace {
// Refuses each message within the call itself, so the channel meets the failure while it is still
// sending.
class FailingSender : public P2PSignalingSender {
public:
    void SendSignalingMessage(const std::string&, const std::string&, SuccessCallback,
                              FailureCallback onFailure) override
    {
        if (onFailure) onFailure(std::make_unique<base::Exception>(kSignalingSendFailed, "relay gone"));
    }
};
}  // namespace

// The text would travel over the data channel, which cannot open when signaling fails. The waiting
// operation must therefore fail, and with the sender's own code and message, 2201 and "relay
// gone", instead of waiting for good.
TEST(P2PChannelSenderFailureTest, SendFailureEndsWaitingOperations)
{
    base::ChannelConfiguration configuration;
    auto channel =
        P2PPeerConnectionChannel::Create(configuration, "alice", "bob", std::make_unique<FailingSender>());
    Results results;
    channel->Send("hello", results.success("send"), results.failure("send"));
    EXPECT_TRUE(results.waitFor("send:2201 relay gone"));
    EXPECT_FALSE(results.has("send:ok"));
}

TEST_F(P2PChannelTest, PublishDuringAnOutstandingOfferWaits)
{
    channel->Send("first", {}, {});  // the data channel needs an offer
    // Nobody answers this offer, so it stays outstanding for the rest of the test.
    ASSERT_TRUE(wire->waitForType("chat-signal"));
    channel->Publish(videoStream(), results.success("publish"), results.failure("publish"));
    ASSERT_TRUE(results.waitFor("publish:ok"));  // accepted at once ...
    // Passes once through the channel's queue, so that what the publish queued before it has run;
    // only then does the absence of track sources mean that they are held back.
    channel->State();
    const auto types = wire->types();
    EXPECT_EQ(std::count(types.begin(), types.end(), std::string("chat-track-sources")),
              0);  // ... added later
    // A second offer before the first is answered would break the negotiation, so the count must
    // stay at one although a stream is waiting.
    int offers = 0;
    for (const auto& m : wire->messages())
        offers += m["type"] == "chat-signal" && m["data"]["type"] == "offer";
    EXPECT_EQ(offers, 1);
}

TEST(P2PClientConfigurationTest, EveryChannelTakesTheClientsNetworkChoices)
{
    P2PClientConfiguration client;
    client.iceServers = {{{"turn:relay:3478"}, "u", "p"}};
    client.localIpAddresses = {"127.0.0.1"};
    client.audio = {{base::AudioCodec::kOpus, 64}};
    // Both values are tried on the same client object, so the policy has to follow the flag on
    // each call and the other settings must come through unchanged.
    for (const bool lowCost : {false, true}) {
        client.lowCostNetworksOnly = lowCost;
        const auto channel = ChannelConfigurationFor(client);
        EXPECT_EQ(channel.candidateNetworkPolicy, lowCost ? zuv::webrtc::CandidateNetworkPolicy::LowCost
                                                          : zuv::webrtc::CandidateNetworkPolicy::All);
        EXPECT_EQ(channel.continualGatheringPolicy, zuv::webrtc::ContinualGatheringPolicy::GatherContinually);
        ASSERT_EQ(channel.servers.size(), 1u);
        EXPECT_EQ(channel.localIpAddresses, client.localIpAddresses);
        ASSERT_EQ(channel.audio.size(), 1u);
        // The client sets no preference, and that must arrive as "not set" rather than as some
        // default value.
        EXPECT_FALSE(channel.degradationPreference.has_value());
    }
}

namespace {
// Connects at once and delivers nothing: enough for the client's own bookkeeping. Keeps what
// was sent to whom.
class SilentSignaling : public P2PSignalingChannelInterface {
public:
    void SetObserver(P2PSignalingChannelObserver*) override {}
    // Succeeds within the call and names alice as the local user, so tests can publish right after
    // Connect without waiting.
    void Connect(const std::string&, std::function<void(const std::string&)> onSuccess, FailureCallback) override
    {
        onSuccess("alice");
    }
    void Disconnect(SuccessCallback onSuccess, FailureCallback) override
    {
        {
            std::lock_guard lock(mutex);
            // Takes stock at the moment the transport goes: for each remote user, how many closes
            // had been sent by then. A close sent later is in sent but not in this count, which is
            // how the order of the two becomes visible.
            for (const auto& [to, type] : sent) closesAtDisconnect[to] += type == "chat-closed";
        }
        ++disconnects;
        if (onSuccess) onSuccess();
    }
    void SendMessage(const std::string& message, const std::string& to, SuccessCallback onSuccess,
                     FailureCallback) override
    {
        Json::Value json;
        std::istringstream in(message);
        Json::parseFromStream(Json::CharReaderBuilder(), in, &json, nullptr);
        {
            std::lock_guard lock(mutex);
            // Keeps only the receiver and the type, which is all that count and the stock taking
            // need. The lock is released before the callback, which may send again.
            sent.emplace_back(to, json["type"].asString());
        }
        if (onSuccess) onSuccess();
    }
    int count(const std::string& to, const std::string& type)
    {
        std::lock_guard lock(mutex);
        return int(std::count(sent.begin(), sent.end(), std::make_pair(to, type)));
    }

    std::atomic<int> disconnects{0};
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> sent;
    std::map<std::string, int> closesAtDisconnect;  // what had gone out when the transport went
};

// Waits up to 60 seconds for a condition, testing it first so that one already met costs nothing.
// The condition runs on the calling thread and has to take whatever lock its data needs.
bool eventually(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
// Connects and opens a session to each of bob and carol by publishing to them.
bool connectAndPublishToBobAndCarol(P2PClient& client)
{
    client.Connect("token", {}, {});
    auto published = std::make_shared<std::atomic<int>>(0);  // outlives a late success
    for (const char* user : {"bob", "carol"})
        client.Publish(user, videoStream(), [published](std::shared_ptr<P2PPublication>) { ++*published; }, {});
    // Two successes mean that both sessions are open. False means the time ran out; the caller
    // asserts on it, since the later counts make no sense without the sessions.
    return eventually([&] { return *published == 2; });
}
}  // namespace

TEST(P2PClientTest, DisconnectStopsEverySessionOnceAndKeepsNoChannel)
{
    P2PClientConfiguration configuration;
    configuration.localIpAddresses = {"127.0.0.1"};
    auto signaling = std::make_shared<SilentSignaling>();
    auto client = P2PClient::Create(configuration, signaling);
    // No allow-list yet: nobody's signaling makes a channel.
    client->OnMessage(R"({"type":"chat-ua","data":{}})", "bob");
    EXPECT_FALSE(client->HasChannel("bob"));
    ASSERT_TRUE(connectAndPublishToBobAndCarol(*client));
    std::atomic<bool> disconnected{false};
    client->Disconnect([&] { disconnected = true; }, {});
    // The channels are gone from the client as soon as Disconnect returns, while their closes may
    // still be on the way.
    EXPECT_FALSE(client->HasChannel("bob"));
    EXPECT_FALSE(client->HasChannel("carol"));
    // Each session ends with one close after its leading one.
    ASSERT_TRUE(eventually([&] {
        return disconnected && signaling->count("bob", "chat-closed") == 2 &&
               signaling->count("carol", "chat-closed") == 2;
    }));
    // The counts are already right here. The pause gives a surplus close time to appear, which the
    // exact comparison then catches.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(signaling->count("bob", "chat-closed"), 2);
    EXPECT_EQ(signaling->count("carol", "chat-closed"), 2);
    EXPECT_EQ(signaling->disconnects, 1);
}

// A transport closed before the stops' closes went out would leave the remote users in their
// sessions: the closes go first, whether the caller is the application or a channel's callback.
TEST(P2PClientTest, DisconnectSendsEverySessionsCloseBeforeTheSignalingGoes)
{
    // Called on the channels' own queue, Disconnect cannot wait for work queued behind it: that
    // work could not start until Disconnect returned. The order has to be kept without blocking.
    const struct {
        const char* caller;
        bool onChannelQueue;
    } cases[] = {{"application", false}, {"channel queue", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        P2PClientConfiguration configuration;
        configuration.localIpAddresses = {"127.0.0.1"};
        auto signaling = std::make_shared<SilentSignaling>();
        auto client = P2PClient::Create(configuration, signaling);
        ASSERT_TRUE(connectAndPublishToBobAndCarol(*client));
        std::atomic<bool> disconnected{false};
        const auto disconnect = [&] { client->Disconnect([&] { disconnected = true; }, {}); };
        if (c.onChannelQueue)
            onSignalingQueue(disconnect);
        else
            disconnect();
        ASSERT_TRUE(eventually([&] { return disconnected.load(); }));
        // Guards the map against a signaling call still running on another thread.
        std::lock_guard lock(signaling->mutex);
        // The leading close of each session and the one that ends it.
        EXPECT_EQ(signaling->closesAtDisconnect["bob"], 2);
        EXPECT_EQ(signaling->closesAtDisconnect["carol"], 2);
    }
}

namespace {
// Records into a log its test keeps, so what went out is still known once the client let go.
class LoggingSignaling : public SilentSignaling {
public:
    explicit LoggingSignaling(std::shared_ptr<Wire> log) : m_log(std::move(log)) {}
    void SendMessage(const std::string& message, const std::string& to, SuccessCallback onSuccess,
                     FailureCallback onFailure) override
    {
        // The test that uses this class talks to bob alone, so any other receiver is an error.
        EXPECT_EQ(to, "bob");
        {
            // Written before the call is passed on, and under the lock of the log, which is
            // separate from the one the base class takes.
            std::lock_guard lock(m_log->mutex);
            m_log->texts.push_back(message);
        }
        SilentSignaling::SendMessage(message, to, std::move(onSuccess), std::move(onFailure));
    }

private:
    std::shared_ptr<Wire> m_log;
};
}  // namespace

// The caller ends a session, or all of them, and lets go of the client and of its signaling
// channel at once: the close still reaches the remote user.
TEST(P2PClientTest, AClientLetGoRightAfterEndingStillSendsTheClose)
{
    // Stop ends one session and Disconnect ends them all and closes the signaling too; the same
    // promise is checked for both.
    const struct {
        const char* end;
        std::function<void(P2PClient&)> call;
    } cases[] = {{"stop", [](P2PClient& c) { c.Stop("bob"); }},
                 {"disconnect", [](P2PClient& c) { c.Disconnect({}, {}); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const auto log = std::make_shared<Wire>();
        P2PClientConfiguration configuration;
        configuration.localIpAddresses = {"127.0.0.1"};
        // The test keeps no reference to the signaling object. Only the log remains with it, so a
        // close can arrive there only if whoever sends it keeps the signaling alive.
        auto client = P2PClient::Create(configuration, std::make_shared<LoggingSignaling>(log));
        client->Connect("token", {}, {});
        auto published = std::make_shared<std::atomic<bool>>(false);
        client->Publish("bob", videoStream(), [published](std::shared_ptr<P2PPublication>) { *published = true; },
                        {});
        ASSERT_TRUE(eventually([&] { return published->load(); }));
        // The channels' queue waits until the caller has let go, so the end is still queued then.
        std::mutex gate;
        std::unique_lock held(gate);
        // Holds up the serial queue: what is posted after this task waits until the gate opens.
        // The gate is a local, but the close awaited below runs behind this task, so the task is
        // done with it by then.
        base::PeerConnectionDependencyFactory::GetInstance()->SignalingQueue().post(
            [&gate] { std::lock_guard wait(gate); });
        c.call(*client);
        // Returns while the queue is still held up. Letting go of the client must therefore not
        // wait for the queue, or the test would hang here, before the gate is opened.
        client.reset();
        held.unlock();
        // The leading close of the session and the one that ends it.
        EXPECT_TRUE(log->waitForType("chat-closed", 2));
    }
}

TEST(P2PClientPublicationTest, StatisticsAfterTheSessionWasStoppedStillAnswer)
{
    P2PClientConfiguration configuration;
    configuration.localIpAddresses = {"127.0.0.1"};
    auto client = P2PClient::Create(configuration, std::make_shared<SilentSignaling>());
    client->Connect("token", {}, {});
    std::mutex mutex;
    std::shared_ptr<P2PPublication> publication;
    // The success may come on another thread, so the publication is handed over under the mutex,
    // which the loop below takes again for each look.
    client->Publish("bob", videoStream(), [&](std::shared_ptr<P2PPublication> p) {
        std::lock_guard lock(mutex);
        publication = std::move(p);
    }, {});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(mutex);
            if (publication) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(mutex);
    ASSERT_TRUE(publication);
    // The client forgets the channel at once, while the publication in the caller's hands remains
    // and must still give an answer.
    client->Stop("bob");
    EXPECT_FALSE(client->HasChannel("bob"));
    Results results;
    // Asked again later, the publication has to fail in the same way and not stay silent. The code
    // here is 2000, not the 2403 that the channel itself gives for the same text.
    publication->GetStats([&](const zuv::webrtc::StatsReports&) { results.add("stats:ok"); },
                          results.failure("stats"));
    EXPECT_TRUE(results.waitFor("stats:2000 Cannot get connection stats in this state. Please try it after "
                                "connection is established."));
    // By now the stopped channel itself is gone.
    publication->GetStats([&](const zuv::webrtc::StatsReports&) { results.add("later:ok"); },
                          results.failure("later"));
    EXPECT_TRUE(results.waitFor("later:2000 Cannot get connection stats in this state. Please try it after "
                                "connection is established."));
}

// An observer taken off while one of its calls runs is freed by its owner right after: the
// removal waits for that call.
TEST(P2PClientObserverTest, ReplacingTheObserverWaitsForItsRunningCall)
{
    // Its call stays open on purpose for up to a second, waiting to be told that it was cleared.
    // Being told within that time means that the removal did not wait.
    struct Observer : P2PClientObserver {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool cleared = false;
        bool clearedWhileRunning = false;
        int calls = 0;
        void OnMessageReceived(const std::string&, const std::string&) override
        {
            // Held from the start so that entered and the wait belong together; wait_for releases
            // it while waiting, which lets the owner set cleared.
            std::unique_lock lock(mutex);
            ++calls;
            entered = true;
            changed.notify_all();
            // Without the wait, the removal returns at once and the owner marks it freed.
            clearedWhileRunning =
                changed.wait_for(lock, std::chrono::seconds(1), [this] { return cleared; });
        }
    } observer;
    auto client = P2PClient::Create({}, std::make_shared<SilentSignaling>());
    client->SetObserver(&observer);
    // On a thread of its own, because the test thread has to remove the observer while this call
    // is still running.
    std::thread call([&] { client->OnDataReceived("bob", "hello"); });
    {
        std::unique_lock lock(observer.mutex);
        // Makes sure the call is inside the observer before the removal starts; otherwise there
        // would be nothing to wait for and the test would pass without showing anything.
        observer.changed.wait(lock, [&] { return observer.entered; });
    }
    // Blocks until the running call has timed out after its second and returned, so cleared is set
    // too late for the call to see it.
    client->SetObserver(nullptr);
    {
        std::lock_guard lock(observer.mutex);
        observer.cleared = true;  // the owner may free it now
        observer.changed.notify_all();
    }
    // With the thread ended, the fields can be read without the lock.
    call.join();
    EXPECT_FALSE(observer.clearedWhileRunning);
    // After the removal a text goes to nobody, so the count stays at the one call from before.
    client->OnDataReceived("bob", "again");
    EXPECT_EQ(observer.calls, 1);
}
