/*
 * Declares a face tracker that carries a list of tracked objects from one frame to the next. The
 * caller supplies the detectors as shared pointers; process takes each grey frame, and the
 * getObjects overloads then hand out the result in three shapes. Nothing here locks, so calls that
 * touch the object list must not overlap.
 */
#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <utility>
#include <vector>

namespace zuv::rtc::face {

// Follows faces through a grey video: each step searches windows around the predicted faces,
// and at long intervals the whole frame. One thread at a time; the owner serialises it.
class SelfDetectionBasedTracker {
public:
    struct Parameters {
        int maxTrackLifetime = 30;
        int detectionPeriodMs = 0;
    };

    class IDetector {
    public:
        virtual void detect(const cv::Mat& image, std::vector<cv::Rect>& objects) = 0;
        virtual ~IDetector() = default;
        void setMinObjectSize(const cv::Size& size) { minObjectSize = size; }
        cv::Size getMinObjectSize() const { return minObjectSize; }

        cv::Size minObjectSize{96, 96};
        // The largest int in both directions, so by default no upper size limit applies.
        cv::Size maxObjectSize{2147483647, 2147483647};
        int minNeighbourCount = 2;
        float scaleFactor = 1.1f;
    };

    enum ObjectStatus { Pending = 0, Visible = 1, Lost = 2, Invalid = 3 };

    struct ExtObject {
        int id;
        cv::Rect location;
        ObjectStatus status;
    };

    SelfDetectionBasedTracker(std::shared_ptr<IDetector> fullFrameDetector,
                              std::shared_ptr<IDetector> trackingDetector, const Parameters& params,
                              std::shared_ptr<IDetector> profileDetector);
    virtual ~SelfDetectionBasedTracker() = default;

    // This class has no thread of its own: run reports false and stop does nothing unless a
    // subclass overrides them.
    virtual bool run() { return false; }
    virtual void stop() {}
    // Empties the object list only; parameters, weights and the step counter keep their values.
    virtual void resetTracking() { m_trackedObjects.clear(); }
    virtual void process(const cv::Mat& imageGray);
    virtual void getObjects(std::vector<cv::Rect>& result);
    virtual void getObjects(std::vector<std::pair<cv::Rect, int>>& result);
    virtual void getObjects(std::vector<ExtObject>& result);
    virtual int addObject(const cv::Rect& location);

    bool setParameters(const Parameters& params);
    const Parameters& getParameters() const { return m_parameters; }

    cv::Rect calcTrackedObjectPositionToShow(int i) const;
    cv::Rect calcTrackedObjectPositionToShow(int i, ObjectStatus& status) const;

    // The two halves of a step: search one predicted region, then match what was found.
    void detectInRegion(const cv::Mat& img, const cv::Rect& region, std::vector<cv::Rect>& detections);
    void updateTrackedObjects(const std::vector<cv::Rect>& detections);

private:
    struct TrackedObject {
        explicit TrackedObject(const cv::Rect& rect);
        static int getNextId();
        std::vector<cv::Rect> positions;
        // Starts at 1 because an object is built from a rectangle that has already been found.
        int numDetectedFrames = 1;
        int missedFrames = 0;
        // Has no default value, so the constructor must set it.
        int id;
    };
    struct InnerParameters {
        int positionHistoryLength = 4;
        int numStepsToWaitBeforeFirstShow = 3;
        int maxMissesBeforeFirstShow = 3;
        int maxMissesWhileShown = 3;
        float searchWindowScale = 2.0f;
        float minSizeRatio = 0.85f;
        float motionPredictionGain = 0.8f;
    };

    Parameters m_parameters;
    InnerParameters m_innerParameters;
    int m_stepsSinceDetection = 58;
    std::vector<TrackedObject> m_trackedObjects;
    std::vector<float> m_positionWeights{1.0f};
    // The weights add up to 1, so a weighted sum keeps the scale: three sizes of 100 give 50 + 30
    // + 20 = 100. Keep that sum when changing them.
    std::vector<float> m_sizeWeights{0.5f, 0.3f, 0.2f};
    // Ownership is shared with the caller. If one detector object is passed for two roles, both
    // see the same size limits.
    std::shared_ptr<IDetector> m_fullFrameDetector;
    std::shared_ptr<IDetector> m_trackingDetector;
    std::shared_ptr<IDetector> m_profileDetector;
};

}  // namespace zuv::rtc::face
