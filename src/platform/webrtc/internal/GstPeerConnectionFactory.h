/*
 * Declares the GStreamer-backed factory that hands out connections, streams, sources and tracks.
 * Its options and signaling queue are owned here and given out by reference, so those references
 * are valid only while the factory lives.
 */
#pragma once

#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <memory>

namespace zuv::webrtc::internal {

// The factory over GStreamer: initialises it once, owns the signaling queue.
class GstPeerConnectionFactory final : public PeerConnectionFactory {
public:
    explicit GstPeerConnectionFactory(const PeerConnectionFactoryOptions& options);
    ~GstPeerConnectionFactory() override;

    std::shared_ptr<PeerConnection> CreatePeerConnection(const RtcConfiguration& configuration,
                                                         PeerConnectionObserver* observer) override;
    std::shared_ptr<MediaStream> CreateLocalMediaStream(const std::string& label) override;
    std::shared_ptr<AudioSource> CreateAudioSource() override;
    std::shared_ptr<AudioTrack> CreateAudioTrack(const std::string& id, std::shared_ptr<AudioSource> source) override;
    std::shared_ptr<VideoSource> CreateVideoSource(bool screencast) override;
    std::shared_ptr<VideoTrack> CreateVideoTrack(const std::string& id, std::shared_ptr<VideoSource> source) override;
    platform::SerialQueue& signalingQueue() override { return *m_signaling; }
    const PeerConnectionFactoryOptions& options() const override { return m_options; }

    // Dereferences the pointer held in the options without a check, so the options given to the
    // constructor must carry a video encoder factory; the decoder accessor below needs its own in
    // the same way.
    VideoEncoderFactory& encoderFactory() { return *m_options.videoEncoderFactory; }
    VideoDecoderFactory& decoderFactory() { return *m_options.videoDecoderFactory; }

    // Checks the GStreamer elements the layer needs; logs what is missing.
    static bool runtimeAvailable();

private:
    PeerConnectionFactoryOptions m_options;
    // Declared after m_options, so it is destroyed first and the options still exist while the
    // queue shuts down.
    std::unique_ptr<platform::SerialQueue> m_signaling;
};

}  // namespace zuv::webrtc::internal
