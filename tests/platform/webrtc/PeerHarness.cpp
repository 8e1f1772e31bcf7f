/*
 * Turns the asynchronous connection interface into blocking steps a test can write in sequence,
 * and supplies the media and sinks to check the result. Observer callbacks are stored under a
 * mutex or in atomics, so the test thread can read them while the signaling queue goes on. The
 * create, set and stats helpers share one pattern: a waiter object fulfils a promise and the
 * caller waits on its future with a time limit. LocalPair joins these parts: it negotiates two
 * connections, exchanges their candidates and attaches sinks to what arrives.
 */
#include "PeerHarness.h"

#include "platform/dispatch/SerialQueue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>

namespace zuv::webrtc::test {

// Polls every 20 ms on the calling thread. The time limit is checked between calls, so a slow pred
// can overrun it.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, so a condition that came true during the final sleep still counts; with a
    // zero timeout this is the one call made.
    return pred();
}

// Takes m_mutex itself. Callers that store more data lock after it returns, since std::mutex is
// not recursive and locking first would deadlock.
void RecordingObserver::record(std::string event)
{
    // Once set, the flag stays set, so a single callback off the expected queue is still visible
    // at the end of a test. Without an expected queue nothing is checked.
    if (expectedQueue && !expectedQueue->isCurrent()) m_wrongThread = true;
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

void RecordingObserver::OnSignalingChange(SignalingState state)
{
    record("signaling:" + std::to_string(static_cast<int>(state)));
}

void RecordingObserver::OnAddStream(std::shared_ptr<MediaStream> stream, const std::string& mid)
{
    // Stream "s" with mid "0" is recorded as "addstream:s@0".
    record("addstream:" + stream->id() + "@" + mid);
    std::lock_guard lock(m_mutex);
    m_streams.emplace_back(stream->id(), mid);
}

void RecordingObserver::OnRemoveStream(std::shared_ptr<MediaStream> stream) { record("removestream:" + stream->id()); }

void RecordingObserver::OnAddTrack(std::shared_ptr<RtpReceiver> receiver, const std::vector<std::shared_ptr<MediaStream>>&)
{
    record(std::string("addtrack:") + mediaKindName(receiver->mediaType()));
    std::lock_guard lock(m_mutex);
    m_receivers.push_back(receiver);
}

void RecordingObserver::OnRemoveTrack(std::shared_ptr<RtpReceiver> receiver)
{
    record(std::string("removetrack:") + mediaKindName(receiver->mediaType()));
}

void RecordingObserver::OnDataChannel(std::shared_ptr<DataChannel> channel)
{
    record("datachannel:" + channel->label());
    std::lock_guard lock(m_mutex);
    m_channel = channel;
}

void RecordingObserver::OnRenegotiationNeeded()
{
    ++m_renegotiation;
    record("renegotiation");
}

void RecordingObserver::OnIceConnectionChange(IceConnectionState state)
{
    // Stored in an atomic, so iceState() can be polled without the mutex.
    m_ice = state;
    record("ice:" + std::to_string(static_cast<int>(state)));
}

void RecordingObserver::OnIceGatheringChange(IceGatheringState state)
{
    record("gathering:" + std::to_string(static_cast<int>(state)));
}

void RecordingObserver::OnIceCandidate(const IceCandidate& candidate)
{
    // Candidates do not go through record(), so the queue check is repeated here. They leave no
    // entry in events().
    if (expectedQueue && !expectedQueue->isCurrent()) m_wrongThread = true;
    if (onCandidate) onCandidate(candidate);
}

std::vector<std::string> RecordingObserver::events() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can walk it while further events come in.
    return m_events;
}

std::vector<std::pair<std::string, std::string>> RecordingObserver::addedStreams() const
{
    std::lock_guard lock(m_mutex);
    return m_streams;
}

std::vector<std::shared_ptr<RtpReceiver>> RecordingObserver::receivers() const
{
    std::lock_guard lock(m_mutex);
    return m_receivers;
}

std::shared_ptr<DataChannel> RecordingObserver::remoteChannel() const
{
    std::lock_guard lock(m_mutex);
    return m_channel;
}

namespace {

// Good for one operation, since a promise can be fulfilled once. A failure becomes nullopt and its
// error text is dropped.
class CreateWaiter : public CreateSessionDescriptionObserver {
public:
    void OnSuccess(const SessionDescription& d) override { promise.set_value(d); }
    void OnFailure(const RtcError&) override { promise.set_value(std::nullopt); }
    std::promise<std::optional<SessionDescription>> promise;
};

// Serves both directions: the local call answers through OnSuccess or OnFailure, the remote one
// through OnSetRemoteDescriptionComplete. Either way a single RtcError comes out, with OK for
// success.
class SetWaiter : public SetSessionDescriptionObserver, public SetRemoteDescriptionObserver {
public:
    void OnSuccess() override { promise.set_value(RtcError::OK()); }
    void OnFailure(const RtcError& e) override { promise.set_value(e); }
    void OnSetRemoteDescriptionComplete(const RtcError& e) override { promise.set_value(e); }
    std::promise<RtcError> promise;
};

// A template because the create and set helpers wait on futures of different types. False means
// the time ran out, and get() would then block.
template <typename F>
auto waitResult(F& future, std::chrono::seconds timeout)
{
    return future.wait_for(timeout) == std::future_status::ready;
}

}  // namespace

namespace {
// Holds one promise per statistics interface; a call uses one of them and leaves the other
// unfulfilled.
class StatsWaiter : public RtcStatsCollectorCallback, public StatsObserver {
public:
    void OnStatsDelivered(const std::shared_ptr<const RtcStatsReport>& report) override { standard.set_value(report); }
    void OnComplete(const StatsReports& reports) override { legacy.set_value(reports); }
    std::promise<std::shared_ptr<const RtcStatsReport>> standard;
    std::promise<StatsReports> legacy;
};
}  // namespace

std::shared_ptr<const RtcStatsReport> standardStats(PeerConnection& pc)
{
    auto w = std::make_shared<StatsWaiter>();
    auto f = w->standard.get_future();
    // The cast selects the GetStats overload, as the waiter implements both callback types.
    pc.GetStats(std::static_pointer_cast<RtcStatsCollectorCallback>(w));
    if (f.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return nullptr;
    return f.get();
}

StatsReports legacyStats(PeerConnection& pc)
{
    auto w = std::make_shared<StatsWaiter>();
    auto f = w->legacy.get_future();
    // If the request is refused no callback is awaited, and the result is an empty report list,
    // the same as on a timeout.
    if (!pc.GetStats(std::static_pointer_cast<StatsObserver>(w), nullptr)) return {};
    if (f.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return {};
    return f.get();
}

std::string statsJson(PeerConnection& pc)
{
    auto report = standardStats(pc);
    // The fixed text lets callers stream the result into a message without a null check.
    return report ? report->toJson() : std::string("(no stats)");
}

std::optional<SessionDescription> createOffer(PeerConnection& pc)
{
    auto w = std::make_shared<CreateWaiter>();
    auto f = w->promise.get_future();
    pc.CreateOffer(w, {});
    // A timeout after 10 s and a reported failure both come back as nullopt.
    if (!waitResult(f, std::chrono::seconds(10))) return std::nullopt;
    return f.get();
}

std::optional<SessionDescription> createAnswer(PeerConnection& pc)
{
    auto w = std::make_shared<CreateWaiter>();
    auto f = w->promise.get_future();
    pc.CreateAnswer(w, {});
    if (!waitResult(f, std::chrono::seconds(10))) return std::nullopt;
    return f.get();
}

RtcError setLocal(PeerConnection& pc, const SessionDescription& d)
{
    auto w = std::make_shared<SetWaiter>();
    auto f = w->promise.get_future();
    pc.SetLocalDescription(w, d);
    // A timeout is turned into an ordinary error, so callers need to test just ok().
    if (!waitResult(f, std::chrono::seconds(10))) return RtcError::make(RtcError::Type::InternalError, "timeout");
    return f.get();
}

RtcError setRemote(PeerConnection& pc, const SessionDescription& d)
{
    auto w = std::make_shared<SetWaiter>();
    auto f = w->promise.get_future();
    pc.SetRemoteDescription(w, d);
    if (!waitResult(f, std::chrono::seconds(10))) return RtcError::make(RtcError::Type::InternalError, "timeout");
    return f.get();
}

void CountingVideoSink::onFrame(const media::VideoFrame& frame)
{
    // Counted before the buffer is looked at, so a frame without a buffer still adds to frames().
    ++m_frames;
    m_width = frame.width();
    m_height = frame.height();
    if (frame.buffer) {
        const int bar = media::TestPattern::findBar(*frame.buffer);
        std::lock_guard lock(m_mutex);
        // The first 200 positions are enough to show movement and keep a long run from growing the
        // list.
        if (m_bars.size() < 200) m_bars.push_back(bar);
    }
}

int CountingVideoSink::distinctBarPositions() const
{
    std::lock_guard lock(m_mutex);
    std::set<int> distinct(m_bars.begin(), m_bars.end());
    // -1 is not counted as a position: bars of -1, 40, 40 and 80 give 2. A result above 1 shows
    // that the picture changed.
    distinct.erase(-1);
    return static_cast<int>(distinct.size());
}

void CountingAudioSink::onAudioFrame(const media::AudioFrame& frame)
{
    ++m_frames;
    const double rms = frame.rms();
    std::lock_guard lock(m_mutex);
    // Keeps the loudest frame seen, so silence before or after the tone does not lower the result.
    m_maxRms = std::max(m_maxRms, rms);
}

double CountingAudioSink::maxRms() const
{
    std::lock_guard lock(m_mutex);
    return m_maxRms;
}

// Tracks of the same kind share one sink, so its counts are sums over them. Calls add to the list;
// earlier tracks stay attached.
void ReceiverSinks::attach(const std::vector<std::shared_ptr<RtpReceiver>>& receivers)
{
    for (const auto& r : receivers) {
        auto track = r->track();
        if (auto t = std::dynamic_pointer_cast<AudioTrack>(track)) t->addSink(&audio);
        if (auto t = std::dynamic_pointer_cast<VideoTrack>(track)) t->addOrUpdateSink(&video, {});
        // Keeps the track alive and remembers it, so detach() takes the sink off the very object
        // it was added to.
        m_tracks.push_back(std::move(track));
    }
}

void ReceiverSinks::detach()
{
    for (const auto& track : m_tracks) {
        if (auto t = std::dynamic_pointer_cast<AudioTrack>(track)) t->removeSink(&audio);
        if (auto t = std::dynamic_pointer_cast<VideoTrack>(track)) t->removeSink(&video);
    }
    // Emptying the list makes a second detach(), such as the one from the destructor, do nothing.
    m_tracks.clear();
}

MediaPump::MediaPump(std::shared_ptr<AudioSource> audio, std::shared_ptr<VideoSource> video, int width, int height)
    : m_audio(std::move(audio)), m_video(std::move(video)), m_width(width), m_height(height)
{
    // Started in the constructor body, when the sources, the size and m_stop are already
    // initialised.
    m_thread = std::thread([this] {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        std::int64_t tick = 0;
        int frame = 0;
        while (!m_stop) {
            // Each due time is counted from the start, so delays do not add up: tick 300 is due at
            // 3 s however late tick 299 ran. A thread that falls behind catches up without
            // sleeping.
            const auto due = start + milliseconds(10 * tick);
            std::this_thread::sleep_until(due);
            const std::int64_t nowUs = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
            // 480 samples at 48000 Hz are the 10 ms of one tick, and tick * 480 moves on by the
            // same amount, 960 at tick 2. Either source may be null and is then skipped.
            if (m_audio) m_audio->pushFrame(media::TestPattern::tone(48000, 1, 440.0, 0.3, tick * 480, nowUs));
            // Ticks 0, 3 and 6 carry a picture, at 0, 30 and 60 ms, which is about 33 per second.
            if (m_video && tick % 3 == 0) m_video->pushFrame(media::TestPattern::movingBar(m_width, m_height, frame++, nowUs));
            ++tick;
        }
    });
}

MediaPump::~MediaPump() { stop(); }

void MediaPump::stop()
{
    m_stop = true;
    // After the join no more frames are pushed. The joinable check allows an explicit stop()
    // followed by the one in the destructor.
    if (m_thread.joinable()) m_thread.join();
}

RtcConfiguration LocalPair::defaultConfig()
{
    RtcConfiguration config;
    config.localIpAddresses = {"127.0.0.1"};
    config.jitterBufferMs = 100;
    return config;
}

LocalPair::LocalPair(std::shared_ptr<PeerConnectionFactory> f, RtcConfiguration config) : factory(std::move(f))
{
    // Set before the connections exist, so their first callbacks are already checked. Both
    // connections come from one factory and share its signaling queue.
    observerA.expectedQueue = &factory->signalingQueue();
    observerB.expectedQueue = &factory->signalingQueue();
    a = factory->CreatePeerConnection(config, &observerA);
    b = factory->CreatePeerConnection(config, &observerB);
    // Only loopback candidates: the pair stays on 127.0.0.1.
    observerA.onCandidate = [this](const IceCandidate& c) {
        if (c.candidate.find("127.0.0.1") == std::string::npos) return;
        std::lock_guard lock(candidateMutex);
        // Queued first and then offered for delivery, so one path serves both early and late
        // candidates.
        toB.push_back(c);
        deliverCandidates();
    };
    observerB.onCandidate = [this](const IceCandidate& c) {
        if (c.candidate.find("127.0.0.1") == std::string::npos) return;
        std::lock_guard lock(candidateMutex);
        toA.push_back(c);
        deliverCandidates();
    };
}

LocalPair::~LocalPair()
{
    // Closed here, while the observers are still alive. The checks cover a connection that could
    // not be created.
    if (a) a->Close();
    if (b) b->Close();
}

// The caller must hold candidateMutex; it is not taken here because the candidate handlers already
// have it. A side without a remote description keeps its list for a later call.
void LocalPair::deliverCandidates()
{
    if (b && b->remote_description()) {
        for (const auto& c : toB) b->AddIceCandidate(c);
        toB.clear();
    }
    if (a && a->remote_description()) {
        for (const auto& c : toA) a->AddIceCandidate(c);
        toA.clear();
    }
}

// Both connections must exist. With fromA false the roles swap and B makes the offer.
bool LocalPair::negotiate(bool fromA, const std::function<void()>& beforeAnswer)
{
    PeerConnection& offerer = fromA ? *a : *b;
    PeerConnection& answerer = fromA ? *b : *a;
    // Prints the step and returns false, so a failing step can report and leave in one statement.
    auto fail = [](const char* step, const RtcError& e) {
        std::fprintf(stderr, "negotiate: %s failed: %s\n", step, e.message.c_str());
        return false;
    };
    auto offer = createOffer(offerer);
    // createOffer() gives no reason for a failure, so an empty error is passed and just the step
    // is named.
    if (!offer) return fail("create offer", {});
    if (std::getenv("ZUV_TEST_DUMP_SDP")) std::fprintf(stderr, "OFFER:\n%s\n", offer->sdp.c_str());
    if (auto e = setLocal(offerer, *offer); !e.ok()) return fail("set local offer", e);
    if (auto e = setRemote(answerer, *offer); !e.ok()) return fail("set remote offer", e);
    // Runs before the answer is created, so changes made to the answering side here can still
    // shape it.
    if (beforeAnswer) beforeAnswer();
    auto answer = createAnswer(answerer);
    if (!answer) return fail("create answer", {});
    if (auto e = setLocal(answerer, *answer); !e.ok()) return fail("set local answer", e);
    if (auto e = setRemote(offerer, *answer); !e.ok()) return fail("set remote answer", e);
    {
        // Candidates may have come in before a side had its remote description. If no further one
        // arrives, this call is what delivers them.
        std::lock_guard lock(candidateMutex);
        deliverCandidates();
    }
    return offerer.signaling_state() == SignalingState::Stable && answerer.signaling_state() == SignalingState::Stable;
}

bool LocalPair::sendOneWay(std::shared_ptr<MediaStreamTrack> track, ReceiverSinks& sinks)
{
    // Stops before negotiating if the transceiver is refused. The order is fixed: the track has to
    // be in place before the offer is made.
    if (!a->AddTransceiver(std::move(track), {TransceiverDirection::SendOnly, {"s"}, {}}) || !negotiate()) return false;
    // Attached after negotiation, when B has a receiver for the track.
    sinks.attach(b->GetReceivers());
    return true;
}

}  // namespace zuv::webrtc::test
