#pragma once

#include "MattingBackend.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace zuv::rtc::background {

// Fits an image to width x height: cut to the target's aspect from the top-left corner, then scaled.
void bg_resieze(const cv::Mat& source, cv::Mat& result, int width, int height);

// The matting wrapper: predicts a matte for a frame and composes it over the background
// picture, which it keeps fitted to the frame size. Replacement queue only.
class cRvm {
public:
    static constexpr const char* kModelFile = "/rvm_mobilenetv3_fp32-1080-1920.mnn";

    cRvm(std::string modelDir, std::string bgPath, std::string cacheDir, int numThreads);
    ~cRvm();

    int rvm_init();
    // 0 (output empty when there is no picture or no usable matte), -1 without a matting instance.
    int predict(const cv::Mat& frame, cv::Mat& output, int width, int height);
    void updateBackground(const std::string& path);
    // The picture refitted to width x height (kept so, for the frames that follow); empty without one.
    const cv::Mat& fittedBackground(int width, int height);
    const std::string& bgPath() const { return m_bgPath; }
    const cv::Mat& background() const { return m_background; }

private:
    std::string m_modelDir;
    std::string m_bgPath;
    std::string m_cacheDir;
    int m_numThreads;
    std::shared_ptr<MattingBackend> m_matting;
    cv::Mat m_picture;     // as read: each size is fitted from it, not from an earlier fit
    cv::Mat m_background;  // m_picture fitted to the last frame size
};

}  // namespace zuv::rtc::background
