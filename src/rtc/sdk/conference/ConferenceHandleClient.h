/*
 * Connects conference stream handles to the client that carries out their requests, through two
 * abstract interfaces that point in opposite directions. Requests go from a handle to the client
 * with a pair of callbacks, while stream events come back through the observer interface. A handle
 * registers itself on construction and deregisters on destruction, so the client must cope with
 * observers coming and going while it runs.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/StatsReport.h"
#include "rtc/sdk/base/CommonTypes.h"
#include "rtc/sdk/base/ConnectionStats.h"
#include "rtc/sdk/base/Exception.h"

namespace zuv::rtc::conference {

// How the conference client reaches every live publication and subscription handle.
class ConferenceStreamUpdateObserver {
public:
    virtual void OnStreamMuteOrUnmute(const std::string& stream_id, base::TrackKind kind, bool muted) = 0;
    virtual void OnStreamRemoved(const std::string& stream_id) = 0;
    // Carries no stream id, so a receiver can't tell which stream failed; both handles pass it on
    // to all their observers.
    virtual void OnStreamError(const std::string& error) = 0;
    virtual std::string Id() const = 0;

protected:
    // Protected and non-virtual, so nobody can delete a handle through this interface: the client
    // borrows observers and doesn't own them.
    ~ConferenceStreamUpdateObserver() = default;
};

// The video parameters a subscriber may change on a running subscription.
struct SubscriptionUpdateOptions {
    struct Video {
        base::Resolution resolution;
        // The numbers start at 0, so a caller that sets only one of them sends 0 for the rest, not
        // an indeterminate value.
        double frame_rate = 0;
        std::uint64_t keyframe_interval = 0;
        double bitrate_multiplier = 0;
    } video;
};

// What a publication or subscription handle asks of its conference client; the conference
// client implements it and answers through the callbacks.
class ConferenceHandleClient {
public:
    using Done = std::function<void()>;
    using Failed = std::function<void(std::unique_ptr<base::Exception>)>;

    virtual ~ConferenceHandleClient() = default;
    virtual void Mute(const std::string& session_id, const std::string& stream_id, base::TrackKind kind,
                      Done on_success, Failed on_failure) = 0;
    virtual void Unmute(const std::string& session_id, const std::string& stream_id, base::TrackKind kind,
                        Done on_success, Failed on_failure) = 0;
    virtual void GetConnectionStats(const std::string& session_id,
                                    std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success,
                                    Failed on_failure) = 0;
    virtual void GetStats(const std::string& session_id,
                          std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success,
                          Failed on_failure) = 0;
    virtual void UpdateSubscription(const std::string& subscription_id, const std::string& stream_id,
                                    const SubscriptionUpdateOptions& options, Done on_success,
                                    Failed on_failure) = 0;
    // Stop() on a handle passes null for both callbacks, so an implementation must test them
    // before calling.
    virtual void UnPublish(const std::string& publication_id, Done on_success, Failed on_failure) = 0;
    virtual void UnSubscribe(const std::string& subscription_id, Done on_success, Failed on_failure) = 0;
    virtual void AddStreamUpdateObserver(ConferenceStreamUpdateObserver& observer) = 0;
    virtual void RemoveStreamUpdateObserver(ConferenceStreamUpdateObserver& observer) = 0;
    // Handles read this once, at construction, and post their own failures to it.
    virtual std::shared_ptr<zuv::platform::SerialQueue> EventQueue() const = 0;
};

}  // namespace zuv::rtc::conference
