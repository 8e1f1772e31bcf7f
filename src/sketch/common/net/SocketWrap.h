#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "brush2/io/TaskQueue.h"
#include "common/net/FrameAssembler.h"

namespace Brush2 {
namespace net {
class Stream;
class StreamLoop;
}  // namespace net

// One queued outgoing message; the payload is owned by the queue entry.
struct DyadSendInfo {
    std::shared_ptr<std::string> payload;
    std::string peer;  // empty: every peer
};

// The engine of one channel: its network thread, stream loop, peers and send queue. Nothing here
// is shared with another channel object except the peer-name counters.
class SocketWrap {
public:
    using ConnectCallback = std::function<void(const char*, int, const std::string&)>;
    using DisconnectCallback = std::function<void(const std::string&)>;
    using RecvCallback = std::function<void(const std::string&, const char*, int)>;

    static constexpr unsigned kSendQueueCapacity = 10000;

    SocketWrap();
    virtual ~SocketWrap();

    void startServer(int port, const char* host);
    void connectServer(const char* host, int port);
    void send(const std::string& peer, const char* data, int length);
    int listenPort() const { return m_listenPort.load(); }

    ConnectCallback onConnect;
    DisconnectCallback onDisconnect;
    RecvCallback onRecv;
    uint32_t maxMessage = net::FrameAssembler::kDefaultMaxMessage;

private:
    struct Peer;
    void doStartServer(std::string host, int port);
    void doConnectServer(std::string host, int port);
    void runLoop(net::StreamLoop& loop);
    void attach(net::Stream* stream, const std::shared_ptr<Peer>& peer, bool receives);
    void sendWithThread(const std::string& peer, const std::string& payload);
    void notifyOnline(net::Stream* stream, const std::string& peer);
    void notifyOffline(const std::string& peer);

    std::mutex m_mutex;
    std::map<std::string, net::Stream*> m_peers;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_listenPort{0};
    TaskQueue<DyadSendInfo> m_sendQueue{kSendQueueCapacity};
};

}  // namespace Brush2
