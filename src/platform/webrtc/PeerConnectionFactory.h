#pragma once

#include "AudioEncoder.h"
#include "MediaSource.h"
#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "PeerConnection.h"
#include "PeerConnectionObserver.h"
#include "VideoCodec.h"
#include "WebRtcTypes.h"
#include "platform/dispatch/QueueWaiter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zuv::platform {
class SerialQueue;
}

namespace zuv::webrtc {

struct PeerConnectionFactoryOptions {
    // Null: our built-in codecs (VP8 over libvpx, H.264 over OpenH264 / FFmpeg).
    std::shared_ptr<VideoEncoderFactory> videoEncoderFactory;
    std::shared_ptr<VideoDecoderFactory> videoDecoderFactory;
    // Video codecs offered, in preference order ("VP8", "H264").
    std::vector<std::string> videoCodecs = {"VP8", "H264"};
    int opusBitrateBps = 32000;
    // Redundant audio (RFC 2198). Set: "red/48000/2" is offered after Opus (its format
    // parameters naming the Opus payload type) and accepted, and when the answer keeps it
    // the audio sender codes through the encoder this makes around its Opus encoder.
    // Null: neither offered nor accepted. RED that arrives is unpacked either way.
    std::function<std::unique_ptr<AudioEncoder>(int redPayloadType, std::unique_ptr<AudioEncoder> speech)>
        redEncoderFactory;
    // Tests: a received audio RTP packet whose sequence number this answers true for is
    // dropped before it is unpacked (loss on the path).
    std::function<bool(std::uint16_t sequenceNumber)> audioReceiveDrop;
    // Start (and ceiling without caps) of our video encoders.
    int videoStartBitrateBps = 1200000;
    // Name of the signaling queue every observer callback runs on.
    std::string signalingQueueName = "webrtc.signaling";
    // Makes what the signaling queue waits on while idle (the per-stream encoder queues wait on
    // their own).
    // Null: it waits on its own.
    std::function<std::unique_ptr<platform::QueueWaiter>()> queueWaiter;
};

// Owner of the media engine: the signaling queue and the worker queue that the peer
// connections share, and the factory of connections, streams, tracks and sources.
// Thread-safe. Lives as long as any connection it made (they hold it).
class PeerConnectionFactory : public std::enable_shared_from_this<PeerConnectionFactory> {
public:
    // Null when the media engine cannot start (e.g. a GStreamer element is missing);
    // the reason is logged.
    static std::shared_ptr<PeerConnectionFactory> Create(const PeerConnectionFactoryOptions& options = {});
    // Starts the media runtime and makes the process's DTLS certificate on a worker of its own,
    // so the first connection's offer does not wait for them. Once per process; any thread.
    static void prepare();
    // Waits for the work prepare() started; call before the process exits.
    static void finishPreparing();
    virtual ~PeerConnectionFactory() = default;

    virtual std::shared_ptr<PeerConnection> CreatePeerConnection(const RtcConfiguration& configuration,
                                                                 PeerConnectionObserver* observer) = 0;
    virtual std::shared_ptr<MediaStream> CreateLocalMediaStream(const std::string& label) = 0;
    virtual std::shared_ptr<AudioSource> CreateAudioSource() = 0;
    virtual std::shared_ptr<AudioTrack> CreateAudioTrack(const std::string& id,
                                                         std::shared_ptr<AudioSource> source) = 0;
    virtual std::shared_ptr<VideoSource> CreateVideoSource(bool screencast = false) = 0;
    virtual std::shared_ptr<VideoTrack> CreateVideoTrack(const std::string& id,
                                                         std::shared_ptr<VideoSource> source) = 0;

    // The queue every observer callback of every connection runs on.
    virtual platform::SerialQueue& signalingQueue() = 0;
    virtual const PeerConnectionFactoryOptions& options() const = 0;
};

}  // namespace zuv::webrtc
