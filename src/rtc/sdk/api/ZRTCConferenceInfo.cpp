/*
 * Wraps the native participant and room records in read-only handles and relays the changes of a
 * participant to a delegate. Getters ask the native record on each call instead of caching, so two
 * reads in a row may differ. For events, setDelegate registers a bridge as observer on the native
 * participant, and the bridge passes each notification through deliverTo to the delegate. Old
 * bridges are taken down through ReleaseOutsideNotification, both when the delegate changes and
 * when the handle dies. The participant handle accepts a null native record, whereas the room
 * handle needs a real one.
 */
#include "ZRTCConferenceInfo.h"

#include "ZRTCObserverBridges.h"
#include "ZRTCStream.h"
#include "ZRTCUtf8.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/conference/RemoteMixedStream.h"

namespace zuv::rtc::api {

// Matching is exact and case-sensitive: "assigned" gives 1 but "Assigned" gives -1. An absent
// value equals neither text, so it also gives -1, which differs from the default of 0 in a
// ZRTCConferenceResource that was never filled.
std::int64_t ZRTCConferenceResource::statusWithValue(const std::optional<std::string>& value)
{
    if (value == "available") return 0;
    if (value == "assigned") return 1;
    return -1;
}

ZRTCConferenceParticipant::ZRTCConferenceParticipant(std::shared_ptr<conference::Participant> native)
    : native_(std::move(native))
{
}

ZRTCConferenceParticipant::~ZRTCConferenceParticipant()
{
    // The clean-up closure may outlive this object, so it captures the native record and the raw
    // bridge pointer and never `this`.
    ZUV_RTC_LOG(Info, "ZRTCConferenceParticipant dealloc in self = " << this);
    if (bridge_) {
        // release() sidesteps the deleter stored in bridge_, which knows the native record just
        // weakly. The closure holds a strong reference instead, so the record is still there when
        // the observer is removed.
        auto* bridge = bridge_.release();
        ReleaseOutsideNotification([native = native_, bridge] {
            // Removal has to come before the delete, or the record would be left with a reference
            // to a destroyed observer.
            if (native) native->RemoveObserver(*bridge);
            delete bridge;
        });
    }
}

// Makes a new handle on each call, even for the same native record. A delegate set on one handle
// is therefore unknown to another, and handles should be compared by participantId() rather than
// by pointer.
std::shared_ptr<ZRTCConferenceParticipant> ZRTCConferenceParticipant::initWithNativeParticipant(
    std::shared_ptr<conference::Participant> native)
{
    return std::make_shared<ZRTCConferenceParticipant>(std::move(native));
}

// Each getter copies the record under its lock, so a delegate may read it from a notification.
std::string ZRTCConferenceParticipant::participantId() const
{
    // This getter and those below fall back to empty text, false or zero without a native record,
    // so such a result does not prove that the record holds that value.
    return native_ ? native_->Id() : std::string();
}
std::string ZRTCConferenceParticipant::userId() const
{
    return native_ ? native_->Fields().user_id : std::string();
}
std::string ZRTCConferenceParticipant::role() const
{
    return native_ ? native_->Fields().role : std::string();
}
std::string ZRTCConferenceParticipant::nickName() const
{
    return native_ ? native_->Fields().nickname : std::string();
}
std::string ZRTCConferenceParticipant::handL() const
{
    return native_ ? native_->Fields().handl : std::string();
}
std::string ZRTCConferenceParticipant::updateBy() const
{
    return native_ ? native_->Fields().update_by : std::string();
}
std::string ZRTCConferenceParticipant::extension() const
{
    return native_ ? native_->Fields().extension : std::string();
}
std::string ZRTCConferenceParticipant::extraInfo() const
{
    return native_ ? native_->Fields().extra_info : std::string();
}
std::string ZRTCConferenceParticipant::deviceType() const
{
    return native_ ? native_->Fields().device_type : std::string();
}
bool ZRTCConferenceParticipant::hasPublishAudioPermission() const
{
    return native_ && native_->Fields().publish_audio;
}
bool ZRTCConferenceParticipant::hasPublishVideoPermission() const
{
    return native_ && native_->Fields().publish_video;
}
bool ZRTCConferenceParticipant::freeLayout() const
{
    return native_ && native_->Fields().free_layout;
}
std::int64_t ZRTCConferenceParticipant::createTime() const
{
    return native_ ? static_cast<std::int64_t>(native_->CreateTime()) : 0;
}
std::int64_t ZRTCConferenceParticipant::networkStatus() const
{
    return native_ ? static_cast<std::uint32_t>(native_->NetworkStatus()) : 0;
}

// Replaces the observer bridge as a whole instead of repointing it, even when the same delegate is
// set again. A null delegate just removes the current bridge. The handle has to be shared-owned,
// because the bridge is given a weak reference to it.
void ZRTCConferenceParticipant::setDelegate(std::shared_ptr<ZRTCConferenceParticipantDelegate> delegate)
{
    // With a bridge scope active, the observer is not swapped on the spot. The new delegate is
    // recorded at once, so delegate() already returns it, and the swap is queued as a second call
    // of this method.
    if (BridgeScope::active()) {
        delegate_ = delegate;
        // The handle is captured weakly, so a queued call does nothing if the handle has died
        // meanwhile. The delegate is captured strongly and stays alive at least until the closure
        // is destroyed.
        ReleaseOutsideNotification(
            [weakSelf = std::weak_ptr<ZRTCConferenceParticipant>(
                 std::static_pointer_cast<ZRTCConferenceParticipant>(shared_from_this())),
             delegate] {
                if (auto self = weakSelf.lock()) self->setDelegate(delegate);
            });
        return;
    }
    // Keeps two threads from replacing bridge_ at the same time, which could lose track of a
    // registered observer.
    std::lock_guard<std::mutex> lock(delegate_mutex_);
    std::weak_ptr<ZRTCConferenceParticipant> weakSelf = weak_from_this();
    if (bridge_) {
        // A unique_ptr cannot be copied, so it is boxed in a shared_ptr to make the closure
        // copyable. The move leaves bridge_ empty, and the later reset() runs the stored deleter,
        // which unregisters the old bridge and then deletes it.
        auto old = std::make_shared<Bridge>(std::move(bridge_));
        ReleaseOutsideNotification([old] { old->reset(); });
    }
    if (delegate && native_) {
        // The deleter holds the native record weakly, so a bridge does not prolong its life. If
        // the record is already gone there is nothing to unregister, and the bridge is simply
        // deleted.
        bridge_ = Bridge(new ParticipantObserverObjcImpl(weakSelf, delegate),
                         [native = std::weak_ptr(native_)](ParticipantObserverObjcImpl* b) {
                             if (auto participant = native.lock()) participant->RemoveObserver(*b);
                             delete b;
                         });
        // The record is given a reference, not ownership: bridge_ owns the observer and has to
        // keep it alive until RemoveObserver has run.
        native_->AddObserver(*bridge_);
    }
    delegate_ = delegate;
}

namespace {
// Participant payloads are containers: a bare value at the root (a number, a quoted text, true,
// null) is refused like text that is not JSON, so a delegate sees an object, an array or none.
ZRTCJson participantPayload(const std::string& text)
{
    auto value = ParseJsonPayload(text, "");
    if (value && !value->isObject() && !value->isArray()) {
        ZUV_RTC_LOG(Warning, "error:the payload is neither an object nor an array");
        return std::nullopt;
    }
    return value;
}
}  // namespace

ParticipantObserverObjcImpl::~ParticipantObserverObjcImpl()
{
    ZUV_RTC_LOG(Info, "ParticipantObserverObjcImpl dealloc");
}

void ParticipantObserverObjcImpl::ParticipantDidLeave()
{
    deliverTo(participant_, delegate_,
              [](ZRTCConferenceParticipantDelegate& d, auto p) { d.participantDidLeave(p); });
}

// Carries no value of its own: the delegate reads nickName() from the participant it is given. The
// role event works the same way through role().
void ParticipantObserverObjcImpl::ParticipantDidNickNameUpdate()
{
    deliverTo(participant_, delegate_,
              [](ZRTCConferenceParticipantDelegate& d, auto p) { d.participantDidNickNameUpdate(p); });
}

void ParticipantObserverObjcImpl::ParticipantDidRoleUpdate()
{
    deliverTo(participant_, delegate_,
              [](ZRTCConferenceParticipantDelegate& d, auto p) { d.participantDidRoleUpdate(p); });
}

void ParticipantObserverObjcImpl::ParticipantDidHandLyUpdate()
{
    deliverTo(participant_, delegate_,
              [](ZRTCConferenceParticipantDelegate& d, auto p) { d.participantDidHandLyUpdate(p); });
}

// The callback captures `text` by reference, so this relies on deliverTo running it before
// returning. The permission and extra-info events below share that condition. A payload that is
// refused still reaches the delegate, as an empty ZRTCJson.
void ParticipantObserverObjcImpl::ParticipantDidExtensionUpdate(const std::string& text)
{
    deliverTo(participant_, delegate_, [&](ZRTCConferenceParticipantDelegate& d, auto p) {
        d.participantDidExtensionUpdate(p, participantPayload(text));
    });
}

void ParticipantObserverObjcImpl::ParticipantDidPermissionUpdate(const std::string& text)
{
    deliverTo(participant_, delegate_, [&](ZRTCConferenceParticipantDelegate& d, auto p) {
        d.participantDidPermissionUpdate(p, participantPayload(text));
    });
}

void ParticipantObserverObjcImpl::ParticipantDidExtraInfoUpdate(const std::string& text)
{
    deliverTo(participant_, delegate_, [&](ZRTCConferenceParticipantDelegate& d, auto p) {
        d.participantDidExtraInfoUpdate(p, participantPayload(text));
    });
}

ZRTCConferenceInfo::ZRTCConferenceInfo(std::shared_ptr<const conference::ConferenceInfo> native)
    : native_(std::move(native))
{
}

// The null check belongs here because the getters dereference native_ without testing it. Code
// that calls the constructor directly has to guarantee a non-null record itself.
std::shared_ptr<ZRTCConferenceInfo> ZRTCConferenceInfo::initWithNativeInfo(
    std::shared_ptr<const conference::ConferenceInfo> native)
{
    if (!native) return nullptr;
    return std::make_shared<ZRTCConferenceInfo>(std::move(native));
}

std::string ZRTCConferenceInfo::conferenceId() const
{
    return native_->Settings().id;
}
std::string ZRTCConferenceInfo::confID() const
{
    return native_->Settings().conf_id;
}
std::string ZRTCConferenceInfo::owner() const
{
    return native_->Settings().owner;
}

// The handles are new on each call and nothing here retains them. To receive events, keep the
// returned handle for as long as its delegate should be called.
std::vector<std::shared_ptr<ZRTCConferenceParticipant>> ZRTCConferenceInfo::participants() const
{
    std::vector<std::shared_ptr<ZRTCConferenceParticipant>> out;
    for (auto& p : native_->Participants())
        out.push_back(ZRTCConferenceParticipant::initWithNativeParticipant(p));
    return out;
}

std::shared_ptr<ZRTCConferenceParticipant> ZRTCConferenceInfo::myself() const
{
    auto me = native_->Myself();
    return me ? ZRTCConferenceParticipant::initWithNativeParticipant(std::move(me)) : nullptr;
}

std::vector<std::shared_ptr<ZRTCRemoteStream>> ZRTCConferenceInfo::remoteStreams() const
{
    std::vector<std::shared_ptr<ZRTCRemoteStream>> out;
    for (auto& stream : native_->RemoteStreams()) {
        if (!stream) continue;
        // The source is read before `stream` is moved into a handle further down, since the
        // moved-from pointer can no longer be used.
        const auto source = stream->Source();
        auto mixed = std::dynamic_pointer_cast<conference::RemoteMixedStream>(stream);
        // Both conditions count: the object has to be a RemoteMixedStream and both its audio and
        // video source have to be kMixed. A RemoteMixedStream with mixed audio but another video
        // source is returned as a plain ZRTCRemoteStream.
        if (mixed && source.audio == base::AudioSourceInfo::kMixed &&
            source.video == base::VideoSourceInfo::kMixed) {
            out.push_back(ZRTCRemoteMixedStream::initWithNativeStream(std::move(mixed)));
        } else {
            out.push_back(ZRTCRemoteStream::initWithNativeStream(std::move(stream)));
        }
    }
    return out;
}

std::vector<ZRTCConferenceRecord> ZRTCConferenceInfo::records() const
{
    std::vector<ZRTCConferenceRecord> out;
    for (auto& r : native_->Records()) {
        // The braces fill ZRTCConferenceRecord by position, so this order has to follow the order
        // of its fields. Null entries are skipped.
        if (r) out.push_back({r->Id(), r->Owner(), r->Type(), r->Reason()});
    }
    return out;
}

// A role whose text does not parse is left out, so the result can be shorter than the native list
// and positions need not match. With three texts of which the second is broken, the third ends up
// at index 1.
std::vector<Json::Value> ZRTCConferenceInfo::roles() const
{
    std::vector<Json::Value> out;
    for (const auto& text : native_->Settings().roles) {
        if (auto value = ParseJsonPayload(text, "")) out.push_back(std::move(*value));
    }
    return out;
}

bool ZRTCConferenceInfo::forceAudioMuted() const
{
    return native_->Settings().audio_muted;
}
bool ZRTCConferenceInfo::allowUnmuteBySelf() const
{
    return native_->Settings().allow_unmute_by_self;
}
bool ZRTCConferenceInfo::isLocked() const
{
    return native_->Settings().locked;
}
// Derived from the record list, not from a flag: one entry of either type, server or local, is
// enough. The two getters below ask the native record for the separate answers.
bool ZRTCConferenceInfo::isRecording() const
{
    return !native_->Records().empty();
}
bool ZRTCConferenceInfo::isLocalRecording() const
{
    return native_->IsLocalRecording();
}
bool ZRTCConferenceInfo::isCloudRecording() const
{
    return native_->IsCloudRecording();
}
bool ZRTCConferenceInfo::isInLivecasting() const
{
    return native_->Settings().in_livecast;
}
std::string ZRTCConferenceInfo::createTime() const
{
    return native_->Settings().create_time;
}
bool ZRTCConferenceInfo::ifStage() const
{
    return native_->Settings().if_stage;
}
std::string ZRTCConferenceInfo::extension() const
{
    return native_->Settings().extension;
}
std::int64_t ZRTCConferenceInfo::linkNum() const
{
    return native_->Settings().link_num;
}

// Empty ids and ids that are not valid UTF-8 are dropped, so an empty result does not prove that
// the native list is empty.
std::vector<std::string> ZRTCConferenceInfo::whiteboardStreamIds() const
{
    std::vector<std::string> out;
    for (auto& id : native_->WhiteboardStreamIds()) {
        if (!id.empty() && isUtf8(id)) out.push_back(id);
    }
    return out;
}

bool ZRTCConferenceInfo::IfMultiCameras() const
{
    return native_->Settings().if_multi_cameras;
}
bool ZRTCConferenceInfo::IfPublishMultiStream() const
{
    return native_->Settings().if_publish_multi_stream;
}

std::vector<ZRTCConferenceIceServer> ZRTCConferenceInfo::iceServers() const
{
    std::vector<ZRTCConferenceIceServer> out;
    for (const auto& server : native_->Settings().ice_servers) {
        // Filled by position: username and password are both strings, so swapping those fields in
        // the struct would exchange them here without a compile error.
        out.push_back({server.urls, server.username, server.password});
    }
    return out;
}

std::string ZRTCConferenceInfo::mode() const
{
    return native_->Settings().mode;
}
std::string ZRTCConferenceInfo::LocalRecordPermission() const
{
    return native_->Settings().local_record_permission;
}
std::string ZRTCConferenceInfo::discussionStatus() const
{
    return native_->Settings().discussion_status;
}
std::int64_t ZRTCConferenceInfo::discussionGID() const
{
    return native_->Settings().discussion_gid;
}
std::int64_t ZRTCConferenceInfo::discussionBoardId() const
{
    return native_->Settings().discussion_board_id;
}

}  // namespace zuv::rtc::api
