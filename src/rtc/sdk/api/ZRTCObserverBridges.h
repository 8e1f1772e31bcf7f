#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NativeAudioServices.h"
#include "ZRTCConferenceClientDelegate.h"
#include "ZRTCConferenceHandles.h"
#include "ZRTCConferenceInfo.h"
#include "ZRTCStream.h"
#include "rtc/sdk/conference/ConferenceClient.h"

namespace zuv::rtc::api {

class ZRTCConferenceClient;

// Bridges turn one native observer call into one delegate message on the caller's thread. Each
// holds its sender and delegate weakly and nothing else; the owner registers and removes it.

class ConferenceClientObserverObjcImpl : public conference::ConferenceClientObserver {
public:
    ConferenceClientObserverObjcImpl(std::weak_ptr<ZRTCConferenceClient> client,
                                     std::weak_ptr<ZRTCConferenceClientDelegate> delegate)
        : client_(std::move(client)), delegate_(std::move(delegate))
    {
    }
    ~ConferenceClientObserverObjcImpl() override;

    void OnStreamAdded(std::shared_ptr<base::RemoteStream> stream) override;
    void OnStreamAdded(std::shared_ptr<conference::RemoteMixedStream> stream) override;
    void OnStreamRemoved(const std::string& streamId) override;
    void OnMessageReceived(const std::string& message, const std::string& from,
                           const std::string& to) override;
    void OnParticipantJoined(std::shared_ptr<conference::Participant> participant) override;
    void OnParticipantLeft(const std::string& participantId) override;
    void OnServerDisconnected(const base::Exception& reason) override;
    void OnConferenceUpdate(const std::string& json) override;
    void OnRequestOpenDevice(const std::string& json) override;
    void OnControlledMute(const std::string& json) override;
    void OnRelogin(const std::string& json) override;
    void OnServerReconnect(const base::Exception& reason) override;
    void OnTrackAdded(std::shared_ptr<conference::TrackRecord> track) override;
    void OnTrackRemoved(const std::string& transportId, const std::string& trackId) override;
    void OnRecordAdded(std::shared_ptr<conference::ConferenceRecord> record) override;
    void OnRecordLeft(std::shared_ptr<conference::ConferenceRecord> record) override;
    void OnPcChannelError(const std::string& sessionId, const std::string& streamId,
                          std::shared_ptr<base::Exception> exception) override;
    void OnFreeLayout(const std::string& text) override;
    void OnBlackboardSnap(const std::string& text) override;
    void OnLiveChanged(const std::string& sourceId, const std::string& liveId, const std::string& status,
                       const std::string& reason) override;
    void OnLogCommand(const std::string& text) override;
    void OnLink(const std::string& text) override;
    void OnUnLink(const std::string& text) override;
    void OnConferenceError(const std::string& sessionId, const std::string& streamId,
                           std::shared_ptr<base::Exception> exception) override;
    void OnWhiteboardStreams(const std::string& json) override;
    void OnResetChatroom(const std::string& text) override;
    void OnNetworkStatus(const std::vector<std::shared_ptr<conference::NetworkStatusInfo>>& list) override;
    void OnLinkStatus(const std::string& text) override;
    void OnBanLive(const std::string& json) override;
    void OnResourceUpdated(std::shared_ptr<conference::ConferenceResource> resource,
                           const std::vector<std::string>& changed) override;
    void OnGroupMessage(const std::string& type, const std::string& data) override;

private:
    std::weak_ptr<ZRTCConferenceClient> client_;
    std::weak_ptr<ZRTCConferenceClientDelegate> delegate_;
};

class SpeechExcitationInfoObserverObjcImpl : public SpeechExcitationInfoObserver {
public:
    SpeechExcitationInfoObserverObjcImpl(std::weak_ptr<ZRTCConferenceClientDelegate> delegate,
                                         std::weak_ptr<ZRTCConferenceClient> client)
        : delegate_(std::move(delegate)), client_(std::move(client))
    {
    }
    void OnSpeecherChanged(const std::string& participantId) override;
    void EnableSpeecher(const std::string& participantId, std::uint16_t volume) override;
    void UpdateVolume(const std::string& participantId, std::uint16_t volume) override;
    void DisableSpeecher(const std::string& participantId) override;

private:
    std::weak_ptr<ZRTCConferenceClientDelegate> delegate_;
    std::weak_ptr<ZRTCConferenceClient> client_;
};

// The one observer the speaker table ever holds: it forwards to the current client's bridge,
// which is replaced under a lock and kept alive by the notification that is using it.
class SpeakerObserverRelay : public SpeechExcitationInfoObserver {
public:
    static SpeakerObserverRelay& Get();
    void Set(std::shared_ptr<SpeechExcitationInfoObserver> observer);
    // Clears the entry only when it still holds `observer` (a newer client may have replaced it).
    void Clear(const SpeechExcitationInfoObserver* observer);
    std::shared_ptr<SpeechExcitationInfoObserver> Current() const;

    void OnSpeecherChanged(const std::string& participantId) override;
    void EnableSpeecher(const std::string& participantId, std::uint16_t volume) override;
    void UpdateVolume(const std::string& participantId, std::uint16_t volume) override;
    void DisableSpeecher(const std::string& participantId) override;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<SpeechExcitationInfoObserver> current_;
};

class RemoteStreamObserverObjcImpl : public base::StreamObserver {
public:
    RemoteStreamObserverObjcImpl(std::weak_ptr<ZRTCRemoteStream> stream,
                                 std::weak_ptr<ZRTCRemoteStreamDelegate> delegate)
        : stream_(std::move(stream)), delegate_(std::move(delegate))
    {
    }
    ~RemoteStreamObserverObjcImpl() override;
    void OnEnded() override;
    void OnUpdated() override;
    void OnMute(base::TrackKind kind) override;
    void OnUnmute(base::TrackKind kind) override;

private:
    std::weak_ptr<ZRTCRemoteStream> stream_;
    std::weak_ptr<ZRTCRemoteStreamDelegate> delegate_;
};

class RemoteMixedStreamObserverObjcImpl : public conference::RemoteMixedStreamObserver {
public:
    RemoteMixedStreamObserverObjcImpl(std::weak_ptr<ZRTCRemoteMixedStream> stream,
                                      std::weak_ptr<ZRTCRemoteMixedStreamDelegate> delegate)
        : stream_(std::move(stream)), delegate_(std::move(delegate))
    {
    }
    virtual ~RemoteMixedStreamObserverObjcImpl() = default;
    void OnVideoLayoutChanged() override;
    void OnActiveInputChanged(const std::string& inputId) override;

private:
    std::weak_ptr<ZRTCRemoteMixedStream> stream_;
    std::weak_ptr<ZRTCRemoteMixedStreamDelegate> delegate_;
};

class ConferencePublicationObserverObjcImpl : public conference::PublicationObserver {
public:
    ConferencePublicationObserverObjcImpl(std::weak_ptr<ZRTCConferencePublication> publication,
                                          std::weak_ptr<ZRTCConferencePublicationDelegate> delegate)
        : publication_(std::move(publication)), delegate_(std::move(delegate))
    {
    }
    ~ConferencePublicationObserverObjcImpl() override;
    void OnEnded() override;
    void OnMute(const std::string& streamId, base::TrackKind kind) override;
    void OnUnmute(const std::string& streamId, base::TrackKind kind) override;
    void OnError(std::unique_ptr<base::Exception> exception) override;

private:
    std::weak_ptr<ZRTCConferencePublication> publication_;
    std::weak_ptr<ZRTCConferencePublicationDelegate> delegate_;
};

class ConferenceSubscriptionObserverObjcImpl : public conference::SubscriptionObserver {
public:
    ConferenceSubscriptionObserverObjcImpl(std::weak_ptr<ZRTCConferenceSubscription> subscription,
                                           std::weak_ptr<ZRTCConferenceSubscriptionDelegate> delegate)
        : subscription_(std::move(subscription)), delegate_(std::move(delegate))
    {
    }
    ~ConferenceSubscriptionObserverObjcImpl() override;
    void OnEnded() override;
    void OnMute(const std::string& streamId, base::TrackKind kind) override;
    void OnUnmute(const std::string& streamId, base::TrackKind kind) override;
    void OnError(std::unique_ptr<base::Exception> exception) override;

private:
    std::weak_ptr<ZRTCConferenceSubscription> subscription_;
    std::weak_ptr<ZRTCConferenceSubscriptionDelegate> delegate_;
};

class ParticipantObserverObjcImpl : public conference::ParticipantObserver {
public:
    ParticipantObserverObjcImpl(std::weak_ptr<ZRTCConferenceParticipant> participant,
                                std::weak_ptr<ZRTCConferenceParticipantDelegate> delegate)
        : participant_(std::move(participant)), delegate_(std::move(delegate))
    {
    }
    ~ParticipantObserverObjcImpl() override;
    void ParticipantDidLeave() override;
    void ParticipantDidNickNameUpdate() override;
    void ParticipantDidRoleUpdate() override;
    void ParticipantDidHandLyUpdate() override;
    void ParticipantDidExtensionUpdate(const std::string& text) override;
    void ParticipantDidPermissionUpdate(const std::string& text) override;
    void ParticipantDidExtraInfoUpdate(const std::string& text) override;

private:
    std::weak_ptr<ZRTCConferenceParticipant> participant_;
    std::weak_ptr<ZRTCConferenceParticipantDelegate> delegate_;
};

// Marks the thread as inside a delegate message sent by a bridge. Native objects call bridges
// with their observer mutex held, so removing a bridge from there would deadlock or free the
// bridge under its own feet: such removals hop to a queue of their own instead.
class BridgeScope {
public:
    BridgeScope() { ++depth_; }
    ~BridgeScope() { --depth_; }
    BridgeScope(const BridgeScope&) = delete;
    BridgeScope& operator=(const BridgeScope&) = delete;
    static bool active() { return depth_ > 0; }

private:
    static thread_local int depth_;
};

// Runs `release` now, or on the release queue when called from inside a delegate message.
void ReleaseOutsideNotification(std::function<void()> release);
// One delegate message of a media-handle bridge: a live delegate, then a send with the sender
// (null once it is gone) inside a bridge scope.
template <typename Sender, typename Delegate, typename Call>
void deliverTo(const std::weak_ptr<Sender>& sender, const std::weak_ptr<Delegate>& delegate, Call&& call)
{
    auto target = delegate.lock();
    if (!target) return;
    BridgeScope scope;
    call(*target, sender.lock());
}

// Waits until every release handed to the queue so far has run (tests, shutdown).
void DrainReleases();

// Parses JSON text; none (and a log line with `context`) when it does not parse.
ZRTCJson ParseJsonPayload(const std::string& text, const char* context);

}  // namespace zuv::rtc::api
