#pragma once

#include "Tracks.h"
#include "platform/webrtc/AudioCodec.h"
#include "platform/webrtc/RedPayload.h"
#include "platform/webrtc/VideoCodec.h"
#include "platform/webrtc/VideoRecordingTap.h"

#include <gst/gst.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zuv::webrtc::internal {

struct ReceiveCounters {
    std::atomic<std::uint64_t> framesReceived{0};  // encoded frames / audio packets
    std::atomic<std::uint64_t> framesDecoded{0};
    std::atomic<std::uint64_t> keyFramesDecoded{0};
    std::atomic<std::uint64_t> decodeErrors{0};
    std::atomic<std::uint64_t> keyFrameRequestsSent{0};
    std::atomic<std::uint64_t> bytesReceived{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<int> framerateReceived{0};
    std::atomic<int> framerateOutput{0};
    std::atomic<int> audioLevel{127};
    std::atomic<std::uint64_t> totalSamplesReceived{0};
    std::atomic<std::uint64_t> concealedSamples{0};  // audio: made up for lost packets
    std::atomic<std::uint64_t> concealmentEvents{0};
    std::atomic<std::uint64_t> redundantFramesUsed{0};  // audio: RED copies that stood in for lost ones
};

// Whether an RTP payload (VP8 by RFC 7741, H.264 by RFC 6184) starts a key frame: a VP8 key
// frame's first partition, or an H.264 IDR slice or a parameter set before one.
bool rtpPayloadStartsKeyFrame(bool h264, const std::uint8_t* payload, std::size_t size);

// Receives depayloaded frames from an appsink on the pipeline's streaming thread,
// decodes them with our decoder and hands the result to the remote track.
class ReceiveStream {
public:
    virtual ~ReceiveStream() = default;
    // Streaming thread.
    virtual void onBuffer(GstBuffer* buffer) = 0;
    const ReceiveCounters& counters() const { return m_counters; }
    virtual std::string implementationName() const = 0;

protected:
    ReceiveCounters m_counters;
};

// Audio arrives as RTP packets (after the jitter buffer): bare Opus or RED, whose copies
// stand in for lost packets; what is still missing is concealed by the decoder.
class AudioReceiveStream final : public ReceiveStream {
public:
    static constexpr int kMaxConcealedFrames = 5;  // per gap: a longer one is a pause, not loss
    using DropFilter = std::function<bool(std::uint16_t sequenceNumber)>;
    explicit AudioReceiveStream(std::shared_ptr<RemoteAudioTrack> track, DropFilter drop = {});
    // Which payload types carry RED (the pad that brings each type tells).
    void addPayloadType(int payloadType, bool red);
    void onBuffer(GstBuffer* buffer) override;
    // An RTP packet's parts; false for a packet that is not RTP.
    bool onRtp(std::uint16_t sequenceNumber, std::uint32_t timestamp, int payloadType, const std::uint8_t* payload,
               std::size_t size);
    std::string implementationName() const override { return "libopus"; }

private:
    void decodeFrame(std::uint32_t timestamp, const std::uint8_t* data, std::size_t size);
    void deliver(std::int64_t now);

    std::shared_ptr<RemoteAudioTrack> m_track;
    std::unique_ptr<OpusAudioDecoder> m_decoder;
    DropFilter m_drop;
    std::array<std::atomic<bool>, 128> m_red{};
    RedReceiver m_redReceiver{960};
    std::vector<RedReceiver::Frame> m_redFrames;
    bool m_haveLast = false;
    std::uint32_t m_lastTimestamp = 0;
    std::uint32_t m_frameTicks = 960;
    std::vector<media::AudioFrame> m_frames;
};

class VideoReceiveStream final : public ReceiveStream, private DecodedImageCallback {
public:
    // requestKeyFrame asks the sender for a key frame (PLI); called on the streaming thread.
    // H.264 arrives slice by slice and is assembled into pictures, whichever decoder runs.
    VideoReceiveStream(std::shared_ptr<RemoteVideoTrack> track, std::unique_ptr<VideoDecoder> decoder,
                       bool h264, std::function<void()> requestKeyFrame);
    ~VideoReceiveStream() override;
    void onBuffer(GstBuffer* buffer) override;
    // The stream's first RTP packet's payload, before it is depayloaded (streaming thread): a
    // stream that starts inside a picture cannot show one until a key frame comes, so one is
    // asked for at once.
    void onFirstPacket(const std::uint8_t* payload, std::size_t size);
    std::string implementationName() const override;
    // Any thread: whether a key frame has been decoded yet, and a plain key-frame request
    // (not counted, not rate-limited) for the start-up watch of the connection.
    bool hasDecodedKeyFrame() const { return m_keyFrameDecoded.load(); }
    void requestStartupKeyFrame() const
    {
        if (m_requestKeyFrame) m_requestKeyFrame();
    }
    // Any thread: a key frame for a recording, asked again until one comes (the sender or a
    // server between may drop a request that follows another closely).
    void requestRecordingKeyFrame()
    {
        m_recordingWantsKey.store(true);
        requestStartupKeyFrame();
    }

private:
    static constexpr std::size_t kMaxPictureBytes = 8u << 20;
    static constexpr std::int64_t kRecordingKeyAskGapUs = 1000000;
    void onDecoded(const media::VideoFrame& frame, int qp) override;
    void requestKeyFrame(std::int64_t nowUs);
    void followRecordingKeyRequest(bool key, std::int64_t streamUs);
    void flush();
    void decodeImage(EncodedImage image, GstClockTime pts, bool discont);

    std::shared_ptr<RemoteVideoTrack> m_track;
    std::unique_ptr<VideoDecoder> m_decoder;
    std::function<void()> m_requestKeyFrame;
    std::int64_t m_lastRequestUs = 0;
    std::int64_t m_windowStartUs = 0;
    int m_windowReceived = 0;
    int m_windowDecoded = 0;
    bool m_seenKeyFrame = false;
    std::atomic<bool> m_keyFrameDecoded{false};
    std::atomic<bool> m_recordingWantsKey{false};
    std::int64_t m_recordingAskedUs = -1;  // stream time of the last ask; -1: none pending
    bool m_h264;
    bool m_assemble = false;  // H.264: slices are joined into pictures
    std::optional<EncodedImage> m_pending;
    GstClockTime m_pendingPts = GST_CLOCK_TIME_NONE;
    bool m_pendingDiscont = false;
    VideoTapPoint m_tap;  // for a local recording; last: removed before the rest goes
};

}  // namespace zuv::webrtc::internal
