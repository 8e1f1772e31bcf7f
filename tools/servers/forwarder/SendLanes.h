#pragma once
// Sending threads for the forwarded packets: most of a forwarded packet's cost is the kernel's
// send (on loopback it also delivers the datagram to its receiver), so one thread fills batches
// in place and each lane's thread sends its own with sendmmsg. Every destination keeps to one
// lane, so its packets leave in the order they were written.
#include "UdpSocket.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zuv::forwarder {

class SendLanes {
public:
    // `lanes` threads sending on the socket's descriptor (0: the filling thread sends itself).
    SendLanes(UdpSocket &socket, std::size_t lanes);
    ~SendLanes();
    SendLanes(const SendLanes &) = delete;
    SendLanes &operator=(const SendLanes &) = delete;

    std::size_t count() const { return m_lanes.empty() ? 1 : m_lanes.size(); }
    // The filling thread's side: a slot of kSlotSize bytes in the lane's open batch, then commit.
    uint8_t *slot(std::size_t lane);
    void commit(std::size_t lane, std::size_t length, const PeerAddress &to);
    // Hands every open batch to its lane.
    void flush();

    uint64_t sent() const;
    uint64_t failed() const;

private:
    struct Batch {
        uint8_t data[UdpSocket::kBatch][UdpSocket::kSlotSize];
        mmsghdr msgs[UdpSocket::kBatch];
        iovec vecs[UdpSocket::kBatch];
        sockaddr_storage to[UdpSocket::kBatch];
        std::size_t count = 0;
    };
    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable returned;
        std::deque<Batch *> ready;
        std::vector<Batch *> free;
        std::vector<std::unique_ptr<Batch>> owned;
        Batch *open = nullptr;
        std::thread thread;
        bool stopping = false;
        uint64_t sent = 0;
        uint64_t failed = 0;
    };
    void run(Lane &lane);
    void handOver(Lane &lane);

    UdpSocket &m_socket;
    std::vector<std::unique_ptr<Lane>> m_lanes;
};

} // namespace zuv::forwarder
