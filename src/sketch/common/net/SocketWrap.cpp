#include "common/net/SocketWrap.h"

#include <cstdio>

#include "common/net/TcpStreams.h"
#include "icore/BrushLog.h"

namespace Brush2 {
namespace {
// Peer names count per process, as peers name each other by them.
std::atomic<int> s_clientCount{1};
std::atomic<int> s_acceptCount{1};
constexpr const char* kTag = "SocketWrap";
constexpr double kUpdateTimeout = 0.016;
}  // namespace

struct SocketWrap::Peer {
    std::string name;
    net::FrameAssembler assembler;
    Peer(std::string n, uint32_t max) : name(std::move(n)), assembler(max) {}
};

SocketWrap::SocketWrap() = default;

SocketWrap::~SocketWrap() {
    m_running.store(false);
    m_sendQueue.quit();  // wakes a sender blocked on a full queue; what is queued is dropped
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    m_peers.clear();
}

void SocketWrap::startServer(int port, const char* host) {
    if (m_running.exchange(true)) return;
    std::string address = host && *host ? host : "127.0.0.1";
    m_thread = std::thread([this, address, port] { doStartServer(address, port); });
}

void SocketWrap::connectServer(const char* host, int port) {
    if (m_running.exchange(true)) return;
    std::string address = host ? host : "";
    m_thread = std::thread([this, address, port] { doConnectServer(address, port); });
}

void SocketWrap::send(const std::string& peer, const char* data, int length) {
    {
        std::lock_guard lock(m_mutex);
        if (m_peers.empty()) return;
    }
    DyadSendInfo info;
    info.payload = std::make_shared<std::string>(data, data ? static_cast<size_t>(length > 0 ? length : 0) : 0);
    info.peer = peer;
    m_sendQueue.push(info);
}

void SocketWrap::attach(net::Stream* stream, const std::shared_ptr<Peer>& peer, bool receives) {
    if (receives) {
        stream->onData = [this, peer](net::Stream* s, const char* data, int length) {
            bool ok = peer->assembler.feed(data, length, [this, &peer](const char* msg, int n) {
                if (onRecv) onRecv(peer->name, msg, n);
            });
            if (!ok) {
                BrushLog::e(kTag, "SocketWrap::buildPackage peer %s sent a length of %u, closing it",
                            peer->name.c_str(), peer->assembler.refusedLength());
                s->close();
            }
        };
    }
    stream->onClose = [this, peer](net::Stream*) { notifyOffline(peer->name); };
}

void SocketWrap::doStartServer(std::string host, int port) {
    net::StreamLoop loop;
    loop.init();
    net::Stream* server = loop.newStream();
    auto serverPeer = std::make_shared<Peer>("server", maxMessage);
    server->onListen = [](net::Stream*, const char* message) {
        std::printf("Listen:%s\n", message);
        std::fflush(stdout);
    };
    server->onAccept = [this](net::Stream*, net::Stream* accepted) {
        auto peer = std::make_shared<Peer>("mobile" + std::to_string(s_acceptCount.fetch_add(1)), maxMessage);
        accepted->setNoDelay(true);
        attach(accepted, peer, true);
        notifyOnline(accepted, peer->name);
    };
    attach(server, serverPeer, false);
    if (server->listen(host.c_str(), port, 5)) m_listenPort.store(server->localPort());
    loop.setUpdateTimeout(kUpdateTimeout);
    runLoop(loop);
}

void SocketWrap::doConnectServer(std::string host, int port) {
    net::StreamLoop loop;
    loop.init();
    auto peer = std::make_shared<Peer>("client" + std::to_string(s_clientCount.fetch_add(1)), maxMessage);
    net::Stream* stream = loop.newStream();
    stream->setNoDelay(true);
    stream->onConnect = [this, peer](net::Stream* s) { notifyOnline(s, peer->name); };
    attach(stream, peer, true);
    stream->connect(host.c_str(), port);
    loop.setUpdateTimeout(kUpdateTimeout);
    runLoop(loop);
}

void SocketWrap::runLoop(net::StreamLoop& loop) {
    while (m_running.load() && loop.streamCount() > 0) {
        loop.update();
        DyadSendInfo info;
        while (m_sendQueue.tryPop(info)) sendWithThread(info.peer, *info.payload);
    }
    loop.shutdown();
    // The loop's streams are gone; nothing may write through them any more.
    std::lock_guard lock(m_mutex);
    m_peers.clear();
}

void SocketWrap::sendWithThread(const std::string& peer, const std::string& payload) {
    char prefix[4];
    net::FrameAssembler::writePrefix(static_cast<uint32_t>(payload.size()), prefix);
    std::lock_guard lock(m_mutex);
    if (m_peers.empty()) return;
    auto writeTo = [&](net::Stream* s) {
        s->write(prefix, 4);
        s->write(payload.data(), static_cast<int>(payload.size()));
    };
    if (peer.empty()) {
        for (auto& [name, stream] : m_peers) writeTo(stream);
    } else if (auto it = m_peers.find(peer); it != m_peers.end()) {
        writeTo(it->second);
    }
}

void SocketWrap::notifyOnline(net::Stream* stream, const std::string& peer) {
    {
        std::lock_guard lock(m_mutex);
        m_peers[peer] = stream;
    }
    if (onConnect) onConnect(stream->remoteAddress().c_str(), stream->remotePort(), peer);
}

void SocketWrap::notifyOffline(const std::string& peer) {
    {
        std::lock_guard lock(m_mutex);
        m_peers.erase(peer);
    }
    if (onDisconnect) onDisconnect(peer);
}

}  // namespace Brush2
