#pragma once

#include "NegotiatedCodec.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/AudioCodec.h"
#include "platform/webrtc/AudioEncoder.h"
#include "platform/webrtc/MediaStreamTrack.h"
#include "platform/webrtc/VideoCodec.h"
#include "platform/webrtc/VideoRecordingTap.h"

#include <gst/gst.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zuv::webrtc::internal {

// Why a video sender did not send a frame its source gave it.
enum class DropReason {
    EncoderBusy,     // two frames already waited for the encoder
    RateControl,     // the encoder skipped it to hold the bitrate
    FramerateLimit,  // sooner than the sender's frame-rate cap allows
    EncodeError,     // the encoder failed on it
    SizeRefused,     // the encoder refuses the picture size
    PipelineRefused, // coded, but the pipeline did not take it (not running yet)
};
constexpr std::size_t kDropReasonCount = 6;
// The statistics member for frames dropped for this reason ("framesDroppedEncoderBusy", ...).
const char* dropReasonMember(DropReason reason);

// Counters a send stream keeps for the statistics (our own book: the pipeline's
// statistics lack frame counts).
struct SendCounters {
    std::array<std::atomic<std::uint64_t>, kDropReasonCount> framesDropped{};
    void drop(DropReason reason) { ++framesDropped[static_cast<std::size_t>(reason)]; }
    std::uint64_t dropped(DropReason reason) const { return framesDropped[static_cast<std::size_t>(reason)]; }
    std::atomic<std::uint64_t> framesEncoded{0};
    std::atomic<std::uint64_t> keyFramesEncoded{0};
    std::atomic<std::uint64_t> bytesEncoded{0};
    std::atomic<std::uint64_t> keyFrameRequests{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<int> framerate{0};
    std::atomic<int> audioLevel{127};  // -dBov of the last frame
    std::atomic<int> targetBitrateBps{0};
};

// Feeds one appsrc with encoded frames: the timeline of the pushed buffers follows the
// capture timestamps, mapped onto the pipeline's running time at the first frame.
class AppSrcPusher {
public:
    explicit AppSrcPusher(GstElement* appsrc);
    ~AppSrcPusher();
    // False when the pipeline has no clock yet or the appsrc refused the buffer.
    bool push(const std::uint8_t* data, std::size_t size, std::int64_t captureUs, bool delta, int audioLevel = -1);

private:
    GstElement* m_appsrc;
    std::mutex m_mutex;
    bool m_started = false;
    std::int64_t m_firstCaptureUs = 0;
    GstClockTime m_firstRunning = 0;
    GstClockTime m_lastPts = 0;
};

// The payload type of each audio packet as it leaves the payloader, which stamps its own
// on all of them: the sender notes each pushed packet's size and type, the payloader's
// output probe takes them back in order (a size that does not match skips the note).
class PayloadTypeNotes {
public:
    void note(std::size_t size, int payloadType);
    // The last note, for a packet the pipeline refused.
    void unnote();
    // -1 when nothing noted matches.
    int take(std::size_t size);
    // Installs the probe on the payloader's source pad that rewrites the payload type.
    static void install(GstElement* payloader, std::shared_ptr<PayloadTypeNotes> notes);

private:
    std::mutex m_mutex;
    std::deque<std::pair<std::size_t, int>> m_notes;
};

// Audio sender: 10 ms frames of the track's source -> the audio encoder (Opus over
// libopus, or the redundant encoder around it) -> appsrc.
// Frames arrive on the audio engine's thread; control calls from any thread.
class AudioSendStream final : public media::AudioSinkInterface {
public:
    using RedEncoderFactory = std::function<std::unique_ptr<AudioEncoder>(int, std::unique_ptr<AudioEncoder>)>;
    // redPayloadType -1 (or no factory): Opus alone. notes: where each packet's payload
    // type goes when it is not always the payloader's.
    AudioSendStream(GstElement* appsrc, int bitrateBps, int payloadType = 111, int redPayloadType = -1,
                    const RedEncoderFactory& redFactory = {}, std::shared_ptr<PayloadTypeNotes> notes = {});
    ~AudioSendStream() override;
    void setTrack(std::shared_ptr<AudioTrack> track);
    void setSending(bool sending) { m_sending = sending; }
    void setMaxBitrate(std::optional<int> bps);
    void onAudioFrame(const media::AudioFrame& frame) override;
    // The receiver's reports: loss fraction (0..1) and round-trip time, for the encoder, which
    // gets the bitrate allocation again with each.
    void onNetworkFeedback(float lossFraction, int rttMs);
    const SendCounters& counters() const { return m_counters; }

private:
    std::mutex m_trackMutex;
    std::shared_ptr<AudioTrack> m_track;
    std::mutex m_encoderMutex;
    std::unique_ptr<AudioEncoder> m_encoder;
    std::uint32_t m_rtpTimestamp = 0;  // 48 kHz ticks of the audio coded so far
    // The send times follow the samples: a sound device hands its blocks over in bursts, and
    // the payloader makes the RTP time, the receiver's clock for the audio, of each packet's
    // send time. The clock is anchored at one sample and moved only when it must be.
    static constexpr std::int64_t kMaxClockLagUs = 500000;  // longer behind: a real gap
    std::int64_t m_samplesCoded = 0;
    std::int64_t m_clockSample = 0, m_clockUs = 0;  // that sample was taken at that time
    std::int64_t timeOfSample(std::int64_t sample) const
    {
        return m_clockUs + (sample - m_clockSample) * 1000000 / 48000;
    }
    std::shared_ptr<PayloadTypeNotes> m_notes;
    int m_bitrateBps;
    int m_targetBps;  // the last allocation, under m_encoderMutex
    AppSrcPusher m_pusher;
    std::atomic<bool> m_sending{false};
    SendCounters m_counters;
    std::vector<std::uint8_t> m_packet;
};

// Video sender: frames of the track's source -> our encoder on its own queue -> appsrc.
// A frame that arrives while the encoder is busy with two is dropped.
class VideoSendStream final : public media::VideoSinkInterface {
public:
    VideoSendStream(GstElement* appsrc, std::unique_ptr<VideoEncoder> encoder, const NegotiatedCodec& codec,
                    int startBitrateBps);
    ~VideoSendStream() override;
    void setTrack(std::shared_ptr<VideoTrack> track);
    void setSending(bool sending) { m_sending = sending; }
    void setMaxBitrate(std::optional<int> bps);
    void setMaxFramerate(std::optional<double> fps);
    void requestKeyFrame();
    void onFrame(const media::VideoFrame& frame) override;
    const SendCounters& counters() const { return m_counters; }
    std::string implementationName() const;

private:
    class Output;
    void encodeOnQueue(media::VideoFrame frame);

    std::mutex m_trackMutex;
    std::shared_ptr<VideoTrack> m_track;
    std::unique_ptr<VideoEncoder> m_encoder;  // used on m_queue only
    std::unique_ptr<Output> m_output;
    NegotiatedCodec m_codec;
    AppSrcPusher m_pusher;
    std::atomic<bool> m_sending{false};
    std::atomic<bool> m_keyFrameWanted{true};
    std::atomic<int> m_pending{0};
    std::atomic<int> m_maxBitrateBps{0};
    std::atomic<int> m_startBitrateBps;
    std::atomic<double> m_maxFramerate{30.0};
    int m_encWidth = 0;
    int m_encHeight = 0;
    bool m_encScreencast = false;  // the encoder is set up for screen content
    // The size the encoder last refused: its frames are skipped, not retried each time.
    int m_refusedWidth = 0;
    int m_refusedHeight = 0;
    bool m_refusedScreencast = false;
    int m_appliedBitrate = 0;
    double m_appliedFramerate = 0;
    std::int64_t m_nextDueUs = 0;  // the frame-rate cap's next slot
    std::int64_t m_fpsWindowStartUs = 0;
    int m_fpsWindowFrames = 0;
    SendCounters m_counters;
    VideoTapPoint m_tap;  // for a local recording
    // Last member: the queue's thread stops before anything it uses goes.
    std::unique_ptr<platform::SerialQueue> m_queue;
};

}  // namespace zuv::webrtc::internal
