/*
 * Wraps a NativeConferenceClient in an object held through a shared_ptr. An operation goes down to
 * the core with a success and a failure block, and its answer comes back through one of them;
 * events of the conference take another path, through observer bridges owned here, to the
 * delegate. Publishing and subscribing answer with handle objects, while calls that take a
 * sessionId address a session by its id. The core is shared, so it can outlive this object, which
 * is why a bridge has to be unregistered as well as deleted when the delegate changes or the
 * client goes.
 */
#pragma once

#include <json/json.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "NativeConferenceClient.h"
#include "ZRTCClientConfiguration.h"
#include "ZRTCConferenceClientDelegate.h"
#include "ZRTCConferenceHandles.h"
#include "ZRTCConferenceInfo.h"
#include "ZRTCError.h"
#include "ZRTCMediaParameters.h"
#include "ZRTCStream.h"

namespace zuv::rtc::api {

// Declarations are enough here: the smart pointers below bind their deleters where the bridges are
// created, so code that includes this header never needs the complete types.
class ConferenceClientObserverObjcImpl;
class SpeechExcitationInfoObserverObjcImpl;

using ZRTCTextSuccess = std::function<void(const std::optional<std::string>&)>;
using ZRTCInfoSuccess = std::function<void(std::shared_ptr<ZRTCConferenceInfo>)>;
using ZRTCPublicationSuccess = std::function<void(std::shared_ptr<ZRTCConferencePublication>)>;
using ZRTCSubscriptionSuccess = std::function<void(std::shared_ptr<ZRTCConferenceSubscription>)>;
using ZRTCResourcesSuccess = std::function<void(const std::map<std::string, ZRTCConferenceResource>&)>;

// The object-level face of the conference client core. Every operation returns at once; its
// blocks run on "ConferenceClientEventQueue" (only a join without token fails on the caller's
// thread), failures carry the native failure's own code. No lock: the caller keeps calls on one
// object from overlapping. Always shared-owned.
class ZRTCConferenceClient : public std::enable_shared_from_this<ZRTCConferenceClient> {
public:
    static std::shared_ptr<ZRTCConferenceClient> initWithConfiguration(
        const ZRTCClientConfiguration& configuration);
    // Over a core of the caller's (tests, or an engine that shares one).
    static std::shared_ptr<ZRTCConferenceClient> initWithNativeClient(
        std::shared_ptr<NativeConferenceClient> native, const ZRTCClientConfiguration& configuration);
    ~ZRTCConferenceClient();
    // The bridge in observer_ has a single owner and is known to the core by address, so a second
    // client object could not share it. With the copy operations deleted there is no implicit move
    // either.
    ZRTCConferenceClient(const ZRTCConferenceClient&) = delete;
    ZRTCConferenceClient& operator=(const ZRTCConferenceClient&) = delete;

    // This object keeps only a weak_ptr, so the caller has to own the delegate for as long as it
    // wants messages. Passing null clears it.
    void setDelegate(std::shared_ptr<ZRTCConferenceClientDelegate> delegate);
    // Returns a strong reference, so the delegate cannot vanish while the caller uses the result.
    // Null when none was set or when its last owner has let go, so test it first.
    std::shared_ptr<ZRTCConferenceClientDelegate> delegate() const { return delegate_.lock(); }

    // Join, leave, release.
    void joinWithToken(const std::optional<std::string>& token, const std::optional<Json::Value>& participant,
                       ZRTCInfoSuccess onSuccess, ZRTCFailure onFailure);
    void leaveWithOnSuccess(ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void closeConferenceWithOnSuccess(ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    // Drops the core's pending tasks; call after clearing the delegate, just before releasing.
    void clearTaskBeforeRelease();
    // A constant; the configuration has no influence on it.
    bool isDebugSDK() const { return false; }

    // Publishing and subscribing. A missing stream or lists of unequal length send nothing.
    void publish(std::shared_ptr<ZRTCLocalStream> stream, const std::optional<ZRTCPublishOptions>& options,
                 ZRTCPublicationSuccess onSuccess, ZRTCFailure onFailure);
    void subscribe(std::shared_ptr<ZRTCRemoteStream> stream, ZRTCSubscriptionSuccess onSuccess,
                   ZRTCFailure onFailure);
    void subscribe(std::shared_ptr<ZRTCRemoteStream> stream,
                   const std::optional<ZRTCConferenceSubscribeOptions>& options,
                   ZRTCSubscriptionSuccess onSuccess, ZRTCFailure onFailure);
    // The two lists are parallel: two streams need two options, and two streams with one option
    // send nothing. onSuccess takes a single subscription handle however many streams are listed,
    // so keep that one handle for the whole group.
    void subscribeStreamsWithOptionss(const std::vector<std::shared_ptr<ZRTCRemoteStream>>& streams,
                                      const std::vector<ZRTCConferenceSubscribeOptions>& options,
                                      ZRTCSubscriptionSuccess onSuccess, ZRTCFailure onFailure);
    void subscribeStreams(const std::vector<std::shared_ptr<ZRTCRemoteStream>>& streams,
                          const std::vector<ZRTCConferenceSubscribeOptions>& options,
                          ZRTCSubscriptionSuccess onSuccess, ZRTCFailure onFailure);
    // The same pairing rule as for subscribing, with a single publication handle for the whole
    // list.
    void publishStreams(const std::vector<std::shared_ptr<ZRTCLocalStream>>& streams,
                        const std::vector<ZRTCPublishOptions>& options, ZRTCPublicationSuccess onSuccess,
                        ZRTCFailure onFailure);
    // The answer is optional text, not a handle; onSuccess can be given no value and has to test
    // before reading it.
    void updateSubscribeInfoWithSessionId(const std::string& sessionId, const std::string& streamId,
                                          ZRTCSize resolution, ZRTCTextSuccess onSuccess,
                                          ZRTCFailure onFailure);
    // Grows a session named by its id. ZRTCSuccess carries no argument, so the caller goes on
    // using the handle it already has.
    void addPublishStreamWithSessionId(const std::string& sessionId,
                                       const std::vector<std::shared_ptr<ZRTCLocalStream>>& streams,
                                       const std::vector<ZRTCPublishOptions>& options, ZRTCSuccess onSuccess,
                                       ZRTCFailure onFailure);
    // Removal goes by stream id, whereas adding needs the stream objects and their options; a
    // caller that wants to remove streams later has to remember their ids.
    void removePublishStreamWithSessionId(const std::string& sessionId,
                                          const std::vector<std::string>& streamIds, ZRTCSuccess onSuccess,
                                          ZRTCFailure onFailure);
    void addSubscribeStreamWithSessionId(const std::string& sessionId,
                                         const std::vector<std::shared_ptr<ZRTCRemoteStream>>& streams,
                                         const std::vector<ZRTCConferenceSubscribeOptions>& options,
                                         ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void removeSubscribeStreamWithSessionId(const std::string& sessionId,
                                            const std::vector<std::string>& streamIds, ZRTCSuccess onSuccess,
                                            ZRTCFailure onFailure);

    // Commands, messages and resources.
    void send(const std::string& message, bool useByte, ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    // Told apart from the overload above by the number of arguments. Always pass useByte here:
    // with four arguments, a string literal meant for "to" converts to bool and selects the other
    // overload.
    void send(const std::string& message, const std::string& to, bool useByte, ZRTCSuccess onSuccess,
              ZRTCFailure onFailure);
    void sendFreeLayout(const std::string& layout, ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void getFreeLayouts(const std::string& version, ZRTCTextSuccess onSuccess, ZRTCFailure onFailure);
    void getBlackboardSnap(const std::string& snapId, const std::string& layoutId, ZRTCTextSuccess onSuccess,
                           ZRTCFailure onFailure);
    // Takes JSON that is already text, as record, unrecord and sendCommonCommand do. The commands
    // with an info parameter take an optional Json::Value instead.
    void liveControl(const std::string& json, ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void updateParticipant(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                           ZRTCFailure onFailure);
    void getConferenceInfoWithParticipantId(const std::string& participantId, ZRTCInfoSuccess onSuccess,
                                            ZRTCFailure onFailure);
    void dropPartitipant(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                         ZRTCFailure onFailure);
    void updateConference(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                          ZRTCFailure onFailure);
    void streamControl(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    void participantControl(const std::optional<Json::Value>& info, ZRTCSuccess onSuccess,
                            ZRTCFailure onFailure);
    void record(const std::string& json, ZRTCTextSuccess onSuccess, ZRTCFailure onFailure);
    void unrecord(const std::string& json, ZRTCSuccess onSuccess, ZRTCFailure onFailure);
    // The map reaches onSuccess by const reference; copy whatever has to last longer than the
    // callback.
    void syncResources(const std::string& category, ZRTCResourcesSuccess onSuccess, ZRTCFailure onFailure);
    // The optional strings keep "not given" apart from "given but empty", so do not replace a
    // missing value with an empty string on the way in.
    void assignResource(const std::optional<std::string>& category, const std::optional<std::string>& no,
                        const std::optional<std::string>& userId,
                        const std::optional<std::string>& deviceType, ZRTCTextSuccess onSuccess,
                        ZRTCFailure onFailure);
    void exchangeResource(const std::optional<std::string>& category, const std::optional<std::string>& no,
                          const std::optional<std::string>& userId,
                          const std::optional<std::string>& deviceType, ZRTCTextSuccess onSuccess,
                          ZRTCFailure onFailure);
    // Names no user or device, unlike assigning and exchanging; autoAssign travels with the
    // request instead.
    void releaseResource(const std::optional<std::string>& category, const std::optional<std::string>& no,
                         bool autoAssign, ZRTCTextSuccess onSuccess, ZRTCFailure onFailure);
    // Reports failures even after this client is gone.
    void sendCommonCommand(const std::string& name, const std::string& json, ZRTCTextSuccess onSuccess,
                           ZRTCFailure onFailure);

    // Consumes the exception, which is passed by unique_ptr, so the caller has nothing left to
    // read afterwards. The block is only borrowed by reference.
    void triggerOnFailure(const ZRTCFailure& onFailure, std::unique_ptr<base::Exception> exception) const;
    // Pretty JSON of an object or array; none for anything else.
    static std::optional<std::string> jsonStrConvertByObject(const std::optional<Json::Value>& object);
    // The compact body of a "resource" command, keys sorted, one line feed at the end.
    static std::string resourceCommandBody(const std::string& category, const Json::Value& item);

    // Hands out shared ownership: whoever keeps the result keeps the core alive, even after this
    // client is destroyed.
    std::shared_ptr<NativeConferenceClient> nativeConferenceClient() const { return native_; }

private:
    // Private, so objects come only from the two static factories and std::make_shared cannot be
    // used from outside. A client on the stack would break shared_from_this, which throws
    // std::bad_weak_ptr without a shared owner.
    explicit ZRTCConferenceClient(std::shared_ptr<NativeConferenceClient> native);
    // The failure callback of the call pattern: dropped once this client is gone.
    NativeConferenceClient::Failure failureCallback(ZRTCFailure onFailure) const;
    // Unregisters and deletes the current bridge, after the notification when called from one.
    void disposeObserver();
    // Takes item by value, so it can be completed without touching the caller's copy. category is
    // still optional here, but resourceCommandBody wants a plain string, so a missing one has to
    // be settled before a body can be built.
    void sendResource(Json::Value item, const std::optional<std::string>& category, ZRTCTextSuccess onSuccess,
                      ZRTCFailure onFailure);

    using ObserverBridge = std::unique_ptr<ConferenceClientObserverObjcImpl,
                                           std::function<void(ConferenceClientObserverObjcImpl*)>>;
    // Declared before the bridges on purpose: members are destroyed in reverse order, so this
    // reference to the core is still held while observer_ and speech_observer_ are destroyed.
    std::shared_ptr<NativeConferenceClient> native_;
    // The std::function deleter lets destruction do more than delete, such as unregistering first.
    // Calling release() bypasses it, and whoever does so takes over both duties.
    ObserverBridge observer_;
    // Shared, unlike observer_, so another holder can keep it alive beyond this client.
    std::shared_ptr<SpeechExcitationInfoObserverObjcImpl> speech_observer_;
    // Weak, so a delegate that owns the client does not form a cycle that would keep both alive.
    std::weak_ptr<ZRTCConferenceClientDelegate> delegate_;
    std::mutex delegate_mutex_;  // a swap deferred out of a notification runs on the release queue
};

}  // namespace zuv::rtc::api
