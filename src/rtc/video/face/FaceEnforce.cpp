/*
 * Brightens pictures and retouches the faces in them, in place. faceDealyuv works on separate luma
 * and chroma planes; dealFace, faceDeal and faceDealS take a single image. They share one scheme:
 * a filtered copy of the face rectangle is made and then blended back with a weight that falls to
 * zero at the rectangle's edges, so no border shows. The constructor builds the brightness table
 * that both beBrighter overloads read. Rectangles that do not lie wholly inside the picture are
 * left out before any pixel access, because the blending helpers do no bounds checks of their own.
 */
#include "FaceEnforce.h"

#include "TraceLog.h"

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zuv::rtc::face {

// The instance is never deleted, so the pointer stays valid until the process ends. All callers
// share it, and a setting changed through one of them applies to the others.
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
        // The curve is 256 * ln(1 + 2i / 256) / ln 3, cut to a whole number. It lifts the middle
        // tones most and keeps the ends: 0 stays 0, 64 becomes 94, 128 becomes 161 and 255 stays
        // 255, so the result fits a byte and no value gets darker.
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

// Works out the filter sizes for a face. Wide faces are halved first, which makes the filter
// cheaper, and the luma window grows with the reduced width up to 25. If m_winSize were 10, a face
// 400 wide would give scale 2, reduced width 200, luma diameter 20 and chroma diameter (20 + 1) /
// 2 = 10. m_winSize must not be 0, as it is the divisor.
FaceEnforce::FacePlan FaceEnforce::planFace(const cv::Rect& face) const
{
    const int scale = face.width > 300 ? 2 : 1;
    const cv::Size reduced(face.width / scale, face.height / scale);
    const int dY = std::min(25, reduced.width / m_winSize);
    return {scale, reduced, dY, (dY + 1) / 2};
}

void FaceEnforce::beBrighter(cv::Mat& image) const
{
    for (int r = 0; r < image.rows; ++r) {
        // Rows are addressed one by one because a Mat may be a view with gaps between its rows.
        // The image must be 8-bit with one channel.
        std::uint8_t* row = image.ptr<std::uint8_t>(r);
        for (int c = 0; c < image.cols; ++c) row[c] = m_brightMap[row[c]];
    }
}

namespace {

// Weight of a patch pixel: `full` inside, falling linearly to 0 within `band` of every edge.
float edgeWeight(float full, float band, float slope, int i, int j, int rows, int cols)
{
    // The nearest edge decides, as each call can only lower the weight. With full 0.9, band 50 and
    // slope 0.018, a pixel 10 away from its nearest edge gets 0.18, one on the edge gets 0 and one
    // 50 or more away gets 0.9. A patch narrower than twice the band does not reach the full
    // weight.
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

// Lays `patch` over target(rect), every channel with its pixel's edge weight.
void blendPatch(cv::Mat& target, const cv::Mat& patch, const cv::Rect& rect, float full, float band, float slope)
{
    // The patch must have the size of rect and the channel count of target, and rect must lie
    // inside target; the callers see to that.
    const int channels = target.channels();
    for (int i = 0; i < patch.rows; ++i) {
        std::uint8_t* out = target.ptr<std::uint8_t>(rect.y + i) + rect.x * channels;
        const std::uint8_t* in = patch.ptr<std::uint8_t>(i);
        for (int j = 0; j < patch.cols; ++j) {
            // One weight serves all channels of a pixel, so its colour parts are mixed in the same
            // proportion. With weights from 0 to 1 the result lies between the two bytes and
            // cannot overflow.
            const float w = edgeWeight(full, band, slope, i, j, patch.rows, patch.cols);
            for (int k = j * channels; k < (j + 1) * channels; ++k)
                out[k] = std::uint8_t(float(out[k]) * (1 - w) + float(in[k]) * w);
        }
    }
}

// The bilateral filter takes images of one or three channels, and the blending reads plain bytes.
// An image with an alpha channel is therefore refused here instead of raising an OpenCV exception
// later.
bool smoothable(const cv::Mat& image)
{
    return image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3);
}

std::vector<cv::Rect> facesInside(const cv::Mat& image, const std::vector<cv::Rect>& faces)
{
    const cv::Rect bounds(0, 0, image.cols, image.rows);
    std::vector<cv::Rect> inside;
    for (const cv::Rect& face : faces) {
        // A face that sticks out is left out, not clipped: in an image 100 wide, x 60 with width
        // 50 intersects to width 40, which differs from the face.
        if (face.width > 0 && face.height > 0 && (face & bounds) == face)
            inside.push_back(face);
        else
            ZUV_FACE_LOG(1, "face %d,%d %dx%d is not inside the image, left out \n", face.x, face.y, face.width,
                         face.height);
    }
    return inside;
}

using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

void FaceEnforce::faceCombine(cv::Mat& target, const cv::Mat& smoothed, const cv::Rect& rect, float bandFactor) const
{
    // The fade band is a share of the patch height, so luma and chroma fade over the same part of
    // the picture: at 0.06, a luma patch of 200 rows has a band of 12 and its chroma patch of 100
    // rows a band of 6.
    const float band = float(smoothed.rows) * bandFactor;
    blendPatch(target, smoothed, rect, m_showRate, band, m_showRate / band);
}

void FaceEnforce::sharpenImage(cv::Mat& target, const cv::Mat& patch, const cv::Rect& rect) const
{
    const float band = float(double(patch.rows) * 0.1);
    // The weights add up to 1, so flat areas keep their value while differences grow: a pixel of
    // 100 among four neighbours of 90 becomes 500 - 360 = 140.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
    cv::Mat filtered, sharpened;
    // Filtering into floats keeps results below 0 and above 255 for the next step, which takes the
    // absolute value and caps it: -10 becomes 10 and 300 becomes 255.
    cv::filter2D(patch, filtered, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
    cv::convertScaleAbs(filtered, sharpened, 1, 0);
    blendPatch(target, sharpened, rect, 1.0f, band, 1.0f / band);
}

void FaceEnforce::faceDealyuv(cv::Mat& Y, cv::Mat& U, cv::Mat& V, std::vector<cv::Rect> faces, int)
{
    // Brightening covers the whole luma plane, not just the faces, so it happens before the test
    // for an empty face list.
    if (!m_replaceMode) beBrighter(Y);
    if (faces.empty()) return;
    ZUV_FACE_LOG(0, "into faceDealyuv faces size:%d, colorDelta:%d \n", int(faces.size()), m_colorDelta);
    const cv::Rect lumaBounds(0, 0, Y.cols, Y.rows);
    const cv::Rect chromaBounds(0, 0, U.cols, U.rows);
    for (const cv::Rect& R : faces) {
        // Chroma planes have half the luma resolution both ways, so the rectangle is halved. A
        // luma face one pixel wide or high leaves no chroma area, which is why the size is tested
        // again below.
        const cv::Rect C(R.x / 2, R.y / 2, R.width / 2, R.height / 2);
        // Only rectangles wholly inside the planes are touched.
        if (R.width <= 0 || R.height <= 0 || (R & lumaBounds) != R || (C & chromaBounds) != C) continue;
        const FacePlan plan = planFace(R);
        const int dY = plan.lumaDiameter, dUV = plan.chromaDiameter;
        cv::Mat face = Y(R);
        cv::Mat reduced;
        cv::resize(face, reduced, plan.reduced, 0, 0, cv::INTER_LINEAR);
        ZUV_FACE_LOG(0, "bilateralFilter param winSizeY:%d, winSizeUV:%d , temp.cols:%d, winSize:%d\n", dY, dUV,
                     reduced.cols, m_winSize);
        cv::Mat smoothedY;
        // A reduced face narrower than m_winSize gives a diameter of 0, for which bilateralFilter
        // would derive its window from the space sigma of 100. Such small faces skip the filter
        // and are copied at their own size.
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
        // The smoothed luma has to be blended in before the sharpening further down, which reads
        // the plane again and so works on the smoothed face. Chroma is smoothed but not sharpened.
        faceCombine(Y, smoothedY, R, 0.06f);
        if (C.width > 0 && C.height > 0) {
            faceCombine(U, smoothedU, C, 0.06f);
            faceCombine(V, smoothedV, C, 0.06f);
        }
        // A view, so the kernel sees the real neighbours; it is filtered before any write.
        sharpenImage(Y, Y(R), R);
    }
}

bool FaceEnforce::isInside(const cv::Rect& a, const cv::Rect& b) const
{
    // Holds when b lies within a, and also when the two are equal.
    return (a & b) == b;
}

void FaceEnforce::dealFace(cv::Mat& image, std::vector<cv::Rect> faces)
{
    if (faces.size() < 2) {
        if (!faces.empty()) faceDeal(image, faces);
        return;
    }
    // Of two equal faces the first stays: dropping both would leave that face unsmoothed.
    std::vector<cv::Rect> outer;
    // Faces nested in another are dropped so that the same skin is not smoothed twice. Faces that
    // merely overlap are both kept, and their common part is filtered once for each.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        bool inner = false;
        for (std::size_t j = 0; j < faces.size() && !inner; ++j)
            inner = j != i && isInside(faces[j], faces[i]) && (faces[j] != faces[i] || j < i);
        if (!inner) outer.push_back(faces[i]);
    }
    faceDeal(image, outer);
}

// Takes faces found in a picture reduced by scale and maps them to the full image. Those starting
// outside it are skipped, and those reaching its right or bottom edge are shortened.
void FaceEnforce::dealFace(cv::Mat& image, std::vector<cv::Rect> faces, int scale)
{
    if (scale < 1) {
        ZUV_FACE_LOG(1, "dealFace scale %d refused \n", scale);
        return;
    }
    const long long cols = image.cols, rows = image.rows;
    std::vector<cv::Rect> scaled;
    for (cv::Rect f : faces) {
        // Multiplied in 64 bits, so large coordinates cannot overflow before the range test.
        const long long x = 1LL * f.x * scale, y = 1LL * f.y * scale;
        if (x < 0 || x >= cols || y < 0 || y >= rows) continue;
        // The width is shortened in reduced units and then scaled. With 640 columns, scale 4, x
        // 100 and width 70, the end 170 * 4 = 680 is too far, so the width becomes 160 - 100 - 1 =
        // 59 and the result spans 400 to 636.
        if ((1LL * f.x + f.width) * scale >= cols) f.width = int(cols / scale) - f.x - 1;
        if ((1LL * f.y + f.height) * scale >= rows) f.height = int(rows / scale) - f.y - 1;
        if (f.width <= 0 || f.height <= 0) continue;
        scaled.emplace_back(int(x), int(y), f.width * scale, f.height * scale);
    }
    dealFace(image, scaled);
}

void FaceEnforce::faceDeal(cv::Mat& image, std::vector<cv::Rect> faces)
{
    if (!smoothable(image)) {
        ZUV_FACE_LOG(1, "faceDeal needs an 8-bit grey or colour image, type %d refused \n", image.type());
        return;
    }
    for (const cv::Rect& R : facesInside(image, faces)) {
        const Clock::time_point start = Clock::now();
        // Wide faces are filtered reduced, and blended in more weakly.
        const int reduction = R.width > 800 ? 4 : R.width > 600 ? 3 : R.width > 400 ? 2 : 1;
        cv::Mat reduced, filtered, smoothed;
        // A very flat face, say 900 by 3, would get a height of 3 / 4 = 0, which resize refuses;
        // hence the minimum of 1. The width needs none, as reduction starts above 400.
        cv::resize(image(R), reduced, cv::Size(R.width / reduction, std::max(1, R.height / reduction)), 0, 0,
                   cv::INTER_LINEAR);
        const Clock::time_point resized = Clock::now();
        ZUV_FACE_LOG(0, "color change cost time: %f ms \n", msBetween(start, resized));
        // The window stays at 5 pixels, so on a picture reduced by 3 it covers about 15 pixels of
        // the original at a fraction of the cost.
        cv::bilateralFilter(reduced, filtered, 5, 40, 100);
        cv::resize(filtered, smoothed, R.size(), 0, 0, cv::INTER_LINEAR);
        const Clock::time_point smoothedAt = Clock::now();
        ZUV_FACE_LOG(0, "bilateralFilter cost time: %f ms \n", msBetween(resized, smoothedAt));
        // The slope does not change with the reduction, so a lower full weight is reached sooner:
        // at reduction 2 the weight is 0.45 and the fade ends 25 pixels in, not 50.
        blendPatch(image, smoothed, R, 0.9f / float(reduction), 50, 0.9f / 50);
        const Clock::time_point end = Clock::now();
        ZUV_FACE_LOG(0, "adjust cost time: %f ms \n", msBetween(smoothedAt, end));
        ZUV_FACE_LOG(0, "totoal cost time: %f ms \n", msBetween(start, end));
    }
}

// Filters at full size with the caller's diameter. The fade is 20 pixels wide, so 10 pixels in the
// weight is 0.45.
void FaceEnforce::faceDeal(cv::Mat& image, std::vector<cv::Rect> faces, int diameter)
{
    // A diameter below 1 would be taken from the space sigma: a 301-pixel window.
    if (!smoothable(image) || diameter < 1) {
        ZUV_FACE_LOG(1, "faceDeal image type %d, diameter %d refused \n", image.type(), diameter);
        return;
    }
    for (const cv::Rect& R : facesInside(image, faces)) {
        const Clock::time_point start = Clock::now();
        ZUV_FACE_LOG(0, "color change cost time: %f ms \n", 0.0);
        cv::Mat smoothed;
        cv::bilateralFilter(image(R), smoothed, diameter, 40, 100);
        const Clock::time_point smoothedAt = Clock::now();
        ZUV_FACE_LOG(0, "bilateralFilter cost time: %f ms \n", msBetween(start, smoothedAt));
        blendPatch(image, smoothed, R, 0.9f, 20, 0.9f / 20);
        const Clock::time_point end = Clock::now();
        ZUV_FACE_LOG(0, "adjust cost time: %f ms \n", msBetween(smoothedAt, end));
        ZUV_FACE_LOG(0, "totoal cost time: %f ms \n", msBetween(start, end));
    }
}

void FaceEnforce::faceDealS(cv::Mat& image, std::vector<cv::Rect> faces)
{
    const Clock::time_point start = Clock::now();
    for (const cv::Rect& R : facesInside(image, faces)) {
        cv::Mat filtered;
        // doFilter recolours instead of smoothing. Where it refuses the image type the blend is
        // skipped and the image stays unchanged.
        if (doFilter(image(R), filtered)) blendPatch(image, filtered, R, 0.9f, 50, 0.9f / 50);
    }
    std::printf("totoal cost time:%fms\n", msBetween(start, Clock::now()));
}

bool FaceEnforce::doFilter(const cv::Mat& source, cv::Mat& result) const
{
    if (source.type() != CV_8UC3) {
        ZUV_FACE_LOG(1, "doFilter needs a colour image, type %d refused \n", source.type());
        return false;
    }
    result.create(source.size(), CV_8UC3);
    for (int r = 0; r < source.rows; ++r) {
        const cv::Vec3b* in = source.ptr<cv::Vec3b>(r);
        cv::Vec3b* out = result.ptr<cv::Vec3b>(r);
        for (int c = 0; c < source.cols; ++c) {
            // Each new channel is a product of old ones divided by 256. Blue 100, green 120 and
            // red 200 give red 200 * 340 >> 8 = 265, capped to 255, green 200 * 280 >> 8 = 218 and
            // blue 120 * 280 >> 8 = 131. The inner sum can be negative, hence the absolute value,
            // and can reach 765, hence the cap.
            const int b = in[c][0], g = in[c][1], red = in[c][2];
            out[c][2] = std::uint8_t(std::min(255, (red * std::abs(2 * g + red - b)) >> 8));
            out[c][1] = std::uint8_t(std::min(255, (red * std::abs(2 * b + red - g)) >> 8));
            out[c][0] = std::uint8_t(std::min(255, (g * std::abs(2 * b + red - g)) >> 8));
        }
    }
    return true;
}

// Brightens just those pixels whose values in the half-size planes a and b pass a ratio test; each
// entry there governs a 2 by 2 block of the image. False means the planes do not fit and nothing
// was changed, while true may also mean that no block passed.
bool FaceEnforce::beBrighter(cv::Mat& image, const cv::Mat& a, const cv::Mat& b) const
{
    if (image.type() != CV_8UC1 || a.type() != CV_8UC1 || b.type() != CV_8UC1 || a.size() != b.size() ||
        image.rows < 2 * a.rows || image.cols < 2 * a.cols) {
        ZUV_FACE_LOG(1, "beBrighter planes %dx%d and %dx%d do not fit an image of %dx%d \n", a.cols, a.rows, b.cols,
                     b.rows, image.cols, image.rows);
        return false;
    }
    for (int r = 0; r < a.rows; ++r) {
        const std::uint8_t* ra = a.ptr<std::uint8_t>(r);
        const std::uint8_t* rb = b.ptr<std::uint8_t>(r);
        std::uint8_t* top = image.ptr<std::uint8_t>(2 * r);
        std::uint8_t* bottom = image.ptr<std::uint8_t>(2 * r + 1);
        for (int c = 0; c < a.cols; ++c) {
            // The divisor is the distance of a from 128; at exactly 128 it would be 0, so 1 is
            // used.
            const int divisor = ra[c] == 128 ? 1 : ra[c] - 128;
            // A ratio in percent, which passes from -569 to -59. With a at 108 and b at 158 it is
            // 3000 / -20 = -150 and the block is brightened; with b at 138 it is -50 and the block
            // is skipped.
            const int ratio = (rb[c] - 128) * 100 / divisor;
            if (ratio <= -570 || ratio >= -58) continue;
            for (std::uint8_t* row : {top, bottom})
                for (int k = 2 * c; k < 2 * c + 2; ++k) row[k] = m_brightMap[row[k]];
        }
    }
    return true;
}

}  // namespace zuv::rtc::face
