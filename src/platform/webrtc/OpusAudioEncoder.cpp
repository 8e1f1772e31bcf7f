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
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_PACKET_LOSS_PERC(settings.inbandFec ? 10 : 0));
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_DTX(settings.dtx ? 1 : 0));
    opus_encoder_ctl(encoder->m_encoder, OPUS_SET_COMPLEXITY(8));
    return encoder;
}

OpusAudioEncoder::~OpusAudioEncoder()
{
    if (m_encoder) opus_encoder_destroy(m_encoder);
}

void OpusAudioEncoder::setBitrate(int bitrateBps)
{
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
    m_pending.insert(m_pending.end(), frame.samples.begin(), frame.samples.end());
    const std::size_t frameSamples =
        static_cast<std::size_t>(m_settings.sampleRate / 1000 * m_settings.frameMs) * m_settings.channels;
    if (m_pending.size() < frameSamples) return false;
    packet.resize(1500);
    const int bytes = opus_encode(m_encoder, m_pending.data(), static_cast<int>(frameSamples / m_settings.channels),
                                  packet.data(), static_cast<opus_int32>(packet.size()));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(frameSamples));
    if (bytes <= 0) {
        packet.clear();
        return false;
    }
    packet.resize(static_cast<std::size_t>(bytes));
    return true;
}

}  // namespace zuv::webrtc
