#include "Aec3Common.h"

namespace zuv::aec3 {

Aec3Optimization DetectOptimization() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // __builtin_cpu_supports("avx2") checks the OS keeps the YMM state too (OSXSAVE/XGETBV).
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Aec3Optimization::kAvx2;
    if (__builtin_cpu_supports("sse2")) return Aec3Optimization::kSse2;
#endif
    return Aec3Optimization::kNone;
}

}  // namespace zuv::aec3
