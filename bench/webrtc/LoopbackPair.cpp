#include "LoopbackPair.h"

#include <chrono>
#include <future>
#include <optional>

using namespace zuv::webrtc;
using namespace std::chrono;

namespace zuv::bench {

// Steady clock: differences between two readings count, not the time of day.
std::int64_t nowUs() { return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count(); }

namespace {

struct CreateWaiter : CreateSessionDescriptionObserver {
    std::promise<std::optional<SessionDescription>> created;
    void OnSuccess(const SessionDescription& d) override { created.set_value(d); }
    void OnFailure(const RtcError&) override { created.set_value(std::nullopt); }
};

struct SetWaiter : SetSessionDescriptionObserver, SetRemoteDescriptionObserver {
    std::promise<bool> set;
    void OnSuccess() override { set.set_value(true); }
    void OnFailure(const RtcError&) override { set.set_value(false); }
    void OnSetRemoteDescriptionComplete(const RtcError& e) override { set.set_value(e.ok()); }
};

std::optional<SessionDescription> create(PeerConnection& pc, bool offer)
{
    auto w = std::make_shared<CreateWaiter>();
    auto f = w->created.get_future();
    offer ? pc.CreateOffer(w, {}) : pc.CreateAnswer(w, {});
    if (f.wait_for(60s) != std::future_status::ready) return std::nullopt;
    return f.get();
}

bool apply(PeerConnection& pc, const SessionDescription& d, bool local)
{
    // A fresh waiter for this call, because a promise can be set only once; holding w here keeps
    // it alive through the wait.
    auto w = std::make_shared<SetWaiter>();
    auto f = w->set.get_future();
    if (local)
        pc.SetLocalDescription(w, d);
    else
        pc.SetRemoteDescription(w, d);
    return f.wait_for(60s) == std::future_status::ready && f.get();
}

}  // namespace

Pair::Pair(PeerConnectionFactory& f)
{
    RtcConfiguration config;
    config.localIpAddresses = {"127.0.0.1"};
    // The application's jitter buffer: a shorter one declares a picture that a busy encoder
    // finished late lost, and the key frame asked for it is what the window then measures.
    a = f.CreatePeerConnection(config, &oa);
    b = f.CreatePeerConnection(config, &ob);
    oa.onCandidate = [this](const IceCandidate& c) { route(c, true); };
    ob.onCandidate = [this](const IceCandidate& c) { route(c, false); };
}

void Pair::route(const IceCandidate& c, bool fromA)
{
    if (c.candidate.find(" 127.0.0.1 ") == std::string::npos) return;
    std::lock_guard lock(m);
    (fromA ? toB : toA).push_back(c);
    flush();
}

void Pair::flush()
{
    // Callers hold m. A candidate cannot be added before the remote description is set, so it
    // stays queued until then.
    if (b->remote_description()) {
        for (auto& c : toB) b->AddIceCandidate(c);
        toB.clear();
    }
    if (a->remote_description()) {
        for (auto& c : toA) a->AddIceCandidate(c);
        toA.clear();
    }
}

bool Pair::negotiate()
{
    auto offer = create(*a, true);
    if (!offer || !apply(*a, *offer, true) || !apply(*b, *offer, false)) return false;
    auto answer = create(*b, false);
    if (!answer || !apply(*b, *answer, true) || !apply(*a, *answer, false)) return false;
    std::lock_guard lock(m);
    // Candidates may have come in before the descriptions were set; without this last flush they
    // would wait for a later candidate to push them through.
    flush();
    return true;
}

std::shared_ptr<const RtcStatsReport> stats(PeerConnection& pc)
{
    struct Out : RtcStatsCollectorCallback {
        std::promise<std::shared_ptr<const RtcStatsReport>> p;
        void OnStatsDelivered(const std::shared_ptr<const RtcStatsReport>& r) override { p.set_value(r); }
    };
    auto out = std::make_shared<Out>();
    auto f = out->p.get_future();
    pc.GetStats(out);
    return f.wait_for(60s) == std::future_status::ready ? f.get() : nullptr;
}

}  // namespace zuv::bench
