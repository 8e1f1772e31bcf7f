/*
 * Filters video frames on the caller's thread while a worker thread looks for faces. dealYUV
 * copies the luma plane into a shared buffer, reads the tracker's current faces, clips them,
 * filters a private copy of the planes and hands the result to the callback. The worker, begun by
 * start(), polls that buffer and feeds the tracker. What both threads touch lives in the shared
 * Core, which the worker co-owns, so it may outlast the engine object. Processing times are
 * averaged over a window of frames and set how many later frames are dropped.
 */
#include "FaceChangeLib.h"

#include "FaceEnforce.h"
#include "TraceLog.h"

#include <opencv2/core.hpp>

#include <cstring>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace zuv::rtc::face {

namespace {

int threadId() { return int(syscall(SYS_gettid)); }

// Measures processor time of the whole process, not wall time: waiting adds nothing, while other
// threads running at the same moment, the detection worker included, add theirs.
double msSince(std::clock_t start) { return double(std::clock() - start) / CLOCKS_PER_SEC * 1000; }

}  // namespace

// A null inputDir leaves the cascade paths starting at the root folder, and a null logDir means
// the current folder. No worker runs yet, so the paths are written without a lock; the worker
// starts only in start().
FaceChangeLib::FaceChangeLib(const char* inputDir, const char* logDir)
{
    const std::string input = inputDir ? inputDir : "";
    m_core->frontalCascadePath = input + "/lbpcascade_frontalface.xml";
    m_core->profileCascadePath = input + "/lbpcascade_profileface.xml";
    // Built whole: a fixed buffer would cut a deep log folder and write the file beside it.
    const std::string logName = std::string(logDir ? logDir : ".") + "/faceChange.Log";
    TraceLog::GetInstance()->OpenLog(logName.c_str(), 1, false);
    m_filters = FaceEnforce::getInstance();
}

FaceChangeLib::~FaceChangeLib()
{
    ZUV_FACE_LOG(1, "~FaceChangeLib start");
    // An owner that never called stop() must not leave the worker running, nor wait forever.
    m_core->running = false;
    {
        std::unique_lock lock(m_core->doneMutex);
        m_core->doneCv.wait_for(lock, kDestroyWait, [&] { return m_core->workers == 0; });
    }
    // A std::thread that is still joinable when destroyed ends the process, so it has to be joined
    // or detached. With the worker count at 0 the thread has finished with the tracker and the
    // join is short.
    std::lock_guard lock(m_startMutex);
    if (m_worker.joinable()) {
        if (m_core->workers == 0)
            m_worker.join();
        else
            m_worker.detach();  // it holds the shared core and ends after its detection step
    }
    ZUV_FACE_LOG(1, "delete cache now");
    ZUV_FACE_LOG(1, "~FaceChangeLib finish");
}

void FaceChangeLib::start()
{
    ZUV_FACE_LOG(1, "FaceChangeLib::start()");
    std::lock_guard lock(m_startMutex);
    if (m_core->running) {
        ZUV_FACE_LOG(1, "start called \n");
        return;
    }
    // A worker told to stop may still be in its last step: one worker per tracker.
    if (m_worker.joinable()) m_worker.join();
    // Must come after the join: set earlier, it would tell the old worker to carry on and the join
    // would not return.
    m_core->running = true;
    ZUV_FACE_LOG(1, "input dir is : %s  \n", m_core->frontalCascadePath.c_str());
    // Counted before the thread exists, so a destructor that runs before the worker gets going
    // still sees it and keeps to its bounded wait.
    ++m_core->workers;
    m_worker = std::thread(&FaceChangeLib::dealinotherThread, m_core);
}

// Signals the worker without waiting for it; the next start() or the destructor does the waiting.
// Zeroing the published size keeps a restarted worker from detecting on the last frame of the
// earlier run, until dealYUV publishes a new one.
void FaceChangeLib::stop()
{
    ZUV_FACE_LOG(1, "FaceChangeLib::stop()");
    m_core->running = false;
    std::lock_guard lock(m_core->bufferLock);
    m_core->publishedWidth = 0;
    m_core->publishedHeight = 0;
}

void FaceChangeLib::applyReplace(bool on)
{
    if (m_filters) m_filters->applyReplace(on);
}

void FaceChangeLib::dealinotherThread(std::shared_ptr<Core> core)
{
    ZUV_FACE_LOG(1, "dealinotherThread is start, thread Id is %d ---------- \n", threadId());
    core->tracker.initTacker(core->frontalCascadePath.c_str(), core->profileCascadePath.c_str());
    while (core->running) {
        cv::Mat gray;
        {
            std::lock_guard lock(core->bufferLock);
            if (core->publishedWidth && core->publishedHeight && core->frameReady) {
                // The copy is taken under the lock and detection runs on it afterwards, so the
                // lock is held briefly. A freshly created Mat of this size is continuous, and
                // dealYUV publishes no size above kHandOverBytes, so one memcpy fits.
                gray.create(core->publishedHeight, core->publishedWidth, CV_8UC1);
                std::memcpy(gray.data, core->publishBuffer.data(), gray.total());
            }
        }
        if (!gray.empty()) {
            ZUV_FACE_LOG(1, "tracker1process %d ---------- \n", threadId());
            detectOnce(core->tracker, gray);
            std::lock_guard lock(core->bufferLock);
            std::swap(core->publishBuffer, core->workBuffer);
            // Frames published while detection ran are passed over: the next pass waits for one
            // that arrives after this point.
            core->frameReady = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ZUV_FACE_LOG(1, "stop tracker  now");
    core->tracker.stopTacker();
    ZUV_FACE_LOG(1, "deal-Thread finish");
    // The mutex matters although the counter is atomic: without it the decrement and the notify
    // could fall between the destructor's check and its sleep, and it would wait out the full
    // time.
    std::lock_guard lock(core->doneMutex);
    --core->workers;
    core->doneCv.notify_all();
}

// Catches OpenCV errors and nothing else; another exception type would leave the worker function
// and end the process.
bool FaceChangeLib::detectOnce(QuikeFaceTracker& tracker, cv::Mat& gray)
{
    try {
        tracker.process(gray);
        return true;
    } catch (const cv::Exception& e) {
        ZUV_FACE_LOG(1, "tracker step failed: %s, tracking reset", e.what());
        tracker.resetTracking();
        return false;
    }
}

std::vector<cv::Rect> FaceChangeLib::clipFaces(const std::vector<cv::Rect>& tracked, int width, int height)
{
    std::vector<cv::Rect> faces;
    const cv::Rect plane(0, 0, width, height);
    for (const cv::Rect& r : tracked) {
        // Faces that stick out on the right or at the bottom are dropped, not cut. In a plane 640
        // wide, x 600 with width 50 is left out, while width 40 ends exactly at the edge and is
        // shortened to 640 - 600 - 1 = 39.
        if (!(r.x <= width && r.x + r.width <= width && r.y <= height && r.y + r.height <= height)) continue;
        cv::Rect clipped(std::max(r.x, 0), std::max(r.y, 0), r.x + r.width < width ? r.width : width - r.x - 1,
                         r.y + r.height < height ? r.height : height - r.y - 1);
        // A face starting left of or above the plane keeps its full size: bring it inside.
        clipped &= plane;
        if (clipped.width > 0 && clipped.height > 0) faces.push_back(clipped);
    }
    return faces;
}

// An interval of n lets n frames through and then drops one: 40 ms gives 2, every third frame
// dropped, and 60 ms gives 1, every second. Outside the two ranges the answer is 0, which turns
// dropping off.
int FaceChangeLib::dropIntervalForAverage(double averageMs)
{
    if (averageMs > 34 && averageMs < 50) return 2;
    if (averageMs > 50 && averageMs < 66) return 1;
    return 0;
}

// Planes must be tightly packed, with chroma of width / 2 by height / 2 rounded down, since no
// stride is passed. Returns -1 for missing planes or an empty size, otherwise the number of faces
// filtered. A 0 can also mean that the frame was dropped or that another call was being processed;
// the callback is not called in either case.
int FaceChangeLib::dealYUV(const std::uint8_t* const planes[3], int width, int height, void* userData,
                           const void* frameInfo, BeautyResultCallback callback)
{
    const std::clock_t start = std::clock();
    ZUV_FACE_LOG(0, "dealYUV() called size :%d , %d in thread %d \n", width, height, threadId());
    if (!planes || !planes[0] || !planes[1] || !planes[2]) {
        ZUV_FACE_LOG(1, "dealYUV input Null ! \n");
        return -1;
    }
    if (width < 1 || height < 1) {
        ZUV_FACE_LOG(1, "dealYUV size err ! \n");
        return -1;
    }
    if (m_dropInterval > 0) {
        if (m_dropCounter == m_dropInterval) {
            ZUV_FACE_LOG(1, "dealYUV time out, drop cur frame, dropFrame:%d \n", m_dropCounter);
            m_dropCounter = 0;
            return 0;
        }
        ++m_dropCounter;
    }
    m_dealing = 1;

    const std::size_t lumaBytes = std::size_t(width) * height;
    // Larger pictures than the hand-over buffers skip detection; they are still filtered.
    if (lumaBytes <= kHandOverBytes) {
        // The caller never waits for the worker here: if the buffer is in use, this frame is not
        // offered for detection and a later one will be.
        std::unique_lock lock(m_core->bufferLock, std::try_to_lock);
        if (lock.owns_lock()) {
            std::memcpy(m_core->publishBuffer.data(), planes[0], lumaBytes);
            m_core->frameReady = true;
            m_core->publishedWidth = width;
            m_core->publishedHeight = height;
        }
    }
    std::vector<cv::Rect> tracked;
    m_core->tracker.getObject(tracked);
    ZUV_FACE_LOG(0, "dealYUV() track time %f ms,facenum is:%d  \n", msSince(start), int(tracked.size()));

    int faceCount = 0;
    std::unique_lock processing(m_processLock, std::try_to_lock);
    if (processing.owns_lock()) {
        const int cw = width / 2, ch = height / 2;
        // The input planes are const and the filters write in place, hence the copies. They are
        // freed on return, so the pointers given to the callback are good only during the call.
        cv::Mat Y(height, width, CV_8UC1), U(ch, cw, CV_8UC1), V(ch, cw, CV_8UC1);
        std::memcpy(Y.data, planes[0], lumaBytes);
        std::memcpy(U.data, planes[1], std::size_t(cw) * ch);
        std::memcpy(V.data, planes[2], std::size_t(cw) * ch);
        const std::vector<cv::Rect> faces = clipFaces(tracked, width, height);
        m_filters->faceDealyuv(Y, U, V, faces);
        faceCount = int(faces.size());

        ++m_processedCount;
        m_totalMs += msSince(start);
        // The test is "greater than", so a window of 100 closes on the 101st processed frame.
        // Dropped frames are not counted, nor is the callback's time for the frame.
        if (m_processedCount > m_statWindow) {
            const double average = m_totalMs / m_processedCount;
            m_totalMs = 0;
            m_processedCount = 0;
            // The drop test compares for equality. A counter left at 2 under a new interval of 1
            // would already be past it, and no frame would be dropped.
            m_dropCounter = 0;
            m_dropInterval = dropIntervalForAverage(average);
            if (m_dropInterval == 0) ZUV_FACE_LOG(1, "dealYUV time out, evergeTime:%lf\n", average);
            ZUV_FACE_LOG(1, "dealYUV, evergeTime:%lf, dropflag:%d\n", average, m_dropInterval);
        }
        ZUV_FACE_LOG(1, "dealYUV() deal time %f ms,facenum is:%d  , send to UI ? %d \n", msSince(start), faceCount, 1);
        std::uint8_t* out[3] = {Y.data, U.data, V.data};
        if (callback) callback(userData, frameInfo, out, width, height);
    }
    m_dealing = 0;
    return faceCount;
}

std::unique_ptr<BeautyEngine> makeFaceChangeLib(const std::string& resourceDir, const std::string& logDir)
{
    return std::make_unique<FaceChangeLib>(resourceDir.c_str(), logDir.c_str());
}

void installFaceBeautyEngine()
{
    // Starts from the current makers and replaces one of them, so the other effect engines stay as
    // they were.
    VideoEffectEngineMakers makers = defaultVideoEffectEngineMakers();
    makers.makeBeauty = &makeFaceChangeLib;
    setDefaultVideoEffectEngineMakers(std::move(makers));
}

}  // namespace zuv::rtc::face
