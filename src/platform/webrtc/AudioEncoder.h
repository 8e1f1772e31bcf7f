#pragma once

// The audio encoder interface of the send side: 10 ms of audio in, a packet out when a whole
// frame is encoded, and the network feedback the sender passes on. The audio sender codes
// through it, so a wrapper (redundant audio) can stand between it and Opus.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/AudioFrame.h"

namespace zuv::webrtc {

class OpusAudioEncoder;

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

// Opus behind the encoder interface: packets on the given payload type, stamped with the
// timestamp of their first 10 ms; an allocation sets the Opus bitrate.
class OpusSpeechEncoder final : public AudioEncoder {
public:
    // Null when libopus refuses the settings.
    static std::unique_ptr<OpusSpeechEncoder> create(int payloadType, int bitrateBps);
    ~OpusSpeechEncoder() override;
    int SampleRateHz() const override;
    std::size_t NumChannels() const override;
    EncodedInfo Encode(std::uint32_t rtp_timestamp, const zuv::media::AudioFrame& audio,
                       std::vector<std::uint8_t>* encoded) override;
    void Reset() override;
    void OnReceivedUplinkAllocation(BitrateAllocationUpdate update) override;
    int bitrate() const;

private:
    OpusSpeechEncoder(int payloadType, std::unique_ptr<OpusAudioEncoder> opus);
    int m_payloadType;
    int m_bitrateBps;
    std::unique_ptr<OpusAudioEncoder> m_opus;
    bool m_collecting = false;
    std::uint32_t m_firstTimestamp = 0;
    std::vector<std::uint8_t> m_packet;
};

}  // namespace zuv::webrtc
