#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rtc/sdk/base/Exception.h"
#include "rtc/sdk/base/Stream.h"

namespace zuv::rtc::p2p {

using SuccessCallback = std::function<void()>;
using FailureCallback = std::function<void(std::unique_ptr<base::Exception>)>;

// A sender failure with this code ends every waiting operation of the channel.
constexpr std::int32_t kSignalingSendFailed = 2201;

// How a channel's signaling text reaches its remote user. Owned by the channel.
class P2PSignalingSender {
public:
    virtual ~P2PSignalingSender() = default;
    virtual void SendSignalingMessage(const std::string& message, const std::string& remoteId,
                                      SuccessCallback onSuccess, FailureCallback onFailure) = 0;
};

class P2PSignalingReceiver {
public:
    virtual void OnIncomingSignalingMessage(const std::string& message) = 0;
    virtual ~P2PSignalingReceiver() = default;
};

// What a channel reports; not owned by the channel.
class P2PPeerConnectionChannelObserver {
public:
    virtual void OnDataReceived(const std::string& remoteId, const std::string& message) = 0;
    virtual void OnStreamAdded(std::shared_ptr<base::RemoteStream> stream) = 0;
    virtual void OnStopped(const std::string& remoteId) = 0;
    virtual ~P2PPeerConnectionChannelObserver() = default;
};

}  // namespace zuv::rtc::p2p
