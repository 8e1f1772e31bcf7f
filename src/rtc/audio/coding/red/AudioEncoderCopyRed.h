#pragma once

// Redundant audio (RFC 2198): every packet carries the new frame and copies of earlier ones;
// how many follows the measured loss, round-trip time and congestion.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "AudioEncoder.h"
#include "platform/webrtc/RedPayload.h"

namespace zuv::rtc::audio {

// Queuing delay estimated from round-trip times against their running minimum (ms).
class CongestionDetector {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds
    explicit CongestionDetector(Clock clock);
    std::int64_t Update(std::int64_t rtt);
    std::int64_t smoothed_delay() const { return smoothed_delay_; }
    std::int64_t min_rtt() const { return min_rtt_; }

private:
    Clock clock_;
    std::int64_t count_ = 0, min_rtt_ = 0, delay_ = 0, smoothed_delay_ = 0;
    std::int64_t reset_interval_ = 90000;
    std::int64_t last_reset_;
};

class AudioNetworkController {
public:
    explicit AudioNetworkController(CongestionDetector::Clock clock);
    void OnLossFraction(float fraction);
    void OnRtt(int rtt_ms);
    void set_bwe(std::int32_t bwe) { bwe_ = bwe; }
    int redundancy_level() const { return level_; }
    float smoothed_loss() const { return loss_; }
    const CongestionDetector& detector() const { return detector_; }

private:
    int level_ = 2;
    std::uint32_t rtt_ = 0;
    std::int32_t bwe_ = 0;
    float loss_ = 0;
    CongestionDetector detector_;
};

class AudioEncoderCopyRed : public AudioEncoder {
public:
    static constexpr std::size_t kMaxPacketBytes = 1200;
    static constexpr std::uint32_t kMaxTimestampOffset = zuv::webrtc::kMaxRedTimestampOffset;
    static constexpr std::size_t kMaxBlockBytes = zuv::webrtc::kMaxRedBlockBytes;

    // The slot count: "WebRTC-Audio-Red-For-Opus" of the field trials, "Enabled-N" with N below 10.
    static std::size_t RedundancyFromFieldTrial();

    AudioEncoderCopyRed(int red_payload_type, std::unique_ptr<AudioEncoder> speech,
                        CongestionDetector::Clock clock = {});

    int SampleRateHz() const override { return speech_->SampleRateHz(); }
    std::size_t NumChannels() const override { return speech_->NumChannels(); }
    EncodedInfo Encode(std::uint32_t rtp_timestamp, const zuv::media::AudioFrame& audio,
                       std::vector<std::uint8_t>* encoded) override;
    void Reset() override;
    void OnReceivedOverhead(std::size_t overhead) override;
    void OnReceivedUplinkPacketLossFraction(float fraction) override;
    void OnReceivedRtt(int rtt_ms) override;
    void OnReceivedUplinkAllocation(BitrateAllocationUpdate update) override;

    std::size_t slots() const { return slots_.size(); }
    std::int64_t smoothed_bitrate() const { return smoothed_bitrate_; }
    int copies_in_use() const { return copies_in_use_; }
    AudioNetworkController& controller() { return controller_; }
    AudioEncoder& speech() { return *speech_; }

private:
    struct Slot {
        EncodedInfo info;
        std::vector<std::uint8_t> bytes;
    };
    std::unique_ptr<AudioEncoder> speech_;
    int red_payload_type_;
    std::size_t max_packet_length_ = kMaxPacketBytes;
    std::vector<std::uint8_t> primary_;
    std::vector<Slot> slots_;  // newest first
    std::vector<zuv::webrtc::RedSourceBlock> earlier_;  // the slots as the payload writer takes them
    std::int64_t smoothed_bitrate_ = 32000;
    int copies_in_use_ = 2;
    AudioNetworkController controller_;
};

// The payload format and the receive side are the WebRTC layer's, which unpacks RED.
using zuv::webrtc::kMaxRedBlocks;
using zuv::webrtc::ParseRedPayload;
using zuv::webrtc::RedBlock;
using zuv::webrtc::RedReceiver;

}  // namespace zuv::rtc::audio
