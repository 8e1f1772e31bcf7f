#include "SelfDetectionBasedTracker.h"

#include "TraceLog.h"

#include <opencv2/core/utility.hpp>

#include <atomic>
#include <cmath>

namespace zuv::rtc::face {

namespace {

cv::Point2f centerRect(const cv::Rect& r) { return {float(r.x) + float(r.width) / 2, float(r.y) + float(r.height) / 2}; }

// Halves to even, as the platform's rint.
int roundInt(double v) { return int(std::rint(v)); }

cv::Rect scaleRect(const cv::Rect& r, float scale)
{
    const cv::Point2f c = centerRect(r);
    const float w = float(r.width) * scale;
    const float h = float(r.height) * scale;
    return {roundInt(c.x - w / 2), roundInt(c.y - h / 2), roundInt(w), roundInt(h)};
}

}  // namespace

SelfDetectionBasedTracker::TrackedObject::TrackedObject(const cv::Rect& rect) : positions{rect}, id(getNextId()) {}

int SelfDetectionBasedTracker::TrackedObject::getNextId()
{
    static std::atomic<int> next{0};
    return next++;
}

SelfDetectionBasedTracker::SelfDetectionBasedTracker(std::shared_ptr<IDetector> fullFrameDetector,
                                                     std::shared_ptr<IDetector> trackingDetector,
                                                     const Parameters& params,
                                                     std::shared_ptr<IDetector> profileDetector)
    : m_parameters(params),
      m_fullFrameDetector(std::move(fullFrameDetector)),
      m_trackingDetector(std::move(trackingDetector)),
      m_profileDetector(std::move(profileDetector))
{
    CV_Assert((params.maxTrackLifetime >= 0) && m_trackingDetector);
}

bool SelfDetectionBasedTracker::setParameters(const Parameters& params)
{
    if (params.maxTrackLifetime < 0) {
        ZUV_FACE_LOG(1, "DetectionBasedTracker::setParameters: ERROR: wrong parameters value");
        return false;
    }
    m_parameters = params;
    return true;
}

void SelfDetectionBasedTracker::process(const cv::Mat& imageGray)
{
    CV_Assert(imageGray.type() == CV_8UC1);
    ++m_stepsSinceDetection;

    static const double frequency = cv::getTickFrequency();
    static std::atomic<std::int64_t> previous{cv::getTickCount()};
    const std::int64_t ticks = cv::getTickCount();
    ZUV_FACE_LOG(0, "DetectionBasedTracker::process: time from the previous call is %f ms",
                 double(ticks - previous.exchange(ticks)) / frequency * 1000);

    std::vector<cv::Rect> regions;
    const bool fullFrame = (m_stepsSinceDetection > 60 && m_trackedObjects.empty()) ||
                           (m_stepsSinceDetection > 150 && !m_trackedObjects.empty());
    if (fullFrame) {
        m_stepsSinceDetection = 0;
        ZUV_FACE_LOG(0, "SelfDetectionBasedTracker start detect");
        if (m_fullFrameDetector) m_fullFrameDetector->detect(imageGray, regions);
        ZUV_FACE_LOG(0, "DetectionBasedTracker::process: get _rectsWhereRegions were got from resultDetect");
    } else {
        ZUV_FACE_LOG(0, "DetectionBasedTracker::process: get _rectsWhereRegions from previous positions");
        for (const auto& object : m_trackedObjects) {
            const std::size_t n = object.positions.size();
            CV_Assert(n > 0);
            cv::Rect r = object.positions[n - 1];
            if (r.area() == 0) {
                ZUV_FACE_LOG(1, "DetectionBasedTracker::process: ERROR: ATTENTION: strange algorithm's behavior: "
                                "trackedObjects[i].rect() is empty");
                continue;
            }
            if (n > 1) {
                const cv::Point2f shift = (centerRect(r) - centerRect(object.positions[n - 2])) *
                                          m_innerParameters.motionPredictionGain;
                r.x += roundInt(shift.x);
                r.y += roundInt(shift.y);
            }
            regions.push_back(r);
        }
    }
    ZUV_FACE_LOG(1, "DetectionBasedTracker::process: tracked objects num==%d", int(m_trackedObjects.size()));
    ZUV_FACE_LOG(0, "DetectionBasedTracker::process: rectsWhereRegions.size()=%d", int(regions.size()));

    std::vector<cv::Rect> detections;
    for (const auto& region : regions) detectInRegion(imageGray, region, detections);
    ZUV_FACE_LOG(0, "DetectionBasedTracker::process: detectedObjectsInRegions.size()=%d", int(detections.size()));
    updateTrackedObjects(detections);
}

void SelfDetectionBasedTracker::detectInRegion(const cv::Mat& img, const cv::Rect& region,
                                               std::vector<cv::Rect>& detections)
{
    cv::Rect window = scaleRect(region, m_innerParameters.searchWindowScale) & cv::Rect(0, 0, img.cols, img.rows);
    if (window.width <= 0 || window.height <= 0) {
        ZUV_FACE_LOG(0, "DetectionBasedTracker::detectInRegion: Empty intersection");
        return;
    }
    const int d = roundInt(float(std::min(region.width, region.height)) * m_innerParameters.minSizeRatio);
    cv::Mat sub = img(window);
    ZUV_FACE_LOG(0, "DetectionBasedTracker::detectInRegion: img1.size()=%d x %d, d=%d", sub.cols, sub.rows, d);

    std::vector<cv::Rect> found;
    m_trackingDetector->setMinObjectSize(cv::Size(d, d));
    m_trackingDetector->detect(sub, found);
    if (found.empty() && m_profileDetector) {
        m_profileDetector->detect(sub, found);
        ZUV_FACE_LOG(0, "DetectionBasedTracker left detect tmpobjects.size()=%d ", int(found.size()));
        for (auto& r : found) r.width = roundInt(r.width * 1.5);
        if (found.empty()) {
            cv::Mat mirrored;
            cv::flip(sub, mirrored, 1);
            m_profileDetector->detect(mirrored, found);
            ZUV_FACE_LOG(0, "DetectionBasedTracker right detect tmpobjects.size()=%d ", int(found.size()));
            for (auto& r : found) {
                r.x = roundInt((sub.cols - r.x) - 1.2 * r.width);
                r.width = roundInt(r.width * 1.5);
            }
        }
    }
    for (const auto& r : found) detections.emplace_back(r.x + window.x, r.y + window.y, r.width, r.height);
}

void SelfDetectionBasedTracker::updateTrackedObjects(const std::vector<cv::Rect>& detections)
{
    enum { NEW_RECTANGLE = -1, INTERSECTED_RECTANGLE = -2 };
    const int N1 = int(m_trackedObjects.size());
    const int N2 = int(detections.size());
    ZUV_FACE_LOG(1, "DetectionBasedTracker::updateTrackedObjects: N1=%d, N2=%d", N1, N2);
    for (auto& object : m_trackedObjects) ++object.numDetectedFrames;

    std::vector<int> correspondence(std::size_t(N2), NEW_RECTANGLE);
    for (int i = 0; i < N1; ++i) {
        ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: i=%d", i);
        TrackedObject& current = m_trackedObjects[std::size_t(i)];
        CV_Assert(current.positions.size() > 0);  // numpositions > 0
        const cv::Rect prev = current.positions.back();
        ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: prevRect[%d]={%d, %d, %d x %d}", i, prev.x,
                     prev.y, prev.width, prev.height);
        int bestIndex = -1;
        int bestArea = -1;
        for (int j = 0; j < N2; ++j) {
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: j=%d", j);
            if (correspondence[std::size_t(j)] >= 0) {
                ZUV_FACE_LOG(0,
                             "DetectionBasedTracker::updateTrackedObjects: j=%d is rejected, because it has "
                             "correspondence=%d",
                             j, correspondence[std::size_t(j)]);
                continue;
            }
            if (correspondence[std::size_t(j)] != NEW_RECTANGLE) {
                ZUV_FACE_LOG(0,
                             "DetectionBasedTracker::updateTrackedObjects: j=%d is rejected, because it is "
                             "intersected with another rectangle",
                             j);
                continue;
            }
            const cv::Rect& d = detections[std::size_t(j)];
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: detectedObjects[%d]={%d, %d, %d x %d}", j,
                         d.x, d.y, d.width, d.height);
            const cv::Rect r = prev & d;
            if (r.width > 0 && r.height > 0) {
                ZUV_FACE_LOG(0,
                             "DetectionBasedTracker::updateTrackedObjects: There is intersection between prevRect "
                             "and detectedRect, r={%d, %d, %d x %d}",
                             r.x, r.y, r.width, r.height);
                correspondence[std::size_t(j)] = INTERSECTED_RECTANGLE;
                if (r.area() > bestArea) {
                    ZUV_FACE_LOG(0,
                                 "DetectionBasedTracker::updateTrackedObjects: The area of intersection is %d, it is "
                                 "better than bestArea=%d",
                                 r.area(), bestArea);
                    bestIndex = j;
                    bestArea = r.area();
                }
            }
        }
        if (bestIndex >= 0) {
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: The best correspondence for i=%d is j=%d", i,
                         bestIndex);
            correspondence[std::size_t(bestIndex)] = i;
            for (int j = 0; j < N2; ++j) {
                if (correspondence[std::size_t(j)] >= 0) continue;
                const cv::Rect r = detections[std::size_t(j)] & detections[std::size_t(bestIndex)];
                if (r.width > 0 && r.height > 0) {
                    ZUV_FACE_LOG(0,
                                 "DetectionBasedTracker::updateTrackedObjects: Found intersection between rectangles "
                                 "j=%d and bestIndex=%d, rectangle j=%d is marked as intersected",
                                 j, bestIndex, j);
                    correspondence[std::size_t(j)] = INTERSECTED_RECTANGLE;
                }
            }
        } else {
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: There is no correspondence for i=%d ", i);
            ++current.missedFrames;
        }
    }

    ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: start second cycle");
    for (int j = 0; j < N2; ++j) {
        ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: j=%d", j);
        const int i = correspondence[std::size_t(j)];
        if (i >= 0) {
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: add position");
            TrackedObject& object = m_trackedObjects[std::size_t(i)];
            object.positions.push_back(detections[std::size_t(j)]);
            while (int(object.positions.size()) > m_innerParameters.positionHistoryLength)
                object.positions.erase(object.positions.begin());
            object.missedFrames = 0;
        } else if (i == NEW_RECTANGLE) {
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: new object");
            m_trackedObjects.emplace_back(detections[std::size_t(j)]);
        } else {
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: was auxiliary intersection");
        }
    }

    for (auto it = m_trackedObjects.begin(); it != m_trackedObjects.end();) {
        const bool expired = it->missedFrames > m_parameters.maxTrackLifetime;
        const bool neverShown = it->numDetectedFrames <= m_innerParameters.numStepsToWaitBeforeFirstShow &&
                                it->missedFrames > m_innerParameters.maxMissesBeforeFirstShow;
        if (expired || neverShown) {
            CV_Assert(it->positions.size() > 0);  // numpos > 0
            const cv::Rect& r = it->positions.back();
            ZUV_FACE_LOG(0, "DetectionBasedTracker::updateTrackedObjects: deleted object {%d, %d, %d x %d}", r.x, r.y,
                         r.width, r.height);
            it = m_trackedObjects.erase(it);
        } else {
            ++it;
        }
    }
}

cv::Rect SelfDetectionBasedTracker::calcTrackedObjectPositionToShow(int i) const
{
    ObjectStatus ignored;
    return calcTrackedObjectPositionToShow(i, ignored);
}

cv::Rect SelfDetectionBasedTracker::calcTrackedObjectPositionToShow(int i, ObjectStatus& status) const
{
    if (i < 0 || i >= int(m_trackedObjects.size())) {
        ZUV_FACE_LOG(1, "DetectionBasedTracker::calcTrackedObjectPositionToShow: ERROR: wrong i=%d", i);
        status = Invalid;
        return {};
    }
    const TrackedObject& object = m_trackedObjects[std::size_t(i)];
    if (object.numDetectedFrames <= m_innerParameters.numStepsToWaitBeforeFirstShow) {
        ZUV_FACE_LOG(1,
                     "DetectionBasedTracker::calcTrackedObjectPositionToShow: trackedObjects[%d].numDetectedFrames=%d "
                     "<= numStepsToWaitBeforeFirstShow=%d --- return empty Rect()",
                     i, object.numDetectedFrames, m_innerParameters.numStepsToWaitBeforeFirstShow);
        status = Pending;
        return {};
    }
    if (object.missedFrames > m_innerParameters.maxMissesWhileShown) {
        status = Lost;
        return {};
    }
    const int N = int(object.positions.size());
    if (N <= 0) {
        ZUV_FACE_LOG(1, "DetectionBasedTracker::calcTrackedObjectPositionToShow: ERROR: no positions for i=%d", i);
        status = Invalid;
        return {};
    }
    const int nSize = std::min(N, int(m_sizeWeights.size()));
    double w = 0, h = 0, sumSize = 0;
    for (int k = 0; k < nSize; ++k) {
        const cv::Rect& r = object.positions[std::size_t(N - 1 - k)];
        w += double(float(r.width) * m_sizeWeights[std::size_t(k)]);
        h += double(float(r.height) * m_sizeWeights[std::size_t(k)]);
        sumSize += double(m_sizeWeights[std::size_t(k)]);
    }
    w /= sumSize;
    h /= sumSize;
    const int nCenter = std::min(N, int(m_positionWeights.size()));
    cv::Point2f center(0, 0);
    double sumCenter = 0;
    for (int k = 0; k < nCenter; ++k) {
        const cv::Rect& r = object.positions[std::size_t(N - 1 - k)];
        const cv::Point2f tl(float(r.x), float(r.y));
        const cv::Point2f br(float(r.br().x), float(r.br().y));
        center += (tl * 0.5f + br * 0.5f) * m_positionWeights[std::size_t(k)];
        sumCenter += double(m_positionWeights[std::size_t(k)]);
    }
    center *= float(1.0 / sumCenter);
    const cv::Point2f tl = center - cv::Point2f(float(w) * 0.5f, float(h) * 0.5f);
    const cv::Rect result(roundInt(tl.x), roundInt(tl.y), roundInt(w), roundInt(h));
    ZUV_FACE_LOG(0, "DetectionBasedTracker::calcTrackedObjectPositionToShow: Result for i=%d: {%d, %d, %d x %d}", i,
                 result.x, result.y, result.width, result.height);
    status = Visible;
    return result;
}

void SelfDetectionBasedTracker::getObjects(std::vector<cv::Rect>& result)
{
    result.clear();
    for (int i = 0; i < int(m_trackedObjects.size()); ++i) {
        const cv::Rect r = calcTrackedObjectPositionToShow(i);
        if (r.area() == 0) continue;
        result.push_back(r);
        ZUV_FACE_LOG(0, "DetectionBasedTracker::process: found a object with SIZE %d x %d, rect={%d, %d, %d x %d}",
                     r.width, r.height, r.x, r.y, r.width, r.height);
    }
}

void SelfDetectionBasedTracker::getObjects(std::vector<std::pair<cv::Rect, int>>& result)
{
    result.clear();
    for (int i = 0; i < int(m_trackedObjects.size()); ++i) {
        const cv::Rect r = calcTrackedObjectPositionToShow(i);
        if (r.area() == 0) continue;
        result.emplace_back(r, m_trackedObjects[std::size_t(i)].id);
        ZUV_FACE_LOG(0, "DetectionBasedTracker::process: found a object with SIZE %d x %d, rect={%d, %d, %d x %d}",
                     r.width, r.height, r.x, r.y, r.width, r.height);
    }
}

void SelfDetectionBasedTracker::getObjects(std::vector<ExtObject>& result)
{
    result.clear();
    for (int i = 0; i < int(m_trackedObjects.size()); ++i) {
        ObjectStatus status;
        const cv::Rect r = calcTrackedObjectPositionToShow(i, status);
        result.push_back({m_trackedObjects[std::size_t(i)].id, r, status});
        ZUV_FACE_LOG(0,
                     "DetectionBasedTracker::process: found a object with SIZE %d x %d, rect={%d, %d, %d x %d}, "
                     "status = %d",
                     r.width, r.height, r.x, r.y, r.width, r.height, int(status));
    }
}

int SelfDetectionBasedTracker::addObject(const cv::Rect& location)
{
    ZUV_FACE_LOG(0, "DetectionBasedTracker::addObject: new object {%d, %d %dx%d}", location.x, location.y,
                 location.width, location.height);
    m_trackedObjects.emplace_back(location);
    const int id = m_trackedObjects.back().id;
    ZUV_FACE_LOG(0, "DetectionBasedTracker::addObject: newId = %d", id);
    return id;
}

}  // namespace zuv::rtc::face
