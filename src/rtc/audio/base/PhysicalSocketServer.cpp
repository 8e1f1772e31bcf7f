/*
 * Runs an epoll loop that turns descriptor readiness into socket callbacks, and wraps non-blocking
 * sockets whose calls steer which events they want next. Dispatchers are registered under a
 * numeric key; a wait looks up each reported key, works out what happened and calls the
 * dispatcher's OnEvent. Socket events are one-shot: an event is switched off before its callback,
 * and the matching receive, send or accept switches it on again. A pipe registered like any other
 * dispatcher ends a wait from another thread. A socket has to leave the server before its
 * descriptor is closed.
 */
#include "PhysicalSocketServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc {

namespace {
// EINPROGRESS is what a non-blocking connect reports while the handshake runs, so it counts as
// pending, not as failed.
bool IsBlockingError(int e)
{
    return e == EWOULDBLOCK || e == EAGAIN || e == EINPROGRESS;
}

std::int64_t nowUs()
{
    // A steady clock keeps wait deadlines in place when the wall clock is changed.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setNonBlocking(int fd)
{
    // Reads the flags first so that the others already set on the descriptor are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}
}  // namespace

SocketAddress SocketAddress::Loopback4(std::uint16_t port)
{
    SocketAddress a;
    auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The length must match the family, since bind, connect and sendto get it together with the
    // storage.
    a.length = sizeof(sockaddr_in);
    return a;
}

// Gives the port in host byte order; a family other than IPv4 or IPv6 yields 0.
std::uint16_t SocketAddress::port() const
{
    if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    return 0;
}

// The wake-up pipe: one byte wakes the wait; reading it clears the server's wait flag.
class PhysicalSocketServer::Signaller : public Dispatcher {
public:
    explicit Signaller(PhysicalSocketServer* ss) : ss_(ss)
    {
        int fds[2];
        // Close-on-exec: the programs the client starts (the transcoder) must not inherit it.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            ZUV_RTC_LOG(Error, "Signaller: pipe failed");
        } else {
            read_fd_ = fds[0];
            write_fd_ = fds[1];
            setNonBlocking(read_fd_);
        }
        // Comes after the pipe is made, because Add asks for the descriptor and registers it at
        // once. If the pipe failed, the descriptor is -1 and Add records the dispatcher without
        // touching epoll.
        ss_->Add(this);
    }
    ~Signaller() override
    {
        // Removal needs the descriptor still open to take it out of the epoll set.
        ss_->Remove(this);
        if (read_fd_ >= 0) close(read_fd_);
        if (write_fd_ >= 0) close(write_fd_);
    }
    // Calls are merged: ten signals before the wait reads the pipe leave one byte in it. The flag
    // is set after a successful write, so a failed one can be tried again by the next call.
    void Signal()
    {
        std::lock_guard lock(mutex_);
        if (!signaled_ && write_fd_ >= 0) {
            const std::uint8_t b = 0;
            if (write(write_fd_, &b, 1) == 1) signaled_ = true;
        }
    }
    std::uint32_t GetRequestedEvents() override { return DE_READ; }
    void OnEvent(std::uint32_t, int) override
    {
        {
            // Emptying the pipe and clearing the flag happen under one lock; otherwise a Signal
            // between the two could find the flag set, write nothing and be lost.
            std::lock_guard lock(mutex_);
            if (signaled_) {
                std::uint8_t b[4];
                if (read(read_fd_, b, sizeof b) < 0) {
                }
                signaled_ = false;
            }
        }
        ss_->fWait_ = false;
    }
    int GetDescriptor() override { return read_fd_; }
    // Keeps ProcessEvents from taking a readable pipe for a closed one, so a wake-up arrives as
    // DE_READ.
    bool IsDescriptorClosed() override { return false; }

private:
    PhysicalSocketServer* ss_;
    int read_fd_ = -1, write_fd_ = -1;
    bool signaled_ = false;
    std::mutex mutex_;
};

PhysicalSocketServer::PhysicalSocketServer()
{
    if (!std::getenv("EVENT_NOKQUEUE")) {
        epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
        if (epoll_fd_ >= 0) creator_pid_ = getpid();
    }
    // Created after the epoll set, because its constructor calls Add, which registers descriptors
    // in that set.
    signal_wakeup_ = new Signaller(this);
}

PhysicalSocketServer::~PhysicalSocketServer()
{
    // Deleted first: its destructor calls Remove, which still needs the maps and the epoll
    // descriptor. The process id test then leaves the descriptor alone in a forked child.
    delete signal_wakeup_;
    if (epoll_fd_ >= 0 && creator_pid_ == getpid()) close(epoll_fd_);
    epoll_fd_ = -1;
}

std::size_t PhysicalSocketServer::dispatcher_count() const
{
    std::lock_guard lock(lock_);
    return key_by_dispatcher_.size();
}

// A pending connection shows up as readable and a finished connect as writable, so four wishes
// fold into two epoll flags. A result of 0 means the descriptor stays out of the set.
std::uint32_t PhysicalSocketServer::interestOf(std::uint32_t requested)
{
    std::uint32_t e = 0;
    if (requested & (DE_READ | DE_ACCEPT)) e |= EPOLLIN;
    if (requested & (DE_WRITE | DE_CONNECT)) e |= EPOLLOUT;
    return e;
}

// Returns a socket that is already registered, for the caller to delete, or null when the system
// gives none.
PhysicalSocket* PhysicalSocketServer::CreateSocket(int family, int type)
{
    auto* s = new DispatchedSocket(this);
    if (s->Create(family, type)) return s;
    delete s;
    return nullptr;
}

PhysicalSocket* PhysicalSocketServer::WrapSocket(int fd)
{
    auto* s = new DispatchedSocket(this, fd);
    if (s->Initialize()) return s;
    delete s;
    return nullptr;
}

void PhysicalSocketServer::Add(Dispatcher* d)
{
    std::lock_guard lock(lock_);
    if (key_by_dispatcher_.count(d)) {
        ZUV_RTC_LOG(Warning, "Add: PhysicalSocketServer asked to add a duplicate dispatcher.");
        return;
    }
    // Epoll carries this number and not the pointer. If a dispatcher is deleted and another is
    // allocated at the same address, an event still waiting for the old one finds no key and is
    // skipped.
    const std::uint64_t key = next_key_++;
    dispatcher_by_key_.emplace(key, d);
    key_by_dispatcher_.emplace(d, key);
    const std::uint32_t interest = interestOf(d->GetRequestedEvents());
    registered_interest_[d] = interest;
    // A descriptor that asks for nothing stays out of the set: epoll reports errors and hang-ups
    // whatever was asked, and level-triggered they would come back on every wait.
    if (epoll_fd_ >= 0 && d->GetDescriptor() >= 0 && interest != 0) {
        epoll_event ev{};
        ev.events = interest;
        ev.data.u64 = key;
        epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, d->GetDescriptor(), &ev);
    }
}

void PhysicalSocketServer::Remove(Dispatcher* d)
{
    std::lock_guard lock(lock_);
    const auto it = key_by_dispatcher_.find(d);
    if (it == key_by_dispatcher_.end()) {
        ZUV_RTC_LOG(Warning,
                    "Remove: PhysicalSocketServer asked to remove a unknown dispatcher, potentially from a "
                    "duplicate call to Add.");
        return;
    }
    dispatcher_by_key_.erase(it->second);
    key_by_dispatcher_.erase(it);
    const auto registered = registered_interest_.find(d);
    // The recorded interest tells whether the descriptor is in the set at all; with an interest of
    // 0 there is nothing to delete.
    const bool inSet = registered != registered_interest_.end() && registered->second != 0;
    registered_interest_.erase(d);
    if (epoll_fd_ >= 0 && d->GetDescriptor() >= 0 && inSet)
        epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, d->GetDescriptor(), nullptr);
}

// Brings epoll in line with what the dispatcher now asks for. Going from read to nothing deletes
// the descriptor, from nothing to read adds it, and from read to read and write modifies it. An
// unknown dispatcher is ignored, so a socket may change its events before it is added.
void PhysicalSocketServer::Update(Dispatcher* d)
{
    if (epoll_fd_ < 0) return;
    std::lock_guard lock(lock_);
    const auto it = key_by_dispatcher_.find(d);
    if (it == key_by_dispatcher_.end() || d->GetDescriptor() < 0) return;
    // Only this descriptor's registered events change; asking for nothing takes it out of the set.
    epoll_event ev{};
    ev.events = interestOf(d->GetRequestedEvents());
    ev.data.u64 = it->second;
    std::uint32_t& registered = registered_interest_[d];
    const std::uint32_t before = registered;
    registered = ev.events;
    if (ev.events == 0) {
        if (before != 0) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, d->GetDescriptor(), nullptr);
        return;
    }
    // ENOENT means the set does not hold the descriptor despite the record, so it is added
    // instead.
    if (before == 0 ||
        (epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, d->GetDescriptor(), &ev) != 0 && errno == ENOENT))
        epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, d->GetDescriptor(), &ev);
}

void PhysicalSocketServer::WakeUp()
{
    signal_wakeup_->Signal();
}

bool PhysicalSocketServer::can_wake_up() const
{
    return signal_wakeup_->GetDescriptor() >= 0;
}

// A negative cmsWait waits without limit and 0 just polls. Running out of time also returns true;
// false means that epoll itself failed.
bool PhysicalSocketServer::Wait(int cmsWait, bool process_io)
{
    waiting_ = true;
    const bool ok = epollDispatch(cmsWait, process_io);
    waiting_ = false;
    return ok;
}

// Turns readiness into DE_ flags for one OnEvent call. For a refused connect, SO_ERROR gives
// ECONNREFUSED: the readable branch sets DE_CLOSE, the writable branch withholds DE_CONNECT, and
// the dispatcher gets a single close with that error.
void PhysicalSocketServer::ProcessEvents(Dispatcher* d, bool readable, bool writable, bool error_event,
                                         bool check_error)
{
    int err = 0;
    if (check_error) {
        socklen_t len = sizeof(err);
        // Reading SO_ERROR also clears it in the kernel, so the value has to be passed on from
        // here.
        if (getsockopt(d->GetDescriptor(), SOL_SOCKET, SO_ERROR, &err, &len) < 0) {
            if (error_event || errno != ENOTSOCK) err = EBADF;
        }
    }
    const std::uint32_t requested = d->GetRequestedEvents();
    std::uint32_t ff = 0;
    if (readable) {
        // Epoll reports the end of a stream as plain readable, so the dispatcher is asked whether
        // its peer has closed before the event counts as data.
        if (err || d->IsDescriptorClosed())
            ff |= DE_CLOSE;
        else if (requested & DE_ACCEPT)
            ff |= DE_ACCEPT;
        else if (requested & DE_READ)
            ff |= DE_READ;
    }
    if (writable) {
        if (requested & DE_CONNECT) {
            if (!err) ff |= DE_CONNECT;
        } else if (requested & DE_WRITE) {
            ff |= DE_WRITE;
        }
    }
    if (err) ff |= DE_CLOSE;
    if (ff) d->OnEvent(ff, err);
}

bool PhysicalSocketServer::epollDispatch(int cmsWait, bool process_io)
{
    if (epoll_fd_ < 0) {
        ZUV_RTC_LOG(Error, "epollDispatch: " << this << ": epoll_dispatch: errno != EINTR");
        ZUV_RTC_LOG(Error, "epollDispatch: epoll: " << std::strerror(EBADF));
        return false;
    }
    const std::int64_t deadline = cmsWait < 0 ? 0 : nowUs() + static_cast<std::int64_t>(cmsWait) * 1000;
    int timeout = cmsWait;
    if (events_.empty()) events_.resize(128);
    // Setting the flag here does not lose an earlier WakeUp: its byte is still in the pipe, so
    // epoll_wait returns at once and OnEvent clears the flag.
    fWait_ = true;
    // Without process I/O only the wake-up pipe may wake the wait; level-triggered records of
    // other descriptors would otherwise come back at once, again and again.
    int waitFd = epoll_fd_;
    int wakeupOnly = -1;
    if (!process_io) {
        wakeupOnly = epoll_create1(EPOLL_CLOEXEC);
        epoll_event ev{};
        ev.events = EPOLLIN;
        std::uint64_t key = 0;
        {
            std::lock_guard lock(lock_);
            key = key_by_dispatcher_.at(signal_wakeup_);
        }
        // Uses the same key as the main set, since the dispatch below looks dispatchers up by key
        // whichever set reported them.
        ev.data.u64 = key;
        if (wakeupOnly >= 0 && signal_wakeup_->GetDescriptor() >= 0 &&
            epoll_ctl(wakeupOnly, EPOLL_CTL_ADD, signal_wakeup_->GetDescriptor(), &ev) == 0)
            waitFd = wakeupOnly;
    }
    bool result = true;
    while (fWait_) {
        const int n = epoll_wait(waitFd, events_.data(), static_cast<int>(events_.size()), timeout);
        if (n < 0) {
            // An interrupted wait is no failure; the loop works out the time left and waits again.
            if (errno != EINTR) {
                ZUV_RTC_LOG(Error, "epollDispatch: " << this << ": epoll_dispatch: errno != EINTR");
                ZUV_RTC_LOG(Error, "epollDispatch: epoll: " << std::strerror(errno));
                result = false;
                break;
            }
        } else if (n == 0) {
            break;
        } else {
            // Held through the callbacks, so another thread's Remove waits until they are done.
            // Callbacks themselves reach Add, Remove and Update on this thread, so the lock must
            // allow its owner to take it again.
            std::lock_guard lock(lock_);
            for (int i = 0; i < n; ++i) {
                const auto it = dispatcher_by_key_.find(events_[static_cast<std::size_t>(i)].data.u64);
                if (it == dispatcher_by_key_.end()) continue;  // removed earlier in this pass
                Dispatcher* d = it->second;
                // Needed when the pipe-only set could not be made and the wait runs on the main
                // set: other sockets may be reported there but must not be served.
                if (!process_io && d != signal_wakeup_) continue;
                const std::uint32_t mask = events_[static_cast<std::size_t>(i)].events;
                const bool failed = mask & (EPOLLERR | EPOLLHUP);
                // A hang-up counts as readable so that it reaches the closed check. The socket
                // error is fetched just for error and hang-up reports, which spares a system call
                // on ordinary traffic.
                ProcessEvents(d, (mask & (EPOLLIN | EPOLLHUP | EPOLLRDHUP)) != 0, (mask & EPOLLOUT) != 0,
                              failed, failed);
            }
            if (static_cast<std::size_t>(n) == events_.size() && events_.size() < 8192)
                events_.resize(std::max<std::size_t>(events_.size() * 2, 8192));
        }
        if (cmsWait >= 0) {
            const std::int64_t remaining = deadline - nowUs();
            if (remaining <= 0) break;
            // Rounds up to whole milliseconds: 400 us left gives (400 + 999) / 1000 = 1. Rounding
            // down would give 0 and spin until the deadline.
            timeout = static_cast<int>((remaining + 999) / 1000);
        }
    }
    if (wakeupOnly >= 0) close(wakeupOnly);
    return result;
}

// Sockets.

PhysicalSocket::PhysicalSocket(PhysicalSocketServer* ss, int fd) : ss_(ss), s_(fd)
{
    // An adopted descriptor is asked for its type and family, because udp_ decides how errors and
    // closing are treated and family_ picks the DSCP option.
    if (s_ >= 0) {
        int type = SOCK_STREAM;
        socklen_t len = sizeof(type);
        getsockopt(s_, SOL_SOCKET, SO_TYPE, &type, &len);
        udp_ = type == SOCK_DGRAM;
        sockaddr_storage addr{};
        socklen_t alen = sizeof(addr);
        if (getsockname(s_, reinterpret_cast<sockaddr*>(&addr), &alen) == 0) family_ = addr.ss_family;
    }
}

PhysicalSocket::~PhysicalSocket()
{
    // The qualified name states which Close runs: by now a derived part is already destroyed. If
    // that part closed the socket, this returns at once.
    PhysicalSocket::Close();
}

// A successful system call need not reset errno, so the stored error has meaning after a failed
// call, not after a good one.
void PhysicalSocket::UpdateLastError()
{
    SetError(errno);
}

int PhysicalSocket::GetError() const
{
    std::lock_guard lock(error_mutex_);
    return error_;
}

void PhysicalSocket::SetError(int error)
{
    std::lock_guard lock(error_mutex_);
    error_ = error;
}

bool PhysicalSocket::Create(int family, int type)
{
    Close();
    s_ = ::socket(family, type, 0);
    udp_ = type == SOCK_DGRAM;
    family_ = family;
    UpdateLastError();
    // A datagram socket can be used at once. A stream socket gets its events later, from DoConnect
    // or Listen.
    if (udp_) SetEnabledEvents(DE_READ | DE_WRITE);
    return s_ >= 0;
}

SocketAddress PhysicalSocket::GetLocalAddress() const
{
    SocketAddress a;
    // Goes in as the room available and comes back as the real length of the address.
    a.length = sizeof(a.storage);
    if (getsockname(s_, reinterpret_cast<sockaddr*>(&a.storage), &a.length) < 0) {
        ZUV_RTC_LOG(Warning, "GetLocalAddress: GetLocalAddress: unable to get local addr, socket=" << s_);
        return {};
    }
    return a;
}

SocketAddress PhysicalSocket::GetRemoteAddress() const
{
    SocketAddress a;
    a.length = sizeof(a.storage);
    if (getpeername(s_, reinterpret_cast<sockaddr*>(&a.storage), &a.length) < 0) {
        ZUV_RTC_LOG(Warning, "GetRemoteAddress: GetRemoteAddress: unable to get remote addr, socket=" << s_);
        return {};
    }
    return a;
}

int PhysicalSocket::Bind(const SocketAddress& addr)
{
    const int err = ::bind(s_, reinterpret_cast<const sockaddr*>(&addr.storage), addr.length);
    UpdateLastError();
    return err;
}

int PhysicalSocket::Connect(const SocketAddress& addr)
{
    // A listening socket is refused too, as Listen leaves the state at CS_CONNECTING.
    if (state_ != CS_CLOSED) {
        SetError(EALREADY);
        return -1;
    }
    return DoConnect(addr);
}

// Opens a stream socket of the address's family if there is none yet. A return of 0 means
// connected or still under way; in the second case DE_CONNECT is requested and the outcome arrives
// later through OnEvent as a connect or a close.
int PhysicalSocket::DoConnect(const SocketAddress& addr)
{
    if (s_ < 0 && !Create(addr.family(), SOCK_STREAM)) return -1;
    const int err = ::connect(s_, reinterpret_cast<const sockaddr*>(&addr.storage), addr.length);
    UpdateLastError();
    std::uint8_t events = DE_READ | DE_WRITE;
    if (err == 0) {
        state_ = CS_CONNECTED;
    } else if (IsBlockingError(GetError())) {
        state_ = CS_CONNECTING;
        events |= DE_CONNECT;
    } else {
        return -1;
    }
    EnableEvents(events);
    return 0;
}

int PhysicalSocket::Send(const void* data, std::size_t len)
{
    // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
    // SIGPIPE, which would by default end the process.
    const int sent = static_cast<int>(::send(s_, data, len, MSG_NOSIGNAL));
    UpdateLastError();
    // Full buffers in the network layer are reported as a would-block error, so the caller tries
    // again and the write event is requested below.
    if (GetError() == ENOBUFS) SetError(EWOULDBLOCK);
    // If 1000 of 1500 bytes go out, the result is 1000 and the write event is requested; the
    // caller keeps the other 500 and sends them when it is signalled.
    if ((sent > 0 && static_cast<std::size_t>(sent) < len) || (sent < 0 && IsBlockingError(GetError())))
        EnableEvents(DE_WRITE);
    return sent;
}

int PhysicalSocket::SendTo(const void* data, std::size_t len, const SocketAddress& addr)
{
    const int sent = static_cast<int>(
        ::sendto(s_, data, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr.storage), addr.length));
    UpdateLastError();
    if (GetError() == ENOBUFS) SetError(EWOULDBLOCK);
    // Same rule as in Send: a pending or partial send asks for the write event.
    if ((sent > 0 && static_cast<std::size_t>(sent) < len) || (sent < 0 && IsBlockingError(GetError())))
        EnableEvents(DE_WRITE);
    return sent;
}

int PhysicalSocket::Recv(void* buffer, std::size_t len, std::int64_t* timestamp)
{
    const int received = static_cast<int>(::recv(s_, buffer, len, 0));
    // The end of a stream is not returned as 0. The caller sees a would-block error, the read
    // event is on again, and the next wait finds the socket readable, peeks the end and delivers
    // DE_CLOSE.
    if (received == 0 && len != 0) {
        ZUV_RTC_LOG(Warning, "Recv: EOF from socket; deferring close event");
        EnableEvents(DE_READ);
        SetError(EWOULDBLOCK);
        return -1;
    }
    if (timestamp) *timestamp = -1;
    UpdateLastError();
    const bool success = received >= 0 || IsBlockingError(GetError());
    // A datagram socket keeps listening after an error, since that may concern a single packet. A
    // stream socket with a hard error is not switched on again here.
    if (udp_ || success) EnableEvents(DE_READ);
    if (!success) ZUV_RTC_LOG(Verbose, "Recv: Error = " << GetError());
    return received;
}

// Unlike Recv, a result of 0 is passed on, because an empty datagram is valid. The sender's
// address is written just when the receive succeeds.
int PhysicalSocket::RecvFrom(void* buffer, std::size_t len, SocketAddress* out, std::int64_t* timestamp)
{
    sockaddr_storage addr{};
    socklen_t alen = sizeof(addr);
    const int received =
        static_cast<int>(::recvfrom(s_, buffer, len, 0, reinterpret_cast<sockaddr*>(&addr), &alen));
    if (timestamp) *timestamp = -1;
    UpdateLastError();
    if (received >= 0 && out) {
        out->storage = addr;
        out->length = alen;
    }
    const bool success = received >= 0 || IsBlockingError(GetError());
    if (udp_ || success) EnableEvents(DE_READ);
    if (!success) ZUV_RTC_LOG(Verbose, "RecvFrom: Error = " << GetError());
    return received;
}

int PhysicalSocket::Listen(int backlog)
{
    const int err = ::listen(s_, backlog);
    UpdateLastError();
    if (err == 0) {
        // Connecting doubles as the listening state, which also makes Connect refuse this socket.
        state_ = CS_CONNECTING;
        EnableEvents(DE_ACCEPT);
    }
    return err;
}

PhysicalSocket* PhysicalSocket::Accept(SocketAddress* out)
{
    // OnEvent switched this off before its callback. Switching it on before the accept keeps later
    // connections signalled even when this accept fails.
    EnableEvents(DE_ACCEPT);
    sockaddr_storage addr{};
    socklen_t alen = sizeof(addr);
    const int s = ::accept(s_, reinterpret_cast<sockaddr*>(&addr), &alen);
    UpdateLastError();
    if (s < 0) return nullptr;
    if (out) {
        out->storage = addr;
        out->length = alen;
    }
    // The new descriptor does not inherit non-blocking mode; WrapSocket sets it and registers the
    // socket with the same server.
    return ss_->WrapSocket(s);
}

// May be called twice; the second call finds no descriptor and returns 0.
int PhysicalSocket::Close()
{
    if (s_ < 0) return 0;
    const int err = ::close(s_);
    UpdateLastError();
    s_ = -1;
    state_ = CS_CLOSED;
    // Cleared directly and not through SetEnabledEvents, so no epoll update is tried for a
    // descriptor that is gone.
    enabled_events_ = 0;
    return err;
}

int PhysicalSocket::GetOption(Option opt, int* value)
{
    int level, name;
    switch (opt) {
        case OPT_RCVBUF:
            level = SOL_SOCKET;
            name = SO_RCVBUF;
            break;
        case OPT_SNDBUF:
            level = SOL_SOCKET;
            name = SO_SNDBUF;
            break;
        case OPT_NODELAY:
            level = IPPROTO_TCP;
            name = TCP_NODELAY;
            break;
        case OPT_DSCP:
            if (family_ == AF_INET6) {
                level = IPPROTO_IPV6;
                name = IPV6_TCLASS;
            } else {
                level = IPPROTO_IP;
                name = IP_TOS;
            }
            break;
        case OPT_DONTFRAGMENT:
            ZUV_RTC_LOG(Warning, "GetOption: Socket::OPT_DONTFRAGMENT not supported.");
            return -1;
        default:
            return -1;
    }
    socklen_t len = sizeof(*value);
    const int ret = ::getsockopt(s_, level, name, value, &len);
    // The DSCP value is the upper six bits of the byte, so a stored 184 is returned as 184 >> 2 =
    // 46.
    if (ret != -1 && opt == OPT_DSCP) *value >>= 2;
    return ret;
}

int PhysicalSocket::SetOption(Option opt, int value)
{
    int level, name;
    switch (opt) {
        case OPT_RCVBUF:
            level = SOL_SOCKET;
            name = SO_RCVBUF;
            break;
        case OPT_SNDBUF:
            level = SOL_SOCKET;
            name = SO_SNDBUF;
            break;
        case OPT_NODELAY:
            level = IPPROTO_TCP;
            name = TCP_NODELAY;
            break;
        case OPT_DSCP:
            // Shifts past the two low ECN bits: 46 becomes 184.
            value <<= 2;
            // An IPv6 socket can also carry IPv4 traffic through mapped addresses, so the IPv4
            // field is set as well. That result is ignored, and the IPv6 call below decides the
            // return value.
            if (family_ == AF_INET6) {
                ::setsockopt(s_, IPPROTO_IP, IP_TOS, &value, sizeof(value));
                level = IPPROTO_IPV6;
                name = IPV6_TCLASS;
            } else {
                level = IPPROTO_IP;
                name = IP_TOS;
            }
            break;
        case OPT_DONTFRAGMENT:
            ZUV_RTC_LOG(Warning, "SetOption: Socket::OPT_DONTFRAGMENT not supported.");
            return -1;
        default:
            return -1;
    }
    const int ret = ::setsockopt(s_, level, name, &value, sizeof(value));
    if (ret != 0) UpdateLastError();
    return ret;
}

void PhysicalSocket::SetEnabledEvents(std::uint8_t events)
{
    enabled_events_ = events;
}

void PhysicalSocket::EnableEvents(std::uint8_t events)
{
    SetEnabledEvents(static_cast<std::uint8_t>(enabled_events_ | events));
}

void PhysicalSocket::DisableEvents(std::uint8_t events)
{
    SetEnabledEvents(static_cast<std::uint8_t>(enabled_events_ & ~events));
}

DispatchedSocket::DispatchedSocket(PhysicalSocketServer* ss, int fd) : PhysicalSocket(ss, fd) {}

DispatchedSocket::~DispatchedSocket()
{
    // Closing here, while the object is still a DispatchedSocket, takes it out of the server; the
    // base Close alone would leave the server holding a pointer to a dead object.
    Close();
}

// Adopts an open, connected descriptor. Non-blocking mode comes before Add, because events may be
// served as soon as the server knows the socket.
bool DispatchedSocket::Initialize()
{
    if (s_ < 0) return false;
    state_ = CS_CONNECTED;
    enabled_events_ = DE_READ | DE_WRITE;
    setNonBlocking(s_);
    ss_->Add(this);
    return true;
}

bool DispatchedSocket::Create(int family, int type)
{
    if (!PhysicalSocket::Create(family, type)) return false;
    setNonBlocking(s_);
    // Added last, so that registration picks up the events the base Create enabled for datagram
    // sockets.
    ss_->Add(this);
    return true;
}

int DispatchedSocket::Close()
{
    if (s_ < 0) return 0;
    // Has to come before the base Close, which sets the descriptor to -1; Remove would then have
    // nothing to delete from the epoll set.
    ss_->Remove(this);
    return PhysicalSocket::Close();
}

// Peeks at one byte and leaves it for Recv: a byte means open, 0 means the peer has finished.
// Datagram sockets have no such end, so for them just the descriptor counts.
bool DispatchedSocket::IsDescriptorClosed()
{
    if (udp_) return s_ < 0;
    char ch;
    for (;;) {
        const ssize_t res = ::recv(s_, &ch, 1, MSG_PEEK);
        if (res > 0) return false;
        if (res == 0) return true;
        if (errno == EINTR) continue;
        switch (errno) {
            case EBADF:
            case EPIPE:
            case ECONNABORTED:
            case ECONNRESET:
                return true;
            // Readiness can be out of date by now; nothing to read does not mean closed.
            case EWOULDBLOCK:
                return false;
            default:
                ZUV_RTC_LOG(Warning,
                            "IsDescriptorClosed: Assuming benign blocking error: " << std::strerror(errno));
                return false;
        }
    }
}

// Runs the callbacks for one batch of events. While saved_enabled_events_ is not -1, changes touch
// the mask alone, and one Update at the end covers their sum. If a read callback calls Recv,
// DE_READ goes off and on again and epoll is not called; if it does not, DE_READ stays off and is
// withdrawn. Members are read after the callbacks, so the object must outlive them.
void DispatchedSocket::OnEvent(std::uint32_t ff, int err)
{
    // The state changes before any callback, so a handler that looks at it sees the new one.
    if (ff & DE_CONNECT) state_ = CS_CONNECTED;
    if (ff & DE_CLOSE) state_ = CS_CLOSED;
    saved_enabled_events_ = enabled_events_;
    if (ff & DE_CONNECT) {
        DisableEvents(DE_CONNECT);
        if (SignalConnectEvent) SignalConnectEvent(this);
    }
    if (ff & DE_ACCEPT) {
        DisableEvents(DE_ACCEPT);
        if (SignalReadEvent) SignalReadEvent(this);
    }
    if (ff & DE_READ) {
        DisableEvents(DE_READ);
        if (SignalReadEvent) SignalReadEvent(this);
    }
    if (ff & DE_WRITE) {
        DisableEvents(DE_WRITE);
        if (SignalWriteEvent) SignalWriteEvent(this);
    }
    if (ff & DE_CLOSE) {
        // Nothing more is wanted from a closed connection; left registered, the hang-up would be
        // reported on each wait.
        SetEnabledEvents(0);
        if (SignalCloseEvent) SignalCloseEvent(this, err);
    }
    const int old = saved_enabled_events_;
    saved_enabled_events_ = -1;
    // The descriptor is tested because a callback may have closed the socket, which has already
    // removed it from the server.
    if (old >= 0 && static_cast<std::uint8_t>(old) != enabled_events_ && s_ >= 0) ss_->Update(this);
}

// Outside OnEvent a changed mask goes to epoll at once; inside it, the update is left to the end
// of the batch. An unchanged mask costs no system call.
void DispatchedSocket::changeEvents(std::uint8_t events)
{
    const std::uint8_t old = enabled_events_;
    PhysicalSocket::SetEnabledEvents(events);
    if (saved_enabled_events_ == -1 && old != events && s_ >= 0) ss_->Update(this);
}

void DispatchedSocket::SetEnabledEvents(std::uint8_t events)
{
    changeEvents(events);
}

void DispatchedSocket::EnableEvents(std::uint8_t events)
{
    changeEvents(static_cast<std::uint8_t>(enabled_events_ | events));
}

void DispatchedSocket::DisableEvents(std::uint8_t events)
{
    changeEvents(static_cast<std::uint8_t>(enabled_events_ & ~events));
}

}  // namespace zuv::rtc
