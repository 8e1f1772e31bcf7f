#include "H264HardwareBackend.h"

namespace zuv::rtc {

namespace {

// No hardware H.264 codec is reachable here: every session request is refused.
class LinuxH264HardwareBackend final : public H264HardwareBackend {
public:
    std::string name() const override { return "LinuxHardwareH264"; }
    std::unique_ptr<H264HardwareEncoderSession> createEncoderSession(
        const H264HardwareEncoderConfig&, H264HardwareEncoderSession::Output) override
    {
        return nullptr;
    }
    std::unique_ptr<H264HardwareDecoderSession> createDecoderSession(
        const std::vector<std::uint8_t>&, H264HardwareDecoderSession::Output) override
    {
        return nullptr;
    }
};

}  // namespace

std::shared_ptr<H264HardwareBackend> linuxH264HardwareBackend()
{
    static const auto backend = std::make_shared<LinuxH264HardwareBackend>();
    return backend;
}

}  // namespace zuv::rtc
