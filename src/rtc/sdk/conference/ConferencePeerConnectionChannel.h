/*
 * Runs one WebRTC peer connection against the conference server, and declares the observer that
 * hears of stream errors and the factory type that can supply the connection. Publish and
 * Subscribe first send a signaling request; its acknowledgement brings the session id, and only
 * then is the offer created. Later changes in single-connection mode edit the stream maps and
 * transceivers, store new callbacks and renegotiate through IceRestart. Streams, callbacks,
 * session data, candidates, deferred offers and observers have separate mutexes, and the
 * publishing and subscribing code takes streams_mutex_ before callback_mutex_ when it needs both.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConferenceSocketSignalingChannel.h"
#include "platform/dispatch/SerialQueue.h"
#include "rtc/sdk/base/ConnectionStats.h"
#include "rtc/sdk/base/PeerConnectionChannel.h"
#include "rtc/sdk/base/Stream.h"
#include "rtc/sdk/base/StreamOptions.h"

namespace zuv::rtc::conference {

using OfferInfo = base::NegotiationRequest;
using base::OfferStreamInfo;

// Registered as a raw pointer, so the channel does not own it: an observer has to be removed with
// RemoveObserver before it is destroyed.
class ConferencePeerConnectionChannelObserver {
public:
    virtual ~ConferencePeerConnectionChannelObserver() = default;
    virtual void OnStreamError(std::shared_ptr<base::Stream> stream, std::shared_ptr<Exception> exception,
                               const std::string& session_id, const std::string& pcc_uid) = 0;
};

// Makes the channel's peer connection; tests hand in a fake one.
using PeerConnectionMaker = std::function<std::shared_ptr<zuv::webrtc::PeerConnection>(
    const base::ChannelConfiguration&, zuv::webrtc::PeerConnectionObserver*)>;

// One media session with the conference server: a publication, a subscription, or in
// single-connection mode several streams of one direction. The server always answers: the
// channel offers over "soac" and applies the answer. The engine calls the observer operations
// on its signaling queue; every result of the channel is posted to the conference client's
// event queue, and every posted task holds the channel weakly. Always owned by a shared pointer.
class ConferencePeerConnectionChannel : public base::PeerConnectionChannel,
                                        public std::enable_shared_from_this<ConferencePeerConnectionChannel> {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using ExceptionCallback = std::function<void(std::unique_ptr<Exception>)>;
    using VoidCallback = std::function<void()>;

    // The signaling channel and the event queue are shared with their other owners. No request can
    // be started from inside the constructor, because weak_from_this() stays empty until a shared
    // pointer owns the object.
    ConferencePeerConnectionChannel(const base::ChannelConfiguration& configuration,
                                    std::shared_ptr<ConferenceSocketSignalingChannel> signaling_channel,
                                    std::shared_ptr<zuv::platform::SerialQueue> event_queue,
                                    PeerConnectionMaker make_peer_connection = {});
    ~ConferencePeerConnectionChannel() override;

    // Returns a copy, so the caller's string stays valid when another thread sets a new id. The id
    // is empty until the server has acknowledged a publish or subscribe request, as those
    // acknowledgements call SetSessionId.
    std::string GetSessionId() const;
    void SetSessionId(const std::string& id);
    // Needs no lock, because pcc_uid_ is const and fixed at construction.
    std::string GetPccUid() const { return pcc_uid_; }
    bool IsEnabledSinglePc() const;
    std::string GetStreamId() const;
    std::string GetRemoteStreamIdBySsrc(const std::string& ssrc);
    std::string FindMappedStreamId(const std::string& track_id);

    void AddObserver(ConferencePeerConnectionChannelObserver* observer);
    void RemoveObserver(ConferencePeerConnectionChannelObserver* observer);
    void OnStreamError(const std::string& message);
    // Called after a failure has been handed out directly, so that a time-out or a later
    // negotiation result does not report the same request a second time.
    void ResetCallbacks();
    // False for a null pointer; the failure is then posted to on_failure when it is set.
    bool CheckNullPointer(const void* pointer, ExceptionCallback on_failure);

    // Negotiation and ICE.
    void CreateOffer(const OfferInfo& info) override;
    void CreateAnswer(const OfferInfo& info) override;
    void IceRestart(const OfferInfo& info);
    void DoIceRestart(const OfferInfo& info);
    void TryIceRestart(TextCallback on_success, ExceptionCallback on_failure);
    void SetRemoteDescription(const std::string& sdp);
    void DrainIceCandidates();

    void OnSignalingChange(zuv::webrtc::SignalingState state) override;
    void OnAddStream(std::shared_ptr<zuv::webrtc::MediaStream> stream, const std::string& mid) override;
    void OnRemoveStream(std::shared_ptr<zuv::webrtc::MediaStream> stream) override;
    void OnDataChannel(std::shared_ptr<zuv::webrtc::DataChannel> channel) override;
    void OnRenegotiationNeeded() override;
    void OnIceConnectionChange(zuv::webrtc::IceConnectionState state) override;
    void OnIceGatheringChange(zuv::webrtc::IceGatheringState state) override;
    void OnIceCandidate(const zuv::webrtc::IceCandidate& candidate) override;
    // The engine has no candidate-removal signal; kept for an engine that does.
    void OnIceCandidatesRemoved(const std::vector<zuv::webrtc::IceCandidate>& candidates) override;
    void OnCreateSessionDescriptionSuccess(const zuv::webrtc::SessionDescription& description,
                                           const OfferInfo& info) override;
    void OnCreateSessionDescriptionFailure(const std::string& error) override;
    void OnSetLocalSessionDescriptionSuccess(const OfferInfo& info) override;
    void OnSetLocalSessionDescriptionFailure(const std::string& error) override;
    void OnSetRemoteSessionDescriptionSuccess() override;
    void OnSetRemoteSessionDescriptionFailure(const std::string& error) override;
    void OnSetRemoteDescriptionComplete(const zuv::webrtc::RtcError& error) override;
    void OnNetworksChanged() override;
    // The session's "progress" from the server: its answer, "success" (ready) or "failure".
    virtual void OnSignalingMessage(sio::message::ptr message, const std::string& reason);

    // Publishing and subscribing.
    void Publish(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                 const std::vector<base::PublishOptions>& options, TextCallback on_success,
                 ExceptionCallback on_failure);
    // Expects streams_mutex_ to be held. Returns 0, or -1 when a stream is already published; the
    // failure has then been posted to on_failure, so the caller must not report it again.
    int AddPublishTransceiver(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                              const std::vector<base::PublishOptions>& options,
                              std::vector<OfferStreamInfo>& stream_infos, ExceptionCallback on_failure);
    // Also true for a stream with no tracks at all. Aborts the process on null, so the pointer has
    // to be tested first.
    static bool HasNoLiveTrack(const zuv::webrtc::MediaStream* stream);
    void Subscribe(const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                   const std::vector<base::SubscribeOptions>& options, TextCallback on_success,
                   ExceptionCallback on_failure);
    // Expects streams_mutex_ to be held. A stream that is already subscribed has its failure
    // posted and is left out of stream_infos, while the rest of the list is still handled.
    int AddSubscribeTransceiver(const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                                const std::vector<base::SubscribeOptions>& options,
                                std::vector<OfferStreamInfo>& stream_infos, ExceptionCallback on_failure);

    // Ends.
    void Unpublish(const std::string& session_id, VoidCallback on_success, ExceptionCallback on_failure);
    void Unsubscribe(const std::string& session_id, VoidCallback on_success, ExceptionCallback on_failure);
    void ClosePeerConnection();
    VoidCallback RunInEventQueue(VoidCallback on_success);
    void ResetEventQueue();

    // Single-connection mode.
    void AddPublishStream(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                          const std::vector<base::PublishOptions>& options, TextCallback on_success,
                          ExceptionCallback on_failure);
    void RemovePublishStream(const std::vector<std::string>& stream_ids, TextCallback on_success,
                             ExceptionCallback on_failure);
    void AddSubscribeStream(const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                            const std::vector<base::SubscribeOptions>& options, TextCallback on_success,
                            ExceptionCallback on_failure);
    void RemoveSubscribeStream(const std::vector<std::string>& stream_ids, TextCallback on_success,
                               ExceptionCallback on_failure);
    // Removes the stream's transceivers and map entry without sending an offer itself. While
    // signaling is not stable the id is only put aside, and FlushRemovedStreams tries it again
    // later.
    void ClearRemovedPublishStream(const std::string& stream_id);
    void ClearRemovedSubscribeStream(const std::string& stream_id);
    // The callers pass the ice_restart_index_ they have just incremented, so every operation arms
    // its time-out under a number of its own.
    void StartOperationTimeout(const std::string& operation, std::int32_t index);

    // Stream control, mute state and statistics.
    void UpdateSubscribeInfo(const std::string& track_id, std::int64_t width, std::int64_t height,
                             TextCallback on_success, ExceptionCallback on_failure);
    // Only one of the two actions is sent: out_action when the channel publishes, in_action when
    // it subscribes.
    void SendStreamControlMessage(const std::string& track_id, const std::string& in_action,
                                  const std::string& out_action, const std::string& operation,
                                  VoidCallback on_success, ExceptionCallback on_failure);
    void PlayAudioVideo(const std::string& track_id, VoidCallback on_success, ExceptionCallback on_failure);
    void PauseAudioVideo(const std::string& track_id, VoidCallback on_success, ExceptionCallback on_failure);
    void PlayAudio(const std::string& track_id, VoidCallback on_success, ExceptionCallback on_failure);
    void PauseAudio(const std::string& track_id, VoidCallback on_success, ExceptionCallback on_failure);
    void PlayVideo(const std::string& track_id, VoidCallback on_success, ExceptionCallback on_failure);
    void PauseVideo(const std::string& track_id, VoidCallback on_success, ExceptionCallback on_failure);
    // The four mute queries answer true for a stream that is unknown or null, so true alone does
    // not prove that the stream exists.
    bool IsSubcribedStreamVideoMuted(const std::string& stream_id);
    bool IsSubcribedStreamAudioMuted(const std::string& stream_id);
    bool IsPublishedStreamVideoMuted(const std::string& stream_id);
    bool IsPublishedStreamAudioMuted(const std::string& stream_id);
    void SetPublishedStreamVideoMuted(const std::string& stream_id, bool muted);
    void SetPublishedStreamAudioMuted(const std::string& stream_id, bool muted);
    // The first stream id stored for an ssrc stays; a later call with the same ssrc changes
    // nothing.
    void SetSsrcStreamId(const std::string& ssrc, const std::string& stream_id);
    bool GetPccReadyState() const;
    void SetStreamVideoFrameStatus(const std::string& stream_id, bool has_frame);
    // Also true when nothing is subscribed, since no stream then has frames flowing.
    bool IsAllSubscribedStreamsNoVideoFrame();
    bool HasPccError() const { return has_pcc_error_; }
    void SetHasPccError(bool value) { has_pcc_error_ = value; }
    void GetConnectionStats(std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success,
                            ExceptionCallback on_failure);
    // Delivers the engine's report as it is, whereas GetConnectionStats converts it to
    // base::ConnectionStats.
    void GetStats(std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success,
                  ExceptionCallback on_failure);
    void Stop(VoidCallback on_success, ExceptionCallback on_failure);

    // How long an unanswered publish, subscribe or renegotiation waits (15 s; tests).
    static constexpr std::chrono::milliseconds kOperationTimeout{15000};

private:
    // Tells the posting helpers which kind of request a success or time-out belongs to, as publish
    // and subscribe keep separate success callbacks.
    enum class Completion { kPublish, kSubscribe };

    // Work for the event queue; dropped once the queue has been released.
    bool Post(std::function<void()> task);
    void PostDelayed(std::chrono::milliseconds delay, std::function<void()> task);
    std::shared_ptr<zuv::platform::SerialQueue> EventQueue() const;
    void PostSuccessTask(Completion which);
    void PostFailureTask(const std::string& reason);
    // A posted failure: holds the callable, not the channel, so it runs even after the channel.
    void PostFailure(ExceptionCallback on_failure, const std::string& text);
    void PostTimeout(Completion which, const std::string& stream_id);
    void SendOrQueueCandidateMessage(sio::message::ptr message, const char* what);
    void FailNegotiation(const std::string& log_text, const std::string& exception_text,
                         const std::string& stream_error_text);
    // The flag picks the list to work off: true for published streams, false for subscribed ones.
    // It must be called without streams_mutex_, which it locks itself.
    void FlushRemovedStreams(bool publish);
    // The Locked variants expect the caller to hold streams_mutex_. The mutex is not recursive, so
    // calling the public variant with the lock held would deadlock.
    void ClearRemovedPublishStreamLocked(const std::string& stream_id);
    void ClearRemovedSubscribeStreamLocked(const std::string& stream_id);
    // The id is a track id for published media, and the stream id with "-audio" or "-video"
    // appended for subscribed media.
    void RemoveTransceiver(const std::string& id);
    // Adds to transceiver_index_, so streams_mutex_ must be held.
    void AddPlaceholderTransceiver();
    // Transceivers are removed by the ClearRemoved methods only in this state; 0 is the stable
    // signaling state and also the initial value.
    bool IsStable() const { return signaling_state_ == 0; }

    std::shared_ptr<ConferenceSocketSignalingChannel> signaling_channel_;
    std::shared_ptr<zuv::platform::SerialQueue> event_queue_;
    mutable std::mutex session_mutex_;  // guards session_id_ and event_queue_ across threads
    std::string session_id_;
    const std::string pcc_uid_;
    // When set, a placeholder transceiver goes in ahead of the first stream's transceivers, which
    // moves the numbering of real media up by one.
    const bool enable_single_pc_;
    const bool enable_backpressure_;
    // Atomic because the engine reports state changes on its signaling queue, while IsStable is
    // also read by whichever thread adds or removes streams.
    std::atomic<std::int32_t> signaling_state_{0};

    // First stream of the last Publish call. This pointer and subscribed_stream_ tell the
    // channel's direction: stream control and GetConnectionStats report a failure when both are
    // null.
    std::shared_ptr<base::LocalStream> published_stream_;
    std::shared_ptr<base::RemoteStream> subscribed_stream_;

    std::mutex callback_mutex_;
    TextCallback publish_success_callback_;
    TextCallback subscribe_success_callback_;
    // Takes the success callback of the add and remove operations, which finish by renegotiation
    // and not by a first offer.
    TextCallback icerestart_success_callback_;
    // One slot shared by publish, subscribe and renegotiation: the newest operation replaces the
    // callback stored before it.
    ExceptionCallback failure_callback_;

    std::mutex candidates_mutex_;
    std::vector<sio::message::ptr> ice_candidates_;
    // Renegotiations asked while an offer is outstanding, sent in order once signaling is stable; a
    // plain restart folds into any request already waiting.
    std::mutex deferred_offers_mutex_;
    std::deque<OfferInfo> deferred_offers_;

    std::mutex observers_mutex_;
    // Not owned; see the observer class for the lifetime this asks of the pointers.
    std::vector<ConferencePeerConnectionChannelObserver*> observers_;
    std::atomic<bool> connected_{false};

    std::mutex stream_added_mutex_;
    bool stream_added_ = false;
    bool subscribe_ready_ = false;

    std::mutex streams_mutex_;
    // Keyed by the id of the WebRTC media stream, not by the Id() of the LocalStream. Ids given to
    // RemovePublishStream and to the published mute methods must be of that kind.
    std::map<std::string, std::shared_ptr<base::LocalStream>> published_local_streams_;
    // Keyed by the Id() of the RemoteStream.
    std::map<std::string, std::shared_ptr<base::RemoteStream>> subscribed_remote_streams_;
    // Number of transceivers added so far, and so the index of the next one. The offer's audio_mid
    // and video_mid come from it; it never goes down when a stream is removed, so indexes are not
    // reused.
    std::int32_t transceiver_index_ = 0;
    bool is_unpublish_ = false;
    bool is_unsubscribe_ = false;
    // Ids whose removal was asked for while signaling was not stable. Their streams stay in the
    // maps until the removal is carried out.
    std::vector<std::string> removed_subscribe_stream_ids_;
    std::vector<std::string> removed_publish_stream_ids_;
    // From local track id to the id of the media stream it was published with.
    std::map<std::string, std::string> track_stream_ids_;
    std::map<std::string, std::string> ssrc_stream_ids_;
    // Number of the latest add or remove operation, incremented before its renegotiation starts.
    std::int32_t ice_restart_index_ = 0;

    std::atomic<bool> pcc_ready_{false};
    std::atomic<bool> has_pcc_error_{false};
};

}  // namespace zuv::rtc::conference
