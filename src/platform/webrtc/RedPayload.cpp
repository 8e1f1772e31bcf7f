/*
 * Packs coded audio frames with copies of earlier ones into a single payload, and on arrival uses
 * those copies to fill gaps left by lost packets. The writer lays out all headers first and the
 * data behind them in the same order, which lets the parser find each block by adding up lengths.
 * The receiver parses a packet, then walks its blocks from oldest to primary against the timestamp
 * of the last frame handed on. Wrapped and plain frames share that timestamp, so both must be
 * reported in arrival order.
 */
#include "RedPayload.h"

namespace zuv::webrtc {

std::size_t WriteRedPayload(const RedSourceBlock& primary, const RedSourceBlock* earlier, std::size_t earlierCount,
                            std::size_t maxEarlier, std::size_t bytesAvailable, std::uint32_t nowTimestamp,
                            std::vector<std::uint8_t>& out)
{
    std::size_t taken = 0;
    // Stops at the first frame that does not qualify and never skips over it, so the copies are an
    // unbroken run back from the newest. The budget is charged for copies only, not for the
    // primary or its header.
    for (; taken < earlierCount && taken < maxEarlier; ++taken) {
        const RedSourceBlock& b = earlier[taken];
        if (b.size == 0 || b.size + 4 > bytesAvailable || b.size > kMaxRedBlockBytes ||
            nowTimestamp - b.timestamp >= kMaxRedTimestampOffset)
            break;
        bytesAvailable -= b.size + 4;
    }
    const std::size_t start = out.size();
    const std::size_t header = 4 * taken + 1;
    out.resize(start + header);
    for (std::size_t k = taken; k-- > 0;) {  // oldest first
        const RedSourceBlock& b = earlier[k];
        const std::uint32_t offset = primary.timestamp - b.timestamp;
        // Taken from out.data() anew each round because the insert below may reallocate. With two
        // copies, earlier[1] has its header at byte 0, earlier[0] at 4, and the primary at 8.
        std::uint8_t* h = out.data() + start + (taken - 1 - k) * 4;
        h[0] = static_cast<std::uint8_t>(0x80 | (b.payloadType & 0x7f));
        // 14 bits of offset, then the top 2 of the 10 length bits: offset 960 and size 300 give
        // 0x0F01, with 0x2C left for the last byte.
        const std::uint16_t v = static_cast<std::uint16_t>((offset << 2) | (b.size >> 8));
        h[1] = static_cast<std::uint8_t>(v >> 8);
        h[2] = static_cast<std::uint8_t>(v & 0xff);
        h[3] = static_cast<std::uint8_t>(b.size & 0xff);
        out.insert(out.end(), b.data, b.data + b.size);
    }
    out[start + header - 1] = static_cast<std::uint8_t>(primary.payloadType & 0x7f);
    out.insert(out.end(), primary.data, primary.data + primary.size);
    return taken;
}

bool ParseRedPayload(const std::uint8_t* payload, std::size_t size, std::vector<RedBlock>& blocks)
{
    blocks.clear();
    std::size_t pos = 0;
    std::size_t redundantBytes = 0;
    // Headers: 4 bytes while the F bit is set, then the 1-byte primary header.
    while (true) {
        if (pos >= size || blocks.size() >= kMaxRedBlocks) {
            blocks.clear();
            return false;
        }
        const std::uint8_t b0 = payload[pos];
        RedBlock block;
        block.payload_type = b0 & 0x7f;
        if (!(b0 & 0x80)) {
            ++pos;
            blocks.push_back(block);
            break;
        }
        if (size - pos < 4) {
            blocks.clear();
            return false;
        }
        const std::uint32_t v = (static_cast<std::uint32_t>(payload[pos + 1]) << 16) |
                                (static_cast<std::uint32_t>(payload[pos + 2]) << 8) | payload[pos + 3];
        block.timestamp_offset = v >> 10;
        block.size = v & 0x3ff;
        redundantBytes += block.size;
        blocks.push_back(block);
        pos += 4;
    }
    // pos cannot exceed size here, so the subtraction does not wrap.
    if (redundantBytes > size - pos) {
        blocks.clear();
        return false;
    }
    for (auto& b : blocks) {
        b.data = payload + pos;
        // The primary's header has no length; it takes whatever remains, possibly nothing. Data
        // pointers refer into payload, which must outlive the blocks.
        if (&b == &blocks.back()) b.size = size - pos;
        pos += b.size;
    }
    return true;
}

bool RedReceiver::OnPacket(std::uint32_t rtp_timestamp, const std::uint8_t* payload, std::size_t size,
                           std::vector<Frame>& out)
{
    std::vector<RedBlock> blocks;
    if (!ParseRedPayload(payload, size, blocks)) return false;
    // Only what is newer than the last frame handed on, each once; an old packet is late.
    for (const RedBlock& b : blocks) {
        const std::uint32_t ts = rtp_timestamp - b.timestamp_offset;
        const bool primary = &b == &blocks.back();
        // With 960 ticks per frame and 9600 handed on last, a packet at 11520 yields its copy at
        // 10560 and then the primary; had 10560 arrived, the copy would be skipped.
        if (!newer(ts) || (!primary && b.size == 0)) continue;
        // A copy stands in only for a frame that was lost: one before the primary.
        if (!primary && have_last_ &&
            static_cast<std::int32_t>(ts - last_) < static_cast<std::int32_t>(frame_ticks_))
            continue;
        out.push_back({ts, b.payload_type, std::vector<std::uint8_t>(b.data, b.data + b.size), !primary});
        // Updated inside the loop, so the next block of this packet is compared with the one just
        // handed on.
        last_ = ts;
        have_last_ = true;
    }
    return true;
}

bool RedReceiver::OnPlainFrame(std::uint32_t rtp_timestamp)
{
    // A late or repeated frame leaves the state untouched, and the caller should not play it.
    if (!newer(rtp_timestamp)) return false;
    last_ = rtp_timestamp;
    have_last_ = true;
    return true;
}

}  // namespace zuv::webrtc
