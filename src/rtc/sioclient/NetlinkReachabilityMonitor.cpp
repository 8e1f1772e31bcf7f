/*
 * Tracks the state of the network through Linux rtnetlink sockets, in two independent ways. One is
 * a thread that sleeps in watchNetlinkChanges on a subscribed socket and reports that something
 * changed, without saying what. The other is defaultRouteUp, which opens its own short-lived
 * socket and reads the link and route tables afresh to answer whether a usable default route
 * exists. An eventfd ends the thread: stop signals it, joins, and only then closes the
 * descriptors.
 */
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "ReachabilityListener.h"
#include "platform/webrtc/WebRtcLog.h"

namespace sio {

namespace {

// Sole owner of one descriptor; -1 stands for none. Copying is disabled because two owners would
// close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the held descriptor before taking the new one, so it must not be handed the one it
    // already holds.
    void reset(int fd = -1)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Sends one dump request and hands every answer message to `each`; false on any error.
template <typename Each>
bool dump(int fd, uint16_t type, unsigned char family, Each each)
{
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    // The length counts the 16-byte header and the 1-byte body, 17 in all, without the struct's
    // tail padding.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = family;
    if (::send(fd, &request, request.header.nlmsg_len, 0) < 0) return false;
    // Aligned because the message headers are read in place through a cast pointer.
    alignas(nlmsghdr) char buffer[16384];
    // One read can hold several messages and one dump can take several reads, so the loop runs
    // until the kernel's end marker.
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        int len = int(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, len); h = NLMSG_NEXT(h, len)) {
            if (h->nlmsg_type == NLMSG_DONE) return true;
            if (h->nlmsg_type == NLMSG_ERROR) return false;
            each(h);
        }
    }
}

bool defaultRouteUp()
{
    Fd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (fd.get() < 0) return false;
    std::map<int, unsigned> linkFlags;
    // The result is not checked: if the link dump fails early, the map stays empty, no route
    // counts as usable and the answer is false.
    dump(fd.get(), RTM_GETLINK, AF_UNSPEC, [&](nlmsghdr* h) {
        if (h->nlmsg_type != RTM_NEWLINK) return;
        auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(h));
        linkFlags[info->ifi_index] = info->ifi_flags;
    });
    auto usable = [&](int oif) {
        auto it = linkFlags.find(oif);
        return it != linkFlags.end() && linkCarriesTraffic(it->second);
    };
    bool found = false;
    for (unsigned char family : {AF_INET, AF_INET6}) {
        dump(fd.get(), RTM_GETROUTE, family, [&](nlmsghdr* h) {
            if (h->nlmsg_type != RTM_NEWROUTE || found) return;
            auto* route = static_cast<rtmsg*>(NLMSG_DATA(h));
            // A prefix length of 0 marks a default route. The type check leaves out default routes
            // that reject or discard traffic.
            if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) return;
            int len = int(RTM_PAYLOAD(h));
            for (auto* a = RTM_RTA(route); RTA_OK(a, len); a = RTA_NEXT(a, len)) {
                if (a->rta_type == RTA_OIF && usable(*static_cast<int*>(RTA_DATA(a)))) found = true;
                // A route with several next hops lists its interfaces here instead of in RTA_OIF;
                // one usable hop is enough.
                if (a->rta_type == RTA_MULTIPATH) {
                    auto* hop = static_cast<rtnexthop*>(RTA_DATA(a));
                    int left = int(RTA_PAYLOAD(a));
                    while (RTNH_OK(hop, left)) {
                        if (usable(hop->rtnh_ifindex)) found = true;
                        // RTNH_NEXT does not reduce the remaining length as RTA_NEXT does, so it
                        // is done by hand, before hop moves on.
                        left -= RTNH_ALIGN(hop->rtnh_len);
                        hop = RTNH_NEXT(hop);
                    }
                }
            }
        });
    }
    return found;
}

}  // namespace

bool linkCarriesTraffic(unsigned flags)
{
    // A pulled cable leaves the link up and its routes in place (marked linkdown): only the
    // running flag, the link's operational state, tells that nothing gets through any more.
    return (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
}

void watchNetlinkChanges(int fd, int wake, const std::function<void()>& changed)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    char buffer[8192];
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked first, so a stop wins even while netlink messages are still waiting.
        if (fds[1].revents) return;
        if (!fds[0].revents) continue;
        // Read on every event: a pending error (a full buffer) is reported by poll at once until
        // it is read, and left unread it would keep this thread spinning.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // The content is never parsed, so a message cut off by the buffer size does no harm.
        if (n > 0) {
            changed();
        } else if (n < 0 && errno == ENOBUFS) {
            changed();  // changes were lost: the reachability is read afresh
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            ZUV_RTC_LOG(Warning, "ReachabilityMonitor: the netlink socket failed; no more change notifications");
            return;
        }
    }
}

namespace {

// The thread works on plain descriptor numbers owned by m_sock and m_wake, so it must have ended
// before either is closed.
class NetlinkReachabilityMonitor final : public ReachabilityMonitor {
public:
    ~NetlinkReachabilityMonitor() override { stop(); }

    bool start(std::function<void()> changed) override
    {
        stop();
        Fd sock(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
        if (sock.get() < 0) return false;
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (::bind(sock.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) return false;
        m_wake.reset(::eventfd(0, EFD_CLOEXEC));
        if (m_wake.get() < 0) return false;
        m_thread = std::thread([fd = sock.get(), wake = m_wake.get(), changed = std::move(changed)] {
            watchNetlinkChanges(fd, wake, changed);
        });
        // Ownership moves to the member while the number stays the same; until here an early
        // return closes the socket.
        m_sock.reset(sock.release());
        return true;
    }

    // Must not be called from the change callback, which runs on the very thread that is joined
    // here.
    void stop() override
    {
        if (m_thread.joinable()) {
            uint64_t one = 1;
            (void)!::write(m_wake.get(), &one, sizeof one);
            m_thread.join();
        }
        m_sock.reset();
        m_wake.reset();
    }

    bool isReachable() override { return defaultRouteUp(); }

private:
    Fd m_sock, m_wake;
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<ReachabilityMonitor> makeNetlinkReachabilityMonitor()
{
    return std::make_unique<NetlinkReachabilityMonitor>();
}

}  // namespace sio
