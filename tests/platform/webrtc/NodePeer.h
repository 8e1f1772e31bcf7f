#pragma once

#include "PeerHarness.h"

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace zuv::webrtc::test {

// A test peer under node (tools/servers/peer/peer.js: libwebrtc; chromium-peer.js: headless
// Chromium), driven over its standard input and output with JSON lines.
class NodePeer {
public:
    // prefix runs before node (e.g. {"ip", "netns", "exec", "ns"}); script is in tools/servers/peer.
    explicit NodePeer(std::vector<std::string> prefix = {}, const std::string& script = "peer.js");
    ~NodePeer();
    bool started() const { return m_pid > 0; }
    void send(const Json::Value& command);
    // The next message of this type (earlier messages of other types are kept).
    std::optional<Json::Value> waitFor(const std::string& type, std::chrono::milliseconds timeout);
    std::function<void(const Json::Value&)> onCandidate;  // called on the reader thread
    Json::Value report();

private:
    void readLoop();
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Json::Value> m_messages;
    bool m_eof = false;
};

// Carries ICE candidates between one of our connections and a node peer: ours go out
// as they come, theirs wait until our connection has a remote description (flush()
// hands those over). A filter keeps only the candidates it accepts. Install it before
// the first offer; once it is destroyed no candidate crosses any more.
class CandidateRelay {
public:
    using Filter = std::function<bool(const std::string& candidate)>;
    CandidateRelay(NodePeer& node, RecordingObserver& observer, std::shared_ptr<PeerConnection> pc,
                   Filter keepOurs = {}, Filter keepTheirs = {});
    ~CandidateRelay();
    void flush();

private:
    // Shared with the callbacks, which may still run on the signaling queue or the
    // node's reader thread while the relay goes.
    struct State {
        std::mutex mutex;
        bool closed = false;
        std::shared_ptr<PeerConnection> pc;
        std::vector<IceCandidate> pending;
    };
    std::shared_ptr<State> m_state;
};

}  // namespace zuv::webrtc::test
