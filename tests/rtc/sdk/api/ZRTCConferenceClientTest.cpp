/*
 * Drives the conference client against the fake core. For requests, a test calls the client, takes
 * the recorded call, checks its texts and then answers it to see what reaches the caller's
 * callbacks. For events, the fake notifies its observers, the client's bridge converts the payload
 * and a recording delegate writes down what arrives; speaker volumes come through a process-wide
 * relay instead. Much of the rest is about lifetime: replacing delegates, releasing the client
 * with answers outstanding or from inside a message, and leaving no bridge registered afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "FakeNativeConferenceClient.h"
#include "rtc/sdk/api/ZRTCCommonConfig.h"
#include "rtc/sdk/api/ZRTCConferenceClient.h"
#include "rtc/sdk/api/ZRTCObserverBridges.h"

using namespace zuv::rtc;
using namespace zuv::rtc::api;
using zuv::rtc::api::test::FakeNativeConferenceClient;

namespace {

// A client on its own fake core. The core is declared first because the client's initialiser uses
// it, and it is also destroyed last. A test may reset the client and still ask the fake what was
// left registered.
struct Fixture {
    std::shared_ptr<FakeNativeConferenceClient> native = std::make_shared<FakeNativeConferenceClient>();
    std::shared_ptr<ZRTCConferenceClient> client =
        ZRTCConferenceClient::initWithNativeClient(native, ZRTCConferenceClientConfiguration{});
};

// Collects errors from failure callbacks. The callbacks capture this object by address, so it must
// outlive the requests it is given to.
struct Failures {
    std::mutex mutex;
    std::vector<ZRTCError> errors;
    ZRTCFailure block()
    {
        return [this](const ZRTCError& e) {
            // Callbacks arrive on the fake's queue thread, hence the lock. The tests read the list
            // without it because failOnQueue returns only after the callback has finished.
            std::lock_guard lock(mutex);
            errors.push_back(e);
        };
    }
};

// Records what reaches the delegate; can act from inside a message.
class RecordingDelegate : public ZRTCConferenceClientDelegate {
public:
    std::vector<std::string> seen;
    // Runs on the notifying thread while the core's observer mutex is held, which is the situation
    // the re-entrancy tests need.
    std::function<void()> onMessage;
    // Makes respondsTo refuse every message, like a delegate that implements none of them.
    bool takesNothing = false;
    ZRTCJson lastJson;
    // A strong reference: while it is set the client cannot be destroyed, so tests clear it before
    // they check what a release does.
    std::shared_ptr<ZRTCConferenceClient> lastClient;

    bool respondsTo(ZRTCConferenceClientMessage) const override { return !takesNothing; }
    void conferenceClientDidRemovedStream(Client c, const std::string& id) override
    {
        seen.push_back("removed " + id);
        // With a hook set the client is not stored, so the hook can let go of the last owner
        // without this delegate keeping the client alive.
        if (onMessage) {
            onMessage();
        } else {
            lastClient = c;
        }
    }
    void conferenceClientDidConferenceUpdate(Client, const ZRTCJson& json) override
    {
        seen.push_back("update");
        lastJson = json;
    }
    void conferenceClientDidWhiteboardStreamsUpdate(Client, const ZRTCJson& json) override
    {
        seen.push_back("whiteboard");
        lastJson = json;
    }
    void conferenceClientDidBanLive(Client, const ZRTCJson& json) override
    {
        seen.push_back("banLive");
        lastJson = json;
    }
    void conferenceClientDidLiveChanged(Client, const std::string& s, const std::string& l,
                                        const std::string& st, const std::string& r) override
    {
        // The last text stands in brackets so that an empty one still shows, as "[]".
        seen.push_back("live " + s + "/" + l + "/" + st + "/[" + r + "]");
    }
    void conferenceClientDidNetworkStatus(Client,
                                          const std::vector<ZRTCConferenceNetworkStatusInfo>& list) override
    {
        seen.push_back("network " + std::to_string(list.size()));
    }
    void conferenceClientDidGroupMessageReceived(Client, const std::string& data,
                                                 const std::string& type) override
    {
        seen.push_back("group " + data + " " + type);
    }
    void conferenceClientDidTrackRemoved(Client, const ZRTCConferenceExtSessionInfo& info) override
    {
        // A missing track id shows as "?", and the suffix appears if a stream or a direction was
        // filled in as well, which the tests do not expect.
        seen.push_back(std::string("trackRemoved ") + info.trackId.value_or("?") +
                       (info.streamFromId || info.direction ? " with extras" : ""));
    }
    void conferenceClientDidPcChannelError(Client, const std::string& s, const std::string& st,
                                           std::int32_t type) override
    {
        seen.push_back("pcError " + s + " " + st + " " + std::to_string(type));
    }
    void conferenceClientDidResourceUpdated(Client, const ZRTCConferenceResource& r,
                                            const std::vector<std::string>& fields) override
    {
        // Missing optionals get visible marks, so an absent user id reads "(none)" and cannot be
        // confused with an empty one.
        std::string text = "resource " + r.no.value_or("?") + " " + r.userId.value_or("(none)") + " " +
                           std::to_string(r.status);
        // Each field name has its own brackets, so a name that became empty still counts as an
        // entry.
        for (const auto& f : fields) text += " [" + f + "]";
        seen.push_back(text);
    }
    void conferenceClientDidUpdateSpeecher(Client, const std::string& id, std::int64_t volume) override
    {
        seen.push_back("volume " + id + " " + std::to_string(volume));
    }
};

}  // namespace

// An error from the core must reach the caller with its code and message unchanged and with the
// interface's error domain.
TEST(ZRTCConferenceClientTest, FailuresKeepTheNativeCode)
{
    struct Row {
        const char* operation;
        std::int32_t type;
        const char* message;
    };
    const Row rows[] = {
        {"Join", base::kConferenceInvalidToken, "Invalid token."},
        {"Join", base::kConferenceLoginTimeout, "Login failed because of timeout."},
        {"Leave", base::kConferenceInvalidParam, "Conference server is not connected."},
        {"CloseConference", base::kConferenceNotConnected, "Socket.IO is not connected."},
        {"UpdateParticipant", base::kConferenceUnknown,
         "updateParticipant() Received error message from server."},
        {"SendCommonCommand", base::kConferenceInvalidParam, "Conference server is not connected."},
    };
    for (const Row& r : rows) {
        // A new client and core for each row, so the call taken below can only be this row's.
        Fixture f;
        Failures failures;
        const std::string op = r.operation;
        if (op == "Join") f.client->joinWithToken("token", std::nullopt, {}, failures.block());
        if (op == "Leave") f.client->leaveWithOnSuccess({}, failures.block());
        if (op == "CloseConference") f.client->closeConferenceWithOnSuccess({}, failures.block());
        if (op == "UpdateParticipant")
            f.client->updateParticipant(Json::Value(Json::objectValue), {}, failures.block());
        if (op == "SendCommonCommand") f.client->sendCommonCommand("group", "{}", {}, failures.block());
        // Checking the name also guards the table: an operation that matches none of the branches
        // records nothing, and take then returns an empty name.
        auto call = f.native->take();
        ASSERT_EQ(call.name, op);
        f.native->failOnQueue(call, r.type, r.message);
        ASSERT_EQ(failures.errors.size(), 1u) << op;
        EXPECT_EQ(failures.errors[0].code, r.type) << op << ": the native code reaches the caller";
        EXPECT_EQ(failures.errors[0].message, r.message);
        EXPECT_EQ(failures.errors[0].domain, kZRTCErrorDomain);
    }
}

TEST(ZRTCConferenceClientTest, JoinArguments)
{
    Fixture f;
    Failures failures;
    std::thread::id failedOn;
    // No answer is given by the fake here, so the error must come from the client itself, on the
    // calling thread and before the call returns.
    f.client->joinWithToken(std::nullopt, std::nullopt, {}, [&](const ZRTCError& e) {
        failedOn = std::this_thread::get_id();
        failures.errors.push_back(e);
    });
    ASSERT_EQ(failures.errors.size(), 1u);
    EXPECT_EQ(failures.errors[0].message, "Token cannot be nil.");
    EXPECT_EQ(failedOn, std::this_thread::get_id()) << "a missing token fails before the call returns";
    // The same mistake without a failure callback must pass quietly.
    f.client->joinWithToken(std::nullopt, std::nullopt, {}, {});
    EXPECT_EQ(f.native->pending(), 0u) << "the core never hears of a join without token";

    // A participant that is a JSON string and not an object is treated like a missing one: both
    // send an empty text.
    f.client->joinWithToken("t", Json::Value("plain text"), {}, {});
    f.client->joinWithToken("t", std::nullopt, {}, {});
    Json::Value participant;
    participant["nickname"] = "Ada";
    participant["deviceType"] = "PC";
    std::shared_ptr<ZRTCConferenceInfo> joined;
    f.client->joinWithToken("t", participant, [&](auto info) { joined = info; }, {});
    // Calls come out in the order of the joins: first the plain text, then the missing
    // participant, then the object.
    EXPECT_EQ(f.native->take().texts[1], "");
    EXPECT_EQ(f.native->take().texts[1], "");
    auto call = f.native->take();
    EXPECT_EQ(call.texts[0], "t");
    Json::Value sent;
    // Parsed back before comparing, so the check does not depend on key order or spacing; the line
    // feed is tested on its own below.
    ASSERT_TRUE(Json::Reader().parse(call.texts[1], sent));
    EXPECT_EQ(sent, participant);
    EXPECT_NE(call.texts[1].find('\n'), std::string::npos) << "pretty-printed";
    // The callback has run by the time this returns, so joined can be read at once.
    f.native->succeedOnQueue(call);
    EXPECT_TRUE(joined);
}

TEST(ZRTCConferenceClientTest, ReleasedClientDropsFailuresButNotSuccessesOrCommandFailures)
{
    Fixture f;
    Failures failures;
    bool left = false;
    f.client->leaveWithOnSuccess([&] { left = true; }, failures.block());
    f.client->updateParticipant(std::nullopt, {}, failures.block());
    f.client->sendCommonCommand("group", "{}", {}, failures.block());
    // Taken in the order they were requested; take knows nothing about which operation comes next.
    auto leave = f.native->take();
    auto update = f.native->take();
    auto command = f.native->take();
    EXPECT_EQ(update.texts[0], "") << "no dictionary sends the empty text";
    // Lets go of the client while three answers are outstanding. The rules differ by request: the
    // success of leaving still arrives, the failure of the participant update is dropped, and the
    // failure of a common command is delivered.
    f.client.reset();
    f.native->succeedOnQueue(leave);
    f.native->failOnQueue(update, 3001, "Conference server is not connected.");
    f.native->failOnQueue(command, 3006, "Socket.IO is reconnecting.");
    EXPECT_TRUE(left);
    // One error out of two failures; the code 3006 shows that it is the command's and not the
    // update's 3001.
    ASSERT_EQ(failures.errors.size(), 1u);
    EXPECT_EQ(failures.errors[0].code, 3006);
}

TEST(ZRTCConferenceClientTest, ResourceCommandBodiesAreCompactSortedAndEndInOneLineFeed)
{
    // The autoAssign flag is used only by the release rows.
    struct Row {
        const char* kind;
        std::optional<std::string> no;
        bool autoAssign;
        const char* body;
    };
    // Keys are in alphabetical order at both levels. Releasing sends neither device type nor user;
    // with the flag set the change type is "releasedAuto", and a missing number is sent as an
    // empty text, not left out.
    const Row rows[] = {
        {"assign", "7", false,
         R"({"category":"room","item":{"changeType":"assigned","deviceType":"PC","no":"7","userId":"u1"}})"},
        {"exchange", "7", false,
         R"({"category":"room","item":{"changeType":"exchange","deviceType":"PC","no":"7","userId":"u1"}})"},
        {"release", "7", true, R"({"category":"room","item":{"changeType":"releasedAuto","no":"7"}})"},
        {"release", std::nullopt, false, R"({"category":"room","item":{"changeType":"released","no":""}})"},
    };
    for (const Row& r : rows) {
        Fixture f;
        Failures failures;
        const std::string kind = r.kind;
        if (kind == "assign") f.client->assignResource("room", r.no, "u1", "PC", {}, failures.block());
        if (kind == "exchange") f.client->exchangeResource("room", r.no, "u1", "PC", {}, failures.block());
        if (kind == "release") f.client->releaseResource("room", r.no, r.autoAssign, {}, failures.block());
        auto call = f.native->take();
        EXPECT_EQ(call.name, "SendCommonCommand");
        // Resource requests travel as a common command: the first text is the command's name, the
        // second its body.
        EXPECT_EQ(call.texts[0], "resource");
        // Compared as exact text, so extra spaces, another key order or a second line feed would
        // fail.
        EXPECT_EQ(call.texts[1], std::string(r.body) + "\n") << kind;
        // The refusal must come back through the resource call's own failure callback.
        f.native->failOnQueue(call, 3004, "refused");
        ASSERT_EQ(failures.errors.size(), 1u);
        EXPECT_EQ(failures.errors[0].code, 3004);
    }
}

TEST(ZRTCConferenceClientTest, ResultTextsAndMediaArguments)
{
    Fixture f;
    std::vector<std::optional<std::string>> answers;
    auto keep = [&](const std::optional<std::string>& t) { answers.push_back(t); };
    // The length is given because the text has a NUL in the middle: two letters, the NUL, two
    // letters make 5. Without it the string would be just "ab".
    const std::string withNul("ab\0cd", 5);
    f.client->getFreeLayouts("0.0.2", keep, {});
    f.client->record(R"({"type":"local"})", keep, {});
    // The layouts were asked for first, so they are answered first; the second answer belongs to
    // the recording.
    f.native->succeedOnQueue(f.native->take(), withNul);
    f.native->succeedOnQueue(f.native->take(), withNul);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], withNul) << "layouts arrive whole";
    EXPECT_EQ(answers[1], "ab") << "a recording id ends at the first NUL";
    // Answers that are not UTF-8 reach the block as none; a bad byte after the NUL is cut off.
    answers.clear();
    // Five different ways to break UTF-8: an overlong form, a sequence cut short, a surrogate, a
    // value above U+10FFFF and a byte that UTF-8 does not use. A check that looked only at lead
    // and continuation bytes would let some of them through.
    const std::vector<std::string> badUtf8{"\xC0\xAF", "a\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"};
    for (const auto& bad : badUtf8) {
        f.client->getFreeLayouts("0.0.2", keep, {});
        f.native->succeedOnQueue(f.native->take(), bad);
    }
    f.client->record(R"({"type":"local"})", keep, {});
    // One three-byte character, a NUL and a bad byte, 5 bytes in all. The text has to be cut at
    // the NUL before it is checked; in the other order the bad byte would turn the whole id into
    // none.
    f.native->succeedOnQueue(f.native->take(), std::string("\xE4\xB8\xAD\0\xFF", 5));
    // Bad answers still call the block, with no value, so there are 5 + 1 = 6 entries. A caller is
    // not left waiting.
    ASSERT_EQ(answers.size(), badUtf8.size() + 1);
    for (std::size_t i = 0; i < badUtf8.size(); ++i) EXPECT_EQ(answers[i], std::nullopt) << i;
    EXPECT_EQ(answers.back(), "\xE4\xB8\xAD");

    // The size is truncated: 719.5 is sent as 719, not 720.
    f.client->updateSubscribeInfoWithSessionId("s", "m", {1279.9, 719.5}, {}, {});
    auto resize = f.native->take();
    EXPECT_EQ(resize.texts, (std::vector<std::string>{"s", "m", "1279", "719"}));

    auto stream = ZRTCRemoteStream::initWithNativeStream(std::make_shared<base::RemoteStream>("m", "owner"));
    f.client->subscribe(stream, {}, {});
    EXPECT_EQ(f.native->take().texts[0], "options") << "the short form subscribes with default options";
    // Four requests that must stop in the client: no stream, one stream with no matching options,
    // an empty session id, and nothing to remove.
    f.client->subscribe(nullptr, {}, {});
    f.client->subscribeStreams({stream}, {}, {}, {});
    f.client->removePublishStreamWithSessionId("", {"a"}, {}, {});
    f.client->removeSubscribeStreamWithSessionId("s", {}, {}, {});
    EXPECT_EQ(f.native->pending(), 0u) << "broken preconditions send nothing";

    bool added = false;
    // An empty list of streams with an equally empty list of options does go out, unlike the empty
    // removal above. The core answers with a text, but this callback takes none, so it is dropped.
    f.client->addPublishStreamWithSessionId("s", {}, {}, [&] { added = true; }, {});
    f.native->succeedOnQueue(f.native->take(), "ignored");
    EXPECT_TRUE(added);
}

TEST(ZRTCConferenceClientTest, ReplacingTheDelegateKeepsOneBridgeAndReleaseUnregistersIt)
{
    Fixture f;
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    f.client->setDelegate(first);
    f.client->setDelegate(second);
    // Setting the same delegate again must not register a second observer; one message would then
    // arrive twice.
    f.client->setDelegate(second);
    EXPECT_EQ(f.native->observerCount(), 1u);
    f.native->notify([](auto& o) { o.OnStreamRemoved("s1"); });
    // The replaced delegate hears nothing, and the current one hears the event once.
    EXPECT_TRUE(first->seen.empty());
    EXPECT_EQ(second->seen, (std::vector<std::string>{"removed s1"}));
    EXPECT_EQ(second->lastClient, f.client);
    // The message left a strong reference in the delegate. Unless it is cleared, the reset further
    // down would not destroy the client.
    second->lastClient.reset();

    // Without a delegate there is no need for a bridge, so the core is left with no observer.
    f.client->setDelegate(nullptr);
    EXPECT_EQ(f.native->observerCount(), 0u);
    // A delegate is set again so that the release below has a bridge to unregister.
    f.client->setDelegate(first);
    f.client->clearTaskBeforeRelease();
    EXPECT_TRUE(f.native->cleared);
    // Drops the client with its delegate still set; its bridge must leave the core without being
    // told to.
    f.client.reset();
    EXPECT_EQ(f.native->observerCount(), 0u);
    EXPECT_FALSE(f.native->deadlocked);
}

TEST(ZRTCConferenceClientTest, HandlersMayReplaceTheDelegateOrReleaseTheClientFromInsideAMessage)
{
    Fixture f;
    auto delegate = std::make_shared<RecordingDelegate>();
    auto next = std::make_shared<RecordingDelegate>();
    // A weak reference lets the hook reach the client without owning it, and later proves that the
    // client is gone.
    std::weak_ptr<ZRTCConferenceClient> weak = f.client;
    delegate->onMessage = [&] {
        // Replaces the delegate while the core holds its observer mutex. Removing the old bridge
        // directly from here would set the fake's deadlocked flag.
        if (auto c = weak.lock()) c->setDelegate(next);
    };
    f.client->setDelegate(delegate);
    f.native->notify([](auto& o) { o.OnStreamRemoved("s1"); });
    // Waits for releases that were put off until after the notification; the observer count is
    // only settled after this.
    DrainReleases();
    EXPECT_FALSE(f.native->deadlocked) << "the old bridge left the core from outside its notification";
    EXPECT_EQ(f.native->observerCount(), 1u);
    // With the exchange finished, the next event goes to the new delegate alone.
    f.native->notify([](auto& o) { o.OnStreamRemoved("s2"); });
    EXPECT_EQ(next->seen, (std::vector<std::string>{"removed s2"}));

    // The last owner lets go inside the message: the client dies on the core's thread.
    auto holder = std::make_shared<std::shared_ptr<ZRTCConferenceClient>>(std::move(f.client));
    // The "s2" message stored the client here, since no hook was set at that time. This reference
    // would keep the client alive through the release below.
    next->lastClient.reset();
    // The hook shares the box that holds the last owning pointer, and emptying the box inside the
    // message removes that owner. The fixture's own pointer was moved into the box, so it owns
    // nothing any more.
    next->onMessage = [holder] { holder->reset(); };
    f.native->notify([](auto& o) { o.OnStreamRemoved("s3"); });
    DrainReleases();
    // An expired weak pointer shows that the client was really destroyed and not just let go by
    // the test.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(f.native->deadlocked);
    EXPECT_EQ(f.native->observerCount(), 0u);
}

TEST(ZRTCConferenceClientTest, BridgePayloads)
{
    Fixture f;
    auto d = std::make_shared<RecordingDelegate>();
    f.client->setDelegate(d);
    // One event from the core, the line the delegate should write and the kind of JSON it should
    // receive.
    struct Row {
        std::function<void(conference::ConferenceClientObserver&)> event;
        std::string seen;
        std::optional<Json::ValueType> json;  // the kind delivered, none for no value
    };
    // Each message accepts its own kind of JSON: whiteboard streams must be an array and a live
    // ban an object, and the other kind is delivered as no value. Text that is not JSON also gives
    // no value, but the message itself still arrives.
    const std::vector<Row> rows = {
        {[](auto& o) { o.OnConferenceUpdate("[1,2]"); }, "update", Json::arrayValue},
        {[](auto& o) { o.OnConferenceUpdate("not json"); }, "update", std::nullopt},
        {[](auto& o) { o.OnWhiteboardStreams("{}"); }, "whiteboard", std::nullopt},
        {[](auto& o) { o.OnWhiteboardStreams("[]"); }, "whiteboard", Json::arrayValue},
        {[](auto& o) { o.OnBanLive("[]"); }, "banLive", std::nullopt},
        {[](auto& o) { o.OnBanLive("{}"); }, "banLive", Json::objectValue},
        {[](auto& o) { o.OnLiveChanged("src", "live", "on", ""); }, "live src/live/on/[]", std::nullopt},
        {[](auto& o) { o.OnNetworkStatus({}); }, "network 0", std::nullopt},
        {[](auto& o) { o.OnGroupMessage("groupStarted", R"({"gid":1})"); }, R"(group {"gid":1} groupStarted)",
         std::nullopt},
        {[](auto& o) { o.OnTrackRemoved("transport", "t1"); }, "trackRemoved t1", std::nullopt},
        {[](auto& o) {
             // A user id that is not UTF-8 becomes none, while a bad field name becomes an empty
             // text and keeps its place in the list. The status "assigned" is delivered as 1.
             auto r = std::make_shared<conference::ConferenceResource>();
             r->no = "3";
             r->userId = "\xff\xfe";
             r->status = "assigned";
             o.OnResourceUpdated(r, {"userId", "\xc3"});
         },
         "resource 3 (none) 1 [userId] []", std::nullopt},
        {[](auto& o) {
             // Well-formed in shape only: an overlong "/" and a UTF-16 surrogate are not UTF-8.
             auto r = std::make_shared<conference::ConferenceResource>();
             // No status is set here, and the delegate sees -1. The last field name is good and
             // must survive beside the two bad ones.
             r->no = "4";
             r->userId = "\xc0\xaf";
             o.OnResourceUpdated(r, {"\xed\xa0\x80", "\xf4\x90\x80\x80", "role"});
         },
         "resource 4 (none) -1 [] [] [role]", std::nullopt},
        {[](auto& o) { o.OnPcChannelError("s", "m", std::make_shared<base::Exception>(3007, "x")); },
         "pcError s m 3007", std::nullopt},
    };
    for (const Row& r : rows) {
        d->seen.clear();
        // A marker of a kind that no row expects: if a handler did not overwrite it, the
        // comparison of value or type below would fail.
        d->lastJson = Json::Value("untouched");
        f.native->notify(r.event);
        ASSERT_EQ(d->seen, (std::vector<std::string>{r.seen}));
        // Only these three messages write lastJson; after the others it still holds the marker.
        if (r.seen == "update" || r.seen == "whiteboard" || r.seen == "banLive") {
            ASSERT_EQ(d->lastJson.has_value(), r.json.has_value()) << r.seen;
            if (r.json) {
                EXPECT_EQ(d->lastJson->type(), *r.json) << r.seen;
            }
        }
    }
    // Volumes come through the relay and not through the fake core, so no notification is needed.
    // 65535 must arrive unscaled.
    SpeakerObserverRelay::Get().UpdateVolume("p1", 65535);
    EXPECT_EQ(d->seen.back(), "volume p1 65535");

    d->seen.clear();
    // Replays the same events to a delegate that refuses every message; the bridge has to ask
    // before it delivers, for the speaker relay too.
    d->takesNothing = true;
    for (const Row& r : rows) f.native->notify(r.event);
    SpeakerObserverRelay::Get().UpdateVolume("p1", 1);
    EXPECT_TRUE(d->seen.empty()) << "a delegate that takes nothing hears nothing";
}

TEST(ZRTCConferenceClientTest, SpeakerBridgeReplacedWhileTheSpeakerTableNotifies)
{
    Fixture f;
    std::atomic<bool> stop{false};
    // Keeps sending volumes without a pause, so that bridges are replaced and removed while the
    // relay is in the middle of calling one.
    std::thread speaker([&] {
        while (!stop) SpeakerObserverRelay::Get().UpdateVolume("p", 10);
    });
    // Each round installs a new delegate, and every third round, 100 of the 300, also removes it,
    // so both replacing and clearing are raced.
    for (int i = 0; i < 300; ++i) {
        f.client->setDelegate(std::make_shared<RecordingDelegate>());
        if (i % 3 == 0) f.client->setDelegate(nullptr);
    }
    // The client is released before the speaker thread is told to stop, so its destruction is
    // raced against updates as well.
    f.client.reset();
    stop = true;
    speaker.join();
    EXPECT_EQ(SpeakerObserverRelay::Get().Current(), nullptr) << "a released client leaves no speaker bridge";
}

// A rejoin makes the next meeting's client, with its delegate, before the old one lets go of its
// own: whichever way the old one goes, the speakers keep reaching the new meeting.
TEST(ZRTCConferenceClientTest, AnOlderClientGoingLeavesTheNewerClientsSpeakers)
{
    // The two ways an old client can go: its delegate cleared first, or released with the delegate
    // still set.
    struct Way {
        const char* name;
        bool dropsDelegateFirst;
    };
    for (const Way& way : {Way{"delegate set to none, then released", true}, Way{"released with its delegate", false}}) {
        SCOPED_TRACE(way.name);
        Fixture older, newer;
        auto was = std::make_shared<RecordingDelegate>();
        auto now = std::make_shared<RecordingDelegate>();
        older.client->setDelegate(was);
        // Set second, so the relay now holds the newer client's bridge. The older client may clear
        // the relay only if its own bridge is still the current one.
        newer.client->setDelegate(now);
        if (way.dropsDelegateFirst) older.client->setDelegate(nullptr);
        older.client->clearTaskBeforeRelease();
        older.client.reset();
        // Sent after the older client has gone; if its departure had emptied the relay, the newer
        // delegate would hear nothing.
        SpeakerObserverRelay::Get().UpdateVolume("p2", 7);
        EXPECT_TRUE(was->seen.empty());
        EXPECT_EQ(now->seen, (std::vector<std::string>{"volume p2 7"}));
    }
    // Both fixtures end with the loop body, so by now the newer client has cleared its own bridge
    // too.
    EXPECT_EQ(SpeakerObserverRelay::Get().Current(), nullptr);
}

TEST(ZRTCConferenceClientTest, VoiceDumpOnlyWhenAskedAndInTheCachesFolder)
{
    // The process id in the name keeps test processes that run at the same time apart, and
    // leftovers under the same name are removed first, since the checks depend on files being
    // absent.
    const auto root = std::filesystem::temp_directory_path() / ("zrtc-dump-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "cache");
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    // Must match the folder and file names the client writes, letter for letter; with another
    // spelling the checks for a missing file would pass without testing anything.
    const auto dump = root / "cache" / "zrtc_local_vocie" / "local_voice.pcm";

    ZRTCConferenceClientConfiguration plain;
    EXPECT_FALSE(plain.isDebug);
    auto quiet =
        ZRTCConferenceClient::initWithNativeClient(std::make_shared<FakeNativeConferenceClient>(), plain);
    // Looks for the folder and not just the file: a client that is not in debug mode must not even
    // create it.
    EXPECT_FALSE(std::filesystem::exists(dump.parent_path()));

    ZRTCConferenceClientConfiguration debug;
    debug.isDebug = true;
    // A debug client alone writes nothing while audio dumping is off.
    auto asked =
        ZRTCConferenceClient::initWithNativeClient(std::make_shared<FakeNativeConferenceClient>(), debug);
    EXPECT_FALSE(std::filesystem::exists(dump));

    // The dump needs both conditions at once. The client above had debug without audio dumping;
    // from here on dumping is on as well.
    std::filesystem::create_directories(root / "apm");
    ZRTCCommonConfig::sharedInstance().startAudioDump((root / "apm").string());
    auto loud =
        ZRTCConferenceClient::initWithNativeClient(std::make_shared<FakeNativeConferenceClient>(), debug);
    // Stopped before the checks, so dumping does not stay on for later tests if one of them fails.
    ZRTCCommonConfig::sharedInstance().stopAudioDump();
    EXPECT_TRUE(std::filesystem::exists(dump));
    // Asking for the voice dump does not turn on the separate debug SDK flag.
    EXPECT_FALSE(loud->isDebugSDK());
    std::filesystem::remove_all(root);
}
