/*
 * Turns PCM audio frames into Opus packets in two layers. The lower one buffers interleaved
 * samples until a full packet duration is there, then codes exactly that much and keeps the
 * remainder for the next call. The upper one wraps it for the RTP sender, adding the payload type
 * and the timestamp of the input that opened the packet. Bitrate changes pass down through the
 * same clamp, and the resulting rate is remembered so that a reset can rebuild the codec with it.
 */
#include "AudioCodec.h"

#include <opus/opus.h>

namespace zuv::webrtc {

OpusAudioEncoder::OpusAudioEncoder(const Settings& settings) : m_settings(settings) {}

std::unique_ptr<OpusAudioEncoder> OpusAudioEncoder::create(const Settings& settings)
{
    if (settings.channels < 1 || settings.channels > 2) return nullptr;
    if (settings.frameMs != 10 && settings.frameMs != 20 && settings.frameMs != 40 && settings.frameMs != 60)
        return nullptr;
    std::unique_ptr<OpusAudioEncoder> encoder(new OpusAudioEncoder(settings));
    int error = 0;
    encoder->m_encoder = opus_encoder_create(settings.sampleRate, settings.channels, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || !encoder->m_encoder) return nullptr;
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_BITRATE(settings.bitrateBps));
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_INBAND_FEC(settings.inbandFec ? 1 : 0));
    // Opus spends bits on in-band FEC only when it expects loss, so enabling FEC without a nonzero
    // percentage would have no effect.
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_PACKET_LOSS_PERC(settings.inbandFec ? 10 : 0));
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_DTX(settings.dtx ? 1 : 0));
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_COMPLEXITY(8));
    return encoder;
}

OpusAudioEncoder::~OpusAudioEncoder()
{
    // Null when opus_encoder_create failed and create() drops the half-built object.
    if (m_encoder) opus_encoder_destroy(m_encoder);
}

void OpusAudioEncoder::setBitrate(int bitrateBps)
{
    // Clamped before it is stored, so m_settings holds what the codec was asked for: 4000 becomes
    // 6000.
    if (bitrateBps < 6000) bitrateBps = 6000;
    if (bitrateBps > 510000) bitrateBps = 510000;
    m_settings.bitrateBps = bitrateBps;
    opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(bitrateBps));
}

bool OpusAudioEncoder::encode(const media::AudioFrame& frame, std::vector<std::uint8_t>& packet)
{
    // Frames of another rate or layout are refused: the audio engine delivers at our rate.
    if (frame.sampleRate != m_settings.sampleRate || frame.channels != m_settings.channels) return false;
    // Only whole frames: stray samples would shift every later packet.
    if (frame.samplesPerChannel <= 0 ||
        frame.samples.size() != static_cast<std::size_t>(frame.samplesPerChannel) * frame.channels)
        return false;
    // False after this point can simply mean that more input is needed: with 20 ms packets, the
    // first 10 ms frame returns false and the second yields the packet.
    m_pending.insert(m_pending.end(), frame.samples.begin(), frame.samples.end());
    // Counts samples over all channels, as m_pending is interleaved: 48000 Hz, 20 ms and 2
    // channels give 48 * 20 * 2 = 1920, while opus_encode takes the per-channel count, 960.
    const std::size_t frameSamples =
        static_cast<std::size_t>(m_settings.sampleRate / 1000 * m_settings.frameMs) * m_settings.channels;
    if (m_pending.size() < frameSamples) return false;
    // The size passed on is also the ceiling opus_encode keeps to; 20 ms at 32000 bps needs only
    // about 80 bytes.
    packet.resize(1500);
    const int bytes = opus_encode(m_encoder, m_pending.data(), static_cast<int>(frameSamples / m_settings.channels),
                                  packet.data(), static_cast<opus_int32>(packet.size()));
    // Removed before the result is checked, so a frame that fails to encode is dropped and not
    // tried again with the next input.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(frameSamples));
    if (bytes <= 0) {
        packet.clear();
        return false;
    }
    packet.resize(static_cast<std::size_t>(bytes));
    return true;
}

}  // namespace zuv::webrtc

#include "AudioEncoder.h"

namespace zuv::webrtc {

namespace {
// Everything but the bitrate comes from the defaults of Settings, so create() and Reset() build
// identically configured encoders.
std::unique_ptr<OpusAudioEncoder> makeOpus(int bitrateBps)
{
    OpusAudioEncoder::Settings settings;
    settings.bitrateBps = bitrateBps;
    return OpusAudioEncoder::create(settings);
}
}  // namespace

// opus must not be null, as its bitrate is read here; create() checks that first.
OpusSpeechEncoder::OpusSpeechEncoder(int payloadType, std::unique_ptr<OpusAudioEncoder> opus)
    : m_payloadType(payloadType), m_bitrateBps(opus->bitrate()), m_opus(std::move(opus))
{
}

OpusSpeechEncoder::~OpusSpeechEncoder() = default;

std::unique_ptr<OpusSpeechEncoder> OpusSpeechEncoder::create(int payloadType, int bitrateBps)
{
    auto opus = makeOpus(bitrateBps);
    if (!opus) return nullptr;
    return std::unique_ptr<OpusSpeechEncoder>(new OpusSpeechEncoder(payloadType, std::move(opus)));
}

int OpusSpeechEncoder::SampleRateHz() const { return m_opus->settings().sampleRate; }

std::size_t OpusSpeechEncoder::NumChannels() const { return static_cast<std::size_t>(m_opus->settings().channels); }

int OpusSpeechEncoder::bitrate() const { return m_opus->bitrate(); }

EncodedInfo OpusSpeechEncoder::Encode(std::uint32_t rtp_timestamp, const media::AudioFrame& audio,
                                      std::vector<std::uint8_t>* encoded)
{
    EncodedInfo info;
    info.payload_type = m_payloadType;
    // The packet carries the timestamp of its first input, not its last: 10 ms inputs at 0 and 480
    // give one 20 ms packet stamped 0.
    if (!m_collecting) {
        m_collecting = true;
        m_firstTimestamp = rtp_timestamp;
    }
    if (!m_opus->encode(audio, m_packet)) return info;
    m_collecting = false;
    info.encoded_timestamp = m_firstTimestamp;
    info.encoded_bytes = m_packet.size();
    // Appended, so bytes already in the caller's buffer stay in front; encoded_bytes counts only
    // this packet.
    encoded->insert(encoded->end(), m_packet.begin(), m_packet.end());
    return info;
}

void OpusSpeechEncoder::Reset()
{
    // A new encoder discards both the codec history and the buffered samples. If it cannot be
    // made, the old one stays, so m_opus is not left null.
    if (auto fresh = makeOpus(m_bitrateBps)) m_opus = std::move(fresh);
    m_collecting = false;
}

void OpusSpeechEncoder::OnReceivedUplinkAllocation(BitrateAllocationUpdate update)
{
    if (update.target_bitrate_bps <= 0) return;
    m_opus->setBitrate(static_cast<int>(update.target_bitrate_bps));
    // Read back from the encoder and not copied from the update, so Reset() starts from the rate
    // in effect.
    m_bitrateBps = m_opus->bitrate();
}

}  // namespace zuv::webrtc
