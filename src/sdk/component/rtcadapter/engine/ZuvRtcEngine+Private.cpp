// The participant and remote stream registry of the engine; every operation runs on
// "engine.working".

#include <algorithm>

#include "ZuvRtcEngine.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::native {

using adapter::rtcLog;

namespace {
// A video source of 2 marks a screen share throughout this code. Shares are reported, looked up
// and subscribed on paths of their own, so nearly every loop over the remote streams filters on
// this first.
bool isShare(const api::ZRTCRemoteStream& s)
{
    return s.source().video == 2;
}
// Source kinds 1, 2 and 3 are accepted. A stream that has a track of another kind, such as 0, is
// dropped by addRemoteStream before it reaches the registry.
bool knownKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 3;
}
}  // namespace

// Answers for the own participant first, who is kept apart from m_participants and also goes by
// the alias "local_user". An unknown id gives an empty string, so callers must test for it.
std::string ZuvRtcEngine::getUserIdByParticipantId(const std::string& participantId) const
{
    requireWorkingQueue("getUserIdByParticipantId");
    if (m_myselfParticipant &&
        (participantId == m_myselfParticipant->participantId() || participantId == "local_user"))
        return m_myselfParticipant->userId();
    for (const auto& p : m_participants)
        if (p && p->participantId() == participantId) return p->userId();
    return {};
}

// The reverse lookup, again with the own participant first and an empty string for an unknown
// user. If several participants share a user id, the one added earliest wins.
std::string ZuvRtcEngine::getParticipantIdByUserId(const std::string& userId) const
{
    requireWorkingQueue("getParticipantIdByUserId");
    if (m_myselfParticipant && userId == m_myselfParticipant->userId())
        return m_myselfParticipant->participantId();
    for (const auto& p : m_participants)
        if (p && p->userId() == userId) return p->participantId();
    return {};
}

// Builds the user record from the participant's own rights and the rights of its role. It reads
// m_publishPermission, so the result is a snapshot that does not follow later permission changes.
engine::ZUVRTCUserInfo ZuvRtcEngine::createUserInfo(const api::ZRTCConferenceParticipant& p) const
{
    engine::ZUVRTCUserInfo u;
    u.userId = p.userId();
    u.participantId = p.participantId();
    u.role = p.role();
    u.nickName = p.nickName();
    u.handUp = p.handL();
    u.deviceType = p.deviceType();
    u.extension = p.extension();
    u.extraInfo = p.extraInfo();
    // The clamp comes before the cast: a create time of -1 becomes 0 here, while a bare cast to
    // unsigned would turn it into a huge number.
    u.joinTime = std::uint64_t(std::max<std::int64_t>(0, p.createTime()));
    // A role missing from the map counts as one that may not publish. Example: a role mapped to
    // false and a personal audio right give audioPermission true, while videoPermission and
    // onStage stay false.
    const auto role = m_publishPermission.find(p.role());
    const bool rolePublishes = role != m_publishPermission.end() && role->second;
    u.audioPermission = p.hasPublishAudioPermission() || rolePublishes;
    u.videoPermission = p.hasPublishVideoPermission() || rolePublishes;
    u.freeLayoutPermission = p.freeLayout();
    // The stage is the role's: a role that may publish both tracks is on stage.
    u.onStage = rolePublishes;
    return u;
}

// Registers the participant, announces it, then registers the streams that arrived before it. The
// participant must be in m_participants before the last step, because addRemoteStream looks the
// owner up there and would park the streams again.
void ZuvRtcEngine::addParticipant(std::shared_ptr<api::ZRTCConferenceParticipant> participant)
{
    requireWorkingQueue("addParticipant");
    if (!participant) return;
    rtcLog("[addParticipant] participantid:" + participant->participantId() +
           " userid:" + participant->userId());
    participant->setDelegate(shared_from_this());
    m_participants.push_back(participant);
    zuv::rtc::UserInfo record;
    engine::fullfillUserInfo(record, createUserInfo(*participant));
    // The callback runs later on another queue, so it holds the engine weakly and the record by
    // value. If the engine or its adapter is gone by then, nothing is reported.
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    engine::ZUVRTCEngineManager::shareInstance()->callbackQueue().post([weak, record] {
        auto self = weak.lock();
        if (auto* a = self ? self->adapter() : nullptr) a->onUserJoined(record, 0);
    });
    // Every stream that waited for this participant is registered, not only the first.
    const std::string pid = participant->participantId();
    // The waiting streams are first moved out of the list and only then registered.
    // addRemoteStream can push to m_streamWithoutParticipant, which must not happen while that
    // list is being walked.
    std::vector<std::shared_ptr<api::ZRTCRemoteStream>> waiting;
    std::erase_if(m_streamWithoutParticipant, [&](const auto& s) {
        if (!s || s->origin() != pid) return false;
        waiting.push_back(s);
        return true;
    });
    if (!waiting.empty()) rtcLog("has stream without participant");
    for (auto& s : waiting) addRemoteStream(s);
}

// Takes a stream through filtering, replacement of an older one, owner lookup, registration, the
// first reports to the adapter and, where wanted, the subscription. It can run twice for one
// stream: once to park it and again from addParticipant when the owner appears.
void ZuvRtcEngine::addRemoteStream(std::shared_ptr<api::ZRTCRemoteStream> stream)
{
    if (!stream) return;
    const auto src = stream->source();
    rtcLog("stream did added:" + stream->streamId() + " origin:" + stream->origin() +
           " deviceId:" + stream->videoDeviceID() + " hasAudio:" + std::to_string(stream->hasAudio()) + "-" +
           std::to_string(src.audio) + " hasVideo:" + std::to_string(stream->hasVideo()) + "-" +
           std::to_string(src.video));
    // The own published streams are kept in the local entities, so they must not enter the remote
    // registry as well.
    if (m_myselfParticipant && stream->origin() == m_myselfParticipant->participantId())
        return rtcLog("abandon because participant is self");
    if (!stream->hasAudio() && !stream->hasVideo()) return rtcLog("abandon because has no audio and video");
    if (stream->hasAudio() && !knownKind(src.audio)) return rtcLog("abandon because wrong audio type");
    if (stream->hasVideo() && !knownKind(src.video)) return rtcLog("abandon because wrong video type");
    const bool share = isShare(*stream);
    // The registry holds at most one remote share, whoever sends it. The old one goes through
    // removeStream, so its subscription is stopped and the adapter hears of its end before the new
    // share is announced.
    if (share) {
        const auto old =
            std::find_if(m_remoteEntities.begin(), m_remoteEntities.end(),
                         [](const RemoteStreamEntity& r) { return r.stream && isShare(*r.stream); });
        if (old != m_remoteEntities.end()) {
            rtcLog("already has share stream, remove first:" + old->stream->streamId());
            removeStream(old->stream->streamId());
        }
    }
    // In split mode a new camera stream replaces an earlier one without audio from the same
    // participant and device. Streams that carry audio are left alone, since removing one would
    // also end the sound.
    if (m_isSplitStreamMode && stream->hasVideo() && !share) {
        // The id is only noted inside the loop and removed after it, because removeStream erases
        // from m_remoteEntities and would invalidate the iteration. The render view moves to the
        // new stream unless it already has one, so the picture can return to the same place.
        std::string oldId;
        for (const auto& r : m_remoteEntities)
            if (r.stream && !isShare(*r.stream) && r.stream->origin() == stream->origin() &&
                r.stream->videoDeviceID() == stream->videoDeviceID() && !r.stream->hasAudio()) {
                oldId = r.stream->streamId();
                if (!stream->renderView) stream->renderView = r.stream->renderView;
            }
        if (!oldId.empty()) {
            rtcLog("remove old stream first");
            removeStream(oldId);
        }
    }
    requireWorkingQueue("addRemoteStream");
    // Streams may arrive before their participant. Such a stream is parked with no report and no
    // subscription, and addParticipant brings it back through this method once the owner is known.
    const auto owner = std::find_if(m_participants.begin(), m_participants.end(), [&](const auto& p) {
        return p && p->participantId() == stream->origin();
    });
    if (owner == m_participants.end()) {
        rtcLog("participant not found");
        m_streamWithoutParticipant.push_back(stream);
        return;
    }
    // Another participant's share replaces the own one only when the room lets that participant share.
    if (share && m_isPublishScreenshare) {
        // The right to share is either the participant's own video right or that of its role, the
        // same rule createUserInfo uses for videoPermission. A role not in the map grants nothing.
        const auto role = m_publishPermission.find((*owner)->role());
        const bool mayShare =
            (*owner)->hasPublishVideoPermission() || (role != m_publishPermission.end() && role->second);
        if (mayShare)
            stopPublishScreen();
        else
            rtcLog("remote share of a participant without the right to share: own share kept");
    }
    RemoteStreamEntity entity;
    entity.stream = stream;
    entity.userId = (*owner)->userId();
    // The engine listens to the stream from here on; removeStream takes the delegate away again.
    stream->setDelegate(shared_from_this());
    m_remoteEntities.push_back(entity);
    // This reference points into the vector, so it holds only as long as no entity is added or
    // erased. Work that finishes later must look the entity up by stream id instead.
    RemoteStreamEntity& added = m_remoteEntities.back();
    auto* a = adapter();
    const std::string streamId = stream->streamId(), userId = added.userId;
    if (share) {
        // A share is reported under the prefix plus the user id, which keeps it apart from the
        // same user's camera. findStreamOf and getStreamIdByRtcUid take the same form apart again.
        const std::string shareUser = kScreenCastPrefix + userId;
        // The flag has to be false before the subscription is requested, since
        // subscribeRemoteEntity refuses an entity that should be muted.
        added.shouldBeMuted = false;
        if (a) a->onRemoteScreenCastStateChanged(shareUser, streamId.c_str(), 1, 0, 0);
        subscribeRemoteEntity(added);
        if (a && stream->isVideoMuted())
            a->onRemoteScreenCastStateChanged(shareUser, streamId.c_str(), 0, 5, 0);
        return;
    }
    if (a && stream->hasAudio())
        a->onRemoteAudioStateChanged(userId.c_str(), streamId.c_str(), 1, stream->isAudioMuted() ? 5 : 0, 0);
    if (a && stream->hasVideo())
        a->onRemoteVideoStateChanged(userId, streamId.c_str(), stream->videoDeviceID(), 1,
                                     stream->isVideoMuted() ? 5 : 0, 0);
    // Mixed streams and streams with audio are subscribed at once. In split mode a camera stream
    // without audio waits until subscribeRemoteVideoStream asks for it: a user with a microphone
    // stream and two camera streams starts with one subscription, not three.
    if (!m_isSplitStreamMode || stream->hasAudio()) {
        rtcLog("should subscribe from beginning");
        added.shouldBeMuted = false;
        subscribeRemoteEntity(added);
    } else {
        added.shouldBeMuted = true;
    }
}

// Takes a stream out of the registry, stops its subscription and tells the adapter. An unknown id
// does nothing, so a second call for the same stream sends no second report.
void ZuvRtcEngine::removeStream(const std::string& streamId)
{
    rtcLog("[removeStream] streamid:" + streamId);
    requireWorkingQueue("removeStream");
    const auto it = std::find_if(
        m_remoteEntities.begin(), m_remoteEntities.end(),
        [&](const RemoteStreamEntity& r) { return r.stream && r.stream->streamId() == streamId; });
    if (it == m_remoteEntities.end()) return;
    // The copy keeps the stream and subscription alive after the erase, which invalidates the
    // iterator. Erasing first also means that the calls below no longer see the stream in the
    // registry.
    RemoteStreamEntity entity = *it;
    m_remoteEntities.erase(it);
    nameRecordedTracks();
    if (entity.sub) entity.sub->stop();
    entity.stream->setDelegate(nullptr);
    reportStreamRemoved(entity);
}

// Works on the entity passed in and does not consult the registry, where the stream is already
// missing by now. A share gets one report; another stream gets one for each kind of track it has.
void ZuvRtcEngine::reportStreamRemoved(const RemoteStreamEntity& entity)
{
    auto* a = adapter();
    if (!a || !entity.stream) return;
    const std::string streamId = entity.stream->streamId();
    if (isShare(*entity.stream)) {
        a->onRemoteScreenCastStateChanged(kScreenCastPrefix + entity.userId, streamId.c_str(), 0, 7, 0);
        return;
    }
    // The audio state goes first: the meeting service drops the user's audio track on it, which
    // the mute alone would leave behind.
    if (entity.stream->hasAudio()) {
        a->onRemoteAudioStateChanged(entity.userId.c_str(), streamId.c_str(), 0, 7, 0);
        a->onUserMuteAudio(entity.userId.c_str(), true);
    }
    if (entity.stream->hasVideo())
        a->onRemoteVideoStateChanged(entity.userId, streamId.c_str(), entity.stream->videoDeviceID(), 0, 7,
                                     0);
}

// Sends one error per stream, chosen in the order share, video, audio. A stream with both camera
// and microphone therefore raises only the video error. The entity itself is not removed here.
void ZuvRtcEngine::reportRemoteGivenUp(const RemoteStreamEntity& entity)
{
    auto* a = adapter();
    if (!a || !entity.stream) return;
    const std::string streamId = entity.stream->streamId();
    if (isShare(*entity.stream)) {
        a->onRemoteScreenCastStateChanged(kScreenCastPrefix + entity.userId, streamId.c_str(), 0, 7, 0);
        return a->onError(kRemoteShareGivenUp, entity.userId.c_str());
    }
    if (entity.stream->hasVideo()) {
        a->onRemoteVideoStateChanged(entity.userId, streamId.c_str(), entity.stream->videoDeviceID(), 4, 0, 0);
        return a->onError(kRemoteVideoGivenUp, entity.userId.c_str());
    }
    if (entity.stream->hasAudio()) a->onError(kRemoteAudioGivenUp, entity.userId.c_str());
}

void ZuvRtcEngine::clearRemoteStreams()
{
    rtcLog("[clearRemoteStreams] in");
    requireWorkingQueue("clearRemoteStreams");
    // The ids are collected first because each removeStream call erases from the vector being
    // read.
    std::vector<std::string> ids;
    for (const auto& r : m_remoteEntities)
        if (r.stream) ids.push_back(r.stream->streamId());
    for (const auto& id : ids) removeStream(id);
}

// The pointer leads into m_remoteEntities and is valid only until that vector changes. Use it
// within the current task and look it up again in the next one, as the subscription callbacks do.
RemoteStreamEntity* ZuvRtcEngine::findRemoteStreamEntity(const std::string& streamId)
{
    rtcLog("[findRemoteStreamEntity] streamid: " + streamId);
    requireWorkingQueue("findRemoteStreamEntity");
    for (auto& r : m_remoteEntities)
        if (r.stream && r.stream->streamId() == streamId) {
            rtcLog("[findRemoteStreamEntity] found remote stream");
            return &r;
        }
    return nullptr;
}

// Requests the media of one registered stream. The result arrives later through the callbacks,
// which post back to the engine's queue because the registry may be touched only there.
void ZuvRtcEngine::subscribeRemoteEntity(RemoteStreamEntity& entity)
{
    if (!entity.stream) return;
    rtcLog("subscribe stream:" + entity.stream->streamId());
    // The mark is not cleared on success, so it covers a subscription in place as well as one on
    // its way. In this method's callbacks only a failure clears it; unsubscribeRemoteVideoStream
    // clears it too, so that the stream can be requested again.
    if (entity.isSubscribing) return rtcLog("already subscribing");
    if (entity.shouldBeMuted) return rtcLog("should be muted");
    auto client = conferenceClient();
    if (!client) return;
    // Set before the call, so that a second request made before the answer stops at the check
    // above.
    entity.isSubscribing = true;
    // The callbacks carry the id, not the entity: by the time they run the vector may have moved
    // its elements or dropped this one.
    const std::string streamId = entity.stream->streamId();
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->subscribe(
        entity.stream, api::ZRTCConferenceSubscribeOptions{},
        [weak, streamId](std::shared_ptr<api::ZRTCConferenceSubscription> sub) {
            if (auto self = weak.lock())
                self->post([streamId, sub](ZuvRtcEngine& e) {
                    RemoteStreamEntity* r = e.findRemoteStreamEntity(streamId);
                    if (!r) {
                        // The stream went while the subscription was on its way.
                        if (sub) sub->stop();
                        return;
                    }
                    if (r->shouldBeMuted) {
                        // Turned off while on its way: nobody wants its pictures.
                        if (sub) sub->stop();
                        return;
                    }
                    // Two requests can overlap when a stream is turned off and on again before the
                    // first answer. The newer subscription is kept and the earlier one stopped, so
                    // that it does not go on running without an owner.
                    if (r->sub && r->sub != sub) r->sub->stop();
                    r->sub = sub;
                    // A mute asked for before the subscription existed had nothing to act on, so
                    // it is applied now.
                    if (sub && e.wantsVideoOff(*r))
                        sub->mute(
                            api::ZRTCTrackKind::kVideo, streamId, [] {}, [](const api::ZRTCError&) {});
                    // This tests whether a resolution was ever chosen, not which one. A choice of
                    // low is also present and must be applied.
                    if (r->wantsHigh) e.applyResolution(*r);
                    // A subscription that succeeds ends the row of errors counted for this stream,
                    // so the next failure starts from the beginning.
                    e.m_recoveries.erase(streamId);
                    e.nameRecordedTracks();
                    e.attachSubscribedViews(*r);
                    // A share had its state reported in addRemoteStream, and
                    // callbackSubscriptionState sends only the camera and microphone reports.
                    if (!isShare(*r->stream)) e.callbackSubscriptionState(*r);
                });
        },
        [weak, streamId](const api::ZRTCError& error) {
            if (auto self = weak.lock())
                self->post([streamId, error](ZuvRtcEngine& e) {
                    rtcLog("subscribe failed " + streamId + ": " + error.message);
                    // The mark is cleared so a later request (or the resolution switch) can try again.
                    if (RemoteStreamEntity* r = e.findRemoteStreamEntity(streamId)) r->isSubscribing = false;
                    // A resubscribe after a connection error counts as one more error in a row, so a
                    // stream that cannot come back is given up and told.
                    if (e.m_recoveries.count(streamId)) e.recoverStream(streamId);
                });
        });
}

// Tells whether a fresh subscription must start with its video muted. This applies in mixed mode
// only, to a camera user listed in m_remoteVideoOff; in split mode video is turned off by dropping
// the subscription.
bool ZuvRtcEngine::wantsVideoOff(const RemoteStreamEntity& r) const
{
    // The user on the main canvas is never muted, as the mute itself refuses.
    return !m_isSplitStreamMode && r.stream && r.stream->hasVideo() && !isShare(*r.stream) &&
           r.userId != m_mainStreamUserId && m_remoteVideoOff.count(r.userId) > 0;
}

// Reports the tracks once the subscription is in place: state 2 with reason 0 for a running track,
// state 0 with reason 5 for a muted one. A stream with both tracks produces both pairs of calls.
void ZuvRtcEngine::callbackSubscriptionState(const RemoteStreamEntity& r)
{
    auto* a = adapter();
    if (!a || !r.stream) return;
    const std::string streamId = r.stream->streamId();
    if (r.stream->hasAudio()) {
        const bool muted = r.stream->isAudioMuted();
        a->onRemoteAudioStateChanged(r.userId.c_str(), streamId.c_str(), muted ? 0 : 2, muted ? 5 : 0, 0);
        a->onUserMuteAudio(r.userId.c_str(), muted);
    }
    if (r.stream->hasVideo()) {
        const bool muted = r.stream->isVideoMuted();
        a->onRemoteVideoStateChanged(r.userId, streamId.c_str(), r.stream->videoDeviceID(), muted ? 0 : 2,
                                     muted ? 5 : 0, 0);
        a->onUserMuteVideo(r.userId.c_str(), r.stream->videoDeviceID().c_str(), muted);
    }
}

void ZuvRtcEngine::attachSubscribedViews(const RemoteStreamEntity& r)
{
    if (!r.stream || !r.stream->hasVideo()) return;
    // The main canvas names a share by prefixed user id and stream id, but a camera by plain user
    // id and device id. Comparing a share by its device would miss it.
    const bool main = isShare(*r.stream)
                          ? kScreenCastPrefix + r.userId == m_mainStreamUserId &&
                                r.stream->streamId() == m_mainStreamDeviceId
                          : r.userId == m_mainStreamUserId && r.stream->videoDeviceID() == m_mainStreamDeviceId;
    if (main) attachToMainCanvas(r.stream);
    // A view that asked for the stream before its media came is fed now.
    if (r.stream->renderView) r.stream->attach(r.stream->renderView.get());
    if (r.stream->activeView) r.stream->attach(r.stream->activeView.get());
}

// Maps a user id, with the share prefix or without, to a stream id. The own user is answered from
// the local entities, anyone else from the registry, and an empty string means there is no such
// stream.
std::string ZuvRtcEngine::getStreamIdByRtcUid(const std::string& userId) const
{
    requireWorkingQueue("getStreamIdByRtcUid");
    rtcLog("[getStreamIdByRtcUid] in uid:" + userId);
    const std::string prefix = kScreenCastPrefix;
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    const bool share = userId.rfind(prefix, 0) == 0;
    if (m_myselfParticipant && (userId == myUserId() || (share && userId.substr(prefix.size()) == myUserId()))) {
        if (share) return m_localShareEntity.stream ? m_localShareEntity.stream->streamId() : "";
        if (m_isSplitStreamMode)
            return !m_videoEntities.empty() && m_videoEntities.front().stream
                       ? m_videoEntities.front().stream->streamId()
                       : "";
        return m_localMixedEntity.stream ? m_localMixedEntity.stream->streamId() : "";
    }
    // A remote share is found by its owner's exact id. The recorder films the stream it is given:
    // in split mode a user's microphone is a stream of its own, often the first one, so a stream
    // with video comes before one without.
    const std::string owner = share ? userId.substr(prefix.size()) : userId;
    // Example: a user's streams stand as microphone "a", then camera "v". The loop notes "a", goes
    // on, and ends with "v". If there is only "a", that one is returned.
    const RemoteStreamEntity* found = nullptr;
    for (const auto& r : m_remoteEntities) {
        if (!r.stream || r.userId != owner || isShare(*r.stream) != share) continue;
        if (r.stream->hasVideo()) {
            found = &r;
            break;
        }
        if (!found) found = &r;
    }
    if (!found) return {};
    rtcLog("[getStreamIdByRtcUid] result is " + found->stream->streamId());
    return found->stream->streamId();
}

// Turns on one camera of a remote user. The mute flag is cleared first, as the subscription is
// refused otherwise. If no stream matches yet, the request is not remembered.
void ZuvRtcEngine::subscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId)
{
    requireWorkingQueue("subscribeRemoteVideoStream");
    for (auto& r : m_remoteEntities)
        if (r.stream && r.stream->hasVideo() && r.userId == userId && r.stream->videoDeviceID() == deviceId &&
            !isShare(*r.stream)) {
            r.shouldBeMuted = false;
            subscribeRemoteEntity(r);
            return;
        }
}

void ZuvRtcEngine::unsubscribeRemoteVideoStream(const std::string& userId, const std::string& deviceId)
{
    rtcLog("[unsubscribeRemoteVideoStream] userid:" + userId + " deviceid:" + deviceId);
    // The stream on the main canvas stays subscribed.
    if (userId == m_mainStreamUserId && deviceId == m_mainStreamDeviceId)
        return rtcLog("[unsubscribeRemoteVideoStream] same uid and deviceid with main stream");
    requireWorkingQueue("unsubscribeRemoteVideoStream");
    for (auto& r : m_remoteEntities)
        if (r.stream && r.stream->hasVideo() && r.userId == userId && r.stream->videoDeviceID() == deviceId &&
            !isShare(*r.stream)) {
            // Stopping the subscription ends the whole stream, so turning off the picture of a
            // stream with audio would silence the user too.
            if (r.stream->hasAudio())
                return rtcLog("[unsubscribeRemoteVideoStream] stream found but should not be muted because has audio:" +
                              r.stream->streamId());
            // The flag also covers a subscription still on its way: its callback sees it and stops
            // the subscription on arrival. The subscribing mark is cleared so that a later
            // subscribeRemoteVideoStream starts a new request.
            r.shouldBeMuted = true;
            if (r.sub) r.sub->stop();
            r.sub.reset();
            r.isSubscribing = false;
            return;
        }
}

// Unlike unsubscribeRemoteVideoStream this keeps the subscription and mutes only its video track,
// so audio in the same stream goes on. Streams without a subscription yet are handled by
// wantsVideoOff when theirs arrives.
void ZuvRtcEngine::muteRemoteVideoStream(const std::string& userId)
{
    rtcLog("[muteRemoteVideoStream] userid:" + userId);
    if (userId == m_mainStreamUserId) return rtcLog("[muteRemoteVideoStream] same uid with main canvas");
    // Kept for the subscriptions still to come: the views ask once and wait for no answer.
    m_remoteVideoOff.insert(userId);
    for (auto& r : m_remoteEntities)
        if (r.userId == userId && r.sub && r.stream && r.stream->hasVideo() && !isShare(*r.stream))
            r.sub->mute(
                api::ZRTCTrackKind::kVideo, r.stream->streamId(), [] {}, [](const api::ZRTCError&) {});
}

void ZuvRtcEngine::unmuteRemoteVideoStream(const std::string& userId)
{
    // Forgotten first, so that a subscription arriving later is not muted again.
    m_remoteVideoOff.erase(userId);
    for (auto& r : m_remoteEntities)
        if (r.userId == userId && r.sub && r.stream && r.stream->hasVideo() && !isShare(*r.stream))
            r.sub->unmute(
                api::ZRTCTrackKind::kVideo, r.stream->streamId(), [] {}, [](const api::ZRTCError&) {});
}

void ZuvRtcEngine::switchStreamResolution(const std::string& userId, const std::string& deviceId, bool high)
{
    rtcLog("[switchStreamResolution] uid:" + userId + " deviceId:" + deviceId + " high:" + std::to_string(high));
    post([userId, deviceId, high](ZuvRtcEngine& e) {
        if (e.m_myselfParticipant && userId == e.m_myselfParticipant->userId())
            return rtcLog("[switchStreamResolution] abandon because self stream uid:" + userId);
        // The same lookup the views use: in mixed mode a user's one stream whatever device is named.
        const auto remote = std::dynamic_pointer_cast<api::ZRTCRemoteStream>(e.findStreamOf(userId, deviceId));
        // A share keeps the resolution it is sent in: a small tile must not make it unreadable.
        if (!remote || isShare(*remote)) return;
        const std::string streamId = remote->streamId();
        // The stream alone is not enough: the subscription and the remembered choice belong to the
        // registry entity.
        auto r = std::find_if(e.m_remoteEntities.begin(), e.m_remoteEntities.end(),
                              [&](const auto& x) { return x.stream && x.stream->streamId() == streamId; });
        if (r == e.m_remoteEntities.end() || streamId.empty()) return rtcLog("[switchStreamResolution] abandon");
        // Kept for a subscription still on its way or built anew: the views choose once per layout.
        r->wantsHigh = high;
        e.applyResolution(*r);
    });
}

// Sends the remembered choice to the server. It is called when the choice is made and again when a
// subscription arrives, so returning early here loses nothing: the choice stays in the entity
// until then.
void ZuvRtcEngine::applyResolution(const RemoteStreamEntity& r)
{
    auto client = conferenceClient();
    if (!r.wantsHigh || !r.sub || r.sub->subscriptionId().empty() || !r.stream || !client)
        return rtcLog("[switchStreamResolution] waits for a subscription");
    client->updateSubscribeInfoWithSessionId(
        r.sub->subscriptionId(), r.stream->streamId(),
        *r.wantsHigh ? api::ZRTCSize{640, 480} : api::ZRTCSize{160, 120},
        [](const std::optional<std::string>&) { rtcLog("[switchStreamResolution] succeeded"); },
        [](const api::ZRTCError&) { rtcLog("[switchStreamResolution] failed"); });
}

namespace {
// A stream of the registry as a canvas renders it.
class RtcStreamView : public engine::IRtcStream {
public:
    // The stream must not be null, since the methods use it unchecked; findVideoStream builds a
    // view only for a stream it has found.
    explicit RtcStreamView(std::shared_ptr<api::ZRTCStream> stream) : m_stream(std::move(stream)) {}
    std::string streamId() const override
    {
        if (auto remote = std::dynamic_pointer_cast<api::ZRTCRemoteStream>(m_stream))
            return remote->streamId();
        if (auto local = std::dynamic_pointer_cast<api::ZRTCLocalStream>(m_stream)) return local->streamId();
        return {};
    }
    bool isScreenCast() const override { return m_stream->source().video == 2; }
    bool isVideoMuted() const override { return m_stream->isVideoMuted(); }
    // The stream is handed a bare pointer, so the sink is also kept in attachedViews to hold it
    // alive while frames may reach it. Attaching the same sink again does not add a second entry.
    void attach(std::shared_ptr<zuv::media::VideoSinkInterface> sink) override
    {
        if (!sink) return;
        m_stream->attach(sink.get());
        auto& kept = m_stream->attachedViews;
        if (std::find(kept.begin(), kept.end(), sink) == kept.end()) kept.push_back(std::move(sink));
    }
    void detach(const std::shared_ptr<zuv::media::VideoSinkInterface>& sink) override
    {
        // Detached before the reference is dropped, because that reference may be the last one and
        // the stream must not keep a pointer to a destroyed sink.
        m_stream->detach(sink.get());
        auto& kept = m_stream->attachedViews;
        kept.erase(std::remove(kept.begin(), kept.end(), sink), kept.end());
    }
    void setRenderView(std::shared_ptr<zuv::media::VideoSinkInterface> sink) override
    {
        // Only remembers the view. attachSubscribedViews feeds it once the stream's subscription
        // is there.
        m_stream->renderView = std::move(sink);
    }
    std::shared_ptr<zuv::media::VideoSinkInterface> renderView() const override
    {
        return m_stream->renderView;
    }

private:
    std::shared_ptr<api::ZRTCStream> m_stream;
};
}  // namespace

// Each call makes a new wrapper, so two results for one stream differ as pointers; compare them by
// stream id. The attached sinks and the render view live in the stream itself and are shared by
// all its wrappers.
std::shared_ptr<engine::IRtcStream> ZuvRtcEngine::findVideoStream(const std::string& userId,
                                                                  const std::string& deviceId)
{
    auto stream = findStreamOf(userId, deviceId);
    return stream ? std::make_shared<RtcStreamView>(stream) : nullptr;
}

// The common lookup for views and resolution changes. What deviceId means depends on the case: a
// stream id for a share, a device id or guid for an own camera, and a device id for a remote
// camera in split mode.
std::shared_ptr<api::ZRTCStream> ZuvRtcEngine::findStreamOf(const std::string& userId,
                                                           const std::string& deviceId) const
{
    requireWorkingQueue("findVideoStream");
    const std::string prefix = kScreenCastPrefix;
    if (userId.rfind(prefix, 0) == 0) {
        // A share is named by its publisher's exact user id and found by its stream id.
        const std::string owner = userId.substr(prefix.size());
        if (m_myselfParticipant && owner == myUserId() && m_localShareEntity.stream &&
            m_localShareEntity.stream->streamId() == deviceId)
            return m_localShareEntity.stream;
        for (const auto& r : m_remoteEntities)
            if (r.stream && isShare(*r.stream) && r.userId == owner && r.stream->streamId() == deviceId)
                return r.stream;
        return nullptr;
    }
    if (m_myselfParticipant && userId == m_myselfParticipant->userId()) {
        // An empty device id takes the first own camera that has a stream. When none matches, the
        // mixed stream is returned, which may itself be null.
        for (const auto& v : m_videoEntities)
            if (v.stream && (deviceId.empty() || v.stream->videoDeviceID() == deviceId || v.guid == deviceId))
                return v.stream;
        return m_localMixedEntity.stream;
    }
    // In mixed mode the device is ignored: asking for user "u" with device "cam2" returns the
    // user's video stream even if it names "cam1". In split mode the same request finds nothing.
    for (const auto& r : m_remoteEntities)
        if (r.stream && !isShare(*r.stream) && r.stream->hasVideo() && r.userId == userId &&
            (!m_isSplitStreamMode || r.stream->videoDeviceID() == deviceId))
            return r.stream;
    return nullptr;
}

// This one does not require the working queue; it takes m_clientMutex instead. The result is a
// copy that the caller can keep, or nullopt when there is no conference info.
std::optional<engine::ConferenceInfo> ZuvRtcEngine::conferenceInfo() const
{
    std::shared_ptr<api::ZRTCConferenceInfo> info;
    std::map<std::string, bool> permission;
    {
        // The lock covers only copying the pointer and the map. The shared pointer keeps the info
        // alive while it is read below without the lock.
        std::lock_guard lock(m_clientMutex);
        info = m_conferenceInfo;
        permission = m_publishPermission;
    }
    if (!info) return std::nullopt;
    engine::ConferenceInfo out;
    out.linkNum = info->linkNum();
    out.extension = info->extension();
    out.createTime = info->createTime();
    out.confID = info->confID();
    out.isLocked = info->isLocked();
    for (const auto& p : info->participants())
        if (p)
            out.participants.push_back({p->userId(), p->participantId(), p->role(), p->extraInfo(),
                                        p->extension(), p->nickName(), p->freeLayout()});
    out.publishPermission = std::move(permission);
    return out;
}

}  // namespace zuv::rtc::native
