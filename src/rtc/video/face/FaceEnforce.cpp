#include "FaceEnforce.h"

#include "TraceLog.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>

namespace zuv::rtc::face {

FaceEnforce* FaceEnforce::getInstance()
{
    static FaceEnforce* instance = new FaceEnforce;
    return instance;
}

FaceEnforce::FaceEnforce()
{
    std::printf("FaceEnforce() is called\n");
    const double ln3 = std::log(3.0);
    for (int i = 0; i < 256; ++i) {
        float lifted = 256.0f * std::log(1.0f + 2.0f * float(i) / 256.0f);
        m_brightMap[std::size_t(i)] = std::uint8_t(float(double(lifted) / ln3));
    }
    ZUV_FACE_LOG(1, "show rate get is : %f ,winSize is: %d ,colorDelta is:%d \n", double(m_showRate), m_winSize,
                 m_colorDelta);
    std::printf("show rate get is :%f\n,winSize is :%d\n,colorDelta is :%d\n", double(m_showRate), m_winSize,
                m_colorDelta);
}

void FaceEnforce::printMap() const
{
    for (int i = 0; i < 256; ++i) ZUV_FACE_LOG(0, "brightMap %d is %d", i, m_brightMap[std::size_t(i)]);
}

std::pair<int, int> FaceEnforce::filterDiameters(int faceWidth) const
{
    const int scale = faceWidth > 300 ? 2 : 1;
    const int dY = std::min(25, (faceWidth / scale) / m_winSize);
    return {dY, (dY + 1) / 2};
}

void FaceEnforce::beBrighter(cv::Mat& image) const
{
    for (int r = 0; r < image.rows; ++r) {
        std::uint8_t* row = image.ptr<std::uint8_t>(r);
        for (int c = 0; c < image.cols; ++c) row[c] = m_brightMap[row[c]];
    }
}

namespace {

// Weight of a patch pixel: `full` inside, falling linearly to 0 within `band` of every edge.
float edgeWeight(float full, float band, float slope, int i, int j, int rows, int cols)
{
    float w = full;
    auto lower = [&](int distance) {
        if (band > float(distance) && w > slope * float(distance)) w = slope * float(distance);
    };
    lower(j);
    lower(i);
    lower(cols - 1 - j);
    lower(rows - 1 - i);
    return w;
}

}  // namespace

void FaceEnforce::faceCombine(cv::Mat& target, const cv::Mat& smoothed, const cv::Rect& rect, float bandFactor) const
{
    const float band = float(smoothed.rows) * bandFactor;
    const float slope = m_showRate / band;
    for (int i = 0; i < smoothed.rows; ++i) {
        std::uint8_t* out = target.ptr<std::uint8_t>(rect.y + i) + rect.x;
        const std::uint8_t* in = smoothed.ptr<std::uint8_t>(i);
        for (int j = 0; j < smoothed.cols; ++j) {
            const float w = edgeWeight(m_showRate, band, slope, i, j, smoothed.rows, smoothed.cols);
            out[j] = std::uint8_t(float(out[j]) * (1 - w) + float(in[j]) * w);
        }
    }
}

void FaceEnforce::sharpenImage(cv::Mat& target, const cv::Mat& patch, const cv::Rect& rect) const
{
    const float band = float(double(patch.rows) * 0.1);
    const float slope = 1.0f / band;
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
    cv::Mat filtered, sharpened;
    cv::filter2D(patch, filtered, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
    cv::convertScaleAbs(filtered, sharpened, 1, 0);
    for (int i = 0; i < sharpened.rows; ++i) {
        std::uint8_t* out = target.ptr<std::uint8_t>(rect.y + i) + rect.x;
        const std::uint8_t* in = sharpened.ptr<std::uint8_t>(i);
        for (int j = 0; j < sharpened.cols; ++j) {
            const float w = edgeWeight(1.0f, band, slope, i, j, sharpened.rows, sharpened.cols);
            out[j] = std::uint8_t(float(out[j]) * (1 - w) + float(in[j]) * w);
        }
    }
}

void FaceEnforce::faceDealyuv(cv::Mat& Y, cv::Mat& U, cv::Mat& V, std::vector<cv::Rect> faces, int)
{
    if (!m_replaceMode) beBrighter(Y);
    if (faces.empty()) return;
    ZUV_FACE_LOG(0, "into faceDealyuv faces size:%d, colorDelta:%d \n", int(faces.size()), m_colorDelta);
    const cv::Rect lumaBounds(0, 0, Y.cols, Y.rows);
    const cv::Rect chromaBounds(0, 0, U.cols, U.rows);
    for (const cv::Rect& R : faces) {
        const cv::Rect C(R.x / 2, R.y / 2, R.width / 2, R.height / 2);
        // Only rectangles wholly inside the planes are touched.
        if (R.width <= 0 || R.height <= 0 || (R & lumaBounds) != R || (C & chromaBounds) != C) continue;
        const int scale = R.width > 300 ? 2 : 1;
        cv::Mat face = Y(R);
        cv::Mat reduced;
        cv::resize(face, reduced, cv::Size(face.cols / scale, face.rows / scale), 0, 0, cv::INTER_LINEAR);
        const int dY = std::min(25, reduced.cols / m_winSize);
        const int dUV = (dY + 1) / 2;
        ZUV_FACE_LOG(0, "bilateralFilter param winSizeY:%d, winSizeUV:%d , temp.cols:%d, winSize:%d\n", dY, dUV,
                     reduced.cols, m_winSize);
        cv::Mat smoothedY;
        if (dY > 1) {
            cv::Mat filtered;
            cv::bilateralFilter(reduced, filtered, dY, m_colorDelta, 100, cv::BORDER_REFLECT_101);
            cv::resize(filtered, smoothedY, R.size(), 0, 0, cv::INTER_LINEAR);
        } else {
            cv::resize(face, smoothedY, R.size(), 0, 0, cv::INTER_LINEAR);
        }
        cv::Mat smoothedU, smoothedV;
        if (dUV > 1 && C.width > 0 && C.height > 0) {
            cv::bilateralFilter(U(C), smoothedU, dUV, m_colorDelta, 100, cv::BORDER_REFLECT_101);
            cv::bilateralFilter(V(C), smoothedV, dUV, m_colorDelta, 100, cv::BORDER_REFLECT_101);
        } else {
            smoothedU = U(C).clone();
            smoothedV = V(C).clone();
        }
        faceCombine(Y, smoothedY, R, 0.06f);
        if (C.width > 0 && C.height > 0) {
            faceCombine(U, smoothedU, C, 0.06f);
            faceCombine(V, smoothedV, C, 0.06f);
        }
        // A view, so the kernel sees the real neighbours; it is filtered before any write.
        sharpenImage(Y, Y(R), R);
    }
}

}  // namespace zuv::rtc::face
