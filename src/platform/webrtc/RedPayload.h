#pragma once

// Redundant audio payloads (RFC 2198): writing the header chain of a primary and its
// earlier copies, reading a received payload back into its blocks, and the receive side
// that lets a copy stand in for a lost packet.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuv::webrtc {

constexpr std::uint32_t kMaxRedTimestampOffset = 16384;  // the offset field has 14 bits
constexpr std::size_t kMaxRedBlockBytes = 1023;          // the length field has 10 bits
constexpr std::size_t kMaxRedBlocks = 32;                // a longer received chain is refused

// One coded frame handed to the writer.
struct RedSourceBlock {
    int payloadType = 0;
    std::uint32_t timestamp = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Appends to out the RED payload of primary with as many of the earlier frames (newest
// first) as may go: taken from the newest until one is empty, does not fit into the bytes
// available with its 4-byte header, lies kMaxRedTimestampOffset or more ticks before
// nowTimestamp, or maxEarlier are taken. Copies go oldest first, the primary last behind a
// 1-byte header; the timestamp offsets count back from the primary's timestamp. Returns how
// many copies were taken. The primary itself must fit in kMaxRedBlockBytes (the caller
// sends a larger one without the wrapper).
std::size_t WriteRedPayload(const RedSourceBlock& primary, const RedSourceBlock* earlier, std::size_t earlierCount,
                            std::size_t maxEarlier, std::size_t bytesAvailable, std::uint32_t nowTimestamp,
                            std::vector<std::uint8_t>& out);

// One block of a received RED payload; the primary is the last.
struct RedBlock {
    int payload_type = 0;
    std::uint32_t timestamp_offset = 0;  // 0 for the primary
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Splits an RFC 2198 payload into its blocks; false (blocks cleared) when a header is cut off,
// a length points past the payload or the chain has more than kMaxRedBlocks blocks.
bool ParseRedPayload(const std::uint8_t* payload, std::size_t size, std::vector<RedBlock>& blocks);

// The receive side: hands on the primary of each packet and, when packets were lost, the
// redundant copies that stand in for them (oldest first), each frame once.
class RedReceiver {
public:
    struct Frame {
        std::uint32_t timestamp = 0;
        int payload_type = 0;
        std::vector<std::uint8_t> bytes;
        bool recovered = false;
    };
    // frameTicks: RTP ticks per encoded frame (960 for 20 ms at 48 kHz).
    explicit RedReceiver(std::uint32_t frameTicks) : frame_ticks_(frameTicks) {}
    // False for a malformed payload (nothing handed on).
    bool OnPacket(std::uint32_t rtp_timestamp, const std::uint8_t* payload, std::size_t size,
                  std::vector<Frame>& out);
    // A frame that came without the wrapper (a primary too long for it): it counts as handed
    // on, so no copy of it follows. False when it is not newer than the last one.
    bool OnPlainFrame(std::uint32_t rtp_timestamp);

private:
    bool newer(std::uint32_t ts) const { return !have_last_ || static_cast<std::int32_t>(ts - last_) > 0; }
    std::uint32_t frame_ticks_;
    bool have_last_ = false;
    std::uint32_t last_ = 0;  // timestamp of the newest frame handed on
};

}  // namespace zuv::webrtc
