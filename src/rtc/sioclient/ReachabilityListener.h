#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/dispatch/SerialQueue.h"

namespace sio {

// Reachability of the internet connection as the system reports it. Change notifications
// may come from any thread; isReachable can be asked at any time.
class ReachabilityMonitor {
public:
    virtual ~ReachabilityMonitor() = default;
    virtual bool start(std::function<void()> changed) = 0;
    virtual void stop() = 0;
    virtual bool isReachable() = 0;
};

// rtnetlink: link and route changes; reachable = a default route through an up,
// non-loopback interface that has its carrier.
std::unique_ptr<ReachabilityMonitor> makeNetlinkReachabilityMonitor();
// Whether a link with these interface flags (IFF_*) can carry a default route's traffic.
bool linkCarriesTraffic(unsigned flags);
// The netlink monitor's reading loop: `changed` for each message and for lost ones; returns when
// `wake` is signalled or the socket fails.
void watchNetlinkChanges(int fd, int wake, const std::function<void()>& changed);

// Tells the socket.io engines that the network went from reachable to unreachable, so they
// close their link at once instead of waiting for the ping time-out. Each engine has a slot
// of its own; monitoring runs while any slot is filled. Callbacks run on a background queue.
class ReachabilityListener {
public:
    using Block = std::function<void()>;

    static ReachabilityListener& sharedInstance();
    // Tests: the shared instance watches this monitor instead; call before any engine connects.
    void replaceMonitorForTesting(std::unique_ptr<ReachabilityMonitor> monitor);
    explicit ReachabilityListener(std::unique_ptr<ReachabilityMonitor> monitor);
    ~ReachabilityListener();

    // Starts the change notifications (if not running) and re-reads the current reachability.
    void startMonitor();
    // An empty block empties the owner's slot; the last emptied slot stops the monitor.
    void setUnreachableBlock(const void* owner, Block block);
    bool hasUnreachableBlock(const void* owner) const;
    bool reachable() const;

    // The monitor's change notification: the work runs on the background queue.
    void reachabilityChanged();
    // Tests: waits until queued change handling has run.
    void waitIdle();

private:
    void handleChange();

    std::unique_ptr<ReachabilityMonitor> m_monitor;
    mutable std::mutex m_mutex;
    // Held over each start and stop of the monitor, which two engines' threads may ask for at once.
    // Never taken by the monitor's callback, so a stop may wait for that callback to end.
    std::mutex m_monitorMutex;
    bool m_reachable = false;
    bool m_monitoring = false;
    std::map<const void*, Block> m_blocks;
    zuv::platform::SerialQueue m_background{"reachability"};
};

}  // namespace sio
