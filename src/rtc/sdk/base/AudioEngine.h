#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/webrtc/MediaSource.h"
#include "platform/webrtc/RtpTransceiver.h"
#include "rtc/audio/audio_device/AudioDeviceModule.h"
#include "rtc/audio/mixer/AudioMixer.h"
#include "rtc/audio/processing/AudioProcessingImpl.h"
#include "rtc/audio/transport/MeetingAudioTransport.h"

namespace zuv::rtc::base {

class ZuvAdmManager;

// The media engine's audio: the device module's transport, with the processing module on the
// capture road and the mixer of the remote tracks on the playout road. The published
// microphone source is the transport's audio sender; each remote audio track feeds the mixer
// through its sink, keyed by its ssrc. Any thread.
class AudioEngine {
public:
    // manager: whose device module plays the remote audio (null: nothing is started).
    explicit AudioEngine(ZuvAdmManager* manager);
    ~AudioEngine();

    audio::AudioTransport* transport() { return &m_transport; }
    audio::AudioProcessingImpl& processing() { return m_processing; }
    audio::AudioMixer& mixer() { return *m_mixer; }

    // Makes the engine the device module's transport; a stopped capture reported by the
    // device buffer reaches the processing module's echo controller. A device already
    // recording or playing is restarted around the registration, which it refuses while running.
    void AttachDevice(audio::AudioDeviceModule* adm);
    // Takes the engine's transport and handlers off the device, stopping it first if it runs.
    void DetachDevice(audio::AudioDeviceModule* adm);

    // The voice engine's option step: CommonConfig's AI noise-reduction and voice-activity
    // switches, when on, set the processing module's flags.
    void ApplyOptions();

    // The source the published microphone tracks read, or null to stop sending.
    void SetMicrophone(const std::shared_ptr<zuv::webrtc::AudioSource>& source, const std::string& streamId);

    // Remote audio: the receiver's track feeds the mixer under its ssrc (the receiver id
    // stands in while the remote description names none). Playout starts with the first
    // track and stops after the last.
    void AddRemoteTrack(const std::shared_ptr<zuv::webrtc::RtpReceiver>& receiver);
    void RemoveRemoteTrack(const std::shared_ptr<zuv::webrtc::RtpReceiver>& receiver);
    std::size_t RemoteTrackCount() const;
    // The ssrc a receiver's audio is mixed under; 0 when it is not attached.
    std::uint32_t RemoteSsrc(const zuv::webrtc::RtpReceiver& receiver) const;

private:
    struct Remote {
        std::shared_ptr<zuv::webrtc::AudioTrack> track;
        std::shared_ptr<audio::AudioMixer::Source> source;
    };

    ZuvAdmManager* m_manager;
    audio::AudioProcessingImpl m_processing;
    std::shared_ptr<audio::AudioMixer> m_mixer;
    audio::MeetingAudioTransport m_transport;
    audio::SpeechExcitationFeed m_speechFeed;
    mutable std::mutex m_mutex;
    std::map<std::string, Remote> m_remotes;  // by receiver id
};

}  // namespace zuv::rtc::base
