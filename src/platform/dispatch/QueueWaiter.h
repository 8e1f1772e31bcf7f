#pragma once

namespace zuv::platform {

// What an idle serial queue may block on instead of its condition variable, so something
// else (a socket server) runs on the queue's thread while it waits. Owned by the queue.
class QueueWaiter {
public:
    virtual ~QueueWaiter() = default;
    // On the queue's thread: blocks up to timeoutMs (-1: no limit) or until wake().
    // A wake() that came before the call makes it return at once. False when this waiter
    // cannot wait (or cannot be woken); the queue then never asks it again.
    virtual bool wait(int timeoutMs) = 0;
    // Any thread.
    virtual void wake() = 0;
};

}  // namespace zuv::platform
