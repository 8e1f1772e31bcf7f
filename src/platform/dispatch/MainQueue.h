#pragma once

#include <functional>
#include <mutex>

namespace zuv::platform {

// Work for the Qt main thread (the application's main queue).
class MainQueue {
public:
    // Always queued onto the main event loop, even when called on the main thread.
    // False when no application object exists (the task is dropped).
    static bool post(std::function<void()> task);
    static bool isMainThread();
};

// Runs fn exactly once per flag, whichever thread gets there first.
template <typename Fn>
void dispatchOnce(std::once_flag& flag, Fn&& fn)
{
    std::call_once(flag, std::forward<Fn>(fn));
}

}  // namespace zuv::platform
