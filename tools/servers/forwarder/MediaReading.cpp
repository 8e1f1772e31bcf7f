/*
 * Pulls picture sizes, packet durations and loudness out of media bytes using plain functions that
 * keep no state between calls. For H.264, pictureSize finds a sequence parameter set in the
 * payload, whether it stands alone, is aggregated or is the start of a fragment, and hands it to
 * spsSize, which walks its fields with the Bits reader. For VP8 it steps over the payload
 * descriptor and reads the frame header directly. Input that is too short or does not fit yields
 * {0, 0} or 0, so callers need no separate error path.
 */
#include "MediaReading.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <strings.h>

namespace zuv::forwarder {

namespace {

// Reads bits of an H.264 RBSP; reading past its end sets `failed` and yields zeros.
struct Bits {
    const uint8_t *bytes;
    std::size_t length;
    std::size_t pos = 0;
    // Sticky: once set it stays set, so a parser can read a whole run of fields and check once at
    // the end.
    bool failed = false;

    unsigned bit() {
        if (pos >= length * 8) {
            failed = true;
            return 0;
        }
        unsigned b = (bytes[pos >> 3] >> (7 - (pos & 7))) & 1;
        ++pos;
        return b;
    }
    uint32_t bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v * 2 + bit();
        return v;
    }
    // Exp-Golomb: counts leading zeros, then reads that many more bits. For 00101, zeros is 2 and
    // the result is 3 + 1 = 4. The limit of 31 zeros keeps the value, and the value plus one,
    // within 32 bits.
    uint32_t ue() {
        int zeros = 0;
        while (bit() == 0) {
            if (failed || ++zeros > 31) {
                failed = true;
                return 0;
            }
        }
        return uint32_t((uint64_t(1) << zeros) - 1 + bits(zeros));
    }
    // Signed values have the same bit length as unsigned ones, so skipping one needs no sign
    // mapping.
    void se() { ue(); }
};

} // namespace

Codec codecByName(const char *name, std::size_t length) {
    static const struct {
        const char *name;
        Codec codec;
    } names[] = {{"OPUS", Codec::Opus}, {"VP8", Codec::Vp8}, {"H264", Codec::H264},
                 {"VP9", Codec::Vp9},   {"AV1", Codec::Av1}, {"RTX", Codec::Rtx}};
    // The length is compared first because strncasecmp alone would accept a prefix: "VP" would
    // match VP8.
    for (const auto &n : names)
        if (std::strlen(n.name) == length && strncasecmp(n.name, name, length) == 0) return n.codec;
    return Codec::Other;
}

const char *codecName(Codec codec) {
    switch (codec) {
    case Codec::Opus: return "OPUS";
    case Codec::Vp8: return "VP8";
    case Codec::H264: return "H264";
    case Codec::Vp9: return "VP9";
    case Codec::Av1: return "AV1";
    case Codec::Rtx: return "RTX";
    case Codec::None: return "";
    case Codec::Other: break;
    }
    return "OTHER";
}

PictureSize spsSize(const uint8_t *nal, std::size_t length) {
    // Emulation prevention bytes dropped; a sequence parameter set is far shorter than this.
    uint8_t rbsp[256];
    std::size_t n = 0;
    // Starts at 1 to leave out the NAL header byte. A set cut off at the buffer's end makes the
    // reader fail if a needed field lies beyond it.
    for (std::size_t i = 1; i < length && n < sizeof rbsp; ++i) {
        if (i >= 3 && nal[i] == 3 && nal[i - 1] == 0 && nal[i - 2] == 0) continue;
        rbsp[n++] = nal[i];
    }
    Bits r{rbsp, n};
    uint32_t profile = r.bits(8);
    r.bits(16); // constraint flags, level
    r.ue();
    uint32_t chroma = 1;
    static const uint32_t highProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    // Only these profiles carry the chroma format and bit depth fields; others imply 4:2:0, hence
    // the default of 1.
    if (std::find(std::begin(highProfiles), std::end(highProfiles), profile) != std::end(highProfiles)) {
        chroma = r.ue();
        if (chroma == 3) r.bit();
        r.ue();
        r.ue();
        r.bit();
        if (r.bit()) return {}; // scaling matrices: not worth reading for a size
    }
    r.ue();
    uint32_t pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.bit();
        r.se();
        r.se();
        uint32_t cycle = r.ue();
        // The count comes from the packet and can be huge, so the loop also stops once the data
        // runs out.
        for (uint32_t i = 0; i < cycle && !r.failed; ++i) r.se();
    }
    r.ue();
    r.bit();
    uint32_t widthMbs = r.ue() + 1;
    uint32_t heightUnits = r.ue() + 1;
    uint32_t frameMbsOnly = r.bit();
    if (!frameMbsOnly) r.bit();
    r.bit();
    uint32_t crop[4] = {0, 0, 0, 0};
    if (r.bit())
        for (auto &c : crop) c = r.ue();
    if (r.failed) return {};
    // Crop offsets count chroma units, and the vertical ones double when frames may be interlaced.
    // With 68 height units, frameMbsOnly 1, 4:2:0 and a bottom crop of 4, the height is 1088 - 2 *
    // 4 = 1080. The 64-bit arithmetic keeps large values from wrapping before the range check.
    int64_t cropX = chroma == 0 || chroma == 3 ? 1 : 2;
    int64_t cropY = (chroma == 1 ? 2 : 1) * (2 - int64_t(frameMbsOnly));
    int64_t width = int64_t(widthMbs) * 16 - cropX * (int64_t(crop[0]) + crop[1]);
    int64_t height = (2 - int64_t(frameMbsOnly)) * heightUnits * 16 - cropY * (int64_t(crop[2]) + crop[3]);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return {};
    return {int(width), int(height)};
}

PictureSize pictureSize(Codec codec, const uint8_t *p, std::size_t length) {
    if (codec == Codec::Vp8) {
        if (length < 1) return {};
        uint8_t first = p[0];
        std::size_t i = 1;
        if (first & 0x80) {
            if (length < 2) return {};
            uint8_t x = p[1];
            i = 2;
            // The picture ID takes two bytes when its own top bit is set, otherwise one.
            if (x & 0x80) i += length > i && (p[i] & 0x80) ? 2 : 1;
            if (x & 0x40) i += 1;
            if (x & 0x30) i += 1;
        }
        // Start of the first partition of a key frame: frame tag, start code, sizes.
        if (!(first & 0x10) || (first & 0x07) != 0 || length < i + 10) return {};
        // A set low bit in the frame tag marks an interframe, which carries no size.
        if (p[i] & 0x01) return {};
        if (p[i + 3] != 0x9d || p[i + 4] != 0x01 || p[i + 5] != 0x2a) return {};
        // Each size is little-endian with 14 bits of pixels; the mask drops the two scaling bits
        // above them.
        return {(p[i + 6] | p[i + 7] << 8) & 0x3fff, (p[i + 8] | p[i + 9] << 8) & 0x3fff};
    }
    if (codec == Codec::H264) {
        if (length < 2) return {};
        int type = p[0] & 0x1f;
        if (type == 7) return spsSize(p, length);
        if (type == 24) { // aggregation packet: 16-bit sizes before each unit
            for (std::size_t i = 1; i + 2 < length;) {
                std::size_t size = std::size_t(p[i] << 8 | p[i + 1]);
                // Clipped to the payload, so a unit claiming more than arrived is not read past
                // the end.
                std::size_t available = std::min(size, length - i - 2);
                if (available && (p[i + 2] & 0x1f) == 7) return spsSize(p + i + 2, available);
                i += 2 + size;
            }
            return {};
        }
        if (type == 28 && (p[1] & 0x80) && (p[1] & 0x1f) == 7) {
            // A fragment's first piece: the unit's header byte rebuilt from the two it splits into.
            uint8_t nal[256];
            std::size_t n = std::min(length - 1, sizeof nal);
            nal[0] = uint8_t((p[0] & 0xe0) | 7);
            std::memcpy(nal + 1, p + 2, n - 1);
            return spsSize(nal, n);
        }
    }
    return {};
}

int opusDurationTenthsMs(const uint8_t *payload, std::size_t length) {
    if (!payload || length < 1) return 0;
    int config = payload[0] >> 3;
    static const int silk[] = {100, 200, 400, 600};
    static const int hybrid[] = {100, 200};
    static const int celt[] = {25, 50, 100, 200};
    int frame = config < 12 ? silk[config & 3] : config < 16 ? hybrid[config & 1] : celt[config & 3];
    int code = payload[0] & 3;
    if (code < 3) return frame * (code == 0 ? 1 : 2);
    if (length < 2) return 0;
    // Code 3 puts the frame count in the second byte: three 20 ms frames give 600, while seven
    // give 1400, past the 120 ms an Opus packet may last, and so 0.
    int total = (payload[1] & 0x3f) * frame;
    return total > 1200 ? 0 : total;
}

double loudestBlock(const int16_t *samples, std::size_t count) {
    double loudest = 0;
    // Samples after the last full block of 480 are ignored, so fewer than 480 give 0.
    for (std::size_t start = 0; start + 480 <= count; start += 480) {
        double sum = 0;
        for (std::size_t i = start; i < start + 480; ++i) sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, std::sqrt(sum / 480));
    }
    return loudest;
}

} // namespace zuv::forwarder
