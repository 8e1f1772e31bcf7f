/*
 * Picks the kernel family by probing the processor on each request, then lets a process-wide
 * atomic override lower the answer but not raise it.
 */
#include "Aec3Common.h"

#include <atomic>

namespace zuv::aec3 {

namespace {
// Minus one means nothing is forced.
std::atomic<int> g_forced{-1};

Aec3Optimization Detected()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // __builtin_cpu_supports("avx2") checks the OS keeps the YMM state too (OSXSAVE/XGETBV).
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Aec3Optimization::kAvx2;
    if (__builtin_cpu_supports("sse2")) return Aec3Optimization::kSse2;
#endif
    return Aec3Optimization::kNone;
}
}  // namespace

Aec3Optimization DetectOptimization()
{
    const Aec3Optimization detected = Detected();
    const int forced = g_forced.load();
    if (forced < 0) return detected;
    const auto wanted = static_cast<Aec3Optimization>(forced);
    // This relies on the enumerators running from weakest to strongest: forcing kAvx2 where kSse2
    // was detected gives kSse2.
    return static_cast<int>(wanted) <= static_cast<int>(detected) ? wanted : detected;
}

void ForceOptimization(std::optional<Aec3Optimization> optimization)
{
    g_forced.store(optimization ? static_cast<int>(*optimization) : -1);
}

}  // namespace zuv::aec3
