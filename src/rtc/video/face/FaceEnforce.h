#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <atomic>
#include <vector>

namespace zuv::rtc::face {

// The beauty effect's image operations on private copies of an I420 frame: a whole-frame
// brightening, and per face an edge-preserving smoothing and a sharpening, both blended in
// with feathered edges. One shared instance; the settings are fixed.
class FaceEnforce {
public:
    static FaceEnforce* getInstance();

    // Y is height x width, U and V (height / 2) x (width / 2); faces lie inside Y.
    void faceDealyuv(cv::Mat& Y, cv::Mat& U, cv::Mat& V, std::vector<cv::Rect> faces, int option = 0);
    void applyReplace(bool on) { m_replaceMode = on; }

    void beBrighter(cv::Mat& image) const;
    void faceCombine(cv::Mat& target, const cv::Mat& smoothed, const cv::Rect& rect, float bandFactor) const;
    void sharpenImage(cv::Mat& target, const cv::Mat& patch, const cv::Rect& rect) const;
    void printMap() const;

    // The diameters the smoothing would use for a face this wide (luma, chroma).
    std::pair<int, int> filterDiameters(int faceWidth) const;
    std::uint8_t brightMap(int value) const { return m_brightMap[std::size_t(value & 0xff)]; }
    float showRate() const { return m_showRate; }

private:
    FaceEnforce();
    std::array<std::uint8_t, 256> m_brightMap{};
    int m_winSize = 21;
    float m_showRate = 0.6f;
    int m_colorDelta = 36;
    std::atomic<bool> m_replaceMode{false};
};

}  // namespace zuv::rtc::face
