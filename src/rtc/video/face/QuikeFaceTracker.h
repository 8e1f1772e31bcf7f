#pragma once

#include "SelfDetectionBasedTracker.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zuv::rtc::face {

// The beauty engine's face tracker: detection steps run on the engine's worker; the frame path
// reads the faces shown after the last finished step, never a list that a step is changing.
class QuikeFaceTracker {
public:
    QuikeFaceTracker();

    void initTacker(const char* frontalPath, const char* profilePath);
    // The same over detectors of the caller's.
    void initTacker(std::shared_ptr<SelfDetectionBasedTracker::IDetector> frontal,
                    std::shared_ptr<SelfDetectionBasedTracker::IDetector> profile);
    void process(cv::Mat& gray);
    void getObject(std::vector<cv::Rect>& faces);
    void process(cv::Mat& gray, std::vector<cv::Rect>& faces);
    void stopTacker();
    // Forgets every tracked face (after a failed step).
    void resetTracking();

    bool started() const { return m_started; }

private:
    std::atomic<bool> m_started{false};
    std::mutex m_trackerMutex;  // worker-side: init, steps and stop
    std::shared_ptr<SelfDetectionBasedTracker> m_detectionTracker;
    std::mutex m_shownMutex;  // held only to copy the published list
    std::vector<cv::Rect> m_shown;
};

}  // namespace zuv::rtc::face
