/*
 * Drives one peer connection for the channel classes built on it and adapts plain callables to the
 * engine's observer interfaces. InitializePeerConnection creates the connection through the shared
 * factory with the channel itself as observer. Remote audio receivers reported by the connection
 * go to the factory's audio engine and are also recorded in remote_audio_, so that they can be
 * withdrawn after a close. An applied remote offer leads to CreateAnswer, which subclasses supply;
 * most other negotiation results are only logged here and are meant for overriding.
 */
#include "PeerConnectionChannel.h"

#include <cstdlib>

#include "AudioEngine.h"
#include "PeerConnectionDependencyFactory.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::base {

using namespace zuv::webrtc;

namespace {

// Ends the process when there is no connection. The callers that use it need
// InitializePeerConnection to have succeeded first, whereas AddTransceiver simply ignores the
// call.
void requirePeerConnection(const std::shared_ptr<PeerConnection>& pc)
{
    if (!pc) {
        ZUV_RTC_LOG(Error, "Check failed: peer_connection_");
        std::abort();
    }
}

// Owns both callables, so whatever they capture lives at least as long as this observer. On
// failure only the message is passed on, not the rest of the error.
class CreateObserver : public CreateSessionDescriptionObserver {
public:
    CreateObserver(std::function<void(const SessionDescription&)> s,
                   std::function<void(const std::string&)> f)
        : m_success(std::move(s)), m_failure(std::move(f))
    {
    }
    void OnSuccess(const SessionDescription& description) override
    {
        if (m_success) m_success(description);
    }
    void OnFailure(const RtcError& error) override
    {
        if (m_failure) m_failure(error.message);
    }

private:
    std::function<void(const SessionDescription&)> m_success;
    std::function<void(const std::string&)> m_failure;
};

// The same pattern as CreateObserver, but success carries no value.
class SetObserver : public SetSessionDescriptionObserver {
public:
    SetObserver(std::function<void()> s, std::function<void(const std::string&)> f)
        : m_success(std::move(s)), m_failure(std::move(f))
    {
    }
    void OnSuccess() override
    {
        if (m_success) m_success();
    }
    void OnFailure(const RtcError& error) override
    {
        if (m_failure) m_failure(error.message);
    }

private:
    std::function<void()> m_success;
    std::function<void(const std::string&)> m_failure;
};

// One callable receives both outcomes, so it has to test error.ok() itself, as
// OnSetRemoteDescriptionComplete does.
class SetRemoteObserver : public SetRemoteDescriptionObserver {
public:
    explicit SetRemoteObserver(std::function<void(RtcError)> c) : m_completion(std::move(c)) {}
    void OnSetRemoteDescriptionComplete(const RtcError& error) override
    {
        if (m_completion) m_completion(error);
    }

private:
    std::function<void(RtcError)> m_completion;
};

// Passes the engine's reports on unconverted; MakeStatsObserver adds the conversion in the
// callable it supplies.
class ReportsObserver : public StatsObserver {
public:
    explicit ReportsObserver(std::function<void(const StatsReports&)> c) : m_completion(std::move(c)) {}
    void OnComplete(const StatsReports& reports) override
    {
        if (m_completion) m_completion(reports);
    }

private:
    std::function<void(const StatsReports&)> m_completion;
};

}  // namespace

std::shared_ptr<CreateSessionDescriptionObserver> MakeCreateSessionDescriptionObserver(
    std::function<void(const SessionDescription&)> onSuccess,
    std::function<void(const std::string&)> onFailure)
{
    return std::make_shared<CreateObserver>(std::move(onSuccess), std::move(onFailure));
}

std::shared_ptr<SetSessionDescriptionObserver> MakeSetSessionDescriptionObserver(
    std::function<void()> onSuccess, std::function<void(const std::string&)> onFailure)
{
    return std::make_shared<SetObserver>(std::move(onSuccess), std::move(onFailure));
}

std::shared_ptr<SetRemoteDescriptionObserver> MakeSetRemoteDescriptionObserver(
    std::function<void(RtcError)> completion)
{
    return std::make_shared<SetRemoteObserver>(std::move(completion));
}

std::shared_ptr<StatsObserver> MakeStatsObserver(
    std::function<void(std::shared_ptr<ConnectionStats>)> completion)
{
    // An empty completion must be caught here. Wrapped in the lambda below it would look callable
    // to ReportsObserver, and calling it would throw std::bad_function_call.
    if (!completion) return std::make_shared<ReportsObserver>(nullptr);
    return std::make_shared<ReportsObserver>(
        [completion = std::move(completion)](const StatsReports& reports) {
            // The conversion runs when the reports arrive, on the thread that delivers them.
            completion(ConvertConnectionStats(reports));
        });
}

std::shared_ptr<StatsObserver> MakeNativeStatsObserver(std::function<void(const StatsReports&)> completion)
{
    return std::make_shared<ReportsObserver>(std::move(completion));
}

// Reads each sender's parameters, changes the local copy and writes it back. Only the first audio
// and the first video entry of the configuration count, and a maxBitrate of 0 means no cap is
// asked for.
void ApplyBitrateSettingsToSenders(const std::vector<std::shared_ptr<RtpSender>>& senders,
                                   const ChannelConfiguration& configuration)
{
    if (senders.empty()) {
        ZUV_RTC_LOG(Warning, "ApplyBitrateSettings: Cannot set max bitrate without stream added.");
        return;
    }
    for (const auto& sender : senders) {
        const auto track = sender ? sender->track() : nullptr;
        // Null senders and senders without a track are passed over.
        if (!track) continue;
        const std::string kind = mediaKindName(track->kind());
        ZUV_RTC_LOG(Info, "ApplyBitrateSettings: (zuvrtc).sender_track->kind()=" << kind);
        RtpParameters parameters = sender->getParameters();
        // Changes the local copy only. The preference reaches the sender through setParameters
        // below, so a sender whose kind has no configured bitrate keeps its old one.
        parameters.degradationPreference = configuration.degradationPreference;
        for (std::size_t i = 0; i < parameters.encodings.size(); ++i) {
            if (kind == "audio" && !configuration.audio.empty() &&
                configuration.audio.front().maxBitrate != 0) {
                // The configured value is scaled by 1024 to bits per second: 500 becomes 512000.
                const auto bps = static_cast<int>(configuration.audio.front().maxBitrate * 1024);
                parameters.encodings[i].maxBitrateBps = bps;
                ZUV_RTC_LOG(Info,
                            "ApplyBitrateSettings: (zuvrtc).audio idx=" << i << ",max_bitrate_bps=" << bps);
                // Written inside the loop: with two encodings the first write carries the new cap
                // for index 0 only, the second carries both.
                sender->setParameters(parameters);
            } else if (kind == "video" && !configuration.video.empty() &&
                       configuration.video.front().maxBitrate != 0) {
                // With several encodings (simulcast) their own bitrates stay.
                if (parameters.encodings.size() == 1)
                    parameters.encodings[i].maxBitrateBps =
                        static_cast<int>(configuration.video.front().maxBitrate * 1024);
                ZUV_RTC_LOG(Info, "ApplyBitrateSettings: (zuvrtc). video idx="
                                      << i << ",max_bitrate_bps="
                                      << parameters.encodings[i].maxBitrateBps.value_or(0));
                // Runs for several encodings too, where it leaves their bitrates alone but still
                // delivers the degradation preference.
                sender->setParameters(parameters);
            }
        }
    }
}

// Keeps its own copy of the configuration, so the settings forced later do not touch the caller's.
// No connection exists until InitializePeerConnection is called.
PeerConnectionChannel::PeerConnectionChannel(const ChannelConfiguration& configuration)
    : configuration_(configuration)
{
}

// Closes first, so that the connection is shut before its audio leaves the mix. Both steps need
// factory_ and the receiver list, which are still alive in the destructor body.
PeerConnectionChannel::~PeerConnectionChannel()
{
    if (peer_connection_) peer_connection_->Close();
    ReleaseRemoteAudio();
}

// Moves the list out under the lock and calls the audio engine without it, so the lock is never
// held across that call. A second call finds an empty list and removes nothing.
void PeerConnectionChannel::ReleaseRemoteAudio()
{
    std::vector<std::shared_ptr<zuv::webrtc::RtpReceiver>> receivers;
    {
        std::lock_guard lock(remote_audio_mutex_);
        receivers.swap(remote_audio_);
    }
    // Without a factory there is nothing to withdraw, since OnAddTrack sets factory_ before it
    // records a receiver.
    if (factory_)
        for (const auto& receiver : receivers) factory_->Audio().RemoveRemoteTrack(receiver);
}

// Only audio receivers are handled; video ones are left to subclasses.
void PeerConnectionChannel::OnAddTrack(std::shared_ptr<zuv::webrtc::RtpReceiver> receiver,
                                       const std::vector<std::shared_ptr<zuv::webrtc::MediaStream>>&)
{
    if (!receiver || receiver->mediaType() != zuv::webrtc::MediaKind::Audio) return;
    if (!factory_) factory_ = PeerConnectionDependencyFactory::GetInstance();
    // Must come before the push_back below, which moves the receiver away and leaves this pointer
    // empty.
    factory_->Audio().AddRemoteTrack(receiver);
    std::lock_guard lock(remote_audio_mutex_);
    remote_audio_.push_back(std::move(receiver));
}

// The kind is not checked; a receiver that was never recorded leaves the list unchanged. Erasing
// the entry keeps ReleaseRemoteAudio from removing the same receiver again.
void PeerConnectionChannel::OnRemoveTrack(std::shared_ptr<zuv::webrtc::RtpReceiver> receiver)
{
    if (!receiver || !factory_) return;
    factory_->Audio().RemoveRemoteTrack(receiver);
    std::lock_guard lock(remote_audio_mutex_);
    std::erase(remote_audio_, receiver);
}

bool PeerConnectionChannel::InitializePeerConnection()
{
    ZUV_RTC_LOG(Info, "InitializePeerConnection: Initialize PeerConnection.");
    if (!factory_) factory_ = PeerConnectionDependencyFactory::GetInstance();
    // These three settings override whatever the caller's configuration said, on every call.
    configuration_.enableDtlsSrtp = true;
    configuration_.audioJitterBufferMaxPackets = 400;
    configuration_.sdpSemantics = SdpSemantics::UnifiedPlan;
    if (peer_connection_) {
        peer_connection_->Close();
        ReleaseRemoteAudio();  // a closed connection reports no track removal
    }
    // The channel passes itself as a raw observer pointer, so it must outlive the connection's
    // callbacks. The result replaces the old connection even when it is null: after a failed
    // second call the channel has none.
    peer_connection_ = factory_->CreatePeerConnection(configuration_, this);
    if (!peer_connection_)
        ZUV_RTC_LOG(Error, "InitializePeerConnection: Failed to initialize PeerConnection.");
    return peer_connection_ != nullptr;
}

// Uses the senders present at the time of the call, so it has to run after tracks are added; with
// no senders it only logs a warning.
void PeerConnectionChannel::ApplyBitrateSettings()
{
    ZUV_RTC_LOG(Info, "ApplyBitrateSettings: (zuvrtc).");
    requirePeerConnection(peer_connection_);
    ApplyBitrateSettingsToSenders(peer_connection_->GetSenders(), configuration_);
}

std::optional<SessionDescription> PeerConnectionChannel::LocalDescription() const
{
    requirePeerConnection(peer_connection_);
    return peer_connection_->local_description();
}

// The method's name hides the enum of the same name inside the class. The return type here is
// looked up outside the class, so it still finds the enum.
SignalingState PeerConnectionChannel::SignalingState() const
{
    requirePeerConnection(peer_connection_);
    return peer_connection_->signaling_state();
}

// Does nothing without a connection; the request is not kept for a later one.
void PeerConnectionChannel::AddTransceiver(std::shared_ptr<MediaStreamTrack> track,
                                           const RtpTransceiverInit& init)
{
    if (peer_connection_) peer_connection_->AddTransceiver(std::move(track), init);
}

void PeerConnectionChannel::AddTransceiver(MediaKind kind, const RtpTransceiverInit& init)
{
    if (peer_connection_) peer_connection_->AddTransceiver(kind, init);
}

// Only logs. Nothing here applies the new description as the local one, so a channel that relies
// on this step has to do it in its override or callback.
void PeerConnectionChannel::OnCreateSessionDescriptionSuccess(const SessionDescription&,
                                                              const NegotiationRequest&)
{
    ZUV_RTC_LOG(Info, "OnCreateSessionDescriptionSuccess: (zuvrtc), Create sdp success.");
}

// The error text is not used here; a subclass that reports failures takes it from the parameter.
void PeerConnectionChannel::OnCreateSessionDescriptionFailure(const std::string&)
{
    ZUV_RTC_LOG(Info, "OnCreateSessionDescriptionFailure: (zuvrtc), Create sdp failed.");
}

void PeerConnectionChannel::OnSetLocalSessionDescriptionSuccess(const NegotiationRequest&)
{
    ZUV_RTC_LOG(Info, "OnSetLocalSessionDescriptionSuccess: (zuvrtc), Set local sdp success.");
}

void PeerConnectionChannel::OnSetLocalSessionDescriptionFailure(const std::string&)
{
    ZUV_RTC_LOG(Info, "OnSetLocalSessionDescriptionFailure: (zuvrtc), Set local sdp failed.");
}

// Answers only when the remote side made an offer. When the remote description is itself an
// answer, there is nothing to create. An override that still wants the automatic answer must call
// this version.
void PeerConnectionChannel::OnSetRemoteSessionDescriptionSuccess()
{
    ZUV_RTC_LOG(Info, "OnSetRemoteSessionDescriptionSuccess: (zuvrtc), Set remote sdp success.");
    // A callback may find no connection, for example after a failed initialization.
    if (!peer_connection_) return;
    const auto remote = peer_connection_->remote_description();
    if (remote && remote->type == SdpType::Offer) CreateAnswer(NegotiationRequest{});
}

void PeerConnectionChannel::OnSetRemoteSessionDescriptionFailure(const std::string&)
{
    ZUV_RTC_LOG(Info, "OnSetRemoteSessionDescriptionFailure: (zuvrtc), Set remote sdp failed.");
}

// Splits the single completion into the two virtual handlers, so subclasses can override success
// and failure separately.
void PeerConnectionChannel::OnSetRemoteDescriptionComplete(const RtcError& error)
{
    if (error.ok())
        OnSetRemoteSessionDescriptionSuccess();
    else
        OnSetRemoteSessionDescriptionFailure(error.message);
}

// A hook for network changes; the base takes no action on the connection.
void PeerConnectionChannel::OnNetworksChanged()
{
    ZUV_RTC_LOG(Info, "OnNetworksChanged: PeerConnectionChannel::OnNetworksChanged.");
}

}  // namespace zuv::rtc::base
