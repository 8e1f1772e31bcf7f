#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/AudioFrame.h"

namespace zuv::audio {

struct AudioDeviceEntry {
    std::string name;         // the server's device name (stable id)
    std::string description;  // what users read
    int channels = 0;
};

// A connection to the PulseAudio server: device lists, volume and mute of devices, and
// one recording and one playout stream in 10 ms blocks of 16-bit PCM. Thread-safe, except
// that no call may come from inside a capture or render callback (they run on the
// connection's own thread).
class PulseAudio {
public:
    using CaptureCallback = std::function<void(const media::AudioFrame&)>;
    // Fills the frame (rate, channels and 10 ms size already set) with the next block.
    using RenderCallback = std::function<void(media::AudioFrame&)>;

    explicit PulseAudio(std::string clientName);
    ~PulseAudio();
    PulseAudio(const PulseAudio&) = delete;
    PulseAudio& operator=(const PulseAudio&) = delete;

    // False when no server answers (the reason is in lastError()).
    bool connect();
    void disconnect();
    bool connected() const;
    std::string lastError() const;

    std::vector<AudioDeviceEntry> sinks();
    // Microphones and other inputs; the monitors of sinks are left out.
    std::vector<AudioDeviceEntry> sources();
    std::string defaultSinkName();
    std::string defaultSourceName();

    static constexpr std::uint32_t kMaxVolume = 65536;  // the server's 100 %
    std::optional<std::uint32_t> sinkVolume(const std::string& sink);
    std::optional<std::uint32_t> sourceVolume(const std::string& source);
    bool setSinkVolume(const std::string& sink, std::uint32_t volume);
    bool setSourceVolume(const std::string& source, std::uint32_t volume);
    std::optional<bool> sinkMute(const std::string& sink);
    bool setSinkMute(const std::string& sink, bool mute);

    // An empty device name means the server's default device.
    bool startRecording(const std::string& source, int sampleRate, int channels, CaptureCallback callback);
    void stopRecording();
    bool recording() const;
    bool startPlayout(const std::string& sink, int sampleRate, int channels, RenderCallback callback);
    void stopPlayout();
    bool playing() const;
    // Latency of the playout stream in milliseconds (0 when not playing).
    int playoutLatencyMs();

    // What changed among the server's devices: an input or output came or went, or the server's
    // defaults changed.
    enum class DeviceChange { Source, Sink, Defaults };
    using DeviceChangeCallback = std::function<void(DeviceChange)>;
    // Reports device changes until disconnect, on the connection's own thread (no call into this
    // object from there). False when not connected or the server refuses.
    bool watchDevices(DeviceChangeCallback callback);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zuv::audio
