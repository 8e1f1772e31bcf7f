/*
 * Keeps the previous inputs in a flat ring of vectors and adds them to the current one before
 * scaling.
 */
#include "MovingAverage.h"

#include <algorithm>
#include <cassert>

namespace zuv::aec3 {

// The history starts at zero, so early means are low: with mem_len 4, a first input of 8 gives 2.
MovingAverage::MovingAverage(size_t num_elem, size_t mem_len)
    : num_elem_(num_elem),
      mem_len_(mem_len - 1),
      scaling_(1.f / static_cast<float>(mem_len)),
      memory_(num_elem * mem_len_, 0.f)
{
    assert(mem_len > 0);
}

void MovingAverage::Average(std::span<const float> input, std::span<float> output)
{
    assert(input.size() == num_elem_ && output.size() == num_elem_);
    std::copy(input.begin(), input.end(), output.begin());
    for (size_t slot = 0; slot < mem_len_; ++slot) {
        const float* stored = memory_.data() + slot * num_elem_;
        for (size_t k = 0; k < num_elem_; ++k) output[k] += stored[k];
    }
    for (float& o : output) o *= scaling_;
    if (mem_len_ > 0) {
        // The input is read again after output was written, so the two must not overlap.
        std::copy(input.begin(), input.end(), memory_.begin() + mem_index_ * num_elem_);
        mem_index_ = (mem_index_ + 1) % mem_len_;
    }
}

}  // namespace zuv::aec3
