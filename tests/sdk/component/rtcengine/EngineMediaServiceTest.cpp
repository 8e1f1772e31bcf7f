// The engine in a room of the local conference server with real media: it joins, publishes the
// microphone and the (synthetic) camera, subscribes the scripted participant and sees its
// pictures, shares the X display, and leaves; two engines in one room see each other; and the
// single-connection engine sends and receives over one session each. What the server received
// is read from its control.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "../../../rtc/SignalingTestSupport.h"
#include "RecordingRtcEventHandler.h"
#include "rtcadapter/engine/ZUVRTCEngineSPC.h"
#include "rtcadapter/engine/ZuvRtcEngine.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

using zuv::rtc::adapter::ZUVRTCManager;
using zuv::rtc::native::ZuvRtcEngine;

namespace {

const zuv::test::ServiceInfo& service()
{
    return zuv::test::ServiceInfo::shared();
}

Json::Value control(const std::string& path, const std::string& body = {})
{
    return zuv::test::parseJson(body.empty() ? service().controlGet(path) : service().controlPost(path, body));
}

// The server's publish or subscribe session that carries this stream id.
Json::Value sessionWith(const std::string& kind, const std::string& streamId)
{
    const Json::Value media = control("/conference/media");
    for (const auto& s : media["sessions"]) {
        if (s["kind"].asString() != kind) continue;
        for (const auto& id : s["streamIds"])
            if (id.asString() == streamId) return s;
    }
    return Json::Value();
}

// The server's session of this id.
Json::Value sessionById(const std::string& sessionId)
{
    const Json::Value media = control("/conference/media");
    for (const auto& s : media["sessions"])
        if (s["id"].asString() == sessionId) return s;
    return Json::Value();
}

class FrameCounter : public zuv::media::VideoSinkInterface {
public:
    std::atomic<int> frames{0};
    std::atomic<int> width{0};
    void onFrame(const zuv::media::VideoFrame& frame) override
    {
        width = frame.width();
        ++frames;
    }
};

// The main canvas as the engine sees it: frames drawn into it are counted.
class CountingMainCanvas : public zuv::rtc::engine::IMainVideoCanvas {
public:
    std::shared_ptr<FrameCounter> sink = std::make_shared<FrameCounter>();
    void setScale(double) override {}
    std::shared_ptr<zuv::media::VideoSinkInterface> renderSink() const override { return sink; }
};

void pushStream(const std::string& sid, const std::string& id, const std::string& status)
{
    const std::string data =
        status == "add"
            ? R"(,"data":{"id":")" + id +
                  R"(","type":"forward","info":{"owner":"p-scripted","attributes":{}},"media":{)"
                  R"("audio":{"status":"active","source":"mic","format":{"codec":"opus","sampleRate":48000,"channelNum":2}},)"
                  R"("video":{"status":"active","source":"camera","original":[{"format":{"codec":"vp8"}}]}}})"
            : std::string();
    control("/conference/push", R"({"sid":")" + sid + R"(","event":"stream","args":[{"id":")" + id +
                                    R"(","status":")" + status + "\"" + data + "}]}");
}

// While it lives the server answers a running session's offers 'ms' after the media they add.
struct HeldBackAnswers {
    explicit HeldBackAnswers(int ms) { control("/conference/media/answer-delay", "{\"ms\":" + std::to_string(ms) + "}"); }
    ~HeldBackAnswers() { control("/conference/media/answer-delay", R"({"ms":0})"); }
    HeldBackAnswers(const HeldBackAnswers&) = delete;
    HeldBackAnswers& operator=(const HeldBackAnswers&) = delete;
};

std::string sidOf(const std::string& participantId)
{
    for (const auto& s : control("/conference/sessions"))
        if (s["participantId"].asString() == participantId) return s["sid"].asString();
    return {};
}

// Waits while letting the main loop run: the engine's privacy answers pass it.
bool waitFor(const std::function<bool()>& condition, int seconds = 30)
{
    return zuv::test::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        std::chrono::seconds(seconds));
}

}  // namespace

TEST(EngineMedia, JoinPublishSubscribeShareAndLeave)
{
    ::setenv("SSL_CERT_FILE", service().caFile().c_str(), 1);
    const std::string room = "s8-engine-media-" + std::to_string(::getpid());
    const std::string token = control("/conference/token", R"({"roomId":")" + room + R"("})")["token"].asString();
    ASSERT_FALSE(token.empty());

    zuv::test::RecordingRtcEventHandler handler;
    auto engine = ZuvRtcEngine::make(false);
    engine->setEngineAdapter(&handler);
    auto& queue = ZUVRTCManager::shareInstance()->engineWorkingQueue();
    queue.postSync([&] {
        engine->setShouldMuteAudio(false);
        engine->setShouldMuteVideo(false);
    });
    std::atomic<bool> joined{false};
    std::string participantId, userId;
    engine->joinWithToken(
        token, "Engine",
        [&](const auto&, const auto& user) {
            participantId = user.participantId.value_or("");
            userId = user.userId.value_or("");
            joined = true;
        },
        [](const auto& error) { ADD_FAILURE() << "join failed: " << error.description; });
    ASSERT_TRUE(waitFor([&] { return joined.load(); }));
    EXPECT_FALSE(engine->isSplitStreamMode());

    // Microphone and camera go out in the mixed stream and reach the server.
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onLocalVideoStateChanged(0,2,0)", 10); }));
    EXPECT_TRUE(handler.waitFor("onUserMuteAudio(" + userId + ",0)", 10));
    std::string mixedId;
    queue.postSync([&] { mixedId = engine->localMixedEntity().stream->streamId(); });
    ASSERT_TRUE(waitFor([&] {
        const auto s = sessionWith("publish", mixedId);
        return s["received"]["videoFrames"].asInt() > 10 && s["received"]["audioFrames"].asInt() > 10;
    })) << service().controlGet("/conference/media");

    // The scripted participant arrives with its stream; the engine subscribes it and its pictures come.
    std::string sid;
    const Json::Value sessions = control("/conference/sessions");
    for (const auto& s : sessions)
        if (s["participantId"].asString() == participantId) sid = s["sid"].asString();
    ASSERT_FALSE(sid.empty());
    const std::string scripted = control("/conference/media")["scriptedStreamId"].asString();
    control("/conference/push",
            R"({"sid":")" + sid + R"(","event":"participant","args":[{"action":"join","data":{"id":"p-scripted",)"
            R"("user":"u-scripted","role":"guest","userId":"u-scripted","nickname":"Scripted","extension":{},)"
            R"("permission":{"publish":{"audio":true,"video":true}}}}]})");
    control("/conference/push",
            R"({"sid":")" + sid + R"(","event":"stream","args":[{"id":")" + scripted +
                R"(","status":"add","data":{"id":")" + scripted +
                R"(","type":"forward","info":{"owner":"p-scripted","attributes":{}},"media":{)"
                R"("audio":{"status":"active","source":"mic","format":{"codec":"opus","sampleRate":48000,"channelNum":2}},)"
                R"("video":{"status":"active","source":"camera","original":[{"format":{"codec":"vp8"}}]}}}}]})");
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onRemoteVideoStateChanged(u-scripted," + scripted, 10); }));
    auto counter = std::make_shared<FrameCounter>();
    ASSERT_TRUE(waitFor([&] {
        bool subscribed = false;
        queue.postSync([&] {
            for (const auto& r : engine->remoteEntities())
                if (r.stream && r.stream->streamId() == scripted && r.sub) subscribed = true;
        });
        return subscribed;
    }));
    queue.postSync([&] {
        auto stream = engine->findVideoStream("u-scripted", "");
        ASSERT_TRUE(stream);
        stream->attach(counter);
    });
    EXPECT_TRUE(waitFor([&] { return counter->frames > 10; }));

    // The X display is shared at its size, and the share is told only once the server has it.
    queue.postSync([&] { engine->publishScreen(0); });
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onLocalScreenCastStateChanged(2,0)", 10); }));
    std::string shareId;
    queue.postSync([&] { shareId = engine->localShareEntity().stream->streamId(); });
    EXPECT_TRUE(waitFor([&] {
        const auto s = sessionWith("publish", shareId);
        return s["received"]["videoFrames"].asInt() > 3 && s["received"]["width"].asInt() >= 1280;
    })) << service().controlGet("/conference/media");
    queue.postSync([&] { engine->stopPublishScreen(); });
    EXPECT_TRUE(waitFor([&] { return handler.waitFor("onLocalScreenCastStateChanged(0,0)", 10); }));

    // The server mutes the mixed stream's microphone as it tells the room: under the id it gave
    // the publication, which is not the stream's own label. The engine follows: muted and told.
    const std::string published = sessionWith("publish", mixedId)["id"].asString();
    ASSERT_FALSE(published.empty()) << service().controlGet("/conference/media");
    queue.postSync([&] { EXPECT_EQ(engine->localMixedEntity().publication->publicationId(), published); });
    ASSERT_NE(published, mixedId);
    EXPECT_FALSE(handler.waitFor("onUserMuteAudio(" + userId + ",1)", 0));
    control("/conference/push",
            R"({"sid":")" + sid + R"(","event":"stream","args":[{"id":")" + published +
                R"(","status":"add","data":{"id":")" + published + R"(","type":"forward","info":{"owner":")" +
                participantId + R"(","attributes":{}},"media":{)"
                R"("audio":{"status":"active","source":"mic","format":{"codec":"opus","sampleRate":48000,"channelNum":2}},)"
                R"("video":{"status":"active","source":"camera","original":[{"format":{"codec":"vp8"}}]}}}}]})");
    control("/conference/push", R"({"sid":")" + sid + R"(","event":"stream","args":[{"id":")" + published +
                                    R"(","status":"update","data":{"field":"audio.status","value":"inactive"}}]})");
    EXPECT_TRUE(waitFor([&] { return handler.waitFor("onUserMuteAudio(" + userId + ",1)", 1); }));
    EXPECT_TRUE(engine->shouldMuteAudio());

    engine->leaveChannel(false);
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onLeaveChannel", 10); }));
    EXPECT_TRUE(waitFor([&] { return engine->lifeEnded(); }));
    EXPECT_TRUE(waitFor([&] {
        const Json::Value rooms = control("/conference/rooms");
        for (const auto& r : rooms)
            if (r["id"].asString() == room && !r["participants"].empty()) return false;
        return true;
    }));
    queue.postSync([] {});
    engine.reset();
}

TEST(EngineMedia, TwoEnginesInOneRoomSeeEachOther)
{
    ::setenv("SSL_CERT_FILE", service().caFile().c_str(), 1);
    const std::string room = "s8-engine-pair-" + std::to_string(::getpid());
    auto& queue = ZUVRTCManager::shareInstance()->engineWorkingQueue();
    struct Side {
        zuv::test::RecordingRtcEventHandler handler;
        std::shared_ptr<ZuvRtcEngine> engine = ZuvRtcEngine::make(false);
        std::atomic<bool> joined{false};
        std::string userId;
    };
    Side host, guest;
    for (Side* side : {&host, &guest}) {
        const std::string uid = side == &host ? "u-host" : "u-guest";
        const std::string token =
            control("/conference/token", R"({"roomId":")" + room + R"(","uid":")" + uid + R"("})")["token"].asString();
        side->engine->setEngineAdapter(&side->handler);
        queue.postSync([&] {
            side->engine->setShouldMuteAudio(false);
            side->engine->setShouldMuteVideo(false);
        });
        side->engine->joinWithToken(
            token, side == &host ? "Host" : "Guest",
            [side](const auto&, const auto& user) {
                side->userId = user.userId.value_or("");
                side->joined = true;
            },
            [](const auto& error) { ADD_FAILURE() << "join failed: " << error.description; });
        ASSERT_TRUE(waitFor([&] { return side->joined.load(); }));
        ASSERT_TRUE(waitFor([&] { return side->handler.waitFor("onLocalVideoStateChanged(0,2,0)", 10); }));
    }
    // The guest found the host's stream in the room; the host hears the guest's arrive.
    for (Side* side : {&host, &guest}) {
        // Remote streams carry the server's ids: the other side is found by its user.
        const std::string otherUser = side == &host ? "u-guest" : "u-host";
        ASSERT_TRUE(waitFor([&] {
            bool subscribed = false;
            queue.postSync([&] {
                for (const auto& r : side->engine->remoteEntities())
                    if (r.stream && r.userId == otherUser && r.sub) subscribed = true;
            });
            return subscribed;
        })) << (side == &host ? "host" : "guest") << " " << [&] {
            std::string d;
            queue.postSync([&] {
                std::ostringstream out;
                out << "participants " << side->engine->participants().size() << " parked "
                    << side->engine->parkedStreams();
                for (const auto& r : side->engine->remoteEntities())
                    out << " " << r.stream->streamId() << (r.sub ? "+sub" : "") << (r.isSubscribing ? "+ing" : "");
                out << " want " << otherUser;
                d = out.str();
            });
            return d;
        }();
        auto counter = std::make_shared<FrameCounter>();
        queue.postSync([&] {
            auto stream = side->engine->findVideoStream(otherUser, "");
            ASSERT_TRUE(stream);
            stream->attach(counter);
        });
        EXPECT_TRUE(waitFor([&] { return counter->frames > 5; })) << (side == &host ? "host" : "guest");
        queue.postSync([&] {
            auto stream = side->engine->findVideoStream(otherUser, "");
            if (stream) stream->detach(counter);
        });
    }
    // The host mutes the microphone: the guest hears of it from the room.
    EXPECT_FALSE(guest.handler.waitFor("onUserMuteAudio(u-host,1)", 0));
    queue.postSync([&] { host.engine->muteMixedStreamAudio(true); });
    EXPECT_TRUE(waitFor([&] { return guest.handler.waitFor("onUserMuteAudio(u-host,1)", 1); }));
    for (Side* side : {&guest, &host}) {
        side->engine->leaveChannel(false);
        ASSERT_TRUE(waitFor([&] { return side->engine->lifeEnded(); }));
    }
    queue.postSync([] {});
}

TEST(EngineMedia, SingleConnectionEngineSendsAndReceivesOverOneSessionEach)
{
    ::setenv("SSL_CERT_FILE", service().caFile().c_str(), 1);
    // A room of its own each run: the first join below leaves the room sending apart.
    static int runs = 0;
    const std::string room = "s8-engine-spc-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    auto& queue = ZUVRTCManager::shareInstance()->engineWorkingQueue();
    auto join = [&](const std::shared_ptr<ZuvRtcEngine>& engine, zuv::test::RecordingRtcEventHandler& handler,
                    const std::string& uid) {
        const std::string token =
            control("/conference/token", R"({"roomId":")" + room + R"(","uid":")" + uid + R"("})")["token"].asString();
        engine->setEngineAdapter(&handler);
        queue.postSync([&] {
            engine->setShouldMuteAudio(false);
            engine->setShouldMuteVideo(false);
        });
        std::string participantId;
        std::atomic<bool> joined{false};
        engine->joinWithToken(
            token, uid,
            [&](const auto&, const auto& user) {
                participantId = user.participantId.value_or("");
                joined = true;
            },
            [](const auto& error) { ADD_FAILURE() << "join failed: " << error.description; });
        EXPECT_TRUE(waitFor([&] { return joined.load(); }));
        return participantId;
    };

    // Mixed mode: the mixed stream goes out through the queue's first publish.
    {
        zuv::test::RecordingRtcEventHandler handler;
        auto engine = ZuvRtcEngine::make(true);
        ASSERT_TRUE(std::dynamic_pointer_cast<zuv::rtc::native::ZUVRTCEngineSPC>(engine));
        join(engine, handler, "u-first");
        ASSERT_FALSE(engine->isSplitStreamMode());
        ASSERT_TRUE(waitFor([&] { return handler.waitFor("onLocalVideoStateChanged(0,2,0)", 10); }));
        std::string mixedId;
        queue.postSync([&] { mixedId = engine->localMixedEntity().stream->streamId(); });
        EXPECT_TRUE(waitFor([&] {
            const auto s = sessionWith("publish", mixedId);
            return s["received"]["videoFrames"].asInt() > 10 && s["received"]["audioFrames"].asInt() > 10;
        })) << service().controlGet("/conference/media");
        // The next join of the room sends microphone and cameras apart.
        Json::Value update(Json::objectValue);
        update["ifMultiCameras"] = true;
        queue.postSync([&] { engine->updateConference(update); });
        EXPECT_TRUE(waitFor([&] {
            for (const auto& r : control("/conference/rooms"))
                if (r["id"].asString() == room) return r["ifMultiCameras"].asBool();
            return false;
        }));
        engine->leaveChannel(false);
        ASSERT_TRUE(waitFor([&] { return engine->lifeEnded(); }));
        queue.postSync([] {});
    }

    zuv::test::RecordingRtcEventHandler handler;
    auto engine = ZuvRtcEngine::make(true);
    auto spc = std::dynamic_pointer_cast<zuv::rtc::native::ZUVRTCEngineSPC>(engine);
    auto canvas = std::make_shared<CountingMainCanvas>();
    engine->setMainCanvas(canvas.get());
    const std::string participantId = join(engine, handler, "u-spc");
    ASSERT_TRUE(engine->isSplitStreamMode());

    // Microphone and camera travel in one publish session.
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onLocalVideoStateChanged(0,2,0)", 10); }));
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onLocalAudioStateChanged(2,0)", 10); }));
    std::string micId, camId;
    queue.postSync([&] {
        micId = engine->localAudioEntity().stream->streamId();
        camId = engine->videoEntities().front().stream->streamId();
    });
    EXPECT_TRUE(waitFor([&] {
        const auto s = sessionWith("publish", micId);
        bool both = false;
        for (const auto& id : s["streamIds"]) both = both || id.asString() == camId;
        return both && s["received"]["videoFrames"].asInt() > 10 && s["received"]["audioFrames"].asInt() > 10;
    })) << service().controlGet("/conference/media");

    // Two streams of a scripted participant: the loop starts the subscription with the first and
    // adds the second; the second is the main canvas's and its pictures reach it.
    const std::string sid = sidOf(participantId);
    ASSERT_FALSE(sid.empty());
    const std::string first = control("/conference/media")["scriptedStreamId"].asString(), second = first + "-second";
    control("/conference/push",
            R"({"sid":")" + sid + R"(","event":"participant","args":[{"action":"join","data":{"id":"p-scripted",)"
            R"("user":"u-scripted","role":"guest","userId":"u-scripted","nickname":"Scripted","extension":{},)"
            R"("permission":{"publish":{"audio":true,"video":true}}}}]})");
    pushStream(sid, first, "add");
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onRemoteAudioStateChanged(u-scripted," + first + ",2", 10); }));
    std::string device;
    queue.postSync([&] {
        for (const auto& r : engine->remoteEntities())
            if (r.stream->streamId() == first) device = r.stream->videoDeviceID();
    });
    engine->setMainSpeakerCanvasActive(true, "u-scripted", device);
    // The second's pictures come before the answer that names them, as they may on a loaded
    // machine: they must still reach its track.
    std::optional<HeldBackAnswers> heldBack(std::in_place, 1500);
    pushStream(sid, second, "add");
    ASSERT_TRUE(waitFor([&] { return handler.waitFor("onRemoteAudioStateChanged(u-scripted," + second + ",2", 10); }))
        << service().controlGet("/conference/media");
    // Found by the engine's subscription id: a session another run left behind may carry the same ids.
    std::string subscriptionId;
    queue.postSync([&] {
        ASSERT_TRUE(spc->SPCSubscription());
        subscriptionId = spc->SPCSubscription()->subscriptionId();
    });
    const Json::Value subscription = sessionById(subscriptionId);
    ASSERT_TRUE(subscription.isObject()) << subscriptionId << " " << service().controlGet("/conference/media");
    EXPECT_EQ(subscription["kind"].asString(), "subscribe");
    EXPECT_EQ(subscription["streamIds"].size(), 2u);
    EXPECT_EQ(subscription["streamIds"][1].asString(), second);
    heldBack.reset();
    // Counted from now: the first stream's pictures drawn before the switch do not count.
    const int before = canvas->sink->frames;
    EXPECT_TRUE(waitFor([&] { return canvas->sink->frames > before + 10; })) << canvas->sink->frames - before;

    // The second leaves: the next tick takes it out of the same session.
    pushStream(sid, second, "remove");
    EXPECT_TRUE(waitFor([&] {
        const Json::Value session = sessionById(subscriptionId);
        for (const auto& n : session["negotiations"])
            if (n["offerType"].asString() == "remove") return true;
        return false;
    })) << service().controlGet("/conference/media");

    engine->setMainCanvas(nullptr);
    engine->leaveChannel(false);
    ASSERT_TRUE(waitFor([&] { return engine->lifeEnded(); }));
    queue.postSync([] {});
    EXPECT_FALSE(spc->subscribeThreadRunning());
}
