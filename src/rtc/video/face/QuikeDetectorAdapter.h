#pragma once

#include "SelfDetectionBasedTracker.h"

#include <opencv2/objdetect.hpp>

namespace zuv::rtc::face {

// A cascade classifier as the tracker's detector. A cascade that did not load finds nothing.
class QuikeDetectorAdapter final : public SelfDetectionBasedTracker::IDetector {
public:
    explicit QuikeDetectorAdapter(const char* cascadePath);
    void detect(const cv::Mat& image, std::vector<cv::Rect>& objects) override;
    bool isLoaded() const { return m_isLoadSuc; }

private:
    cv::CascadeClassifier m_cascade;
    bool m_isLoadSuc = false;
};

}  // namespace zuv::rtc::face
