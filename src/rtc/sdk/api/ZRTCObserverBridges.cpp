#include "ZRTCObserverBridges.h"

#include "ZRTCConferenceClient.h"
#include "ZRTCUtf8.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/WebRtcLog.h"
#include "platform/json/JsonText.h"

namespace zuv::rtc::api {

using Message = ZRTCConferenceClientMessage;

thread_local int BridgeScope::depth_ = 0;

namespace {
zuv::platform::SerialQueue& releaseQueue()
{
    static zuv::platform::SerialQueue queue("ZRTCReleaseQueue");
    return queue;
}
}  // namespace

void ReleaseOutsideNotification(std::function<void()> release)
{
    if (!release) return;
    if (!BridgeScope::active()) {
        release();
        return;
    }
    releaseQueue().post(std::move(release));
}

void DrainReleases()
{
    releaseQueue().postSync([] {});
}

ZRTCJson ParseJsonPayload(const std::string& text, const char* context)
{
    Json::Value value;
    std::string errors;
    if (!zuv::json::ParseJson(text, value, &errors)) {
        ZUV_RTC_LOG(Warning, context << "error:" << errors);
        return std::nullopt;
    }
    return value;
}

namespace {

// Strict payloads: parsed only for a delegate that takes them, none unless of the wanted kind.
ZRTCJson strictPayload(const std::string& text, Json::ValueType wanted)
{
    Json::Value value;
    if (!zuv::json::ParseJson(text, value) || value.type() != wanted) {
        return std::nullopt;
    }
    return value;
}

// Step 1 of every delivery: a live delegate that takes the message; then sender and delegate
// are read again for the send itself.
template <typename Call>
void deliver(const std::weak_ptr<ZRTCConferenceClient>& client,
             const std::weak_ptr<ZRTCConferenceClientDelegate>& delegate, Message message, Call&& call)
{
    {
        auto first = delegate.lock();
        if (!first || !first->respondsTo(message)) return;
    }
    auto target = delegate.lock();
    if (!target) return;
    BridgeScope scope;
    call(*target, client.lock());
}

// Resource texts that are not UTF-8 read as none.
std::optional<std::string> validUtf8(const std::string& text)
{
    if (!isUtf8(text)) return std::nullopt;
    return text;
}

}  // namespace

ConferenceClientObserverObjcImpl::~ConferenceClientObserverObjcImpl()
{
    ZUV_RTC_LOG(Info, "ConferenceClientObserverObjcImpl dealloc");
}

void ConferenceClientObserverObjcImpl::OnStreamAdded(std::shared_ptr<base::RemoteStream> stream)
{
    auto object = ZRTCRemoteStream::initWithNativeStream(std::move(stream));
    ZUV_RTC_LOG(Info, "ConferenceClientObserverObjcImpl::OnStreamAdded remote_stream = "
                          << (object ? object->streamId() : std::string()));
    deliver(client_, delegate_, Message::kDidAddStream,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidAddStream(c, object); });
}

void ConferenceClientObserverObjcImpl::OnStreamAdded(std::shared_ptr<conference::RemoteMixedStream> stream)
{
    std::shared_ptr<ZRTCRemoteStream> object = ZRTCRemoteMixedStream::initWithNativeStream(std::move(stream));
    deliver(client_, delegate_, Message::kDidAddStream,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidAddStream(c, object); });
}

void ConferenceClientObserverObjcImpl::OnStreamRemoved(const std::string& streamId)
{
    deliver(client_, delegate_, Message::kDidRemovedStream, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidRemovedStream(c, streamId);
    });
}

void ConferenceClientObserverObjcImpl::OnMessageReceived(const std::string& message, const std::string& from,
                                                         const std::string& to)
{
    deliver(client_, delegate_, Message::kDidReceiveMessage, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidReceiveMessage(c, message, from, to);
    });
}

void ConferenceClientObserverObjcImpl::OnParticipantJoined(
    std::shared_ptr<conference::Participant> participant)
{
    deliver(client_, delegate_, Message::kDidAddParticipant, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidAddParticipant(
            c, ZRTCConferenceParticipant::initWithNativeParticipant(participant));
    });
}

void ConferenceClientObserverObjcImpl::OnParticipantLeft(const std::string& participantId)
{
    deliver(client_, delegate_, Message::kDidLeftParticipant, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidLeftParticipant(c, participantId);
    });
}

void ConferenceClientObserverObjcImpl::OnServerDisconnected(const base::Exception& reason)
{
    deliver(client_, delegate_, Message::kDidDisconnect, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidDisconnect(c, ZRTCConferenceError{reason.Type(), reason.Message()});
    });
}

void ConferenceClientObserverObjcImpl::OnConferenceUpdate(const std::string& json)
{
    auto payload = ParseJsonPayload(json, "");
    deliver(client_, delegate_, Message::kDidConferenceUpdate, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidConferenceUpdate(c, payload);
    });
}

void ConferenceClientObserverObjcImpl::OnRequestOpenDevice(const std::string& json)
{
    auto payload = ParseJsonPayload(json, "");
    deliver(client_, delegate_, Message::kDidRequestOpenDevice, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidRequestOpenDevice(c, payload);
    });
}

void ConferenceClientObserverObjcImpl::OnControlledMute(const std::string& json)
{
    auto payload = ParseJsonPayload(json, "");
    deliver(client_, delegate_, Message::kDidControlledMute, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidControlledMute(c, payload);
    });
}

void ConferenceClientObserverObjcImpl::OnRelogin(const std::string& json)
{
    auto payload = ParseJsonPayload(json, "ConferenceClientObserverObjcImpl:OnRelogin ");
    deliver(client_, delegate_, Message::kDidRelogin,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidRelogin(c, payload); });
}

void ConferenceClientObserverObjcImpl::OnServerReconnect(const base::Exception& reason)
{
    deliver(client_, delegate_, Message::kDidReconnectServer, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidReconnectServer(c, ZRTCConferenceError{reason.Type(), reason.Message()});
    });
}

void ConferenceClientObserverObjcImpl::OnTrackAdded(std::shared_ptr<conference::TrackRecord> track)
{
    deliver(client_, delegate_, Message::kDidTrackAdded, [&](ZRTCConferenceClientDelegate& d, auto c) {
        ZRTCConferenceExtSessionInfo info;
        if (track) {
            info.streamFromId = track->stream_from_id;
            info.trackId = track->track_id;
            info.direction = track->direction;
        }
        d.conferenceClientDidTrackAdded(c, info);
    });
}

void ConferenceClientObserverObjcImpl::OnTrackRemoved(const std::string& /*transportId*/,
                                                      const std::string& trackId)
{
    deliver(client_, delegate_, Message::kDidTrackRemoved, [&](ZRTCConferenceClientDelegate& d, auto c) {
        ZRTCConferenceExtSessionInfo info;
        info.trackId = trackId;
        d.conferenceClientDidTrackRemoved(c, info);
    });
}

namespace {
ZRTCConferenceRecord recordOf(const std::shared_ptr<conference::ConferenceRecord>& native)
{
    if (!native) return {};
    return {native->Id(), native->Owner(), native->Type(), native->Reason()};
}
}  // namespace

void ConferenceClientObserverObjcImpl::OnRecordAdded(std::shared_ptr<conference::ConferenceRecord> record)
{
    deliver(client_, delegate_, Message::kDidRecordAdd, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidRecordAdd(c, recordOf(record));
    });
}

void ConferenceClientObserverObjcImpl::OnRecordLeft(std::shared_ptr<conference::ConferenceRecord> record)
{
    deliver(client_, delegate_, Message::kDidRecordLeft, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidRecordLeft(c, recordOf(record));
    });
}

void ConferenceClientObserverObjcImpl::OnPcChannelError(const std::string& sessionId,
                                                        const std::string& streamId,
                                                        std::shared_ptr<base::Exception> exception)
{
    const std::int32_t type = exception ? exception->Type() : base::kUnknown;
    deliver(client_, delegate_, Message::kDidPcChannelError, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidPcChannelError(c, sessionId, streamId, type);
    });
}

void ConferenceClientObserverObjcImpl::OnFreeLayout(const std::string& text)
{
    deliver(client_, delegate_, Message::kDidFreeLayout,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidFreeLayout(c, text); });
}

void ConferenceClientObserverObjcImpl::OnBlackboardSnap(const std::string& text)
{
    deliver(client_, delegate_, Message::kDidGetBlackboardSnap, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidGetBlackboardSnap(c, text);
    });
}

void ConferenceClientObserverObjcImpl::OnLiveChanged(const std::string& sourceId, const std::string& liveId,
                                                     const std::string& status, const std::string& reason)
{
    deliver(client_, delegate_, Message::kDidLiveChanged, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidLiveChanged(c, sourceId, liveId, status, reason);
    });
}

void ConferenceClientObserverObjcImpl::OnLogCommand(const std::string& text)
{
    deliver(client_, delegate_, Message::kDidLogCommand,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidLogCommand(c, text); });
}

void ConferenceClientObserverObjcImpl::OnLink(const std::string& text)
{
    deliver(client_, delegate_, Message::kDidLink,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidLink(c, text); });
}

void ConferenceClientObserverObjcImpl::OnUnLink(const std::string& text)
{
    deliver(client_, delegate_, Message::kDidUnLink,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidUnLink(c, text); });
}

void ConferenceClientObserverObjcImpl::OnConferenceError(const std::string& sessionId,
                                                         const std::string& streamId,
                                                         std::shared_ptr<base::Exception> exception)
{
    const std::int32_t type = exception ? exception->Type() : base::kUnknown;
    deliver(client_, delegate_, Message::kDidConferenceError, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidConferenceError(c, sessionId, streamId, type);
    });
}

void ConferenceClientObserverObjcImpl::OnWhiteboardStreams(const std::string& json)
{
    deliver(client_, delegate_, Message::kDidWhiteboardStreamsUpdate,
            [&](ZRTCConferenceClientDelegate& d, auto c) {
                d.conferenceClientDidWhiteboardStreamsUpdate(c, strictPayload(json, Json::arrayValue));
            });
}

void ConferenceClientObserverObjcImpl::OnResetChatroom(const std::string& text)
{
    deliver(client_, delegate_, Message::kDidResetChatroom,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientDidResetChatroom(c, text); });
}

void ConferenceClientObserverObjcImpl::OnNetworkStatus(
    const std::vector<std::shared_ptr<conference::NetworkStatusInfo>>& list)
{
    deliver(client_, delegate_, Message::kDidNetworkStatus, [&](ZRTCConferenceClientDelegate& d, auto c) {
        std::vector<ZRTCConferenceNetworkStatusInfo> infos;
        for (const auto& entry : list) {
            if (entry) infos.push_back({entry->participant_id, entry->network_status});
        }
        d.conferenceClientDidNetworkStatus(c, infos);
    });
}

void ConferenceClientObserverObjcImpl::OnLinkStatus(const std::string& text)
{
    deliver(client_, delegate_, Message::kOnLinkStatus,
            [&](ZRTCConferenceClientDelegate& d, auto c) { d.conferenceClientOnLinkStatus(c, text); });
}

void ConferenceClientObserverObjcImpl::OnBanLive(const std::string& json)
{
    deliver(client_, delegate_, Message::kDidBanLive, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidBanLive(c, strictPayload(json, Json::objectValue));
    });
}

void ConferenceClientObserverObjcImpl::OnResourceUpdated(
    std::shared_ptr<conference::ConferenceResource> native, const std::vector<std::string>& changed)
{
    deliver(client_, delegate_, Message::kDidResourceUpdated, [&](ZRTCConferenceClientDelegate& d, auto c) {
        ZRTCConferenceResource resource;
        if (native) {
            resource.category = validUtf8(native->category);
            resource.no = validUtf8(native->no);
            resource.userId = validUtf8(native->userId);
            resource.deviceType = validUtf8(native->deviceType);
            resource.role = validUtf8(native->role);
            resource.assignMode = validUtf8(native->assignMode);
            resource.status = ZRTCConferenceResource::statusWithValue(validUtf8(native->status));
        }
        std::vector<std::string> fields;
        for (const auto& name : changed) fields.push_back(validUtf8(name).value_or(std::string()));
        d.conferenceClientDidResourceUpdated(c, resource, fields);
    });
}

void ConferenceClientObserverObjcImpl::OnGroupMessage(const std::string& type, const std::string& data)
{
    deliver(client_, delegate_, Message::kDidGroupMessageReceived,
            [&](ZRTCConferenceClientDelegate& d, auto c) {
                d.conferenceClientDidGroupMessageReceived(c, data, type);
            });
}

void SpeechExcitationInfoObserverObjcImpl::OnSpeecherChanged(const std::string& participantId)
{
    deliver(client_, delegate_, Message::kDidSpeecherChanged, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidSpeecherChanged(c, participantId);
    });
}

void SpeechExcitationInfoObserverObjcImpl::EnableSpeecher(const std::string& participantId,
                                                          std::uint16_t volume)
{
    deliver(client_, delegate_, Message::kDidEnableSpeecherAlert,
            [&](ZRTCConferenceClientDelegate& d, auto c) {
                d.conferenceClientDidEnableSpeecherAlert(c, participantId, volume);
            });
}

void SpeechExcitationInfoObserverObjcImpl::UpdateVolume(const std::string& participantId,
                                                        std::uint16_t volume)
{
    deliver(client_, delegate_, Message::kDidUpdateSpeecher, [&](ZRTCConferenceClientDelegate& d, auto c) {
        d.conferenceClientDidUpdateSpeecher(c, participantId, volume);
    });
}

void SpeechExcitationInfoObserverObjcImpl::DisableSpeecher(const std::string& participantId)
{
    deliver(client_, delegate_, Message::kDidDisableSpeecherAlert,
            [&](ZRTCConferenceClientDelegate& d, auto c) {
                d.conferenceClientDidDisableSpeecherAlert(c, participantId);
            });
}

SpeakerObserverRelay& SpeakerObserverRelay::Get()
{
    // Never destroyed: the speech watchdog's thread may call it while the program's statics go.
    static SpeakerObserverRelay* relay = new SpeakerObserverRelay;
    return *relay;
}

void SpeakerObserverRelay::Set(std::shared_ptr<SpeechExcitationInfoObserver> observer)
{
    std::shared_ptr<SpeechExcitationInfoObserver> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = std::exchange(current_, std::move(observer));
    }
    // `old` may still be running a notification elsewhere; its copy keeps it alive until then.
}

void SpeakerObserverRelay::Clear(const SpeechExcitationInfoObserver* observer)
{
    std::shared_ptr<SpeechExcitationInfoObserver> old;
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_.get() == observer) old = std::exchange(current_, nullptr);
}

std::shared_ptr<SpeechExcitationInfoObserver> SpeakerObserverRelay::Current() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

void SpeakerObserverRelay::OnSpeecherChanged(const std::string& participantId)
{
    if (auto observer = Current()) observer->OnSpeecherChanged(participantId);
}

void SpeakerObserverRelay::EnableSpeecher(const std::string& participantId, std::uint16_t volume)
{
    if (auto observer = Current()) observer->EnableSpeecher(participantId, volume);
}

void SpeakerObserverRelay::UpdateVolume(const std::string& participantId, std::uint16_t volume)
{
    if (auto observer = Current()) observer->UpdateVolume(participantId, volume);
}

void SpeakerObserverRelay::DisableSpeecher(const std::string& participantId)
{
    if (auto observer = Current()) observer->DisableSpeecher(participantId);
}

}  // namespace zuv::rtc::api
