/*
 * Wraps native local, remote and mixed streams and manages what hangs off them: video renderers,
 * camera capture and event delegates. The init functions build a shared-owned object around a
 * native stream, a media stream or capture constraints; attach then puts renderers on the first
 * video track. For remote streams, setDelegate and setDelegateMix wrap a delegate in a bridge and
 * register it as an observer of the native stream, and the bridge's callbacks pass events on
 * through deliverTo. Bridge removal, and delegate changes made during a notification, go through
 * ReleaseOutsideNotification, because the native observer list must not change while it is being
 * walked.
 */
#include "ZRTCStream.h"

#include "ZRTCObserverBridges.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtc/video/RTCVideoSource.h"

namespace zuv::rtc::api {

namespace {

std::shared_ptr<zuv::webrtc::PeerConnectionFactory> mediaFactory()
{
    return base::PeerConnectionDependencyFactory::GetInstance()->GetPeerConnectionFactory();
}

}  // namespace

// Shared by the initWithNativeStream functions. A null native stream is accepted: source_ then
// keeps its default value and the getters answer with their fallbacks. The pointer is passed on by
// copy, not moved, because the source is read from it afterwards.
void ZRTCStream::initBase(std::shared_ptr<base::Stream> native)
{
    setNativeStream(native);
    if (native) source_ = ZRTCStreamSourceInfo::initWithNativeStreamSourceInfo(native->Source());
}

std::shared_ptr<ZRTCStream> ZRTCStream::initWithNativeStream(std::shared_ptr<base::Stream> native)
{
    auto stream = std::make_shared<ZRTCStream>();
    stream->initBase(std::move(native));
    return stream;
}

// The result has no native stream, so attach only logs and the getters give their fallbacks until
// setNativeStream supplies one. The media stream is written without the lock because no other
// thread can know the new object yet.
std::shared_ptr<ZRTCStream> ZRTCStream::initWithMediaStream(std::shared_ptr<zuv::webrtc::MediaStream> media,
                                                            std::optional<ZRTCStreamSourceInfo> source)
{
    auto stream = std::make_shared<ZRTCStream>();
    stream->media_stream_ = std::move(media);
    stream->source_ = source.value_or(ZRTCStreamSourceInfo{});
    return stream;
}

// Binds the native stream first, then takes over its media stream. When the native stream is null
// or has no media stream yet, the one already held stays in place, so renderers keep their tracks.
void ZRTCStream::setNativeStream(std::shared_ptr<base::Stream> native)
{
    ZUV_RTC_LOG(Info, "setNativeStream stream:" << native.get());
    // A subscription's answer hands the stream its own native stream again on the client's
    // thread while the engine reads it: the same one is not written again.
    if (native_stream_ != native) native_stream_ = native;
    auto media = native ? native->SharedMediaStream() : nullptr;
    if (!media) return;
    // The media stream object is the native one; keep the held one when it is the same.
    std::lock_guard lock(media_mutex_);
    if (media_stream_ != media) media_stream_ = std::move(media);
}

// Returns only the media stream held here. One that exists just on the native side is not fetched,
// though it does silence the log line; attach is the call that takes it over.
std::shared_ptr<zuv::webrtc::MediaStream> ZRTCStream::mediaStream() const
{
    auto media = heldMediaStream();
    if (!media && !(native_stream_ && native_stream_->SharedMediaStream())) {
        ZUV_RTC_LOG(Info, "Stream without media stream");
    }
    return media;
}

void ZRTCStream::setMediaStream(std::shared_ptr<zuv::webrtc::MediaStream> media)
{
    std::lock_guard lock(media_mutex_);
    media_stream_ = std::move(media);
}

// Hands out a shared copy, so the caller can go on using the media stream after the lock is
// released, even if setMediaStream replaces it meanwhile.
std::shared_ptr<zuv::webrtc::MediaStream> ZRTCStream::heldMediaStream() const
{
    std::lock_guard lock(media_mutex_);
    return media_stream_;
}

// attached_ shares ownership of its tracks, so each one still exists here even if the media stream
// has since been replaced or has dropped it.
ZRTCStream::~ZRTCStream()
{
    for (auto& [renderer, track] : attached_) track->removeSink(renderer);
}

// Needs a native stream that has a media stream, but the media stream already held wins over the
// native one. For instance, after setMediaStream(A) on a stream whose native side holds B, the
// renderer goes onto the first video track of A.
void ZRTCStream::attach(ZRTCVideoRenderer* renderer)
{
    auto native = native_stream_ ? native_stream_->SharedMediaStream() : nullptr;
    if (!native) {
        ZUV_RTC_LOG(Info, "Attached stream without media stream");
        return;
    }
    std::shared_ptr<zuv::webrtc::MediaStream> media;
    {
        // The lock covers only the choice of media stream. It must be released before detach
        // below, which takes the same non-recursive mutex through heldMediaStream and would
        // otherwise deadlock.
        std::lock_guard lock(media_mutex_);
        if (!media_stream_) media_stream_ = std::move(native);
        media = media_stream_;
    }
    auto tracks = media->videoTracks();
    // Leaving before detach means a renderer already on a track stays there when the current media
    // stream has no video.
    if (tracks.empty() || !renderer) return;
    detach(renderer);  // a renderer is on one track at a time
    tracks.front()->addOrUpdateSink(renderer, zuv::media::VideoSinkWants{});
    // Remembers the exact track, so that detach and the destructor can find it even after the
    // media stream has changed.
    attached_.emplace_back(renderer, tracks.front());
    ZUV_RTC_LOG(Info, "Attached stream.");
}

// Removes the renderer from each track recorded for it in attached_. Only when there is no such
// record does it turn to the first video track of the media stream held now. A null renderer is
// ignored.
void ZRTCStream::detach(ZRTCVideoRenderer* renderer)
{
    if (!renderer) return;
    bool found = false;
    for (auto it = attached_.begin(); it != attached_.end();) {
        if (it->first != renderer) {
            ++it;
            continue;
        }
        it->second->removeSink(renderer);
        // erase returns the entry after the removed one, so the iterator must not be advanced
        // again in this branch.
        it = attached_.erase(it);
        found = true;
    }
    // Attached through another object of the same media stream: off its first track, as always.
    if (auto media = heldMediaStream(); !found && media) {
        auto tracks = media->videoTracks();
        if (tracks.empty()) return;
        tracks.front()->removeSink(renderer);
    }
    ZUV_RTC_LOG(Info, "Detached stream.");
}

std::unordered_map<std::string, std::string> ZRTCStream::attributes() const
{
    return native_stream_ ? native_stream_->Attributes() : std::unordered_map<std::string, std::string>{};
}

// False without a native stream; ZRTCRemoteStream overrides this and answers true in that case.
bool ZRTCStream::isVideoMuted() const
{
    return native_stream_ && native_stream_->VideoMuted();
}
std::string ZRTCStream::audioDeviceID() const
{
    return native_stream_ ? native_stream_->audio_device_id() : "";
}
void ZRTCStream::setAudioDeviceID(const std::string& id)
{
    if (native_stream_) native_stream_->set_audio_device_id(id);
}
std::string ZRTCStream::videoDeviceID() const
{
    return native_stream_ ? native_stream_->video_device_id() : "";
}
void ZRTCStream::setVideoDeviceID(const std::string& id)
{
    if (native_stream_) native_stream_->set_video_device_id(id);
}

// Runs before the base destructor, so the camera stops delivering before the renderers are taken
// off their tracks. The cast gives null for an audio-only stream, which has no capturer, and for
// capturers of another kind; those are just released.
ZRTCLocalStream::~ZRTCLocalStream()
{
    if (auto* camera = dynamic_cast<zuv::rtc::RTCCameraVideoCapturer*>(capturer.get())) camera->stopCapture();
    capturer.reset();
    ZUV_RTC_LOG(Info, "ZRTCLocalStream dealloc self = " << this);
}

// Wraps the media stream in a new native LocalStream, so unlike the base class version the result
// can take renderers at once. A missing source is replaced by a default one on both the wrapper
// and the native stream.
std::shared_ptr<ZRTCLocalStream> ZRTCLocalStream::initWithMediaStream(
    std::shared_ptr<zuv::webrtc::MediaStream> media, std::optional<ZRTCStreamSourceInfo> source)
{
    auto stream = std::make_shared<ZRTCLocalStream>();
    stream->media_stream_ = media;
    stream->source_ = source.value_or(ZRTCStreamSourceInfo{});
    stream->setNativeStream(std::make_shared<base::LocalStream>(
        media, source ? source->nativeStreamSourceInfo() : ZRTCStreamSourceInfo{}.nativeStreamSourceInfo()));
    return stream;
}

// Builds the media stream track by track, audio first, then wraps it through initWithMediaStream.
// Every failure returns before the wrapper exists, and the partly built media stream and camera
// are then freed by their shared pointers.
std::shared_ptr<ZRTCLocalStream> ZRTCLocalStream::initWithConstratins(
    const ZRTCStreamConstraints& constraints, ZRTCError* error)
{
    // The error is optional: with a null pointer the caller learns of the failure only from the
    // null result.
    auto fail = [error](const char* message) -> std::shared_ptr<ZRTCLocalStream> {
        if (error) *error = ZRTCError{kZRTCErrorDomain, kZRTCErrorLocalStream, message};
        return nullptr;
    };
    auto factory = mediaFactory();
    if (!factory) return fail("Cannot find capture device on current device.");
    auto media = factory->CreateLocalMediaStream(zuvrtcCreateRandomUuid());
    if (constraints.audio) {
        media->addTrack(factory->CreateAudioTrack(zuvrtcCreateRandomUuid(), factory->CreateAudioSource()));
    }
    std::shared_ptr<zuv::rtc::RTCCameraVideoCapturer> camera;
    if (constraints.video) {
        const auto& video = *constraints.video;
        // The camera writes into this source and the video track below is made from it, which is
        // what links the two.
        auto source = zuv::rtc::RTCVideoSource::create(false);
        camera = std::make_shared<zuv::rtc::RTCCameraVideoCapturer>(source);
        const auto devices = zuv::rtc::RTCCameraVideoCapturer::captureDevices();
        if (devices.empty()) return fail("Cannot find capture device on current device.");
        // Linux cameras carry no position, so the first device serves every position.
        const auto& device = devices.front();
        // A frame rate of 0 means unset and becomes 24. The value is then used both to pick the
        // format and to start the capture.
        const int fps = video.frameRate == 0 ? 24 : static_cast<int>(video.frameRate);
        const auto formats = zuv::rtc::RTCCameraVideoCapturer::supportedFormatsForDevice(device);
        std::optional<zuv::rtc::CameraFormat> chosen;
        // Takes the first format that fits. A size of 0x0 accepts the first one listed; otherwise
        // the size must match exactly and the rate must lie within the format's range. A request
        // for 640x480 with rate 0 looks for 24, so a 640x480 format of 15 to 30 fits, while one of
        // 30 to 60 is passed over.
        for (const auto& format : formats) {
            if (video.resolution.width == 0 && video.resolution.height == 0) {
                chosen = format;
                break;
            }
            if (format.width == static_cast<int>(video.resolution.width) &&
                format.height == static_cast<int>(video.resolution.height) && format.minFps <= fps &&
                format.maxFps >= fps) {
                chosen = format;
                break;
            }
        }
        // Also reached when the device lists no formats at all.
        if (!chosen) return fail("Resolution or frame rate specified cannot be satisfied.");
        camera->startCaptureWithDevice(device, *chosen, fps);
        media->addTrack(factory->CreateVideoTrack(zuvrtcCreateRandomUuid(), source->nativeVideoSource()));
    }
    auto stream = initWithMediaStream(media, ZRTCStreamSourceInfo{1, 1});
    // Stays null when no video was asked for. Otherwise the stream now owns the camera, and its
    // destructor stops the capture.
    stream->capturer = camera;
    return stream;
}

// Does nothing unless the native stream is a LocalStream.
void ZRTCLocalStream::setAttributes(const std::unordered_map<std::string, std::string>& attributes)
{
    if (auto local = nativeLocalStream()) local->SetAttributes(attributes);
}

// The base class holds a plain base::Stream, so the kind is checked at run time: null for no
// stream or one of another kind.
std::shared_ptr<base::LocalStream> ZRTCLocalStream::nativeLocalStream() const
{
    return std::dynamic_pointer_cast<base::LocalStream>(native_stream_);
}

std::string ZRTCLocalStream::streamId() const
{
    return native_stream_ ? native_stream_->Id() : std::string();
}

std::string ZRTCLocalStream::zuvrtcCreateRandomUuid()
{
    return base::NewUuid();
}

// The bridge is released from its unique_ptr so that its own deleter does not run: that deleter
// finds the native stream through a weak pointer to this object, which has already expired here,
// and would skip RemoveObserver. The native stream is captured by value instead, which keeps it
// alive until the observer has been taken off and deleted, in that order.
ZRTCRemoteStream::~ZRTCRemoteStream()
{
    ZUV_RTC_LOG(Info, "ZRTCRemoteStream dealloc in self = " << this);
    if (bridge_) {
        auto* bridge = bridge_.release();
        ReleaseOutsideNotification([native = native_stream_, bridge] {
            if (native) native->RemoveObserver(*bridge);
            delete bridge;
        });
    }
}

std::shared_ptr<ZRTCRemoteStream> ZRTCRemoteStream::initWithNativeStream(
    std::shared_ptr<base::RemoteStream> native)
{
    auto stream = std::make_shared<ZRTCRemoteStream>();
    stream->initBase(std::move(native));
    return stream;
}

// Null when there is no native stream or it is not a remote one; the getters below turn that into
// empty or default values.
std::shared_ptr<base::RemoteStream> ZRTCRemoteStream::nativeRemoteStream() const
{
    return std::dynamic_pointer_cast<base::RemoteStream>(native_stream_);
}

std::string ZRTCRemoteStream::streamId() const
{
    return native_stream_ ? native_stream_->Id() : std::string();
}

std::string ZRTCRemoteStream::origin() const
{
    auto remote = nativeRemoteStream();
    return remote ? remote->Origin() : std::string();
}

bool ZRTCRemoteStream::hasAudio() const
{
    auto remote = nativeRemoteStream();
    return remote && remote->has_audio_;
}

bool ZRTCRemoteStream::hasVideo() const
{
    auto remote = nativeRemoteStream();
    return remote && remote->has_video_;
}

// A stream without audio counts as muted. When hasAudio is true the native stream has been found
// to exist, so it can be used without another check. isVideoMuted works the same way.
bool ZRTCRemoteStream::isAudioMuted() const
{
    return hasAudio() ? native_stream_->AudioMuted() : true;
}
bool ZRTCRemoteStream::isVideoMuted() const
{
    return hasVideo() ? native_stream_->VideoMuted() : true;
}

ZRTCPublicationSettings ZRTCRemoteStream::settings() const
{
    auto remote = nativeRemoteStream();
    return ZRTCPublicationSettings::initWithNativePublicationSettings(remote ? remote->Settings()
                                                                             : base::PublicationSettings{});
}

ZRTCSubscriptionCapabilities ZRTCRemoteStream::capabilities() const
{
    auto remote = nativeRemoteStream();
    return ZRTCSubscriptionCapabilities::initWithNativeSubscriptionCapabilities(
        remote ? remote->Capabilities() : base::SubscriptionCapabilities{});
}

// Replaces the bridge between the native stream and the delegate; a null delegate removes the old
// one and installs none. The stream must already be owned by a shared_ptr, as shared_from_this
// requires.
void ZRTCRemoteStream::setDelegate(std::shared_ptr<ZRTCRemoteStreamDelegate> delegate)
{
    // Called from inside a notification: delegate() shows the new value at once, while the bridge
    // is swapped by a second call afterwards. The weak pointer lets the stream go in the meantime,
    // and the second call then does nothing.
    if (BridgeScope::active()) {
        delegate_ = delegate;
        ReleaseOutsideNotification([weakSelf = std::weak_ptr<ZRTCRemoteStream>(
                                        std::static_pointer_cast<ZRTCRemoteStream>(shared_from_this())),
                                    delegate] {
            if (auto self = weakSelf.lock()) self->setDelegate(delegate);
        });
        return;
    }
    std::lock_guard<std::mutex> lock(delegate_mutex_);
    std::weak_ptr<ZRTCRemoteStream> weakSelf = std::static_pointer_cast<ZRTCRemoteStream>(shared_from_this());
    if (bridge_) {
        // Moving the unique_ptr into a shared_ptr lets a copyable lambda carry it. reset then runs
        // the deleter below, which unregisters the old bridge and frees it.
        auto old = std::make_shared<Bridge>(std::move(bridge_));
        ReleaseOutsideNotification([old] { old->reset(); });
    }
    if (delegate) {
        // The deleter holds the stream weakly, since a strong pointer stored in the stream's own
        // bridge would keep the stream alive for ever.
        bridge_ = Bridge(new RemoteStreamObserverObjcImpl(weakSelf, delegate),
                         [weakSelf](RemoteStreamObserverObjcImpl* b) {
                             ZUV_RTC_LOG(Info, "ZRTCRemoteStream's native observer deleted");
                             if (auto self = weakSelf.lock()) {
                                 ZUV_RTC_LOG(Info, "ZRTCRemoteStream remove native observer");
                                 if (self->native_stream_) self->native_stream_->RemoveObserver(*b);
                             }
                             delete b;
                         });
        if (native_stream_) native_stream_->AddObserver(*bridge_);
    }
    // Held weakly, so delegate() returns null once nobody else owns the delegate.
    delegate_ = delegate;
}

// Takes down only the mixed-stream bridge, in the same way as the base class, whose destructor
// follows and removes the other one. A mixed stream can have both bridges registered at once.
ZRTCRemoteMixedStream::~ZRTCRemoteMixedStream()
{
    if (mix_bridge_) {
        auto* bridge = mix_bridge_.release();
        ReleaseOutsideNotification([native = nativeRemoteMixedStream(), bridge] {
            if (native) native->RemoveObserver(*bridge);
            delete bridge;
        });
    }
    ZUV_RTC_LOG(Info, "self = " << this << " ZRTCRemoteMixedStream dealloc");
}

std::shared_ptr<ZRTCRemoteMixedStream> ZRTCRemoteMixedStream::initWithNativeStream(
    std::shared_ptr<conference::RemoteMixedStream> native)
{
    auto stream = std::make_shared<ZRTCRemoteMixedStream>();
    stream->initBase(std::move(native));
    return stream;
}

std::string ZRTCRemoteMixedStream::viewport() const
{
    auto mixed = nativeRemoteMixedStream();
    return mixed ? mixed->Viewport() : std::string();
}

std::shared_ptr<conference::RemoteMixedStream> ZRTCRemoteMixedStream::nativeRemoteMixedStream() const
{
    return std::dynamic_pointer_cast<conference::RemoteMixedStream>(native_stream_);
}

// Works beside setDelegate with a bridge of its own, so a mixed stream can report general events
// to one delegate and layout or input changes to another.
void ZRTCRemoteMixedStream::setDelegateMix(std::shared_ptr<ZRTCRemoteMixedStreamDelegate> delegate)
{
    std::weak_ptr<ZRTCRemoteMixedStream> weakSelf =
        std::static_pointer_cast<ZRTCRemoteMixedStream>(shared_from_this());
    if (BridgeScope::active()) {
        // The native stream is walking its observers now: adding one there would move the
        // list under its feet. The change is made once the message is over.
        ReleaseOutsideNotification([weakSelf, delegate] {
            if (auto self = weakSelf.lock()) self->setDelegateMix(delegate);
        });
        return;
    }
    MixBridge bridge(new RemoteMixedStreamObserverObjcImpl(weakSelf, delegate),
                     [weakSelf](RemoteMixedStreamObserverObjcImpl* b) {
                         if (auto self = weakSelf.lock()) {
                             if (auto mixed = self->nativeRemoteMixedStream()) mixed->RemoveObserver(*b);
                         }
                         delete b;
                     });
    if (mix_bridge_) {
        auto old = std::make_shared<MixBridge>(std::move(mix_bridge_));
        ReleaseOutsideNotification([old] { old->reset(); });
    }
    // The bridge is stored before it is registered, because AddObserver is given a reference to
    // the object that mix_bridge_ owns.
    mix_bridge_ = std::move(bridge);
    if (auto mixed = nativeRemoteMixedStream()) mixed->AddObserver(*mix_bridge_);
}

RemoteStreamObserverObjcImpl::~RemoteStreamObserverObjcImpl()
{
    ZUV_RTC_LOG(Verbose, "RemoteStreamObserverObjcImpl dealloc this = " << this);
}

void RemoteStreamObserverObjcImpl::OnEnded()
{
    deliverTo(stream_, delegate_, [](ZRTCRemoteStreamDelegate& d, auto s) { d.streamDidEnd(s); });
}

void RemoteStreamObserverObjcImpl::OnUpdated()
{
    deliverTo(stream_, delegate_, [](ZRTCRemoteStreamDelegate& d, auto s) { d.streamDidUpdate(s); });
}

// The native track kind is converted to the API's own enum before the delegate sees it; OnUnmute
// does the same.
void RemoteStreamObserverObjcImpl::OnMute(base::TrackKind kind)
{
    deliverTo(stream_, delegate_, [kind](ZRTCRemoteStreamDelegate& d, auto s) {
        d.streamDidMute(s, ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(kind));
    });
}

void RemoteStreamObserverObjcImpl::OnUnmute(base::TrackKind kind)
{
    deliverTo(stream_, delegate_, [kind](ZRTCRemoteStreamDelegate& d, auto s) {
        d.streamDidUnmute(s, ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(kind));
    });
}

void RemoteMixedStreamObserverObjcImpl::OnVideoLayoutChanged()
{
    deliverTo(stream_, delegate_,
              [](ZRTCRemoteMixedStreamDelegate& d, auto s) { d.streamDidChangeVideoLayout(s); });
}

// Only the input's id is passed on; this delegate call takes no stream, so the second argument is
// left unnamed.
void RemoteMixedStreamObserverObjcImpl::OnActiveInputChanged(const std::string& inputId)
{
    deliverTo(stream_, delegate_,
              [&](ZRTCRemoteMixedStreamDelegate& d, auto) { d.streamDidChangeActiveInput(inputId); });
}

}  // namespace zuv::rtc::api
