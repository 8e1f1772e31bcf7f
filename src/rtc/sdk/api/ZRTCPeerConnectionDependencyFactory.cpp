#include "ZRTCPeerConnectionDependencyFactory.h"

#include "platform/webrtc/MediaStream.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"

namespace zuv::rtc::api {

std::shared_ptr<ZRTCPeerConnectionDependencyFactory>
ZRTCPeerConnectionDependencyFactory::sharedZRTCPeerConnectionDependencyFactory()
{
    static std::mutex mutex;
    static std::shared_ptr<ZRTCPeerConnectionDependencyFactory> shared;
    std::lock_guard lock(mutex);
    if (!shared) shared = std::make_shared<ZRTCPeerConnectionDependencyFactory>();
    return shared;
}

ZRTCPeerConnectionDependencyFactory::ZRTCPeerConnectionDependencyFactory()
    : native_(base::PeerConnectionDependencyFactory::GetInstance())
{
    ZUV_RTC_LOG(Info, "Init RTCPCDependencyFactory");
}

std::shared_ptr<zuv::webrtc::MediaStream> ZRTCPeerConnectionDependencyFactory::localMediaStreamWithLabel(
    const std::string& label) const
{
    auto native = nativePeerConnectionDependencyFactory();
    return native ? native->CreateLocalMediaStream(label) : nullptr;
}

std::shared_ptr<base::PeerConnectionDependencyFactory>
ZRTCPeerConnectionDependencyFactory::nativePeerConnectionDependencyFactory() const
{
    std::lock_guard lock(mutex_);
    return native_;
}

void ZRTCPeerConnectionDependencyFactory::setNativePeerConnectionDependencyFactory(
    std::shared_ptr<base::PeerConnectionDependencyFactory> factory)
{
    std::lock_guard lock(mutex_);
    native_ = std::move(factory);
}

}  // namespace zuv::rtc::api
