#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace zuv::webrtc {
class MediaStream;
}
namespace zuv::rtc::base {
class PeerConnectionDependencyFactory;
}

namespace zuv::rtc::api {

// A handle on the process's media engine that makes bare local media streams. The engine builds
// its streams through ZRTCLocalStream instead.
class ZRTCPeerConnectionDependencyFactory {
public:
    // Made on the first call; lives until the process ends.
    static std::shared_ptr<ZRTCPeerConnectionDependencyFactory> sharedZRTCPeerConnectionDependencyFactory();

    // Holds the process's native factory.
    ZRTCPeerConnectionDependencyFactory();

    // A new local stream with that label, made on the media engine's thread; none without a
    // native factory.
    std::shared_ptr<zuv::webrtc::MediaStream> localMediaStreamWithLabel(const std::string& label) const;

    std::shared_ptr<base::PeerConnectionDependencyFactory> nativePeerConnectionDependencyFactory() const;
    void setNativePeerConnectionDependencyFactory(std::shared_ptr<base::PeerConnectionDependencyFactory> factory);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<base::PeerConnectionDependencyFactory> native_;
};

}  // namespace zuv::rtc::api
