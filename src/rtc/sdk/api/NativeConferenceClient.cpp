/*
 * Adapts the conference client core to the NativeConferenceClient port, so that the object-level
 * interface depends on the port's callback types and not on the core's. Create builds a core from
 * the configuration and wraps it; from then on each request goes straight to that core, with its
 * callbacks moved along. The port holds no request state, so ordering, queueing and results are
 * the core's affair. What it does add is adaptation: single streams become lists, missing options
 * become default ones, and success callbacks are reshaped where the two sides' signatures differ.
 */
#include "NativeConferenceClient.h"

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::api {

namespace {

// The conference client core of this process behind the interface's port.
class ConferenceClientPort : public NativeConferenceClient {
public:
    // The core must not be null: the forwarding methods dereference it without a check.
    explicit ConferenceClientPort(std::shared_ptr<conference::ConferenceClient> core) : core_(std::move(core))
    {
    }

    void AddObserver(conference::ConferenceClientObserver& observer) override
    {
        // The observer travels by reference and the port keeps no record of it, so ownership stays
        // with the caller.
        core_->AddObserver(observer);
    }
    void RemoveObserver(conference::ConferenceClientObserver& observer) override
    {
        core_->RemoveObserver(observer);
    }
    void ClearEventQueueTask() override { core_->ClearEventQueueTask(); }

    void Join(const std::string& token, const std::string& participant, InfoDone onSuccess,
              Failure onFailure) override
    {
        // Callbacks are moved to spare a copy of whatever they captured. After this line the
        // parameters must not be used again, so any wrapping has to happen before or within the
        // call.
        core_->Join(token, participant, std::move(onSuccess), std::move(onFailure));
    }
    void Leave(Done onSuccess, Failure onFailure) override
    {
        core_->Leave(std::move(onSuccess), std::move(onFailure));
    }
    void CloseConference(Done onSuccess, Failure onFailure) override
    {
        // The core reports success with a text that this port's Done has no place for, so dropText
        // adapts the callback. Passing onSuccess directly would not compile, as a function without
        // parameters cannot stand in for one that is called with a string.
        core_->CloseConference(dropText(std::move(onSuccess)), std::move(onFailure));
    }

    void Publish(std::shared_ptr<base::LocalStream> stream, std::shared_ptr<base::PublishOptions> options,
                 PublicationDone onSuccess, Failure onFailure) override
    {
        // Wraps the single stream and its options into lists of one. Publish(s, null) reaches the
        // core as one stream, s, and one default PublishOptions, so the two lists keep the same
        // length. Given options are copied here, and later changes to the caller's object do not
        // affect this request.
        core_->Publish({std::move(stream)}, {options ? *options : base::PublishOptions{}},
                       std::move(onSuccess), std::move(onFailure));
    }
    void Publish(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                 const std::vector<base::PublishOptions>& options, PublicationDone onSuccess,
                 Failure onFailure) override
    {
        // Lists are handed on as given; default options are filled in by the single-stream
        // overload alone.
        core_->Publish(streams, options, std::move(onSuccess), std::move(onFailure));
    }
    void Subscribe(std::shared_ptr<base::RemoteStream> stream,
                   std::shared_ptr<base::SubscribeOptions> options, SubscriptionDone onSuccess,
                   Failure onFailure) override
    {
        // The same wrapping as in Publish, with default SubscribeOptions when the pointer is null.
        // Testing the pointer first matters, since dereferencing a null shared_ptr is undefined
        // behaviour.
        core_->Subscribe({std::move(stream)}, {options ? *options : base::SubscribeOptions{}},
                         std::move(onSuccess), std::move(onFailure));
    }
    void Subscribe(const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                   const std::vector<base::SubscribeOptions>& options, SubscriptionDone onSuccess,
                   Failure onFailure) override
    {
        core_->Subscribe(streams, options, std::move(onSuccess), std::move(onFailure));
    }
    void UpdateSubscribeInfo(const std::string& sessionId, const std::string& streamId, std::uint64_t width,
                             std::uint64_t height, TextDone onSuccess, Failure onFailure) override
    {
        core_->UpdateSubscribeInfo(sessionId, streamId, width, height, std::move(onSuccess),
                                   std::move(onFailure));
    }
    void AddPublishStream(const std::string& sessionId,
                          const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                          const std::vector<base::PublishOptions>& options, TextDone onSuccess,
                          Failure onFailure) override
    {
        // The session id is passed through with the lists; the port does not look up or remember
        // sessions.
        core_->AddPublishStream(sessionId, streams, options, std::move(onSuccess), std::move(onFailure));
    }
    void RemovePublishStream(const std::string& sessionId, const std::vector<std::string>& streamIds,
                             TextDone onSuccess, Failure onFailure) override
    {
        core_->RemovePublishStream(sessionId, streamIds, std::move(onSuccess), std::move(onFailure));
    }
    void AddSubscribeStream(const std::string& sessionId,
                            const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                            const std::vector<base::SubscribeOptions>& options, TextDone onSuccess,
                            Failure onFailure) override
    {
        core_->AddSubscribeStream(sessionId, streams, options, std::move(onSuccess), std::move(onFailure));
    }
    void RemoveSubscribeStream(const std::string& sessionId, const std::vector<std::string>& streamIds,
                               TextDone onSuccess, Failure onFailure) override
    {
        core_->RemoveSubscribeStream(sessionId, streamIds, std::move(onSuccess), std::move(onFailure));
    }

    void Send(const std::string& message, const std::optional<std::string>& receiver, bool /*useByte*/,
              Done onSuccess, Failure onFailure) override
    {
        // An absent receiver becomes an empty string, because the core takes a plain string. With
        // "p1" the core gets "p1"; with no value it gets "", just as if the caller had passed an
        // empty receiver.
        core_->Send(message, receiver.value_or(std::string()), std::move(onSuccess), std::move(onFailure));
    }
    void SendFreeLayout(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        core_->SendFreeLayout(json, std::move(onSuccess), std::move(onFailure));
    }
    void GetFreeLayouts(const std::string& version, TextDone onSuccess, Failure onFailure) override
    {
        core_->getFreeLayouts(version, std::move(onSuccess), std::move(onFailure));
    }
    void GetBlackboardSnap(const std::string& snapId, const std::string& layoutId, TextDone onSuccess,
                           Failure onFailure) override
    {
        core_->getBlackboardSnap(snapId, layoutId, std::move(onSuccess), std::move(onFailure));
    }
    void LiveControl(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        core_->LiveControl(json, std::move(onSuccess), std::move(onFailure));
    }
    void UpdateParticipant(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        // The json is not parsed or checked on the way. Just the success callback changes, losing
        // its text.
        core_->UpdateParticipant(json, dropText(std::move(onSuccess)), std::move(onFailure));
    }
    void GetConferenceInfo(const std::string&, InfoDone onSuccess, Failure onFailure) override
    {
        core_->GetConferenceInfo(std::move(onSuccess), std::move(onFailure));
    }
    void DropPartitipant(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        core_->DropPartitipant(json, dropText(std::move(onSuccess)), std::move(onFailure));
    }
    void UpdateConference(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        core_->UpdateConference(json, dropText(std::move(onSuccess)), std::move(onFailure));
    }
    void StreamControl(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        core_->StreamControl(json, std::move(onSuccess), std::move(onFailure));
    }
    void ParticipantControl(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        core_->ParticipantControl(json, dropText(std::move(onSuccess)), std::move(onFailure));
    }
    void Record(const std::string& json, TextDone onSuccess, Failure onFailure) override
    {
        // Unlike UnRecord below, the text of a successful Record reaches the caller, so dropText
        // must not be used here.
        core_->Record(json, std::move(onSuccess), std::move(onFailure));
    }
    void UnRecord(const std::string& json, Done onSuccess, Failure onFailure) override
    {
        core_->UnRecord(json, std::move(onSuccess), std::move(onFailure));
    }
    void SyncResources(const std::string& category, ResourcesDone onSuccess, Failure onFailure) override
    {
        // The core answers with its own ResourceMap while the port promises a std::map, so the
        // success callback is wrapped and converts the result when it arrives.
        core_->SyncResources(
            category,
            [onSuccess = std::move(onSuccess)](conference::ResourceMap resources) {
                // The wrapper itself is never empty, so the core cannot tell that the caller gave
                // no callback. Without this test, calling an empty std::function would throw
                // std::bad_function_call.
                if (!onSuccess) return;
                // Copies the keys and the shared pointers, not the records: both maps refer to the
                // same resource objects. The new map is a temporary that ends when the callback
                // returns.
                onSuccess(std::map<std::string, std::shared_ptr<NativeResourceRecord>>(resources.begin(),
                                                                                       resources.end()));
            },
            std::move(onFailure));
    }
    void SendCommonCommand(const std::string& name, const std::string& json, TextDone onSuccess,
                           Failure onFailure) override
    {
        core_->SendCommonCommand(name, json, std::move(onSuccess), std::move(onFailure));
    }

private:
    // Turns a callback without arguments into one that accepts the core's text and ignores it. It
    // is for the requests whose core callback carries a string that the port's signature leaves
    // out.
    static std::function<void(const std::string&)> dropText(Done onSuccess)
    {
        // The callback is moved into the closure because the answer may come after the request
        // method has returned and its parameters are gone.
        return [onSuccess = std::move(onSuccess)](const std::string&) {
            // An empty callback is allowed: the wrapper then does nothing on success.
            if (onSuccess) onSuccess();
        };
    }

    // Shared ownership keeps the core alive at least as long as this port.
    std::shared_ptr<conference::ConferenceClient> core_;
};

}  // namespace

// Each call creates a core of its own, so two ports made from one configuration do not share a
// client.
std::shared_ptr<NativeConferenceClient> NativeConferenceClient::Create(
    const conference::ConferenceClientConfiguration& config)
{
    return std::make_shared<ConferenceClientPort>(conference::ConferenceClient::Create(config));
}

}  // namespace zuv::rtc::api
