/*
 * Holds the dump directory under a mutex and the on/off switch in an atomic, so threads may set
 * and read both. The two are independent: setting a directory doesn't start a dump.
 */
#include "ApmDataDumper.h"

#include <atomic>
#include <mutex>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::audio {

namespace {
std::mutex g_mutex;
std::string g_dir;
std::atomic<bool> g_active{false};
}  // namespace

bool ApmDataDumper::SetOutputDirectory(const std::string& dir)
{
    // 1023 characters pass; at 1024 the previous directory stays in force.
    if (dir.size() >= kMaxDirectory) {
        ZUV_RTC_LOG(Error, "SetOutputDirectory: dump directory refused, " << dir.size() << " characters");
        return false;
    }
    std::lock_guard lock(g_mutex);
    g_dir = dir;
    return true;
}

std::string ApmDataDumper::OutputDirectory()
{
    std::lock_guard lock(g_mutex);
    return g_dir;
}

void ApmDataDumper::SetActivated(bool activated)
{
    g_active = activated;
}

bool ApmDataDumper::IsActivated()
{
    return g_active;
}

}  // namespace zuv::rtc::audio
