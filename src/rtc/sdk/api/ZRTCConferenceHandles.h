/*
 * Declares the caller-facing handles for one publish session and one subscription in a conference,
 * with a delegate interface for the events of each. A request goes from the handle to the native
 * conference handle it shares, and its outcome comes back through the callbacks passed with it.
 * Events travel the other way: a bridge object owned by the handle observes the native side and
 * calls the delegate. Delegates are held weakly and receive the handle as a shared_ptr, so the
 * caller has to own both the handle and its delegate through shared pointers.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ZRTCError.h"
#include "ZRTCMediaParameters.h"
#include "platform/webrtc/StatsReport.h"
#include "rtc/sdk/conference/ConferenceHandles.h"

namespace zuv::rtc::api {

// Both delegate interfaces name the handles before they are defined, and the two bridge types stay
// incomplete for whoever includes this header.
class ZRTCConferencePublication;
class ZRTCConferenceSubscription;
class ConferencePublicationObserverObjcImpl;
class ConferenceSubscriptionObserverObjcImpl;

using ZRTCStatsReports = std::vector<std::shared_ptr<const zuv::webrtc::RtcStatsReport>>;
using ZRTCStatsSuccess = std::function<void(const ZRTCStatsReports&)>;

// Events of a publication. `publicationDidEnd` may arrive from `stop` on the caller's thread with
// the handle's observer mutex held: do not set this handle's delegate or release it from there.
class ZRTCConferencePublicationDelegate {
public:
    // The event methods have empty bodies rather than being pure virtual, so a delegate overrides
    // just the ones it cares about.
    virtual ~ZRTCConferencePublicationDelegate() = default;
    virtual void publicationDidEnd(std::shared_ptr<ZRTCConferencePublication> /*publication*/) {}
    virtual void publicationDidMute(std::shared_ptr<ZRTCConferencePublication> /*publication*/,
                                    const std::string& /*streamId*/, ZRTCTrackKind /*kind*/)
    {
    }
    virtual void publicationDidUnmute(std::shared_ptr<ZRTCConferencePublication> /*publication*/,
                                      const std::string& /*streamId*/, ZRTCTrackKind /*kind*/)
    {
    }
    virtual void publicationDidError(std::shared_ptr<ZRTCConferencePublication> /*publication*/,
                                     const ZRTCError& /*errorInfo*/)
    {
    }
};

// Subscription counterpart of ZRTCConferencePublicationDelegate, with the same four events and the
// same empty defaults. The handle passed in tells one subscription from another when a single
// delegate serves several.
class ZRTCConferenceSubscriptionDelegate {
public:
    virtual ~ZRTCConferenceSubscriptionDelegate() = default;
    virtual void subscriptionDidEnd(std::shared_ptr<ZRTCConferenceSubscription> /*subscription*/) {}
    virtual void subscriptionDidMute(std::shared_ptr<ZRTCConferenceSubscription> /*subscription*/,
                                     const std::string& /*streamId*/, ZRTCTrackKind /*kind*/)
    {
    }
    virtual void subscriptionDidUnmute(std::shared_ptr<ZRTCConferenceSubscription> /*subscription*/,
                                       const std::string& /*streamId*/, ZRTCTrackKind /*kind*/)
    {
    }
    virtual void subscriptionDidError(std::shared_ptr<ZRTCConferenceSubscription> /*subscription*/,
                                      const ZRTCError& /*errorInfo*/)
    {
    }
};

// A publish session; every request forwards to the native handle and completes on the thread
// the conference client completes it on. No lock of its own. Always shared-owned.
class ZRTCConferencePublication : public std::enable_shared_from_this<ZRTCConferencePublication> {
public:
    // Prefer initWithNativePublication: shared_from_this throws std::bad_weak_ptr on an object
    // that no shared_ptr owns, such as one on the stack.
    explicit ZRTCConferencePublication(std::shared_ptr<conference::ConferencePublication> native);
    ~ZRTCConferencePublication();
    static std::shared_ptr<ZRTCConferencePublication> initWithNativePublication(
        std::shared_ptr<conference::ConferencePublication> native);

    std::string publicationId() const;
    // Takes no callbacks, unlike the requests below, so the caller learns of the end through
    // publicationDidEnd.
    void stop();
    void mute(ZRTCTrackKind kind, const std::string& streamId, ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void unmute(ZRTCTrackKind kind, const std::string& streamId, ZRTCSuccess onSuccess,
                ZRTCFailure onFailure);
    // The reports arrive as shared pointers to const objects: a caller may keep them after the
    // callback returns but cannot alter them.
    void statsWithOnSuccess(ZRTCStatsSuccess onSuccess, ZRTCFailure onFailure);

    void setDelegate(std::shared_ptr<ZRTCConferencePublicationDelegate> delegate);
    // Returns null when no delegate was set and also once the delegate has been destroyed, so test
    // the result before use.
    std::shared_ptr<ZRTCConferencePublicationDelegate> delegate() const { return delegate_.lock(); }
    // Shares ownership, so a caller that keeps the result keeps the native publication alive after
    // this handle is gone.
    std::shared_ptr<conference::ConferencePublication> nativePublication() const { return native_; }

private:
    using Bridge = std::unique_ptr<ConferencePublicationObserverObjcImpl,
                                   std::function<void(ConferencePublicationObserverObjcImpl*)>>;
    std::shared_ptr<conference::ConferencePublication> native_;
    // The deleter is a std::function, so destroying this pointer needs no complete bridge type
    // here. It also lets the code that creates a bridge decide how the bridge is unhooked before
    // it is deleted.
    Bridge bridge_;
    // Weak, so a delegate that owns this handle forms no ownership cycle. The price is that
    // somebody else has to keep the delegate alive.
    std::weak_ptr<ZRTCConferencePublicationDelegate> delegate_;
    std::mutex delegate_mutex_;
};

// Receiving counterpart of ZRTCConferencePublication, built on the same scheme of shared native
// handle, owned bridge and weak delegate. It adds applyOptions, which changes the video
// constraints of an existing subscription.
class ZRTCConferenceSubscription : public std::enable_shared_from_this<ZRTCConferenceSubscription> {
public:
    explicit ZRTCConferenceSubscription(std::shared_ptr<conference::ConferenceSubscription> native);
    ~ZRTCConferenceSubscription();
    static std::shared_ptr<ZRTCConferenceSubscription> initWithNativeSubscription(
        std::shared_ptr<conference::ConferenceSubscription> native);

    std::string subscriptionId() const;
    void stop();
    void mute(ZRTCTrackKind kind, const std::string& streamId, ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void unmute(ZRTCTrackKind kind, const std::string& streamId, ZRTCSuccess onSuccess,
                ZRTCFailure onFailure);
    // No options send all-zero update constraints.
    void applyOptions(const std::optional<ZRTCConferenceSubscriptionUpdateOptions>& options,
                      ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void statsWithOnSuccess(ZRTCStatsSuccess onSuccess, ZRTCFailure onFailure);

    void setDelegate(std::shared_ptr<ZRTCConferenceSubscriptionDelegate> delegate);
    std::shared_ptr<ZRTCConferenceSubscriptionDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<conference::ConferenceSubscription> nativeSubscription() const { return native_; }

private:
    using Bridge = std::unique_ptr<ConferenceSubscriptionObserverObjcImpl,
                                   std::function<void(ConferenceSubscriptionObserverObjcImpl*)>>;
    std::shared_ptr<conference::ConferenceSubscription> native_;
    Bridge bridge_;
    // Weak for the same reason as in the publication: the subscription never keeps its delegate
    // alive.
    std::weak_ptr<ZRTCConferenceSubscriptionDelegate> delegate_;
    std::mutex delegate_mutex_;
};

}  // namespace zuv::rtc::api
