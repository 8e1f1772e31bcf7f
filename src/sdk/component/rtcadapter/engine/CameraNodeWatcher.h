#pragma once

// Follows camera nodes ("video…") that come and go in a device folder (/dev in the application)
// through inotify, on a thread of its own. Each batch of changes is handed over once, with the
// node names it named.

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zuv::rtc::native {

class CameraNodeWatcher {
public:
    using Changed = std::function<void(const std::vector<std::string>& nodes)>;

    CameraNodeWatcher() = default;
    ~CameraNodeWatcher();
    CameraNodeWatcher(const CameraNodeWatcher&) = delete;
    CameraNodeWatcher& operator=(const CameraNodeWatcher&) = delete;

    // False when the folder cannot be followed (nothing runs then).
    bool start(const std::string& folder, Changed changed);
    // Returns once the thread has gone; no call of `changed` follows.
    void stop();

private:
    void run(Changed changed);

    int m_inotify = -1;
    int m_wake = -1;
    std::thread m_thread;
};

}  // namespace zuv::rtc::native
