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

    // How faceDealyuv smooths one face: the luma is reduced by `scale` to `reduced` and filtered
    // with `lumaDiameter`, the chroma at full size with `chromaDiameter`; 1 or less smooths nothing.
    struct FacePlan {
        int scale;
        cv::Size reduced;
        int lumaDiameter;
        int chromaDiameter;
    };
    FacePlan planFace(const cv::Rect& face) const;

    // Whole-image face smoothing on grey or blue-green-red images; the beauty path does not use
    // these. Faces that do not lie wholly inside the image are left out.
    bool isInside(const cv::Rect& a, const cv::Rect& b) const;
    // Drops the faces that lie inside another one, then faceDeal.
    void dealFace(cv::Mat& image, std::vector<cv::Rect> faces);
    // Faces found on a picture reduced by `scale`, brought back to the image's size.
    void dealFace(cv::Mat& image, std::vector<cv::Rect> faces, int scale);
    void faceDeal(cv::Mat& image, std::vector<cv::Rect> faces);
    void faceDeal(cv::Mat& image, std::vector<cv::Rect> faces, int diameter);
    // The comic colour filter blended into each face (colour images only).
    void faceDealS(cv::Mat& image, std::vector<cv::Rect> faces);
    // False, leaving `result` alone, unless `source` is an 8-bit blue-green-red image.
    bool doFilter(const cv::Mat& source, cv::Mat& result) const;
    // Brightens the 2 x 2 luma blocks whose chroma (a, b: half size) looks like skin.
    bool beBrighter(cv::Mat& image, const cv::Mat& a, const cv::Mat& b) const;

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
