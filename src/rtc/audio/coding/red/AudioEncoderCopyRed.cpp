/*
 * Wraps a speech encoder: each new frame is written out with copies of the frames kept in the
 * slots, then replaces the oldest of them. Network feedback goes on to the speech encoder and also
 * steers the controller, where round-trip times feed the congestion estimate and a loss report
 * picks the redundancy level. Encode reads that level as its cap on copies, and the next bitrate
 * update divides the target by it. Nothing here locks, so the caller must keep encoding and
 * feedback calls from overlapping.
 */
#include "AudioEncoderCopyRed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/webrtc/WebRtcLog.h"
#include "rtc/common/FieldTrial.h"

namespace zuv::rtc::audio {

namespace {
CongestionDetector::Clock orSteady(CongestionDetector::Clock clock)
{
    if (clock) return clock;
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}
}  // namespace

// last_reset_ is read from clock_, so clock_ must stay declared before it.
CongestionDetector::CongestionDetector(Clock clock)
    : clock_(orSteady(std::move(clock))), last_reset_(clock_())
{
}

std::int64_t CongestionDetector::Update(std::int64_t rtt)
{
    const std::int64_t now = clock_();
    // After 90 s the estimate starts anew and this sample becomes the minimum, so a route that has
    // become slower for good stops counting as congestion.
    if (reset_interval_ != 0 && now - last_reset_ > reset_interval_) {
        ZUV_RTC_LOG(Info, "CongestionDetector::Update: Current rtt:" << rtt << ", congestion delay:"
                                                                     << smoothed_delay_);
        count_ = min_rtt_ = delay_ = smoothed_delay_ = 0;
        last_reset_ = now;
    }
    if (count_++ == 0) {
        min_rtt_ = rtt;
        delay_ = smoothed_delay_ = 0;
        return 0;
    }
    // A lower sample pulls the minimum down only part of the way, so one odd reading can't set it:
    // with 100 and a sample of 60 it becomes 94. The delay is then -34, which is why the smoothed
    // value is held at 0 or above.
    if (rtt < min_rtt_)
        min_rtt_ =
            static_cast<std::int64_t>(0.85f * static_cast<float>(min_rtt_) + 0.15f * static_cast<float>(rtt));
    delay_ = rtt - min_rtt_;
    // The fraction is cut off at each step: a constant delay of 100 ms gives 4, 7, 10 from a start
    // of 0.
    smoothed_delay_ =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(0.96f * static_cast<float>(smoothed_delay_) +
                                                            0.04f * static_cast<float>(delay_)));
    return smoothed_delay_;
}

AudioNetworkController::AudioNetworkController(CongestionDetector::Clock clock) : detector_(std::move(clock))
{
}

// Only stores the figures; the level changes with the next loss report.
void AudioNetworkController::OnRtt(int rtt_ms)
{
    rtt_ = static_cast<std::uint32_t>(rtt_ms);
    detector_.Update(rtt_ms);
}

void AudioNetworkController::OnLossFraction(float fraction)
{
    loss_ = 0.88f * loss_ + 0.12f * fraction;
    int level;
    // Congestion is tested first, so a queue of 61 ms or more keeps the level at 2 even under
    // heavy loss, as more copies would add to the load. Otherwise smoothed loss above 0.3 adds
    // rounded steps: 0.7 gives 2 + 2 = 4, with 5 as the ceiling. At lower loss, a round trip above
    // 100 ms gives 3.
    if (loss_ > 0 && detector_.smoothed_delay() >= 61)
        level = 2;
    else if (loss_ > 0.3f)
        level = std::min(5, 2 + static_cast<int>((loss_ - 0.3f) * 0.5f * 10 + 0.5f));
    else
        level = rtt_ > 100 ? 3 : 2;
    if (level != level_) {
        level_ = level;
        ZUV_RTC_LOG(Info, "OnLossFraction: New fec num:"
                              << level << ", rtt:" << rtt_ << ", loss fraction:" << fraction
                              << ", congestion delay:" << detector_.smoothed_delay() << ", bwe:" << bwe_);
    }
}

std::size_t AudioEncoderCopyRed::RedundancyFromFieldTrial()
{
    const std::string value = zuv::rtc::field_trial::FindFullName("WebRTC-Audio-Red-For-Opus");
    std::size_t n = 0;
    // "Enabled-3" gives 3 and "Enabled-0" gives no slots, hence no copies; "Enabled-12" or text of
    // another form falls back to 5.
    if (std::sscanf(value.c_str(), "Enabled-%zu", &n) == 1 && n < 10) return n;
    return 5;
}

AudioEncoderCopyRed::AudioEncoderCopyRed(int red_payload_type, std::unique_ptr<AudioEncoder> speech,
                                         CongestionDetector::Clock clock)
    : speech_(std::move(speech)), red_payload_type_(red_payload_type), controller_(std::move(clock))
{
    if (!speech_) {
        ZUV_RTC_LOG(Error, "AudioEncoderCopyRed: Speech encoder not provided.");
        std::abort();
    }
    primary_.reserve(kMaxPacketBytes);
    slots_.resize(RedundancyFromFieldTrial());
    for (auto& s : slots_) s.bytes.reserve(kMaxPacketBytes);
    earlier_.reserve(slots_.size());
}

EncodedInfo AudioEncoderCopyRed::Encode(std::uint32_t rtp_timestamp, const zuv::media::AudioFrame& audio,
                                        std::vector<std::uint8_t>* encoded)
{
    primary_.clear();
    EncodedInfo info = speech_->Encode(rtp_timestamp, audio, &primary_);
    if (!info.redundant.empty()) {
        ZUV_RTC_LOG(Error, "AudioEncoderCopyRed::Encode: Cannot use nested redundant encoders.");
        std::abort();
    }
    // No output for this frame: nothing is appended and the slots don't age.
    if (info.encoded_bytes == 0) return info;
    info.encoded_bytes = primary_.size();
    // The caller's buffer may already hold bytes; the payload is appended and only its own length
    // is reported.
    const std::size_t start = encoded->size();
    if (primary_.size() > kMaxBlockBytes) {
        // A RED header cannot describe it: sent as it is, on its own payload type.
        encoded->insert(encoded->end(), primary_.begin(), primary_.end());
    } else {
        const int level = controller_.redundancy_level();
        // Remembered for OnReceivedUplinkAllocation, which shares the bitrate among the new frame
        // and this many copies.
        copies_in_use_ = level;
        // Room left for the copies: a limit of 1200 and a frame of 160 bytes leave 1040. The test
        // keeps the unsigned subtraction from wrapping.
        const std::size_t available =
            max_packet_length_ > primary_.size() ? max_packet_length_ - primary_.size() : 0;
        std::vector<zuv::webrtc::RedSourceBlock>& earlier = earlier_;
        earlier.clear();
        // These entries point into the slots' buffers, so the payload must be written before the
        // slots are aged below.
        for (const Slot& s : slots_)
            earlier.push_back({s.info.payload_type, s.info.encoded_timestamp, s.bytes.data(), s.info.encoded_bytes});
        const zuv::webrtc::RedSourceBlock primary{info.payload_type, info.encoded_timestamp, primary_.data(),
                                                   primary_.size()};
        const std::size_t taken =
            zuv::webrtc::WriteRedPayload(primary, earlier.data(), earlier.size(),
                                         static_cast<std::size_t>(std::max(level, 0)), available, rtp_timestamp,
                                         *encoded);
        // Lists what the packet carries, with the new frame last; it stays empty when no copy was
        // taken.
        std::vector<EncodedInfo> parts;
        for (std::size_t k = taken; k-- > 0;) parts.push_back(slots_[k].info);  // oldest first
        if (taken > 0) parts.push_back(info);
        info.redundant = std::move(parts);
    }
    // Age the list: the newest slot gets this primary.
    if (!slots_.empty()) {
        // Moves the oldest slot to the front, so [a, b, c] becomes [c, a, b] and c's buffer is
        // reused for this frame.
        std::rotate(slots_.rbegin(), slots_.rbegin() + 1, slots_.rend());
        slots_.front().info = info;
        // The list describes this packet, not the frame, so the slot doesn't keep it.
        slots_.front().info.redundant.clear();
        slots_.front().info.encoded_bytes = primary_.size();
        slots_.front().bytes.assign(primary_.begin(), primary_.end());
    }
    // Set only after the slot has its copy of info, because a later packet must name the speech
    // codec's payload type for that block.
    if (primary_.size() <= kMaxBlockBytes) info.payload_type = red_payload_type_;
    info.encoded_bytes = encoded->size() - start;
    return info;
}

// Drops the stored frames so that no audio from before the reset goes out as a copy. The
// controller's level and the smoothed bitrate are kept.
void AudioEncoderCopyRed::Reset()
{
    speech_->Reset();
    for (auto& s : slots_) {
        s.info = EncodedInfo{};
        s.bytes.clear();
    }
}

void AudioEncoderCopyRed::OnReceivedOverhead(std::size_t overhead)
{
    // An overhead of 40 leaves 1160 bytes; 1200 or more leaves 0, and with it no room for copies.
    max_packet_length_ = overhead < kMaxPacketBytes ? kMaxPacketBytes - overhead : 0;
    speech_->OnReceivedOverhead(overhead);
}

void AudioEncoderCopyRed::OnReceivedUplinkPacketLossFraction(float fraction)
{
    speech_->OnReceivedUplinkPacketLossFraction(fraction);
    controller_.OnLossFraction(fraction);
}

void AudioEncoderCopyRed::OnReceivedRtt(int rtt_ms)
{
    speech_->OnReceivedRtt(rtt_ms);
    controller_.OnRtt(rtt_ms);
}

void AudioEncoderCopyRed::OnReceivedUplinkAllocation(BitrateAllocationUpdate update)
{
    const std::int64_t target = update.target_bitrate_bps;
    controller_.set_bwe(static_cast<std::int32_t>(target));
    // With 60000 bps and 2 copies each frame's share is 20000. Smoothing from 32000 gives 30200,
    // and rounding to whole thousands passes 30000 to the speech encoder. The clamp applies to the
    // value sent, not to the stored average.
    const std::int64_t perCopy = target / (copies_in_use_ + 1);
    smoothed_bitrate_ = static_cast<std::int64_t>(0.85f * static_cast<float>(smoothed_bitrate_) +
                                                  0.15f * static_cast<float>(perCopy));
    std::int64_t v = std::clamp<std::int64_t>(smoothed_bitrate_, 12000, 32000);
    v = (v + 500) / 1000 * 1000;
    update.target_bitrate_bps = v;
    update.stable_target_bitrate_bps = v;
    speech_->OnReceivedUplinkAllocation(update);
}

}  // namespace zuv::rtc::audio
