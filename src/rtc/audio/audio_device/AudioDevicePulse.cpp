/*
 * Plays and records meeting audio through a PulseAudio server. Playout goes from m_buffer through
 * renderWorker into m_renderRing, from which renderCallback feeds the sink; recorded samples go
 * from captureCallback into m_capture, from which captureWorker hands blocks to m_buffer, along
 * with queued loopback sound. Each direction needs the same order of calls: Init, choose a device,
 * init the direction, start, stop. Start and stop take the direction's control mutex first and
 * m_mutex second, and worker threads are joined with m_mutex released. Server events go to
 * eventWorker, which follows port changes and restarts playout on a reloaded sink.
 */
#include "AudioDevicePulse.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::audio {

using zuv::audio::DeviceEvent;
using zuv::audio::SampleConverter;

namespace {

// Longest time a stop waits for the stream callback to acknowledge it; after that the stream is
// closed anyway.
constexpr int kStopWaitMs = 2000;
// Bounds one wait in renderWorker, so even without a post the worker looks at m_renderAlive again
// after 40 ms.
constexpr int kWaitMs = 40;
// Top of the volume scale used by the public methods, 0 to 255. The server's own scale is the
// qualified PulseAudio::kMaxVolume, and the two must not be mixed up.
constexpr std::uint32_t kMaxVolume = 255;
// OnLoopbackData refuses larger blocks whole instead of cutting them.
constexpr std::size_t kMaxLoopbackBlockBytes = 7680;

// Cuts the text to kAdmMaxDeviceNameSize - 1 bytes and always ends it with a zero, so out must
// have room for kAdmMaxDeviceNameSize bytes when the text is long. The cut counts bytes, so it can
// fall inside a multi-byte UTF-8 character.
void copyCut(char* out, const std::string& in)
{
    const std::size_t n = std::min(in.size(), kAdmMaxDeviceNameSize - 1);
    std::memcpy(out, in.data(), n);
    out[n] = '\0';
}

// Adding half the divisor before dividing rounds to the nearest step instead of down. The ends map
// exactly: 0 gives 127 / 255 = 0, and 255 gives the server's full scale. The 64-bit product cannot
// overflow.
std::uint32_t toPulse(std::uint32_t v)
{
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(v) * zuv::audio::PulseAudio::kMaxVolume + kMaxVolume / 2) / kMaxVolume);
}

// Inverse of toPulse with the same rounding. The server may hold a volume above its nominal full
// scale, so the value is cut first; without that the result could exceed 255, the maximum that
// callers are told.
std::uint32_t fromPulse(std::uint32_t v)
{
    v = std::min(v, zuv::audio::PulseAudio::kMaxVolume);
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(v) * kMaxVolume + zuv::audio::PulseAudio::kMaxVolume / 2) /
        zuv::audio::PulseAudio::kMaxVolume);
}

}  // namespace

// Returns a test that is true only on a machine whose DMI product name starts with MacBookPro and
// whose active port name contains "speaker". The model is read once per process, on the first
// call, since it cannot change while running. If the file cannot be read, the model stays empty
// and the answer is false.
InternalSpeakerProbe DefaultInternalSpeakerProbe()
{
    return [](const std::string&, const std::string& activePort) {
        static const bool laptop = [] {
            std::ifstream in("/sys/class/dmi/id/product_name");
            std::string model;
            std::getline(in, model);
            return model.rfind("MacBookPro", 0) == 0;
        }();
        return laptop && activePort.find("speaker") != std::string::npos;
    };
}

// An empty probe is allowed: both places that use it check it first and then leave panning off.
// The scratch buffer has a fixed size, and renderCallback limits its reads to it, so the callback
// does not allocate there.
AudioDevicePulse::AudioDevicePulse(InternalSpeakerProbe probe)
    : m_probe(std::move(probe)), m_pulse("ZUVMeeting"), m_renderScratch(2880)
{
    // The callback keeps a plain pointer to this object, and onDeviceEvent uses the event queue
    // and its condition variable.
    m_pulse.setDeviceEventCallback(
        [this](DeviceEvent event, std::uint32_t index) { onDeviceEvent(event, index); });
}

// The event thread ends first, because it could otherwise restart playout while the rest is being
// taken down. Recording and playout stop before Terminate, which returns -1 without disconnecting
// while either is active.
AudioDevicePulse::~AudioDevicePulse()
{
    {
        std::lock_guard lock(m_eventMutex);
        m_eventsStop = true;
    }
    m_eventCv.notify_all();
    if (m_eventThread.joinable()) m_eventThread.join();
    stopLoopback();
    StopRecording();
    StopPlayout();
    if (!m_shutDown) Terminate();
}

bool AudioDevicePulse::LoopbackRunning() const
{
    std::lock_guard lock(m_loopbackMutex);
    return m_loopbackActive;
}

std::size_t AudioDevicePulse::LoopbackQueueSize() const
{
    std::lock_guard lock(m_loopbackMutex);
    return m_loopbackQueue.size();
}

std::int32_t AudioDevicePulse::ActiveAudioLayer(AudioLayer* layer) const
{
    if (layer) *layer = kPlatformDefaultAudio;
    return 0;
}

// Calling it again once initialized does nothing and returns 0. If the server cannot be reached it
// returns 3 and leaves m_initialized false, so the caller may simply try again.
std::int32_t AudioDevicePulse::Init()
{
    ZUV_RTC_LOG(Info, "Init: in");
    std::lock_guard lock(m_mutex);
    if (m_initialized) return 0;
    m_shutDown = false;
    if (!m_pulse.connect()) {
        ZUV_RTC_LOG(Error, "Init: cannot reach the sound server: " << m_pulse.lastError());
        return 3;
    }
    // Terminate leaves the event thread running, so a second Init finds it joinable and keeps it
    // instead of starting another.
    if (!m_eventThread.joinable()) {
        m_eventsStop = false;
        m_eventThread = std::thread([this] { eventWorker(); });
    }
    // Starting values only: InitPlayout and InitRecording set the rates and channel counts again
    // once the chosen device is known.
    m_buffer.SetRecordingSampleRate(kSampleRate);
    m_buffer.SetPlayoutSampleRate(kSampleRate);
    m_buffer.SetRecordingChannels(1);
    m_buffer.SetPlayoutChannels(2);
    m_initialized = true;
    ZUV_RTC_LOG(Info, "Init: end");
    return 0;
}

// Refuses to run while a direction is active; the caller must stop both first. When nothing is
// initialized it returns 0.
std::int32_t AudioDevicePulse::Terminate()
{
    if (!m_initialized) return 0;
    if (m_recording) {
        ZUV_RTC_LOG(Error, "Terminate: Recording must be stopped");
        return -1;
    }
    if (m_playing) {
        ZUV_RTC_LOG(Error, "Terminate: Playback must be stopped");
        return -1;
    }
    ZUV_RTC_LOG(Info, "Terminate: in");
    {
        std::lock_guard lock(m_mutex);
        m_micOpen = m_speakerOpen = false;
        m_pulse.disconnect();
        m_shutDown = true;
        m_initialized = false;
        // The device choice does not survive. After the next Init, SetPlayoutDevice and
        // SetRecordingDevice must be called again, or InitPlayout and InitRecording return -1.
        m_inputSpecified = m_outputSpecified = false;
    }
    ZUV_RTC_LOG(Info, "Terminate: end");
    return 0;
}

bool AudioDevicePulse::Initialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

// Builds the list that all device indexes refer to. When the server's default is known it is put
// at position 0 and also appears again at its own place: sinks A and B with B as default give B,
// A, B. Returns false when there is no connection or the list is too long, while an empty list is
// still a success. It takes no lock, so callers may hold m_mutex.
bool AudioDevicePulse::listDevices(bool input, std::vector<Device>& out, std::string* defaultName)
{
    out.clear();
    if (!m_pulse.connected()) return false;
    std::vector<zuv::audio::AudioDeviceEntry> entries;
    std::string def;
    if (input) {
        // Monitors are left out of the microphones, except the loopback source, which can be
        // chosen as an input like any other.
        for (const auto& e : m_pulse.allSources())
            if (!e.monitor || e.name == zuv::audio::kLoopbackSourceName) entries.push_back(e);
        def = m_pulse.defaultSourceName();
    } else {
        entries = m_pulse.sinks();
        def = m_pulse.defaultSinkName();
    }
    // The server's default leads the list when it is one of the list: a sink's monitor (the server
    // falls back to one when the last microphone goes) would send the computer's output as the
    // microphone and hide that none is left.
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const auto& e) { return e.name == def; });
    if (it != entries.end()) {
        out.push_back({it->name, it->description});
    } else {
        ZUV_RTC_LOG(Warning, "GetNumberDevices(): Default device unknown");
        // An empty default name tells the callers that position 0 is an ordinary device and not
        // the extra default entry.
        def.clear();
    }
    for (const auto& e : entries) {
        if (out.size() >= static_cast<std::size_t>(kMaxDevices)) {
            ZUV_RTC_LOG(Error, "GetNumberDevices: Device list is not long enough");
            return false;
        }
        out.push_back({e.name, e.description});
    }
    if (out.empty()) ZUV_RTC_LOG(Warning, "GetNumberDevices: No devices");
    if (defaultName) *defaultName = def;
    return true;
}

// Returns -1 when the list cannot be read, as opposed to 0 for no devices. The count includes the
// extra default entry, so one sink that is also the default counts as 2.
std::int16_t AudioDevicePulse::PlayoutDevices()
{
    std::vector<Device> devices;
    return listDevices(false, devices, nullptr) ? static_cast<std::int16_t>(devices.size()) : -1;
}

std::int16_t AudioDevicePulse::RecordingDevices()
{
    std::vector<Device> devices;
    return listDevices(true, devices, nullptr) ? static_cast<std::int16_t>(devices.size()) : -1;
}

// Index 0 is reported as the default entry, with "default (...)" around the description and
// "[default]" before the guid, which tells it apart from the same device at its own position. The
// guid is optional, the name is not. The list is read afresh on each call, so an index is only as
// current as the devices behind it.
std::int32_t AudioDevicePulse::deviceName(bool input, std::uint16_t index, char* name, char* guid)
{
    if (!name) return -1;
    std::vector<Device> devices;
    std::string def;
    if (!listDevices(input, devices, &def) || index >= devices.size()) return -1;
    std::memset(name, 0, kAdmMaxDeviceNameSize);
    if (guid) std::memset(guid, 0, kAdmMaxGuidSize);
    const Device& d = devices[index];
    if (index == 0 && !def.empty()) {
        copyCut(name, "default (" + d.description + ")");
        if (guid) copyCut(guid, "[default]" + d.name);
    } else {
        if (index == 0) ZUV_RTC_LOG(Warning, "GetDeviceName(): Default device unknown");
        copyCut(name, d.description);
        if (guid) copyCut(guid, d.name);
    }
    return 0;
}

std::int32_t AudioDevicePulse::PlayoutDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                 char guid[kAdmMaxGuidSize])
{
    return deviceName(false, index, name, guid);
}

std::int32_t AudioDevicePulse::RecordingDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                                   char guid[kAdmMaxGuidSize])
{
    return deviceName(true, index, name, guid);
}

// The choice is fixed once InitPlayout has succeeded and must be made before it. Only the index is
// stored here; it becomes a sink name when the speaker is opened.
std::int32_t AudioDevicePulse::SetPlayoutDevice(std::uint16_t index)
{
    std::lock_guard lock(m_mutex);
    if (m_playoutInitialized) return -1;
    const int n = PlayoutDevices();
    ZUV_RTC_LOG(Verbose, "SetPlayoutDevice: number of available waveform-audio output devices is " << n);
    // Valid indexes run from 0 to n - 1. The check for n <= 0 covers both an empty list and the -1
    // of a failed one.
    if (n <= 0 || index > n - 1) {
        ZUV_RTC_LOG(Error, "SetPlayoutDevice: device index is out of range [0," << n - 1 << "]");
        return -1;
    }
    m_outputIndex = index;
    m_outputSpecified = true;
    return 0;
}

std::int32_t AudioDevicePulse::SetPlayoutDevice(WindowsDeviceType)
{
    ZUV_RTC_LOG(Error, "SetPlayoutDevice: WindowsDeviceType not supported");
    return -1;
}

// Same rules as SetPlayoutDevice: refused after InitRecording, range checked against the current
// list, and required before InitRecording will run.
std::int32_t AudioDevicePulse::SetRecordingDevice(std::uint16_t index)
{
    if (m_recordingInitialized) return -1;
    const int n = RecordingDevices();
    ZUV_RTC_LOG(Verbose, "SetRecordingDevice: number of available waveform-audio input devices is " << n);
    if (n <= 0 || index > n - 1) {
        ZUV_RTC_LOG(Error, "SetRecordingDevice: device index is out of range [0," << n - 1 << "]");
        return -1;
    }
    m_inputIndex = index;
    m_inputSpecified = true;
    return 0;
}

std::int32_t AudioDevicePulse::SetRecordingDevice(WindowsDeviceType)
{
    ZUV_RTC_LOG(Error, "SetRecordingDevice: WindowsDeviceType not supported");
    return -1;
}

// Turns a list position into the server's device name. From then on the name is used, since
// positions shift when devices come and go. On failure name is left untouched.
bool AudioDevicePulse::resolve(bool input, std::uint16_t index, std::string& name)
{
    ZUV_RTC_LOG(Info, "InitDevice: index" << index << ", input:" << input);
    std::vector<Device> devices;
    if (!listDevices(input, devices, nullptr)) return false;
    if (devices.empty()) {
        ZUV_RTC_LOG(Error, "InitDevice(): No devices");
        return false;
    }
    if (index >= devices.size()) return false;
    name = devices[index].name;
    ZUV_RTC_LOG(Info, "InitDevice: " << (input ? "Init Input device: " : "Init Output device: ")
                                     << devices[index].description << " " << name);
    return true;
}

// A reloaded sink comes back with a new server index, listed after the others: the chosen
// position would now name another sink, so the selection follows the name. The default entry
// keeps following the server's default.
void AudioDevicePulse::reselectOutputLocked(const std::string& name)
{
    // With the list B, A, B and default B, the search starts at position 1, so a sink that is also
    // the default is found at its own place and does not turn into "follow the default". If the
    // name is not in the list, the old index stays.
    std::vector<Device> devices;
    std::string def;
    if (!listDevices(false, devices, &def)) return;
    if (m_outputIndex == 0 && !def.empty()) return;
    for (std::size_t i = def.empty() ? 0 : 1; i < devices.size(); ++i) {
        if (devices[i].name != name) continue;
        m_outputIndex = static_cast<std::uint16_t>(i);
        return;
    }
}

// Opening a speaker opens no stream: it looks up the index and keeps the sink's name in
// m_outputName for the calls that follow. Refused while playing, because the running stream
// belongs to the name already stored.
std::int32_t AudioDevicePulse::initSpeakerLocked()
{
    if (m_playing) return -1;
    std::string name;
    if (!resolve(false, m_outputIndex, name)) return -1;
    m_outputName = name;
    m_speakerOpen = true;
    ZUV_RTC_LOG(Info, "InitSpeaker: InitSpeakerLocked outputdeviceid:" << name);
    return 0;
}

// Counterpart of initSpeakerLocked for the source: keeps the name in m_inputName and is refused
// while recording.
std::int32_t AudioDevicePulse::initMicrophoneLocked()
{
    if (m_recording) return -1;
    std::string name;
    if (!resolve(true, m_inputIndex, name)) return -1;
    m_inputName = name;
    m_micOpen = true;
    ZUV_RTC_LOG(Info, "InitMicrophone: InitMicrophoneLocked inputdeviceid:" << name);
    return 0;
}

std::int32_t AudioDevicePulse::InitSpeaker()
{
    std::lock_guard lock(m_mutex);
    return initSpeakerLocked();
}

std::int32_t AudioDevicePulse::InitMicrophone()
{
    std::lock_guard lock(m_mutex);
    return initMicrophoneLocked();
}

bool AudioDevicePulse::SpeakerIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_speakerOpen;
}

bool AudioDevicePulse::MicrophoneIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_micOpen;
}

// Answers by opening the speaker and marking it closed again. The flag is restored but
// m_outputName is not: after a successful test it holds the name the index stands for now.
bool AudioDevicePulse::speakerIsAvailableLocked()
{
    if (m_speakerOpen) return true;
    if (initSpeakerLocked() != 0) return false;
    m_speakerOpen = false;
    return true;
}

bool AudioDevicePulse::microphoneIsAvailableLocked()
{
    if (m_micOpen) return true;
    if (initMicrophoneLocked() != 0) return false;
    m_micOpen = false;
    return true;
}

// A real trial: playout is set up, started and stopped, and each step runs only if the one before
// returned 0. While playout is already running InitPlayout returns -1, so the answer is false and
// the running stream is not disturbed. The return value is 0 either way; the result is in
// available.
std::int32_t AudioDevicePulse::PlayoutIsAvailable(bool* available)
{
    *available = InitPlayout() == 0 && StartPlayout() == 0 && StopPlayout() == 0;
    return 0;
}

std::int32_t AudioDevicePulse::RecordingIsAvailable(bool* available)
{
    *available = InitRecording() == 0 && StartRecording() == 0 && StopRecording() == 0;
    return 0;
}

std::int32_t AudioDevicePulse::InitPlayout()
{
    ZUV_RTC_LOG(Info, "InitPlayout");
    std::lock_guard lock(m_mutex);
    return initPlayoutLocked();
}

// Needs m_mutex held, a chosen device and a successful Init. Returns 0 at once when already set
// up, so changed settings take effect only after a stop. The sink's own rate and channel count are
// read here, and the converter is built to match them.
std::int32_t AudioDevicePulse::initPlayoutLocked()
{
    if (m_playing || !m_outputSpecified || !m_initialized) return -1;
    if (m_playoutInitialized) return 0;
    // A failed lookup is only logged. Whether setup goes on is decided below, by whether the
    // server knows the sink named in m_outputName.
    if (initSpeakerLocked() != 0) ZUV_RTC_LOG(Warning, "InitPlayout: InitSpeaker() failed");
    // The microphone is only tested here; a missing one does not keep playout from starting.
    if (!m_micOpen && !microphoneIsAvailableLocked())
        ZUV_RTC_LOG(Warning, "InitPlayout: MicrophoneIsAvailable() failed");
    // Old samples and old wakeups are cleared before a new worker starts, so that sound from the
    // previous playout is not heard at the start of the next.
    m_renderRing.flush();
    m_renderSem.drain();
    m_renderAlive = 1;
    m_stopRenderRequested = false;
    const auto info = m_pulse.sinkInfo(m_outputName);
    if (!info) {
        ZUV_RTC_LOG(Error, "InitPlayout: no output device " << m_outputName);
        return -1;
    }
    if (info->channels > 64) {
        ZUV_RTC_LOG(Error, "InitPlayout: Too many channels on output device (mChannelsPerFrame = "
                               << info->channels << ")");
        return -1;
    }
    // Panning applies to stereo output only. The probe may be empty, so it is checked before it is
    // called.
    m_panRight = m_probe && m_playoutChannels == 2 && m_probe(info->name, info->activePort);
    if (m_panRight) ZUV_RTC_LOG(Verbose, "InitPlayout: laptop using internal speakers; stereo panning right");
    if (info->channels < 2) {
        // Lowers the stored setting itself, not a copy. A later setup on a stereo sink therefore
        // stays mono until SetStereoPlayout(true) is called again.
        m_playoutChannels = 1;
        ZUV_RTC_LOG(Verbose, "InitPlayout: Stereo playout unavailable on this device");
    }
    // The desired playout format and its converter.
    m_buffer.SetPlayoutSampleRate(kSampleRate);
    m_buffer.SetPlayoutChannels(static_cast<std::size_t>(m_playoutChannels.load()));
    // Sets how far ahead renderWorker fills the ring. It writes when writable minus this offset is
    // at least one block, that is, when writable is at least kRenderRingSamples minus two blocks.
    // So the worker keeps roughly two to three blocks queued, which bounds the delay however large
    // the ring is.
    m_renderDelayOffsetSamples =
        static_cast<int>(kRenderRingSamples) - 3 * kBlockFrames * m_playoutChannels.load();
    if (!m_renderConverter.configure(kSampleRate, m_playoutChannels, SampleConverter::Format::S16,
                                     info->sampleRate, info->channels, SampleConverter::Format::S16)) {
        ZUV_RTC_LOG(Error, "InitPlayout: Error in SetDesiredPlayoutFormat()");
        return -1;
    }
    m_outputRate = info->sampleRate;
    m_outputChannels = info->channels;
    // Twenty milliseconds of 16-bit samples in the sink's format. At 48000 Hz stereo: 2 * (48 *
    // 20) * 2 = 3840 bytes. The rate is divided first, so 44100 Hz counts as 44 frames per
    // millisecond and gives 880 frames.
    m_renderTargetBytes = static_cast<std::uint32_t>(info->channels * (info->sampleRate / 1000 * 20) * 2);
    m_playoutInitialized = true;
    ZUV_RTC_LOG(Info, "InitPlayout: end");
    return 0;
}

// Mirrors initPlayoutLocked for the source: returns 0 when already set up, -1 without a chosen
// device or a successful Init, and reads the source's native format to configure m_capture.
std::int32_t AudioDevicePulse::InitRecording()
{
    ZUV_RTC_LOG(Info, "InitRecording");
    std::lock_guard lock(m_mutex);
    if (m_recording || !m_inputSpecified || !m_initialized) return -1;
    if (m_recordingInitialized) return 0;
    if (initMicrophoneLocked() != 0) ZUV_RTC_LOG(Warning, "InitRecording: InitMicrophone() failed");
    if (!m_speakerOpen && !speakerIsAvailableLocked())
        ZUV_RTC_LOG(Warning, "InitRecording: SpeakerIsAvailable() failed");
    m_captureAlive = 1;
    m_stopCaptureRequested = false;
    const auto info = m_pulse.sourceInfo(m_inputName);
    if (!info) {
        ZUV_RTC_LOG(Error, "InitRecording: no input device " << m_inputName);
        return -1;
    }
    if (info->channels > 64) {
        ZUV_RTC_LOG(Error, "InitRecording: Too many channels on input device (mChannelsPerFrame = "
                               << info->channels << ")");
        return -1;
    }
    const int block = info->channels * info->sampleRate / 100 * 2;
    if (static_cast<std::size_t>(block) > CapturePath::kRingSamples) {
        ZUV_RTC_LOG(Error, "InitRecording: Input IO block size (" << block << ") is larger than ring buffer ("
                                                                  << CapturePath::kRingSamples << ")");
        return -1;
    }
    // Stereo is kept only if it was asked for and the source has more than one channel. Otherwise
    // the stored setting drops to 1 as well, and later setups record mono until
    // SetStereoRecording(true).
    const int channels = info->channels > 1 && m_recordingChannels == 2 ? 2 : 1;
    if (channels == 1) {
        if (m_recordingChannels == 2)
            ZUV_RTC_LOG(Verbose, "InitRecording: Stereo recording unavailable on this device");
        m_recordingChannels = 1;
    }
    m_buffer.SetRecordingSampleRate(kSampleRate);
    m_buffer.SetRecordingChannels(static_cast<std::size_t>(channels));
    if (!m_capture.configure(info->sampleRate, info->channels, channels)) {
        ZUV_RTC_LOG(Error,
                    "InitRecording: Error in AudioConverterNew(&_inStreamFormat, &_inDesiredFormat, "
                    "&_captureConverter)");
        return -1;
    }
    // No capture worker is running yet, so samples left from an earlier recording can be dropped
    // before they would be delivered as new.
    m_capture.flush();
    // Twenty milliseconds of 4-byte float samples. At 48000 Hz stereo: 2 * (48 * 10 * 2) * 4 =
    // 7680 bytes.
    m_captureFragmentBytes =
        static_cast<std::uint32_t>(info->channels * (info->sampleRate / 1000 * 10 * 2) * 4);
    {
        std::lock_guard loopback(m_loopbackMutex);
        // When the loopback source is itself the microphone, its sound already arrives as recorded
        // data. captureBlock reads this flag and leaves the loopback queue alone, or the same
        // sound would be delivered twice.
        m_loopbackIsInput = m_inputName == zuv::audio::kLoopbackSourceName;
    }
    m_recordingInitialized = true;
    ZUV_RTC_LOG(Info, "InitRecording: end");
    return 0;
}

bool AudioDevicePulse::PlayoutIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_playoutInitialized;
}

bool AudioDevicePulse::RecordingIsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_recordingInitialized;
}

// The control mutex comes before m_mutex here, in StopPlayout, in SetSpeakerMute and in
// restartReloadedOutput. Taking them the other way round in new code could deadlock.
std::int32_t AudioDevicePulse::StartPlayout()
{
    std::lock_guard control(m_renderControlMutex);
    std::unique_lock lock(m_mutex);
    return startPlayoutLocked(lock);
}

// Expects both the render control mutex and m_mutex to be held. On a failed open it releases
// m_mutex for the join; the control mutex stays held, so no other start or stop gets in between.
// Returns 0 when already playing.
std::int32_t AudioDevicePulse::startPlayoutLocked(std::unique_lock<std::mutex>& lock)
{
    ZUV_RTC_LOG(Info, "StartPlayout: " << m_outputName);
    if (!m_playoutInitialized) {
        ZUV_RTC_LOG(Info, "StartPlayout: playout not initialized");
        return -1;
    }
    if (m_playing) {
        ZUV_RTC_LOG(Info, "StartPlayout: already playing");
        return 0;
    }
    if (m_renderWorker.joinable()) m_renderWorker.join();  // ended by a device removal
    // Must be set before the worker starts: a worker that has to wait for room and finds 0 here
    // ends at once.
    m_renderAlive = 1;
    m_buffer.StartPlayout();
    // The worker starts before the stream opens, so the ring can already hold blocks when the sink
    // first asks for frames.
    m_renderWorker = StartWorker("RenderWorkerThread", [this] { renderWorker(); });
    ZUV_RTC_LOG(Info, "StartPlayout: start playout device");
    const auto format = m_pulse.openPlayoutStream(
        m_outputName, m_outputRate, m_outputChannels, m_renderTargetBytes,
        [this](std::int16_t* out, std::size_t frames) { renderCallback(out, frames); });
    if (!format) {
        ZUV_RTC_LOG(Error, "StartPlayout: Error in AudioDeviceStart(" << m_outputName
                                                                      << "): " << m_pulse.lastError());
        // Not playing: the worker ends now, so that a later start opens the stream again.
        m_renderAlive = 0;
        m_renderSem.post();
        lock.unlock();
        m_renderWorker.join();
        lock.lock();
        m_buffer.StopPlayout();
        return -1;
    }
    // Set only after the stream has opened. Until then renderCallback answers with silence and
    // leaves the ring untouched.
    m_playing = true;
    // onDeviceEvent compares the index of removed and changed sinks with this one to tell whether
    // the sink in use is meant.
    m_renderDeviceIndex = format->deviceIndex;
    followSpeakerMuteLocked();
    ZUV_RTC_LOG(Info, "StartPlayout: end");
    return 0;
}

// Same sequence as startPlayoutLocked: worker first, then the stream, then m_recording, with the
// same clean-up if the open fails. Samples that arrive before m_recording is set are dropped by
// captureCallback.
std::int32_t AudioDevicePulse::StartRecording()
{
    std::lock_guard control(m_captureControlMutex);
    std::unique_lock lock(m_mutex);
    ZUV_RTC_LOG(Info, "StartRecording: " << m_inputName);
    if (!m_recordingInitialized) {
        ZUV_RTC_LOG(Info, "StartRecording: record not initialized");
        return -1;
    }
    if (m_recording) {
        ZUV_RTC_LOG(Info, "StartRecording: already recording");
        return 0;
    }
    if (!m_initialized) {
        ZUV_RTC_LOG(Error, "StartRecording: Recording worker thread has not been started");
        return -1;
    }
    if (m_captureWorker.joinable()) m_captureWorker.join();
    // Lets the first block decide. A recording that starts muted reports the change with its first
    // block, while one that starts unmuted reports nothing.
    m_lastMicDataMuted = false;
    // With no previous keys, a key already held down when recording starts counts as pressed on
    // the first pass.
    m_previousKeys.reset();
    m_buffer.StartRecording();
    m_captureAlive = 1;
    m_captureWorker = StartWorker("CaptureWorkerThread", [this] { captureWorker(); });
    ZUV_RTC_LOG(Info, "StartRecording: start record at two devices");
    const auto format = m_pulse.openCaptureStream(
        m_inputName, m_capture.deviceRate(), m_capture.deviceChannels(), m_captureFragmentBytes,
        [this](const float* samples, std::size_t frames) { captureCallback(samples, frames); });
    if (!format) {
        ZUV_RTC_LOG(Error, "StartRecording: Error in AudioDeviceStart(" << m_inputName
                                                                        << "): " << m_pulse.lastError());
        // Not recording: the worker ends now, so that a later start opens the stream again.
        m_captureAlive = 0;
        m_capture.wake();
        lock.unlock();
        m_captureWorker.join();
        lock.lock();
        m_buffer.StopRecording();
        return -1;
    }
    m_recording = true;
    m_captureDeviceIndex = format->deviceIndex;
    ZUV_RTC_LOG(Info, "StartRecording: end");
    return 0;
}

std::int32_t AudioDevicePulse::StopPlayout()
{
    ZUV_RTC_LOG(Info, "StopPlayout");
    // A second stop waits for the first: both would join the one worker.
    std::lock_guard control(m_renderControlMutex);
    std::unique_lock lock(m_mutex);
    return stopPlayoutLocked(lock);
}

// Stops in three steps: the callback acknowledges the stop, the stream is closed, then the worker
// is woken and joined. Both mutexes must be held on entry; m_mutex is released during the waits
// and held again on return. Without a successful InitPlayout there is nothing to do and it returns
// 0.
std::int32_t AudioDevicePulse::stopPlayoutLocked(std::unique_lock<std::mutex>& lock)
{
    if (!m_playoutInitialized) return 0;
    // Has to come before the stream is closed, because it compares the sink with
    // m_renderDeviceIndex, which is reset below.
    forgetSpeakerMuteUndoneElsewhereLocked();
    // Zero means the sink was removed. No callback would answer then, so the wait of up to two
    // seconds is skipped.
    const int alive = m_renderAlive;
    if (m_playing && alive) {
        ZUV_RTC_LOG(Verbose, "StopPlayout: 1");
        // Clears an acknowledgement left from an earlier stop that timed out; otherwise the wait
        // below could return before the callback has seen this request.
        m_renderStopEvent.drain();
        m_playing = false;
        m_stopRenderRequested = true;
        lock.unlock();
        m_pulse.flushPlayoutStream();  // the server asks for frames at once and meets the request
        if (!m_renderStopEvent.wait(kStopWaitMs)) {
            ZUV_RTC_LOG(Info, "StopPlayout: wait finished");
            ZUV_RTC_LOG(Warning,
                        "StopPlayout: Timed out stopping the render IOProc.We may have failed to detect a "
                        "device removal.");
        }
        lock.lock();
        // After a timeout the request would still be set, and the first callback of the next
        // playout would take it for its own.
        m_stopRenderRequested = false;
        ZUV_RTC_LOG(Info, "StopPlayout: Playout stopped");
    } else {
        ZUV_RTC_LOG(Info, "StopPlayout: Playout uninitialized (output device)");
    }
    m_pulse.closePlayoutStream();
    // UINT32_MAX stands for no sink in use, so late events about the old sink no longer match.
    m_renderDeviceIndex = UINT32_MAX;
    m_renderAlive = 0;
    // The flag is cleared before the post, so the woken worker sees it and ends instead of waiting
    // again.
    m_renderSem.post();
    lock.unlock();
    if (m_renderWorker.joinable()) m_renderWorker.join();
    lock.lock();
    m_playoutInitialized = false;
    m_playing = false;
    m_buffer.StopPlayout();
    ZUV_RTC_LOG(Info, "StopPlayout: end");
    return 0;
}

std::int32_t AudioDevicePulse::StopRecording()
{
    ZUV_RTC_LOG(Info, "StopRecording");
    // A second stop waits for the first: both would join the one worker.
    std::lock_guard control(m_captureControlMutex);
    std::unique_lock lock(m_mutex);
    return stopRecordingLocked(lock);
}

// Works like stopPlayoutLocked, with captureCallback giving the acknowledgement and
// m_capture.wake() releasing the worker. There is no flush on this side: the stop is acknowledged
// when the source next delivers samples.
std::int32_t AudioDevicePulse::stopRecordingLocked(std::unique_lock<std::mutex>& lock)
{
    if (!m_recordingInitialized) return 0;
    const int alive = m_captureAlive;
    if (m_recording && alive) {
        ZUV_RTC_LOG(Verbose, "StopRecording: 1");
        m_captureStopEvent.drain();
        m_recording = false;
        m_stopCaptureRequested = true;
        lock.unlock();
        if (!m_captureStopEvent.wait(kStopWaitMs)) {
            ZUV_RTC_LOG(Info, "StopRecording: wait finished");
            ZUV_RTC_LOG(Warning,
                        "StopRecording: Timed out stopping the capture IOProc.We may have failed to detect "
                        "a device removal.");
        }
        lock.lock();
        m_stopCaptureRequested = false;
        ZUV_RTC_LOG(Info, "StopRecording: Recording stopped (input device)");
    } else {
        ZUV_RTC_LOG(Info, "StopRecording: Recording uninitialized (input device)");
    }
    m_pulse.closeCaptureStream();
    m_captureDeviceIndex = UINT32_MAX;
    m_captureAlive = 0;
    m_capture.wake();
    lock.unlock();
    if (m_captureWorker.joinable()) m_captureWorker.join();
    lock.lock();
    m_recordingInitialized = false;
    m_recording = false;
    m_buffer.StopRecording();
    // Recording reports state 1 when it ends; captureBlock reports 2 when the delivered samples
    // become muted and 3 when they are live again.
    m_buffer.SetCaptureAudioState(1);
    ZUV_RTC_LOG(Info, "StopRecording: end");
    return 0;
}

bool AudioDevicePulse::Playing() const
{
    return m_playing;
}

bool AudioDevicePulse::Recording() const
{
    return m_recording;
}

// Volume, mute and stereo: a side that is not open is opened for the question and closed again.
#define ZUV_WITH_SIDE(open, initLocked, nameVar, body)                             \
    std::string side;                                                              \
    {                                                                              \
        std::lock_guard lock(m_mutex);                                             \
        if (!open) {                                                               \
            if (const_cast<AudioDevicePulse*>(this)->initLocked() != 0) return -1; \
            const_cast<AudioDevicePulse*>(this)->open = false;                     \
        }                                                                          \
        side = nameVar;                                                            \
    }                                                                              \
    body

std::int32_t AudioDevicePulse::SpeakerVolumeIsAvailable(bool* available)
{
    std::lock_guard lock(m_mutex);
    *available = speakerIsAvailableLocked();
    return 0;
}

std::int32_t AudioDevicePulse::SetSpeakerVolume(std::uint32_t volume)
{
    ZUV_RTC_LOG(Info, "SetSpeakerVolume: set speaker volumn:" << volume);
    if (volume > kMaxVolume) return -1;
    // The macro locks m_mutex, copies the device name into side and unlocks before the body runs,
    // so the request to the server is made without the lock. If the side cannot be opened, the
    // macro returns -1 from the method itself.
    ZUV_WITH_SIDE(m_speakerOpen, initSpeakerLocked, m_outputName,
                  return m_pulse.setSinkVolume(side, toPulse(std::min(volume, kMaxVolume))) ? 0 : -1;)
}

// Asks the server on each call, so a change made in the desktop's volume control shows up here.
// The output is written only on success.
std::int32_t AudioDevicePulse::SpeakerVolume(std::uint32_t* volume) const {
    ZUV_WITH_SIDE(m_speakerOpen, initSpeakerLocked, m_outputName,
                  {
                      const auto v = m_pulse.sinkVolume(side);
                      if (!v) return -1;
                      *volume = fromPulse(*v);
                      return 0;
                  })}

std::int32_t AudioDevicePulse::MaxSpeakerVolume(std::uint32_t* maxVolume) const
{
    *maxVolume = kMaxVolume;
    return 0;
}

std::int32_t AudioDevicePulse::MinSpeakerVolume(std::uint32_t* minVolume) const
{
    *minVolume = 0;
    return 0;
}

std::int32_t AudioDevicePulse::MicrophoneVolumeIsAvailable(bool* available)
{
    std::lock_guard lock(m_mutex);
    *available = microphoneIsAvailableLocked();
    return 0;
}

std::int32_t AudioDevicePulse::SetMicrophoneVolume(std::uint32_t volume)
{
    if (volume > kMaxVolume) return -1;
    ZUV_WITH_SIDE(m_micOpen, initMicrophoneLocked, m_inputName,
                  return m_pulse.setSourceVolume(side, toPulse(std::min(volume, kMaxVolume))) ? 0 : -1;)
}

std::int32_t AudioDevicePulse::MicrophoneVolume(std::uint32_t* volume) const {
    ZUV_WITH_SIDE(m_micOpen, initMicrophoneLocked, m_inputName,
                  {
                      const auto v = m_pulse.sourceVolume(side);
                      if (!v) {
                          ZUV_RTC_LOG(Warning,
                                      "MicrophoneVolume: failed to retrieve current microphone level");
                          return -1;
                      }
                      *volume = fromPulse(*v);
                      return 0;
                  })}

std::int32_t AudioDevicePulse::MaxMicrophoneVolume(std::uint32_t* maxVolume) const
{
    *maxVolume = kMaxVolume;
    return 0;
}

std::int32_t AudioDevicePulse::MinMicrophoneVolume(std::uint32_t* minVolume) const
{
    *minVolume = 0;
    return 0;
}

std::int32_t AudioDevicePulse::SpeakerMuteIsAvailable(bool* available)
{
    std::lock_guard lock(m_mutex);
    *available = speakerIsAvailableLocked();
    return 0;
}

std::int32_t AudioDevicePulse::SetSpeakerMute(bool enable)
{
    // Under the render control: a playout starting on another sink meanwhile would find the mute
    // not yet kept and play there unmuted.
    std::lock_guard control(m_renderControlMutex);
    // The server is asked first, and nothing is recorded if it refuses. m_speakerMuted holds the
    // user's wish, and m_mutedSinks the sinks muted because of it. Example: muted on A, then
    // playback moves to B and B is muted too; unmuting releases B as side and A through the list.
    ZUV_WITH_SIDE(m_speakerOpen, initSpeakerLocked, m_outputName, {
        if (!m_pulse.setSinkMute(side, enable)) return -1;
        std::lock_guard lock(m_mutex);
        m_speakerMuted = enable;
        if (enable) {
            // A sink is listed once, however often the mute is repeated.
            if (std::find(m_mutedSinks.begin(), m_mutedSinks.end(), side) == m_mutedSinks.end())
                m_mutedSinks.push_back(side);
        } else {
            // The sinks muted for the meeting while it played elsewhere are given back too.
            for (const auto& sink : m_mutedSinks)
                if (sink != side) m_pulse.setSinkMute(sink, false);
            m_mutedSinks.clear();
        }
        return 0;
    })
}

// The mute is the user's, not the sink's: playback moved to another sink (the chosen one unplugged,
// a new default, a reload) stays muted.
void AudioDevicePulse::followSpeakerMuteLocked()
{
    // Runs at the end of each successful start. If the sink cannot be muted, playback goes on and
    // the wish is kept, so the next start tries again.
    if (!m_speakerMuted) return;
    if (!m_pulse.setSinkMute(m_outputName, true)) {
        ZUV_RTC_LOG(Error, "StartPlayout: cannot mute " << m_outputName);
        return;
    }
    if (std::find(m_mutedSinks.begin(), m_mutedSinks.end(), m_outputName) == m_mutedSinks.end())
        m_mutedSinks.push_back(m_outputName);
}

// Unmuted outside the meeting (the desktop's volume control) while it played here: the user's
// mute is over, so the next sink playout starts on is not muted again, and those muted for it are
// given back. A sink reloaded meanwhile (another server index) comes back unmuted and says nothing
// of the user's wish.
void AudioDevicePulse::forgetSpeakerMuteUndoneElsewhereLocked()
{
    // Applies only while a stream is open on a known sink; without one the sink's state says
    // nothing about this playout.
    if (!m_speakerMuted || m_renderDeviceIndex == UINT32_MAX) return;
    const auto info = m_pulse.sinkInfo(m_outputName);
    if (!info || info->index != m_renderDeviceIndex) return;
    const auto muted = m_pulse.sinkMute(m_outputName);
    // An unreadable state counts like a muted one: the wish is dropped only when the sink is known
    // to be unmuted.
    if (!muted || *muted) return;
    ZUV_RTC_LOG(Info, "StopPlayout: " << m_outputName << " was unmuted elsewhere: the speaker mute ends");
    m_speakerMuted = false;
    for (const auto& sink : m_mutedSinks)
        if (sink != m_outputName) m_pulse.setSinkMute(sink, false);
    m_mutedSinks.clear();
}

// Reports the sink's real state, not m_speakerMuted, so an unmute made outside the meeting is seen
// at once.
std::int32_t AudioDevicePulse::SpeakerMute(bool* enabled) const {
    ZUV_WITH_SIDE(m_speakerOpen, initSpeakerLocked, m_outputName,
                  {
                      const auto m = m_pulse.sinkMute(side);
                      if (!m) return -1;
                      *enabled = *m;
                      return 0;
                  })}

std::int32_t AudioDevicePulse::MicrophoneMuteIsAvailable(bool* available)
{
    std::lock_guard lock(m_mutex);
    *available = microphoneIsAvailableLocked();
    return 0;
}

std::int32_t AudioDevicePulse::SetMicrophoneMute(bool enable)
{
    ZUV_RTC_LOG(Info, "SetMicrophoneMute: in:" << enable);
    // Muting silences the delivered samples; the source itself stays live, so computer sound
    // mixed in by loopback capture keeps flowing.
    m_micMuteRequested = enable;
    if (enable) ZUV_RTC_LOG(Info, "SetMicrophoneMute: this is a hack code, do not mute any hardware");
    // Whatever enable says, the source ends up unmuted at the server. Sources with ConferenceCam
    // in their name or description are muted first, so that they go through a real change of
    // state; the result of that first request is ignored.
    ZUV_WITH_SIDE(m_micOpen, initMicrophoneLocked, m_inputName, {
        const auto info = m_pulse.sourceInfo(side);
        if (info && (info->name.find("ConferenceCam") != std::string::npos ||
                     info->description.find("ConferenceCam") != std::string::npos)) {
            ZUV_RTC_LOG(Info,
                        "SetMicrophoneMute: this is " << info->description << ",mute first then unmute");
            m_pulse.setSourceMute(side, true);
        }
        return m_pulse.setSourceMute(side, false) ? 0 : -1;
    })
}

// Returns the requested mute, since the source itself is kept unmuted and its real state would not
// show what the user chose. The server is still asked, and without its answer the call returns -1.
std::int32_t AudioDevicePulse::MicrophoneMute(bool* enabled) const {
    ZUV_WITH_SIDE(m_micOpen, initMicrophoneLocked, m_inputName,
                  {
                      const auto m = m_pulse.sourceMute(side);
                      if (!m) return -1;
                      ZUV_RTC_LOG(Info, "MicrophoneMute: real state:" << *m << ", hack state:"
                                                                      << m_micMuteRequested.load());
                      *enabled = m_micMuteRequested;
                      return 0;
                  })}

#undef ZUV_WITH_SIDE

std::int32_t AudioDevicePulse::StereoPlayoutIsAvailable(bool* available) const
{
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        name = m_outputName;
    }
    // Before a speaker has been opened there is no stored name, so the server's default sink
    // answers instead.
    const auto info = m_pulse.sinkInfo(name.empty() ? m_pulse.defaultSinkName() : name);
    *available = info && info->channels >= 2;
    return 0;
}

std::int32_t AudioDevicePulse::SetStereoPlayout(bool enable)
{
    // Call it before InitPlayout, which derives the converter and the ring offset from this value.
    m_playoutChannels = enable ? 2 : 1;
    return 0;
}

std::int32_t AudioDevicePulse::StereoPlayout(bool* enabled) const
{
    *enabled = m_playoutChannels == 2;
    return 0;
}

std::int32_t AudioDevicePulse::StereoRecordingIsAvailable(bool* available) const
{
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        name = m_inputName;
    }
    const auto info = m_pulse.sourceInfo(name.empty() ? m_pulse.defaultSourceName() : name);
    *available = info && info->channels >= 2;
    return 0;
}

std::int32_t AudioDevicePulse::SetStereoRecording(bool enable)
{
    // Used by the next InitRecording, which may lower it to mono, and by StartLoopbackCapture for
    // the capturer's channel count.
    m_recordingChannels = enable ? 2 : 1;
    return 0;
}

std::int32_t AudioDevicePulse::StereoRecording(bool* enabled) const
{
    *enabled = m_recordingChannels == 2;
    return 0;
}

// Adds the server's latency to the time still queued in the ring. Ring samples are divided by
// channels and rate to get microseconds, and the extra 500 rounds to the nearest millisecond:
// 20300 + 10400 + 500 = 31200 gives 31 ms.
std::int32_t AudioDevicePulse::PlayoutDelay(std::uint16_t* delayMs) const
{
    const std::int64_t ringUs = static_cast<std::int64_t>(m_renderRing.readable()) * 1000000 /
                                std::max(1, m_playoutChannels.load()) / kSampleRate;
    *delayMs = static_cast<std::uint16_t>((m_pulse.playoutLatencyUs() + ringUs + 500) / 1000);
    return 0;
}

// Needs a successful Init and an existing loopback source. The blocks come back through
// OnLoopbackData, because this object passes itself to the capturer. m_loopbackActive is set only
// once the capturer runs, and a failed start is stopped again before its code is returned.
std::int32_t AudioDevicePulse::StartLoopbackCapture()
{
    ZUV_RTC_LOG(Info, "StartLoopbackCapture: " << this << " in");
    if (!Initialized()) return -1;
    const auto info = m_pulse.sourceInfo(zuv::audio::kLoopbackSourceName);
    if (!info) {
        ZUV_RTC_LOG(Info, "StartLoopbackCapture: " << this << " haven't found loopback device");
        return -1;
    }
    if (m_loopbackCapturer.Init(m_recordingChannels) != 0) {
        ZUV_RTC_LOG(Info, "StartLoopbackCapture: " << this << " loop back capture init failed");
        return -1;
    }
    // After a removal the capturer can still report recording although m_loopbackActive is already
    // false. It has to be stopped before it can be set up again.
    if (m_loopbackCapturer.Recording() && !LoopbackRunning())
        m_loopbackCapturer.StopRecording();  // ended by removal
    if (m_loopbackCapturer.InitRecording(zuv::audio::kLoopbackSourceName) != 0) {
        ZUV_RTC_LOG(Info, "StartLoopbackCapture: " << this << " loop back capture init recording failed");
        return -1;
    }
    if (const int rc = m_loopbackCapturer.StartRecording(this); rc != 0) {
        m_loopbackCapturer.StopRecording();
        return rc;
    }
    m_buffer.SetLoopbackCapturing(true);
    {
        std::lock_guard lock(m_loopbackMutex);
        m_loopbackActive = true;
    }
    // Drops what was queued before this point, so the mix starts with fresh sound.
    clearLoopbackQueue();
    return 0;
}

std::int32_t AudioDevicePulse::StopLoopbackCapture()
{
    ZUV_RTC_LOG(Info, "StopLoopbackCapture: " << this);
    if (!Initialized()) return -1;
    stopLoopback();
    return 0;
}

// May be called at any time, also when loopback never ran: the buffer's loopback mode is switched
// off only if it was on. The queue is cleared last, so that blocks arriving while the capturer
// stops are dropped as well.
void AudioDevicePulse::stopLoopback()
{
    bool wasActive;
    {
        std::lock_guard lock(m_loopbackMutex);
        wasActive = m_loopbackActive;
        m_loopbackActive = false;
    }
    if (wasActive) m_buffer.SetLoopbackCapturing(false);
    m_loopbackCapturer.StopRecording();
    clearLoopbackQueue();
}

void AudioDevicePulse::clearLoopbackQueue()
{
    // The blocks are swapped out under the lock and freed after it is released, so captureBlock is
    // not held up while memory is given back.
    std::deque<std::unique_ptr<LoopbackBlock>> taken;
    {
        std::lock_guard lock(m_loopbackMutex);
        taken.swap(m_loopbackQueue);
    }
}

void AudioDevicePulse::OnLoopbackData(const std::int16_t* data, std::size_t bytes, std::size_t channels,
                                      std::uint32_t sampleRate)
{
    // A zero channel count would divide by zero in captureBlock, and a rate below 100 would give a
    // 10 ms frame of zero length there.
    if (!data || bytes == 0 || bytes > kMaxLoopbackBlockBytes || channels == 0 || sampleRate < 100) {
        ZUV_RTC_LOG(Error, "OnLoopbackData: refused a block of " << bytes << " bytes, " << channels
                                                                  << " channels at " << sampleRate << " Hz");
        return;
    }
    // Declared before the lock that guards the push, so it is destroyed after that lock is
    // released and the old blocks are freed outside it.
    std::deque<std::unique_ptr<LoopbackBlock>> taken;
    // One channel count and one rate describe the whole queue, so blocks in the old format must go
    // when the format changes; they would be read with the wrong layout otherwise.
    if (channels != m_loopbackChannels || sampleRate != m_loopbackRate) {
        std::lock_guard lock(m_loopbackMutex);
        m_loopbackChannels = channels;
        m_loopbackRate = sampleRate;
        taken.swap(m_loopbackQueue);
        ZUV_RTC_LOG(Warning, "OnLoopbackData: New loopback format: sample rate:"
                                 << sampleRate << ", channels:" << channels);
    }
    auto block = std::make_unique<LoopbackBlock>();
    // Copies the samples, so the capturer's buffer is not needed after the call. An odd last byte
    // is left out.
    block->samples.assign(data, data + bytes / sizeof(std::int16_t));
    std::lock_guard lock(m_loopbackMutex);
    // Checked before the push, so the queue can reach kMaxLoopbackBlocks + 1. The next block then
    // empties it and becomes the only entry: a reader that falls behind loses old sound instead of
    // building up delay.
    if (m_loopbackQueue.size() > kMaxLoopbackBlocks) {
        if (taken.empty()) taken.swap(m_loopbackQueue);
        m_loopbackQueue.clear();
        ZUV_RTC_LOG(Warning, "OnLoopbackData: Too large loopback audio buffer");
    }
    m_loopbackQueue.push_back(std::move(block));
}

void AudioDevicePulse::OnLoopbackDeviceRemoved()
{
    // The capturer's worker has ended; leave no loopback mode behind.
    ZUV_RTC_LOG(Warning, "OnLoopbackDeviceRemoved: loopback capture ends");
    bool wasActive;
    {
        std::lock_guard lock(m_loopbackMutex);
        wasActive = m_loopbackActive;
        m_loopbackActive = false;
    }
    // Switched off only if it was on, so a stop that came first does not lead to a second call.
    // The capturer itself is stopped by the next StartLoopbackCapture or StopLoopbackCapture.
    if (wasActive) m_buffer.SetLoopbackCapturing(false);
    clearLoopbackQueue();
}

std::int32_t AudioDevicePulse::RecordingDeviceName(std::uint16_t, char*, char*, char*)
{
    return -1;
}

// The selected index with its name and guid, so the manager can say which device is in use.
std::int32_t AudioDevicePulse::GetSelectedPlayoutDeviceInfo(std::int32_t* index, char* name, char* guid)
{
    // Without a name buffer the call still stores the index but returns -1, because deviceName
    // requires one.
    if (!Initialized() || !index) return -1;
    std::uint16_t selected;
    {
        std::lock_guard lock(m_mutex);
        selected = m_outputIndex;
    }
    *index = selected;
    return deviceName(false, selected, name, guid);
}

std::int32_t AudioDevicePulse::GetSelectedRecordingDeviceInfo(std::int32_t* index, char* name, char* guid)
{
    if (!Initialized() || !index) return -1;
    std::uint16_t selected;
    {
        std::lock_guard lock(m_mutex);
        selected = m_inputIndex;
    }
    *index = selected;
    return deviceName(true, selected, name, guid);
}

std::int32_t AudioDevicePulse::SetDeviceFlag(bool flag)
{
    if (!Initialized()) return -1;
    ZUV_RTC_LOG(Info, "SetDeviceFlag: in:" << flag);
    return 0;
}

std::int32_t AudioDevicePulse::ReservedAddition1()
{
    return -1;
}

std::int32_t AudioDevicePulse::ReservedAddition2()
{
    return -1;
}

bool AudioDevicePulse::BuiltInAECIsAvailable() const
{
    ZUV_RTC_LOG(Info, "BuiltInAECIsAvailable: Not supported on this platform");
    return false;
}

bool AudioDevicePulse::BuiltInAGCIsAvailable() const
{
    ZUV_RTC_LOG(Info, "BuiltInAGCIsAvailable: Not supported on this platform");
    return false;
}

bool AudioDevicePulse::BuiltInNSIsAvailable() const
{
    ZUV_RTC_LOG(Info, "BuiltInNSIsAvailable: Not supported on this platform");
    return false;
}

std::int32_t AudioDevicePulse::EnableBuiltInAEC(bool)
{
    ZUV_RTC_LOG(Info, "EnableBuiltInAEC: Not supported on this platform");
    return -1;
}

std::int32_t AudioDevicePulse::EnableBuiltInAGC(bool)
{
    ZUV_RTC_LOG(Info, "EnableBuiltInAGC: Not supported on this platform");
    return -1;
}

std::int32_t AudioDevicePulse::EnableBuiltInNS(bool)
{
    ZUV_RTC_LOG(Info, "EnableBuiltInNS: Not supported on this platform");
    return -1;
}

std::int32_t AudioDevicePulse::GetPlayoutUnderrunCount() const
{
    return -1;
}

bool AudioDevicePulse::IsUsingSameHardware() const
{
    return false;  // a source and a sink are never one stream on this server
}

std::int32_t AudioDevicePulse::RegisterAudioCallback(AudioTransport* transport)
{
    return m_buffer.RegisterAudioCallback(transport);
}

// Connection thread: the sink wants frames in its own format.
void AudioDevicePulse::renderCallback(std::int16_t* out, std::size_t frames)
{
    // Takes none of this class's mutexes, so it can run while StartPlayout or a stop holds
    // m_mutex. The output is filled with silence first, which makes each early return and each
    // shortfall play as silence and not as leftover memory.
    const std::size_t outSamples = frames * static_cast<std::size_t>(m_outputChannels);
    std::fill(out, out + outSamples, 0);
    // The exchange clears the request in the same step, so one stop gets exactly one
    // acknowledgement.
    if (m_stopRenderRequested.exchange(false)) {
        m_renderStopEvent.post();
        return;
    }
    if (!m_playing) return;
    const int channels = m_playoutChannels;
    std::size_t written = 0;
    while (written < frames) {
        // Input frames for the rest; never more than the scratch or the ring holds.
        std::size_t want = (frames - written) * kSampleRate / static_cast<std::size_t>(m_outputRate) + 1;
        // The request is the missing output converted to kSampleRate, plus one frame for the
        // rounded-down division: with equal rates, 480 missing frames ask for 481. The limit is
        // the scratch buffer, 2880 samples or 1440 stereo frames, and the loop goes round again
        // for the rest.
        want = std::min(want, m_renderScratch.size() / static_cast<std::size_t>(channels));
        const std::size_t got =
            m_renderRing.read(m_renderScratch.data(), want * static_cast<std::size_t>(channels)) /
            static_cast<std::size_t>(channels);
        const int n = m_renderConverter.convert(got ? m_renderScratch.data() : nullptr, static_cast<int>(got),
                                                out + written * static_cast<std::size_t>(m_outputChannels),
                                                static_cast<int>(frames - written));
        // A converter that gives nothing ends the loop, or it could spin on the connection thread.
        // An empty ring ends it too, after one call with no input.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
        if (got == 0) break;
    }
    if (written < frames) m_renderUnderruns.fetch_add(1, std::memory_order_relaxed);
    // Reading made room in the ring, so the worker is woken to fetch the next block.
    m_renderSem.post();
}

// Connection thread: the source delivered samples in its own format.
void AudioDevicePulse::captureCallback(const float* samples, std::size_t frames)
{
    // Follows the same stop handshake as renderCallback. Samples that come with the
    // acknowledgement, or while m_recording is false, are dropped.
    if (m_stopCaptureRequested.exchange(false)) {
        m_captureStopEvent.post();
        return;
    }
    if (m_recording) m_capture.push(samples, frames);
}

// Produces one block per pass: waits until the ring has run low enough, asks m_buffer for data and
// writes it. It ends only from within the wait, once m_renderAlive is 0, so whoever clears that
// flag also posts the semaphore to avoid a delay.
void AudioDevicePulse::renderWorker()
{
    ZUV_RTC_LOG(Info, "RenderWorker: render thread in");
    static std::atomic<unsigned> passes{0};
    std::int16_t block[kBlockFrames * 2];
    for (;;) {
        // Read once per pass, so the room check, the sample count and the panning all use the same
        // value.
        const int channels = m_playoutChannels;
        const std::size_t samples = static_cast<std::size_t>(kBlockFrames * channels);
        bool ended = false;
        // Signed arithmetic is needed: with a nearly full ring, writable minus the offset goes
        // below zero, and an unsigned result would look like plenty of room.
        while (static_cast<long>(m_renderRing.writable()) - m_renderDelayOffsetSamples <
               static_cast<long>(samples)) {
            if (!m_renderSem.wait(kWaitMs) && !m_renderAlive) {
                ended = true;
                break;
            }
            if (!m_renderAlive) {
                ended = true;
                break;
            }
        }
        if (ended) break;
        if (++passes % 500 == 0) ZUV_RTC_LOG(Info, "RenderWorker: render thread is running");
        m_buffer.RequestPlayoutData(kBlockFrames);
        const int got = m_buffer.GetPlayoutData(block);
        if (got != kBlockFrames)
            ZUV_RTC_LOG(Error, "RenderWorker: invalid number of output samples(" << got << ")");
        // An unexpected count is logged and used as it is, with a negative one treated as no
        // samples.
        const std::size_t n = static_cast<std::size_t>(std::max(0, got) * channels);
        if (m_panRight && channels == 2) {
            for (std::size_t i = 0; i + 1 < n; i += 2) {
                // Both channels are averaged into the right one and the left is silenced: 1000 and
                // 3000 become 0 and 2000. The sum is an int, so two loud samples cannot overflow.
                const int mid = (block[i] + block[i + 1]) / 2;
                block[i] = 0;
                block[i + 1] = static_cast<std::int16_t>(mid);
            }
        }
        m_renderRing.write(block, n);
    }
    ZUV_RTC_LOG(Info, "RenderWorker: render thread out");
}

void AudioDevicePulse::captureWorker()
{
    ZUV_RTC_LOG(Info, "CaptureWorker: capture thread in");
    // The display is opened on first use and kept for later recordings. Without it recording works
    // as usual, and the notice is logged once per process.
    if (!m_keyboard.isOpen() && !m_keyboard.open()) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) ZUV_RTC_LOG(Info, "CaptureWorker: no X display, typing detection is off");
    }
    std::int16_t block[kBlockFrames * 2];
    while (captureBlock(block)) {
    }
    ZUV_RTC_LOG(Info, "CaptureWorker: capture thread out");
}

// Handles one block and returns false only when capture has ended. A short pull returns true
// without delivering anything, so the worker just tries again.
bool AudioDevicePulse::captureBlock(std::int16_t* block)
{
    static std::atomic<unsigned> passes{0};
    const auto result = m_capture.pull(block, m_captureAlive);
    if (result == CapturePath::Pull::End) {
        ZUV_RTC_LOG(Info, "CaptureWorker: no more capture data");
        return false;
    }
    const bool periodic = ++passes % 500 == 0;
    if (periodic) ZUV_RTC_LOG(Info, "CaptureWorker: capture thread is running");
    if (result == CapturePath::Pull::Short) return true;

    const std::int64_t ringUs = static_cast<std::int64_t>(m_renderRing.readable()) * 1000000 /
                                std::max(1, m_playoutChannels.load()) / kSampleRate;
    // Playout and capture delay are measured for the same block, each as server latency plus what
    // is still buffered here. For capture, 10000 us of latency and 480 frames at 48000 Hz give 20
    // ms.
    const int playMs = static_cast<int>((m_pulse.playoutLatencyUs() + ringUs + 500) / 1000);
    const std::int64_t captureUs =
        static_cast<std::int64_t>(m_capture.bufferedFrames()) * 1000000 / std::max(1, m_capture.deviceRate());
    const int recordMs = static_cast<int>((m_pulse.recordingLatencyUs() + captureUs + 500) / 1000);
    const std::size_t samples = static_cast<std::size_t>(kBlockFrames * m_capture.outChannels());

    {
        std::lock_guard lock(m_loopbackMutex);
        // At most one loopback block goes out per recorded block. The lock is held until delivery
        // is done, because the block and the format that describes it must stay together.
        if (!m_loopbackQueue.empty() && !m_loopbackIsInput) {
            auto front = std::move(m_loopbackQueue.front());
            m_loopbackQueue.pop_front();
            // A block holds what its sink gave, which may be less than a 10 ms frame: never read
            // past it.
            const std::size_t frames =
                std::min<std::size_t>(front->samples.size() / m_loopbackChannels, m_loopbackRate / 100);
            // At 48000 Hz stereo, a block of 700 samples passes on 350 frames, while one of 1200
            // samples passes on only its first 480 and the rest is lost with the block.
            m_buffer.SetLoopbackBuffer(front->samples.data(), frames, m_loopbackChannels);
            m_buffer.DeliverLoopbackData(m_loopbackRate, m_loopbackChannels, true);
        }
    }
    // Every block delivered while mute is requested is silent, with or without loopback.
    const bool muted = m_micMuteRequested;
    if (muted) std::fill(block, block + samples, 0);
    m_buffer.SetRecordedBuffer(block, kBlockFrames);
    // The state is reported only when it changes, not with each block.
    if (muted != m_lastMicDataMuted) {
        ZUV_RTC_LOG(Error, "CaptureWorker: shouldMicDataMuted:" << (muted ? 1 : 0));
        m_buffer.SetCaptureAudioState(muted ? 2 : 3);
        m_lastMicDataMuted = muted;
    }
    // Delays and typing status are set before DeliverRecordedData, so that they are in place when
    // this block is handed on.
    m_buffer.SetVQEData(playMs, recordMs);
    bool pressed = false;
    std::bitset<zuv::audio::KeyboardState::kKeys> keys;
    if (m_keyboard.read(keys)) {
        // Counts only keys that went down since the last pass. With A held before and A and B now,
        // B makes it true; if both stay down, the next pass gives false.
        pressed = (keys & ~m_previousKeys).any();
        m_previousKeys = keys;
    }
    m_buffer.SetTypingStatus(pressed);
    m_buffer.DeliverRecordedData(false);
    return true;
}

// Does the quick part on the calling thread: marks a lost device and wakes its worker. Work that
// has to query the server is left to eventWorker through the queue. Removals are queued as well,
// but eventWorker does nothing with them.
void AudioDevicePulse::onDeviceEvent(DeviceEvent event, std::uint32_t index)
{
    if (event == DeviceEvent::SourceRemoved && index == m_captureDeviceIndex.load()) {
        ZUV_RTC_LOG(Warning, "DeviceChange: Capture device is not alive (probably removed)");
        m_captureAlive = 0;
        m_capture.wake();
    } else if (event == DeviceEvent::SinkRemoved && index == m_renderDeviceIndex.load()) {
        ZUV_RTC_LOG(Warning, "DeviceChange: Render device is not alive (probably removed)");
        // m_playing stays true here. Playing with m_renderAlive at 0 is the state by which
        // restartReloadedOutput recognises a playout that lost its sink.
        m_renderAlive = 0;
        m_renderSem.post();
    } else if (event == DeviceEvent::SinkChanged) {
        // Volume and mute changes come this way too; only the sink in use matters.
        if (index != m_renderDeviceIndex.load()) return;
    } else if (event != DeviceEvent::SinkAdded && event != DeviceEvent::SourceAdded) {
        return;
    }
    {
        std::lock_guard lock(m_eventMutex);
        m_events.emplace_back(event, index);
    }
    m_eventCv.notify_one();
}

// The output switching to or from the internal speakers while playing (headphones plugged in or
// pulled out change the sink's active port) pans from the next render pass on.
void AudioDevicePulse::followActivePort(std::uint32_t index)
{
    // The name is copied under the lock and the server is asked without it, so start and stop are
    // not blocked by the query.
    std::string output;
    {
        std::lock_guard lock(m_mutex);
        if (!m_playoutInitialized || !m_playing) return;
        output = m_outputName;
    }
    const auto info = m_pulse.sinkInfo(output);
    if (!info) {
        ZUV_RTC_LOG(Error, "DeviceChange: cannot read the output device " << output);
        return;
    }
    // The sink may have been replaced under the same name since the event was queued; an event
    // about the old index is then ignored.
    if (info->index != index) return;
    const bool pan = m_probe && m_playoutChannels == 2 && m_probe(info->name, info->activePort);
    // renderWorker reads the flag while it runs, hence the atomic exchange. It also returns the
    // old value, so volume and mute changes that leave the port alone end here.
    if (m_panRight.exchange(pan) == pan) return;
    ZUV_RTC_LOG(Verbose, "DeviceChange: Data source changed:" << info->activePort);
    ZUV_RTC_LOG(Verbose, "DeviceChange: laptop " << (pan ? "using internal speakers; stereo panning right"
                                                         : "not using internal speakers"));
}

// A device that comes back under the name in use (reloaded, perhaps with another format)
// is followed: playout restarts on it.
void AudioDevicePulse::eventWorker()
{
    // Events are handled one at a time and outside m_eventMutex, so onDeviceEvent can keep adding
    // to the queue during a slow restart. On shutdown the events still waiting are discarded.
    for (;;) {
        std::pair<DeviceEvent, std::uint32_t> ev;
        {
            std::unique_lock lock(m_eventMutex);
            m_eventCv.wait(lock, [&] { return m_eventsStop || !m_events.empty(); });
            if (m_eventsStop) return;
            ev = m_events.front();
            m_events.pop_front();
        }
        if (ev.first == DeviceEvent::SinkChanged) {
            followActivePort(ev.second);
            continue;
        }
        if (ev.first == DeviceEvent::SinkAdded) restartReloadedOutput(ev.second);
    }
}

// Whole under the render control: a speaker switch made at the same moment either comes after
// (and wins) or has already started playout on its sink, which this then leaves alone.
void AudioDevicePulse::restartReloadedOutput(std::uint32_t sinkIndex)
{
    std::lock_guard control(m_renderControlMutex);
    std::unique_lock lock(m_mutex);
    // Acts only on a playout that lost its sink and was not stopped by the user. A sink added
    // while playback is fine changes nothing.
    if (!m_playing || m_renderAlive != 0) return;
    // Copied because initPlayoutLocked overwrites m_outputName, while reselectOutputLocked still
    // needs the old name.
    const std::string output = m_outputName;
    const auto info = m_pulse.sinkInfo(output);
    if (!info || info->index != sinkIndex) return;
    ZUV_RTC_LOG(Info, "DeviceChange: Stream format changed:" << info->index);
    if (info->channels != m_recordingChannels)
        ZUV_RTC_LOG(Error, "DeviceChange: Changing channels not supported (mChannelsPerFrame = "
                               << info->channels << ") objectID:" << info->index);
    ZUV_RTC_LOG(Info, "DeviceChange: restart output " << info->index);
    // The full stop clears m_playoutInitialized; without it initPlayoutLocked would return 0 at
    // once and keep the old format. The selection is then moved to the sink's new position, and
    // the start carries over the user's mute. If the default entry was chosen, playout goes to
    // whichever sink is the default now.
    stopPlayoutLocked(lock);
    reselectOutputLocked(output);
    if (initPlayoutLocked() == 0) startPlayoutLocked(lock);
}

}  // namespace zuv::rtc::audio
