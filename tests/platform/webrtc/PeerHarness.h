#pragma once

#include "platform/media/TestPattern.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuv::webrtc::test {

// Waits up to timeout for pred, polling.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

// Records what a connection reports; thread-safe (callbacks come on the signaling queue).
class RecordingObserver : public PeerConnectionObserver {
public:
    void OnSignalingChange(SignalingState state) override;
    void OnAddStream(std::shared_ptr<MediaStream> stream, const std::string& mid) override;
    void OnRemoveStream(std::shared_ptr<MediaStream> stream) override;
    void OnAddTrack(std::shared_ptr<RtpReceiver> receiver,
                    const std::vector<std::shared_ptr<MediaStream>>& streams) override;
    void OnRemoveTrack(std::shared_ptr<RtpReceiver> receiver) override;
    void OnDataChannel(std::shared_ptr<DataChannel> channel) override;
    void OnRenegotiationNeeded() override;
    void OnIceConnectionChange(IceConnectionState state) override;
    void OnIceGatheringChange(IceGatheringState state) override;
    void OnIceCandidate(const IceCandidate& candidate) override;

    std::function<void(const IceCandidate&)> onCandidate;
    std::vector<std::string> events() const;
    std::vector<std::pair<std::string, std::string>> addedStreams() const;  // id, mid
    std::vector<std::shared_ptr<RtpReceiver>> receivers() const;
    std::shared_ptr<DataChannel> remoteChannel() const;
    IceConnectionState iceState() const { return m_ice; }
    int renegotiationNeeded() const { return m_renegotiation; }
    bool wrongThread() const { return m_wrongThread; }
    platform::SerialQueue* expectedQueue = nullptr;

private:
    void record(std::string event);
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::pair<std::string, std::string>> m_streams;
    std::vector<std::shared_ptr<RtpReceiver>> m_receivers;
    std::shared_ptr<DataChannel> m_channel;
    std::atomic<IceConnectionState> m_ice{IceConnectionState::New};
    std::atomic<int> m_renegotiation{0};
    std::atomic<bool> m_wrongThread{false};
};

// The standard statistics as JSON (blocking; for failure messages and checks).
std::string statsJson(PeerConnection& pc);
std::shared_ptr<const RtcStatsReport> standardStats(PeerConnection& pc);
StatsReports legacyStats(PeerConnection& pc);

// Blocking wrappers of the asynchronous description operations (for tests only).
std::optional<SessionDescription> createOffer(PeerConnection& pc);
std::optional<SessionDescription> createAnswer(PeerConnection& pc);
RtcError setLocal(PeerConnection& pc, const SessionDescription& description);
RtcError setRemote(PeerConnection& pc, const SessionDescription& description);

// Counts frames and keeps their energy / picture facts.
class CountingVideoSink : public media::VideoSinkInterface {
public:
    void onFrame(const media::VideoFrame& frame) override;
    int frames() const { return m_frames; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int distinctBarPositions() const;

private:
    std::atomic<int> m_frames{0}, m_width{0}, m_height{0};
    mutable std::mutex m_mutex;
    std::vector<int> m_bars;
};

class CountingAudioSink : public media::AudioSinkInterface {
public:
    void onAudioFrame(const media::AudioFrame& frame) override;
    int frames() const { return m_frames; }
    double maxRms() const;

private:
    std::atomic<int> m_frames{0};
    mutable std::mutex m_mutex;
    double m_maxRms = 0;
};

// Counting sinks on the remote tracks of receivers; taken off again by detach() or
// destruction, so a sink never outlives its registration.
class ReceiverSinks {
public:
    ~ReceiverSinks() { detach(); }
    void attach(const std::vector<std::shared_ptr<RtpReceiver>>& receivers);
    void detach();

    CountingAudioSink audio;
    CountingVideoSink video;

private:
    std::vector<std::shared_ptr<MediaStreamTrack>> m_tracks;
};

// Feeds a tone (10 ms frames) and a moving picture (30 fps) from one thread.
class MediaPump {
public:
    MediaPump(std::shared_ptr<AudioSource> audio, std::shared_ptr<VideoSource> video, int width = 320,
              int height = 240);
    ~MediaPump();
    void stop();

private:
    std::shared_ptr<AudioSource> m_audio;
    std::shared_ptr<VideoSource> m_video;
    int m_width, m_height;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Two of our connections in one process, candidates wired to each other.
struct LocalPair {
    LocalPair(std::shared_ptr<PeerConnectionFactory> factory, RtcConfiguration config = defaultConfig());
    ~LocalPair();
    static RtcConfiguration defaultConfig();
    // offerer -> answerer negotiation; true when both ends end stable.
    // beforeAnswer runs once the offer is applied on the answering side.
    bool negotiate(bool fromA = true, const std::function<void()>& beforeAnswer = {});
    // A sends one track to B (send-only, stream "s"); once negotiated, sinks sit on
    // B's receivers. False when the transceiver or the negotiation fails.
    bool sendOneWay(std::shared_ptr<MediaStreamTrack> track, ReceiverSinks& sinks);

    std::shared_ptr<PeerConnectionFactory> factory;
    RecordingObserver observerA, observerB;
    // Candidates wait until the other side has a remote description.
    std::mutex candidateMutex;
    std::vector<IceCandidate> toA, toB;
    void deliverCandidates();
    std::shared_ptr<PeerConnection> a, b;
};

}  // namespace zuv::webrtc::test
