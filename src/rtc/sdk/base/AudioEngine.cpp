/*
 * Joins the device module, the processing module and the mixer of remote tracks through one
 * transport. AttachDevice registers that transport and DetachDevice removes it; the destructor
 * does not touch the device, so an attached device has to be detached first. The map of remotes,
 * guarded by the mutex, ties each receiver id to its track and mixer source. Its first entry
 * starts playout through the manager and its last removal stops it, both after the lock is
 * released.
 */
#include "AudioEngine.h"

#include <functional>

#include "ZuvAdmManager.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/audio_device/AudioDevicePulse.h"
#include "rtc/audio/common_config/CommonConfig.h"

namespace zuv::rtc::base {

namespace {
// Opus in the layer takes 48 kHz mono.
constexpr int kSendRate = 48000;
constexpr std::size_t kSendChannels = 1;
}  // namespace

AudioEngine::AudioEngine(ZuvAdmManager* manager)
    : m_manager(manager),
      m_mixer(std::make_shared<audio::AudioMixer>()),
      m_transport(m_mixer, &m_processing)
{
    // The feed is declared after the transport, so it is constructed later and destroyed earlier.
    // That is why it is handed over here and taken back at the start of the destructor.
    m_transport.SetSpeechFeed(&m_speechFeed);
    if (manager) m_transport.SetPlayoutSilence(&manager->SpeakerSilence());
}

AudioEngine::~AudioEngine()
{
    m_transport.SetSpeechFeed(nullptr);
    // Tracks are shared and can outlive the engine, while they were given only raw pointers to the
    // sources owned by the map; each sink must be removed before the map goes.
    std::lock_guard lock(m_mutex);
    for (auto& [id, remote] : m_remotes)
        if (remote.track) remote.track->removeSink(remote.source.get());
}

void AudioEngine::AttachDevice(audio::AudioDeviceModule* adm)
{
    if (!adm) return;
    // Other kinds of device module skip this step. The handler captures the engine, so
    // DetachDevice has to clear it.
    if (auto* pulse = dynamic_cast<audio::AudioDevicePulse*>(adm))
        pulse->buffer().SetCaptureStoppedHandler([this] { m_processing.SetCaptureAudioState(1); });
    if (adm->RegisterAudioCallback(&m_transport) == 0) return;
    // The device refuses a new transport while it runs, and the microphone may have been
    // started (device selection at joining) before the engine exists: without the transport
    // every captured block is dropped and the speaker is never fed. Restart what runs around
    // the registration.
    const bool recording = adm->Recording(), playing = adm->Playing();
    ZUV_RTC_LOG(Info, "AttachDevice: restarting the running device for the engine's transport, recording:"
                          << recording << " playing:" << playing);
    // Only the directions that were running are stopped, and the same two flags decide below what
    // is started again.
    if (recording) adm->StopRecording();
    if (playing) adm->StopPlayout();
    if (adm->RegisterAudioCallback(&m_transport) != 0) {
        ZUV_RTC_LOG(Error, "AttachDevice: the device module did not take the engine's transport");
        return;
    }
    // Start is called only if Init returned 0. A microphone that fails here does not keep playout
    // from being restarted.
    if (recording && (adm->InitRecording() != 0 || adm->StartRecording() != 0))
        ZUV_RTC_LOG(Warning, "AttachDevice: the microphone did not restart");
    if (playing && (adm->InitPlayout() != 0 || adm->StartPlayout() != 0))
        ZUV_RTC_LOG(Warning, "AttachDevice: playout did not restart");
}

void AudioEngine::DetachDevice(audio::AudioDeviceModule* adm)
{
    if (!adm) return;
    if (auto* pulse = dynamic_cast<audio::AudioDevicePulse*>(adm)) pulse->buffer().SetCaptureStoppedHandler({});
    if (adm->RegisterAudioCallback(nullptr) == 0) return;
    // The device outlives the engine and refuses to drop a transport while it runs: stop it, or
    // its workers go on calling into the transport being destroyed.
    adm->StopRecording();
    adm->StopPlayout();
    if (adm->RegisterAudioCallback(nullptr) != 0)
        ZUV_RTC_LOG(Error, "DetachDevice: the device module kept the engine's transport");
}

void AudioEngine::ApplyOptions()
{
    // Starts from the current configuration so that other settings survive. The switches only turn
    // flags on: one that is off leaves its flag as it was.
    audio::AudioProcessingConfig config = m_processing.GetConfig();
    auto* common = zuv::rtc::CommonConfig::GetInstance();
    if (common->ainr_enabled()) {
        ZUV_RTC_LOG(Info, "ApplyOptions: set ainr enable");
        config.ai_noise_reduction = true;
    }
    if (common->aivad_enabled()) {
        ZUV_RTC_LOG(Info, "ApplyOptions: set aivad enable");
        config.ai_voice_activity = true;
    }
    m_processing.ApplyConfig(config);
}

void AudioEngine::SetMicrophone(const std::shared_ptr<zuv::webrtc::AudioSource>& source,
                                const std::string& streamId)
{
    // The list replaces the previous senders as a whole; with a null source it stays empty, which
    // ends sending.
    std::vector<audio::AudioSender> senders;
    if (source) senders.push_back({source, streamId});
    m_transport.UpdateAudioSenders(std::move(senders), kSendRate, kSendChannels);
}

void AudioEngine::AddRemoteTrack(const std::shared_ptr<zuv::webrtc::RtpReceiver>& receiver)
{
    if (!receiver || receiver->mediaType() != zuv::webrtc::MediaKind::Audio) return;
    auto track = std::dynamic_pointer_cast<zuv::webrtc::AudioTrack>(receiver->track());
    if (!track) return;
    // The hash is cut to 32 bits to serve as an ssrc.
    const std::uint32_t ssrc =
        receiver->ssrc().value_or(static_cast<std::uint32_t>(std::hash<std::string>{}(receiver->id())));
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        // A receiver added twice keeps its first source, so its audio is not mixed twice.
        if (m_remotes.count(receiver->id())) return;
        // Has to be read before the insertion below, after which the map is no longer empty.
        first = m_remotes.empty();
        Remote remote{track, m_mixer->AddSource(ssrc)};
        track->addSink(remote.source.get());
        m_remotes.emplace(receiver->id(), std::move(remote));
    }
    ZUV_RTC_LOG(Info, "AddRemoteTrack: remote audio " << receiver->id() << " mixed as ssrc " << ssrc);
    if (first && m_manager && !m_manager->Playing()) {
        if (m_manager->InitPlayout() != 0 || m_manager->StartPlayout() != 0)
            ZUV_RTC_LOG(Warning, "AddRemoteTrack: playout did not start; remote audio stays unheard");
    }
}

void AudioEngine::RemoveRemoteTrack(const std::shared_ptr<zuv::webrtc::RtpReceiver>& receiver)
{
    if (!receiver) return;
    bool last = false;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_remotes.find(receiver->id());
        if (it == m_remotes.end()) return;
        // The sink comes off before the erase, which drops the map's reference to the source the
        // track points to.
        it->second.track->removeSink(it->second.source.get());
        // Uses the ssrc stored in the source, not the receiver's current one: a track added under
        // a hashed id must leave under that same number even if the receiver has since learned its
        // real ssrc.
        m_mixer->RemoveSource(it->second.source->ssrc());
        m_remotes.erase(it);
        last = m_remotes.empty();
    }
    if (last && m_manager && m_manager->Playing()) m_manager->StopPlayout();
}

std::size_t AudioEngine::RemoteTrackCount() const
{
    std::lock_guard lock(m_mutex);
    return m_remotes.size();
}

std::uint32_t AudioEngine::RemoteSsrc(const zuv::webrtc::RtpReceiver& receiver) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_remotes.find(receiver.id());
    return it == m_remotes.end() ? 0 : it->second.source->ssrc();
}

}  // namespace zuv::rtc::base
