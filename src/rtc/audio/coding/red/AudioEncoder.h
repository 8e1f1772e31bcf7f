#pragma once

// The audio encoder interface of the send side: 10 ms of audio in, a packet out when a whole
// frame is encoded, and the network feedback the sender passes on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/AudioFrame.h"

namespace zuv::rtc::audio {

struct EncodedInfo {
    std::size_t encoded_bytes = 0;
    std::uint32_t encoded_timestamp = 0;
    int payload_type = 0;
    bool speech = true;
    std::vector<EncodedInfo> redundant;  // the parts of a redundant packet, primary last
};

struct BitrateAllocationUpdate {
    std::int64_t target_bitrate_bps = 0;
    std::int64_t stable_target_bitrate_bps = 0;
};

class AudioEncoder {
public:
    virtual ~AudioEncoder() = default;
    virtual int SampleRateHz() const = 0;
    virtual std::size_t NumChannels() const = 0;
    // Appends the packet's bytes to *encoded; encoded_bytes 0 while audio is still collected.
    virtual EncodedInfo Encode(std::uint32_t rtp_timestamp, const zuv::media::AudioFrame& audio,
                               std::vector<std::uint8_t>* encoded) = 0;
    virtual void Reset() = 0;
    virtual void OnReceivedOverhead(std::size_t overhead_bytes_per_packet)
    {
        (void)overhead_bytes_per_packet;
    }
    virtual void OnReceivedUplinkPacketLossFraction(float fraction) { (void)fraction; }
    virtual void OnReceivedRtt(int rtt_ms) { (void)rtt_ms; }
    virtual void OnReceivedUplinkAllocation(BitrateAllocationUpdate update) { (void)update; }
};

}  // namespace zuv::rtc::audio
