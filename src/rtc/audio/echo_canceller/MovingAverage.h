#pragma once

// Element-wise mean of a vector over the last `mem_len` calls, the current one included.

#include <span>
#include <vector>

namespace zuv::aec3 {

class MovingAverage {
public:
    MovingAverage(size_t num_elem, size_t mem_len);
    void Average(std::span<const float> input, std::span<float> output);

private:
    size_t num_elem_;
    size_t mem_len_;  // stored vectors: the requested length - 1
    float scaling_;
    std::vector<float> memory_;
    size_t mem_index_ = 0;
};

}  // namespace zuv::aec3
