#pragma once

#include <memory>

#include "platform/dispatch/QueueWaiter.h"
#include "rtc/audio/base/PhysicalSocketServer.h"

namespace zuv::rtc {

// A socket server of its own for a serial queue: the idle queue waits in the server (its
// sockets served on the queue's thread) and a post wakes it through the server's pipe.
class SocketServerWaiter final : public zuv::platform::QueueWaiter {
public:
    SocketServerWaiter();
    ~SocketServerWaiter() override;

    // False at once when the server has no wake-up pipe: a post could never end the wait.
    bool wait(int timeoutMs) override;
    void wake() override;

    // Servers of queues alive in the process.
    static int liveCount();

private:
    PhysicalSocketServer m_server;
};

// For queue makers: a new waiter with a new server.
std::unique_ptr<zuv::platform::QueueWaiter> makeSocketServerWaiter();

}  // namespace zuv::rtc
