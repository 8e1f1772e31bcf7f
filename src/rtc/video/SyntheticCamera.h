#pragma once

#include "CameraBackend.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace zuv::rtc {

// A camera without hardware: the moving bar picture, with each chroma row holding its row
// number in U so a crop can be checked by pixel. Delivers at the asked rate within the
// format's bounds.
class SyntheticCamera final : public CameraBackend {
public:
    static constexpr const char* kDeviceId = "zuv-synthetic-camera";
    ~SyntheticCamera() override;
    std::vector<CameraDevice> devices() override;
    std::vector<CameraFormat> formats(const std::string& uniqueId) override;
    bool start(const std::string& uniqueId, const CameraFormat& format, int fps, FrameHandler handler) override;
    void stop() override;

private:
    std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

}  // namespace zuv::rtc
