#include "cRvm.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <filesystem>

namespace zuv::rtc::background {

namespace {

// The picture in OpenCV's colour order; empty when it cannot be read. Read through Qt: OpenCV's
// image reader brings some sixty libraries (GIS, DICOM, PDF) into every client's memory.
cv::Mat readPicture(const std::string& path)
{
    if (path.empty()) return {};
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);  // turned as its camera's orientation tag says
    const QImage picture = reader.read().convertToFormat(QImage::Format_RGB888);
    if (picture.isNull()) return {};
    const cv::Mat rgb(picture.height(), picture.width(), CV_8UC3, const_cast<uchar*>(picture.constBits()),
                      static_cast<size_t>(picture.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

}  // namespace

void bg_resieze(const cv::Mat& source, cv::Mat& result, int width, int height)
{
    if (source.empty() || width <= 0 || height <= 0) {
        result.release();
        return;
    }
    if (source.cols == width && source.rows == height) {
        result = source;
        return;
    }
    const float target = float(width) / float(height);
    const float aspect = float(source.cols) / float(source.rows);
    int cropWidth = source.cols, cropHeight = source.rows;
    if (aspect > target)
        cropWidth = int(target * float(source.rows));
    else
        cropHeight = int(float(source.cols) / target);
    cropWidth = std::clamp(cropWidth, 1, source.cols);
    cropHeight = std::clamp(cropHeight, 1, source.rows);
    cv::resize(source(cv::Rect(0, 0, cropWidth, cropHeight)), result, cv::Size(width, height), 0, 0,
               cv::INTER_LINEAR);
}

cRvm::cRvm(std::string modelDir, std::string bgPath, std::string cacheDir, int numThreads)
    : m_modelDir(std::move(modelDir)), m_bgPath(std::move(bgPath)), m_cacheDir(std::move(cacheDir)),
      m_numThreads(numThreads)
{
}

cRvm::~cRvm() { std::printf("debug==== cRvm deallocated \n"); }

int cRvm::rvm_init()
{
    const std::int64_t start = cv::getTickCount();
    // The cascade sits beside the models, or with the beauty resources.
    namespace fs = std::filesystem;
    const fs::path dir(m_modelDir);
    std::string cascade;
    for (const fs::path& candidate : {dir / "lbpcascade_frontalface.xml",
                                      dir.parent_path().parent_path() / "beauty" / "lbpcascade_frontalface.xml",
                                      dir.parent_path() / "beauty" / "lbpcascade_frontalface.xml"}) {
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            cascade = candidate.string();
            break;
        }
    }
    m_matting = std::make_shared<MattingBackend>(cascade);
    m_picture = readPicture(m_bgPath);
    m_background = m_picture;
    std::printf("debug==== rvm init cost: %f \n", double(cv::getTickCount() - start) / cv::getTickFrequency() * 1000);
    return m_matting ? 0 : -1;
}

void cRvm::updateBackground(const std::string& path)
{
    if (path == m_bgPath) return;
    m_bgPath = path;
    m_picture = readPicture(path);
    m_background = m_picture;
}

const cv::Mat& cRvm::fittedBackground(int width, int height)
{
    if (!m_background.empty() && (m_background.cols != width || m_background.rows != height)) {
        // From the picture as read: a fit of an earlier fit (a 4:3 camera's, then HD) loses what the
        // first cut off and is scaled up blurred.
        cv::Mat fitted;
        bg_resieze(m_picture, fitted, width, height);
        m_background = fitted;
    }
    return m_background;
}

int cRvm::predict(const cv::Mat& frame, cv::Mat& output, int width, int height)
{
    output.release();
    if (fittedBackground(width, height).empty()) return 0;
    if (!m_matting) return -1;
    MattingContent content;
    m_matting->detect(frame, content);
    if (content.flag && !content.pha_mat.empty()) swap_background(frame, content.pha_mat, m_background, output);
    return 0;
}

}  // namespace zuv::rtc::background
