/*
 * Holds a WebRTC media stream together with its id, mute flags and sinks, and tells observers
 * about changes. LocalStream::Create makes the tracks through PeerConnectionDependencyFactory
 * before wrapping them, and a camera failure yields null rather than a stream with audio alone. A
 * RemoteStream may exist before its media, which then arrives through the MediaStream setter.
 * Replacing the held stream, the observer list and a remote stream's description each have their
 * own mutex.
 */
#include "Stream.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>

#include "DeviceUtils.h"
#include "PeerConnectionDependencyFactory.h"
#include "VcmCapturer.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::base {

std::string NewUuid()
{
    // The generator is shared by all threads, so both halves are drawn under one lock; formatting
    // needs none.
    static std::mutex mutex;
    static std::random_device device;
    static std::mt19937_64 engine(device());
    std::uint64_t hi, lo;
    {
        std::lock_guard lock(mutex);
        hi = engine();
        lo = engine();
    }
    // Sets the version digit to 4: low bits 0xABCD become 0x0BCD, then 0x4BCD.
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    // Sets the top two bits to 10, so the fourth group starts with 8, 9, a or b: 0xFFFF becomes
    // 0xBFFF.
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

Stream::Stream() = default;

Stream::Stream(std::string id) : id_(std::move(id)) {}

Stream::Stream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream, StreamSourceInfo source)
    : source_(source)
{
    // This is the setter, not a constructor call; a null stream leaves media_stream_ empty.
    MediaStream(std::move(mediaStream));
}

Stream::~Stream()
{
    ZUV_RTC_LOG(Info, "~Stream:  in.Destroy Stream. 1 id_:" << id_);
    // Sinks are taken off through the tracks, so this comes before media_stream_ is let go. In a
    // destructor these virtual calls run Stream's own versions.
    DetachVideoRenderer();
    DetachAudioPlayer();
    media_stream_.reset();
    ZUV_RTC_LOG(Info, "~Stream:  in.Destroy Stream. 2 id_:" << id_);
}

zuv::webrtc::MediaStream* Stream::MediaStream() const
{
    // The lock covers the read alone. The raw pointer keeps nothing alive, so code that may run
    // while the stream is replaced needs SharedMediaStream.
    std::lock_guard lock(media_mutex_);
    return media_stream_.get();
}

std::shared_ptr<zuv::webrtc::MediaStream> Stream::SharedMediaStream() const
{
    std::lock_guard lock(media_mutex_);
    return media_stream_;
}

void Stream::MediaStream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream)
{
    if (!mediaStream) return;
    // Finds the sink's track through media_stream_, so it must run before the swap; afterwards it
    // would look in the new stream.
    DetachVideoRenderer();
    const auto* added = mediaStream.get();
    std::shared_ptr<zuv::webrtc::MediaStream> released;  // let go of after the lock
    {
        std::lock_guard lock(media_mutex_);
        // The old reference moves out and is dropped when the function ends, so a destructor it
        // sets off does not run under media_mutex_.
        released = std::exchange(media_stream_, std::move(mediaStream));
    }
    if (released) ZUV_RTC_LOG(Info, "MediaStream: [sink track] release media_stream:" << released.get());
    ZUV_RTC_LOG(Info, "MediaStream: [sink track] change media_stream:" << added);
}

void Stream::SetAudioTracksEnabled(bool enabled)
{
    // Acts on the tracks present now; one added later keeps its own state. The muted flags are
    // separate and stay as they are.
    if (!media_stream_) return;
    for (const auto& track : media_stream_->audioTracks()) track->setEnabled(enabled);
}

void Stream::SetVideoTracksEnabled(bool enabled)
{
    if (!media_stream_) return;
    for (const auto& track : media_stream_->videoTracks()) track->setEnabled(enabled);
}

void Stream::DetachVideoRenderer()
{
    if (!media_stream_ || !video_sink_) return;
    const auto tracks = media_stream_->videoTracks();
    if (tracks.empty()) return;
    tracks.front()->removeSink(video_sink_.get());
    video_sink_.reset();
}

void Stream::DetachAudioPlayer()
{
    if (!media_stream_ || !audio_sink_) return;
    const auto tracks = media_stream_->audioTracks();
    if (tracks.empty()) return;
    tracks.front()->removeSink(audio_sink_.get());
    audio_sink_.reset();
}

void Stream::AddObserver(StreamObserver& observer)
{
    std::lock_guard lock(observer_mutex_);
    if (std::find(observers_.begin(), observers_.end(), &observer) != observers_.end()) {
        ZUV_RTC_LOG(Info, "AddObserver: Adding duplicate observer.");
        return;
    }
    // Stored as a bare pointer: the observer must be removed before it is destroyed.
    observers_.push_back(&observer);
}

void Stream::RemoveObserver(StreamObserver& observer)
{
    // Triggers hold this mutex through their whole loop, so once this returns no other thread is
    // still calling the observer.
    std::lock_guard lock(observer_mutex_);
    const auto it = std::find(observers_.begin(), observers_.end(), &observer);
    if (it != observers_.end()) observers_.erase(it);
}

// Must be the last thing in a function: it returns early when there are no observers, and its lock
// lasts until the function ends. name has to be a string literal, as it is joined to the text
// after it.
#define STREAM_TRIGGER(name, call)                                \
    std::lock_guard lock(observer_mutex_);                        \
    if (observers_.empty()) {                                     \
        ZUV_RTC_LOG(Warning, name ": Stream observers_.empty()"); \
        return;                                                   \
    }                                                             \
    for (auto* observer : observers_) observer->call;

void Stream::TriggerOnStreamEnded()
{
    STREAM_TRIGGER("TriggerOnStreamEnded", OnEnded())
}
void Stream::TriggerOnStreamUpdated()
{
    STREAM_TRIGGER("TriggerOnStreamUpdated", OnUpdated())
}

void Stream::TriggerOnStreamMute(TrackKind kind)
{
    // The flags change before the observers are called, so AudioMuted read from OnMute is already
    // true, and they change even when nobody observes.
    if (kind == TrackKind::kAudio || kind == TrackKind::kAudioAndVideo) SetAudioMuted(true);
    if (kind == TrackKind::kVideo || kind == TrackKind::kAudioAndVideo) SetVideoMuted(true);
    STREAM_TRIGGER("TriggerOnStreamMute", OnMute(kind))
}

void Stream::TriggerOnStreamUnmute(TrackKind kind)
{
    if (kind == TrackKind::kAudio || kind == TrackKind::kAudioAndVideo) SetAudioMuted(false);
    if (kind == TrackKind::kVideo || kind == TrackKind::kAudioAndVideo) SetVideoMuted(false);
    STREAM_TRIGGER("TriggerOnStreamUnmute", OnUnmute(kind))
}

void Stream::SetAudioMuted(bool muted)
{
    ZUV_RTC_LOG(Info, "SetAudioMuted: stream id:" << id_ << ",muted:" << (muted ? 1 : 0));
    audio_muted_ = muted;
}

void Stream::SetVideoMuted(bool muted)
{
    ZUV_RTC_LOG(Info, "SetVideoMuted: stream id:" << id_ << ",muted:" << (muted ? 1 : 0));
    video_muted_ = muted;
}

void Stream::set_audio_device_id(const std::string& id)
{
    ZUV_RTC_LOG(Info, "set_audio_device_id: set dev id:" << id);
    audio_device_id_ = id;
}

void Stream::set_video_device_id(const std::string& id)
{
    ZUV_RTC_LOG(Info, "set_video_device_id: set dev id:" << id);
    video_device_id_ = id;
}

LocalStream::LocalStream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream, StreamSourceInfo source)
    : Stream(std::move(mediaStream), source)
{
    ZUV_RTC_LOG(Info, "LocalStream");
    if (media_stream_) id_ = media_stream_->id();
}

LocalStream::~LocalStream()
{
    ZUV_RTC_LOG(Info, "~LocalStream:  in.Destroy LocalCameraStream. 1");
    if (media_stream_) {
        // Removing the tracks drops this stream's hold on them even if others still hold the media
        // stream; when the last microphone track goes, the factory stops capture.
        for (const auto& t : media_stream_->audioTracks()) media_stream_->removeTrack(t);
        for (const auto& t : media_stream_->videoTracks()) media_stream_->removeTrack(t);
    }
    ZUV_RTC_LOG(Info, "~LocalStream:  in.Destroy LocalCameraStream. 2");
}

void LocalStream::Close()
{
    ZUV_RTC_LOG(Info, "Close:  in.");
    if (!media_stream_) {
        ZUV_RTC_LOG(Error, "Check failed: media_stream_");
        std::abort();
    }
    // Needs the track list, so it precedes the removal. media_stream_ stays set, now without
    // tracks, and a second Close finds nothing left to remove.
    DetachVideoRenderer();
    for (const auto& t : media_stream_->audioTracks()) media_stream_->removeTrack(t);
    for (const auto& t : media_stream_->videoTracks()) media_stream_->removeTrack(t);
    ZUV_RTC_LOG(Info, "Close:  out.");
}

std::shared_ptr<LocalStream> LocalStream::Create(const LocalCameraStreamParameters& parameters,
                                                 int& errorCode)
{
    errorCode = 0;
    ZUV_RTC_LOG(Info, "LocalStream");
    if (!parameters.audioEnabled && !parameters.videoEnabled) {
        ZUV_RTC_LOG(Error, "Create: Cannot create a LocalCameraStream without audio and video.");
        errorCode = 1104;
        return nullptr;
    }
    auto factory = PeerConnectionDependencyFactory::GetInstance();
    const std::string label = "MediaStream-" + NewUuid();
    auto mediaStream = factory->CreateLocalMediaStream(label);
    // The microphone track comes first, so capture may already run when a camera check below
    // fails; returning null then releases the track along with mediaStream.
    if (parameters.audioEnabled)
        mediaStream->addTrack(factory->CreateLocalAudioTrack("AudioTrack-" + NewUuid()));
    if (parameters.videoEnabled) {
        const auto resolutions = DeviceUtils::VideoCapturerSupportedResolutions(parameters.cameraId);
        // Negative sizes become 0; cast directly, -1 would turn into 18446744073709551615.
        const Resolution wanted{static_cast<std::uint64_t>(std::max(parameters.width, 0)),
                                static_cast<std::uint64_t>(std::max(parameters.height, 0))};
        // Only an exact size passes: with 640x480 and 1280x720 listed, 1280x700 fails. An empty
        // list fails as well.
        if (std::find(resolutions.begin(), resolutions.end(), wanted) == resolutions.end()) {
            ZUV_RTC_LOG(Error, "Create: Resolution " << parameters.width << "x" << parameters.height
                                                     << " is not supported by video capturer "
                                                     << parameters.cameraId);
            errorCode = 1105;
        } else {
            auto source =
                parameters.findByIndex
                    ? CameraTrackSource::Create(parameters.width, parameters.height, parameters.fps,
                                                DeviceUtils::GetVideoCaptureDeviceIndex(parameters.cameraId))
                    : CameraTrackSource::Create(parameters.width, parameters.height, parameters.fps,
                                                parameters.cameraId);
            if (!source) {
                ZUV_RTC_LOG(Error,
                            "Create: Failed to create video source. Please check device availability.");
                errorCode = 1105;
            } else if (auto track = factory->CreateLocalVideoTrack("VideoTrack-" + NewUuid(), source)) {
                mediaStream->addTrack(track);
            } else {
                ZUV_RTC_LOG(Error, "Create: Failed to create video track. Please check device availability.");
                errorCode = 1105;
            }
        }
    }
    if (errorCode != 0) return nullptr;
    std::shared_ptr<LocalStream> stream(new LocalStream());
    stream->id_ = label;
    stream->source_ = {AudioSourceInfo::kMic, VideoSourceInfo::kCamera};
    stream->media_stream_ = mediaStream;
    return stream;
}

std::shared_ptr<LocalStream> LocalStream::Create(bool audioEnabled,
                                                 std::shared_ptr<zuv::webrtc::VideoSource> videoSource,
                                                 int& errorCode)
{
    errorCode = 0;
    if (!videoSource) {
        ZUV_RTC_LOG(Error, "Check failed: video_source");
        std::abort();
    }
    auto factory = PeerConnectionDependencyFactory::GetInstance();
    const std::string label = "MediaStream-" + NewUuid();
    auto mediaStream = factory->CreateLocalMediaStream(label);
    if (audioEnabled) mediaStream->addTrack(factory->CreateLocalAudioTrack("AudioTrack-" + NewUuid()));
    mediaStream->addTrack(factory->CreateLocalVideoTrack("VideoTrack-" + NewUuid(), videoSource));
    std::shared_ptr<LocalStream> stream(new LocalStream());
    // source_ keeps its unknown defaults, since the caller's source may be a screen, a file or
    // something else.
    stream->id_ = label;
    stream->media_stream_ = mediaStream;
    return stream;
}

RemoteStream::RemoteStream(std::string id, std::string origin)
    : Stream(std::move(id)), origin_(std::move(origin))
{
    ZUV_RTC_LOG(Info, "RemoteStream:  id:" << id_ << ",from:" << origin_);
}

RemoteStream::RemoteStream(std::string id, std::string origin, SubscriptionCapabilities capabilities,
                           PublicationSettings settings)
    : Stream(std::move(id)),
      origin_(std::move(origin)),
      capabilities_(std::move(capabilities)),
      settings_(std::move(settings))
{
    ZUV_RTC_LOG(Info, "RemoteStream:  id:" << id_ << ",from:" << origin_);
}

SubscriptionCapabilities RemoteStream::Capabilities() const
{
    std::lock_guard lock(description_mutex_);
    return capabilities_;
}

PublicationSettings RemoteStream::Settings() const
{
    std::lock_guard lock(description_mutex_);
    return settings_;
}

void RemoteStream::TakeDescriptionFrom(const RemoteStream& newer)
{
    // Both are copied out under the other stream's lock before this one's is taken. The two locks
    // are never held together, so streams updating from each other cannot deadlock here, and
    // passing the stream itself works.
    auto capabilities = newer.Capabilities();
    auto settings = newer.Settings();
    {
        std::lock_guard lock(description_mutex_);
        capabilities_ = std::move(capabilities);
        settings_ = std::move(settings);
    }
    // Written directly, so no OnMute or OnUnmute is sent. Id, origin, media and observers stay
    // this stream's own.
    audio_muted_ = newer.audio_muted_;
    video_muted_ = newer.video_muted_;
    has_audio_ = newer.has_audio_;
    has_video_ = newer.has_video_;
}

RemoteStream::RemoteStream(std::shared_ptr<zuv::webrtc::MediaStream> mediaStream, std::string origin)
    : origin_(std::move(origin))
{
    // Set without the setter: a new object has no earlier stream or sink to let go. A null stream
    // leaves id_ empty.
    media_stream_ = std::move(mediaStream);
    if (media_stream_) id_ = media_stream_->id();
    ZUV_RTC_LOG(Info, "RemoteStream:  id:" << id_);
    ZUV_RTC_LOG(Info, "RemoteStream: [sink track] init media_stream:" << media_stream_.get());
}

}  // namespace zuv::rtc::base
