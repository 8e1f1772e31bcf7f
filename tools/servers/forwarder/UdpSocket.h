#pragma once
// The forwarder's one UDP socket: received in batches (recvmmsg), sent in batches (sendmmsg)
// from slots filled in place, so no packet is allocated on its way through.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zuv::forwarder {

// A peer's transport address, comparable and hashable.
struct PeerAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&storage); }
    bool operator==(const PeerAddress &other) const;
    std::size_t hash() const;
    std::string text() const;
};

struct PeerAddressHash {
    std::size_t operator()(const PeerAddress &a) const { return a.hash(); }
};

class UdpSocket {
public:
    static constexpr std::size_t kSlotSize = 2048;
    static constexpr std::size_t kBatch = 256;

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    // Binds to address:port (0: any free); false with `error` set when it cannot.
    bool open(const std::string &address, uint16_t port, std::string &error);
    int fd() const { return m_fd; }
    uint16_t port() const { return m_port; }

    // Up to kBatch datagrams without waiting; count, 0 when none waits.
    std::size_t receive();
    const uint8_t *received(std::size_t i, std::size_t &length, PeerAddress &from) const;

    // A slot to write one datagram into (kSlotSize bytes); commit() queues it. Full batches go
    // out by themselves; flush() sends what is queued.
    uint8_t *slot() { return m_out[m_queued]; }
    void commit(std::size_t length, const PeerAddress &to);
    void sendNow(const uint8_t *data, std::size_t length, const PeerAddress &to);
    void flush();

    uint64_t datagramsIn = 0;
    uint64_t datagramsOut = 0;
    uint64_t truncated = 0;
    uint64_t sendFailed = 0;

private:
    int m_fd = -1;
    uint16_t m_port = 0;
    alignas(16) uint8_t m_in[kBatch][kSlotSize];
    mmsghdr m_inMsgs[kBatch]{};
    iovec m_inVecs[kBatch]{};
    sockaddr_storage m_inFrom[kBatch]{};
    alignas(16) uint8_t m_out[kBatch][kSlotSize];
    mmsghdr m_outMsgs[kBatch]{};
    iovec m_outVecs[kBatch]{};
    sockaddr_storage m_outTo[kBatch]{};
    std::size_t m_queued = 0;
};

} // namespace zuv::forwarder
