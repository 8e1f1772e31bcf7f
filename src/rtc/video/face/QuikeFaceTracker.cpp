#include "QuikeFaceTracker.h"

#include "QuikeDetectorAdapter.h"

#include <cstdio>

namespace zuv::rtc::face {

QuikeFaceTracker::QuikeFaceTracker() { std::printf("QuikeFaceTracker construct\n"); }

void QuikeFaceTracker::initTacker(const char* frontalPath, const char* profilePath)
{
    initTacker(std::make_shared<QuikeDetectorAdapter>(frontalPath), std::make_shared<QuikeDetectorAdapter>(profilePath));
}

void QuikeFaceTracker::initTacker(std::shared_ptr<SelfDetectionBasedTracker::IDetector> frontal,
                                  std::shared_ptr<SelfDetectionBasedTracker::IDetector> profile)
{
    SelfDetectionBasedTracker::Parameters parameters;
    parameters.detectionPeriodMs = 1000;
    auto tracker = std::make_shared<SelfDetectionBasedTracker>(frontal, frontal, parameters, profile);
    {
        std::lock_guard lock(m_trackerMutex);
        m_detectionTracker = std::move(tracker);
    }
    {
        std::lock_guard lock(m_shownMutex);
        m_shown.clear();
    }
    m_started = true;
}

void QuikeFaceTracker::process(cv::Mat& gray)
{
    if (!m_started) return;
    std::vector<cv::Rect> shown;
    {
        std::lock_guard lock(m_trackerMutex);
        if (!m_detectionTracker) return;
        m_detectionTracker->process(gray);
        m_detectionTracker->getObjects(shown);
    }
    std::lock_guard lock(m_shownMutex);
    m_shown = std::move(shown);
}

void QuikeFaceTracker::getObject(std::vector<cv::Rect>& faces)
{
    if (!m_started) {
        faces.clear();
        return;
    }
    std::lock_guard lock(m_shownMutex);
    faces = m_shown;
}

void QuikeFaceTracker::process(cv::Mat& gray, std::vector<cv::Rect>& faces)
{
    std::printf("roi start\n");
    process(gray);
    getObject(faces);
    std::printf("roi num is :%d\n", int(faces.size()));
}

void QuikeFaceTracker::stopTacker()
{
    m_started = false;
    std::lock_guard lock(m_trackerMutex);
    if (m_detectionTracker) m_detectionTracker->stop();
}

void QuikeFaceTracker::resetTracking()
{
    {
        std::lock_guard lock(m_trackerMutex);
        if (m_detectionTracker) m_detectionTracker->resetTracking();
    }
    std::lock_guard lock(m_shownMutex);
    m_shown.clear();
}

}  // namespace zuv::rtc::face
