// Publishing, subscribing, single-connection stream changes, stream control and statistics.
#include <cstdio>
#include <set>

#include "ConferenceClient.h"
#include "ConferencePeerConnectionChannel.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/common_config/CommonConfig.h"

// Puts the channel's address in front, so the lines of several channels can be told apart in one
// log. It uses this, which is why the static method, the free helpers and the callbacks with a
// weak capture use ZUV_RTC_LOG directly.
#define PCC_LOG(sev, op, expr) ZUV_RTC_LOG(sev, this << " " << op << ": " << expr)

namespace zuv::rtc::conference {

using namespace zuv::webrtc;
using base::AudioSourceInfo;
using base::kConferenceInvalidParam;
using base::VideoSourceInfo;

namespace {

sio::message::ptr text(const std::string& value)
{
    return sio::string_message::create(value);
}

// Any kind other than a screen cast is named "mic". The same name goes into the publish request
// and into the offer's stream info, so the two agree.
std::string audioSourceName(AudioSourceInfo kind)
{
    return kind == AudioSourceInfo::kScreenCast ? "screen-cast" : "mic";
}

// A kind without a branch of its own is reported as "camera".
std::string videoSourceName(VideoSourceInfo kind)
{
    if (kind == VideoSourceInfo::kScreenCast) return "screen-cast";
    if (kind == VideoSourceInfo::kWhiteboard) return "whiteboard";
    return "camera";
}

template <typename T>
bool contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The asked video options against what the stream's publisher sends and the server offers.
bool SubscribeOptionsMatch(const base::VideoSubscriptionConstraints& o, const base::RemoteStream& stream)
{
    const auto published = stream.Settings().video;
    const auto capabilities = stream.Capabilities().video;
    // A rid names one published layer, so it settles the matter alone: with a match, frame rate,
    // keyframe interval and bitrate multiplier are not compared, and an unknown rid is refused
    // even if those would fit.
    if (!o.rid.empty()) {
        for (const auto& layer : published)
            if (layer.rid == o.rid) return true;
        return false;
    }
    // Zero means that the caller left the value open, which fits any stream. Asked for 15 with
    // offered rates of 10 and 30, this starts out false, and the loop below still turns it true if
    // a published layer runs at 15.
    bool frame_rate = o.frame_rate == 0 || contains(capabilities.frame_rates, o.frame_rate);
    bool keyframe =
        o.keyframe_interval == 0 || contains(capabilities.keyframe_intervals, o.keyframe_interval);
    // What the publisher already sends is acceptable even when the capabilities do not list it.
    // The two values are judged separately, so one layer may supply the frame rate and another the
    // keyframe interval.
    for (const auto& layer : published) {
        frame_rate = frame_rate || layer.frame_rate == o.frame_rate;
        keyframe = keyframe || layer.keyframe_interval == o.keyframe_interval;
    }
    // The multiplier is checked only against the capabilities; the published layers have no say in
    // it.
    const bool bitrate =
        o.bitrate_multiplier == 0 || contains(capabilities.bitrate_multipliers, o.bitrate_multiplier);
    return frame_rate && keyframe && bitrate;
}

// Builds the "media" part of a subscribe request. Audio and video are each either false or an
// object whose "from" names the stream, and options left at zero are omitted and not sent as zero.
sio::message::ptr SubscribeOptionsMessage(const base::RemoteStream& stream,
                                          const base::SubscribeOptions& options)
{
    auto media = sio::object_message::create();
    // A stream without audio and a caller who does not want it look the same to the server: a
    // plain false in place of the object.
    if (!stream.has_audio_ || options.audio.disabled) {
        media->get_map()["audio"] = sio::bool_message::create(false);
    } else {
        auto audio = sio::object_message::create();
        audio->get_map()["from"] = text(stream.Id());
        audio->get_map()["defaultMuteAudio"] = sio::bool_message::create(options.audio.default_mute_audio);
        media->get_map()["audio"] = audio;
    }
    const auto& o = options.video;
    if (!stream.has_video_ || o.disabled) {
        media->get_map()["video"] = sio::bool_message::create(false);
    } else {
        auto video = sio::object_message::create();
        auto parameters = sio::object_message::create();
        auto& p = parameters->get_map();
        // Both sides are needed. A request of 640 by 0 sends no resolution, just like 0 by 0.
        if (o.resolution.width != 0 && o.resolution.height != 0) {
            auto resolution = sio::object_message::create();
            resolution->get_map()["width"] =
                sio::int_message::create(static_cast<std::int64_t>(o.resolution.width));
            resolution->get_map()["height"] =
                sio::int_message::create(static_cast<std::int64_t>(o.resolution.height));
            p["resolution"] = resolution;
        }
        if (o.bitrate_multiplier != 0) {
            const std::string bitrate = ConferenceClient::BitrateMultiplierText(o.bitrate_multiplier);
            // The text "x1.0" is left out too, so the server sees no bitrate field, just as for a
            // multiplier of zero.
            if (bitrate != "x1.0") p["bitrate"] = text(bitrate);
        }
        if (o.keyframe_interval != 0)
            p["keyFrameInterval"] = sio::int_message::create(static_cast<std::int64_t>(o.keyframe_interval));
        if (o.frame_rate != 0)
            p["framerate"] = sio::int_message::create(static_cast<std::int64_t>(o.frame_rate));
        // Sent in every case, unlike the values above, so "parameters" is never an empty object.
        p["defaultMuteVideo"] = sio::bool_message::create(o.default_mute_video);
        video->get_map()["from"] = text(stream.Id());
        video->get_map()["parameters"] = parameters;
        // The rid belongs beside "parameters", not inside it. Subscribe has already matched it
        // against the published layers through SubscribeOptionsMatch.
        if (!o.rid.empty()) video->get_map()["simulcastRid"] = text(o.rid);
        media->get_map()["video"] = video;
    }
    auto message = sio::object_message::create();
    message->get_map()["media"] = media;
    return message;
}

// Describes a local stream for the publish request: its attributes as text and the source of each
// kind of media. The stream must have a media stream, which Publish verifies before it calls this.
sio::message::ptr PublishOptionsMessage(const base::LocalStream& stream)
{
    auto attributes = sio::object_message::create();
    for (const auto& [key, value] : stream.Attributes()) attributes->get_map()[key] = text(value);
    auto media = sio::object_message::create();
    const auto* media_stream = stream.MediaStream();
    const auto source = stream.Source();
    auto sourceOf = [](const std::string& name) {
        auto m = sio::object_message::create();
        m->get_map()["source"] = text(name);
        return m;
    };
    // The tracks decide, not the source setting: a stream whose source says camera but which has
    // no video track is announced with video false.
    if (media_stream->audioTracks().empty())
        media->get_map()["audio"] = sio::bool_message::create(false);
    else
        media->get_map()["audio"] = sourceOf(audioSourceName(source.audio));
    if (media_stream->videoTracks().empty())
        media->get_map()["video"] = sio::bool_message::create(false);
    else
        media->get_map()["video"] = sourceOf(videoSourceName(source.video));
    auto message = sio::object_message::create();
    message->get_map()["attributes"] = attributes;
    message->get_map()["media"] = media;
    return message;
}

// The server made a session for an attempt that was given up meanwhile (timed out, its channel
// gone): it is ended there, or the others would keep a stream that no one sends.
void endOrphanedSession(const std::weak_ptr<ConferenceSocketSignalingChannel>& signaling, const char* event,
                        const std::string& session_id)
{
    ZUV_RTC_LOG(Error, "weak_this null, session_id: " << session_id);
    // Without an id there is no session that the server could be asked to end.
    if (session_id.empty()) return;
    // Signaling is held weakly as well, so nothing is sent once it is gone. No callbacks are
    // passed because the caller of the original request has no channel left to hear through.
    if (auto channel = signaling.lock()) channel->SendStreamEvent(event, session_id, nullptr, nullptr);
}

}  // namespace

// Occupies an index with an inactive audio transceiver that carries no media. On a new channel it
// takes index 0, so the first real stream starts at 1 and no subscribed stream gets the label "0",
// which the removal code treats specially. The caller holds streams_mutex_.
void ConferencePeerConnectionChannel::AddPlaceholderTransceiver()
{
    PCC_LOG(Info, "AddPlaceholderTransceiver", " is single pc mode.");
    RtpTransceiverInit init;
    init.direction = TransceiverDirection::Inactive;
    init.streamIds = {"0 kInactive-transport"};
    AddTransceiver(MediaKind::Audio, init);
    // The placeholder has to be counted like any other transceiver; otherwise the mids handed out
    // afterwards would be one behind the transceivers really added.
    ++transceiver_index_;
}

bool ConferencePeerConnectionChannel::HasNoLiveTrack(const MediaStream* stream)
{
    if (!stream) {
        ZUV_RTC_LOG(Error, "Check failed: stream");
        std::abort();
    }
    // One live track of either kind is enough. With no tracks both loops are skipped and the
    // result is true, so Publish refuses an empty stream with the same message as an ended one.
    for (const auto& track : stream->audioTracks())
        if (track->state() == TrackState::Live) return false;
    for (const auto& track : stream->videoTracks())
        if (track->state() == TrackState::Live) return false;
    return true;
}

// ---- Publishing ----

void ConferencePeerConnectionChannel::Publish(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                                              const std::vector<base::PublishOptions>& options,
                                              TextCallback on_success, ExceptionCallback on_failure)
{
    PCC_LOG(Info, "Publish", "Publish");
    // Held until the method returns. on_ack locks the same non-recursive mutex, so the
    // acknowledgement has to run on another thread or after this call has ended.
    std::lock_guard<std::mutex> lock(streams_mutex_);
    auto first = streams.empty() ? nullptr : streams.front();
    // Marks the channel as a publication for SendStreamControlMessage and GetConnectionStats,
    // which look at this pointer.
    published_stream_ = first;
    // The order matters: first is dereferenced only after the first check has passed.
    // CheckNullPointer has posted the failure by then, so returning is all that is left to do.
    if (!CheckNullPointer(first.get(), on_failure) || !CheckNullPointer(first->MediaStream(), on_failure)) {
        PCC_LOG(Info, "Publish", "Local stream cannot be nullptr.");
        return;
    }
    // Tested before any callback is stored or message sent, so a refused stream leaves no session
    // on the server and no time-out running.
    if (HasNoLiveTrack(first->MediaStream())) {
        PostFailure(on_failure, "Cannot publish ended stream.");
        OnStreamError("Cannot publish ended stream.");
        return;
    }
    {
        // The stored callbacks serve outcomes that arrive after the request, such as a time-out.
        // on_failure is copied, not moved, because both lambdas below need it too.
        std::lock_guard<std::mutex> callbacks(callback_mutex_);
        publish_success_callback_ = std::move(on_success);
        failure_callback_ = on_failure;
    }
    const std::string label = first->MediaStream()->id();
    // A weak reference keeps a request still waiting for its answer from holding a channel that
    // its owner has dropped.
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    // Captured separately because on_ack needs signaling exactly when the channel, and with it the
    // member, is gone.
    std::weak_ptr<ConferenceSocketSignalingChannel> signaling = signaling_channel_;
    // streams and options are captured by value: the transceivers are made only when the
    // acknowledgement arrives, and the shared pointers keep the streams alive until then.
    auto on_ack = [weak, signaling, streams, options, label, on_failure](const std::string& session_id) {
        auto self = weak.lock();
        if (!self) return endOrphanedSession(signaling, "unpublish", session_id);
        ZUV_RTC_LOG(Info, self.get() << " publish " << label << " success, session id:" << session_id);
        // A unique_lock, since the failure path below gives the mutex up early.
        std::unique_lock<std::mutex> lock(self->streams_mutex_);
        // Has to come before AddPublishTransceiver, or a real track would take the index meant for
        // the placeholder.
        if (self->enable_single_pc_) self->AddPlaceholderTransceiver();
        // Set before the offer is started, so that everything sent from here on can name the
        // session.
        self->SetSessionId(session_id);
        std::vector<OfferStreamInfo> infos;
        if (self->AddPublishTransceiver(streams, options, infos, on_failure) < 0) {
            ZUV_RTC_LOG(Error, " AddPublishTransceiver failed.");
            lock.unlock();
            // The failure went out; the time-out must not report the same publish again.
            self->ResetCallbacks();
            return;
        }
        OfferInfo info;
        // The first offer of a session is of kind "new"; AddPublishStream and RemovePublishStream
        // use "add" and "remove" on a connection that already exists.
        info.kind = "new";
        info.operation = "publish";
        info.stream_infos = std::move(infos);
        self->CreateOffer(info);
    };
    auto on_error = [weak, label, on_failure](std::unique_ptr<Exception> e) {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Error, "weak_this null, stream_id: " << label);
            return;
        }
        // The text is copied out first, because the exception is moved into on_failure below and
        // is still needed for OnStreamError.
        const std::string message = e ? e->Message() : std::string();
        ZUV_RTC_LOG(Info, self.get() << " publish " << label << " failed, err:" << message);
        if (on_failure) on_failure(std::move(e));
        // Clears the stored copy of the callback that was just called, so the time-out armed at
        // the end of Publish finds nothing to report.
        self->ResetCallbacks();
        self->OnStreamError(message);
    };
    // The message describes the first stream only; the others join through the stream infos of the
    // offer. A publish passes its label and leaves the remote stream id empty, and Subscribe does
    // the reverse.
    signaling_channel_->SendPublishOrSubscribe(PublishOptionsMessage(*first), label, "", on_ack, on_error);
    // Ends the wait if the server never answers, so the caller gets an outcome in that case too.
    PostTimeout(Completion::kPublish, first->Id());
}

// Registers each stream, adds a send-only transceiver per track and appends one info per stream.
// Null streams and streams without media are skipped. For example, with the counter at 1, a stream
// with one audio and one video track gets audio_mid 1 and video_mid 2 and leaves the counter at 3.
// The caller holds streams_mutex_.
int ConferencePeerConnectionChannel::AddPublishTransceiver(
    const std::vector<std::shared_ptr<base::LocalStream>>& streams,
    const std::vector<base::PublishOptions>& options, std::vector<OfferStreamInfo>& stream_infos,
    ExceptionCallback on_failure)
{
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& stream = streams[i];
        if (!stream || !stream->MediaStream()) continue;
        const auto media_stream = stream->SharedMediaStream();
        // This id is the key in published_local_streams_ and the stream id in the offer, so later
        // removals and mute calls must use it.
        const std::string label = media_stream->id();
        PCC_LOG(Info, "AddPublishTransceiver", " local_stream_id:" << label);
        if (published_local_streams_.count(label)) {
            PostFailure(on_failure, "The stream is already added.");
            return -1;
        }
        published_local_streams_[label] = stream;
        OfferStreamInfo info;
        info.stream_id = label;
        info.audio_device_id = stream->audio_device_id();
        info.video_device_id = stream->video_device_id();
        const auto source = stream->Source();
        for (const auto& track : media_stream->audioTracks()) {
            info.audio_num += 1;
            // Takes the index of the transceiver added at the end of this loop body. Counter and
            // AddTransceiver calls must stay in step, with audio before video, or the offer would
            // name the wrong media section.
            info.audio_mid = transceiver_index_++;
            info.audio_source = audioSourceName(source.audio);
            // options may be shorter than streams. A stream without an entry of its own keeps its
            // current mute state and the info's default.
            if (i < options.size()) {
                info.default_mute_audio = options[i].default_mute_audio;
                stream->SetAudioMuted(options[i].default_mute_audio);
            }
            PCC_LOG(Info, "AddPublishTransceiver",
                    " audio track."
                        << " local_stream_id:" << label << ", track->id():" << track->id());
            // emplace does not overwrite: a track id that is already known stays mapped to its
            // earlier stream.
            track_stream_ids_.emplace(track->id(), label);
            RtpTransceiverInit init;
            init.direction = TransceiverDirection::SendOnly;
            // Audio and video tracks of one stream carry the same stream id, which is how WebRTC
            // groups them into one media stream at the receiver.
            init.streamIds = {label};
            AddTransceiver(track, init);
        }
        for (const auto& track : media_stream->videoTracks()) {
            info.video_num += 1;
            info.video_mid = transceiver_index_++;
            info.video_source = videoSourceName(source.video);
            PCC_LOG(Info, "AddPublishTransceiver",
                    " video track."
                        << " local_stream_id:" << label << ", track->id():" << track->id());
            track_stream_ids_.emplace(track->id(), label);
            RtpTransceiverInit init;
            init.direction = TransceiverDirection::SendOnly;
            init.streamIds = {label};
            if (i < options.size()) {
                // Only the first video entry is used, and each of its encodings becomes one send
                // layer. Without an entry sendEncodings stays empty.
                if (!options[i].video.empty()) {
                    for (const auto& e : options[i].video.front().rtp_encoding_parameters) {
                        zuv::webrtc::RtpEncodingParameters encoding;
                        encoding.rid = e.rid;
                        // Zero means that no limit was given, so the field is left unset and not
                        // turned into a limit of zero. Frame rate and scale factor below follow
                        // the same idea.
                        if (e.max_bitrate_bps != 0) encoding.maxBitrateBps = e.max_bitrate_bps;
                        if (e.max_framerate != 0)
                            encoding.maxFramerate = static_cast<double>(e.max_framerate);
                        if (e.scale_resolution_down_by > 0)
                            encoding.scaleResolutionDownBy = e.scale_resolution_down_by;
                        encoding.active = e.active;
                        init.sendEncodings.push_back(encoding);
                    }
                }
                info.default_mute_video = options[i].default_mute_video;
                stream->SetVideoMuted(options[i].default_mute_video);
            }
            // The Detailed hint asks WebRTC to favour sharpness over smooth motion, which suits
            // text on screens and whiteboards. A camera gets it only when CommonConfig prefers
            // sharpness.
            if (source.video == VideoSourceInfo::kScreenCast ||
                source.video == VideoSourceInfo::kWhiteboard ||
                (source.video == VideoSourceInfo::kCamera &&
                 zuv::rtc::CommonConfig::GetInstance()->local_camera_sharpness_prefered()))
                track->setContentHint(VideoTrack::ContentHint::Detailed);
            AddTransceiver(track, init);
        }
        // Appended after both loops, when the track counts and mids are final.
        stream_infos.push_back(info);
    }
    return 0;
}

// ---- Subscribing ----

void ConferencePeerConnectionChannel::Subscribe(
    const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
    const std::vector<base::SubscribeOptions>& options, TextCallback on_success, ExceptionCallback on_failure)
{
    std::lock_guard<std::mutex> lock(streams_mutex_);
    PCC_LOG(Info, "Subscribe", "Subscribe");
    auto first = streams.empty() ? nullptr : streams.front();
    if (!CheckNullPointer(first.get(), on_failure)) {
        PCC_LOG(Error, "Subscribe", "Remote stream cannot be nullptr.");
        return;
    }
    // A missing options list means default options, so callers may pass only the streams.
    const base::SubscribeOptions first_options = options.empty() ? base::SubscribeOptions{} : options.front();
    // Refused before any transceiver is added, so a mismatch leaves the connection as it was.
    if (!SubscribeOptionsMatch(first_options.video, *first)) {
        PCC_LOG(Error, "Subscribe", "Subscribe option mismatch with stream subcription capabilities.");
        PostFailure(on_failure, "Unsupported subscribe option.");
        OnStreamError("Unsupported subscribe option.");
        return;
    }
    // One outcome per call: a stream already on this session refuses the whole request.
    std::set<std::string> ids;
    for (const auto& stream : streams) {
        // insert reports false for an id seen earlier in this list, so naming a stream twice is
        // refused just like naming one already subscribed. Null entries pass this test and are
        // skipped by AddSubscribeTransceiver.
        if (stream && (subscribed_remote_streams_.count(stream->Id()) || !ids.insert(stream->Id()).second)) {
            PCC_LOG(Info, "Subscribe", "The stream is already added.");
            PostFailure(on_failure, "The stream is already added.");
            return;
        }
    }
    // Set only after the refusals above, so a rejected call does not turn the channel into a
    // subscription.
    subscribed_stream_ = first;
    auto message = SubscribeOptionsMessage(*first, first_options);
    // The counter test keeps the placeholder to one per channel: after it, or after any stream,
    // the index is no longer 0.
    if (enable_single_pc_ && transceiver_index_ == 0) AddPlaceholderTransceiver();
    std::vector<OfferStreamInfo> infos;
    // Unlike Publish, this adds the transceivers before the server has answered, under the lock
    // already held. on_ack therefore needs only the finished infos, and neither the lock nor the
    // streams.
    AddSubscribeTransceiver(streams, options, infos, on_failure);
    {
        std::lock_guard<std::mutex> callbacks(callback_mutex_);
        subscribe_success_callback_ = std::move(on_success);
        failure_callback_ = on_failure;
    }
    const std::string stream_id = first->Id();
    std::weak_ptr<ConferencePeerConnectionChannel> weak = weak_from_this();
    std::weak_ptr<ConferenceSocketSignalingChannel> signaling = signaling_channel_;
    auto on_ack = [weak, signaling, infos, stream_id](const std::string& session_id) {
        auto self = weak.lock();
        // The acknowledgement came too late for this channel, so the new session is ended with the
        // event that fits a subscription.
        if (!self) return endOrphanedSession(signaling, "unsubscribe", session_id);
        ZUV_RTC_LOG(Info, self.get() << " subscribe " << stream_id << " success, session id:" << session_id);
        // As for publishing, the id must be in place before the offer is started.
        self->SetSessionId(session_id);
        OfferInfo info;
        info.kind = "new";
        info.operation = "subscribe";
        info.stream_infos = infos;
        self->CreateOffer(info);
    };
    auto on_error = [weak, stream_id, on_failure](std::unique_ptr<Exception> e) {
        auto self = weak.lock();
        if (!self) {
            ZUV_RTC_LOG(Error, "weak_this null, stream_id: " << stream_id);
            return;
        }
        const std::string message = e ? e->Message() : std::string();
        ZUV_RTC_LOG(Info, self.get() << " subscribe " << stream_id << " failed, err:" << message);
        if (on_failure) on_failure(std::move(e));
        self->ResetCallbacks();
        self->OnStreamError(message);
    };
    signaling_channel_->SendPublishOrSubscribe(message, "", stream_id, on_ack, on_error);
    // Armed once the request is out; on_error clears the callbacks, so a refusal is not followed
    // by a time-out report.
    PostTimeout(Completion::kSubscribe, stream_id);
}

// Adds a receive-only transceiver for each wanted kind of media and records the stream. With the
// counter at 1, a stream with audio and video gets label "1", audio_mid 1 and video_mid 2, and the
// next stream gets label "3". The caller holds streams_mutex_.
int ConferencePeerConnectionChannel::AddSubscribeTransceiver(
    const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
    const std::vector<base::SubscribeOptions>& options, std::vector<OfferStreamInfo>& stream_infos,
    ExceptionCallback on_failure)
{
    PCC_LOG(Info, "AddSubscribeTransceiver", "AddSubscribeTransceiver");
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& stream = streams[i];
        if (!stream) continue;
        // A stream beyond the end of options is subscribed with default options.
        const base::SubscribeOptions option = i < options.size() ? options[i] : base::SubscribeOptions{};
        const std::string id = stream->Id();
        PCC_LOG(Info, "AddSubscribeTransceiver", " remote_stream_id:" << id);
        // Subscribe has ruled this out beforehand, so the branch serves AddSubscribeStream: the
        // duplicate is reported and the other streams go on.
        if (subscribed_remote_streams_.count(id)) {
            PostFailure(on_failure, "The stream is already added.");
            PCC_LOG(Info, "AddSubscribeTransceiver", "The stream is already added.");
            continue;
        }
        // Read before the counter moves, so the label is the index of the stream's first
        // transceiver. "0" thus marks the stream that owns the first transceiver of the
        // connection, and both removal paths depend on that.
        stream->transceiver_label = std::to_string(transceiver_index_);
        OfferStreamInfo info;
        info.stream_id = id;
        const auto source = stream->Source();
        if (stream->has_audio_ && !option.audio.disabled) {
            info.default_mute_audio = option.audio.default_mute_audio;
            info.audio_num = 1;
            info.audio_mid = transceiver_index_++;
            info.audio_source = audioSourceName(source.audio);
            RtpTransceiverInit init;
            init.direction = TransceiverDirection::RecvOnly;
            // RemoveSubscribeStream and ClearRemovedSubscribeStreamLocked rebuild this name to
            // remove the transceiver, so the suffixes here and there have to change together.
            init.streamIds = {id + "-audio"};
            AddTransceiver(MediaKind::Audio, init);
        }
        if (stream->has_video_ && !option.video.disabled) {
            info.default_mute_video = option.video.default_mute_video;
            info.video_num = 1;
            info.video_mid = transceiver_index_++;
            info.width = static_cast<std::int64_t>(option.video.resolution.width);
            info.height = static_cast<std::int64_t>(option.video.resolution.height);
            info.video_source = videoSourceName(source.video);
            RtpTransceiverInit init;
            init.direction = TransceiverDirection::RecvOnly;
            init.streamIds = {id + "-video"};
            AddTransceiver(MediaKind::Video, init);
        }
        stream_infos.push_back(info);
        // Recorded even if both kinds were disabled and no transceiver was added, so that a second
        // request for the stream is still recognised.
        subscribed_remote_streams_[id] = stream;
    }
    return 0;
}

// ---- Single-connection mode ----

void ConferencePeerConnectionChannel::FlushRemovedStreams(bool publish)
{
    // Retries the removals that had to wait for stable signaling. The ids are swapped out under
    // the lock and handled after its release, because the ClearRemoved methods lock the same
    // mutex. Should signaling become unstable in between, those methods queue an id whose
    // transceivers still have to go once more.
    std::vector<std::string> ids;
    {
        std::lock_guard<std::mutex> lock(streams_mutex_);
        auto& pending = publish ? removed_publish_stream_ids_ : removed_subscribe_stream_ids_;
        if (pending.empty() || !IsStable()) return;
        ids.swap(pending);
    }
    for (const auto& id : ids) publish ? ClearRemovedPublishStream(id) : ClearRemovedSubscribeStream(id);
}

void ConferencePeerConnectionChannel::RemoveTransceiver(const std::string& id)
{
    PCC_LOG(Info, "RemoveTransceiver", "id:" << id);
    if (peer_connection_) peer_connection_->RemoveTransceiver(id);
}

void ConferencePeerConnectionChannel::AddPublishStream(
    const std::vector<std::shared_ptr<base::LocalStream>>& streams,
    const std::vector<base::PublishOptions>& options, TextCallback on_success, ExceptionCallback on_failure)
{
    // Has to run before the lock below, since it takes the same mutex. It also has to precede the
    // add: a stream whose removal is still waiting sits in the map and would be refused as already
    // added.
    FlushRemovedStreams(true);
    std::lock_guard<std::mutex> lock(streams_mutex_);
    {
        std::lock_guard<std::mutex> callbacks(callback_mutex_);
        // The add finishes through a renegotiation, so its success goes into this slot and
        // publish_success_callback_ is left alone.
        icerestart_success_callback_ = std::move(on_success);
        failure_callback_ = on_failure;
    }
    // Gives this operation a new number before the renegotiation starts; the time-out below is
    // armed with it.
    ++ice_restart_index_;
    std::vector<OfferStreamInfo> infos;
    if (AddPublishTransceiver(streams, options, infos, on_failure) < 0) {
        PCC_LOG(Error, "AddPublishStream", " AddPublishTransceiver failed.");
        // The failure went out; a later renegotiation must not report success for this call.
        ResetCallbacks();
        return;
    }
    OfferInfo info;
    // An "add" offer lists just the streams of this call, not those already on the connection.
    info.kind = "add";
    info.operation = "publish";
    info.stream_infos = std::move(infos);
    IceRestart(info);
    StartOperationTimeout("AddPublishStream", ice_restart_index_);
}

void ConferencePeerConnectionChannel::AddSubscribeStream(
    const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
    const std::vector<base::SubscribeOptions>& options, TextCallback on_success, ExceptionCallback on_failure)
{
    // Done first and without the lock, for the same reasons as in AddPublishStream.
    FlushRemovedStreams(false);
    std::lock_guard<std::mutex> lock(streams_mutex_);
    {
        std::lock_guard<std::mutex> callbacks(callback_mutex_);
        icerestart_success_callback_ = std::move(on_success);
        failure_callback_ = on_failure;
    }
    // The counter is shared with the publish operations, so numbers are unique across both
    // directions of one channel.
    ++ice_restart_index_;
    std::vector<OfferStreamInfo> infos;
    AddSubscribeTransceiver(streams, options, infos, on_failure);
    OfferInfo info;
    info.kind = "add";
    info.operation = "subscribe";
    info.stream_infos = std::move(infos);
    IceRestart(info);
    StartOperationTimeout("AddSubscribeStream", ice_restart_index_);
}

void ConferencePeerConnectionChannel::RemovePublishStream(const std::vector<std::string>& stream_ids,
                                                          TextCallback on_success,
                                                          ExceptionCallback on_failure)
{
    // Works off older removals first; it locks streams_mutex_ itself, so it must stay above the
    // lock.
    FlushRemovedStreams(true);
    std::lock_guard<std::mutex> lock(streams_mutex_);
    int removed = 0;
    for (const auto& id : stream_ids) {
        PCC_LOG(Info, "RemovePublishStream", "id:" << id);
        auto it = published_local_streams_.find(id);
        if (it == published_local_streams_.end()) {
            PCC_LOG(Error, "RemovePublishStream", "The stream can not be found.id: " << id);
            // An unknown id does not fail the call: the remaining ids are still removed, and only
            // the count below decides whether an offer is needed.
            continue;
        }
        if (!it->second) {
            PCC_LOG(Error, "RemovePublishStream", "stream is nullptr," << id);
            continue;
        }
        // The transceivers are looked up by track id, so the tracks have to be read before erase
        // drops the map's reference to the stream.
        if (auto* media = it->second->MediaStream()) {
            for (const auto& track : media->audioTracks()) RemoveTransceiver(track->id());
            for (const auto& track : media->videoTracks()) RemoveTransceiver(track->id());
        }
        ++removed;
        published_local_streams_.erase(it);
    }
    // With nothing removed there is nothing to renegotiate. Success is reported at once, and the
    // callbacks stored by an earlier operation are not replaced.
    if (removed == 0) {
        if (on_success) on_success("all streams have been removed");
        return;
    }
    PCC_LOG(Info, "RemovePublishStream", "streams left:" << published_local_streams_.size());
    {
        std::lock_guard<std::mutex> callbacks(callback_mutex_);
        icerestart_success_callback_ = std::move(on_success);
        failure_callback_ = std::move(on_failure);
    }
    ++ice_restart_index_;
    OfferInfo info;
    // The transceivers are already gone at this point, so the offer only has to tell the server of
    // a finished change.
    info.kind = "remove";
    info.operation = "publish";
    IceRestart(info);
    StartOperationTimeout("RemovePublishStream", ice_restart_index_);
}

void ConferencePeerConnectionChannel::RemoveSubscribeStream(const std::vector<std::string>& stream_ids,
                                                            TextCallback on_success,
                                                            ExceptionCallback on_failure)
{
    // Same order as in RemovePublishStream: older removals first, then the lock.
    FlushRemovedStreams(false);
    std::lock_guard<std::mutex> lock(streams_mutex_);
    int removed = 0;
    for (const auto& id : stream_ids) {
        PCC_LOG(Info, "RemoveSubscribeStream", "id:" << id);
        auto it = subscribed_remote_streams_.find(id);
        if (it == subscribed_remote_streams_.end()) {
            PCC_LOG(Error, "RemoveSubscribeStream", "The stream can not be found.id:" << id);
            continue;
        }
        if (!it->second) {
            PCC_LOG(Error, "RemoveSubscribeStream", "stream is nullptr," << id);
            continue;
        }
        // Counted before the label is examined, so removing the first stream also leads to an
        // offer although its transceivers stay.
        ++removed;
        // The stream labelled "0" owns the connection's first transceiver, which is kept as the
        // reference; only the map entry goes. In single-connection mode the placeholder normally
        // holds index 0, so this concerns channels without one.
        if (it->second->transceiver_label == "0") {
            PCC_LOG(Info, "RemoveSubscribeStream",
                    " it's first subscribed stream,don't remove reference transceiver.");
        } else {
            if (it->second->has_audio_) RemoveTransceiver(id + "-audio");
            if (it->second->has_video_) RemoveTransceiver(id + "-video");
        }
        subscribed_remote_streams_.erase(it);
    }
    if (removed == 0) {
        if (on_success) on_success("all streams have been removed");
        return;
    }
    {
        std::lock_guard<std::mutex> callbacks(callback_mutex_);
        icerestart_success_callback_ = std::move(on_success);
        failure_callback_ = std::move(on_failure);
    }
    ++ice_restart_index_;
    OfferInfo info;
    info.kind = "remove";
    info.operation = "subscribe";
    // Runs after the erases, so it lists what remains: with A and B subscribed and A removed, the
    // offer names only B. A null entry is listed with counts of 0.
    for (const auto& [id, stream] : subscribed_remote_streams_) {
        OfferStreamInfo entry;
        entry.stream_id = id;
        entry.audio_num = stream && stream->has_audio_ ? 1 : 0;
        entry.video_num = stream && stream->has_video_ ? 1 : 0;
        info.stream_infos.push_back(entry);
    }
    IceRestart(info);
    StartOperationTimeout("RemoveSubscribeStream", ice_restart_index_);
}

void ConferencePeerConnectionChannel::ClearRemovedSubscribeStream(const std::string& stream_id)
{
    std::lock_guard<std::mutex> lock(streams_mutex_);
    ClearRemovedSubscribeStreamLocked(stream_id);
}

// Expects streams_mutex_ to be held. It changes only local state and starts no renegotiation,
// which sets it apart from RemoveSubscribeStream.
void ConferencePeerConnectionChannel::ClearRemovedSubscribeStreamLocked(const std::string& stream_id)
{
    auto it = subscribed_remote_streams_.find(stream_id);
    if (it == subscribed_remote_streams_.end()) {
        PCC_LOG(Warning, "ClearRemovedSubscribeStream", " can not find stream:" << stream_id);
        return;
    }
    if (!it->second) {
        PCC_LOG(Error, "ClearRemovedSubscribeStream", "stream is nullptr," << stream_id);
        return;
    }
    // Tested before the signaling state because no transceiver is touched here, so the entry can
    // go at any time.
    if (it->second->transceiver_label == "0") {
        PCC_LOG(Info, "ClearRemovedSubscribeStream",
                " it's first subscribed stream,don't remove reference transceiver.");
        subscribed_remote_streams_.erase(it);
        return;
    }
    // The map entry stays while the id waits, since the retry needs it to learn which transceivers
    // exist. An id queued twice does no harm: the second attempt finds no entry and ends with the
    // warning above.
    if (!IsStable()) {
        PCC_LOG(Warning, "ClearRemovedSubscribeStream",
                "signaling_state_ is not kStable now:" << signaling_state_);
        removed_subscribe_stream_ids_.push_back(stream_id);
        return;
    }
    if (it->second->has_audio_) RemoveTransceiver(stream_id + "-audio");
    if (it->second->has_video_) RemoveTransceiver(stream_id + "-video");
    subscribed_remote_streams_.erase(it);
}

void ConferencePeerConnectionChannel::ClearRemovedPublishStream(const std::string& stream_id)
{
    std::lock_guard<std::mutex> lock(streams_mutex_);
    ClearRemovedPublishStreamLocked(stream_id);
}

// Expects streams_mutex_ to be held. It takes the same steps as the subscribe variant, but has no
// exception for a first stream and finds its transceivers by track id.
void ConferencePeerConnectionChannel::ClearRemovedPublishStreamLocked(const std::string& stream_id)
{
    auto it = published_local_streams_.find(stream_id);
    if (it == published_local_streams_.end()) {
        PCC_LOG(Warning, "ClearRemovedPublishStream", " can not find stream:" << stream_id);
        return;
    }
    // Transceivers are left alone during an open negotiation. The entry stays in the map, so until
    // the retry the label still counts as published.
    if (!IsStable()) {
        PCC_LOG(Warning, "ClearRemovedPublishStream",
                "signaling_state_ is not kStable now:" << signaling_state_);
        removed_publish_stream_ids_.push_back(stream_id);
        return;
    }
    if (!it->second) {
        PCC_LOG(Error, "ClearRemovedPublishStream", "stream is nullptr," << stream_id);
        return;
    }
    if (auto* media = it->second->MediaStream()) {
        for (const auto& track : media->audioTracks()) RemoveTransceiver(track->id());
        for (const auto& track : media->videoTracks()) RemoveTransceiver(track->id());
    }
    // Erased last, because media points into the stream that this entry may be the last to hold.
    published_local_streams_.erase(it);
}

// ---- Stream control, mute state and statistics ----

void ConferencePeerConnectionChannel::UpdateSubscribeInfo(const std::string& track_id, std::int64_t width,
                                                          std::int64_t height, TextCallback on_success,
                                                          ExceptionCallback on_failure)
{
    auto parameters = sio::object_message::create();
    auto& p = parameters->get_map();
    // A resolution goes out only when both sides are given; 1280 by 0 sends the other fields
    // without it.
    if (width != 0 && height != 0) {
        auto resolution = sio::object_message::create();
        resolution->get_map()["width"] = sio::int_message::create(width);
        resolution->get_map()["height"] = sio::int_message::create(height);
        p["resolution"] = resolution;
    }
    // The session and track ids tell the server which subscription to change. The update travels
    // over signaling alone, with no new offer.
    p["subSessionId"] = text(GetSessionId());
    p["trackId"] = text(track_id);
    p["isUpdateSubscribeInfo"] = sio::bool_message::create(true);
    auto video = sio::object_message::create();
    video->get_map()["parameters"] = parameters;
    auto media = sio::object_message::create();
    media->get_map()["video"] = video;
    auto body = sio::object_message::create();
    body->get_map()["media"] = media;
    // The callbacks go along with the message and not into the stored slots, so an update does not
    // disturb a publish or renegotiation still under way.
    signaling_channel_->SendUpdateSubscribeInfo(body, std::move(on_success), std::move(on_failure));
}

// Routes a play or pause request by the direction of the channel. If both stream pointers are set,
// the publication is the one addressed.
void ConferencePeerConnectionChannel::SendStreamControlMessage(
    const std::string& track_id, const std::string& in_action, const std::string& out_action,
    const std::string& operation, VoidCallback on_success, ExceptionCallback on_failure)
{
    PCC_LOG(
        Info, "SendStreamControlMessage",
        "track:" << track_id << ",in:" << in_action << ",out:" << out_action << ",operation:" << operation);
    if (published_stream_) {
        signaling_channel_->SendStreamControlMessage(GetSessionId(), track_id, out_action, operation,
                                                     std::move(on_success), std::move(on_failure));
    } else if (subscribed_stream_) {
        signaling_channel_->SendSubscriptionControlMessage(GetSessionId(), track_id, in_action, operation,
                                                           std::move(on_success), std::move(on_failure));
    } else {
        // Nothing to control: the caller still hears how the request ended.
        PostFailure(std::move(on_failure), "No stream associated with the session");
    }
}

// Generates the play and pause methods, which differ only in the two words they send. The action
// is passed for both directions because SendStreamControlMessage picks the one it needs.
#define ZUV_PCC_CONTROL(name, action, operation)                                                     \
    void ConferencePeerConnectionChannel::name(const std::string& track_id, VoidCallback on_success, \
                                               ExceptionCallback on_failure)                         \
    {                                                                                                \
        SendStreamControlMessage(track_id, action, action, operation, std::move(on_success),         \
                                 std::move(on_failure));                                             \
    }
// On a subscribing channel, PlayAudioVideo sends a subscription control message with action "av"
// and operation "play"; on a publishing one the same words go out as a stream control message.
ZUV_PCC_CONTROL(PlayAudioVideo, "av", "play")
ZUV_PCC_CONTROL(PauseAudioVideo, "av", "pause")
ZUV_PCC_CONTROL(PlayAudio, "audio", "play")
ZUV_PCC_CONTROL(PauseAudio, "audio", "pause")
ZUV_PCC_CONTROL(PlayVideo, "video", "play")
ZUV_PCC_CONTROL(PauseVideo, "video", "pause")
#undef ZUV_PCC_CONTROL

namespace {

// Shared lookup behind the four mute queries. read runs with the mutex held, so it must not call
// anything that locks streams_mutex_. The subscribed flag affects only the log level.
template <typename Map, typename Read>
bool mutedFlag(std::mutex& mutex, const Map& map, const std::string& id, bool subscribed, Read read)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = map.find(id);
    if (it == map.end()) {
        if (subscribed)
            ZUV_RTC_LOG(Error, "can not find stream of " << id);
        else
            ZUV_RTC_LOG(Warning, "can not find stream of " << id);
        // An unknown stream counts as muted, so callers do not expect media from it; a null entry
        // is treated alike.
        return true;
    }
    if (!it->second) return true;
    const bool result = read(*it->second);
    ZUV_RTC_LOG(Info, "stream_id:" << id << ",result:" << result);
    return result;
}

}  // namespace

// Takes the remote stream's Id(), the key under which AddSubscribeTransceiver stored it.
bool ConferencePeerConnectionChannel::IsSubcribedStreamVideoMuted(const std::string& stream_id)
{
    return mutedFlag(streams_mutex_, subscribed_remote_streams_, stream_id, true,
                     [](const base::Stream& s) { return s.VideoMuted(); });
}

bool ConferencePeerConnectionChannel::IsSubcribedStreamAudioMuted(const std::string& stream_id)
{
    return mutedFlag(streams_mutex_, subscribed_remote_streams_, stream_id, true,
                     [](const base::Stream& s) { return s.AudioMuted(); });
}

// Takes the media stream's id, the key under which AddPublishTransceiver stored the stream.
bool ConferencePeerConnectionChannel::IsPublishedStreamVideoMuted(const std::string& stream_id)
{
    return mutedFlag(streams_mutex_, published_local_streams_, stream_id, false,
                     [](const base::Stream& s) { return s.VideoMuted(); });
}

bool ConferencePeerConnectionChannel::IsPublishedStreamAudioMuted(const std::string& stream_id)
{
    return mutedFlag(streams_mutex_, published_local_streams_, stream_id, false,
                     [](const base::Stream& s) { return s.AudioMuted(); });
}

// Records the state on the local stream, where IsPublishedStreamVideoMuted reads it back. This
// method itself sends nothing to the server; PauseVideo and PlayVideo do that.
void ConferencePeerConnectionChannel::SetPublishedStreamVideoMuted(const std::string& stream_id, bool muted)
{
    std::lock_guard<std::mutex> lock(streams_mutex_);
    auto it = published_local_streams_.find(stream_id);
    if (it == published_local_streams_.end()) {
        PCC_LOG(Warning, "SetPublishedStreamVideoMuted", "can not find stream of " << stream_id);
        return;
    }
    // A null entry is skipped silently, as there is no stream to hold the state.
    if (!it->second) return;
    it->second->SetVideoMuted(muted);
    PCC_LOG(Info, "SetPublishedStreamVideoMuted", "stream_id:" << stream_id << ",mute:" << muted);
}

// The audio counterpart keeps a state of its own, so muting sound leaves the video state as it
// was.
void ConferencePeerConnectionChannel::SetPublishedStreamAudioMuted(const std::string& stream_id, bool muted)
{
    std::lock_guard<std::mutex> lock(streams_mutex_);
    auto it = published_local_streams_.find(stream_id);
    if (it == published_local_streams_.end()) {
        PCC_LOG(Warning, "SetPublishedStreamAudioMuted", "can not find stream of " << stream_id);
        return;
    }
    if (!it->second) return;
    it->second->SetAudioMuted(muted);
    PCC_LOG(Info, "SetPublishedStreamAudioMuted", "stream_id:" << stream_id << ",mute:" << muted);
}

void ConferencePeerConnectionChannel::SetSsrcStreamId(const std::string& ssrc, const std::string& stream_id)
{
    PCC_LOG(Info, "SetSsrcStreamId",
            "session:" << GetSessionId() << ",ssrc:" << ssrc << ",stream_id:" << stream_id);
    std::lock_guard<std::mutex> lock(streams_mutex_);
    // emplace keeps an existing entry, so an ssrc stays with the stream it was first reported for.
    ssrc_stream_ids_.emplace(ssrc, stream_id);
}

bool ConferencePeerConnectionChannel::GetPccReadyState() const
{
    if (!pcc_ready_) PCC_LOG(Warning, "GetPccReadyState", "pcc is not ready now.");
    return pcc_ready_;
}

void ConferencePeerConnectionChannel::SetStreamVideoFrameStatus(const std::string& stream_id, bool has_frame)
{
    PCC_LOG(Info, "SetStreamVideoFrameStatus", "stream_id:" << stream_id << ",has_frame:" << has_frame);
    std::lock_guard<std::mutex> lock(streams_mutex_);
    auto it = subscribed_remote_streams_.find(stream_id);
    if (it == subscribed_remote_streams_.end()) {
        PCC_LOG(Error, "SetStreamVideoFrameStatus", "can not find stream of " << stream_id);
        return;
    }
    // This flag is what IsAllSubscribedStreamsNoVideoFrame evaluates; both sides hold
    // streams_mutex_, so the check sees a consistent set of streams.
    if (it->second) it->second->video_frames_flowing_ = has_frame;
}

bool ConferencePeerConnectionChannel::IsAllSubscribedStreamsNoVideoFrame()
{
    std::lock_guard<std::mutex> lock(streams_mutex_);
    PCC_LOG(Info, "IsAllSubscribedStreamsNoVideoFrame", "streams size:" << subscribed_remote_streams_.size());
    // Stops at the first stream with frames flowing. Null entries are passed over, and an empty
    // map gives true.
    for (const auto& [id, stream] : subscribed_remote_streams_) {
        if (stream && stream->video_frames_flowing_) {
            PCC_LOG(Info, "IsAllSubscribedStreamsNoVideoFrame", "has video frame " << id);
            return false;
        }
    }
    return true;
}

namespace {

// Adapts a plain function to the engine's collector interface. The function is called without a
// test, so it must not be empty: calling an empty std::function throws.
class StandardStatsCallback : public RtcStatsCollectorCallback {
public:
    explicit StandardStatsCallback(std::function<void(std::shared_ptr<const RtcStatsReport>)> callback)
        : m_callback(std::move(callback))
    {
    }
    void OnStatsDelivered(const std::shared_ptr<const RtcStatsReport>& report) override
    {
        m_callback(report);
    }

private:
    std::function<void(std::shared_ptr<const RtcStatsReport>)> m_callback;
};

}  // namespace

void ConferencePeerConnectionChannel::GetConnectionStats(
    std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success, ExceptionCallback on_failure)
{
    // Either pointer will do, since statistics cover a publication and a subscription alike. With
    // neither set, no session was ever asked for and the caller gets a failure.
    if (subscribed_stream_ || published_stream_) {
        if (peer_connection_)
            peer_connection_->GetStats(base::MakeStatsObserver(std::move(on_success)), nullptr);
        return;
    }
    PostFailure(std::move(on_failure), "No stream associated with the session");
}

void ConferencePeerConnectionChannel::GetStats(
    std::function<void(std::shared_ptr<const RtcStatsReport>)> on_success, ExceptionCallback)
{
    // The callback is tested here because StandardStatsCallback calls it unconditionally once the
    // report arrives.
    if (!on_success || !peer_connection_) return;
    peer_connection_->GetStats(std::make_shared<StandardStatsCallback>(std::move(on_success)));
}

void ConferencePeerConnectionChannel::Stop(VoidCallback, ExceptionCallback)
{
    PCC_LOG(Info, "Stop", "Stop session.");
}

}  // namespace zuv::rtc::conference
