/*
 * Builds the process's one media engine and makes peer connections, streams, tracks and sources
 * from it. GetInstance constructs the object and at once has CreatePeerConnectionFactory build the
 * engine on the pc thread, so later calls find m_pcFactory set. The creation calls go through
 * runOn to that same queue and wait, which puts them in one order. Tracks made by id alone share
 * one microphone source: the first starts capture and the end of the last one stops it.
 */
#include "PeerConnectionDependencyFactory.h"

#include <cstdlib>

#include "AudioEngine.h"
#include "RecorderFeeds.h"
#include "ZuvAdmManager.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/system/TimeMarks.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/base/SocketServerWaiter.h"
#include "rtc/audio/coding/red/AudioEncoderCopyRed.h"
#include "rtc/common/FieldTrial.h"
#include "rtc/video/codecs/h264/ZRTCVideoCodecFactory.h"

namespace zuv::rtc::base {

using zuv::webrtc::AudioSource;

namespace {

std::once_flag g_once;
std::shared_ptr<PeerConnectionDependencyFactory> g_factory;

// postSync returns only after the work is done, so the lambdas here may capture arguments and the
// local result by reference. R must be default-constructible, since result exists before the work
// runs.
template <typename R>
R runOn(zuv::platform::SerialQueue& queue, const std::function<R()>& work)
{
    R result{};
    queue.postSync([&] { result = work(); });
    return result;
}

void check(bool condition, const char* text)
{
    if (!condition) {
        ZUV_RTC_LOG(Error, "Check failed: " << text);
        std::abort();
    }
}

}  // namespace

// Each entry is a name and a value, both closed by a slash, so entries can simply be appended; a
// missing slash would shift the pairs after it.
std::string BuildFieldTrials(bool echoCancellation, bool aec3)
{
    std::string trials = "WebRTC-H264HighProfile/Enabled/";
    if (echoCancellation && aec3) trials += "ZRTC-EchoCanceller3/Enabled/";
    trials += "WebRTC-LegacySimulcastLayerLimit/Disabled/";
    // CreatePeerConnectionOnCurrentThread asks for this trial by name before it sets
    // redEncoderFactory; without the entry no redundant encoder is passed to the engine.
    trials += "WebRTC-Audio-Red-For-Opus/Enabled/";
    trials += "WebRTC-CongestionWindow/DropFrame:false/";
    trials +=
        "WebRTC-Audio-NetEqSmartFlushing/"
        "enabled:true,target_level_threshold_ms:2500,target_level_multiplier:3/";
    // The pixels and fps lists pair up by position and need equal lengths: 921600 pixels is third,
    // so it goes with the third rate, 7.
    trials +=
        "WebRTC-Video-BalancedDegradationSettings/pixels:589824|768000|921600|1296000|2073600|3686400,"
        "fps:15|15|7|15|7|15/";
    trials += "WebRTC-Video-QualityScaling/Disabled/";
    return trials;
}

std::shared_ptr<PeerConnectionDependencyFactory> PeerConnectionDependencyFactory::GetInstance()
{
    // Concurrent first callers wait in call_once until the engine is built, so none sees a factory
    // without m_pcFactory. Nothing reached from this lambda may call GetInstance, on this thread
    // or the pc thread: it would wait for the very call it is part of.
    std::call_once(g_once, [] {
        g_factory.reset(new PeerConnectionDependencyFactory());
        g_factory->CreatePeerConnectionFactory();
    });
    return g_factory;
}

PeerConnectionDependencyFactory::PeerConnectionDependencyFactory()
    : m_pcThread(std::make_unique<zuv::platform::SerialQueue>("peerconnection_dependency_factory_thread", nullptr,
                                                               zuv::rtc::makeSocketServerWaiter())),
      m_fieldTrials("WebRTC-H264HighProfile/Enabled/"),
      m_audio(std::make_unique<AudioEngine>(ZuvAdmManager::GetInstance()))
{
}

PeerConnectionDependencyFactory::~PeerConnectionDependencyFactory()
{
    // The device is detached while m_audio still exists, and the queue is shut down before the
    // members its tasks use are destroyed; m_pcThread itself, declared first, goes last.
    if (auto* adm = ZuvAdmManager::GetInstance()->GetAdm()) m_audio->DetachDevice(adm);
    m_pcThread->shutdown();
}

void PeerConnectionDependencyFactory::CreatePeerConnectionFactory()
{
    check(!m_pcFactory, "!pc_factory_.get()");
    ZUV_RTC_LOG(Info, "PeerConnectionDependencyFactory::CreatePeerConnectionFactory()");
    check(m_pcThread != nullptr, "pc_thread_");
    m_pcThread->postSync([this] { CreatePeerConnectionOnCurrentThread(); });
    // postSync has returned, so the result can be read here. If the engine could not be made, the
    // process ends at this check.
    check(m_pcFactory != nullptr, "pc_factory_.get()");
}

void PeerConnectionDependencyFactory::CreatePeerConnectionOnCurrentThread()
{
    ZUV_RTC_LOG(Info, "CreatePeerConnectionOnCurrentThread");
    platform::timeMark("media-engine-start");
    // Before the first stream: a tap made earlier would never reach the recorder.
    InstallRecorderFeeds();
    platform::timeMark("media-engine-feeds");
    // Kept with the engine for its lifetime and installed as the process's trials.
    m_fieldTrials = BuildFieldTrials(kEchoCancellation, kAec3);
    // Must come before the IsEnabled query below and before the engine is created, so that both
    // see the full list.
    zuv::rtc::field_trial::InitFieldTrialsFromString(m_fieldTrials);
    // Hardware H.264 first with the software codecs behind it; H.264 is offered before VP8.
    zuv::webrtc::PeerConnectionFactoryOptions options;
    options.videoEncoderFactory = zuv::rtc::makeZuvVideoEncoderFactory();
    options.videoDecoderFactory = zuv::rtc::makeZuvVideoDecoderFactory();
    options.videoCodecs = {"H264", "VP8"};
    // The signaling queue waits on a socket server of its own, as the pc thread does.
    options.queueWaiter = zuv::rtc::makeSocketServerWaiter;
    // Redundant audio: the layer offers RED after Opus and, when the answer keeps it,
    // codes through our redundant encoder around its Opus encoder.
    if (zuv::rtc::field_trial::IsEnabled("WebRTC-Audio-Red-For-Opus"))
        options.redEncoderFactory = [](int redPayloadType, std::unique_ptr<zuv::webrtc::AudioEncoder> speech)
            -> std::unique_ptr<zuv::webrtc::AudioEncoder> {
            return std::make_unique<zuv::rtc::audio::AudioEncoderCopyRed>(redPayloadType, std::move(speech));
        };
    m_pcFactory = zuv::webrtc::PeerConnectionFactory::Create(options);
    platform::timeMark("media-engine-made");
    if (!m_pcFactory) return;
    if (auto* adm = ZuvAdmManager::GetInstance()->GetAdm()) {
        m_audio->AttachDevice(adm);
        platform::timeMark("media-engine-attached");
        // As the engine's own start-up does: the default devices, unless a direction already runs.
        if (!adm->RecordingIsInitialized()) adm->SetRecordingDevice(std::uint16_t{0});
        if (!adm->PlayoutIsInitialized()) adm->SetPlayoutDevice(std::uint16_t{0});
    }
    ZUV_RTC_LOG(Info, "CreatePeerConnectionOnCurrentThread finished.");
}

const std::shared_ptr<zuv::webrtc::PeerConnectionFactory>&
PeerConnectionDependencyFactory::PeerConnectionFactory()
{
    // After GetInstance the engine is already there, so this builds nothing in normal use.
    if (!m_pcFactory) CreatePeerConnectionFactory();
    return m_pcFactory;
}

std::shared_ptr<zuv::webrtc::PeerConnectionFactory>
PeerConnectionDependencyFactory::GetPeerConnectionFactory()
{
    return PeerConnectionFactory();
}

zuv::platform::SerialQueue& PeerConnectionDependencyFactory::SignalingQueue()
{
    return PeerConnectionFactory()->signalingQueue();
}

std::shared_ptr<zuv::webrtc::PeerConnection> PeerConnectionDependencyFactory::CreatePeerConnection(
    const ChannelConfiguration& configuration, zuv::webrtc::PeerConnectionObserver* observer)
{
    return runOn<std::shared_ptr<zuv::webrtc::PeerConnection>>(
        *m_pcThread, [&] { return m_pcFactory->CreatePeerConnection(configuration, observer); });
}

std::shared_ptr<zuv::webrtc::MediaStream> PeerConnectionDependencyFactory::CreateLocalMediaStream(
    const std::string& label)
{
    check(m_pcThread != nullptr, "pc_thread_");
    return runOn<std::shared_ptr<zuv::webrtc::MediaStream>>(
        *m_pcThread, [&] { return m_pcFactory->CreateLocalMediaStream(label); });
}

std::shared_ptr<zuv::webrtc::VideoTrack> PeerConnectionDependencyFactory::CreateLocalVideoTrack(
    const std::string& id, std::shared_ptr<zuv::webrtc::VideoSource> source)
{
    return runOn<std::shared_ptr<zuv::webrtc::VideoTrack>>(
        *m_pcThread, [&] { return m_pcFactory->CreateVideoTrack(id, source); });
}

std::shared_ptr<zuv::webrtc::AudioTrack> PeerConnectionDependencyFactory::CreateLocalAudioTrack(
    const std::string& id)
{
    if (!(kEchoCancellation && kAutoGainControl && kNoiseSuppression)) {
        AudioOptions options;
        options.echoCancellation = kEchoCancellation;
        options.autoGainControl = kAutoGainControl;
        options.noiseSuppression = kNoiseSuppression;
        options.residualEchoDetector = kEchoCancellation;
        return CreateLocalAudioTrack(id, CreateAudioSource(options));
    }
    return runOn<std::shared_ptr<zuv::webrtc::AudioTrack>>(*m_pcThread, [&] {
        m_audio->ApplyOptions();
        // lock gives a strong reference for the rest of this task, so a source still read by
        // another track cannot vanish halfway; null means no microphone track is left.
        auto source = m_microphone.lock();
        if (!source) {
            // The microphone runs while a track reads it: the last one gone stops sending and
            // capture. The transport keeps the bare source, so only tracks hold the holder.
            struct Holder {
                std::shared_ptr<AudioSource> source;
                PeerConnectionDependencyFactory* factory;
                ~Holder()
                {
                    // The last track can be released on any thread, while m_microphone belongs to
                    // the pc thread, so the stop is posted. The pointer is copied into the lambda
                    // because this Holder is gone when it runs.
                    factory->m_pcThread->post([factory = factory] {
                        // A new track may have come first: track A ends and posts this, track B
                        // finds m_microphone expired and installs a new source, then this task
                        // runs and must leave B's capture alone.
                        if (!factory->m_microphone.expired()) return;
                        factory->m_audio->SetMicrophone(nullptr, {});
                        ZuvAdmManager::GetInstance()->StopRecording();
                    });
                }
            };
            // The temporary Holder is copied, and its own destructor posts a stop too. That task
            // runs after this one, when m_microphone is set, and returns early while the new track
            // lives.
            auto holder = std::make_shared<Holder>(Holder{m_pcFactory->CreateAudioSource(), this});
            // The aliasing constructor gives a pointer to the bare source that owns the holder, so
            // releasing the last such pointer runs ~Holder. m_microphone is set from it and
            // expires at that moment.
            source = std::shared_ptr<AudioSource>(holder, holder->source.get());
            m_microphone = source;
            m_audio->SetMicrophone(holder->source, id);
        }
        auto* manager = ZuvAdmManager::GetInstance();
        if (!manager->Recording()) {
            if (manager->InitRecording() != 0 || manager->StartRecording() != 0)
                ZUV_RTC_LOG(Warning,
                            "CreateLocalAudioTrack: the microphone did not start; the track stays silent");
        }
        return m_pcFactory->CreateAudioTrack(id, source);
    });
}

std::shared_ptr<zuv::webrtc::AudioTrack> PeerConnectionDependencyFactory::CreateLocalAudioTrack(
    const std::string& id, std::shared_ptr<AudioSource> source)
{
    return runOn<std::shared_ptr<zuv::webrtc::AudioTrack>>(
        *m_pcThread, [&] { return m_pcFactory->CreateAudioTrack(id, source); });
}

std::shared_ptr<AudioSource> PeerConnectionDependencyFactory::CreateAudioSource(const AudioOptions&)
{
    return runOn<std::shared_ptr<AudioSource>>(*m_pcThread, [&] { return m_pcFactory->CreateAudioSource(); });
}

std::shared_ptr<zuv::webrtc::VideoSource> PeerConnectionDependencyFactory::CreateVideoSource(bool screencast)
{
    return runOn<std::shared_ptr<zuv::webrtc::VideoSource>>(
        *m_pcThread, [&] { return m_pcFactory->CreateVideoSource(screencast); });
}

}  // namespace zuv::rtc::base
