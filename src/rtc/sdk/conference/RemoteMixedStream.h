#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "rtc/sdk/base/Stream.h"

namespace zuv::rtc::conference {

class RemoteMixedStreamObserver {
public:
    virtual void OnEnded() {}
    virtual void OnUpdated() {}
    virtual void OnMute(base::TrackKind) {}
    virtual void OnUnmute(base::TrackKind) {}
    virtual void OnVideoLayoutChanged() = 0;
    virtual void OnActiveInputChanged(const std::string& stream_id) = 0;

protected:
    ~RemoteMixedStreamObserver() = default;
};

// The server's mix of the conference's streams, with the viewport it was mixed for. The observer
// list is locked while it is told: an observer changed from another thread (the object layer
// moves changes asked from inside a notification to a queue of its own) is not called once its
// removal has returned. An observer must not change the list from inside its own call.
class RemoteMixedStream : public base::RemoteStream {
public:
    RemoteMixedStream(std::string id, std::string origin, std::string viewport,
                      base::SubscriptionCapabilities capabilities, base::PublicationSettings settings);
    ~RemoteMixedStream() override;

    // Duplicates are kept: an observer added twice hears each notification twice.
    void AddObserver(RemoteMixedStreamObserver& observer);
    void RemoveObserver(RemoteMixedStreamObserver& observer);
    std::string Viewport() const { return viewport_; }
    void OnVideoLayoutChanged();
    void OnActiveInputChanged(const std::string& stream_id);

private:
    const std::string viewport_;
    std::mutex observers_mutex_;
    std::vector<RemoteMixedStreamObserver*> observers_;
};

}  // namespace zuv::rtc::conference
