#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace zuv::webrtc::internal {

// Reads the quantiser of H.264 slices from Annex B access units. It keeps the parameter sets
// it has seen, so a slice of a later unit is read with the sets an earlier one carried.
class H264BitstreamParser {
public:
    void parse(const std::uint8_t* data, std::size_t size);
    // The QP of the last slice parsed (pic_init_qp + slice_qp_delta), none before a slice
    // whose parameter sets were known.
    std::optional<int> lastSliceQp() const { return m_lastSliceQp; }

    struct Sps {
        int chromaArrayType = 1;
        bool separateColourPlane = false;
        int log2MaxFrameNum = 4;
        int picOrderCntType = 0;
        int log2MaxPocLsb = 4;
        bool deltaPicOrderAlwaysZero = false;
        bool frameMbsOnly = true;
    };
    struct Pps {
        int spsId = 0;
        bool cabac = false;
        bool bottomFieldPicOrderPresent = false;
        int numRefIdxL0Default = 1;
        int numRefIdxL1Default = 1;
        bool weightedPred = false;
        int weightedBipredIdc = 0;
        int picInitQp = 26;
        bool redundantPicCntPresent = false;
    };

private:
    void parseNal(const std::uint8_t* nal, std::size_t size);

    std::map<int, Sps> m_sps;
    std::map<int, Pps> m_pps;
    std::optional<int> m_lastSliceQp;
};

}  // namespace zuv::webrtc::internal
