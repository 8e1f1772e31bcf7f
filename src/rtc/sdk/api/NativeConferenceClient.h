/*
 * Defines the port through which the object-level interface drives the conference client core,
 * without tying callers to the class that implements it. Requests return nothing: each takes one
 * callback for success and one for failure, and the outcome is delivered through them. A success
 * callback carries no value, a text, or a shared handle to a conference object, depending on the
 * request. Create supplies the implementation that forwards to a real core, and another class can
 * take its place by overriding the same methods.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtc/sdk/base/Exception.h"
#include "rtc/sdk/base/Stream.h"
#include "rtc/sdk/base/StreamOptions.h"
#include "rtc/sdk/conference/ConferenceClient.h"
#include "rtc/sdk/conference/ConferenceHandles.h"
#include "rtc/sdk/conference/ConferenceInfo.h"

namespace zuv::rtc::api {

// One shared resource of the conference as the server lists it.
using NativeResourceRecord = conference::ConferenceResource;

// The conference client core as the object-level interface drives it. Every callback runs on
// the core's event queue; observers are called there too, possibly with the core's observer
// mutex held, so an observer never adds or removes observers from inside a notification.
class NativeConferenceClient {
public:
    using Failure = std::function<void(std::unique_ptr<base::Exception>)>;
    using Done = std::function<void()>;
    using TextDone = std::function<void(const std::string&)>;
    using InfoDone = std::function<void(std::shared_ptr<conference::ConferenceInfo>)>;
    using PublicationDone = std::function<void(std::shared_ptr<conference::ConferencePublication>)>;
    using SubscriptionDone = std::function<void(std::shared_ptr<conference::ConferenceSubscription>)>;
    using ResourcesDone =
        std::function<void(const std::map<std::string, std::shared_ptr<NativeResourceRecord>>&)>;

    // Virtual so that an implementation is destroyed correctly even when it is deleted through
    // this base.
    virtual ~NativeConferenceClient() = default;

    // Over the conference client of this process.
    static std::shared_ptr<NativeConferenceClient> Create(
        const conference::ConferenceClientConfiguration& config);

    // Takes a reference, so null cannot be passed and no ownership moves; removal needs the same
    // object, not an equal one.
    virtual void AddObserver(conference::ConferenceClientObserver& observer) = 0;
    virtual void RemoveObserver(conference::ConferenceClientObserver& observer) = 0;
    virtual void ClearEventQueueTask() = 0;

    // Success delivers a shared ConferenceInfo, which the receiver may keep after the callback
    // returns. Failure receives a unique_ptr, so the handler owns the exception and must move it
    // to keep it.
    virtual void Join(const std::string& token, const std::string& participant, InfoDone onSuccess,
                      Failure onFailure) = 0;
    virtual void Leave(Done onSuccess, Failure onFailure) = 0;
    // Reports success without a value, although the core supplies a text; the implementation drops
    // it.
    virtual void CloseConference(Done onSuccess, Failure onFailure) = 0;

    // Null options: the default publish or subscribe options.
    virtual void Publish(std::shared_ptr<base::LocalStream> stream,
                         std::shared_ptr<base::PublishOptions> options, PublicationDone onSuccess,
                         Failure onFailure) = 0;
    // Takes options by value in a list, so there is no null entry to stand for the defaults: a
    // caller who wants them puts in a default-constructed PublishOptions.
    virtual void Publish(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                         const std::vector<base::PublishOptions>& options, PublicationDone onSuccess,
                         Failure onFailure) = 0;
    virtual void Subscribe(std::shared_ptr<base::RemoteStream> stream,
                           std::shared_ptr<base::SubscribeOptions> options, SubscriptionDone onSuccess,
                           Failure onFailure) = 0;
    // The list form of Subscribe, with the same rule for options as the list form of Publish.
    virtual void Subscribe(const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                           const std::vector<base::SubscribeOptions>& options, SubscriptionDone onSuccess,
                           Failure onFailure) = 0;
    // Both sizes are unsigned. A negative value converts without an error to a huge one, for
    // example -1 to 18446744073709551615, so callers have to check signed sizes beforehand.
    virtual void UpdateSubscribeInfo(const std::string& sessionId, const std::string& streamId,
                                     std::uint64_t width, std::uint64_t height, TextDone onSuccess,
                                     Failure onFailure) = 0;
    // Works on a session named by its id, whereas Publish takes no session id. Success brings a
    // text instead of a publication handle.
    virtual void AddPublishStream(const std::string& sessionId,
                                  const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                                  const std::vector<base::PublishOptions>& options, TextDone onSuccess,
                                  Failure onFailure) = 0;
    // Streams are named by id here, not by object, so the caller needs to have kept the ids.
    virtual void RemovePublishStream(const std::string& sessionId, const std::vector<std::string>& streamIds,
                                     TextDone onSuccess, Failure onFailure) = 0;
    virtual void AddSubscribeStream(const std::string& sessionId,
                                    const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                                    const std::vector<base::SubscribeOptions>& options, TextDone onSuccess,
                                    Failure onFailure) = 0;
    // The counterpart for subscriptions, again by session id and stream ids.
    virtual void RemoveSubscribeStream(const std::string& sessionId,
                                       const std::vector<std::string>& streamIds, TextDone onSuccess,
                                       Failure onFailure) = 0;

    // No receiver: to everyone.
    virtual void Send(const std::string& message, const std::optional<std::string>& receiver, bool useByte,
                      Done onSuccess, Failure onFailure) = 0;
    // The json is handed on as text. The implementation does not validate it, so a malformed
    // document is not caught at this level.
    virtual void SendFreeLayout(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    virtual void GetFreeLayouts(const std::string& version, TextDone onSuccess, Failure onFailure) = 0;
    virtual void GetBlackboardSnap(const std::string& snapId, const std::string& layoutId, TextDone onSuccess,
                                   Failure onFailure) = 0;
    virtual void LiveControl(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    virtual void UpdateParticipant(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    // Delivers the same kind of ConferenceInfo handle as Join, so one handler type serves both.
    virtual void GetConferenceInfo(const std::string& participantId, InfoDone onSuccess,
                                   Failure onFailure) = 0;
    virtual void DropPartitipant(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    virtual void UpdateConference(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    virtual void StreamControl(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    virtual void ParticipantControl(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    // Success carries a text, while UnRecord reports bare completion; the two callbacks are
    // therefore not interchangeable.
    virtual void Record(const std::string& json, TextDone onSuccess, Failure onFailure) = 0;
    virtual void UnRecord(const std::string& json, Done onSuccess, Failure onFailure) = 0;
    // The map is passed by const reference and lasts only for the callback. A receiver that needs
    // it later copies the map, or just the shared pointers it wants, which keep their records
    // alive.
    virtual void SyncResources(const std::string& category, ResourcesDone onSuccess, Failure onFailure) = 0;
    // A generic request: the command name and its json travel as two separate strings, and the
    // answer comes back as text for the caller to interpret.
    virtual void SendCommonCommand(const std::string& name, const std::string& json, TextDone onSuccess,
                                   Failure onFailure) = 0;
};

}  // namespace zuv::rtc::api
