/*
 * Wraps one UDP socket that receives and sends datagrams in batches of up to kBatch. After open,
 * receive fills the input batch and received hands out its entries, which the next receive
 * overwrites. For sending, a packet is written into slot() and commit queues it with its address;
 * the queue goes out when it is full or when flush is called. PeerAddress gives equality and a
 * matching hash over address and port.
 */
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

namespace zuv::forwarder {

// Only family, address and port count, so leftover bytes elsewhere in the storage cannot make
// equal peers differ. Families other than IPv4 and IPv6 never compare equal.
bool PeerAddress::operator==(const PeerAddress &other) const {
    if (storage.ss_family != other.storage.ss_family) return false;
    if (storage.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&storage);
        const auto *b = reinterpret_cast<const sockaddr_in *>(&other.storage);
        return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
    }
    if (storage.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&storage);
        const auto *b = reinterpret_cast<const sockaddr_in6 *>(&other.storage);
        return a->sin6_port == b->sin6_port && std::memcmp(&a->sin6_addr, &b->sin6_addr, 16) == 0;
    }
    return false;
}

std::size_t PeerAddress::hash() const {
    if (storage.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&storage);
        // The address sits in bits 16 to 47 and the port in the low 16, so two different IPv4
        // peers never give the same input. Byte order does not matter for hashing.
        return std::hash<uint64_t>()(uint64_t(a->sin_addr.s_addr) << 16 | a->sin_port);
    }
    const auto *a = reinterpret_cast<const sockaddr_in6 *>(&storage);
    uint64_t parts[2];
    std::memcpy(parts, &a->sin6_addr, 16);
    // Without the multiplication, the two halves of an address would cancel out whenever they are
    // equal.
    return std::hash<uint64_t>()(parts[0] ^ (parts[1] * 0x9e3779b97f4a7c15ull) ^ a->sin6_port);
}

std::string PeerAddress::text() const {
    char host[INET6_ADDRSTRLEN + 8] = {};
    char port[8] = {};
    getnameinfo(get(), length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV);
    // IPv6 text contains colons itself, so brackets keep the port apart from it.
    std::string out = storage.ss_family == AF_INET6 ? "[" : "";
    out += host;
    out += storage.ss_family == AF_INET6 ? "]:" : ":";
    out += port;
    return out;
}

UdpSocket::~UdpSocket() {
    if (m_fd >= 0) close(m_fd);
}

bool UdpSocket::open(const std::string &address, uint16_t port, std::string &error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // AI_NUMERICHOST rules out a name lookup, so a host name fails here instead of waiting on a
    // name server.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo *found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "not a numeric address: " + address;
        return false;
    }
    m_fd = socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0 || bind(m_fd, found->ai_addr, found->ai_addrlen) != 0) {
        // The error text is built before freeaddrinfo, which could change errno.
        error = std::string("cannot bind: ") + std::strerror(errno);
        freeaddrinfo(found);
        return false;
    }
    freeaddrinfo(found);
    // A class's sound arrives in bursts while the thread sends; the system's maximum is the limit.
    for (int option : {SO_RCVBUFFORCE, SO_RCVBUF}) {
        int size = 16 << 20;
        // The FORCE option needs a privilege; without it the call fails and the loop tries the
        // plain option, which the kernel caps. If both fail the socket keeps its default size and
        // open goes on.
        if (setsockopt(m_fd, SOL_SOCKET, option, &size, sizeof size) == 0) break;
    }
    for (int option : {SO_SNDBUFFORCE, SO_SNDBUF}) {
        int size = 16 << 20;
        if (setsockopt(m_fd, SOL_SOCKET, option, &size, sizeof size) == 0) break;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // With port 0 the kernel picks the port, so the real one is read back from the socket.
    getsockname(m_fd, reinterpret_cast<sockaddr *>(&bound), &length);
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port
                                               : reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    for (std::size_t i = 0; i < kBatch; ++i) {
        m_inVecs[i] = {m_in[i], kSlotSize};
        m_outVecs[i] = {m_out[i], 0};
    }
    return true;
}

std::size_t UdpSocket::receive() {
    for (std::size_t i = 0; i < kBatch; ++i) {
        // Rebuilt for each call because recvmmsg writes its results into these headers. A
        // msg_namelen left over from a shorter IPv4 address would cut off an IPv6 one.
        m_inMsgs[i].msg_hdr = {};
        m_inMsgs[i].msg_hdr.msg_iov = &m_inVecs[i];
        m_inMsgs[i].msg_hdr.msg_iovlen = 1;
        m_inMsgs[i].msg_hdr.msg_name = &m_inFrom[i];
        m_inMsgs[i].msg_hdr.msg_namelen = sizeof m_inFrom[i];
    }
    int n = recvmmsg(m_fd, m_inMsgs, kBatch, MSG_DONTWAIT, nullptr);
    // An empty socket and an error both come back as 0, with no wait because of MSG_DONTWAIT.
    if (n <= 0) return 0;
    datagramsIn += uint64_t(n);
    return std::size_t(n);
}

const uint8_t *UdpSocket::received(std::size_t i, std::size_t &length, PeerAddress &from) const {
    const mmsghdr &m = m_inMsgs[i];
    // Set when the datagram was larger than its slot. from is not filled in here, so length has to
    // be checked first.
    if (m.msg_hdr.msg_flags & MSG_TRUNC) {
        length = 0; // larger than any media packet: dropped as malformed
        return m_in[i];
    }
    length = m.msg_len;
    std::memcpy(&from.storage, &m_inFrom[i], m.msg_hdr.msg_namelen);
    from.length = m.msg_hdr.msg_namelen;
    return m_in[i];
}

void UdpSocket::commit(std::size_t length, const PeerAddress &to) {
    std::memcpy(&m_outTo[m_queued], &to.storage, to.length);
    mmsghdr &m = m_outMsgs[m_queued];
    m.msg_hdr = {};
    m_outVecs[m_queued].iov_len = length;
    m.msg_hdr.msg_iov = &m_outVecs[m_queued];
    m.msg_hdr.msg_iovlen = 1;
    m.msg_hdr.msg_name = &m_outTo[m_queued];
    m.msg_hdr.msg_namelen = to.length;
    // Flushing at the last entry resets m_queued to 0, so the next commit has room.
    if (++m_queued == kBatch) flush();
}

void UdpSocket::sendNow(const uint8_t *data, std::size_t length, const PeerAddress &to) {
    if (length > kSlotSize) return;
    std::memcpy(slot(), data, length);
    commit(length, to);
    // This also sends everything queued earlier, ahead of this datagram, so the order is kept.
    flush();
}

void UdpSocket::flush() {
    std::size_t done = 0;
    while (done < m_queued) {
        // The socket blocks when its buffer is full: the sends wait rather than drop.
        int n = sendmmsg(m_fd, m_outMsgs + done, unsigned(m_queued - done), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // One datagram the kernel refuses (an address gone): skip it, send the rest.
            ++sendFailed;
            ++done;
            continue;
        }
        done += std::size_t(n);
        // Counts only what the kernel accepted; refused datagrams go to sendFailed.
        datagramsOut += uint64_t(n);
    }
    m_queued = 0;
}

} // namespace zuv::forwarder
