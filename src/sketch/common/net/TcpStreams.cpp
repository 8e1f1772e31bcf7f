#include "common/net/TcpStreams.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Brush2::net {
namespace {
bool setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The caller frees the whole list; the address to use is returned through `chosen`. IPv4 comes
// first, so "localhost" reaches a server listening on 127.0.0.1.
addrinfo* resolve(const char* host, int port, bool passive, addrinfo*& chosen) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (passive) hints.ai_flags = AI_PASSIVE;
    addrinfo* result = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host, service.c_str(), &hints, &result) != 0) return nullptr;
    chosen = result;
    for (addrinfo* ai = result; ai; ai = ai->ai_next)
        if (ai->ai_family == AF_INET) {
            chosen = ai;
            break;
        }
    return result;
}
}  // namespace

bool Stream::listen(const char* host, int port, int backlog) {
    addrinfo* ai = nullptr;
    addrinfo* list = resolve(host, port, true, ai);
    if (!list) {
        fail("could not resolve listen address");
        return false;
    }
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    int one = 1;
    bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) == 0 &&
              ::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, backlog) == 0 && setNonBlocking(fd);
    freeaddrinfo(list);
    std::string reason = ok ? "" : std::strerror(errno);
    m_fd = fd;
    if (!ok) {
        fail("could not listen: " + reason);
        return false;
    }
    m_state = State::Listening;
    if (onListen) {
        std::string message = "listening on port " + std::to_string(localPort());
        onListen(this, message.c_str());
    }
    return true;
}

bool Stream::connect(const char* host, int port) {
    addrinfo* ai = nullptr;
    addrinfo* list = resolve(host, port, false, ai);
    if (!list) {
        fail("could not resolve host");
        return false;
    }
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    m_fd = fd;
    if (fd < 0 || !setNonBlocking(fd)) {
        freeaddrinfo(list);
        fail(std::string("could not create socket: ") + std::strerror(errno));
        return false;
    }
    setNoDelay(m_noDelay);
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    int err = errno;
    freeaddrinfo(list);
    if (r != 0 && err != EINPROGRESS) {
        fail(std::string("could not connect: ") + std::strerror(err));
        return false;
    }
    m_state = State::Connecting;  // the connect listener runs once the socket is writable
    return true;
}

void Stream::write(const void* data, int length) {
    if (m_state == State::Closed || length <= 0) return;
    m_writeBuffer.append(static_cast<const char*>(data), static_cast<size_t>(length));
}

void Stream::close() {
    if (m_state == State::Closed) return;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_state = State::Closed;
    m_writeBuffer.clear();
    if (onClose) onClose(this);
}

void Stream::setNoDelay(bool on) {
    m_noDelay = on;
    if (m_fd < 0) return;
    int flag = on ? 1 : 0;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof(flag));
}

int Stream::localPort() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return 0;
}

void Stream::fail(const std::string& message) {
    if (m_state == State::Closed) return;
    if (onError) onError(this, message.c_str());
    close();
}

void Stream::takePeerName() {
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {0};
    if (addr.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        m_remotePort = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        m_remotePort = ntohs(in6->sin6_port);
    }
    m_remoteAddress = text;
}

void Stream::acceptAll() {
    for (;;) {
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or a transient shortage: try again on the next update
        }
        Stream* accepted = m_loop->adopt(fd);
        if (onAccept) onAccept(this, accepted);
    }
}

void Stream::readAll() {
    char chunk[kReadChunk];
    while (m_state == State::Connected) {
        ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            if (onData) onData(this, chunk, static_cast<int>(n));
            continue;
        }
        if (n == 0) {
            close();
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        fail(std::string("read failed: ") + std::strerror(errno));
        return;
    }
}

void Stream::flush() {
    while (m_state == State::Connected && !m_writeBuffer.empty()) {
        ssize_t n = ::send(m_fd, m_writeBuffer.data(), m_writeBuffer.size(), MSG_NOSIGNAL);
        if (n > 0) {
            m_writeBuffer.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        fail(std::string("write failed: ") + std::strerror(errno));
        return;
    }
}

void Stream::handleEvents(short revents) {
    if (m_state == State::Listening) {
        if (revents & POLLIN) acceptAll();
        return;
    }
    if (m_state == State::Connecting) {
        if (!(revents & (POLLOUT | POLLERR | POLLHUP))) return;
        int err = 0;
        socklen_t len = sizeof(err);
        getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            fail(std::string("could not connect: ") + std::strerror(err));
            return;
        }
        m_state = State::Connected;
        takePeerName();
        if (onConnect) onConnect(this);
    }
    if (m_state != State::Connected) return;
    if (revents & (POLLIN | POLLHUP | POLLERR)) readAll();
    flush();
}

StreamLoop::~StreamLoop() { shutdown(); }

Stream* StreamLoop::newStream() {
    m_streams.push_back(std::unique_ptr<Stream>(new Stream(this)));
    return m_streams.back().get();
}

Stream* StreamLoop::adopt(int fd) {
    Stream* s = newStream();
    s->m_fd = fd;
    s->m_state = Stream::State::Connected;
    s->takePeerName();
    return s;
}

int StreamLoop::streamCount() const {
    int n = 0;
    for (const auto& s : m_streams)
        if (s->m_state != Stream::State::Closed) ++n;
    return n;
}

void StreamLoop::update() {
    std::vector<pollfd> fds;
    std::vector<Stream*> polled;
    for (const auto& s : m_streams) {
        if (s->m_state == Stream::State::Closed || s->m_state == Stream::State::Idle || s->m_fd < 0) continue;
        short events = 0;
        if (s->m_state == Stream::State::Listening) events = POLLIN;
        else if (s->m_state == Stream::State::Connecting) events = POLLOUT;
        else events = static_cast<short>(POLLIN | (s->m_writeBuffer.empty() ? 0 : POLLOUT));
        fds.push_back(pollfd{s->m_fd, events, 0});
        polled.push_back(s.get());
    }
    if (fds.empty()) {
        reap();
        return;
    }
    int ready = ::poll(fds.data(), fds.size(), m_timeoutMs);
    if (ready > 0) {
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents) polled[i]->handleEvents(fds[i].revents);
    }
    // Bytes written by listeners during this update leave now rather than one time-out later.
    for (size_t i = 0; i < m_streams.size(); ++i) m_streams[i]->flush();
    reap();
}

void StreamLoop::reap() {
    std::erase_if(m_streams, [](const std::unique_ptr<Stream>& s) { return s->m_state == Stream::State::Closed; });
}

void StreamLoop::shutdown() {
    for (size_t i = 0; i < m_streams.size(); ++i) m_streams[i]->close();
    m_streams.clear();
}

}  // namespace Brush2::net
