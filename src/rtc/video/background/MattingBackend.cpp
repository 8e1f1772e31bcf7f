#include "MattingBackend.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace zuv::rtc::background {

MattingBackend::MattingBackend(const std::string& frontalCascadePath)
{
    try {
        m_hasCascade = !frontalCascadePath.empty() && m_cascade.load(frontalCascadePath);
    } catch (const cv::Exception&) {
        m_hasCascade = false;
    }
}

// Per-pixel median of the recent frames: what stands still there.
cv::Mat MattingBackend::stillBackground() const
{
    const cv::Mat& first = m_history.front();
    cv::Mat median(first.size(), CV_8UC1);
    std::vector<std::uint8_t> values(m_history.size());
    for (int y = 0; y < first.rows; ++y) {
        for (int x = 0; x < first.cols; ++x) {
            for (std::size_t k = 0; k < m_history.size(); ++k) values[k] = m_history[k].at<std::uint8_t>(y, x);
            std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
            median.at<std::uint8_t>(y, x) = values[values.size() / 2];
        }
    }
    return median;
}

// Nobody found is a matte too, all room: the picture takes the whole frame. Without it the room the
// user hides would pass unchanged whenever nothing moves and no face is seen.
void MattingBackend::nobody(const cv::Mat& bgr, MattingContent& content)
{
    content.pha_mat = cv::Mat::zeros(bgr.size(), CV_32F);
    content.fgr_mat = bgr;
    content.flag = true;
}

void MattingBackend::detect(const cv::Mat& bgr, MattingContent& content)
{
    content = {};
    if (bgr.empty() || bgr.type() != CV_8UC3) return;
    const double scale = double(kWorkWidth) / bgr.cols;
    const cv::Size work(kWorkWidth, std::max(1, int(bgr.rows * scale + 0.5)));
    cv::Mat small, grey;
    cv::resize(bgr, small, work, 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);

    // A new working size starts a new room: also when no matte was kept (the room held nobody).
    if (!m_previousMatte.empty() && m_previousMatte.size() != work) m_previousMatte.release();
    if (!m_history.empty() && m_history.back().size() != work) m_history.clear();
    // Every few frames into the history, so a slowly moving person does not become the room.
    if (m_frameCount++ % kSampleEvery == 0) {
        m_history.push_back(grey);
        if (int(m_history.size()) > kHistory) m_history.pop_front();
    }

    cv::Mat mask(work, CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
    bool seeded = false;
    if (m_history.size() >= 3) {
        // What differs from the still room may be the person, or the room where the person was:
        // only probable, and the colour models of the cut decide.
        cv::Mat diff;
        cv::absdiff(grey, stillBackground(), diff);
        mask.setTo(cv::GC_BGD, diff < 8);
        cv::Mat moved;
        cv::erode(diff > 25, moved, cv::Mat(), cv::Point(-1, -1), 1);
        mask.setTo(cv::GC_PR_FGD, moved);
        seeded = cv::countNonZero(moved) > 0;
    }
    if (!m_previousMatte.empty()) {
        cv::Mat keep = (m_previousMatte > 127) & (mask != cv::GC_FGD);
        mask.setTo(cv::GC_PR_FGD, keep);
        seeded = seeded || cv::countNonZero(keep) > 0;
    }
    if (m_hasCascade) {
        std::vector<cv::Rect> faces;
        cv::Mat fullGrey;
        cv::cvtColor(bgr, fullGrey, cv::COLOR_BGR2GRAY);
        m_cascade.detectMultiScale(fullGrey, faces, 1.1, 3, 0, cv::Size(48, 48));
        const cv::Rect plane(0, 0, work.width, work.height);
        for (const cv::Rect& f : faces) {
            const cv::Rect face(int(f.x * scale), int(f.y * scale), std::max(1, int(f.width * scale)),
                                std::max(1, int(f.height * scale)));
            // Shoulders and body below the face, about three faces wide.
            const cv::Rect body(face.x - face.width, face.y + face.height / 2, face.width * 3, work.height);
            mask(body & plane).setTo(cv::GC_PR_FGD);
            mask(face & plane).setTo(cv::GC_FGD);
            seeded = true;
        }
    }
    const bool hasBackground = cv::countNonZero(mask == cv::GC_BGD) + cv::countNonZero(mask == cv::GC_PR_BGD) > 0;
    if (!hasBackground) {  // it may all be the person: no usable matte, the frame stays
        m_previousMatte.release();
        return;
    }
    if (!seeded) {
        m_previousMatte.release();
        return nobody(bgr, content);
    }
    cv::Mat bgModel, fgModel;
    try {
        cv::grabCut(small, mask, cv::Rect(), bgModel, fgModel, 3, cv::GC_INIT_WITH_MASK);
    } catch (const cv::Exception&) {
        // Too few samples of one side for the colour models: the seeds are the matte.
    }
    cv::Mat person = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    cv::morphologyEx(person, person, cv::MORPH_OPEN, cv::Mat());
    m_previousMatte = person;
    if (cv::countNonZero(person) == 0) return nobody(bgr, content);

    cv::Mat alpha;
    person.convertTo(alpha, CV_32F, 1.0 / 255);
    cv::resize(alpha, alpha, bgr.size(), 0, 0, cv::INTER_LINEAR);
    const int feather = std::max(3, (bgr.cols / 160) | 1);
    cv::GaussianBlur(alpha, alpha, cv::Size(feather, feather), 0);
    content.pha_mat = alpha;
    content.fgr_mat = bgr;
    content.flag = true;
}

void swap_background(const cv::Mat& frame, const cv::Mat& alpha, const cv::Mat& background, cv::Mat& output)
{
    if (frame.empty() || alpha.size() != frame.size() || background.size() != frame.size() ||
        frame.type() != CV_8UC3 || background.type() != CV_8UC3) {
        output.release();
        return;
    }
    output.create(frame.size(), CV_8UC3);
    for (int y = 0; y < frame.rows; ++y) {
        const cv::Vec3b* f = frame.ptr<cv::Vec3b>(y);
        const cv::Vec3b* b = background.ptr<cv::Vec3b>(y);
        const float* a = alpha.ptr<float>(y);
        cv::Vec3b* o = output.ptr<cv::Vec3b>(y);
        for (int x = 0; x < frame.cols; ++x) {
            const float w = std::clamp(a[x], 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) o[x][c] = cv::saturate_cast<std::uint8_t>(f[x][c] * w + b[x][c] * (1 - w));
        }
    }
}

}  // namespace zuv::rtc::background
