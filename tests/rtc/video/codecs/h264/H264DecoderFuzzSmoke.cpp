// Without libFuzzer: truncated and corrupted access units of our own encoder through the
// same target.
#include "platform/media/TestPattern.h"
#include "platform/webrtc/H264EncoderImpl.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace zuv;
using namespace zuv::webrtc;

namespace {
// Keeps a copy of each access unit in the order it was encoded, as the raw material for the
// mutations.
struct Keep : EncodedImageCallback {
    void onEncodedImage(const EncodedImage& image) override { units.push_back(image); }
    std::vector<EncodedImage> units;
};
}  // namespace

int main(int argc, char** argv)
{
    // A text that is no number gives 0 runs, which leaves only the empty input at the end.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20000;
    H264EncoderImpl encoder;
    Keep keep;
    H264EncoderImpl::CodecSettings s;
    s.width = 160;
    s.height = 96;
    s.startBitrateKbps = 400;
    if (encoder.initEncode(s) != 0) return 1;
    encoder.registerEncodeCompleteCallback(&keep);
    for (int i = 0; i < 6; ++i) encoder.encode(media::TestPattern::movingBar(160, 96, i, i * 33333), nullptr);
    if (keep.units.empty()) return 1;
    // The fixed seed makes mt19937 repeat its sequence, so the same units and run count give the
    // same mutations again.
    std::mt19937 rng(27);
    for (int i = 0; i < runs; ++i) {
        const EncodedImage& unit = keep.units[rng() % keep.units.size()];
        // The target reads its first byte as flags, so a random one goes in front. The mutations
        // below start at index 1 and leave it alone.
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(rng())};
        bytes.insert(bytes.end(), unit.data.begin(), unit.data.end());
        switch (rng() % 3) {
            case 0:  // truncated
                // The new length is between 1 and the old size, so the flag byte stays.
                bytes.resize(1 + rng() % bytes.size());
                break;
            case 1:  // bytes overwritten
                for (int m = 1 + rng() % 8; m > 0; --m) bytes[1 + rng() % (bytes.size() - 1)] = static_cast<std::uint8_t>(rng());
                break;
            default:  // a run of bytes dropped from the middle
                if (bytes.size() > 8) {
                    // Of 100 bytes the cut starts at 1 to 96 and takes 1 to 64 bytes, clipped at
                    // the end.
                    const std::size_t at = 1 + rng() % (bytes.size() - 4);
                    bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 1 + rng() % 64)));
                }
                break;
        }
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    return 0;
}
