#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/AudioFrame.h"

namespace zuv::audio {

// The null sink that carries the computer's own sound, and its monitor, the loopback source.
inline constexpr const char* kLoopbackSinkName = "ZUVMeetingOutput";
inline constexpr const char* kLoopbackSourceName = "ZUVMeetingOutput.monitor";

struct AudioDeviceEntry {
    std::string name;         // the server's device name (stable id)
    std::string description;  // what users read
    int channels = 0;
    int sampleRate = 0;
    std::uint32_t index = UINT32_MAX;  // the server's index while the device exists
    bool monitor = false;              // a sink's monitor source
    std::string activePort;            // e.g. "analog-output-speaker"; empty when the device has none
};

enum class DeviceEvent {
    SinkAdded,
    SinkRemoved,
    SinkChanged,
    SourceAdded,
    SourceRemoved,
    SourceChanged,
    ServerChanged
};

// A playback stream of any client, as the server lists it.
struct PlaybackStreamEntry {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t sink = UINT32_MAX;          // index of the sink it plays on
    std::uint32_t ownerModule = UINT32_MAX;   // the module that made it (a loopback), else none
    std::string name;
    std::string processId;                    // "application.process.id", empty when unknown
};

// A stream in the device's own rate and channels, as the server opened it.
struct StreamFormat {
    int sampleRate = 0;
    int channels = 0;
    std::uint32_t deviceIndex = UINT32_MAX;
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
    // Every source, monitors included (AudioDeviceEntry::monitor tells them apart).
    std::vector<AudioDeviceEntry> allSources();
    std::optional<AudioDeviceEntry> sinkInfo(const std::string& sink);
    std::optional<AudioDeviceEntry> sourceInfo(const std::string& source);
    std::string defaultSinkName();
    std::string defaultSourceName();

    static constexpr std::uint32_t kMaxVolume = 65536;  // the server's 100 %
    std::optional<std::uint32_t> sinkVolume(const std::string& sink);
    std::optional<std::uint32_t> sourceVolume(const std::string& source);
    bool setSinkVolume(const std::string& sink, std::uint32_t volume);
    bool setSourceVolume(const std::string& source, std::uint32_t volume);
    std::optional<bool> sinkMute(const std::string& sink);
    bool setSinkMute(const std::string& sink, bool mute);
    std::optional<bool> sourceMute(const std::string& source);
    bool setSourceMute(const std::string& source, bool mute);

    // Modules of the server. loadModule answers the new module's index.
    std::optional<std::uint32_t> loadModule(const std::string& name, const std::string& arguments);
    bool unloadModule(std::uint32_t index);
    // The module that owns a sink (a null sink's module), if any.
    std::optional<std::uint32_t> sinkOwnerModule(const std::string& sink);
    // A property of a sink's proplist ("" when absent).
    std::string sinkProperty(const std::string& sink, const std::string& key);
    bool setDefaultSink(const std::string& sink);
    std::vector<PlaybackStreamEntry> playbackStreams();
    bool movePlaybackStream(std::uint32_t stream, const std::string& sink);
    bool setPlaybackStreamVolume(std::uint32_t stream, std::uint32_t volume);
    std::optional<std::uint32_t> playbackStreamVolume(std::uint32_t stream);

    // Sink, source and server-default changes, on the connection's thread (no calls back into
    // this object from there). Set before connect().
    using DeviceEventCallback = std::function<void(DeviceEvent, std::uint32_t index)>;
    void setDeviceEventCallback(DeviceEventCallback callback);

    // Streams in the device's own format, bound to their device (its removal ends them).
    // Capture hands interleaved float samples (null for a hole of silence); playout asks for
    // interleaved 16-bit frames. sampleRate/channels 0 take the device's own. The callbacks run
    // on the connection's thread; after close...Stream() returns none is running or will run.
    // They share the recording and playout slots of startRecording/startPlayout.
    using RawCaptureCallback = std::function<void(const float* samples, std::size_t frames)>;
    using RawRenderCallback = std::function<void(std::int16_t* out, std::size_t frames)>;
    std::optional<StreamFormat> openCaptureStream(const std::string& source, int sampleRate, int channels,
                                                  std::uint32_t fragmentBytes, RawCaptureCallback callback);
    std::optional<StreamFormat> openPlayoutStream(const std::string& sink, int sampleRate, int channels,
                                                  std::uint32_t targetBytes, RawRenderCallback callback);
    void closeCaptureStream() { stopRecording(); }
    // Drops what the playout stream holds, so the server asks for new frames at once.
    void flushPlayoutStream();
    void closePlayoutStream() { stopPlayout(); }
    // Latency of the open stream in microseconds (0 when none).
    std::int64_t recordingLatencyUs();
    std::int64_t playoutLatencyUs();

    // An empty device name means the server's default device.
    bool startRecording(const std::string& source, int sampleRate, int channels, CaptureCallback callback);
    void stopRecording();
    bool recording() const;
    bool startPlayout(const std::string& sink, int sampleRate, int channels, RenderCallback callback);
    void stopPlayout();
    bool playing() const;
    // Latency of the playout stream in milliseconds (0 when not playing).
    int playoutLatencyMs();


private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zuv::audio
