/*
 * Turns Opus packets into 10 ms PCM frames with one libopus decoder per object. create() hands out
 * an object only once that decoder exists. Each decode() call advances the decoder's state, so
 * packets belong in playing order, with an empty call in place of a lost one.
 */
#include "AudioCodec.h"

#include <opus/opus.h>

namespace zuv::webrtc {

OpusAudioDecoder::OpusAudioDecoder(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels) {}

std::unique_ptr<OpusAudioDecoder> OpusAudioDecoder::create(int sampleRate, int channels)
{
    if (channels < 1 || channels > 2) return nullptr;
    std::unique_ptr<OpusAudioDecoder> decoder(new OpusAudioDecoder(sampleRate, channels));
    int error = 0;
    // libopus takes 8, 12, 16, 24 or 48 kHz; another rate ends in null.
    decoder->m_decoder = opus_decoder_create(sampleRate, channels, &error);
    if (error != OPUS_OK || !decoder->m_decoder) return nullptr;
    return decoder;
}

OpusAudioDecoder::~OpusAudioDecoder()
{
    if (m_decoder) opus_decoder_destroy(m_decoder);
}

bool OpusAudioDecoder::decode(const std::uint8_t* data, std::size_t size, std::vector<media::AudioFrame>& out)
{
    // 120 ms is the longest Opus packet; the room is made once, not for every packet.
    const int maxSamples = m_sampleRate / 1000 * 120;
    std::vector<std::int16_t>& pcm = m_pcm;
    pcm.resize(static_cast<std::size_t>(maxSamples) * m_channels);
    int samples = 0;
    if (size == 0 || !data) {
        // Null data makes libopus conceal a loss, here with 20 ms: 960 samples per channel at 48
        // kHz.
        samples = opus_decode(m_decoder, nullptr, 0, pcm.data(), m_sampleRate / 50, 0);
    } else {
        samples = opus_decode(m_decoder, data, static_cast<opus_int32>(size), pcm.data(), maxSamples, 0);
    }
    if (samples <= 0) return false;
    const int per10ms = m_sampleRate / 100;
    // samples counts per channel while pcm is interleaved: 20 ms of 48 kHz stereo gives two
    // frames, starting at pcm 0 and 960.
    for (int offset = 0; offset + per10ms <= samples; offset += per10ms) {
        media::AudioFrame frame;
        frame.sampleRate = m_sampleRate;
        frame.channels = m_channels;
        frame.samplesPerChannel = per10ms;
        frame.samples.assign(pcm.begin() + static_cast<std::ptrdiff_t>(offset) * m_channels,
                             pcm.begin() + static_cast<std::ptrdiff_t>(offset + per10ms) * m_channels);
        out.push_back(std::move(frame));
    }
    return true;
}

}  // namespace zuv::webrtc
