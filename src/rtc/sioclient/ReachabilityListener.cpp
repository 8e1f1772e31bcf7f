/*
 * Turns change notifications into one call per engine when the network is lost. The monitor's
 * thread only posts to the background queue, where handleChange asks for the current state,
 * compares it with m_reachable and runs the blocks. Where both mutexes are needed, m_monitorMutex
 * is taken before m_mutex.
 */
#include "ReachabilityListener.h"

#include <vector>

#include "platform/webrtc/WebRtcLog.h"

namespace sio {

ReachabilityListener& ReachabilityListener::sharedInstance()
{
    static ReachabilityListener* instance = new ReachabilityListener(makeNetlinkReachabilityMonitor());
    return *instance;  // lives until the process ends, like the engines that use it
}

ReachabilityListener::ReachabilityListener(std::unique_ptr<ReachabilityMonitor> monitor)
    : m_monitor(std::move(monitor))
{
}

ReachabilityListener::~ReachabilityListener()
{
    // The queue goes first because handleChange uses the monitor.
    m_background.shutdown();
    if (m_monitor) m_monitor->stop();
}

void ReachabilityListener::replaceMonitorForTesting(std::unique_ptr<ReachabilityMonitor> monitor)
{
    std::lock_guard monitorLock(m_monitorMutex);
    if (m_monitor) m_monitor->stop();
    std::lock_guard lock(m_mutex);
    m_monitor = std::move(monitor);
    m_monitoring = false;
}

void ReachabilityListener::startMonitor()
{
    std::lock_guard monitorLock(m_monitorMutex);
    if (!m_monitor) return;
    bool startNow = false;
    {
        std::lock_guard lock(m_mutex);
        startNow = !m_monitoring;
        // Set before the start is tried and kept if it fails; the reachability below is read in
        // either case.
        m_monitoring = true;
    }
    if (startNow && !m_monitor->start([this] { reachabilityChanged(); })) {
        ZUV_RTC_LOG(Warning, "ReachabilityListener: network change notifications are not available");
    }
    const bool now = m_monitor->isReachable();
    std::lock_guard lock(m_mutex);
    m_reachable = now;
}

void ReachabilityListener::setUnreachableBlock(const void* owner, Block block)
{
    std::lock_guard monitorLock(m_monitorMutex);
    bool stopNow = false;
    {
        std::lock_guard lock(m_mutex);
        if (block) {
            m_blocks[owner] = std::move(block);
        } else {
            m_blocks.erase(owner);
            stopNow = m_blocks.empty() && m_monitoring;
            if (stopNow) m_monitoring = false;
        }
    }
    // Called after m_mutex is released, so readers of the state do not wait while the monitor's
    // thread is joined.
    if (stopNow && m_monitor) m_monitor->stop();
}

bool ReachabilityListener::hasUnreachableBlock(const void* owner) const
{
    std::lock_guard lock(m_mutex);
    return m_blocks.count(owner) != 0;
}

bool ReachabilityListener::reachable() const
{
    std::lock_guard lock(m_mutex);
    return m_reachable;
}

void ReachabilityListener::reachabilityChanged()
{
    // Posting also lets a block stop the monitor: the block runs on the queue, not on the thread
    // being joined.
    m_background.post([this] { handleChange(); });
}

void ReachabilityListener::waitIdle()
{
    m_background.postSync([] {});
}

void ReachabilityListener::handleChange()
{
    const bool now = m_monitor && m_monitor->isReachable();
    std::vector<Block> toCall;
    {
        std::lock_guard lock(m_mutex);
        ZUV_RTC_LOG(Info, "reachability changed from:" << (m_reachable ? 1 : 0) << " to:" << (now ? 1 : 0));
        // Only the step from reachable to unreachable calls the blocks; a repeated loss or a
        // recovery just updates m_reachable.
        if (m_reachable && !now)
            for (const auto& [owner, block] : m_blocks) toCall.push_back(block);
        m_reachable = now;
    }
    for (auto& block : toCall) block();  // outside the lock: a block empties its own slot
}

}  // namespace sio
