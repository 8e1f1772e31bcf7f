/*
 * Puts publication and subscription handles over the core's own handles. Calls go down with their
 * blocks adapted by the helpers below; events come up through a bridge, registered as the core's
 * observer, which converts the values and passes them to the delegate by way of deliverTo. A
 * bridge belongs to one delegate, so a new delegate means a new bridge, swapped under
 * delegate_mutex_. Old bridges are retired through ReleaseOutsideNotification, unregistered first
 * and deleted second, since the core refers to them by address. A handle without a native object
 * ignores its operations and calls neither block.
 */
#include "ZRTCConferenceHandles.h"

#include "NativeAudioServices.h"
#include "ZRTCObserverBridges.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::api {

namespace {

// Joins the caller's block and an optional follow-up step into one callback for the core. The
// order is fixed: onSuccess first, then after.
conference::ConferenceHandleClient::Done doneBlock(ZRTCSuccess onSuccess, std::function<void()> after = {})
{
    return [onSuccess = std::move(onSuccess), after = std::move(after)] {
        if (!onSuccess) return;
        onSuccess();
        if (after) after();
    };
}

// The exception belongs to the callback and is freed when it returns, so the caller gets a
// ZRTCError value made from it. Without an exception the failure is still reported, with a default
// ZRTCError.
conference::ConferenceHandleClient::Failed failedBlock(ZRTCFailure onFailure)
{
    return [onFailure = std::move(onFailure)](std::unique_ptr<base::Exception> exception) {
        if (onFailure) onFailure(exception ? ZRTCErrorFromException(*exception) : ZRTCError{});
    };
}

// Decides whether a mute also concerns the microphone: true for kAudio and kAudioAndVideo, false
// for any other kind.
bool includesAudio(ZRTCTrackKind kind)
{
    return kind == ZRTCTrackKind::kAudio || kind == ZRTCTrackKind::kAudioAndVideo;
}

// Turns the core's single report into the list that ZRTCStatsSuccess expects: one report gives a
// list of one, a null report gives an empty list and still counts as success.
template <typename Report>
std::function<void(std::shared_ptr<const Report>)> statsBlock(ZRTCStatsSuccess onSuccess)
{
    return [onSuccess = std::move(onSuccess)](std::shared_ptr<const Report> report) {
        if (!onSuccess) return;
        ZRTCStatsReports reports;
        if (report) reports.push_back(std::move(report));
        onSuccess(reports);
    };
}

}  // namespace

ZRTCConferencePublication::ZRTCConferencePublication(
    std::shared_ptr<conference::ConferencePublication> native)
    : native_(std::move(native))
{
}

// Retires the bridge by hand instead of leaving it to the member's deleter, which would unregister
// right here, possibly in the middle of a notification.
ZRTCConferencePublication::~ZRTCConferencePublication()
{
    if (bridge_) {
        auto* bridge = bridge_.release();
        // The job owns native_ strongly, so the core's handle is still there to unregister from
        // after this object is gone. It must not capture "this", which is dead by the time a
        // deferred job runs.
        ReleaseOutsideNotification([native = native_, bridge] {
            if (native) native->RemoveObserver(*bridge);
            delete bridge;
        });
    }
    ZUV_RTC_LOG(Info, "self = " << this << " ZRTCConferencePublication dealloc");
}

std::shared_ptr<ZRTCConferencePublication> ZRTCConferencePublication::initWithNativePublication(
    std::shared_ptr<conference::ConferencePublication> native)
{
    // Use this rather than a plain constructor call: shared ownership is what makes weak_from_this
    // and shared_from_this work in setDelegate.
    return std::make_shared<ZRTCConferencePublication>(std::move(native));
}

std::string ZRTCConferencePublication::publicationId() const
{
    // An empty string stands for "no native handle".
    return native_ ? native_->Id() : std::string();
}

void ZRTCConferencePublication::stop()
{
    if (native_) native_->Stop();
}

void ZRTCConferencePublication::mute(ZRTCTrackKind kind, const std::string& streamId, ZRTCSuccess onSuccess,
                                     ZRTCFailure onFailure)
{
    if (!native_) return;
    std::function<void()> after;
    // For audio kinds, the local microphone itself is muted once the core has reported success and
    // onSuccess has run. A failed mute leaves the microphone as it was, and a kind without audio
    // leaves "after" empty.
    if (includesAudio(kind)) after = [] { NativeAudioServices::Get().SetLocalMicrophoneMute(true); };
    native_->Mute(streamId,
                  ZRTCTrackKindConverter::cppTrackKindForObjcTrackKind(static_cast<std::int64_t>(kind)),
                  doneBlock(std::move(onSuccess), std::move(after)), failedBlock(std::move(onFailure)));
}

void ZRTCConferencePublication::unmute(ZRTCTrackKind kind, const std::string& streamId, ZRTCSuccess onSuccess,
                                       ZRTCFailure onFailure)
{
    if (!native_) return;
    std::function<void()> after;
    // The mirror of mute: the microphone opens only after the core has confirmed, never ahead of
    // it.
    if (includesAudio(kind)) after = [] { NativeAudioServices::Get().SetLocalMicrophoneMute(false); };
    native_->Unmute(streamId,
                    ZRTCTrackKindConverter::cppTrackKindForObjcTrackKind(static_cast<std::int64_t>(kind)),
                    doneBlock(std::move(onSuccess), std::move(after)), failedBlock(std::move(onFailure)));
}

void ZRTCConferencePublication::statsWithOnSuccess(ZRTCStatsSuccess onSuccess, ZRTCFailure onFailure)
{
    if (!native_) return;
    native_->GetStats(statsBlock<zuv::webrtc::RtcStatsReport>(std::move(onSuccess)),
                      failedBlock(std::move(onFailure)));
}

void ZRTCConferencePublication::setDelegate(std::shared_ptr<ZRTCConferencePublicationDelegate> delegate)
{
    // Inside a notification the observers must not be changed, so the whole call is repeated
    // later, outside it, and takes the path below.
    if (BridgeScope::active()) {
        delegate_ = delegate;
        // The job holds the handle weakly and the delegate strongly: if the handle dies first,
        // nothing happens; otherwise the delegate is sure to survive until the swap.
        // shared_from_this throws if no shared_ptr owns this handle.
        ReleaseOutsideNotification(
            [weakSelf = std::weak_ptr<ZRTCConferencePublication>(
                 std::static_pointer_cast<ZRTCConferencePublication>(shared_from_this())),
             delegate] {
                if (auto self = weakSelf.lock()) self->setDelegate(delegate);
            });
        return;
    }
    std::lock_guard<std::mutex> lock(delegate_mutex_);
    std::weak_ptr<ZRTCConferencePublication> weakSelf = weak_from_this();
    if (bridge_) {
        // The bridge is move-only, so it is put in a shared_ptr to keep the lambda copyable. The
        // move also leaves bridge_ null, which is the final state when the new delegate is null.
        auto old = std::make_shared<Bridge>(std::move(bridge_));
        ReleaseOutsideNotification([old] { old->reset(); });
    }
    if (delegate && native_) {
        // The deleter holds the core's handle weakly, so a bridge awaiting removal does not
        // prolong its life. If the handle is already gone there is nothing to unregister from, and
        // only the delete remains.
        bridge_ = Bridge(new ConferencePublicationObserverObjcImpl(weakSelf, delegate),
                         [native = std::weak_ptr(native_)](ConferencePublicationObserverObjcImpl* b) {
                             if (auto handle = native.lock()) handle->RemoveObserver(*b);
                             delete b;
                         });
        // Events can arrive from here on, before delegate_ is set below; the bridge does not
        // depend on that field because it was given the delegate itself.
        native_->AddObserver(*bridge_);
    }
    delegate_ = delegate;
}

ZRTCConferenceSubscription::ZRTCConferenceSubscription(
    std::shared_ptr<conference::ConferenceSubscription> native)
    : native_(std::move(native))
{
}

// Same retirement as for a publication: release() sidesteps the deleter, and the job keeps the
// core's handle alive until the bridge is unregistered.
ZRTCConferenceSubscription::~ZRTCConferenceSubscription()
{
    if (bridge_) {
        auto* bridge = bridge_.release();
        ReleaseOutsideNotification([native = native_, bridge] {
            if (native) native->RemoveObserver(*bridge);
            delete bridge;
        });
    }
    ZUV_RTC_LOG(Info, "self = " << this << " ZRTCConferenceSubscription dealloc");
}

std::shared_ptr<ZRTCConferenceSubscription> ZRTCConferenceSubscription::initWithNativeSubscription(
    std::shared_ptr<conference::ConferenceSubscription> native)
{
    return std::make_shared<ZRTCConferenceSubscription>(std::move(native));
}

std::string ZRTCConferenceSubscription::subscriptionId() const
{
    return native_ ? native_->Id() : std::string();
}

void ZRTCConferenceSubscription::stop()
{
    if (native_) native_->Stop();
}

// Passes no follow-up step, so muting received audio never touches the local microphone.
void ZRTCConferenceSubscription::mute(ZRTCTrackKind kind, const std::string& streamId, ZRTCSuccess onSuccess,
                                      ZRTCFailure onFailure)
{
    if (!native_) return;
    native_->Mute(streamId,
                  ZRTCTrackKindConverter::cppTrackKindForObjcTrackKind(static_cast<std::int64_t>(kind)),
                  doneBlock(std::move(onSuccess)), failedBlock(std::move(onFailure)));
}

void ZRTCConferenceSubscription::unmute(ZRTCTrackKind kind, const std::string& streamId,
                                        ZRTCSuccess onSuccess, ZRTCFailure onFailure)
{
    if (!native_) return;
    native_->Unmute(streamId,
                    ZRTCTrackKindConverter::cppTrackKindForObjcTrackKind(static_cast<std::int64_t>(kind)),
                    doneBlock(std::move(onSuccess)), failedBlock(std::move(onFailure)));
}

void ZRTCConferenceSubscription::applyOptions(
    const std::optional<ZRTCConferenceSubscriptionUpdateOptions>& options, ZRTCSuccess onSuccess,
    ZRTCFailure onFailure)
{
    if (!native_) return;
    // Missing options do not cancel the call: a default SubscriptionUpdateOptions is sent. Given
    // options are copied out of the pointer, which has to be non-null.
    const auto native =
        options ? *options->nativeSubscriptionUpdateOptions() : conference::SubscriptionUpdateOptions{};
    native_->ApplyOptions(native, doneBlock(std::move(onSuccess)), failedBlock(std::move(onFailure)));
}

void ZRTCConferenceSubscription::statsWithOnSuccess(ZRTCStatsSuccess onSuccess, ZRTCFailure onFailure)
{
    if (!native_) return;
    native_->GetStats(statsBlock<zuv::webrtc::RtcStatsReport>(std::move(onSuccess)),
                      failedBlock(std::move(onFailure)));
}

void ZRTCConferenceSubscription::setDelegate(std::shared_ptr<ZRTCConferenceSubscriptionDelegate> delegate)
{
    // Deferred for the same reason as on the publication; the two versions follow the same steps,
    // so change them together.
    if (BridgeScope::active()) {
        delegate_ = delegate;
        ReleaseOutsideNotification(
            [weakSelf = std::weak_ptr<ZRTCConferenceSubscription>(
                 std::static_pointer_cast<ZRTCConferenceSubscription>(shared_from_this())),
             delegate] {
                if (auto self = weakSelf.lock()) self->setDelegate(delegate);
            });
        return;
    }
    std::lock_guard<std::mutex> lock(delegate_mutex_);
    std::weak_ptr<ZRTCConferenceSubscription> weakSelf = weak_from_this();
    if (bridge_) {
        auto old = std::make_shared<Bridge>(std::move(bridge_));
        ReleaseOutsideNotification([old] { old->reset(); });
    }
    // Both are needed for a new bridge. With a null delegate the old one is retired above and none
    // replaces it, which is how a caller stops the events.
    if (delegate && native_) {
        bridge_ = Bridge(new ConferenceSubscriptionObserverObjcImpl(weakSelf, delegate),
                         [native = std::weak_ptr(native_)](ConferenceSubscriptionObserverObjcImpl* b) {
                             if (auto handle = native.lock()) handle->RemoveObserver(*b);
                             delete b;
                         });
        native_->AddObserver(*bridge_);
    }
    delegate_ = delegate;
}

// Only logs. Unregistering is the duty of whoever deletes the bridge, and has to be done before
// this runs.
ConferencePublicationObserverObjcImpl::~ConferencePublicationObserverObjcImpl()
{
    ZUV_RTC_LOG(Info, "ConferencePublicationObserverObjcImpl dealloc");
}

void ConferencePublicationObserverObjcImpl::OnEnded()
{
    deliverTo(publication_, delegate_,
              [](ZRTCConferencePublicationDelegate& d, auto p) { d.publicationDidEnd(p); });
}

void ConferencePublicationObserverObjcImpl::OnMute(const std::string& streamId, base::TrackKind kind)
{
    // Captures streamId and kind by reference, which holds only as long as deliverTo calls the
    // lambda before it returns. The same goes for the other handlers that capture with [&].
    deliverTo(publication_, delegate_, [&](ZRTCConferencePublicationDelegate& d, auto p) {
        d.publicationDidMute(p, streamId, ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(kind));
    });
}

void ConferencePublicationObserverObjcImpl::OnUnmute(const std::string& streamId, base::TrackKind kind)
{
    deliverTo(publication_, delegate_, [&](ZRTCConferencePublicationDelegate& d, auto p) {
        d.publicationDidUnmute(p, streamId, ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(kind));
    });
}

void ConferencePublicationObserverObjcImpl::OnError(std::unique_ptr<base::Exception> exception)
{
    // Converted before delivery, so the delegate gets a plain value and never sees the exception,
    // which ends with this call.
    const ZRTCError error = exception ? ZRTCErrorFromException(*exception) : ZRTCError{};
    deliverTo(publication_, delegate_,
              [&](ZRTCConferencePublicationDelegate& d, auto p) { d.publicationDidError(p, error); });
}

ConferenceSubscriptionObserverObjcImpl::~ConferenceSubscriptionObserverObjcImpl()
{
    ZUV_RTC_LOG(Info, "ConferenceSubscriptionObserverObjcImpl dealloc");
}

// The publication and the delegate type differ, but the path is the one used above: the bridge
// passes on its references and deliverTo supplies the handle as "s".
void ConferenceSubscriptionObserverObjcImpl::OnEnded()
{
    deliverTo(subscription_, delegate_,
              [](ZRTCConferenceSubscriptionDelegate& d, auto s) { d.subscriptionDidEnd(s); });
}

void ConferenceSubscriptionObserverObjcImpl::OnMute(const std::string& streamId, base::TrackKind kind)
{
    deliverTo(subscription_, delegate_, [&](ZRTCConferenceSubscriptionDelegate& d, auto s) {
        d.subscriptionDidMute(s, streamId, ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(kind));
    });
}

void ConferenceSubscriptionObserverObjcImpl::OnUnmute(const std::string& streamId, base::TrackKind kind)
{
    deliverTo(subscription_, delegate_, [&](ZRTCConferenceSubscriptionDelegate& d, auto s) {
        d.subscriptionDidUnmute(s, streamId, ZRTCTrackKindConverter::objcTrackKindForCppTrackKind(kind));
    });
}

void ConferenceSubscriptionObserverObjcImpl::OnError(std::unique_ptr<base::Exception> exception)
{
    // A missing exception still reaches the delegate, as a default ZRTCError.
    const ZRTCError error = exception ? ZRTCErrorFromException(*exception) : ZRTCError{};
    deliverTo(subscription_, delegate_,
              [&](ZRTCConferenceSubscriptionDelegate& d, auto s) { d.subscriptionDidError(s, error); });
}

}  // namespace zuv::rtc::api
