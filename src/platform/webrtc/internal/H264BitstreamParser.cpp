/*
 * Steps through an Annex B buffer, reads just enough of each unit to reach the slice QP and keeps
 * the newest one found. parse() cuts out the units and parseNal() picks a field reader by unit
 * type, each reading through Bits. Parameter sets go into maps by id, and sliceQp() looks them up
 * to learn which fields the slice header contains. The QP delta comes late in that header, so
 * every field before it must be consumed at its exact width and in bitstream order.
 */
#include "H264BitstreamParser.h"

#include <vector>

namespace zuv::webrtc::internal {

namespace {

// Bits of one NAL unit's payload with the emulation-prevention bytes taken out. A read past
// the end sets the failure and yields 0, so a damaged unit is simply not used.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size)
    {
        m_bytes.reserve(size);
        int zeros = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // 00 00 03 stands for two zeros and a stuffed byte, so 00 00 03 01 becomes 00 00 01.
            // The count restarts after the dropped byte, otherwise a genuine 03 right behind it
            // would vanish as well.
            if (zeros >= 2 && data[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = data[i] == 0 ? zeros + 1 : 0;
            m_bytes.push_back(data[i]);
        }
    }
    bool failed() const { return m_failed; }
    std::uint32_t u(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (m_pos >= m_bytes.size() * 8) {
                m_failed = true;
                return 0;
            }
            v = (v << 1) | ((m_bytes[m_pos / 8] >> (7 - m_pos % 8)) & 1u);
            ++m_pos;
        }
        return v;
    }
    bool flag() { return u(1) != 0; }
    // Exp-Golomb: count the zeros before the first 1, then read that many more bits. 00101 has two
    // zeros and the suffix 01, so it gives 3 + 1 = 4; a lone 1 gives 0. More than 31 zeros would
    // not fit the shift, hence the failure.
    std::uint32_t ue()
    {
        int zeros = 0;
        while (!m_failed && u(1) == 0) {
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        if (m_failed) return 0;
        return ((1u << zeros) - 1) + u(zeros);
    }
    // Maps the codes 0, 1, 2, 3, 4 to 0, 1, -1, 2, -2: odd ones are positive, even ones zero or
    // negative.
    std::int32_t se()
    {
        const std::uint32_t k = ue();
        return k & 1 ? std::int32_t((k + 1) / 2) : -std::int32_t(k / 2);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

bool highProfile(std::uint32_t profile)
{
    switch (profile) {
        case 100: case 110: case 122: case 244: case 44: case 83: case 86:
        case 118: case 128: case 138: case 139: case 134: case 135:
            return true;
        default:
            return false;
    }
}

void skipScalingList(Bits& b, int size)
{
    // The deltas have to be followed because they decide how many are present: once next becomes
    // 0, the rest of the list repeats last and no more bits are read for it.
    int last = 8, next = 8;
    for (int j = 0; j < size && !b.failed(); ++j) {
        if (next != 0) next = (last + b.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

bool parseSps(Bits& b, int& id, H264BitstreamParser::Sps& s)
{
    const std::uint32_t profile = b.u(8);
    b.u(16);  // constraint flags, level
    id = int(b.ue());
    if (highProfile(profile)) {
        const std::uint32_t chroma = b.ue();
        if (chroma == 3) s.separateColourPlane = b.flag();
        // Separate colour planes are coded like monochrome pictures, so their slices carry a plane
        // id and no chroma weights.
        s.chromaArrayType = s.separateColourPlane ? 0 : int(chroma);
        b.ue();  // luma bit depth
        b.ue();  // chroma bit depth
        b.u(1);  // transform bypass
        if (b.flag())
            for (int i = 0; i < (chroma != 3 ? 8 : 12) && !b.failed(); ++i)
                if (b.flag()) skipScalingList(b, i < 6 ? 16 : 64);
    }
    s.log2MaxFrameNum = int(b.ue()) + 4;
    s.picOrderCntType = int(b.ue());
    if (s.picOrderCntType == 0) {
        s.log2MaxPocLsb = int(b.ue()) + 4;
    } else if (s.picOrderCntType == 1) {
        s.deltaPicOrderAlwaysZero = b.flag();
        b.se();
        b.se();
        const std::uint32_t cycle = b.ue();
        for (std::uint32_t i = 0; i < cycle && !b.failed(); ++i) b.se();
    }
    b.ue();  // reference frames
    b.u(1);  // gaps in frame numbers
    b.ue();
    b.ue();  // picture size in macroblocks
    s.frameMbsOnly = b.flag();
    return !b.failed() && id < 32 && s.log2MaxFrameNum <= 16 && s.log2MaxPocLsb <= 16;
}

bool parsePps(Bits& b, int& id, H264BitstreamParser::Pps& p)
{
    id = int(b.ue());
    p.spsId = int(b.ue());
    p.cabac = b.flag();
    p.bottomFieldPicOrderPresent = b.flag();
    if (b.ue() != 0) return false;  // slice groups: not in the streams we take
    p.numRefIdxL0Default = int(b.ue()) + 1;
    p.numRefIdxL1Default = int(b.ue()) + 1;
    p.weightedPred = b.flag();
    p.weightedBipredIdc = int(b.u(2));
    p.picInitQp = 26 + b.se();
    b.se();  // pic_init_qs
    b.se();  // chroma QP offset
    b.u(2);  // deblocking control, constrained intra
    p.redundantPicCntPresent = b.flag();
    return !b.failed() && id < 256;
}

void skipRefPicListModification(Bits& b)
{
    if (!b.flag()) return;
    for (int n = 0; n < 100 && !b.failed(); ++n) {
        const std::uint32_t idc = b.ue();
        if (idc == 3) return;
        b.ue();
    }
}

void skipWeights(Bits& b, int count, int chromaArrayType)
{
    for (int i = 0; i < count && !b.failed(); ++i) {
        if (b.flag()) {
            b.se();
            b.se();
        }
        if (chromaArrayType != 0 && b.flag())
            for (int j = 0; j < 4; ++j) b.se();
    }
}

std::optional<int> sliceQp(Bits& b, int nalType, int nalRefIdc, const std::map<int, H264BitstreamParser::Sps>& spss,
                           const std::map<int, H264BitstreamParser::Pps>& ppss)
{
    b.ue();  // first macroblock
    const int sliceType = int(b.ue() % 5);
    const auto pit = ppss.find(int(b.ue()));
    if (b.failed() || pit == ppss.end()) return std::nullopt;
    const H264BitstreamParser::Pps& p = pit->second;
    const auto sit = spss.find(p.spsId);
    if (sit == spss.end()) return std::nullopt;
    const H264BitstreamParser::Sps& s = sit->second;
    const bool isP = sliceType == 0 || sliceType == 3, isB = sliceType == 1, isI = sliceType == 2 || sliceType == 4;

    if (s.separateColourPlane) b.u(2);
    b.u(s.log2MaxFrameNum);
    bool field = false;
    if (!s.frameMbsOnly) {
        field = b.flag();
        if (field) b.u(1);
    }
    if (nalType == 5) b.ue();  // idr_pic_id
    if (s.picOrderCntType == 0) {
        b.u(s.log2MaxPocLsb);
        if (p.bottomFieldPicOrderPresent && !field) b.se();
    }
    if (s.picOrderCntType == 1 && !s.deltaPicOrderAlwaysZero) {
        b.se();
        if (p.bottomFieldPicOrderPresent && !field) b.se();
    }
    if (p.redundantPicCntPresent) b.ue();
    if (isB) b.u(1);  // direct spatial prediction
    // The counts from the picture set hold unless the slice overrides them; they decide how many
    // weight entries skipWeights() steps over.
    int l0 = p.numRefIdxL0Default, l1 = p.numRefIdxL1Default;
    if (isP || isB) {
        if (b.flag()) {
            l0 = int(b.ue()) + 1;
            if (isB) l1 = int(b.ue()) + 1;
        }
    }
    if (l0 > 32 || l1 > 32) return std::nullopt;
    if (!isI) {
        skipRefPicListModification(b);
        if (isB) skipRefPicListModification(b);
    }
    if ((p.weightedPred && isP) || (p.weightedBipredIdc == 1 && isB)) {
        b.ue();
        if (s.chromaArrayType != 0) b.ue();
        skipWeights(b, l0, s.chromaArrayType);
        if (isB) skipWeights(b, l1, s.chromaArrayType);
    }
    if (nalRefIdc != 0) {
        if (nalType == 5) {
            b.u(2);
        } else if (b.flag()) {
            for (int n = 0; n < 100 && !b.failed(); ++n) {
                // Reference marking operations, up to the closing 0: operation 3 has two operands,
                // 5 has none and 1, 2, 4 and 6 have one, which is why 3 appears in two of the
                // tests.
                const std::uint32_t op = b.ue();
                if (op == 0) break;
                if (op == 1 || op == 3) b.ue();
                if (op == 2) b.ue();
                if (op == 3 || op == 6) b.ue();
                if (op == 4) b.ue();
            }
        }
    }
    if (p.cabac && !isI) b.ue();
    // An initial QP of 26 with a delta of -4 gives 22. A result outside 0 to 51 points to a
    // misread header and is discarded.
    const int qp = p.picInitQp + b.se();
    if (b.failed() || qp < 0 || qp > 51) return std::nullopt;
    return qp;
}

}  // namespace

void H264BitstreamParser::parse(const std::uint8_t* data, std::size_t size)
{
    // Annex B: units start after 00 00 01 (a fourth leading zero belongs to the start code).
    std::size_t start = std::size_t(-1);
    for (std::size_t i = 0; i + 2 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (start != std::size_t(-1)) {
            // Zeros in front of the next start code are padding or part of it. A unit itself ends
            // in a non-zero byte, so trimming them loses nothing.
            std::size_t end = i;
            while (end > start && data[end - 1] == 0) --end;
            parseNal(data + start, end - start);
        }
        start = i + 3;
        i += 2;
    }
    if (start != std::size_t(-1) && start < size) parseNal(data + start, size - start);
}

void H264BitstreamParser::parseNal(const std::uint8_t* nal, std::size_t size)
{
    if (size < 2) return;
    const int type = nal[0] & 0x1f;
    const int refIdc = (nal[0] >> 5) & 3;
    Bits b(nal + 1, size - 1);
    if (type == 7) {
        int id = 0;
        Sps s;
        // Stored only after a complete read, so a damaged set leaves the earlier one with that id
        // in use.
        if (parseSps(b, id, s)) m_sps[id] = s;
    } else if (type == 8) {
        int id = 0;
        Pps p;
        if (parsePps(b, id, p)) m_pps[id] = p;
    } else if (type == 1 || type == 5) {
        // A slice that cannot be read keeps the previous QP; with several slices in the buffer the
        // last readable one counts.
        if (const std::optional<int> qp = sliceQp(b, type, refIdc, m_sps, m_pps)) m_lastSliceQp = qp;
    }
}

}  // namespace zuv::webrtc::internal
