/*
 * Calls are recorded in public fields, and observers are called back on the caller's own thread
 * before the call returns. In a normal round CreateOffer hands out the offer text,
 * SetLocalDescription stores it and enters HaveLocalOffer, and SetRemoteDescription stores the
 * answer and goes back to Stable. That order is not checked, so the test has to keep it. The stats
 * members may be used from several threads; the description state has no lock.
 */
#pragma once
// A peer connection that completes every description operation at once, and tracks for it.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/webrtc/PeerConnection.h"

namespace zuv::rtc::conference::test {

using namespace zuv::webrtc;

inline const char* kFakeOfferSdp =
    "v=0\r\na=ice-pwd:topsecretpassword\r\na=fingerprint:sha-256 AB:CD\r\nm=audio 9\r\n";

class FakeAudioTrack final : public AudioTrack {
public:
    // The state is fixed at construction, so a track in another state has to be created that way.
    explicit FakeAudioTrack(std::string id, TrackState state = TrackState::Live)
        : m_id(std::move(id)), m_state(state)
    {
    }
    std::string id() const override { return m_id; }
    bool enabled() const override { return true; }
    // Reports success but stores nothing: enabled() is still true after setEnabled(false).
    bool setEnabled(bool) override { return true; }
    TrackState state() const override { return m_state; }
    bool remote() const override { return false; }
    void addSink(zuv::media::AudioSinkInterface*) override {}
    void removeSink(zuv::media::AudioSinkInterface*) override {}
    std::shared_ptr<AudioSource> source() const override { return nullptr; }

private:
    std::string m_id;
    TrackState m_state;
};

class FakeVideoTrack final : public VideoTrack {
public:
    explicit FakeVideoTrack(std::string id) : m_id(std::move(id)) {}
    std::string id() const override { return m_id; }
    bool enabled() const override { return true; }
    bool setEnabled(bool) override { return true; }
    TrackState state() const override { return TrackState::Live; }
    bool remote() const override { return false; }
    void addOrUpdateSink(zuv::media::VideoSinkInterface*, const zuv::media::VideoSinkWants&) override {}
    void removeSink(zuv::media::VideoSinkInterface*) override {}
    std::shared_ptr<VideoSource> source() const override { return nullptr; }
    ContentHint contentHint() const override { return m_hint; }
    void setContentHint(ContentHint hint) override { m_hint = hint; }

private:
    std::string m_id;
    ContentHint m_hint = ContentHint::None;
};

// Completes every description operation at once, as the engine would on its queue, and moves the
// signaling state the way an offerer's connection does.
class FakePeerConnection final : public PeerConnection {
public:
    // The observer is not owned. It must be non-null and alive whenever a description is applied,
    // since move() calls it unchecked.
    explicit FakePeerConnection(PeerConnectionObserver* observer) : m_observer(observer) {}

    struct Added {
        // Taken from the track when one is given, otherwise from the caller's argument; track is
        // null in that second case.
        MediaKind kind;
        RtpTransceiverInit init;
        std::shared_ptr<MediaStreamTrack> track;
    };
    std::vector<Added> added;
    std::vector<std::string> removed;
    int offers = 0;
    int remoteDescriptions = 0;
    bool closed = false;
    // Read on each SetRemoteDescription, so a test can refuse one answer and accept the next.
    bool rejectRemote = false;
    // What CreateOffer answers; the engine writes a section's mid once per codec.
    std::string offerSdp = kFakeOfferSdp;
    // The applied description as read back, when the engine writes it in its own way again.
    std::string appliedExtra;
    // The text exactly as passed in, without appliedExtra. With "A" set and appliedExtra "B", this
    // holds "A" while local_description() returns "AB".
    std::string lastLocalSet;

    std::shared_ptr<RtpSender> AddTrack(std::shared_ptr<MediaStreamTrack>,
                                        const std::vector<std::string>&) override
    {
        return nullptr;
    }
    bool RemoveTrack(const std::shared_ptr<RtpSender>&) override { return false; }
    std::shared_ptr<RtpTransceiver> AddTransceiver(std::shared_ptr<MediaStreamTrack> track,
                                                   const RtpTransceiverInit& init) override
    {
        // The track must not be null, as its kind is read here. Callers get no transceiver back
        // and have to cope with null.
        added.push_back({track->kind(), init, track});
        return nullptr;
    }
    std::shared_ptr<RtpTransceiver> AddTransceiver(MediaKind kind, const RtpTransceiverInit& init) override
    {
        added.push_back({kind, init, nullptr});
        return nullptr;
    }
    bool RemoveTransceiver(const std::string& id) override
    {
        // Any id is accepted, repeats included, and the entries in added stay as they were.
        removed.push_back(id);
        return true;
    }
    std::vector<std::shared_ptr<RtpTransceiver>> GetTransceivers() const override { return {}; }
    std::vector<std::shared_ptr<RtpSender>> GetSenders() const override { return {}; }
    std::vector<std::shared_ptr<RtpReceiver>> GetReceivers() const override { return {}; }
    void CreateOffer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                     const OfferAnswerOptions&) override
    {
        ++offers;
        // Runs inside CreateOffer, so the observer may already call SetLocalDescription before
        // this returns.
        observer->OnSuccess({SdpType::Offer, offerSdp});
    }
    void CreateAnswer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                      const OfferAnswerOptions&) override
    {
        // Fails in every state, even after a remote description was applied.
        observer->OnFailure(RtcError::make(RtcError::Type::InvalidState, "no remote offer"));
    }
    void SetLocalDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                             const SessionDescription& description) override
    {
        // Stored before either callback, so an observer that reads local_description() from one of
        // them sees the new text.
        m_local = description;
        lastLocalSet = description.sdp;
        m_local->sdp += appliedExtra;
        move(SignalingState::HaveLocalOffer);
        observer->OnSuccess();
    }
    void SetRemoteDescription(std::shared_ptr<SetRemoteDescriptionObserver> observer,
                              const SessionDescription& description) override
    {
        // Refused descriptions count too: one refused and one accepted give 2.
        ++remoteDescriptions;
        if (rejectRemote) {
            // Leaves before anything is stored, so after an offer the state is still
            // HaveLocalOffer and the earlier remote description, if any, remains.
            observer->OnSetRemoteDescriptionComplete(RtcError::make(RtcError::Type::InvalidParameter, "bad"));
            return;
        }
        m_remote = description;
        move(SignalingState::Stable);
        observer->OnSetRemoteDescriptionComplete(RtcError::OK());
    }
    bool AddIceCandidate(const IceCandidate&) override { return true; }
    std::optional<SessionDescription> local_description() const override { return m_local; }
    std::optional<SessionDescription> remote_description() const override { return m_remote; }
    SignalingState signaling_state() const override { return m_state; }
    IceConnectionState ice_connection_state() const override { return IceConnectionState::New; }
    IceGatheringState ice_gathering_state() const override { return IceGatheringState::New; }
    PeerConnectionState peer_connection_state() const override { return PeerConnectionState::New; }
    RtcConfiguration GetConfiguration() const override { return {}; }
    std::shared_ptr<DataChannel> CreateDataChannel(const std::string&, const DataChannelInit&) override
    {
        return nullptr;
    }
    // Accepts the request but never calls the observer; only the callback overload below delivers
    // a report.
    bool GetStats(std::shared_ptr<StatsObserver>, std::shared_ptr<MediaStreamTrack>) override { return true; }
    // Counts the requests; answers each with `stats()` when it is set, as the engine would.
    void GetStats(std::shared_ptr<RtcStatsCollectorCallback> callback) override
    {
        ++stats_requests;
        std::function<std::shared_ptr<const RtcStatsReport>()> make;
        {
            // Copies the function under the lock and calls it after release. The mutex is not
            // recursive, so a function or callback that locks it to replace stats would otherwise
            // deadlock.
            std::lock_guard lock(stats_mutex);
            make = stats;
        }
        // With no function set, the request is counted but stays unanswered.
        if (make) callback->OnStatsDelivered(make());
    }
    std::atomic<int> stats_requests{0};
    std::mutex stats_mutex;
    // Hold stats_mutex when assigning this while another thread may ask for stats.
    std::function<std::shared_ptr<const RtcStatsReport>()> stats;
    void RequestKeyFrame() override {}
    // Runs inside Close, as the engine's close waits there for the signaling thread.
    std::function<void()> onClose;
    void Close() override
    {
        // Set before the hook, so onClose already sees closed as true. The hook runs on every
        // Close call, and the signaling state does not change.
        closed = true;
        if (onClose) onClose();
    }

private:
    void move(SignalingState state)
    {
        // Updated before the notification, so signaling_state() read from the callback gives the
        // new value. The observer is told even when the state is unchanged: two accepted answers
        // in a row report Stable twice.
        m_state = state;
        m_observer->OnSignalingChange(state);
    }
    PeerConnectionObserver* m_observer;
    SignalingState m_state = SignalingState::Stable;
    // Empty until the first SetLocalDescription, and kept after Close.
    std::optional<SessionDescription> m_local;
    std::optional<SessionDescription> m_remote;
};

}  // namespace zuv::rtc::conference::test
