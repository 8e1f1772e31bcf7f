#pragma once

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
// list has no lock of its own: notifications and changes come from the conference client's queue.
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
    std::vector<RemoteMixedStreamObserver*> observers_;
};

}  // namespace zuv::rtc::conference
