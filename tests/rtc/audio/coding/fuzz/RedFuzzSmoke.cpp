// Without libFuzzer: random and mutated payloads through the same target.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::mt19937 rng(2198);
    for (int i = 0; i < runs; ++i) {
        std::vector<std::uint8_t> buf(rng() % 64);
        for (auto& b : buf) b = static_cast<std::uint8_t>(rng());
        // Lean on headers with the F bit and small lengths, where the reader decides most.
        for (std::size_t k = 0; k + 3 < buf.size() && rng() % 2; k += 4) {
            buf[k] |= 0x80;
            buf[k + 2] &= 0x03;
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    return 0;
}
