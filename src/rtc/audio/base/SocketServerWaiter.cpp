/*
 * Puts a queue's idle wait into a socket server that each waiter owns, and counts waiters from
 * constructor to destructor.
 */
#include "SocketServerWaiter.h"

#include <atomic>

namespace zuv::rtc {

namespace {
// Atomic, so that waiters may be made and destroyed on different threads at once.
std::atomic<int> g_live{0};
}

SocketServerWaiter::SocketServerWaiter()
{
    ++g_live;
}

SocketServerWaiter::~SocketServerWaiter()
{
    --g_live;
}

bool SocketServerWaiter::wait(int timeoutMs)
{
    if (!m_server.can_wake_up()) return false;
    return m_server.Wait(timeoutMs, true);
}

void SocketServerWaiter::wake()
{
    m_server.WakeUp();
}

int SocketServerWaiter::liveCount()
{
    return g_live.load();
}

std::unique_ptr<zuv::platform::QueueWaiter> makeSocketServerWaiter()
{
    return std::make_unique<SocketServerWaiter>();
}

}  // namespace zuv::rtc
