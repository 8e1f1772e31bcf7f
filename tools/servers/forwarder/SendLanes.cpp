/*
 * Spreads outgoing datagrams over sending threads, or passes them straight to the socket when
 * there are no lanes. One filling thread calls slot, writes the packet there, then calls commit
 * with the same lane number; a full batch, or a flush, moves to the lane's ready queue. The lane's
 * thread sends it and puts it back on the free list, so a fixed set of batches circulates. The
 * open batch belongs to the filling thread alone, while the queues and counters are shared under
 * the lane's mutex.
 */
#include "SendLanes.h"

#include <cerrno>
#include <cstring>

namespace zuv::forwarder {

namespace {
constexpr std::size_t kBatchesPerLane = 4;

// Returns count even when datagrams were refused, so the caller subtracts failed to get the number
// sent. sendmmsg reports an error only for the first message of a call, so the one to skip is at
// done.
std::size_t sendAll(int fd, mmsghdr *msgs, std::size_t count, uint64_t &failed) {
    std::size_t done = 0;
    while (done < count) {
        int n = sendmmsg(fd, msgs + done, unsigned(count - done), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            ++failed; // one datagram the kernel refuses: skipped, the rest sent
            ++done;
            continue;
        }
        done += std::size_t(n);
    }
    return done;
}
} // namespace

SendLanes::SendLanes(UdpSocket &socket, std::size_t lanes) : m_socket(socket) {
    for (std::size_t i = 0; i < lanes; ++i) {
        auto lane = std::make_unique<Lane>();
        for (std::size_t b = 0; b < kBatchesPerLane; ++b) {
            lane->owned.push_back(std::make_unique<Batch>());
            lane->free.push_back(lane->owned.back().get());
        }
        // The Lane itself stays in place on the heap when its unique_ptr moves into the vector, so
        // the thread can keep this pointer.
        Lane *raw = lane.get();
        lane->thread = std::thread([this, raw] { run(*raw); });
        m_lanes.push_back(std::move(lane));
    }
}

SendLanes::~SendLanes() {
    // Must come before stopping is set: run returns only once its ready queue is empty, so these
    // last packets still go out.
    flush();
    for (auto &lane : m_lanes) {
        {
            std::lock_guard<std::mutex> lock(lane->mutex);
            lane->stopping = true;
        }
        lane->wake.notify_one();
        lane->thread.join();
    }
}

uint8_t *SendLanes::slot(std::size_t lane) {
    if (m_lanes.empty()) return m_socket.slot();
    Lane &l = *m_lanes[lane % m_lanes.size()];
    if (!l.open) {
        std::unique_lock<std::mutex> lock(l.mutex);
        // A lane that cannot keep up holds the filling thread back rather than drop.
        l.returned.wait(lock, [&] { return !l.free.empty(); });
        l.open = l.free.back();
        l.free.pop_back();
        l.open->count = 0;
    }
    return l.open->data[l.open->count];
}

void SendLanes::commit(std::size_t lane, std::size_t length, const PeerAddress &to) {
    if (m_lanes.empty()) {
        m_socket.commit(length, to);
        return;
    }
    Lane &l = *m_lanes[lane % m_lanes.size()];
    Batch &b = *l.open;
    std::size_t i = b.count++;
    std::memcpy(&b.to[i], &to.storage, to.length);
    b.vecs[i] = {b.data[i], length};
    b.msgs[i] = {};
    b.msgs[i].msg_hdr.msg_iov = &b.vecs[i];
    b.msgs[i].msg_hdr.msg_iovlen = 1;
    b.msgs[i].msg_hdr.msg_name = &b.to[i];
    b.msgs[i].msg_hdr.msg_namelen = to.length;
    if (b.count == UdpSocket::kBatch) handOver(l);
}

void SendLanes::handOver(Lane &l) {
    if (!l.open) return;
    // A slot was taken but not committed, so there is nothing to send and the batch goes straight
    // back.
    if (l.open->count == 0) {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.free.push_back(l.open);
    } else {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.ready.push_back(l.open);
    }
    l.open = nullptr;
    l.wake.notify_one();
}

void SendLanes::flush() {
    if (m_lanes.empty()) {
        m_socket.flush();
        return;
    }
    for (auto &lane : m_lanes) handOver(*lane);
}

void SendLanes::run(Lane &l) {
    for (;;) {
        Batch *b = nullptr;
        {
            std::unique_lock<std::mutex> lock(l.mutex);
            l.wake.wait(lock, [&] { return l.stopping || !l.ready.empty(); });
            if (l.ready.empty()) return;
            b = l.ready.front();
            l.ready.pop_front();
        }
        uint64_t failed = 0;
        // Sent without the lock, so the filling thread can go on queueing batches meanwhile.
        std::size_t n = sendAll(m_socket.fd(), b->msgs, b->count, failed);
        {
            std::lock_guard<std::mutex> lock(l.mutex);
            l.sent += n - failed;
            l.failed += failed;
            l.free.push_back(b);
        }
        l.returned.notify_one();
    }
}

uint64_t SendLanes::sent() const {
    uint64_t total = 0;
    for (const auto &l : m_lanes) {
        std::lock_guard<std::mutex> lock(l->mutex);
        total += l->sent;
    }
    return total;
}

uint64_t SendLanes::failed() const {
    uint64_t total = 0;
    for (const auto &l : m_lanes) {
        std::lock_guard<std::mutex> lock(l->mutex);
        total += l->failed;
    }
    return total;
}

} // namespace zuv::forwarder
