/*
 * Checks the public SDK objects against the native objects they wrap, with recording fakes in
 * place of the audio side and the conference client. The usual path is to build a native object,
 * wrap it in its public handle, set a delegate, trigger the native side by hand and read what the
 * delegate noted. The fake client answers inside the call, so results can be checked on the next
 * line; the camera test is different, since its frames come from a second thread. Where a delegate
 * drops or replaces something from inside its own message, DrainReleases has to run before the
 * result is read. The audio services are installed for the whole process, so the tests that need
 * them do it through a scope object that removes them again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <set>
#include <thread>

#include "rtc/sdk/api/NativeAudioServices.h"
#include "rtc/sdk/api/ZRTCClientConfiguration.h"
#include "rtc/sdk/api/ZRTCCommonConfig.h"
#include "rtc/sdk/api/ZRTCConferenceHandles.h"
#include "rtc/sdk/api/ZRTCConferenceInfo.h"
#include "rtc/sdk/api/ZRTCObserverBridges.h"
#include "rtc/sdk/api/ZRTCPeerConnectionDependencyFactory.h"
#include "rtc/sdk/api/ZRTCStream.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/conference/RemoteMixedStream.h"
#include "rtc/sdk/conference/SignalingMessageConversion.h"

using namespace zuv::rtc;
using namespace zuv::rtc::api;

namespace {

// Records what the audio side is told and hands the howling observer back to the test.
class RecordingAudioServices : public NativeAudioServices {
public:
    void SetSinkChecked(bool c) override { sink = c; }
    bool SinkChecked() const override { return sink; }
    void SetAnalogGainController(bool) override {}
    void SetHowlingDetector(bool) override {}
    void EnableHowlingNotify(bool) override {}
    void StartAudioDump(const std::string&) override {}
    void StopAudioDump() override {}
    // Only the raw pointer is kept, without ownership; a test calls OnHowling through it to play
    // the audio side.
    void RegisterHowlingObserver(HowlingObserver* o) override { howling = o; }
    bool OpenLocalVoiceDumpFile(const std::string&) override { return true; }
    // Appends instead of keeping the latest value, so a surplus call or a wrong order shows up in
    // the comparison as well.
    void SetLocalMicrophoneMute(bool muted) override { micMutes.push_back(muted); }
    void SetSpeakerObserver(SpeechExcitationInfoObserver*) override {}

    bool sink = false;
    HowlingObserver* howling = nullptr;
    std::vector<bool> micMutes;
};

// The conference client as a handle sees it: answers at once, as told.
class FakeHandleClient : public conference::ConferenceHandleClient {
public:
    std::int32_t failWith = 0;  // 0: succeed
    std::vector<std::string> calls;

    // The kind is written as its number, so muting audio on s1 gives "mute s1 1" and unmuting both
    // kinds gives "unmute s1 3". The first argument is not recorded.
    void Mute(const std::string&, const std::string& stream, base::TrackKind kind, Done ok,
              Failed fail) override
    {
        answer("mute " + stream + " " + std::to_string(int(kind)), ok, fail);
    }
    void Unmute(const std::string&, const std::string& stream, base::TrackKind kind, Done ok,
                Failed fail) override
    {
        answer("unmute " + stream + " " + std::to_string(int(kind)), ok, fail);
    }
    // Calls neither block, so a caller of this one gets no answer at all.
    void GetConnectionStats(const std::string&, std::function<void(std::shared_ptr<base::ConnectionStats>)>,
                            Failed) override
    {
    }
    void GetStats(const std::string&, std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)>,
                  Failed fail) override
    {
        // Fails whatever failWith says, so the statistics path can be tested while the other calls
        // still succeed.
        if (fail) fail(std::make_unique<base::Exception>(3001, "Session ended."));
    }
    void UpdateSubscription(const std::string&, const std::string&,
                            const conference::SubscriptionUpdateOptions& o, Done ok, Failed fail) override
    {
        // Of all the options only the video width is noted, which is enough to see how the size
        // was converted.
        answer("update " + std::to_string(o.video.resolution.width), ok, fail);
    }
    // Notes the call and leaves both blocks alone, so a handle that ends must not depend on an
    // answer from here.
    void UnPublish(const std::string& id, Done, Failed) override { calls.push_back("unpublish " + id); }
    void UnSubscribe(const std::string& id, Done, Failed) override { calls.push_back("unsubscribe " + id); }
    void AddStreamUpdateObserver(conference::ConferenceStreamUpdateObserver&) override {}
    void RemoveStreamUpdateObserver(conference::ConferenceStreamUpdateObserver&) override {}
    std::shared_ptr<zuv::platform::SerialQueue> EventQueue() const override { return nullptr; }

private:
    // The call is noted before any block runs, so a refused call appears in the list too. An empty
    // block is skipped: without a fail block a refusal goes by silently.
    void answer(std::string call, const Done& ok, const Failed& fail)
    {
        calls.push_back(std::move(call));
        if (failWith == 0) {
            if (ok) ok();
        } else if (fail) {
            fail(std::make_unique<base::Exception>(failWith, "refused"));
        }
    }
};

class EndDelegate : public ZRTCConferencePublicationDelegate {
public:
    int ended = 0;
    std::function<void()> onEnd;
    void publicationDidEnd(std::shared_ptr<ZRTCConferencePublication>) override
    {
        // Counts before running onEnd, because onEnd may drop the last outside reference to the
        // publication.
        ++ended;
        if (onEnd) onEnd();
    }
};

class MuteDelegate : public ZRTCConferenceSubscriptionDelegate {
public:
    std::vector<ZRTCTrackKind> muted;
    std::optional<ZRTCError> error;
    void subscriptionDidMute(std::shared_ptr<ZRTCConferenceSubscription>, const std::string&,
                             ZRTCTrackKind k) override
    {
        muted.push_back(k);
    }
    void subscriptionDidError(std::shared_ptr<ZRTCConferenceSubscription>, const ZRTCError& e) override
    {
        error = e;
    }
};

// Installs the fake for the length of one test. The member is initialised before the constructor
// body runs, so Install gets a finished object, and the destructor takes it out even when an
// ASSERT leaves the test early.
struct AudioServicesScope {
    std::shared_ptr<RecordingAudioServices> services = std::make_shared<RecordingAudioServices>();
    AudioServicesScope() { NativeAudioServices::Install(services); }
    ~AudioServicesScope() { NativeAudioServices::Install(nullptr); }
};

}  // namespace

TEST(ZRTCObjectsTest, PublicationMuteTellsTheSpeechDetectorOnlyAfterAnAudioSuccessBlock)
{
    AudioServicesScope audio;
    auto core = std::make_shared<FakeHandleClient>();
    auto publication = ZRTCConferencePublication::initWithNativePublication(
        std::make_shared<conference::ConferencePublication>(core, "pub1", "s1", false));
    std::vector<std::string> order;
    // Four calls leave two entries. The audio mute with a block gives true, the video mute gives
    // nothing, the unmute of both kinds includes audio and gives false, and the last audio mute
    // has no success block and gives nothing.
    publication->mute(ZRTCTrackKind::kAudio, "s1", [&] { order.push_back("block"); }, {});
    publication->mute(ZRTCTrackKind::kVideo, "s1", [] {}, {});
    publication->unmute(ZRTCTrackKind::kAudioAndVideo, "s1", [] {}, {});
    publication->mute(ZRTCTrackKind::kAudio, "s1", {}, {});
    EXPECT_EQ(audio.services->micMutes, (std::vector<bool>{true, false}));
    // All four calls reach the client whether or not the detector is told; index 2 is the unmute
    // of audio and video together.
    EXPECT_EQ(core->calls[0], "mute s1 1");
    EXPECT_EQ(core->calls[2], "unmute s1 3");

    // From here on the fake refuses each mute with this code.
    core->failWith = base::kConferenceInvalidToken;
    std::optional<ZRTCError> error;
    publication->mute(ZRTCTrackKind::kAudio, "s1", {}, [&](const ZRTCError& e) { error = e; });
    // A refusal with no block to take it must pass quietly; error still holds the answer to the
    // call before.
    publication->mute(ZRTCTrackKind::kAudio, "s1", {}, {});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, base::kConferenceInvalidToken) << "the native code reaches the caller";
    EXPECT_EQ(error->message, "refused");

    std::optional<ZRTCError> statsError;
    publication->statsWithOnSuccess([](const ZRTCStatsReports&) {},
                                    [&](const ZRTCError& e) { statsError = e; });
    ASSERT_TRUE(statsError);
    EXPECT_EQ(statsError->message, "Session ended.");
}

TEST(ZRTCObjectsTest, StopEndsAtOnceAndAHandlerMayDropTheHandleFromThere)
{
    auto core = std::make_shared<FakeHandleClient>();
    auto native = std::make_shared<conference::ConferencePublication>(core, "pub1", "s1", false);
    auto publication = ZRTCConferencePublication::initWithNativePublication(native);
    auto delegate = std::make_shared<EndDelegate>();
    publication->setDelegate(delegate);
    // Setting the same delegate again must not register it twice, or the single stop below would
    // count two ends.
    publication->setDelegate(delegate);
    // After publication.reset() this inner pointer is the test's only strong reference to the
    // handle. The callback shares the outer pointer, so it can empty the inner one while the
    // message is still being delivered.
    auto holder = std::make_shared<std::shared_ptr<ZRTCConferencePublication>>(publication);
    std::weak_ptr<ZRTCConferencePublication> weak = publication;
    publication.reset();
    // The handle calls OnEnded under its observer mutex; dropping the last owner there must not
    // unregister inline.
    delegate->onEnd = [holder] { holder->reset(); };
    native->Stop();
    EXPECT_EQ(delegate->ended, 1) << "ended before stop returned";
    // The release was put off from inside the callback, so the handle is only sure to be gone once
    // the pending releases have run.
    DrainReleases();
    EXPECT_TRUE(weak.expired());
    native->Stop();
    EXPECT_EQ(delegate->ended, 1) << "a second stop tells nobody";
    // The native object outlives its handle, and stopping it twice still sends a single unpublish.
    EXPECT_EQ(core->calls, (std::vector<std::string>{"unpublish pub1"}));
}

TEST(ZRTCObjectsTest, SubscriptionBridgeConvertsKindsAndKeepsErrorCodes)
{
    auto core = std::make_shared<FakeHandleClient>();
    auto native = std::make_shared<conference::ConferenceSubscription>(core, "sub1", "s1", false);
    auto subscription = ZRTCConferenceSubscription::initWithNativeSubscription(native);
    auto delegate = std::make_shared<MuteDelegate>();
    subscription->setDelegate(delegate);
    // The event is raised on the native subscription directly and must arrive with the public
    // enum's value for video.
    native->OnStreamMuteOrUnmute("s1", base::TrackKind::kVideo, true);
    EXPECT_EQ(delegate->muted, (std::vector<ZRTCTrackKind>{ZRTCTrackKind::kVideo}));
    // Only a text goes in, so the code 3001 that the delegate reads is supplied on the way.
    native->OnStreamError("ice failed");
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, 3001);
    EXPECT_EQ(delegate->error->message, "ice failed");

    // No options still means an update is sent, with a width of 0. The second call passes 640.7,
    // which is cut to 640 and not rounded up to 641.
    subscription->applyOptions(std::nullopt, {}, {});
    ZRTCConferenceSubscriptionUpdateOptions options;
    options.video = ZRTCConferenceVideoSubscriptionUpdateConstraints{{640.7, 360}, 0, 0, 0};
    subscription->applyOptions(options, {}, {});
    EXPECT_EQ(core->calls, (std::vector<std::string>{"update 0", "update 640"}));

    subscription->setDelegate(nullptr);
    // The earlier video entry is cleared first, so an empty list afterwards proves that the audio
    // event did not get through.
    delegate->muted.clear();
    native->OnStreamMuteOrUnmute("s1", base::TrackKind::kAudio, true);
    EXPECT_TRUE(delegate->muted.empty());
}

TEST(ZRTCObjectsTest, RemoteStreamViewsAndTheirBridge)
{
    auto native = std::make_shared<base::RemoteStream>("m1", "owner");
    native->has_audio_ = false;
    // The mute flag is explicitly off, so the true read below can only come from the missing
    // audio.
    native->SetAudioMuted(false);
    auto stream = ZRTCRemoteStream::initWithNativeStream(native);
    EXPECT_TRUE(stream->isAudioMuted()) << "a stream without audio reads as muted";
    EXPECT_EQ(stream->origin(), "owner");

    auto media = zuv::webrtc::MediaStream::create("label");
    native->MediaStream(media);
    // The media was given to the native stream after the wrapper was made; setting the native
    // stream again is what the test relies on for the wrapper to show it.
    stream->setNativeStream(native);
    EXPECT_EQ(stream->mediaStream(), media);
    stream->setNativeStream(std::make_shared<base::RemoteStream>("m2", "owner"));
    EXPECT_EQ(stream->mediaStream(), media) << "a native stream without media keeps the held one";
    // Detaching a null sink has to be accepted.
    stream->detach(nullptr);

    class Delegate : public ZRTCRemoteStreamDelegate {
    public:
        int ended = 0;
        void streamDidEnd(std::shared_ptr<ZRTCRemoteStream>) override { ++ended; }
    };
    auto delegate = std::make_shared<Delegate>();
    // A second wrapper over the same native stream. The native one lives on after this wrapper is
    // released, so its second end message would reach any bridge left on it.
    auto observed = ZRTCRemoteStream::initWithNativeStream(native);
    observed->setDelegate(delegate);
    native->TriggerOnStreamEnded();
    EXPECT_EQ(delegate->ended, 1);
    observed.reset();
    native->TriggerOnStreamEnded();
    EXPECT_EQ(delegate->ended, 1) << "a released stream leaves no bridge behind";
}

// A mixed stream's delegate may be replaced from inside one of its messages, while the native
// stream is still telling its other observers; each object keeps one bridge on the native list.
TEST(ZRTCObjectsTest, MixedStreamDelegateReplacedFromItsOwnMessage)
{
    auto native = std::make_shared<conference::RemoteMixedStream>("mix", "mcu", "common",
                                                                  base::SubscriptionCapabilities{},
                                                                  base::PublicationSettings{});
    class Delegate : public ZRTCRemoteMixedStreamDelegate {
    public:
        int layouts = 0;
        std::function<void()> then;
        void streamDidChangeVideoLayout(std::shared_ptr<ZRTCRemoteMixedStream>) override
        {
            ++layouts;
            if (then) then();
        }
    };
    // Two wrappers share one native stream, so both of their bridges are on the same observer list
    // when it sends a message.
    auto first = ZRTCRemoteMixedStream::initWithNativeStream(native);
    auto second = ZRTCRemoteMixedStream::initWithNativeStream(native);
    auto a = std::make_shared<Delegate>(), b = std::make_shared<Delegate>(), c = std::make_shared<Delegate>();
    first->setDelegateMix(a);
    first->setDelegateMix(a);  // set twice: still one bridge
    second->setDelegateMix(b);
    // Swaps the delegate while the native stream is still going through its observers, which is
    // where a change to the list could make it skip or repeat one.
    a->then = [first, c] { first->setDelegateMix(c); };
    // In this round a counts 1 and then hands over to c. The newcomer is not told of the round it
    // was added in, and b still gets its message.
    native->OnVideoLayoutChanged();
    // Lets the releases put off by the swap finish, so the next round starts from a settled list.
    DrainReleases();
    EXPECT_EQ(a->layouts, 1);
    EXPECT_EQ(b->layouts, 1) << "the other stream's delegate is told as well";
    EXPECT_EQ(c->layouts, 0);

    // The second round goes to b and c only: a stays at 1, b goes to 2 and c gets its first.
    native->OnVideoLayoutChanged();
    EXPECT_EQ(a->layouts, 1);
    EXPECT_EQ(b->layouts, 2);
    EXPECT_EQ(c->layouts, 1);
}

// The camera's source outlives a stream that shows it (the preview, a publication, the meeting's
// own stream share one camera): the views still on it leave as the stream goes, while frames come
// from the camera thread, before whoever keeps a view lets it go.
TEST(ZRTCObjectsTest, AStreamThatGoesTakesItsViewsOffTheCamerasSource)
{
    auto factory = base::PeerConnectionDependencyFactory::GetInstance()->GetPeerConnectionFactory();
    ASSERT_TRUE(factory);
    auto source = factory->CreateVideoSource();
    auto media = factory->CreateLocalMediaStream("camera");
    media->addTrack(factory->CreateVideoTrack("camera-video", source));
    struct Counting final : zuv::media::VideoSinkInterface {
        // Atomic because the camera thread counts while the test thread reads.
        std::atomic<int> frames{0};
        void onFrame(const zuv::media::VideoFrame&) override { ++frames; }
    };
    auto kept = std::make_shared<Counting>();  // a canvas's sink: it lives on after the stream
    auto held = std::make_shared<Counting>();  // only the stream keeps this one, as the engine does
    // Has to be taken before held is moved away below. After the move the stream is the sole
    // owner, so this expires exactly when the stream lets the view go.
    std::weak_ptr<Counting> heldGone = held;
    auto stream = ZRTCLocalStream::initWithMediaStream(media, std::nullopt);
    // attach gets a raw pointer, so something else must keep each sink alive: the test does it for
    // kept, the stream's attachedViews for held.
    stream->attach(kept.get());
    stream->attach(held.get());
    stream->attachedViews.push_back(std::move(held));

    zuv::media::VideoFrame frame;
    frame.buffer = zuv::media::I420Buffer::create(16, 16);
    std::atomic<bool> stop{false};
    // Pushes without a pause, so frames are very likely in flight at the moment the stream is
    // released.
    std::thread camera([&] {
        while (!stop) source->pushFrame(frame);
    });
    // Tries up to 10000 times with a millisecond in between, so it gives up after ten seconds or
    // somewhat more. It returns the last result, and the callers use EXPECT: an ASSERT would leave
    // the test with the thread still joinable, and destroying such a thread ends the process.
    auto waitFor = [](auto done) {
        for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return kept->frames > 10; }));
    stream.reset();
    EXPECT_TRUE(heldGone.expired());
    // Read after the stream is gone. More than 100 further frames are then pushed, so a view still
    // on the source would show a higher count at the end.
    const int seen = kept->frames;
    const auto pushed = source->framesPushed();
    EXPECT_TRUE(waitFor([&] { return source->framesPushed() > pushed + 100; }));  // the camera goes on
    stop = true;
    // Joined before the last comparison, and before the locals that the thread uses by reference
    // go out of scope.
    camera.join();
    EXPECT_EQ(kept->frames, seen) << "a view stayed on the camera after its stream went";
}

TEST(ZRTCObjectsTest, RandomIdentifiersAreVersionFourUuids)
{
    // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the
    // variant. Upper case letters do not match.
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const auto id = ZRTCLocalStream::zuvrtcCreateRandomUuid();
        EXPECT_TRUE(std::regex_match(id, uuid)) << id;
        seen.insert(id);
    }
    // A set drops duplicates, so 64 entries mean that all 64 identifiers differ.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(ZRTCObjectsTest, ConferenceInfoShowsTheParserDefaults)
{
    // Only these room fields are given. Mode, create time, link number and the discussion fields
    // are left out on purpose, so the values checked for them are what a reply without them
    // yields.
    Json::Value room;
    room["id"] = "room";
    room["confId"] = "c1";
    room["owner"] = "o1";
    room["audioMuted"] = false;
    room["allowUnmuteBySelf"] = true;
    room["recordPermission"] = "all";
    Json::Value reply;
    reply["room"] = room;
    auto native = std::make_shared<conference::ConferenceInfo>();
    std::vector<conference::IceServer> ice;
    bool hasIce = false;
    conference::ParseRoomInformation(
        conference::JsonValueToSioMessage(reply), *native, false, [](const sio::message::ptr&) {}, ice,
        hasIce);
    auto info = ZRTCConferenceInfo::initWithNativeInfo(native);
    EXPECT_EQ(info->mode(), "meeting");
    // The create time is text and reads "0", while the link number and both discussion numbers use
    // -1 for "not given".
    EXPECT_EQ(info->createTime(), "0");
    EXPECT_EQ(info->linkNum(), -1);
    EXPECT_EQ(info->discussionStatus(), "none");
    EXPECT_EQ(info->discussionGID(), -1);
    EXPECT_EQ(info->discussionBoardId(), -1);
    EXPECT_FALSE(info->isRecording());
    EXPECT_EQ(info->confID(), "c1");
    EXPECT_TRUE(info->allowUnmuteBySelf());

    // Added after the wrapper was made, so the wrapper must read through to the native object and
    // not from a copy. A record of type "server" counts as a cloud recording and not as a local
    // one.
    native->InsertRecord(std::make_shared<conference::ConferenceRecord>("r1", "o", "server"));
    EXPECT_TRUE(info->isCloudRecording()) << "a live view";
    EXPECT_FALSE(info->isLocalRecording());
    // Of three entries one survives: the empty one is dropped, and so is the lone 0xff byte, which
    // can never occur in valid UTF-8.
    native->SetWhiteboardStreamIds({"", "wb1", "\xff"});
    EXPECT_EQ(info->whiteboardStreamIds(), (std::vector<std::string>{"wb1"}));

    EXPECT_EQ(ZRTCConferenceResource{}.assignMode, "manual");
    EXPECT_EQ(ZRTCConferenceResource{}.status, 0);
    // An unfamiliar word and a missing text both give -1, so neither can be taken for an available
    // resource, which is 0.
    for (const auto& [text, status] : std::vector<std::pair<std::optional<std::string>, int>>{
             {"available", 0}, {"assigned", 1}, {"busy", -1}, {std::nullopt, -1}}) {
        EXPECT_EQ(ZRTCConferenceResource::statusWithValue(text), status) << text.value_or("(none)");
    }
}

TEST(ZRTCObjectsTest, ParticipantDelegateReadsTheParticipantFromItsMessage)
{
    conference::ParticipantFields fields;
    fields.id = "p1";
    fields.nickname = "old";
    auto native = std::make_shared<conference::Participant>(fields);
    auto participant = ZRTCConferenceParticipant::initWithNativeParticipant(native);

    class Delegate : public ZRTCConferenceParticipantDelegate {
    public:
        std::string seenName;
        std::function<void()> after;
        void participantDidNickNameUpdate(std::shared_ptr<ZRTCConferenceParticipant> p) override
        {
            seenName = p ? p->nickName() : "(gone)";
            if (after) after();
        }
    };
    auto delegate = std::make_shared<Delegate>();
    participant->setDelegate(delegate);
    Json::Value update;
    update["nickname"] = "new";
    // The delegate reads the name through the participant during the message, so the new value
    // must be stored before observers are told. Otherwise it would still see "old".
    native->TriggerOnParticipantUpdate(conference::JsonValueToSioMessage(update));
    EXPECT_EQ(delegate->seenName, "new");

    // Clearing the delegate from inside the message hops off the participant's observer lock.
    delegate->after = [participant] { participant->setDelegate(nullptr); };
    update["nickname"] = "newer";
    native->TriggerOnParticipantUpdate(conference::JsonValueToSioMessage(update));
    DrainReleases();
    // Emptied so that a delegate still registered would show itself by writing "newest" here.
    delegate->seenName.clear();
    update["nickname"] = "newest";
    native->TriggerOnParticipantUpdate(conference::JsonValueToSioMessage(update));
    EXPECT_EQ(delegate->seenName, "");
}

TEST(ZRTCObjectsTest, ParticipantPayloadsReachTheDelegateAsContainersOrNone)
{
    auto participant =
        ZRTCConferenceParticipant::initWithNativeParticipant(std::make_shared<conference::Participant>(
            conference::ParticipantFields{}));
    class Delegate : public ZRTCConferenceParticipantDelegate {
    public:
        // All three callbacks add to this one list, so each text must yield exactly three entries,
        // with or without a value.
        std::vector<ZRTCJson> seen;
        void participantDidExtensionUpdate(std::shared_ptr<ZRTCConferenceParticipant>, const ZRTCJson& v) override
        {
            seen.push_back(v);
        }
        void participantDidPermissionUpdate(std::shared_ptr<ZRTCConferenceParticipant>, const ZRTCJson& v) override
        {
            seen.push_back(v);
        }
        void participantDidExtraInfoUpdate(std::shared_ptr<ZRTCConferenceParticipant>, const ZRTCJson& v) override
        {
            seen.push_back(v);
        }
    };
    auto delegate = std::make_shared<Delegate>();
    // The bridge is built by hand and called directly, so the raw text goes in without passing
    // through a native participant first.
    ParticipantObserverObjcImpl bridge(participant, delegate);
    // A bare value at the root is no container: the delegate is still told, with none.
    const struct {
        const char* text;
        int kind;  // -1: none
    } cases[] = {
        {R"({"camera":true})", Json::objectValue}, {"[1,2]", Json::arrayValue}, {"123", -1}, {"true", -1},
        {"null", -1}, {R"("text")", -1}, {"not json", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        delegate->seen.clear();
        bridge.ParticipantDidExtensionUpdate(c.text);
        bridge.ParticipantDidPermissionUpdate(c.text);
        bridge.ParticipantDidExtraInfoUpdate(c.text);
        ASSERT_EQ(delegate->seen.size(), 3u) << c.text;
        for (const auto& v : delegate->seen) {
            // For example "[1,2]" arrives as an array, while "123" is valid JSON with a bare root
            // and arrives as none. Text that cannot be parsed and empty text end up as none too.
            EXPECT_EQ(v.has_value(), c.kind >= 0) << c.text;
            // EXPECT does not stop the test, so the value is checked once more before its type is
            // read.
            if (v && c.kind >= 0) {
                EXPECT_EQ(int(v->type()), c.kind) << c.text;
            }
        }
    }
}

TEST(ZRTCObjectsTest, CommonConfigFansOutToLiveObserversOnce)
{
    AudioServicesScope audio;
    class Observer : public ZRTCCommonConfigDelegate {
    public:
        int notified = 0;
        void onHowlingNotify() override { ++notified; }
    };
    auto& config = ZRTCCommonConfig::sharedInstance();
    EXPECT_EQ(&config, &ZRTCCommonConfig::sharedInstance());
    ASSERT_NE(audio.services->howling, nullptr) << "an installed audio side hears the one howling bridge";

    auto a = std::make_shared<Observer>();
    auto b = std::make_shared<Observer>();
    config.addObserver(a);
    config.addObserver(a);
    config.addObserver(b);
    // Adding works like a set and does not count: one removal undoes both additions.
    config.removeObserver(a);
    audio.services->howling->OnHowling();
    EXPECT_EQ(a->notified, 0) << "added twice, removed once: gone";
    EXPECT_EQ(b->notified, 1);
    // The configuration must not keep its observers alive. Once b is reset the weak pointer has
    // expired, and the next notice has to pass over the dead entry.
    std::weak_ptr<Observer> weakB = b;
    b.reset();
    audio.services->howling->OnHowling();
    EXPECT_TRUE(weakB.expired());
    // Removing null is expected to do nothing.
    config.removeObserver(nullptr);

    EXPECT_FALSE(config.getSinkChecked());
    config.setSinkChecked(true);
    EXPECT_TRUE(config.getSinkChecked());
}

TEST(ZRTCObjectsTest, ClientConfigurationToNative)
{
    ZRTCClientConfiguration configuration;
    EXPECT_FALSE(configuration.isDebug);
    configuration.rtcConfiguration.iceServers = {{{"stun:a:3478"}, "", ""},
                                                 {{"turn:b:3478", "turns:b:5349"}, "u", "p"}};
    // Both values differ from what the native side is checked for below: IPv6 reads as disabled
    // and the limit as 5, so neither false nor 9 is carried over.
    configuration.rtcConfiguration.disableIPV6 = false;
    configuration.rtcConfiguration.maxIPv6Networks = 9;
    // The same configuration is converted once per policy: low cost becomes 2 and all becomes 1.
    // The server count of 2 in both rounds also shows that a repeated conversion does not pile up
    // servers.
    for (auto [policy, expected] : {std::pair{ZRTCCandidateNetworkPolicy::kLowCost, 2},
                                    std::pair{ZRTCCandidateNetworkPolicy::kAll, 1}}) {
        configuration.rtcConfiguration.candidateNetworkPolicy = policy;
        auto native = configuration.nativeClientConfiguration();
        EXPECT_EQ(native->candidate_network_policy, expected);
        EXPECT_TRUE(native->disable_ipv6);
        EXPECT_TRUE(native->disable_ipv6_on_wifi);
        EXPECT_EQ(native->max_ipv6_networks, 5);
        ASSERT_EQ(native->ice_servers.size(), 2u);
        // A server with two addresses stays one entry with two urls and is not split into two
        // servers.
        EXPECT_EQ(native->ice_servers[1].urls, (std::vector<std::string>{"turn:b:3478", "turns:b:5349"}));
        EXPECT_EQ(native->ice_servers[1].password, "p");
    }
}

TEST(ZRTCObjectsTest, MicrophoneOnlyConstraintsMakeOneAudioTrack)
{
    ZRTCStreamConstraints constraints;
    // Video is left unset, so there must be neither a video track nor a capturer.
    constraints.audio = true;
    ZRTCError error;
    auto stream = ZRTCLocalStream::initWithConstratins(constraints, &error);
    ASSERT_TRUE(stream) << error.message;
    ASSERT_TRUE(stream->mediaStream());
    EXPECT_EQ(stream->mediaStream()->audioTracks().size(), 1u);
    EXPECT_TRUE(stream->mediaStream()->videoTracks().empty());
    EXPECT_FALSE(stream->capturer);
    EXPECT_EQ(stream->source().audio, 1);
    // The source still names the camera for video although the stream has no video track, so
    // whether there is a picture has to be read from the tracks and not from here.
    EXPECT_EQ(stream->source().video, 1);
    EXPECT_EQ(stream->nativeLocalStream()->Source().video, base::VideoSourceInfo::kCamera);

    stream->setAttributes({{"kind", "mic"}});
    EXPECT_EQ(stream->attributes(), (std::unordered_map<std::string, std::string>{{"kind", "mic"}}));
    stream->setAttributes({{"other", "x"}});
    EXPECT_EQ(stream->attributes().count("kind"), 0u) << "attributes are replaced as a whole";
}

// One shared handle on the process's media engine; its streams carry the label asked for, and a
// handle whose native factory was taken away makes none rather than failing.
TEST(ZRTCObjectsTest, TheDependencyFactoryHandleIsSharedAndMakesLabelledStreams)
{
    using zuv::rtc::api::ZRTCPeerConnectionDependencyFactory;
    auto shared = ZRTCPeerConnectionDependencyFactory::sharedZRTCPeerConnectionDependencyFactory();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared, ZRTCPeerConnectionDependencyFactory::sharedZRTCPeerConnectionDependencyFactory());
    // The handle refers to the process's own native factory and does not create a second one.
    EXPECT_EQ(shared->nativePeerConnectionDependencyFactory(),
              zuv::rtc::base::PeerConnectionDependencyFactory::GetInstance());
    auto stream = shared->localMediaStreamWithLabel("label-1");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->id(), "label-1");
    // A labelled stream starts out empty; its tracks have to be added afterwards.
    EXPECT_TRUE(stream->audioTracks().empty());
    EXPECT_TRUE(stream->videoTracks().empty());

    // A separate handle is used here, because taking the factory away from the shared one would
    // affect everything else in the process that uses it.
    ZRTCPeerConnectionDependencyFactory own;
    own.setNativePeerConnectionDependencyFactory(nullptr);
    EXPECT_FALSE(own.localMediaStreamWithLabel("label-2"));
}
