#pragma once

#include "QuikeFaceTracker.h"

#include "rtc/video/VideoEffectEngines.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuv::rtc::face {

class FaceEnforce;

// The beauty engine: faces are found on a worker thread from a luma copy of the latest frame,
// while dealYUV (the processor's beauty queue) filters each frame with the faces tracked now.
// A slow machine makes it drop a fixed share of the frames.
class FaceChangeLib final : public BeautyEngine {
public:
    static constexpr std::size_t kHandOverBytes = 4'000'000;
    static constexpr auto kDestroyWait = std::chrono::seconds(2);

    FaceChangeLib(const char* inputDir, const char* logDir);
    ~FaceChangeLib() override;

    void start() override;
    void stop() override;
    int isDealing() const override { return m_dealing; }
    int dealYUV(const std::uint8_t* const planes[3], int width, int height, void* userData, const void* frameInfo,
                BeautyResultCallback callback) override;
    void applyReplace(bool on);

    // The faces the filters may touch: those inside the plane, clipped into it.
    static std::vector<cv::Rect> clipFaces(const std::vector<cv::Rect>& tracked, int width, int height);
    // The drop interval an average processing time (ms) leads to.
    static int dropIntervalForAverage(double averageMs);
    void setDropInterval(int interval)
    {
        m_dropInterval = interval;
        m_dropCounter = 0;
    }

    // One detection step of the worker; a tracker error resets the tracking instead of ending
    // the process. False when the step failed.
    static bool detectOnce(QuikeFaceTracker& tracker, cv::Mat& gray);

    QuikeFaceTracker& tracker() { return m_core->tracker; }
    // Live detection workers of this engine (0 or 1).
    int workerCount() const { return m_core->workers; }

private:
    // What the worker touches: shared, so a worker that outlives a bounded wait stays safe.
    struct Core {
        QuikeFaceTracker tracker;
        std::string frontalCascadePath;
        std::string profileCascadePath;
        std::vector<std::uint8_t> publishBuffer = std::vector<std::uint8_t>(kHandOverBytes);
        std::vector<std::uint8_t> workBuffer = std::vector<std::uint8_t>(kHandOverBytes);
        bool frameReady = false;
        int publishedWidth = 0;
        int publishedHeight = 0;
        std::mutex bufferLock;
        std::atomic<bool> running{false};
        std::atomic<int> workers{0};
        std::mutex doneMutex;
        std::condition_variable doneCv;
    };
    static void dealinotherThread(std::shared_ptr<Core> core);

    std::shared_ptr<Core> m_core = std::make_shared<Core>();
    FaceEnforce* m_filters = nullptr;
    std::thread m_worker;
    std::mutex m_startMutex;
    std::mutex m_processLock;
    int m_processedCount = 0;
    const int m_statWindow = 100;
    double m_totalMs = 0;
    int m_dropCounter = 0;
    int m_dropInterval = 0;
    std::atomic<int> m_dealing{0};
};

std::unique_ptr<BeautyEngine> makeFaceChangeLib(const std::string& resourceDir, const std::string& logDir);
// Makes new video processors build this beauty engine.
void installFaceBeautyEngine();

}  // namespace zuv::rtc::face
