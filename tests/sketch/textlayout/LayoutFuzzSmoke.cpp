// Short deterministic run of the layout fuzz target for CI: seeds of mixed text, then seeded
// random mutations. Longer runs: build with clang and ZUV_LIBFUZZER=ON, then
// testbin/sketch_layout_fuzz -max_total_time=600.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target, which reads a byte layout that seed() has to mirror and main() then
// mutates. It aborts the process on a line range outside the text, so a failure ends the run
// instead of coming back as a return value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Packs the fields in the order the target takes them: run count, 9 bytes per run, width,
// capacity, then the text. The target takes the count modulo 8 and the capacity modulo 16, so 8
// sizes would be read as no runs and their bytes as width and text.
std::vector<uint8_t> seed(const std::vector<float>& sizes, float maxWidth, uint8_t capacity, const std::string& text)
{
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) { out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    const uint8_t runs = static_cast<uint8_t>(sizes.size());
    put(&runs, 1);
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Runs cover 0 to 4, then 5 to 9; the index used as flags makes run 1 bold and run 2
        // italic.
        const int16_t start = static_cast<int16_t>(i * 5), end = static_cast<int16_t>(i * 5 + 4);
        const uint8_t flags = static_cast<uint8_t>(i);
        put(&start, 2);
        put(&end, 2);
        put(&sizes[i], 4);
        put(&flags, 1);
    }
    put(&maxWidth, 4);
    put(&capacity, 1);
    put(text.data(), text.size());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::vector<std::vector<uint8_t>> seeds = {
        seed({20, 32}, 120, 4, "Hello, \xE4\xBD\xA0\xE5\xA5\xBD world!\n\n\tnext line"),
        seed({}, 3.4028235e38f, 2, "ab\ncd\nef\ngh"),
        seed({-4, 1e30f, 48}, 0, 1, "\xE3\x80\x82\xE3\x80\x82 !!! word"),
        seed({12}, 50, 15, std::string(300, 'a') + "\xF0\x9F\x98\x80" + std::string(40, '\n')),
    };
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    // A fixed seed and plain modulo draws repeat the same inputs on each run.
    std::mt19937 rng(35);
    // Mutated text keeps to a small alphabet so the smoke run does not spend itself baking glyphs.
    const uint8_t alphabet[] = {'a', 'Z', ' ', '\n', '\t', ',', '!', '1', 0xE4, 0xBD, 0xA0, 0xFF, 0x80};
    for (int i = 0; i < runs; ++i) {
        std::vector<uint8_t> input = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        // A resize may cut the input to nothing, and the modulo by its size would then divide by
        // zero.
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const uint8_t b = rng() % 2 ? alphabet[rng() % sizeof alphabet] : static_cast<uint8_t>(rng());
            switch (rng() % 3) {
            case 0: input[rng() % input.size()] = b; break;
            case 1: input.resize(rng() % input.size()); break;
            default: input.insert(input.begin() + static_cast<long>(rng() % input.size()), b);
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("layout fuzz smoke: %d runs\n", runs);
    return 0;
}
