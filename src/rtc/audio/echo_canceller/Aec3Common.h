#pragma once

// Sizes and small helpers shared by every part of the echo canceller.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zuv::aec3 {

constexpr size_t kBlockSize = 64;  // samples per band, 4 ms at 16 kHz
constexpr size_t kBlockSizeLog2 = 6;
constexpr size_t kFftLengthBy2Log2 = 6;
constexpr int kNumBlocksPerSecond = 250;
constexpr size_t kSubFrameLength = 80;
constexpr size_t kFrameLength = 160;  // one band of a 10 ms frame
constexpr size_t kFftLength = 128;
constexpr size_t kFftLengthBy2 = 64;
constexpr size_t kFftLengthBy2Plus1 = 65;
constexpr size_t kMaxNumBands = 3;
constexpr int kBlockSizeMs = 4;
constexpr size_t kMatchedFilterWindowSizeSubBlocks = 32;
constexpr size_t kMatchedFilterAlignmentShiftSizeSubBlocks = kMatchedFilterWindowSizeSubBlocks * 3 / 4;

constexpr size_t NumBandsForRate(int sample_rate_hz)
{
    return static_cast<size_t>(sample_rate_hz / 16000);
}
constexpr size_t GetTimeDomainLength(size_t filter_length_blocks)
{
    return filter_length_blocks * kFftLengthBy2;
}
constexpr bool ValidFullBandRate(int sample_rate_hz)
{
    return sample_rate_hz == 16000 || sample_rate_hz == 32000 || sample_rate_hz == 48000;
}

// Kernel family; chosen once per object from the processor's features.
enum class Aec3Optimization { kNone, kSse2, kAvx2 };

// The best family this processor and operating system support, or the forced one.
Aec3Optimization DetectOptimization();
// Forces the family objects built from now on choose (benchmarks and tests compare them); a
// family the processor lacks falls back to the detected one.
void ForceOptimization(std::optional<Aec3Optimization> optimization);

// log2(x) within about +-0.058, for positive x: the float's bits read as a fixed-point log.
inline float FastApproxLog2f(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    return static_cast<float>(bits) * 1.1920929e-7f - 126.942695f;
}

inline float Log2TodB(float in_log2)
{
    return 3.010299956639812f * in_log2;
}

}  // namespace zuv::aec3
