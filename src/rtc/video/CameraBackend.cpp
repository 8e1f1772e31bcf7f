#include "CameraBackend.h"

#include "SyntheticCamera.h"

#include <mutex>

namespace zuv::rtc {

namespace {
std::mutex& backendMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<CameraBackend>& backendSlot()
{
    static std::shared_ptr<CameraBackend> backend;
    return backend;
}
}  // namespace

std::shared_ptr<CameraBackend> defaultCameraBackend()
{
    std::lock_guard lock(backendMutex());
    if (!backendSlot()) backendSlot() = std::make_shared<SyntheticCamera>();
    return backendSlot();
}

void setDefaultCameraBackend(std::shared_ptr<CameraBackend> backend)
{
    std::lock_guard lock(backendMutex());
    backendSlot() = std::move(backend);
}

}  // namespace zuv::rtc
