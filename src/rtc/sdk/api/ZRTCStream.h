#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZRTCError.h"
#include "ZRTCMediaParameters.h"
#include "ZRTCStreamSettings.h"
#include "platform/media/MediaSink.h"
#include "platform/webrtc/MediaStream.h"
#include "rtc/sdk/base/Stream.h"
#include "rtc/sdk/conference/RemoteMixedStream.h"

namespace zuv::rtc {
class RTCVideoCapturer;
}

namespace zuv::rtc::api {

class ZRTCRemoteStream;
class ZRTCRemoteMixedStream;
class RemoteStreamObserverObjcImpl;
class RemoteMixedStreamObserverObjcImpl;

using ZRTCVideoRenderer = zuv::media::VideoSinkInterface;

// Events of a remote stream; called on the native stream's thread with its observer lock held.
class ZRTCRemoteStreamDelegate {
public:
    virtual ~ZRTCRemoteStreamDelegate() = default;
    virtual void streamDidEnd(std::shared_ptr<ZRTCRemoteStream> /*stream*/) {}
    virtual void streamDidUpdate(std::shared_ptr<ZRTCRemoteStream> /*stream*/) {}
    virtual void streamDidMute(std::shared_ptr<ZRTCRemoteStream> /*stream*/, ZRTCTrackKind /*kind*/) {}
    virtual void streamDidUnmute(std::shared_ptr<ZRTCRemoteStream> /*stream*/, ZRTCTrackKind /*kind*/) {}
};

class ZRTCRemoteMixedStreamDelegate {
public:
    virtual ~ZRTCRemoteMixedStreamDelegate() = default;
    virtual void streamDidChangeVideoLayout(std::shared_ptr<ZRTCRemoteMixedStream> /*stream*/) {}
    virtual void streamDidChangeActiveInput(const std::string& /*inputId*/) {}
};

// One media stream: the shared native stream and the media stream renderers attach to.
// The users of one stream object serialise their calls, but for the media stream held (see
// media_mutex_). Always shared-owned.
class ZRTCStream : public std::enable_shared_from_this<ZRTCStream> {
public:
    ZRTCStream() = default;
    virtual ~ZRTCStream();
    ZRTCStream(const ZRTCStream&) = delete;
    ZRTCStream& operator=(const ZRTCStream&) = delete;

    static std::shared_ptr<ZRTCStream> initWithNativeStream(std::shared_ptr<base::Stream> native);
    static std::shared_ptr<ZRTCStream> initWithMediaStream(std::shared_ptr<zuv::webrtc::MediaStream> media,
                                                           std::optional<ZRTCStreamSourceInfo> source);

    std::shared_ptr<base::Stream> nativeStream() const { return native_stream_; }
    void setNativeStream(std::shared_ptr<base::Stream> native);
    std::shared_ptr<zuv::webrtc::MediaStream> mediaStream() const;
    void setMediaStream(std::shared_ptr<zuv::webrtc::MediaStream> media);
    // The renderer goes onto the first video track only; nothing happens without one. Detach takes
    // it off the track it went onto, and every renderer still on leaves when the stream goes: the
    // track calls them by plain pointer and its source (a shared camera) can outlive the stream.
    void attach(ZRTCVideoRenderer* renderer);
    void detach(ZRTCVideoRenderer* renderer);

    std::unordered_map<std::string, std::string> attributes() const;
    virtual bool isVideoMuted() const;
    std::string audioDeviceID() const;
    void setAudioDeviceID(const std::string& id);
    std::string videoDeviceID() const;
    void setVideoDeviceID(const std::string& id);
    ZRTCStreamSourceInfo source() const { return source_; }

    // Slots of the engine; the stream itself never uses them.
    std::shared_ptr<ZRTCVideoRenderer> renderView;
    std::shared_ptr<ZRTCVideoRenderer> activeView;
    // Views attached through the engine: the track calls them by plain pointer, so they live until detached.
    std::vector<std::shared_ptr<ZRTCVideoRenderer>> attachedViews;

protected:
    void initBase(std::shared_ptr<base::Stream> native);
    std::shared_ptr<zuv::webrtc::MediaStream> heldMediaStream() const;

    std::shared_ptr<base::Stream> native_stream_;
    std::shared_ptr<zuv::webrtc::MediaStream> media_stream_;
    ZRTCStreamSourceInfo source_;
    // A subscription's answer rebinds the stream on the client's thread while a view attaches on
    // the engine's: the media stream held is read and written under this lock.
    mutable std::mutex media_mutex_;

private:
    std::vector<std::pair<ZRTCVideoRenderer*, std::shared_ptr<zuv::webrtc::VideoTrack>>> attached_;
};

class ZRTCLocalStream : public ZRTCStream {
public:
    ~ZRTCLocalStream() override;

    static std::shared_ptr<ZRTCLocalStream> initWithMediaStream(
        std::shared_ptr<zuv::webrtc::MediaStream> media, std::optional<ZRTCStreamSourceInfo> source);
    // Microphone and camera; null with `error` filled (code 1104) when the camera cannot serve.
    static std::shared_ptr<ZRTCLocalStream> initWithConstratins(const ZRTCStreamConstraints& constraints,
                                                                ZRTCError* error);

    void setAttributes(const std::unordered_map<std::string, std::string>& attributes);
    std::shared_ptr<base::LocalStream> nativeLocalStream() const;
    std::string streamId() const;
    std::string createRandomUuid() const { return zuvrtcCreateRandomUuid(); }
    // Version-4 UUID text, 36 lowercase characters.
    static std::string zuvrtcCreateRandomUuid();

    // Kept so the capturer lives as long as the stream; a camera capturer is stopped at teardown.
    std::shared_ptr<zuv::rtc::RTCVideoCapturer> capturer;
};

class ZRTCRemoteStream : public ZRTCStream {
public:
    ~ZRTCRemoteStream() override;

    static std::shared_ptr<ZRTCRemoteStream> initWithNativeStream(std::shared_ptr<base::RemoteStream> native);

    std::shared_ptr<base::RemoteStream> nativeRemoteStream() const;
    std::string streamId() const;
    std::string origin() const;
    bool hasAudio() const;
    bool hasVideo() const;
    bool isAudioMuted() const;
    bool isVideoMuted() const override;
    ZRTCPublicationSettings settings() const;
    ZRTCSubscriptionCapabilities capabilities() const;

    void setDelegate(std::shared_ptr<ZRTCRemoteStreamDelegate> delegate);
    std::shared_ptr<ZRTCRemoteStreamDelegate> delegate() const { return delegate_.lock(); }

    // The engine's bookkeeping; the stream does not read them.
    bool isSubscribing = false;
    bool isHighResolution = false;

protected:
    using Bridge =
        std::unique_ptr<RemoteStreamObserverObjcImpl, std::function<void(RemoteStreamObserverObjcImpl*)>>;
    Bridge bridge_;
    std::weak_ptr<ZRTCRemoteStreamDelegate> delegate_;
    std::mutex delegate_mutex_;
};

class ZRTCRemoteMixedStream : public ZRTCRemoteStream {
public:
    ~ZRTCRemoteMixedStream() override;

    static std::shared_ptr<ZRTCRemoteMixedStream> initWithNativeStream(
        std::shared_ptr<conference::RemoteMixedStream> native);

    std::string viewport() const;
    std::shared_ptr<conference::RemoteMixedStream> nativeRemoteMixedStream() const;
    // Any value, none included, installs a new bridge.
    void setDelegateMix(std::shared_ptr<ZRTCRemoteMixedStreamDelegate> delegate);

private:
    using MixBridge = std::unique_ptr<RemoteMixedStreamObserverObjcImpl,
                                      std::function<void(RemoteMixedStreamObserverObjcImpl*)>>;
    MixBridge mix_bridge_;
};

}  // namespace zuv::rtc::api
