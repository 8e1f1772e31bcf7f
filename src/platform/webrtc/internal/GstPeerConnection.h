/*
 * Wraps one webrtcbin as a PeerConnection: tracks, transceivers and descriptions go in, while
 * states, candidates, pads and data channels come back through GObject signals. Those signals
 * enter at the static Cb functions, most of which have a member function of the same name without
 * the suffix. A new receive pad gets its receive branch either directly or, while our offer is
 * still unanswered, after a wait in the parked list. State shared between threads is split by use:
 * atomics for the plain states, separate mutexes for parked pads, negotiation and RED payload
 * types, and a few fields that belong to the signaling queue alone.
 */
#pragma once

#include "GstRtpTransceiver.h"
#include "SdpInfo.h"
#include "SendBranch.h"
#include "platform/webrtc/PeerConnection.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <gst/gst.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zuv::webrtc::internal {

// Forward declarations are enough here because shared_ptr and weak_ptr may name an incomplete
// type; code that uses the members needs the full headers.
class GstPeerConnectionFactory;
class GstDataChannel;
class VideoReceiveStream;

// A peer connection over one pipeline with a webrtcbin. Calls come from any thread;
// webrtcbin reports on its own and on streaming threads, and every report is posted
// to the factory's signaling queue before the observer sees it.
class GstPeerConnection final : public PeerConnection, public std::enable_shared_from_this<GstPeerConnection> {
public:
    // The only way to get an instance, since the constructor is private. The connection shares
    // ownership of the factory, so the factory's destructor, which shuts the signaling queue down,
    // cannot run while a connection still holds it.
    static std::shared_ptr<GstPeerConnection> create(std::shared_ptr<GstPeerConnectionFactory> factory,
                                                     const RtcConfiguration& configuration,
                                                     PeerConnectionObserver* observer);
    ~GstPeerConnection() override;

    std::shared_ptr<RtpSender> AddTrack(std::shared_ptr<MediaStreamTrack> track,
                                        const std::vector<std::string>& streamIds) override;
    bool RemoveTrack(const std::shared_ptr<RtpSender>& sender) override;
    std::shared_ptr<RtpTransceiver> AddTransceiver(std::shared_ptr<MediaStreamTrack> track,
                                                   const RtpTransceiverInit& init) override;
    std::shared_ptr<RtpTransceiver> AddTransceiver(MediaKind kind, const RtpTransceiverInit& init) override;
    bool RemoveTransceiver(const std::string& id) override;
    std::vector<std::shared_ptr<RtpTransceiver>> GetTransceivers() const override;
    std::vector<std::shared_ptr<RtpSender>> GetSenders() const override;
    std::vector<std::shared_ptr<RtpReceiver>> GetReceivers() const override;

    // Returns nothing: the outcome reaches the observer, which is shared so that it can outlive
    // the caller's own reference until then.
    void CreateOffer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                     const OfferAnswerOptions& options) override;
    void CreateAnswer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                      const OfferAnswerOptions& options) override;
    void SetLocalDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                             const SessionDescription& description) override;
    void SetRemoteDescription(std::shared_ptr<SetRemoteDescriptionObserver> observer,
                              const SessionDescription& description) override;
    bool AddIceCandidate(const IceCandidate& candidate) override;

    std::optional<SessionDescription> local_description() const override;
    std::optional<SessionDescription> remote_description() const override;
    // These getters read atomics without a lock. Each value is sound by itself, but two calls in a
    // row may straddle a change, so don't expect the states to match each other.
    SignalingState signaling_state() const override { return m_signalingState; }
    IceConnectionState ice_connection_state() const override { return m_iceConnectionState; }
    IceGatheringState ice_gathering_state() const override { return m_iceGatheringState; }
    PeerConnectionState peer_connection_state() const override { return m_connectionState; }
    RtcConfiguration GetConfiguration() const override { return m_configuration; }

    std::shared_ptr<DataChannel> CreateDataChannel(const std::string& label, const DataChannelInit& init) override;
    bool GetStats(std::shared_ptr<StatsObserver> observer, std::shared_ptr<MediaStreamTrack> track) override;
    void GetStats(std::shared_ptr<RtcStatsCollectorCallback> callback) override;
    void RequestKeyFrame() override;
    void Close() override;

    // Internal.
    void onTransceiverDirectionChanged(const std::shared_ptr<GstRtpTransceiver>& transceiver);
    // Not part of PeerConnection, so code that holds only the interface pointer cannot reach it.
    // The reference is good only as long as the factory lives, which m_factory ensures for this
    // object's lifetime.
    platform::SerialQueue& signalingQueue();
    bool closed() const { return m_closed; }

private:
    GstPeerConnection(std::shared_ptr<GstPeerConnectionFactory> factory, const RtcConfiguration& configuration,
                      PeerConnectionObserver* observer);
    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object, and because a constructor could not report failure by a return value.
    bool init();
    void configureIceAgent(GstObject* ice);
    std::shared_ptr<GstRtpTransceiver> addTransceiverInternal(MediaKind kind, TransceiverDirection direction,
                                                              std::vector<std::string> streamIds,
                                                              std::shared_ptr<MediaStreamTrack> track,
                                                              const std::string& offeredCaps = {},
                                                              const std::string& offeredMid = {});
    void adoptOfferedMedia();
    GstCaps* codecPreferences(MediaKind kind, int index, std::uint32_t ssrc) const;
    std::shared_ptr<GstRtpTransceiver> findTransceiver(GstWebRTCRTPTransceiver* gst) const;
    // The call runs later on the signaling queue, so it must capture what it needs by value; a
    // captured reference to a local would dangle by then.
    void postToObserver(std::function<void(PeerConnectionObserver&)> call);
    void requestNegotiation();
    void afterDescriptionApplied(bool remote, SdpType type);
    // Static, with the stream held weakly, so a pending check keeps neither the connection nor the
    // stream alive. The queue is a plain pointer and must outlive the check.
    static void watchForFirstKeyFrame(platform::SerialQueue* queue, std::weak_ptr<VideoReceiveStream> stream,
                                      int attempt);
    void updateNegotiatedState();
    // A replacement has to take the old branch down first, because the new one continues from the
    // SendBranchEnd that removeSendBranch returns.
    void rebuildSendBranch(const std::shared_ptr<GstRtpTransceiver>& t, const NegotiatedCodec& codec);
    // Returns where the old branch stopped, for its successor; nothing when there was no branch.
    std::optional<SendBranchEnd> removeSendBranch(const std::shared_ptr<GstRtpTransceiver>& t);
    void updateRemoteTracks(const SdpInfo& remote);
    void onPadAdded(GstPad* pad);
    void linkReceiveBranch(GstPad* pad, std::shared_ptr<GstRtpTransceiver> t, const std::string& encoding,
                           int payloadType);
    std::shared_ptr<GstRtpTransceiver> transceiverForRemoteSsrc(std::uint32_t ssrc) const;
    // After an answer: each pad that waited for it gets its receive branch.
    void linkParkedPads();
    void onNewTransceiver(GstWebRTCRTPTransceiver* transceiver);
    void onIceCandidate(guint mline, const gchar* candidate);
    void onNotify(const char* property);
    void onDataChannel(GstWebRTCDataChannel* channel);
    // Success and failure both arrive through done as an RtcError, so steps that depend on the
    // description belong there and not after the call.
    void applyDescription(bool local, const SessionDescription& description, std::function<void(RtcError)> done);
    void createDescription(bool offer, std::shared_ptr<CreateSessionDescriptionObserver> observer);
    // The structure is passed as a const pointer without ownership: copy out what is needed before
    // done returns.
    void collectStats(std::function<void(const GstStructure*)> done);
    void watchForSilence();
    // Every second while a sender codes redundant audio: the receiver's loss and round-trip
    // time from the reports go to its encoder.
    void feedAudioSenders();
    bool carriesMedia() const;

    // GObject calls plain C functions, so these are static and get their context through self.
    // Parameter order and types must match the signal exactly, as the compiler cannot check them
    // once the handler is cast.
    static void onIceCandidateCb(GstElement*, guint mline, gchar* candidate, gpointer self);
    static void onNotifyCb(GObject*, GParamSpec* param, gpointer self);
    static void onPadAddedCb(GstElement*, GstPad* pad, gpointer self);
    static void onNewTransceiverCb(GstElement*, GstWebRTCRTPTransceiver* transceiver, gpointer self);
    static GstCaps* onRequestPtMapCb(GstElement* rtpbin, guint session, guint pt, gpointer self);
    // Its user data is unnamed and unused, so this handler works from its arguments alone and
    // touches no connection state.
    static void onNewJitterBufferCb(GstElement* rtpbin, GstElement* jitterBuffer, guint session, guint ssrc, gpointer);
    void noteRedPayloadTypes(const SdpInfo& info);
    static void onDataChannelCb(GstElement*, GstWebRTCDataChannel* channel, gpointer self);
    static void onDeepElementAddedCb(GstBin*, GstBin*, GstElement* element, gpointer self);

    std::shared_ptr<GstPeerConnectionFactory> m_factory;
    RtcConfiguration m_configuration;
    // A plain pointer: nothing here keeps the observer alive.
    PeerConnectionObserver* m_observer;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;

    // Mutable so that const getters such as GetTransceivers can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<GstRtpTransceiver>> m_transceivers;
    std::map<std::string, std::shared_ptr<MediaStream>> m_remoteStreams;
    std::vector<std::shared_ptr<GstDataChannel>> m_dataChannels;
    // Empty until there is a description, which keeps "none yet" apart from a description without
    // content.
    std::optional<SessionDescription> m_localDescription;
    std::optional<SessionDescription> m_remoteDescription;
    std::optional<SdpInfo> m_localInfo;
    std::optional<SdpInfo> m_remoteInfo;
    double m_lastStatsMs = 0;
    std::int64_t m_lastBytesSent = 0;

    std::atomic<SignalingState> m_signalingState{SignalingState::Stable};
    std::atomic<IceConnectionState> m_iceConnectionState{IceConnectionState::New};
    std::atomic<IceGatheringState> m_iceGatheringState{IceGatheringState::New};
    std::atomic<PeerConnectionState> m_connectionState{PeerConnectionState::New};
    std::atomic<bool> m_closed{false};
    // Receive pads of ssrcs that came while our offer waited for its answer (onPadAdded).
    struct ParkedPad {
        // The struct has no destructor, so erasing an entry releases neither this reference nor
        // the probe; whoever takes an entry out must deal with both.
        GstPad* pad = nullptr;  // a reference of ours
        // GStreamer never gives a probe the id 0, so 0 means none is installed.
        gulong probe = 0;       // drops what comes meanwhile
        std::uint32_t ssrc = 0;
        std::shared_ptr<GstRtpTransceiver> transceiver;  // webrtcbin's pick
        std::string encoding;
        // RTP payload types run from 0 to 127, so -1 cannot be mistaken for a real one; 0 could.
        int payloadType = -1;
    };
    std::mutex m_parkMutex;
    // Belongs under the same lock as the list. If a pad saw true here but was stored only after
    // linkParkedPads had emptied the list, it would stay parked with nobody left to link it.
    bool m_awaitingAnswer = false;
    std::vector<ParkedPad> m_parkedPads;
    std::mutex m_negotiationMutex;  // the signaling state change against a parked request
    // Marks the parked request. Without the mutex above, a request could see an unstable state,
    // the state could turn stable, and the mark would be set too late for that change to pick it
    // up.
    std::atomic<bool> m_negotiationPending{false};
    std::atomic<bool> m_firstAudioPacket{false};
    std::atomic<bool> m_firstVideoPacket{false};
    // Receive-side liveness: the steady time of the last packet any ICE transport gave us
    // (shared with the pad probes, which may outlive a callback in flight).
    std::shared_ptr<std::atomic<std::int64_t>> m_lastReceivedUs = std::make_shared<std::atomic<std::int64_t>>(0);
    // Signaling queue only: the ICE agent's own state, and the silence we report over it.
    IceConnectionState m_agentIceState = IceConnectionState::New;
    PeerConnectionState m_agentConnectionState = PeerConnectionState::New;
    // Needs no atomic because it stays on the signaling queue, unlike m_feedingAudio below.
    bool m_watchingSilence = false;
    std::atomic<bool> m_feedingAudio{false};
    // RED payload types of the descriptions: GStreamer does not know them (streaming threads).
    std::mutex m_redMutex;
    // Has its own mutex so that a streaming thread looking up a payload type does not wait for
    // whoever holds m_mutex.
    std::vector<int> m_redPayloadTypes;
    // Empty while no silence is reported. For example, the agent may still say Connected while
    // this holds Disconnected; the agent's own state is kept apart so that it can be reported
    // again once packets return.
    std::optional<IceConnectionState> m_silenceState;

    friend class GstStatsBuilder;
};

}  // namespace zuv::webrtc::internal
