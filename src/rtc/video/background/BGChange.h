#pragma once

#include "cRvm.h"

#include "rtc/video/VideoEffectEngines.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace spdlog {
class logger;
}

namespace zuv::rtc::background {

// Replaces the background of camera frames with a picture. Frames come in YUV_DATA records
// (int32 size, width, height, then packed I420) and are changed in place, on the processor's
// replacement queue; the picture may be changed from any thread.
class BGChange final : public ReplaceEngine {
public:
    static constexpr long kLogFileLimit = 4L * 1024 * 1024;
    static constexpr int kKeptLogs = 7;

    BGChange();
    ~BGChange() override;

    bool init(const std::string& folder, const std::string& modelDir, const std::string& bgPath) override;
    void processYUVData(std::uint8_t* record, unsigned size) override;
    // Taken up by the next frame on the replacement queue, never under a running composition.
    int changeBGImage(const std::string& path) override;
    bool isReplacing() const override { return m_replacing; }
    void deinit() override;
    int setHD(bool on);

    cRvm* model() const { return m_model.get(); }

private:
    void log(int level, const std::string& text);
    void sendBackground(std::uint8_t* data, int width, int height);

    std::string m_folder;
    std::shared_ptr<cRvm> m_model;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_inited = false;
    std::atomic<bool> m_replacing{false};
    int m_nominalWidth = 640;
    int m_nominalHeight = 480;
    std::mutex m_pendingMutex;
    std::optional<std::string> m_pendingImage;
    std::shared_ptr<spdlog::logger> m_log;
};

// The background can be replaced on this machine (the OpenCV back end needs no model file).
bool virtualBackgroundAvailable();
std::unique_ptr<ReplaceEngine> makeBGChange();
// Makes new video processors build this replacement engine.
void installBackgroundReplaceEngine();

}  // namespace zuv::rtc::background
