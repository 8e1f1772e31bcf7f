#pragma once

#include "platform/media/AudioFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace zuv::webrtc {

// Opus over libopus: 48 kHz, 20 ms packets, built from two 10 ms frames.
// One thread at a time (the audio sender's).
class OpusAudioEncoder {
public:
    struct Settings {
        int sampleRate = 48000;
        int channels = 1;
        int bitrateBps = 32000;
        bool inbandFec = true;
        bool dtx = false;
        int frameMs = 20;
    };
    static std::unique_ptr<OpusAudioEncoder> create(const Settings& settings);
    ~OpusAudioEncoder();

    // Feeds 10 ms; returns true and fills packet when a whole frame is encoded.
    bool encode(const media::AudioFrame& frame, std::vector<std::uint8_t>& packet);
    void setBitrate(int bitrateBps);
    int bitrate() const { return m_settings.bitrateBps; }
    const Settings& settings() const { return m_settings; }

private:
    explicit OpusAudioEncoder(const Settings& settings);
    Settings m_settings;
    ::OpusEncoder* m_encoder = nullptr;
    std::vector<std::int16_t> m_pending;
};

// Opus decoder; conceals a lost packet when handed an empty one.
class OpusAudioDecoder {
public:
    static std::unique_ptr<OpusAudioDecoder> create(int sampleRate, int channels);
    ~OpusAudioDecoder();
    // Decodes one packet into frames of 10 ms (appended). False on a corrupt packet.
    bool decode(const std::uint8_t* data, std::size_t size, std::vector<media::AudioFrame>& out);
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }

private:
    OpusAudioDecoder(int sampleRate, int channels);
    int m_sampleRate;
    int m_channels;
    ::OpusDecoder* m_decoder = nullptr;
    std::vector<std::int16_t> m_pcm;  // room for the longest packet, kept between packets
};

}  // namespace zuv::webrtc
