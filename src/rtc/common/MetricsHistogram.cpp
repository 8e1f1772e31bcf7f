/*
 * Counts samples per histogram name in one mutex-guarded registry, created on first use. Both
 * recording functions clamp the sample and then share one insertion path; the queries work on a
 * copy of the counts, so they hold no lock while summing or searching.
 */
#include "MetricsHistogram.h"

#include <algorithm>
#include <mutex>

namespace zuv::rtc::metrics {
namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::map<int, int>, std::less<>> samples;
};
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}
void Add(std::string_view name, int sample)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // The transparent comparator lets a string_view be looked up directly; a string is built only
    // for a new name.
    auto it = registry.samples.find(name);
    if (it == registry.samples.end())
        it = registry.samples.emplace(std::string(name), std::map<int, int>{}).first;
    ++it->second[sample];
}
}  // namespace

void HistogramCountsLinear(std::string_view name, int sample, int min, int max, int /*buckets*/)
{
    Add(name, std::clamp(sample, min, max));
}

void HistogramEnumeration(std::string_view name, int sample, int boundary)
{
    // The inner max keeps the upper bound from falling below 0, which clamp forbids. With boundary
    // 4, sample 9 is counted as 3.
    Add(name, std::clamp(sample, 0, std::max(0, boundary - 1)));
}

std::map<int, int> Samples(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.samples.find(name);
    return it == registry.samples.end() ? std::map<int, int>{} : it->second;
}

int NumSamples(std::string_view name)
{
    int total = 0;
    for (const auto& [value, count] : Samples(name)) total += count;
    return total;
}

int NumEvents(std::string_view name, int sample)
{
    const auto samples = Samples(name);
    const auto it = samples.find(sample);
    return it == samples.end() ? 0 : it->second;
}

void Reset()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.samples.clear();
}

}  // namespace zuv::rtc::metrics
