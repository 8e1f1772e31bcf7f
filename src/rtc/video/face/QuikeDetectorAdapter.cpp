#include "QuikeDetectorAdapter.h"

#include "TraceLog.h"

namespace zuv::rtc::face {

QuikeDetectorAdapter::QuikeDetectorAdapter(const char* cascadePath)
{
    try {
        m_isLoadSuc = cascadePath && m_cascade.load(cascadePath);
    } catch (const cv::Exception&) {
        m_isLoadSuc = false;  // a malformed file is a file that did not load
    }
    if (!m_isLoadSuc) ZUV_FACE_LOG(1, "Fail to load the model!you can check your face xml first.");
}

void QuikeDetectorAdapter::detect(const cv::Mat& image, std::vector<cv::Rect>& objects)
{
    ZUV_FACE_LOG(1, "QuikeDetectorAdapter detect() called,Mat size is: %d , %d \n", image.cols, image.rows);
    if (!m_isLoadSuc) {
        ZUV_FACE_LOG(1, "isLoadSuc is false.");
        return;
    }
    ZUV_FACE_LOG(1, "detectMultiScale.");
    m_cascade.detectMultiScale(image, objects, double(scaleFactor), minNeighbourCount, 0, minObjectSize,
                               maxObjectSize);
    ZUV_FACE_LOG(1, "QuikeDetectorAdapter detect() finish, obj size is %d \n", int(objects.size()));
}

}  // namespace zuv::rtc::face
