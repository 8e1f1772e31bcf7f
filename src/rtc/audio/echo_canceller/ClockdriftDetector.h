#pragma once

// Watches the refined delay estimates for a steady one-step-per-change drift.

#include <array>
#include <cstdint>

namespace zuv::aec3 {

class ClockdriftDetector {
public:
    enum class Level { kNone = 0, kProbable = 1, kVerified = 2 };

    void Update(int delay_estimate);
    Level ClockdriftLevel() const { return level_; }

private:
    std::array<int, 3> delay_history_{};  // newest first
    Level level_ = Level::kNone;
    uint64_t stability_counter_ = 0;
};

}  // namespace zuv::aec3
