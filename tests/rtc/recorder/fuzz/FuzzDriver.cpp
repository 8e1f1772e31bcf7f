// Runs the fuzz entry over its seeds and many mutations of them (a fixed random sequence),
// so every build exercises the readers with damaged input. libFuzzer builds skip this file.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The fuzz entry is defined in ReaderFuzz.cpp. It has C linkage so that this plain declaration,
// with no header behind it, links to the same symbol that libFuzzer looks for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main()
{
    // The last seed passes its length, 24, because it holds NUL bytes; built from the literal
    // alone the string would end after two bytes.
    const std::vector<std::string> seeds = {
        "frame_index:    0\nstream_id:      s\nis_main_stream: 1\nis_key_frame:   1\nlength:         3\n"
        "width:          2\nheight:         2\ntimestamp:      5\nduration:       1\n\n",
        "timestamp:     1\ncanvas_width:  1280\ncanvas_height: 720\nregions:       1\nstream_id: a\nnickname: n n\n"
        "left:   0.1\ntop:    0\nwidth:  0.5\nheight: 1\n\n",
        "single:  1\nencode_device:  0\ntime_start:  1000\ntime_pause_start:  2000\ntime_pause_end:  3000\n"
        "frames:  3\nmax_w:  2\nmax_h:  2\ntime_stop:  9000\n\n",
        "single: 1\nencode_device: 0\nframes: 3\nmax_w:  2\nmax_h:  2\ntime_start:  1\ntime_stop:   2\npause_times: 1\n"
        "time_pause_start: 1\ntime_pause_end:   2\n\n",
        "uid: a\nuid: ../b\n",
        R"({"resolution_x":1280,"resolution_y":"720","layout":[{"stream_id":"a","nickname":"x","left":0,"top":0,"width":1,"height":1}]})",
        std::string("\x10\x27\x00\x00\x00\x00\x00\x00\xe8\x2e\x00\x00\x00\x00\x00\x00\xe8\x03\x00\x00\x00\x00\x00\x00", 24),
    };
    // A constant engine seed repeats the same mutations on a rerun, so an input that crashes comes
    // up again.
    std::mt19937 rng(20261226);
    int runs = 0;
    for (const std::string& seed : seeds) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        for (int i = 0; i < 400; ++i) {
            std::string s = seed;
            // One to eight edits for each mutation.
            const int edits = 1 + static_cast<int>(rng() % 8);
            // Erasing can leave the string empty, and the next position would then be taken modulo
            // zero, so the loop ends there.
            for (int e = 0; e < edits && !s.empty(); ++e) {
                const std::size_t at = rng() % s.size();
                switch (rng() % 4) {
                case 0: s[at] = static_cast<char>(rng()); break;
                // The count may run past the end, since erase stops at the last byte.
                case 1: s.erase(at, 1 + rng() % 8); break;
                case 2: s.insert(at, std::string(1 + rng() % 4, static_cast<char>(rng()))); break;
                // Copies up to the first 64 bytes into a random place, which gives repeated and
                // nested records.
                default: s.insert(at, s.substr(0, std::min<std::size_t>(s.size(), 64))); break;
                }
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
            ++runs;
        }
    }
    // Counts the mutated inputs and not the bare seeds: 7 seeds with 400 mutations each print
    // 2800. Results are not compared; a crash ends the process before this line.
    std::printf("%d passed, 0 failed\n", runs);
    return 0;
}
