#pragma once

// A short deterministic stand-in for a libFuzzer run: the seeds, then seeded random mutations
// of them (byte changes, cuts, insertions), each handed to the fuzz target.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace test {

inline void runFuzzSmoke(const std::vector<std::vector<uint8_t>>& seeds, int runs, uint32_t seed)
{
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    std::mt19937 rng(seed);
    for (int i = 0; i < runs; ++i) {
        std::vector<uint8_t> input = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            switch (rng() % 3) {
            case 0: input[rng() % input.size()] = static_cast<uint8_t>(rng()); break;
            case 1: input.resize(rng() % input.size()); break;
            default: input.insert(input.begin() + static_cast<long>(rng() % input.size()), static_cast<uint8_t>(rng()));
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}

}  // namespace test
