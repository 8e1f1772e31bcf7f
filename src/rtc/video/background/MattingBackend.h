#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <deque>
#include <string>

namespace zuv::rtc::background {

// What a matting step gives back: the foreground, the alpha matte (float, 0..1, frame size),
// the composite it was made for, and whether the matte can be used.
struct MattingContent {
    cv::Mat fgr_mat;
    cv::Mat pha_mat;
    cv::Mat merge_mat;
    bool flag = false;
};

// Cuts the person out of camera frames with OpenCV alone: face seeds from the frontal cascade,
// a person prior below each face, what moved against the still background of recent frames,
// and the previous frame's matte seed a GrabCut at reduced resolution; the matte's edges are
// feathered. Frames of any size; one thread at a time.
class MattingBackend {
public:
    static constexpr int kWorkWidth = 160;
    static constexpr int kHistory = 15;
    static constexpr int kSampleEvery = 4;

    // The cascade is optional: without it only motion and the previous matte seed the cut.
    explicit MattingBackend(const std::string& frontalCascadePath);
    void detect(const cv::Mat& bgr, MattingContent& content);

private:
    cv::Mat stillBackground() const;
    static void nobody(const cv::Mat& bgr, MattingContent& content);

    cv::CascadeClassifier m_cascade;
    bool m_hasCascade = false;
    std::deque<cv::Mat> m_history;  // recent grey frames at working size
    cv::Mat m_previousMatte;        // CV_8U at working size, 255 = person
    std::uint64_t m_frameCount = 0;
};

// output = frame where the matte says person, background elsewhere, blended along the edges.
void swap_background(const cv::Mat& frame, const cv::Mat& alpha, const cv::Mat& background, cv::Mat& output);

}  // namespace zuv::rtc::background
