/*
 * Implements the publication and subscription handles, both built on a shared core that holds the
 * ids, the observer list, the ended flag and a weak link to the conference client. A request first
 * asks the core for a live client, then is either forwarded with the handle's id or answered with
 * a failure posted to the event queue. Events from the client are filtered by stream id and fanned
 * out to the observers. Stopping sets the ended flag, after which requests fail and mute or
 * removal events are ignored.
 */
#include "ConferenceHandles.h"

#include <algorithm>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::conference {

using base::Exception;
using base::kConferenceInvalidParam;
using base::kConferenceUnknown;

namespace detail {

// The client is kept as a weak reference, so a handle doesn't prolong its life. The queue is
// fetched now because PostFailure needs it later, when the client may already be gone. With a null
// client there is no queue either, and failures are dropped.
template <typename Observer>
HandleCore<Observer>::HandleCore(std::shared_ptr<ConferenceHandleClient> client, std::string id,
                                 std::string stream_id, bool single_pc)
    : id_(std::move(id)), stream_id_(std::move(stream_id)), single_pc_(single_pc), conference_client_(client)
{
    if (client) event_queue_ = client->EventQueue();
}

// Observers are compared by address and stored as plain pointers. The caller keeps ownership and
// must remove an observer before destroying it. A duplicate is refused, since a second entry would
// deliver each event twice.
template <typename Observer>
bool HandleCore<Observer>::Add(Observer& observer)
{
    std::lock_guard<std::mutex> lock(observer_mutex_);
    if (std::find(observers_.begin(), observers_.end(), &observer) != observers_.end()) {
        ZUV_RTC_LOG(Info, "Adding duplicate observer.");
        return false;
    }
    observers_.push_back(&observer);
    return true;
}

// Takes the same lock as ForEach, so once this returns to another thread, no call to that observer
// is still running or will follow. An unknown observer is ignored.
template <typename Observer>
void HandleCore<Observer>::Remove(Observer& observer)
{
    std::lock_guard<std::mutex> lock(observer_mutex_);
    auto it = std::find(observers_.begin(), observers_.end(), &observer);
    if (it != observers_.end()) observers_.erase(it);
}

template <typename Observer>
void HandleCore<Observer>::RemoveAll()
{
    std::lock_guard<std::mutex> lock(observer_mutex_);
    observers_.clear();
}

// Observers run on the calling thread with observer_mutex_ held. The mutex isn't recursive, so a
// callback must not add or remove observers on the same handle, or do anything else that leads
// back into ForEach.
template <typename Observer>
void HandleCore<Observer>::ForEach(const std::function<void(Observer&)>& call)
{
    std::lock_guard<std::mutex> lock(observer_mutex_);
    for (auto* observer : observers_) call(*observer);
}

template <typename Observer>
void HandleCore<Observer>::PostFailure(ConferenceHandleClient::Failed on_failure, std::int32_t code,
                                       const std::string& text) const
{
    // Without a callback there is nobody to tell, and without a queue there is nowhere to run it,
    // so the failure is dropped silently.
    if (!on_failure || !event_queue_) return;
    // Posting keeps on_failure from running inside the caller's own request. The exception is
    // built within the task because capturing a unique_ptr would make the lambda impossible to
    // copy. The code and text are captured by value, as the arguments may be gone by then.
    event_queue_->post([on_failure = std::move(on_failure), code, text] {
        on_failure(std::make_unique<Exception>(code, text));
    });
}

// Returns null both after Stop() and once the client has been destroyed, so callers treat the two
// cases alike. The returned shared_ptr keeps the client alive for the length of the call.
template <typename Observer>
std::shared_ptr<ConferenceHandleClient> HandleCore<Observer>::LiveClient() const
{
    if (ended_) return nullptr;
    return conference_client_.lock();
}

// The member bodies live in this source file, so these two instantiations provide them to other
// translation units. They must follow the definitions above, and a core for another observer type
// needs its own line here.
template class HandleCore<PublicationObserver>;
template class HandleCore<SubscriptionObserver>;

}  // namespace detail

namespace {
// Also the text sent when the client has gone away without Stop() being called.
const char* kEnded = "Session ended.";
}

// ---- Publication ----

ConferencePublication::ConferencePublication(std::shared_ptr<ConferenceHandleClient> client,
                                             const std::string& id, const std::string& stream_id,
                                             bool single_pc)
    : core_(client, id, stream_id, single_pc)
{
    // Registered in the body, when core_ is fully built, because events may arrive from here on.
    if (client) client->AddStreamUpdateObserver(*this);
    ZUV_RTC_LOG(Info, "ConferencePublication.pub_id:" << id << ",stream_id:" << stream_id);
}

ConferencePublication::~ConferencePublication()
{
    ZUV_RTC_LOG(Info, "~ConferencePublication in. id_:" << core_.id_ << ",stream_id:" << core_.stream_id_);
    // Observers are cleared first, so an event that arrives before deregistration finishes reaches
    // none of them.
    core_.RemoveAll();
    ZUV_RTC_LOG(Info, "begin to remove observer.");
    // Locks the weak pointer directly instead of using LiveClient(), which returns null after
    // Stop(); a stopped handle must still deregister, or the client would keep a dangling
    // reference.
    if (auto client = core_.conference_client_.lock()) client->RemoveStreamUpdateObserver(*this);
    ZUV_RTC_LOG(Info, "~ConferencePublication out. id_:" << core_.id_ << ",stream_id:" << core_.stream_id_);
}

void ConferencePublication::Mute(const std::string& stream_id, base::TrackKind kind, Done on_success,
                                 Failed on_failure)
{
    ZUV_RTC_LOG(Info, "Mute stream_id:" << stream_id);
    if (auto client = core_.LiveClient())
        client->Mute(core_.id_, stream_id, kind, std::move(on_success), std::move(on_failure));
    else
        core_.PostFailure(std::move(on_failure), kConferenceInvalidParam, kEnded);
}

void ConferencePublication::Unmute(const std::string& stream_id, base::TrackKind kind, Done on_success,
                                   Failed on_failure)
{
    ZUV_RTC_LOG(Info, "Unmute stream_id:" << stream_id);
    if (auto client = core_.LiveClient())
        client->Unmute(core_.id_, stream_id, kind, std::move(on_success), std::move(on_failure));
    else
        core_.PostFailure(std::move(on_failure), kConferenceInvalidParam, kEnded);
}

void ConferencePublication::GetConnectionStats(
    std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success, Failed on_failure)
{
    if (auto client = core_.LiveClient())
        client->GetConnectionStats(core_.id_, std::move(on_success), std::move(on_failure));
    else
        core_.PostFailure(std::move(on_failure), kConferenceInvalidParam, kEnded);
}

// Reports kConferenceUnknown when there is no live client, where the other publication requests
// report kConferenceInvalidParam.
void ConferencePublication::GetStats(
    std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success, Failed on_failure)
{
    if (auto client = core_.LiveClient())
        client->GetStats(core_.id_, std::move(on_success), std::move(on_failure));
    else
        core_.PostFailure(std::move(on_failure), kConferenceUnknown, kEnded);
}

void ConferencePublication::Stop()
{
    ZUV_RTC_LOG(
        Info, "Stop. stream id:" << core_.stream_id_ << ", id_:" << core_.id_ << ", ended_:" << core_.ended_);
    // Fetched before ended_ is set, because LiveClient() returns null afterwards. A repeated
    // Stop() therefore leaves here, without a second OnEnded.
    auto client = core_.LiveClient();
    if (!client) {
        ZUV_RTC_LOG(Info, "Stop, no conference client now.");
        return;
    }
    // Set before calling the client, so a removal event raised during UnPublish is ignored instead
    // of entering Stop() again.
    core_.ended_ = true;
    client->UnPublish(core_.id_, nullptr, nullptr);
    ZUV_RTC_LOG(Info, "Stop notify observer end.");
    core_.ForEach([](PublicationObserver& o) { o.OnEnded(); });
    ZUV_RTC_LOG(Info, "Stop out.");
}

void ConferencePublication::AddObserver(PublicationObserver& observer)
{
    ZUV_RTC_LOG(Info, "AddObserver observer:" << &observer);
    core_.Add(observer);
}

void ConferencePublication::RemoveObserver(PublicationObserver& observer)
{
    ZUV_RTC_LOG(Info, "RemoveObserver observer:" << &observer);
    core_.Remove(observer);
}

void ConferencePublication::OnStreamMuteOrUnmute(const std::string& stream_id, base::TrackKind kind,
                                                 bool muted)
{
    if (core_.ended_) return;
    // Publications match on their own id, not on stream_id_: with id_ "p1" and stream_id_ "s1", an
    // event for "p1" passes and one for "s1" is skipped. With single_pc_ set there is no filter,
    // and observers must look at the stream_id they receive.
    if (!core_.single_pc_ && stream_id != core_.id_) return;
    core_.ForEach(
        [&](PublicationObserver& o) { muted ? o.OnMute(stream_id, kind) : o.OnUnmute(stream_id, kind); });
}

void ConferencePublication::OnStreamRemoved(const std::string& stream_id)
{
    ZUV_RTC_LOG(Info, "(zuvrtc).OnStreamRemoved:ended_=" << core_.ended_ << ",stream_id=" << stream_id
                                                         << ",id=" << core_.id_);
    if (core_.ended_) return;
    if (stream_id == core_.id_) Stop();
}

// Has no ended_ check, so errors still reach the observers after Stop(). Each observer gets its
// own exception object, since a unique_ptr can't be shared.
void ConferencePublication::OnStreamError(const std::string& error)
{
    core_.ForEach([&](PublicationObserver& o) {
        o.OnError(std::make_unique<Exception>(kConferenceInvalidParam, error));
    });
}

// ---- Subscription ----

ConferenceSubscription::ConferenceSubscription(std::shared_ptr<ConferenceHandleClient> client,
                                               const std::string& id, const std::string& stream_id,
                                               bool single_pc)
    : core_(client, id, stream_id, single_pc)
{
    if (client) client->AddStreamUpdateObserver(*this);
    ZUV_RTC_LOG(Info, "ConferenceSubscription.sub_id:" << id << ",stream_id:" << stream_id);
}

ConferenceSubscription::~ConferenceSubscription()
{
    ZUV_RTC_LOG(Info, "~ConferenceSubscription in.id=" << core_.id_ << ", streamid=" << core_.stream_id_);
    core_.RemoveAll();
    ZUV_RTC_LOG(Info, "begin to remove observer.");
    if (auto client = core_.conference_client_.lock()) client->RemoveStreamUpdateObserver(*this);
    ZUV_RTC_LOG(Info, "~ConferenceSubscription out.id=" << core_.id_ << ", streamid=" << core_.stream_id_);
}

// Unlike a publication, a subscription tells its observers about the change itself once the client
// reports success, and only then calls on_success.
void ConferenceSubscription::MuteOrUnmute(bool mute, const std::string& stream_id, base::TrackKind kind,
                                          Done on_success, Failed on_failure)
{
    ZUV_RTC_LOG(Info, (mute ? "Mute" : "Unmute") << " stream_id:" << stream_id);
    auto client = core_.LiveClient();
    if (!client) {
        core_.PostFailure(std::move(on_failure), kConferenceUnknown, kEnded);
        return;
    }
    // The client may hold the callback longer than this object lives, so it captures a weak
    // pointer. weak_from_this() works only when a shared_ptr owns the subscription; otherwise
    // lock() yields null and the success is dropped.
    std::weak_ptr<ConferenceSubscription> weak = weak_from_this();
    auto wrapped = [weak, on_success = std::move(on_success), kind, stream_id, mute] {
        auto self = weak.lock();
        // A success that arrives after destruction or Stop() is discarded: neither the observers
        // nor on_success hear of it.
        if (!self || self->core_.ended_) return;
        self->core_.ForEach(
            [&](SubscriptionObserver& o) { mute ? o.OnMute(stream_id, kind) : o.OnUnmute(stream_id, kind); });
        if (on_success) on_success();
    };
    if (mute)
        client->Mute(core_.id_, stream_id, kind, std::move(wrapped), std::move(on_failure));
    else
        client->Unmute(core_.id_, stream_id, kind, std::move(wrapped), std::move(on_failure));
}

void ConferenceSubscription::Mute(const std::string& stream_id, base::TrackKind kind, Done on_success,
                                  Failed on_failure)
{
    MuteOrUnmute(true, stream_id, kind, std::move(on_success), std::move(on_failure));
}

void ConferenceSubscription::Unmute(const std::string& stream_id, base::TrackKind kind, Done on_success,
                                    Failed on_failure)
{
    MuteOrUnmute(false, stream_id, kind, std::move(on_success), std::move(on_failure));
}

void ConferenceSubscription::GetConnectionStats(
    std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success, Failed on_failure)
{
    if (auto client = core_.LiveClient())
        client->GetConnectionStats(core_.id_, std::move(on_success), std::move(on_failure));
    else
        core_.PostFailure(std::move(on_failure), kConferenceUnknown, kEnded);
}

void ConferenceSubscription::GetStats(
    std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success, Failed on_failure)
{
    if (auto client = core_.LiveClient())
        client->GetStats(core_.id_, std::move(on_success), std::move(on_failure));
    else
        core_.PostFailure(std::move(on_failure), kConferenceUnknown, kEnded);
}

// The only request that also sends stream_id_, so the client gets both the subscription and the
// stream it belongs to. The options are forwarded unchecked.
void ConferenceSubscription::ApplyOptions(const SubscriptionUpdateOptions& options, Done on_success,
                                          Failed on_failure)
{
    if (auto client = core_.LiveClient())
        client->UpdateSubscription(core_.id_, core_.stream_id_, options, std::move(on_success),
                                   std::move(on_failure));
    else
        core_.PostFailure(std::move(on_failure), kConferenceUnknown, kEnded);
}

void ConferenceSubscription::Stop()
{
    ZUV_RTC_LOG(
        Info, "Stop. stream id:" << core_.stream_id_ << ", id_:" << core_.id_ << ", ended_:" << core_.ended_);
    auto client = core_.LiveClient();
    if (!client) {
        ZUV_RTC_LOG(Info, "Stop no conference client now.");
        return;
    }
    // Same order as for a publication: the flag goes up before UnSubscribe, and observers hear
    // OnEnded without waiting for the client's result, as both callbacks are null.
    core_.ended_ = true;
    client->UnSubscribe(core_.id_, nullptr, nullptr);
    ZUV_RTC_LOG(Info, "Stop notify observer end. id:" << core_.id_);
    core_.ForEach([](SubscriptionObserver& o) { o.OnEnded(); });
    ZUV_RTC_LOG(Info, "Stop out.");
}

void ConferenceSubscription::AddObserver(SubscriptionObserver& observer)
{
    core_.Add(observer);
}

void ConferenceSubscription::RemoveObserver(SubscriptionObserver& observer)
{
    core_.Remove(observer);
}

void ConferenceSubscription::OnStreamMuteOrUnmute(const std::string& stream_id, base::TrackKind kind,
                                                  bool muted)
{
    if (core_.ended_) return;
    ZUV_RTC_LOG(Info, "OnStreamMuteOrUnmute stream_id:" << stream_id << " muted:" << muted);
    // The server names the remote stream, not the subscription.
    if (!core_.single_pc_ && stream_id != core_.stream_id_) return;
    core_.ForEach(
        [&](SubscriptionObserver& o) { muted ? o.OnMute(stream_id, kind) : o.OnUnmute(stream_id, kind); });
}

void ConferenceSubscription::OnStreamRemoved(const std::string& stream_id)
{
    ZUV_RTC_LOG(Info, "OnStreamRemoved stream_id:" << stream_id << " id_:" << core_.id_);
    if (core_.ended_) return;
    // Removal is matched against the subscription's id, whereas mute events are matched against
    // stream_id_. With id_ "a" and stream_id_ "b", removing "a" stops the subscription and
    // removing "b" does nothing.
    if (stream_id == core_.id_) Stop();
}

void ConferenceSubscription::OnStreamError(const std::string& error)
{
    core_.ForEach([&](SubscriptionObserver& o) {
        o.OnError(std::make_unique<Exception>(kConferenceInvalidParam, error));
    });
}

}  // namespace zuv::rtc::conference
