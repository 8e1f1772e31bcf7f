#pragma once

#include "RTCVideoSource.h"
#include "VideoEffectEngines.h"
#include "ZUVVideoProcessorInterface.h"

#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuv::rtc {

class ZUVVideoProcessor;

// User data handed to the beauty engine with every frame: a weak way back to the processor.
struct BeautyProcesserCallback {
    std::weak_ptr<ZUVVideoProcessor> processor;
};

// Frame information handed to the beauty engine with every frame.
struct BeautyFrameInfo {
    std::int32_t strideY = 0;
    std::int32_t strideU = 0;
    std::int32_t strideV = 0;
    std::int64_t captureTimeNs = 0;
};

// Beautifies and/or replaces the background of one camera stream's frames. Frames arrive on the
// capturer's thread; the engines run on "zuv.capture.beautyprocess" and "zuv.capture.replaceprocess";
// the switches come from the engine's working queue.
class ZUVVideoProcessor final : public ZUVVideoProcessorInterface,
                                public std::enable_shared_from_this<ZUVVideoProcessor> {
public:
    // Where the engines find their resources and write their logs.
    struct Folders {
        std::string resourceRoot;  // the application's Resources folder
        std::string logRoot;       // the application's "log" folder
    };
    static Folders defaultFolders();

    // The pixel part of the replacement record holds at most a 1920 x 1080 picture.
    static constexpr std::size_t kMaxReplacePixelBytes = 3'110'400;

    static std::shared_ptr<ZUVVideoProcessor> create(VideoEffectEngineMakers makers = defaultVideoEffectEngineMakers(),
                                                     Folders folders = defaultFolders());
    // Creates a processor and installs it on the source.
    static std::shared_ptr<ZUVVideoProcessor> videoProcessorWithSource(const std::shared_ptr<RTCVideoSource>& source);

    ZUVVideoProcessor(VideoEffectEngineMakers makers, Folders folders);
    ~ZUVVideoProcessor() override;

    void switchBeautyMode(bool on);
    // True when replacement is on with a ready engine; false when the engine failed to
    // initialise (frames are then dropped, and the next switch-on tries again).
    bool switchReplaceMode(bool on);
    void setBgImagePath(const std::string& path);

    bool beautyMode() const { return m_beautyMode; }
    bool replaceMode() const { return m_replaceMode; }
    int droppedFrames() const { return m_droppedFrames; }
    std::string bgImagePath() const;

    void setVideoProcessorDelegate(std::weak_ptr<ZUVVideoProcessorDelegate> delegate) override;
    void setDelegate(std::weak_ptr<ZUVVideoProcessorDelegate> delegate) { setVideoProcessorDelegate(std::move(delegate)); }
    void onVideoFrame(const media::VideoFrame& frame) override;
    void sendProcessedFrame(const media::VideoFrame& frame);

private:
    void p_beautyProcess(const media::VideoFrame& frame);
    void replaceProcess(const media::VideoFrame& frame);
    void runReplacement(const media::VideoFrame& frame);
    static void onBeautyResult(void* userData, const void* frameInfo, std::uint8_t* const planes[3], int width,
                               int height);
    std::shared_ptr<BeautyEngine> beautyEngine() const;
    std::shared_ptr<ReplaceEngine> replaceEngine() const;

    VideoEffectEngineMakers m_makers;
    Folders m_folders;

    mutable std::mutex m_engineMutex;  // guards the engine pointers, not the engines' work
    std::shared_ptr<BeautyEngine> m_beautyProcessor;
    std::unique_ptr<BeautyProcesserCallback> m_beautyProcessorCallback;
    std::shared_ptr<ReplaceEngine> m_bgProcessor;

    // Touched on the replacement queue only. Left uninitialised: its pages cost memory only once a
    // replacement writes them, not in every process whose camera never replaces its background.
    std::unique_ptr<std::uint8_t[]> m_replaceYuvBuff;
    std::atomic<bool> m_beautyMode{false};
    std::atomic<bool> m_replaceMode{false};
    std::atomic<int> m_droppedFrames{0};

    mutable std::mutex m_stateMutex;
    std::weak_ptr<ZUVVideoProcessorDelegate> m_delegate;
    std::string m_bgImagePath;

    platform::SerialQueue m_beautyQueue{"zuv.capture.beautyprocess"};
    platform::SerialQueue m_replaceQueue{"zuv.capture.replaceprocess"};
};

}  // namespace zuv::rtc
