/*
 * Presents the sinks and sources of a PulseAudio server as an AudioDeviceModule and moves audio
 * between their streams and the registered AudioTransport. A caller runs Init, picks a device by
 * index, calls InitPlayout or InitRecording and then the matching start; a stop clears the
 * initialised flag, so the next start needs the init step again. Captured frames reach the
 * transport through onCaptured, and playout frames are filled through onRender. m_mutex guards the
 * selection and the state flags, m_transportMutex guards m_transport, and the two are not held
 * together.
 */
#include "PulseAudioDeviceModule.h"

#include <algorithm>
#include <cstring>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::audio {

namespace {

// Clears the whole buffer and copies at most size - 1 bytes, so the result is always terminated:
// with size 8, a 10-byte text keeps its first 7 bytes. The size must be at least 1, because size -
// 1 would wrap at zero.
void copyText(char* out, std::size_t size, const std::string& text)
{
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// Marks the guid of entry 0, which is this prefix followed by the name of the server's current
// default device.
constexpr const char* kDefaultGuidPrefix = "[default]";

}  // namespace

std::shared_ptr<AudioDeviceModule> AudioDeviceModule::Create(AudioLayer layer)
{
    // Other layers get a null pointer, so the caller has to test the result.
    if (layer != kPlatformDefaultAudio) {
        ZUV_RTC_LOG(Error, "AudioDeviceModule::Create: no device module for audio layer " << layer);
        return nullptr;
    }
    return std::make_shared<PulseAudioDeviceModule>();
}

PulseAudioDeviceModule::PulseAudioDeviceModule() : m_pulse("ZUVMeeting") {}

PulseAudioDeviceModule::~PulseAudioDeviceModule()
{
    // Both stream callbacks capture this, so the streams are stopped before any member is
    // destroyed.
    m_pulse.stopRecording();
    m_pulse.stopPlayout();
}

std::int32_t PulseAudioDeviceModule::ActiveAudioLayer(AudioLayer* layer) const
{
    if (!layer) return -1;
    *layer = kPlatformDefaultAudio;
    return 0;
}

std::int32_t PulseAudioDeviceModule::Init()
{
    std::lock_guard lock(m_mutex);
    if (m_initialized) return 0;
    if (!m_pulse.connect()) {
        ZUV_RTC_LOG(Error, "PulseAudioDeviceModule::Init: " << m_pulse.lastError());
        return -1;
    }
    m_initialized = true;
    return 0;
}

std::int32_t PulseAudioDeviceModule::Terminate()
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized) return 0;
    // A running stream blocks the disconnect, and the module stays initialised until the caller
    // has stopped both directions.
    if (m_pulse.recording()) {
        ZUV_RTC_LOG(Error, "PulseAudioDeviceModule::Terminate: Recording must be stopped");
        return -1;
    }
    if (m_pulse.playing()) {
        ZUV_RTC_LOG(Error, "PulseAudioDeviceModule::Terminate: Playback must be stopped");
        return -1;
    }
    m_pulse.disconnect();
    // Dropping these flags forces the init steps to be repeated after the next Init. The chosen
    // devices, the stereo settings and the microphone mute are kept.
    m_initialized = m_playoutInitialized = m_recordingInitialized = false;
    m_speakerInitialized = m_microphoneInitialized = false;
    return 0;
}

bool PulseAudioDeviceModule::Initialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

// Builds the list that playout indexes refer to: entry 0 stands for the default device and the
// server's sinks follow from 1. The server is asked on each call, so an index is only as current
// as the list it came from. Before Init the list is empty, which makes the callers report no
// devices or fail their index check.
std::vector<PulseAudioDeviceModule::Entry> PulseAudioDeviceModule::playoutEntries()
{
    std::vector<Entry> entries;
    if (!Initialized()) return entries;
    entries.push_back({"", "Default"});
    for (const auto& sink : m_pulse.sinks()) entries.push_back({sink.name, sink.description});
    return entries;
}

// Recording counterpart of playoutEntries, with the same numbering: index 1 is the first source.
std::vector<PulseAudioDeviceModule::Entry> PulseAudioDeviceModule::recordingEntries()
{
    std::vector<Entry> entries;
    if (!Initialized()) return entries;
    entries.push_back({"", "Default"});
    for (const auto& source : m_pulse.sources()) entries.push_back({source.name, source.description});
    return entries;
}

// The default entry is counted too, so two sinks give 3 and the valid indexes are 0 to 2.
std::int16_t PulseAudioDeviceModule::PlayoutDevices()
{
    const auto entries = playoutEntries();
    // Only the default entry means there is no device at all.
    return entries.size() <= 1 ? 0 : static_cast<std::int16_t>(entries.size());
}

std::int16_t PulseAudioDeviceModule::RecordingDevices()
{
    const auto entries = recordingEntries();
    return entries.size() <= 1 ? 0 : static_cast<std::int16_t>(entries.size());
}

std::int32_t PulseAudioDeviceModule::PlayoutDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                       char guid[kAdmMaxGuidSize])
{
    const auto entries = playoutEntries();
    // A list holding only the default entry is treated as having no device, so even index 0 fails
    // then.
    if (entries.size() <= 1 || index >= entries.size() || !name || !guid) return -1;
    copyText(name, kAdmMaxDeviceNameSize, entries[index].description);
    // The readable description goes into name and the server's own device name into guid. Entry 0
    // gets the prefix and the present default's name, so its guid changes when the default does.
    copyText(guid, kAdmMaxGuidSize,
             index == 0 ? kDefaultGuidPrefix + m_pulse.defaultSinkName() : entries[index].name);
    return 0;
}

std::int32_t PulseAudioDeviceModule::RecordingDeviceName(std::uint16_t index,
                                                         char name[kAdmMaxDeviceNameSize],
                                                         char guid[kAdmMaxGuidSize])
{
    const auto entries = recordingEntries();
    if (entries.size() <= 1 || index >= entries.size() || !name || !guid) return -1;
    copyText(name, kAdmMaxDeviceNameSize, entries[index].description);
    copyText(guid, kAdmMaxGuidSize,
             index == 0 ? kDefaultGuidPrefix + m_pulse.defaultSourceName() : entries[index].name);
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetPlayoutDevice(std::uint16_t index)
{
    // Fetched before the lock is taken, because playoutEntries locks m_mutex itself through
    // Initialized.
    const auto entries = playoutEntries();
    std::lock_guard lock(m_mutex);
    // The device is fixed from InitPlayout until StopPlayout or Terminate clears the flag.
    if (m_playoutInitialized || index >= entries.size()) return -1;
    // The index answers GetSelectedPlayoutDeviceInfo, while the name is what opens the stream and
    // addresses volume and mute, so those keep to the same device if the list order changes.
    m_playoutIndex = index;
    m_playoutName = entries[index].name;
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetPlayoutDevice(WindowsDeviceType)
{
    return -1;  // device-type codes belong to another platform
}

std::int32_t PulseAudioDeviceModule::SetRecordingDevice(std::uint16_t index)
{
    const auto entries = recordingEntries();
    std::lock_guard lock(m_mutex);
    // Same rule as for playout: the source cannot change between InitRecording and StopRecording.
    if (m_recordingInitialized || index >= entries.size()) return -1;
    m_recordingIndex = index;
    m_recordingName = entries[index].name;
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetRecordingDevice(WindowsDeviceType)
{
    return -1;
}

// Gives the sink that volume and mute calls act on. If no name is stored, the server's default is
// looked up afresh on each call, so these calls follow a changed default. The lock covers only the
// copy of the name and is released before the server is asked.
std::string PulseAudioDeviceModule::selectedSink() const
{
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        name = m_playoutName;
    }
    return name.empty() ? m_pulse.defaultSinkName() : name;
}

std::string PulseAudioDeviceModule::selectedSource() const
{
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        name = m_recordingName;
    }
    return name.empty() ? m_pulse.defaultSourceName() : name;
}

std::int32_t PulseAudioDeviceModule::PlayoutIsAvailable(bool* available)
{
    if (!available) return -1;
    *available = PlayoutDevices() > 0;
    return 0;
}

std::int32_t PulseAudioDeviceModule::RecordingIsAvailable(bool* available)
{
    if (!available) return -1;
    *available = RecordingDevices() > 0;
    return 0;
}

std::int32_t PulseAudioDeviceModule::InitPlayout()
{
    // Both checks lock m_mutex themselves, so they come before the guard. An empty sink name here
    // means there is neither a selection nor a default to play on.
    if (!Initialized() || selectedSink().empty()) return -1;
    std::lock_guard lock(m_mutex);
    if (m_pulse.playing()) return -1;
    // Only flags change; the stream is opened in StartPlayout. The speaker counts as initialised
    // as well, so a separate InitSpeaker call is not needed.
    m_playoutInitialized = m_speakerInitialized = true;
    return 0;
}

bool PulseAudioDeviceModule::PlayoutIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_playoutInitialized;
}

std::int32_t PulseAudioDeviceModule::InitRecording()
{
    if (!Initialized() || selectedSource().empty()) return -1;
    std::lock_guard lock(m_mutex);
    if (m_pulse.recording()) return -1;
    // StopRecording clears only the recording flag; the microphone flag lasts until Terminate.
    m_recordingInitialized = m_microphoneInitialized = true;
    return 0;
}

bool PulseAudioDeviceModule::RecordingIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_recordingInitialized;
}

std::int32_t PulseAudioDeviceModule::StartPlayout()
{
    if (!PlayoutIsInitialized()) {
        ZUV_RTC_LOG(Info, "StartPlayout: playout not initialized");
        return -1;
    }
    // Starting twice is harmless to the caller: a stream that already plays keeps its settings and
    // the answer is 0.
    if (m_pulse.playing()) return 0;
    int channels;
    std::string sink;
    {
        // The settings are copied under the lock and the stream is opened after its release. The
        // stored name is passed on as it is, without the default lookup that selectedSink does.
        std::lock_guard lock(m_mutex);
        channels = m_stereoPlayout ? 2 : 1;
        sink = m_playoutName;
    }
    if (!m_pulse.startPlayout(sink, kSampleRate, channels,
                              [this](zuv::media::AudioFrame& f) { onRender(f); })) {
        ZUV_RTC_LOG(Error, "StartPlayout: " << m_pulse.lastError());
        return -1;
    }
    return 0;
}

std::int32_t PulseAudioDeviceModule::StopPlayout()
{
    // No lock of this class is held while the stream stops, so a render callback waiting for
    // m_transportMutex can still get it and finish.
    m_pulse.stopPlayout();
    std::lock_guard lock(m_mutex);
    m_playoutInitialized = false;
    return 0;
}

bool PulseAudioDeviceModule::Playing() const
{
    return m_pulse.playing();
}

std::int32_t PulseAudioDeviceModule::StartRecording()
{
    if (!RecordingIsInitialized()) {
        ZUV_RTC_LOG(Info, "StartRecording: record not initialized");
        return -1;
    }
    if (m_pulse.recording()) return 0;
    // As in StartPlayout, the channel count and the source name are copied first, so m_mutex is
    // free while the server opens the stream.
    int channels;
    std::string source;
    {
        std::lock_guard lock(m_mutex);
        channels = m_stereoRecording ? 2 : 1;
        source = m_recordingName;
    }
    if (!m_pulse.startRecording(source, kSampleRate, channels,
                                [this](const zuv::media::AudioFrame& f) { onCaptured(f); })) {
        ZUV_RTC_LOG(Error, "StartRecording: " << m_pulse.lastError());
        return -1;
    }
    return 0;
}

std::int32_t PulseAudioDeviceModule::StopRecording()
{
    // Read before the stream is stopped, so that a stop without a running capture sends no state
    // to the transport.
    const bool wasRecording = m_pulse.recording();
    m_pulse.stopRecording();
    {
        std::lock_guard lock(m_mutex);
        m_recordingInitialized = false;
    }
    if (wasRecording) {
        // The state is sent after the stream has been stopped and m_mutex released, under the lock
        // that also guards changes of the transport.
        std::lock_guard lock(m_transportMutex);
        if (m_transport) m_transport->SetCaptureAudioState(1);
    }
    return 0;
}

bool PulseAudioDeviceModule::Recording() const
{
    return m_pulse.recording();
}

std::int32_t PulseAudioDeviceModule::InitSpeaker()
{
    if (!Initialized() || selectedSink().empty()) return -1;
    std::lock_guard lock(m_mutex);
    m_speakerInitialized = true;
    return 0;
}

bool PulseAudioDeviceModule::SpeakerIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_speakerInitialized;
}

std::int32_t PulseAudioDeviceModule::InitMicrophone()
{
    if (!Initialized() || selectedSource().empty()) return -1;
    std::lock_guard lock(m_mutex);
    // Sets only the microphone flag; StartRecording still needs InitRecording.
    m_microphoneInitialized = true;
    return 0;
}

bool PulseAudioDeviceModule::MicrophoneIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_microphoneInitialized;
}

std::int32_t PulseAudioDeviceModule::SpeakerVolumeIsAvailable(bool* available)
{
    // Availability is found by trying: it is true when the server returns a volume for the
    // selected sink.
    if (!available) return -1;
    *available = Initialized() && m_pulse.sinkVolume(selectedSink()).has_value();
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetSpeakerVolume(std::uint32_t volume)
{
    // The && stops at the first false, so the server is not asked before Init. The volume is
    // passed on without a range check here.
    return Initialized() && m_pulse.setSinkVolume(selectedSink(), volume) ? 0 : -1;
}

std::int32_t PulseAudioDeviceModule::SpeakerVolume(std::uint32_t* volume) const
{
    if (!volume || !Initialized()) return -1;
    const auto v = m_pulse.sinkVolume(selectedSink());
    // When the server has no answer, the caller's variable is left untouched.
    if (!v) return -1;
    *volume = *v;
    return 0;
}

std::int32_t PulseAudioDeviceModule::MaxSpeakerVolume(std::uint32_t* maxVolume) const
{
    if (!maxVolume) return -1;
    *maxVolume = zuv::audio::PulseAudio::kMaxVolume;
    return 0;
}

std::int32_t PulseAudioDeviceModule::MinSpeakerVolume(std::uint32_t* minVolume) const
{
    if (!minVolume) return -1;
    *minVolume = 0;
    return 0;
}

std::int32_t PulseAudioDeviceModule::MicrophoneVolumeIsAvailable(bool* available)
{
    if (!available) return -1;
    *available = Initialized() && m_pulse.sourceVolume(selectedSource()).has_value();
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetMicrophoneVolume(std::uint32_t volume)
{
    // This changes the level of the source on the server, unlike SetMicrophoneMute, which works
    // inside this module.
    return Initialized() && m_pulse.setSourceVolume(selectedSource(), volume) ? 0 : -1;
}

std::int32_t PulseAudioDeviceModule::MicrophoneVolume(std::uint32_t* volume) const
{
    if (!volume || !Initialized()) return -1;
    const auto v = m_pulse.sourceVolume(selectedSource());
    if (!v) return -1;
    *volume = *v;
    return 0;
}

std::int32_t PulseAudioDeviceModule::MaxMicrophoneVolume(std::uint32_t* maxVolume) const
{
    return MaxSpeakerVolume(maxVolume);
}

std::int32_t PulseAudioDeviceModule::MinMicrophoneVolume(std::uint32_t* minVolume) const
{
    return MinSpeakerVolume(minVolume);
}

std::int32_t PulseAudioDeviceModule::SpeakerMuteIsAvailable(bool* available)
{
    if (!available) return -1;
    *available = Initialized() && m_pulse.sinkMute(selectedSink()).has_value();
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetSpeakerMute(bool enable)
{
    // Speaker mute is set on the sink itself at the server, so it needs an initialised connection.
    return Initialized() && m_pulse.setSinkMute(selectedSink(), enable) ? 0 : -1;
}

std::int32_t PulseAudioDeviceModule::SpeakerMute(bool* enabled) const
{
    if (!enabled || !Initialized()) return -1;
    const auto muted = m_pulse.sinkMute(selectedSink());
    if (!muted) return -1;
    *enabled = *muted;
    return 0;
}

std::int32_t PulseAudioDeviceModule::MicrophoneMuteIsAvailable(bool* available)
{
    // Microphone mute needs no support from the server, since onCaptured replaces the samples
    // itself; it is therefore reported as available even before Init.
    if (!available) return -1;
    *available = true;
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetMicrophoneMute(bool enable)
{
    // The exchange stores the new value and returns the old one in a single step, so repeating the
    // same setting sends nothing. A change made while not recording is also kept silent, but
    // onCaptured applies it from the first frame it handles.
    const bool was = m_microphoneMuted.exchange(enable);
    if (was != enable && Recording()) {
        std::lock_guard lock(m_transportMutex);
        if (m_transport) m_transport->SetCaptureAudioState(enable ? 2 : 3);
    }
    return 0;
}

std::int32_t PulseAudioDeviceModule::MicrophoneMute(bool* enabled) const
{
    if (!enabled) return -1;
    *enabled = m_microphoneMuted.load();
    return 0;
}

std::int32_t PulseAudioDeviceModule::StereoPlayoutIsAvailable(bool* available) const
{
    if (!available) return -1;
    *available = true;
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetStereoPlayout(bool enable)
{
    std::lock_guard lock(m_mutex);
    // StartPlayout turns this flag into 2 or 1 channels, so it may not change between InitPlayout
    // and StopPlayout.
    if (m_playoutInitialized) return -1;
    m_stereoPlayout = enable;
    return 0;
}

std::int32_t PulseAudioDeviceModule::StereoPlayout(bool* enabled) const
{
    if (!enabled) return -1;
    std::lock_guard lock(m_mutex);
    *enabled = m_stereoPlayout;
    return 0;
}

std::int32_t PulseAudioDeviceModule::StereoRecordingIsAvailable(bool* available) const
{
    if (!available) return -1;
    *available = true;  // the server remixes a mono source
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetStereoRecording(bool enable)
{
    std::lock_guard lock(m_mutex);
    // Fixed while recording is initialised, for the same reason as the playout setting.
    if (m_recordingInitialized) return -1;
    m_stereoRecording = enable;
    return 0;
}

std::int32_t PulseAudioDeviceModule::StereoRecording(bool* enabled) const
{
    if (!enabled) return -1;
    std::lock_guard lock(m_mutex);
    *enabled = m_stereoRecording;
    return 0;
}

std::int32_t PulseAudioDeviceModule::PlayoutDelay(std::uint16_t* delayMs) const
{
    if (!delayMs) return -1;
    *delayMs = static_cast<std::uint16_t>(std::clamp(m_pulse.playoutLatencyMs(), 0, 65535));
    return 0;
}

// System-audio capture arrives with the audio engine's own device; not here.
std::int32_t PulseAudioDeviceModule::StartLoopbackCapture()
{
    return -1;
}
std::int32_t PulseAudioDeviceModule::StopLoopbackCapture()
{
    return -1;
}

std::int32_t PulseAudioDeviceModule::RecordingDeviceName(std::uint16_t, char*, char*, char*)
{
    return -1;
}

std::int32_t PulseAudioDeviceModule::GetSelectedPlayoutDeviceInfo(std::int32_t* index,
                                                                  char name[kAdmMaxDeviceNameSize],
                                                                  char guid[kAdmMaxGuidSize])
{
    if (!Initialized() || !index) return -1;
    std::uint16_t selected;
    {
        // The lock is held only for the copy, because PlayoutDeviceName takes m_mutex again
        // through Initialized.
        std::lock_guard lock(m_mutex);
        selected = m_playoutIndex;
    }
    // Looks the index up in a fresh device list and also rejects null buffers; on failure *index
    // is not written.
    if (PlayoutDeviceName(selected, name, guid) != 0) return -1;
    *index = selected;
    return 0;
}

std::int32_t PulseAudioDeviceModule::GetSelectedRecordingDeviceInfo(std::int32_t* index,
                                                                    char name[kAdmMaxDeviceNameSize],
                                                                    char guid[kAdmMaxGuidSize])
{
    if (!Initialized() || !index) return -1;
    std::uint16_t selected;
    {
        std::lock_guard lock(m_mutex);
        selected = m_recordingIndex;
    }
    // Fails like the playout version if the stored index is past the end of the present list.
    if (RecordingDeviceName(selected, name, guid) != 0) return -1;
    *index = selected;
    return 0;
}

std::int32_t PulseAudioDeviceModule::SetDeviceFlag(bool flag)
{
    if (!Initialized()) return -1;
    // The flag is only logged; nothing is stored and no behaviour depends on it.
    ZUV_RTC_LOG(Info, "SetDeviceFlag: in:" << flag);
    return 0;
}

std::int32_t PulseAudioDeviceModule::ReservedAddition1()
{
    return -1;
}
std::int32_t PulseAudioDeviceModule::ReservedAddition2()
{
    return -1;
}

bool PulseAudioDeviceModule::BuiltInAECIsAvailable() const
{
    return false;
}
bool PulseAudioDeviceModule::BuiltInAGCIsAvailable() const
{
    return false;
}
bool PulseAudioDeviceModule::BuiltInNSIsAvailable() const
{
    return false;
}
std::int32_t PulseAudioDeviceModule::EnableBuiltInAEC(bool)
{
    // Matches BuiltInAECIsAvailable: no built-in processing is offered, so switching it on or off
    // fails. The gain control and noise suppression calls below do the same.
    return -1;
}
std::int32_t PulseAudioDeviceModule::EnableBuiltInAGC(bool)
{
    return -1;
}
std::int32_t PulseAudioDeviceModule::EnableBuiltInNS(bool)
{
    return -1;
}
std::int32_t PulseAudioDeviceModule::GetPlayoutUnderrunCount() const
{
    return -1;
}

// Sinks and sources are separate devices on this server.
bool PulseAudioDeviceModule::IsUsingSameHardware() const
{
    return false;
}

std::int32_t PulseAudioDeviceModule::RegisterAudioCallback(AudioTransport* transport)
{
    // Waits for a callback on another thread that is using the old transport, so once this returns
    // the old one is no longer called from here. Null detaches the transport. The pointer is not
    // owned, so the transport must outlive its registration.
    std::lock_guard lock(m_transportMutex);
    m_transport = transport;
    return 0;
}

void PulseAudioDeviceModule::onCaptured(const zuv::media::AudioFrame& frame)
{
    const bool muted = m_microphoneMuted.load();
    std::vector<std::int16_t> silence;
    const std::int16_t* samples = frame.samples.data();
    if (muted) {
        // Muting sends zeros of the same length instead of skipping the frame, so the transport
        // keeps getting blocks at the usual pace: 480 stereo frames become 960 zero samples. The
        // captured frame itself is not altered.
        silence.assign(frame.samples.size(), 0);
        samples = silence.data();
    }
    // Held during the whole call into the transport. onRender takes the same lock, so capture and
    // render calls do not overlap, and a slow one delays the other.
    std::lock_guard lock(m_transportMutex);
    if (!m_transport) return;
    std::uint32_t newLevel = 0;
    // The size argument covers one frame across all channels: 2 bytes for mono, 4 for stereo.
    // Delay, drift and microphone level are passed as 0, and the level handed back is ignored.
    m_transport->RecordedDataIsAvailable(samples, static_cast<std::size_t>(frame.samplesPerChannel),
                                         2 * frame.channels, static_cast<std::size_t>(frame.channels),
                                         static_cast<std::uint32_t>(frame.sampleRate), 0, 0, 0, false,
                                         newLevel, false);
}

void PulseAudioDeviceModule::onRender(zuv::media::AudioFrame& frame)
{
    std::lock_guard lock(m_transportMutex);
    // Without a transport the frame is left exactly as it was passed in.
    if (!m_transport) return;
    std::size_t written = 0;
    std::int64_t elapsed = 0, ntp = 0;
    // The transport writes straight into the frame's buffer, which must already hold
    // samplesPerChannel * channels samples. The written count, both times and the result code are
    // not used afterwards.
    m_transport->NeedMorePlayData(static_cast<std::size_t>(frame.samplesPerChannel), 2 * frame.channels,
                                  static_cast<std::size_t>(frame.channels),
                                  static_cast<std::uint32_t>(frame.sampleRate), frame.samples.data(), written,
                                  &elapsed, &ntp);
}

}  // namespace zuv::rtc::audio
