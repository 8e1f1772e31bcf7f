#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "ChannelConfiguration.h"
#include "platform/webrtc/PeerConnectionFactory.h"

namespace zuv::platform {
class SerialQueue;
}

namespace zuv::rtc::base {

class AudioEngine;

struct AudioOptions {
    bool echoCancellation = true;
    bool autoGainControl = true;
    bool noiseSuppression = true;
    bool residualEchoDetector = true;
};

// The one owner of the media engine of the process: every peer connection, local stream
// and local track is made here. Work runs on its own queue ("pc thread"); callers block.
class PeerConnectionDependencyFactory {
public:
    // Created on the first call (thread-safe); lives until the process ends.
    static std::shared_ptr<PeerConnectionDependencyFactory> GetInstance();
    virtual ~PeerConnectionDependencyFactory();

    // Builds the media engine first when it is still missing; null when it cannot start.
    virtual const std::shared_ptr<zuv::webrtc::PeerConnectionFactory>& PeerConnectionFactory();
    std::shared_ptr<zuv::webrtc::PeerConnectionFactory> GetPeerConnectionFactory();

    std::shared_ptr<zuv::webrtc::PeerConnection> CreatePeerConnection(
        const ChannelConfiguration& configuration, zuv::webrtc::PeerConnectionObserver* observer);
    std::shared_ptr<zuv::webrtc::MediaStream> CreateLocalMediaStream(const std::string& label);
    std::shared_ptr<zuv::webrtc::VideoTrack> CreateLocalVideoTrack(
        const std::string& id, std::shared_ptr<zuv::webrtc::VideoSource> source);
    // With every processing switch on, the track reads the shared microphone source, which
    // the audio engine feeds with processed capture; capture runs while such a track lives.
    std::shared_ptr<zuv::webrtc::AudioTrack> CreateLocalAudioTrack(const std::string& id);
    std::shared_ptr<zuv::webrtc::AudioTrack> CreateLocalAudioTrack(
        const std::string& id, std::shared_ptr<zuv::webrtc::AudioSource> source);
    std::shared_ptr<zuv::webrtc::AudioSource> CreateAudioSource(const AudioOptions& options);
    std::shared_ptr<zuv::webrtc::VideoSource> CreateVideoSource(bool screencast);

    // The experimental switches of the media engine, fixed at creation.
    const std::string& FieldTrials() const { return m_fieldTrials; }
    // Where every peer-connection observer call runs (the engine's signaling queue).
    zuv::platform::SerialQueue& SignalingQueue();
    // The audio of the media engine: processing on capture, the mix of remote tracks on playout.
    AudioEngine& Audio() { return *m_audio; }

    static constexpr bool kEchoCancellation = true;
    static constexpr bool kAutoGainControl = true;
    static constexpr bool kNoiseSuppression = true;
    static constexpr bool kAec3 = true;

private:
    PeerConnectionDependencyFactory();
    void CreatePeerConnectionFactory();
    void CreatePeerConnectionOnCurrentThread();

    std::unique_ptr<zuv::platform::SerialQueue> m_pcThread;
    std::shared_ptr<zuv::webrtc::PeerConnectionFactory> m_pcFactory;
    std::string m_fieldTrials;
    std::unique_ptr<AudioEngine> m_audio;
    std::weak_ptr<zuv::webrtc::AudioSource> m_microphone;  // pc thread
};

// Field trials of the media engine, as installed with the switches above.
std::string BuildFieldTrials(bool echoCancellation, bool aec3);

}  // namespace zuv::rtc::base
