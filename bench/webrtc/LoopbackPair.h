#pragma once

#include "platform/webrtc/PeerConnection.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zuv::bench {

std::int64_t nowUs();

class Observer : public webrtc::PeerConnectionObserver {
public:
    std::function<void(const webrtc::IceCandidate&)> onCandidate;
    void OnIceCandidate(const webrtc::IceCandidate& c) override
    {
        if (onCandidate) onCandidate(c);
    }
};

// Two connections of one factory over loopback, candidates handed over directly.
struct Pair {
    Observer oa, ob;
    std::shared_ptr<webrtc::PeerConnection> a, b;
    std::mutex m;
    std::vector<webrtc::IceCandidate> toA, toB;
    explicit Pair(webrtc::PeerConnectionFactory& f);
    void route(const webrtc::IceCandidate& c, bool fromA);
    void flush();
    bool negotiate();
};

// The standard report of a connection, or null after a minute.
std::shared_ptr<const webrtc::RtcStatsReport> stats(webrtc::PeerConnection& pc);

}  // namespace zuv::bench
