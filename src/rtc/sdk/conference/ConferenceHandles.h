/*
 * Declares the handles through which an application controls one publish or one subscribe session,
 * together with the listener interfaces that report what happens to it. Both handles keep their
 * state in a shared HandleCore template: fixed ids, an ended flag, the observer list and a weak
 * link to the conference client. Requests need that client to be alive, while events arrive
 * through the ConferenceStreamUpdateObserver overrides and carry a stream id, a mute change or an
 * error text. The publication also implements an abstract interface; the subscription stands alone
 * and can in addition change its options.
 */
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConferenceHandleClient.h"

namespace zuv::rtc::conference {

// The empty bodies let a listener override just the events it cares about. Handles hold listeners
// by raw pointer, so a listener has to be removed before it is destroyed.
class PublicationObserver {
public:
    virtual void OnEnded() {}
    virtual void OnMute(const std::string& /*stream_id*/, base::TrackKind) {}
    virtual void OnUnmute(const std::string& /*stream_id*/, base::TrackKind) {}
    virtual void OnError(std::unique_ptr<base::Exception>) {}
    virtual ~PublicationObserver() = default;
};

class SubscriptionObserver {
public:
    virtual void OnEnded() {}
    virtual void OnMute(const std::string& /*stream_id*/, base::TrackKind) {}
    virtual void OnUnmute(const std::string& /*stream_id*/, base::TrackKind) {}
    virtual void OnError(std::unique_ptr<base::Exception>) {}
    virtual ~SubscriptionObserver() = default;
};

// The publication interface the object-level API wraps.
class Publication {
public:
    using Done = ConferenceHandleClient::Done;
    using Failed = ConferenceHandleClient::Failed;
    virtual void Mute(const std::string& stream_id, base::TrackKind kind, Done on_success,
                      Failed on_failure) = 0;
    virtual void Unmute(const std::string& stream_id, base::TrackKind kind, Done on_success,
                        Failed on_failure) = 0;
    virtual void GetConnectionStats(std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success,
                                    Failed on_failure) = 0;
    virtual void Stop() = 0;
    virtual void AddObserver(PublicationObserver& observer) = 0;
    virtual void RemoveObserver(PublicationObserver& observer) = 0;
    virtual ~Publication() = default;
};

namespace detail {

// What the two handles share: ids, the ended flag, the observers and the way back to the client.
// Observers are called with the observer mutex held.
template <typename Observer>
class HandleCore {
public:
    // Takes a shared pointer, but the member that keeps the client is weak, so holding a handle
    // does not prolong the client's life.
    HandleCore(std::shared_ptr<ConferenceHandleClient> client, std::string id, std::string stream_id,
               bool single_pc);

    bool Add(Observer& observer);
    void Remove(Observer& observer);
    void RemoveAll();
    // The callback runs under observer_mutex_, which is not recursive: code that locks it again
    // from inside the callback, on the same thread, would deadlock. Keep callbacks short, since
    // other users of the list wait for them.
    void ForEach(const std::function<void(Observer&)>& call);
    // Posts a failure onto the client's event queue; dropped without a callback or a queue.
    void PostFailure(ConferenceHandleClient::Failed on_failure, std::int32_t code,
                     const std::string& text) const;
    // The client while it lives and the handle has not ended.
    std::shared_ptr<ConferenceHandleClient> LiveClient() const;

    // The two ids and the flag below are const after construction, so they can be read from
    // different threads without a lock.
    const std::string id_;
    const std::string stream_id_;
    const bool single_pc_;
    // Atomic because it is read apart from observer_mutex_, for example when LiveClient decides
    // whether the handle may still be used.
    std::atomic<bool> ended_{false};
    // Must be locked into a shared pointer for each use; the result is null once the client is
    // gone.
    std::weak_ptr<ConferenceHandleClient> conference_client_;
    // A strong reference, unlike the client: the queue outlives the client if need be, so a
    // failure can still be posted when the client no longer exists.
    std::shared_ptr<zuv::platform::SerialQueue> event_queue_;

private:
    std::mutex observer_mutex_;
    // Not owned. Guarded by observer_mutex_.
    std::vector<Observer*> observers_;
};

}  // namespace detail

// A publish session of the conference, as its publisher sees it.
class ConferencePublication : public Publication, public ConferenceStreamUpdateObserver {
public:
    ConferencePublication(std::shared_ptr<ConferenceHandleClient> client, const std::string& id,
                          const std::string& stream_id, bool single_pc);
    ~ConferencePublication() override;

    void Mute(const std::string& stream_id, base::TrackKind kind, Done on_success,
              Failed on_failure) override;
    void Unmute(const std::string& stream_id, base::TrackKind kind, Done on_success,
                Failed on_failure) override;
    void GetConnectionStats(std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success,
                            Failed on_failure) override;
    // Not part of Publication, so it is reachable only through the concrete type.
    void GetStats(std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success,
                  Failed on_failure);
    void Stop() override;
    void AddObserver(PublicationObserver& observer) override;
    void RemoveObserver(PublicationObserver& observer) override;

    std::string Id() const override { return core_.id_; }
    void OnStreamMuteOrUnmute(const std::string& stream_id, base::TrackKind kind, bool muted) override;
    void OnStreamRemoved(const std::string& stream_id) override;
    void OnStreamError(const std::string& error) override;

private:
    detail::HandleCore<PublicationObserver> core_;
};

// A subscribe session of the conference. Always owned by a shared pointer.
class ConferenceSubscription : public ConferenceStreamUpdateObserver,
                               public std::enable_shared_from_this<ConferenceSubscription> {
public:
    using Done = ConferenceHandleClient::Done;
    using Failed = ConferenceHandleClient::Failed;

    // shared_from_this() does not work until construction has finished and a shared pointer owns
    // the object, so nothing in the constructor may depend on it.
    ConferenceSubscription(std::shared_ptr<ConferenceHandleClient> client, const std::string& id,
                           const std::string& stream_id, bool single_pc);
    virtual ~ConferenceSubscription();

    void Mute(const std::string& stream_id, base::TrackKind kind, Done on_success, Failed on_failure);
    void Unmute(const std::string& stream_id, base::TrackKind kind, Done on_success, Failed on_failure);
    void GetConnectionStats(std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success,
                            Failed on_failure);
    void GetStats(std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success,
                  Failed on_failure);
    void ApplyOptions(const SubscriptionUpdateOptions& options, Done on_success, Failed on_failure);
    void Stop();
    void AddObserver(SubscriptionObserver& observer);
    void RemoveObserver(SubscriptionObserver& observer);

    std::string Id() const override { return core_.id_; }
    void OnStreamMuteOrUnmute(const std::string& stream_id, base::TrackKind kind, bool muted) override;
    void OnStreamRemoved(const std::string& stream_id) override;
    void OnStreamError(const std::string& error) override;

private:
    void MuteOrUnmute(bool mute, const std::string& stream_id, base::TrackKind kind, Done on_success,
                      Failed on_failure);

    detail::HandleCore<SubscriptionObserver> core_;
};

}  // namespace zuv::rtc::conference
