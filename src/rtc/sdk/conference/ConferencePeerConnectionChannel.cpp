/*
 * Negotiates one peer connection with the conference server and reports how publishing,
 * subscribing and ICE restarts end. An offer passes through creation, local description and
 * SendSoac; the server's answer and its "success" or "failure" come back through
 * OnSignalingMessage. Results wait in callback slots guarded by callback_mutex_, and whichever
 * comes first, completion, failure or time-out, empties the slots so that the others find nothing
 * to report. Offers made while signaling is not stable are queued and sent one per return to
 * Stable. Asynchronous work holds weak pointers, so the channel must be owned by a shared_ptr
 * before negotiation starts.
 */
#include "ConferencePeerConnectionChannel.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "rtc/sdk/base/SdpRedaction.h"
#include "platform/system/TimeMarks.h"
#include "platform/webrtc/WebRtcLog.h"

// Streams `this` into the line to tell channels apart, so it works in member functions alone. The
// posted lambdas below use ZUV_RTC_LOG directly because they capture a weak pointer and no `this`.
#define PCC_LOG(sev, op, expr) ZUV_RTC_LOG(sev, this << " " << op << ": " << expr)

namespace zuv::rtc::conference {

using namespace zuv::webrtc;
using base::kConferenceInvalidParam;

namespace {

// Unlike assert, this check stays active when NDEBUG is defined: a false condition logs the text
// and ends the process, so use it for broken programming rules and not for bad server input.
void fatalCheck(bool condition, const char* text)
{
    if (condition) return;
    ZUV_RTC_LOG(Error, "Check failed: " << text);
    std::abort();
}

// Wraps a string for the message maps below. PostFailure has a parameter of the same name, which
// hides this helper inside that method.
sio::message::ptr text(const std::string& value)
{
    return sio::string_message::create(value);
}
sio::message::ptr integer(std::int64_t value)
{
    return sio::int_message::create(value);
}
sio::message::ptr boolean(bool value)
{
    return sio::bool_message::create(value);
}

// Builds one element of the "stream_infos" list that accompanies an offer. The keys are part of
// the message format shared with the server, so renaming one here changes the protocol.
sio::message::ptr streamInfoMessage(const OfferStreamInfo& info)
{
    auto m = sio::object_message::create();
    auto& map = m->get_map();
    map["stream_id"] = text(info.stream_id);
    map["audio_num"] = integer(info.audio_num);
    map["video_num"] = integer(info.video_num);
    map["audio_mid"] = integer(info.audio_mid);
    map["video_mid"] = integer(info.video_mid);
    map["audio_source"] = text(info.audio_source);
    map["video_source"] = text(info.video_source);
    map["audio_device_id"] = text(info.audio_device_id);
    map["video_device_id"] = text(info.video_device_id);
    map["default_mute_audio"] = boolean(info.default_mute_audio);
    map["default_mute_video"] = boolean(info.default_mute_video);
    // The size is sent as a pair or not at all: 1280x720 adds both keys, while 1280x0 adds
    // neither, so the receiver never gets half a size from here.
    if (info.width != 0 && info.height != 0) {
        map["width"] = integer(info.width);
        map["height"] = integer(info.height);
    }
    return m;
}

std::string newPccUid()
{
    return "pcc_uid-" + base::NewUuid();
}

}  // namespace

// A given maker replaces InitializePeerConnection as the source of the peer connection and
// receives this channel as its second argument. The two enable flags are copied from the
// configuration here and later go out with each offer.
ConferencePeerConnectionChannel::ConferencePeerConnectionChannel(
    const base::ChannelConfiguration& configuration,
    std::shared_ptr<ConferenceSocketSignalingChannel> signaling_channel,
    std::shared_ptr<zuv::platform::SerialQueue> event_queue, PeerConnectionMaker make_peer_connection)
    : PeerConnectionChannel(configuration),
      signaling_channel_(std::move(signaling_channel)),
      event_queue_(std::move(event_queue)),
      pcc_uid_(newPccUid()),
      enable_single_pc_(configuration.enableSinglePc),
      enable_backpressure_(configuration.enableBackpressure)
{
    if (make_peer_connection) {
        peer_connection_ = make_peer_connection(configuration_, this);
        // A maker that returns null is logged and the channel still gets built. That is why the
        // negotiation methods below test peer_connection_ before they use it.
        if (!peer_connection_) ZUV_RTC_LOG(Error, "Failed to initialize PeerConnection.");
    } else {
        InitializePeerConnection();
    }
    // A missing signaling channel stops the process here, since the sending code further down
    // mostly dereferences the pointer without a test.
    fatalCheck(signaling_channel_ != nullptr, "signaling_channel_");
    PCC_LOG(Info, "ConferencePeerConnectionChannel", "uid:" << pcc_uid_);
}

// Ends whatever session is still open. Both calls pass null callbacks, because weak pointers to
// this object have already expired and no result could be delivered through them. If the session
// was ended earlier, the once-only flags turn these calls into no-ops, so the server is not told
// twice.
ConferencePeerConnectionChannel::~ConferencePeerConnectionChannel()
{
    const std::string id = GetSessionId();
    PCC_LOG(Info, "~ConferencePeerConnectionChannel", "in session_id : " << id);
    if (published_stream_) Unpublish(id, nullptr, nullptr);
    if (subscribed_stream_) {
        // A set-up still running goes with its channel and reports nothing; its session on the
        // server must end all the same.
        ResetCallbacks();
        // Depends on the reset just above: Unsubscribe refuses to run while
        // subscribe_success_callback_ is set, and the session would then stay open.
        Unsubscribe(id, nullptr, nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(streams_mutex_);
        published_local_streams_.clear();
        subscribed_remote_streams_.clear();
    }
    PCC_LOG(Info, "~ConferencePeerConnectionChannel", "out session_id : " << id);
}

// Hands out a copy of the shared pointer taken under the lock. A concurrent ResetEventQueue can
// then drop the member without destroying the queue under a caller that is about to post.
std::shared_ptr<zuv::platform::SerialQueue> ConferencePeerConnectionChannel::EventQueue() const
{
    std::lock_guard<std::mutex> lock(session_mutex_);
    return event_queue_;
}

// Returns false when the queue has been released; the task is then destroyed without running.
// Callbacks handed to a task are therefore not guaranteed to be called once ResetEventQueue has
// run.
bool ConferencePeerConnectionChannel::Post(std::function<void()> task)
{
    auto queue = EventQueue();
    if (!queue) {
        ZUV_RTC_LOG(Warning, "Event queue released; a result is dropped.");
        return false;
    }
    return queue->post(std::move(task));
}

// Without a queue the task is dropped with no log and no return value, so a time-out requested
// after ResetEventQueue never fires.
void ConferencePeerConnectionChannel::PostDelayed(std::chrono::milliseconds delay, std::function<void()> task)
{
    if (auto queue = EventQueue()) queue->postDelayed(delay, std::move(task));
}

// Returns a copy, because SetSessionId may replace the string from another thread. Several methods
// call this while holding streams_mutex_ or callback_mutex_, so code that holds session_mutex_
// must not go on to take either of those.
std::string ConferencePeerConnectionChannel::GetSessionId() const
{
    std::lock_guard<std::mutex> lock(session_mutex_);
    return session_id_;
}

void ConferencePeerConnectionChannel::SetSessionId(const std::string& id)
{
    PCC_LOG(Info, "SetSessionId", "Setting session ID for current channel. id:" << id);
    std::lock_guard<std::mutex> lock(session_mutex_);
    session_id_ = id;
}

bool ConferencePeerConnectionChannel::IsEnabledSinglePc() const
{
    PCC_LOG(Info, "IsEnabledSinglePc", " enable_single_pc_:" << (enable_single_pc_ ? 1 : 0));
    return enable_single_pc_;
}

// The subscribed stream wins when both are set, the same preference OnStreamError applies. With
// neither stream the result is an empty string.
std::string ConferencePeerConnectionChannel::GetStreamId() const
{
    std::string id;
    if (subscribed_stream_)
        id = subscribed_stream_->Id();
    else if (published_stream_)
        id = published_stream_->Id();
    PCC_LOG(Info, "GetStreamId", "stream_id:" << id);
    return id;
}

// Looks the ssrc up in the map and falls back to the channel's own stream. With "111" mapped to
// "a", "111" gives "a", while an unmapped "222" gives whatever GetStreamId returns, which may be
// empty.
std::string ConferencePeerConnectionChannel::GetRemoteStreamIdBySsrc(const std::string& ssrc)
{
    std::string result;
    {
        std::lock_guard<std::mutex> lock(streams_mutex_);
        auto it = ssrc_stream_ids_.find(ssrc);
        if (it != ssrc_stream_ids_.end()) result = it->second;
    }
    // An id stored as an empty string is treated like a missing entry and also takes the fallback.
    if (result.empty()) result = GetStreamId();
    PCC_LOG(Info, "GetRemoteStreamIdBySsrc", "ssrc:" << ssrc << ",stream_id:" << result);
    return result;
}

// Has no fallback, unlike the lookup by ssrc: an unknown track gives an empty string, and the
// caller has to handle that case itself.
std::string ConferencePeerConnectionChannel::FindMappedStreamId(const std::string& track_id)
{
    std::lock_guard<std::mutex> lock(streams_mutex_);
    auto it = track_stream_ids_.find(track_id);
    return it == track_stream_ids_.end() ? std::string() : it->second;
}

// Stores the raw pointer without taking ownership, so an observer must be removed before it is
// destroyed. A second registration is ignored, which keeps an observer from hearing the same error
// twice.
void ConferencePeerConnectionChannel::AddObserver(ConferencePeerConnectionChannelObserver* observer)
{
    std::lock_guard<std::mutex> lock(observers_mutex_);
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
        PCC_LOG(Warning, "AddObserver", "Adding duplicate observer.");
        return;
    }
    observers_.push_back(observer);
}

// OnStreamError holds the same mutex for its whole round of calls, so this waits for a running
// notification, and the observer gets no further call after the return. For the same reason an
// observer must not call it from inside OnStreamError. Removing an unknown observer does nothing.
void ConferencePeerConnectionChannel::RemoveObserver(ConferencePeerConnectionChannelObserver* observer)
{
    std::lock_guard<std::mutex> lock(observers_mutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Reports a broken stream to the observers, choosing the subscribed stream before the published
// one. With neither set it logs and returns, leaving the callbacks as they were.
void ConferencePeerConnectionChannel::OnStreamError(const std::string& message)
{
    const std::string id = GetSessionId();
    PCC_LOG(Info, "OnStreamError",
            " error_message:" << message << ",session id:" << id << ",stream id:" << GetStreamId());
    auto exception = std::make_shared<Exception>(kConferenceInvalidParam, message);
    std::shared_ptr<base::Stream> stream = subscribed_stream_;
    if (!stream) stream = published_stream_;
    if (!stream) {
        PCC_LOG(Error, "OnStreamError",
                "can not find error stream."
                    << "session id:" << id);
        return;
    }
    // Clears the pending operation before the observers hear of the error, so a time-out or server
    // status that arrives later finds no callback to run.
    ResetCallbacks();
    // The observers run with observers_mutex_ held and must not add or remove observers from the
    // call.
    std::lock_guard<std::mutex> lock(observers_mutex_);
    for (auto* observer : observers_) {
        PCC_LOG(Info, "OnStreamError", "On stream error.");
        observer->OnStreamError(stream, exception, id, pcc_uid_);
    }
}

// Empties the four slots together, since one failure_callback_ serves publishing, subscribing and
// ICE restarts. It locks callback_mutex_, which is not recursive, so callers have to release that
// lock first; the completion tasks below do so with lock.unlock().
void ConferencePeerConnectionChannel::ResetCallbacks()
{
    PCC_LOG(Info, "ResetCallbacks", " session id:" << GetSessionId());
    std::lock_guard<std::mutex> lock(callback_mutex_);
    publish_success_callback_ = nullptr;
    subscribe_success_callback_ = nullptr;
    icerestart_success_callback_ = nullptr;
    failure_callback_ = nullptr;
}

// Returns true for a usable pointer. For null it returns false and the failure is posted to the
// event queue, so the caller can return at once without reporting anything itself.
bool ConferencePeerConnectionChannel::CheckNullPointer(const void* pointer, ExceptionCallback on_failure)
{
    if (pointer) return true;
    if (on_failure) PostFailure(std::move(on_failure), "Nullptr is not allowed.");
    return false;
}

// Delivers a failure later on the event queue, never inside the caller's own call. That makes it
// usable while locks are held, as Unpublish and Unsubscribe do with streams_mutex_.
void ConferencePeerConnectionChannel::PostFailure(ExceptionCallback on_failure, const std::string& text)
{
    if (!on_failure) return;
    // The exception is created when the task runs and not captured: a std::function needs a
    // copyable target, and a captured unique_ptr would make the lambda move-only.
    Post([on_failure = std::move(on_failure), text] {
        on_failure(std::make_unique<Exception>(kConferenceInvalidParam, text));
    });
}

// ---- Negotiation ----

void ConferencePeerConnectionChannel::CreateOffer(const OfferInfo& info)
{
    PCC_LOG(Info, "CreateOffer", "Create offer. session id:" << GetSessionId());
    platform::timeMark("offer-create", GetSessionId());
    if (!peer_connection_) return;
    // The observer may be called after the channel is gone; with a weak pointer the result is then
    // ignored, and the observer does not keep the channel alive.
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    peer_connection_->CreateOffer(base::MakeCreateSessionDescriptionObserver(
                                      [weak, info](const SessionDescription& description) {
                                          if (auto self = weak.lock())
                                              self->OnCreateSessionDescriptionSuccess(description, info);
                                      },
                                      [weak](const std::string& error) {
                                          if (auto self = weak.lock())
                                              self->OnCreateSessionDescriptionFailure(error);
                                      }),
                                  OfferAnswerOptions{});
}

// Joins the same chain as CreateOffer after creation. The "type" sent to the server is read from
// the local description, so the shared steps need no separate answer path.
void ConferencePeerConnectionChannel::CreateAnswer(const OfferInfo& info)
{
    PCC_LOG(Info, "CreateAnswer", "Create answer.");
    if (!peer_connection_) return;
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    peer_connection_->CreateAnswer(base::MakeCreateSessionDescriptionObserver(
                                       [weak, info](const SessionDescription& description) {
                                           if (auto self = weak.lock())
                                               self->OnCreateSessionDescriptionSuccess(description, info);
                                       },
                                       [weak](const std::string& error) {
                                           if (auto self = weak.lock())
                                               self->OnCreateSessionDescriptionFailure(error);
                                       }),
                                   OfferAnswerOptions{});
}

void ConferencePeerConnectionChannel::OnCreateSessionDescriptionSuccess(const SessionDescription& description,
                                                                        const OfferInfo& info)
{
    PCC_LOG(Info, "OnCreateSessionDescriptionSuccess", "(zuvrtc), Create sdp success. id:" << GetSessionId());
    if (!peer_connection_) return;
    // Works on a copy, because the description arrives as a const reference. The filtered text is
    // what gets applied; the same filter runs again on the applied text before it is sent.
    SessionDescription clean = description;
    clean.sdp = base::WithoutRepeatedLines(description.sdp);
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    peer_connection_->SetLocalDescription(base::MakeSetSessionDescriptionObserver(
                                              [weak, info] {
                                                  if (auto self = weak.lock())
                                                      self->OnSetLocalSessionDescriptionSuccess(info);
                                              },
                                              [weak](const std::string& error) {
                                                  if (auto self = weak.lock())
                                                      self->OnSetLocalSessionDescriptionFailure(error);
                                              }),
                                          clean);
}

void ConferencePeerConnectionChannel::OnCreateSessionDescriptionFailure(const std::string&)
{
    PCC_LOG(Info, "OnCreateSessionDescriptionFailure", "(zuvrtc), Create sdp failed. id:" << GetSessionId());
}

// Sends the applied local description to the server, together with the kind, operation and stream
// infos of the offer it belongs to.
void ConferencePeerConnectionChannel::OnSetLocalSessionDescriptionSuccess(const OfferInfo& info)
{
    const std::string id = GetSessionId();
    PCC_LOG(Info, "OnSetLocalSessionDescriptionSuccess", "(zuvrtc), Set local sdp success.id:" << id);
    ApplyBitrateSettings();
    // Reads the description back from the connection instead of reusing the text passed in. If
    // none is available, the message goes out with an empty sdp and the type "offer".
    const auto local = LocalDescription();
    // As applied; the engine may still write what it was given in its own way.
    const std::string sdp = local ? base::WithoutRepeatedLines(local->sdp) : std::string();
    const std::string type = local ? sdpTypeName(local->type) : "offer";

    auto signaling = sio::object_message::create();
    auto& map = signaling->get_map();
    map["offer_type"] = text(info.kind);
    map["operation"] = text(info.operation);
    // The key is left out for an offer without streams, such as the plain restart built by
    // TryIceRestart, and is not sent as an empty list.
    if (!info.stream_infos.empty()) {
        auto list = sio::array_message::create();
        for (const auto& stream : info.stream_infos) {
            // -1 is the lowest mid accepted and 0 and above pass as well; -2 would abort the
            // process before anything is sent.
            fatalCheck(stream.audio_mid >= -1, "it->audio_mid >= -1");
            fatalCheck(stream.video_mid >= -1, "it->video_mid >= -1");
            list->get_vector().push_back(streamInfoMessage(stream));
        }
        map["stream_infos"] = list;
    }
    map["enable_single_pc"] = boolean(enable_single_pc_);
    map["enable_backpressure"] = boolean(enable_backpressure_);
    map["type"] = text(type);
    map["sdp"] = text(sdp);
    auto message = sio::object_message::create();
    message->get_map()["id"] = text(id);
    message->get_map()["signaling"] = signaling;

    // ICE passwords and certificate fingerprints stay out of the log.
    PCC_LOG(Info, "OnSetLocalSessionDescriptionSuccess", ", local sdp=" << base::RedactSdp(sdp));
    platform::timeMark("offer-sent", id + " " + info.kind);
    // These handlers just log whether the message was sent. How the operation ends is learned
    // later, from the answer and status that reach OnSignalingMessage.
    signaling_channel_->SendSoac(
        message,
        [] {
            ZUV_RTC_LOG(Info, "ConferencePeerConnectionChannel::OnSetLocalSessionDescriptionSuccess success");
        },
        [](std::unique_ptr<Exception>) {
            ZUV_RTC_LOG(Info, "ConferencePeerConnectionChannel::OnSetLocalSessionDescriptionSuccess failure");
        });
}

// Common end for a description that could not be applied: the waiting caller gets the exception
// first, then the slots are emptied, then the observers are told. OnStreamError returns early when
// the channel has no stream, so the reset here is what clears the slots in that case.
void ConferencePeerConnectionChannel::FailNegotiation(const std::string& log_text,
                                                      const std::string& exception_text,
                                                      const std::string& stream_error_text)
{
    PCC_LOG(Error, "FailNegotiation", log_text);
    {
        std::lock_guard<std::mutex> lock(callback_mutex_);
        // Runs with callback_mutex_ held, as the stored callbacks do throughout this code. A
        // callback must not call back into methods that take this lock, such as TryIceRestart or
        // Unsubscribe.
        if (failure_callback_)
            failure_callback_(std::make_unique<Exception>(kConferenceInvalidParam, exception_text));
    }
    ResetCallbacks();
    OnStreamError(stream_error_text);
}

void ConferencePeerConnectionChannel::OnSetLocalSessionDescriptionFailure(const std::string&)
{
    FailNegotiation("(zuvrtc), Set local sdp failed. id:" + GetSessionId(),
                    "Failed to set local description.", "Failed to set local description.");
}

// Applies the server's SDP, always as an answer; OnSignalingMessage filters out the other kinds
// beforehand. The outcome arrives in OnSetRemoteDescriptionComplete.
void ConferencePeerConnectionChannel::SetRemoteDescription(const std::string& sdp)
{
    PCC_LOG(Info, "SetRemoteDescription", "(zuvrtc), sdp from remote is=" << base::RedactSdp(sdp));
    platform::timeMark("answer-came", GetSessionId());
    if (!base::LooksLikeSdp(sdp)) {
        PCC_LOG(Error, "SetRemoteDescription", "(zuvrtc), Failed to create session description.");
        return;
    }
    if (!peer_connection_) return;
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    peer_connection_->SetRemoteDescription(base::MakeSetRemoteDescriptionObserver([weak](RtcError error) {
                                               if (auto self = weak.lock())
                                                   self->OnSetRemoteDescriptionComplete(error);
                                           }),
                                           SessionDescription{SdpType::Answer, sdp});
}

void ConferencePeerConnectionChannel::OnSetRemoteDescriptionComplete(const RtcError& error)
{
    PCC_LOG(Info, "OnSetRemoteDescriptionComplete", "ok:" << error.ok());
    if (error.ok())
        OnSetRemoteSessionDescriptionSuccess();
    else
        OnSetRemoteSessionDescriptionFailure(error.message);
}

// Completes a pending ICE restart, for which an applied answer is enough. Publishing and
// subscribing are not completed here; they wait for the server's "success" status.
void ConferencePeerConnectionChannel::OnSetRemoteSessionDescriptionSuccess()
{
    PeerConnectionChannel::OnSetRemoteSessionDescriptionSuccess();
    const std::string id = GetSessionId();
    PCC_LOG(Info, "OnSetRemoteSessionDescriptionSuccess", " id:" << id);
    // A first look at the slot avoids posting a task for the ordinary answers where no restart is
    // waiting.
    bool restart_pending = false;
    {
        std::lock_guard<std::mutex> lock(callback_mutex_);
        restart_pending = static_cast<bool>(icerestart_success_callback_);
    }
    if (!restart_pending) return;
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    Post([weak, id] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, " ConferencePeerConnectionChannel = nullptr sid : " << id);
            return;
        }
        std::unique_lock<std::mutex> lock(self->callback_mutex_);
        // Checked again because a time-out or an error may have emptied the slot between the post
        // and this run.
        if (!self->icerestart_success_callback_) {
            ZUV_RTC_LOG(Error, " icerestart_success_callback_ is nullptr.");
            return;
        }
        ZUV_RTC_LOG(Info, " notify ice restart success.");
        self->icerestart_success_callback_("Ice restart success.");
        self->icerestart_success_callback_ = nullptr;
        // ResetCallbacks takes the same non-recursive mutex, so it must be free by then. The reset
        // also drops the failure callback, which keeps a later error from being reported for a
        // restart that has already succeeded.
        lock.unlock();
        self->ResetCallbacks();
    });
}

void ConferencePeerConnectionChannel::OnSetRemoteSessionDescriptionFailure(const std::string& error)
{
    FailNegotiation("(zuvrtc), Set remote sdp failed.error=" + error, "Fail to set remote description.",
                    "Failed to set remote description.");
}

void ConferencePeerConnectionChannel::OnNetworksChanged()
{
    PCC_LOG(Info, "OnNetworksChanged", "OnNetworksChanged");
}

// ---- ICE ----

void ConferencePeerConnectionChannel::OnIceCandidate(const IceCandidate& candidate)
{
    PCC_LOG(Info, "OnIceCandidate", "On ice candidate");
    auto inner = sio::object_message::create();
    inner->get_map()["sdpMLineIndex"] = integer(candidate.sdpMLineIndex);
    inner->get_map()["sdpMid"] = text(candidate.sdpMid);
    // The server receives the candidate as an SDP attribute line, so "candidate:1 1 udp ..." goes
    // out as "a=candidate:1 1 udp ...". The removal message uses the same prefix, so both texts
    // have the same form.
    inner->get_map()["candidate"] = text("a=" + candidate.candidate);
    auto signaling = sio::object_message::create();
    signaling->get_map()["type"] = text("candidate");
    signaling->get_map()["candidate"] = inner;
    auto message = sio::object_message::create();
    message->get_map()["id"] = text(GetSessionId());
    message->get_map()["signaling"] = signaling;
    SendOrQueueCandidateMessage(message, "OnIceCandidate");
}

void ConferencePeerConnectionChannel::OnIceCandidatesRemoved(const std::vector<IceCandidate>& candidates)
{
    PCC_LOG(Info, "OnIceCandidatesRemoved", "On ice candidate removed");
    // An empty list sends no message at all.
    if (candidates.empty()) return;
    auto list = sio::array_message::create();
    for (const auto& candidate : candidates) {
        auto entry = sio::object_message::create();
        entry->get_map()["candidate"] = text("a=" + candidate.candidate);
        list->get_vector().push_back(entry);
    }
    auto signaling = sio::object_message::create();
    signaling->get_map()["type"] = text("removed-candidates");
    signaling->get_map()["candidates"] = list;
    auto message = sio::object_message::create();
    message->get_map()["id"] = text(GetSessionId());
    message->get_map()["signaling"] = signaling;
    SendOrQueueCandidateMessage(message, "OnIceCandidatesRemoved");
}

// Candidates that appear in the middle of a negotiation are held back and go out in
// DrainIceCandidates. `what` names the calling method in the log.
void ConferencePeerConnectionChannel::SendOrQueueCandidateMessage(sio::message::ptr message, const char* what)
{
    {
        // The state check and the push form one step under the lock that DrainIceCandidates also
        // takes, so a message cannot slip into the queue while a drain is walking through it.
        std::lock_guard<std::mutex> lock(candidates_mutex_);
        if (!IsStable() || !signaling_channel_) {
            ice_candidates_.push_back(std::move(message));
            return;
        }
    }
    // Copied into a string that the lambdas own, because they may run after this method has
    // returned.
    const std::string name = std::string("ConferencePeerConnectionChannel::") + what;
    signaling_channel_->SendSoac(
        message, [name] { ZUV_RTC_LOG(Info, name << " success"); },
        [name](std::unique_ptr<Exception>) { ZUV_RTC_LOG(Info, name << " failure"); });
}

// Sends the held candidates in the order they came and then empties the queue. Called on a return
// to Stable when no deferred offer is waiting.
void ConferencePeerConnectionChannel::DrainIceCandidates()
{
    PCC_LOG(Info, "DrainIceCandidates", "ConferencePeerConnectionChannel::DrainIceCandidates");
    std::lock_guard<std::mutex> lock(candidates_mutex_);
    for (auto& message : ice_candidates_) {
        signaling_channel_->SendSoac(
            message, [] { ZUV_RTC_LOG(Info, "ConferencePeerConnectionChannel::DrainIceCandidates success"); },
            [](std::unique_ptr<Exception>) {
                ZUV_RTC_LOG(Info, "ConferencePeerConnectionChannel::DrainIceCandidates failure");
            });
    }
    ice_candidates_.clear();
}

// Runs the work that had to wait for the end of a negotiation. On Stable it takes at most one
// deferred offer; any others stay queued, since the new offer leaves Stable again and its
// completion brings the next call.
void ConferencePeerConnectionChannel::OnSignalingChange(zuv::webrtc::SignalingState state)
{
    PCC_LOG(Info, "OnSignalingChange", "Signaling state changed: " << static_cast<int>(state));
    // Stored before anything else, so the steps below and other threads see the new state while
    // the queues are being handled.
    signaling_state_ = static_cast<std::int32_t>(state);
    if (state != zuv::webrtc::SignalingState::Stable) return;
    std::optional<OfferInfo> deferred;
    {
        std::lock_guard<std::mutex> lock(deferred_offers_mutex_);
        // With add and remove queued, the first Stable sends add and the second sends remove. The
        // offer is moved out under the lock and used after its release.
        if (!deferred_offers_.empty()) {
            deferred = std::move(deferred_offers_.front());
            deferred_offers_.pop_front();
        }
    }
    if (!deferred) {
        DrainIceCandidates();
        return;
    }
    PCC_LOG(Info, "OnSignalingChange", " do ice restart.");
    std::vector<std::string> subscribe_ids;
    std::vector<std::string> publish_ids;
    {
        std::lock_guard<std::mutex> lock(streams_mutex_);
        // Swapping takes the ids out in one step, so the clearing calls run without streams_mutex_
        // and ids added meanwhile wait in the emptied list for another round.
        subscribe_ids.swap(removed_subscribe_stream_ids_);
    }
    for (const auto& id : subscribe_ids) ClearRemovedSubscribeStream(id);
    {
        std::lock_guard<std::mutex> lock(streams_mutex_);
        // The state is tested again because it may have changed while the subscriptions were being
        // cleared. If it is no longer stable, the ids stay listed for a later call.
        if (IsStable()) publish_ids.swap(removed_publish_stream_ids_);
    }
    for (const auto& id : publish_ids) ClearRemovedPublishStream(id);
    {
        std::lock_guard<std::mutex> lock(candidates_mutex_);
        ice_candidates_.clear();
    }
    // An add or remove keeps its kind and stream infos: sent as a bare restart, the server would
    // never learn which stream the new section carries.
    DoIceRestart(*deferred);
}

// Entry for any new offer, whatever its kind: sent at once when signaling is stable, queued
// otherwise. Without a peer connection the state counts as Closed, so the offer is queued.
void ConferencePeerConnectionChannel::IceRestart(const OfferInfo& info)
{
    const auto state =
        peer_connection_ ? peer_connection_->signaling_state() : zuv::webrtc::SignalingState::Closed;
    PCC_LOG(Info, "IceRestart", " SignalingState():" << static_cast<int>(state));
    if (state != zuv::webrtc::SignalingState::Stable) {
        std::lock_guard<std::mutex> lock(deferred_offers_mutex_);
        const bool restart = info.kind == "restart";
        // A restart adds nothing when another offer is already waiting, because that offer
        // renegotiates anyway. A later add or remove takes the place of a waiting restart for the
        // same reason. For example, restart, add, restart, remove leaves the queue as add, remove.
        if (restart && !deferred_offers_.empty()) return;
        if (!restart && !deferred_offers_.empty() && deferred_offers_.back().kind == "restart")
            deferred_offers_.back() = info;
        else
            deferred_offers_.push_back(info);
        return;
    }
    DoIceRestart(info);
}

// Also carries the adds and removes that pass through IceRestart, so `info` must be handed on
// unchanged.
void ConferencePeerConnectionChannel::DoIceRestart(const OfferInfo& info)
{
    PCC_LOG(Info, "DoIceRestart", "ICE restart");
    CreateOffer(info);
}

// Asks for a restart and stores how to report it. The failure slot is shared with publishing and
// subscribing, so the given callback replaces the one stored there.
void ConferencePeerConnectionChannel::TryIceRestart(TextCallback on_success, ExceptionCallback on_failure)
{
    PCC_LOG(Info, "TryIceRestart", "");
    {
        // The slots are filled before the offer starts, since the answer is matched to a restart
        // by finding icerestart_success_callback_ set.
        std::lock_guard<std::mutex> lock(callback_mutex_);
        icerestart_success_callback_ = std::move(on_success);
        failure_callback_ = std::move(on_failure);
    }
    OfferInfo restart;
    restart.kind = "restart";
    IceRestart(restart);
}

// Reports a failed connection only if it had been up before. Checking then Failed reports nothing
// here; Connected then Failed reports once, and a second Failed is silent because connected_ is
// false by then. Unpublish and Unsubscribe clear the flag too, so a failure after a deliberate end
// is not reported as a stream error.
void ConferencePeerConnectionChannel::OnIceConnectionChange(IceConnectionState state)
{
    PCC_LOG(Info, "OnIceConnectionChange", "Ice connection state changed: " << static_cast<int>(state));
    platform::timeMark("ice-state", GetSessionId() + " " + std::to_string(static_cast<int>(state)));
    if (state == IceConnectionState::Connected || state == IceConnectionState::Completed) {
        connected_ = true;
    } else if (state == IceConnectionState::Failed) {
        if (connected_) {
            std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
            // Posted so that the observers are called on the event queue and not inside the
            // connection's own callback.
            Post([weak] {
                if (auto self = weak.lock())
                    self->OnStreamError("Stream ICE connection failed.");
                else
                    ZUV_RTC_LOG(Info, " ConferencePeerConnectionChannel = nullptr");
            });
        }
        connected_ = false;
    }
}

void ConferencePeerConnectionChannel::OnIceGatheringChange(IceGatheringState state)
{
    PCC_LOG(Info, "OnIceGatheringChange", "Ice gathering state changed: " << static_cast<int>(state));
}

void ConferencePeerConnectionChannel::OnRemoveStream(std::shared_ptr<MediaStream>)
{
    PCC_LOG(Info, "OnRemoveStream", "OnRemoveStream");
}

void ConferencePeerConnectionChannel::OnDataChannel(std::shared_ptr<DataChannel>)
{
    PCC_LOG(Info, "OnDataChannel", "OnDataChannel");
}

void ConferencePeerConnectionChannel::OnRenegotiationNeeded()
{
    PCC_LOG(Info, "OnRenegotiationNeeded", "OnRenegotiationNeeded");
}

// ---- Server messages ----

void ConferencePeerConnectionChannel::OnSignalingMessage(sio::message::ptr message, const std::string& reason)
{
    const std::string id = GetSessionId();
    PCC_LOG(Info, "OnSignalingMessage", "id:" << id);
    if (!message) {
        PCC_LOG(Error, "OnSignalingMessage", "Ignore empty signaling message");
        return;
    }
    if (message->is_object()) {
        const auto& map = message->get_map();
        auto type = map.find("type");
        if (type == map.end()) {
            PCC_LOG(Info, "OnSignalingMessage", "Ignore erizo message without type from MCU.");
            return;
        }
        auto sdp = map.find("sdp");
        // Both values must be present and be strings before get_string is called. The test comes
        // before the kind is known, so an object without an sdp is rejected whatever its type.
        if (!type->second || !type->second->is_string() || sdp == map.end() || !sdp->second ||
            !sdp->second->is_string()) {
            PCC_LOG(Error, "OnSignalingMessage", "Invalid signaling message");
            return;
        }
        const std::string kind = type->second->get_string();
        PCC_LOG(Info, "OnSignalingMessage", "On signaling message: " << kind);
        if (kind == "answer")
            SetRemoteDescription(sdp->second->get_string());
        else
            PCC_LOG(Error, "OnSignalingMessage", "Ignoring signaling message from server other than answer.");
        return;
    }
    if (message->is_string()) {
        const std::string& status = message->get_string();
        if (status == "success") {
            PCC_LOG(Info, "OnSignalingMessage", "receive success. id:" << id);
            pcc_ready_ = true;
            bool publishing = false;
            bool subscribing = false;
            {
                std::lock_guard<std::mutex> lock(callback_mutex_);
                publishing = static_cast<bool>(publish_success_callback_);
                subscribing = static_cast<bool>(subscribe_success_callback_);
            }
            // Publishing is complete with the server's word. Subscribing also needs the media
            // stream, which OnAddStream reports, and the two may come in either order.
            if (publishing) {
                PostSuccessTask(Completion::kPublish);
            } else if (subscribing) {
                // Guards stream_added_ and subscribe_ready_ as a pair, so the side that comes
                // second reliably sees the first. OnAddStream takes callback_mutex_ while holding
                // this one; here callback_mutex_ has already been released, which keeps the lock
                // order free of a cycle.
                std::lock_guard<std::mutex> lock(stream_added_mutex_);
                subscribe_ready_ = true;
                if (stream_added_) {
                    PostSuccessTask(Completion::kSubscribe);
                    // Both flags go back to false so that the next subscription has to collect its
                    // two signals anew.
                    stream_added_ = false;
                    subscribe_ready_ = false;
                } else {
                    // The subscription is not lost at this point: subscribe_ready_ stays true, and
                    // OnAddStream completes it when the media arrives.
                    PCC_LOG(Error, "OnSignalingMessage", "stream_added is false, id:" << id);
                }
            } else {
                PCC_LOG(Error, "OnSignalingMessage", "No success callback. id:" << id);
            }
        } else if (status == "failure") {
            PCC_LOG(Error, "OnSignalingMessage", "receive failure. id:" << id << ", reason:" << reason);
            pcc_ready_ = false;
            bool has_failure = false;
            {
                std::lock_guard<std::mutex> lock(callback_mutex_);
                has_failure = static_cast<bool>(failure_callback_);
            }
            // With no caller waiting, the failure concerns a running session and goes straight to
            // the observers. Otherwise PostFailureTask tells the caller first and the observers
            // after that.
            if (!has_failure) {
                PCC_LOG(Error, "OnSignalingMessage", "No failure callback. id:" << id);
                OnStreamError(reason);
            } else {
                PCC_LOG(Info, "OnSignalingMessage", "failure callback. id:" << id);
                PostFailureTask(reason);
            }
        }
        return;
    }
    PCC_LOG(Warning, "OnSignalingMessage", "Ignore invalid signaling message from MCU.");
}

// Attaches arriving media to the subscribed stream whose transceiver_label equals `mid`, then
// completes a waiting subscription if the server has already said "success". The work is posted,
// so it runs on the event queue.
void ConferencePeerConnectionChannel::OnAddStream(std::shared_ptr<MediaStream> stream, const std::string& mid)
{
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    const std::string stream_id = stream ? stream->id() : std::string();
    const std::string id = GetSessionId();
    PCC_LOG(Info, "OnAddStream",
            "On add stream. session id:" << id << ",stream id:" << stream_id << ",mid:" << mid);
    Post([weak, stream, mid, id] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, " ConferencePeerConnectionChannel = nullptr sid : " << id);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(self->streams_mutex_);
            for (auto& [key, remote] : self->subscribed_remote_streams_) {
                // The first stream with a matching label takes the media and the search stops. If
                // none matches, nothing is attached, but a waiting subscription can still complete
                // below.
                if (remote && remote->transceiver_label == mid) {
                    remote->MediaStream(stream);
                    break;
                }
            }
        }
        bool subscribing = false;
        {
            std::lock_guard<std::mutex> lock(self->callback_mutex_);
            subscribing = static_cast<bool>(self->subscribe_success_callback_);
        }
        // Media that comes without a pending subscription, for instance after a later
        // renegotiation, must not set stream_added_, or the flag would count for the next
        // subscription.
        if (!subscribing) return;
        std::lock_guard<std::mutex> added(self->stream_added_mutex_);
        self->stream_added_ = true;
        // The server's "success" has not come yet; OnSignalingMessage will find stream_added_ set
        // and complete the subscription itself.
        if (!self->subscribe_ready_) return;
        std::unique_lock<std::mutex> lock(self->callback_mutex_);
        if (!self->subscribe_success_callback_) return;
        self->subscribe_success_callback_(self->GetSessionId());
        lock.unlock();
        self->ResetCallbacks();
        self->stream_added_ = false;
        self->subscribe_ready_ = false;
    });
}

// ---- Completion tasks and time-outs ----

void ConferencePeerConnectionChannel::PostSuccessTask(Completion which)
{
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    const std::string id = GetSessionId();
    Post([weak, id, which] {
        const bool publish = which == Completion::kPublish;
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Error, (publish ? "weak_this is null, pub id : " : "weak_this is nullptr, sub id : ")
                                   << id);
            return;
        }
        std::unique_lock<std::mutex> lock(self->callback_mutex_);
        auto& slot = publish ? self->publish_success_callback_ : self->subscribe_success_callback_;
        // An empty slot means that a time-out, an error or an earlier success got here first, so
        // each operation is reported once.
        if (!slot) {
            ZUV_RTC_LOG(
                Error,
                (publish ? "publish_success_callback_ null, id:" : "subscribe_success_callback_ null, id:")
                    << id);
            return;
        }
        ZUV_RTC_LOG(Info, (publish ? "publish success callback. id:" : "subcribe success callback. id:")
                              << id);
        slot(self->GetSessionId());
        lock.unlock();
        self->ResetCallbacks();
    });
}

// Gives the server's reason first to the waiting caller and then to the observers. If the slot has
// been emptied before the task runs, neither is told, since the operation has already been settled
// elsewhere.
void ConferencePeerConnectionChannel::PostFailureTask(const std::string& reason)
{
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    const std::string id = GetSessionId();
    Post([weak, id, reason] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Info, " ConferencePeerConnectionChannel = nullptr sid : " << id);
            return;
        }
        std::unique_lock<std::mutex> lock(self->callback_mutex_);
        if (!self->failure_callback_) {
            ZUV_RTC_LOG(Error, "failure_callback_ null, id:" << id);
            return;
        }
        self->failure_callback_(std::make_unique<Exception>(kConferenceInvalidParam, reason));
        // The lock has to go before the next two calls, because ResetCallbacks takes it directly
        // and OnStreamError takes it again through ResetCallbacks.
        lock.unlock();
        self->ResetCallbacks();
        self->OnStreamError(reason);
    });
}

// Starts the time limit for a publish or subscribe. The timer is not cancelled on success; when it
// fires, it looks at the success slot, and an empty one means the operation is already over.
void ConferencePeerConnectionChannel::PostTimeout(Completion which, const std::string& stream_id)
{
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    PostDelayed(kOperationTimeout, [weak, which, stream_id] {
        const bool publish = which == Completion::kPublish;
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Error, "weak_this null, stream_id: " << stream_id);
            return;
        }
        const std::string message = (publish ? "Timeout to publish " : "Timeout to subscribe ") + stream_id;
        std::unique_lock<std::mutex> lock(self->callback_mutex_);
        const bool pending = publish ? static_cast<bool>(self->publish_success_callback_)
                                     : static_cast<bool>(self->subscribe_success_callback_);
        if (!pending) {
            ZUV_RTC_LOG(Info, (publish ? "publish is OK, stream_id:" : "Subscribe is OK, stream_id:")
                                  << stream_id);
            return;
        }
        if (self->failure_callback_)
            self->failure_callback_(std::make_unique<Exception>(kConferenceInvalidParam, message));
        lock.unlock();
        self->ResetCallbacks();
        self->OnStreamError(message);
    });
}

// Time limit for an ICE restart, tied to the restart's number so that an old timer cannot end a
// newer restart.
void ConferencePeerConnectionChannel::StartOperationTimeout(const std::string& operation, std::int32_t index)
{
    // Unlike weak_from_this, shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the
    // channel, so this must not be called from the constructor or destructor.
    std::weak_ptr<ConferencePeerConnectionChannel> weak = shared_from_this();
    PostDelayed(kOperationTimeout, [weak, operation, index] {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Error, "weak_this null");
            return;
        }
        std::int32_t current = 0;
        {
            std::lock_guard<std::mutex> lock(self->streams_mutex_);
            current = self->ice_restart_index_;
            ZUV_RTC_LOG(Info, "current index:" << index << ",ice_restart_index_:" << current);
        }
        // With ice_restart_index_ at 3, the timer of restart 2 stops here, while the timer of
        // restart 3 goes on to check whether the callback is still waiting.
        if (index < current) return;
        const std::string message = "Timeout to " + operation;
        std::unique_lock<std::mutex> lock(self->callback_mutex_);
        if (!self->icerestart_success_callback_) return;
        if (self->failure_callback_)
            self->failure_callback_(std::make_unique<Exception>(kConferenceInvalidParam, message));
        lock.unlock();
        self->ResetCallbacks();
        self->OnStreamError(message);
    });
}

// ---- Ends ----

// The ends close the peer connection after releasing the stream lock: the close waits for the
// signaling thread every connection shares, and that thread may be in this channel's signaling
// change waiting for the same lock. The once-only flag is set under the lock, so a concurrent
// second call still finds the session ended.
void ConferencePeerConnectionChannel::Unpublish(const std::string& session_id, VoidCallback on_success,
                                                ExceptionCallback on_failure)
{
    std::unique_lock<std::mutex> lock(streams_mutex_);
    PCC_LOG(Info, "Unpublish", " session_id:" << session_id << ",is_unpublish_:" << (is_unpublish_ ? 1 : 0));
    // A repeated call returns without running either callback, so callers must not wait for a
    // result from it.
    if (is_unpublish_) {
        PCC_LOG(Error, "Unpublish", "Publication ID is unpublish.");
        return;
    }
    const std::string own = GetSessionId();
    // A wrong id must not use up the session's one unpublish.
    if (!session_id.empty() && session_id != own) {
        PCC_LOG(Error, "Unpublish", "Publication ID mismatch." << own);
        PostFailure(std::move(on_failure), "Invalid stream to be unpublished.");
        return;
    }
    is_unpublish_ = true;
    connected_ = false;
    // An empty id skips the comparison above and closes the connection without telling the server.
    // With own id "s1", "s1" sends the event, "s2" has already been refused, and "" only closes
    // locally.
    if (!session_id.empty())
        signaling_channel_->SendStreamEvent("unpublish", own, RunInEventQueue(std::move(on_success)),
                                            std::move(on_failure));
    lock.unlock();
    ClosePeerConnection();
    PCC_LOG(Info, "Unpublish", " success out.");
}

void ConferencePeerConnectionChannel::Unsubscribe(const std::string& session_id, VoidCallback on_success,
                                                  ExceptionCallback on_failure)
{
    std::unique_lock<std::mutex> lock(streams_mutex_);
    PCC_LOG(Info, "Unsubscribe", " session_id:" << session_id);
    if (is_unsubscribe_) {
        PCC_LOG(Error, "Unsubscribe", "Subscription ID is unsubscribe.");
        return;
    }
    const std::string own = GetSessionId();
    if (!session_id.empty() && session_id != own) {
        PCC_LOG(Error, "Unsubscribe", "Subscription ID mismatch stored id " << own);
        PostFailure(std::move(on_failure), "Invalid stream to be unsubscribed.");
        return;
    }
    bool subscribing = false;
    {
        // Taken while streams_mutex_ is held, which fixes the order as streams_mutex_ first and
        // callback_mutex_ second. Code that takes them the other way round could deadlock against
        // this call.
        std::lock_guard<std::mutex> callbacks(callback_mutex_);
        subscribing = static_cast<bool>(subscribe_success_callback_);
    }
    // Refused while setting up; the session keeps its one unsubscribe for later.
    if (subscribing) {
        PCC_LOG(Error, "Unsubscribe", "Subscription ID Subscribing.");
        PostFailure(std::move(on_failure), "Cannot unsubscribe a stream during subscribing.");
        return;
    }
    is_unsubscribe_ = true;
    connected_ = false;
    // As in Unpublish, the success callback is routed through the event queue, while the failure
    // callback is handed to the signaling channel as it is.
    if (!session_id.empty())
        signaling_channel_->SendStreamEvent("unsubscribe", own, RunInEventQueue(std::move(on_success)),
                                            std::move(on_failure));
    lock.unlock();
    ClosePeerConnection();
    PCC_LOG(Info, "Unsubscribe", " success out.");
}

// Call it without streams_mutex_, for the reason given above Unpublish. A channel that ends both a
// publication and a subscription comes through here twice, and remote audio is released even when
// there is no peer connection.
void ConferencePeerConnectionChannel::ClosePeerConnection()
{
    PCC_LOG(Info, "ClosePeerConnection", "Close peer connection. 0");
    if (peer_connection_) peer_connection_->Close();
    ReleaseRemoteAudio();
    PCC_LOG(Info, "ClosePeerConnection", "Close peer connection. 1");
}

// Wraps a callback so that it runs on the event queue and not on the thread that reports the
// server's reply. If the channel or its queue is gone by then, the callback is dropped.
ConferencePeerConnectionChannel::VoidCallback ConferencePeerConnectionChannel::RunInEventQueue(
    VoidCallback on_success)
{
    // Null stays null, so the receiver can still tell that no callback was given. It also lets the
    // destructor pass through here without needing a weak pointer.
    if (!on_success) return nullptr;
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    return [weak, on_success = std::move(on_success)] {
        if (auto self = weak.lock()) self->Post(on_success);
    };
}

// Lets go of the queue; from then on Post returns false and delayed tasks are dropped. A thread
// that has already fetched the pointer through EventQueue keeps the queue alive until it has
// finished posting.
void ConferencePeerConnectionChannel::ResetEventQueue()
{
    PCC_LOG(Info, "ResetEventQueue", " session id:" << GetSessionId());
    std::lock_guard<std::mutex> lock(session_mutex_);
    event_queue_.reset();
}

}  // namespace zuv::rtc::conference
