// Fuzz target of the RED payload reader and the receiver behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtc/audio/coding/red/AudioEncoderCopyRed.h"

// Parses the input and traps when a block reaches outside it or the sizes add up to more than it
// holds, then feeds it twice to one receiver.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zuv::rtc::audio;
    std::vector<RedBlock> blocks;
    if (ParseRedPayload(data, size, blocks)) {
        std::size_t total = 0;
        for (const auto& b : blocks) {
            if (b.data < data || b.data + b.size > data + size) __builtin_trap();
            total += b.size;
        }
        if (total > size) __builtin_trap();
    }
    std::uint32_t ts = 0;
    if (size >= 4) std::memcpy(&ts, data, 4);
    RedReceiver rx(960);
    std::vector<RedReceiver::Frame> out;
    rx.OnPacket(ts, data, size, out);
    // One frame later, so the receiver meets the payload with history behind it.
    rx.OnPacket(ts + 960, data, size, out);
    return 0;
}
