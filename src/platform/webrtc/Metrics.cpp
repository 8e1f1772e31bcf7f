/*
 * Counts events in one map keyed by name and value, with a mutex held around each access.
 */
#include "Metrics.h"

#include <map>
#include <mutex>
#include <utility>

namespace zuv::webrtc::metrics {

namespace {
std::mutex g_mutex;
// Built on the first call; the reference may be used only under g_mutex.
std::map<std::pair<std::string, int>, int>& counts()
{
    static std::map<std::pair<std::string, int>, int> map;
    return map;
}
}  // namespace

void addEnumeration(const std::string& name, int value, int boundary)
{
    // With boundary 2, both -1 and 5 count under 2.
    if (value < 0 || value >= boundary) value = boundary;  // the overflow bucket
    std::lock_guard lock(g_mutex);
    ++counts()[{name, value}];
}

int enumerationCount(const std::string& name, int value)
{
    std::lock_guard lock(g_mutex);
    auto it = counts().find({name, value});
    return it == counts().end() ? 0 : it->second;
}

void resetForTest()
{
    std::lock_guard lock(g_mutex);
    counts().clear();
}

}  // namespace zuv::webrtc::metrics
