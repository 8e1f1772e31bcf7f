#pragma once

// The socket server of the engine's threads: non-blocking sockets, one epoll set per server
// with a wake-up pipe, readiness handed to the sockets as read, write, connect and close
// events. "EVENT_NOKQUEUE" in the environment leaves the server without a wait set (every
// wait then fails), as on the systems this came from.

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zuv::rtc {

enum DispatcherEvent : std::uint8_t {
    DE_READ = 1,
    DE_WRITE = 2,
    DE_CONNECT = 4,
    DE_CLOSE = 8,
    DE_ACCEPT = 16
};

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    virtual std::uint32_t GetRequestedEvents() = 0;
    virtual void OnEvent(std::uint32_t ff, int err) = 0;
    virtual int GetDescriptor() = 0;
    virtual bool IsDescriptorClosed() = 0;
};

// An IPv4 or IPv6 address with its port.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    static SocketAddress Loopback4(std::uint16_t port);
    std::uint16_t port() const;
    int family() const { return length ? storage.ss_family : AF_UNSPEC; }
};

class PhysicalSocketServer;

class PhysicalSocket {
public:
    enum ConnState { CS_CLOSED = 0, CS_CONNECTING = 1, CS_CONNECTED = 2 };
    enum Option {
        OPT_DONTFRAGMENT = 0,
        OPT_RCVBUF = 1,
        OPT_SNDBUF = 2,
        OPT_NODELAY = 3,
        OPT_IPV6_V6ONLY = 4,
        OPT_DSCP = 5
    };

    PhysicalSocket(PhysicalSocketServer* ss, int fd = -1);
    virtual ~PhysicalSocket();

    SocketAddress GetLocalAddress() const;
    SocketAddress GetRemoteAddress() const;
    int Bind(const SocketAddress& addr);
    int Connect(const SocketAddress& addr);
    int Send(const void* data, std::size_t len);
    int SendTo(const void* data, std::size_t len, const SocketAddress& addr);
    int Recv(void* buffer, std::size_t len, std::int64_t* timestamp);
    int RecvFrom(void* buffer, std::size_t len, SocketAddress* out, std::int64_t* timestamp);
    int Listen(int backlog);
    PhysicalSocket* Accept(SocketAddress* out);
    virtual int Close();
    int GetError() const;
    void SetError(int error);
    ConnState GetState() const { return state_; }
    int GetOption(Option opt, int* value);
    int SetOption(Option opt, int value);

    virtual bool Create(int family, int type);

    std::function<void(PhysicalSocket*)> SignalReadEvent;
    std::function<void(PhysicalSocket*)> SignalWriteEvent;
    std::function<void(PhysicalSocket*)> SignalConnectEvent;
    std::function<void(PhysicalSocket*, int)> SignalCloseEvent;

protected:
    int DoConnect(const SocketAddress& addr);
    virtual void SetEnabledEvents(std::uint8_t events);
    virtual void EnableEvents(std::uint8_t events);
    virtual void DisableEvents(std::uint8_t events);
    void UpdateLastError();

    PhysicalSocketServer* ss_;
    int s_;
    bool udp_ = false;
    int family_ = 0;
    mutable std::mutex error_mutex_;
    int error_ = 0;
    ConnState state_ = CS_CLOSED;
    std::uint8_t enabled_events_ = 0;
};

class DispatchedSocket : public Dispatcher, public PhysicalSocket {
public:
    DispatchedSocket(PhysicalSocketServer* ss, int fd = -1);
    ~DispatchedSocket() override;
    bool Initialize();  // on a given descriptor: non-blocking and added to the server
    std::uint32_t GetRequestedEvents() override { return enabled_events_; }
    void OnEvent(std::uint32_t ff, int err) override;
    int GetDescriptor() override { return s_; }
    bool IsDescriptorClosed() override;
    bool Create(int family, int type) override;
    int Close() override;

protected:
    void SetEnabledEvents(std::uint8_t events) override;
    void EnableEvents(std::uint8_t events) override;
    void DisableEvents(std::uint8_t events) override;

private:
    void changeEvents(std::uint8_t events);
    int saved_enabled_events_ = -1;
};

class PhysicalSocketServer {
public:
    PhysicalSocketServer();
    ~PhysicalSocketServer();
    PhysicalSocketServer(const PhysicalSocketServer&) = delete;
    PhysicalSocketServer& operator=(const PhysicalSocketServer&) = delete;

    PhysicalSocket* CreateSocket(int family, int type);
    PhysicalSocket* WrapSocket(int fd);
    // True when the time ran out or a wake-up arrived; false when the wait itself failed.
    bool Wait(int cmsWait, bool process_io);
    void WakeUp();
    // False when the wake-up pipe could not be made: WakeUp then does nothing.
    bool can_wake_up() const;

    void Add(Dispatcher* dispatcher);
    void Remove(Dispatcher* dispatcher);
    void Update(Dispatcher* dispatcher);

    bool waiting() const { return waiting_; }
    std::size_t result_capacity() const { return events_.size(); }
    std::size_t dispatcher_count() const;

private:
    class Signaller;
    friend class Signaller;
    bool epollDispatch(int cmsWait, bool process_io);
    static void ProcessEvents(Dispatcher* d, bool readable, bool writable, bool error_event,
                              bool check_error);
    static std::uint32_t interestOf(std::uint32_t requested);

    int epoll_fd_ = -1;
    int creator_pid_ = 0;
    std::vector<epoll_event> events_;
    std::uint64_t next_key_ = 0;
    std::unordered_map<std::uint64_t, Dispatcher*> dispatcher_by_key_;
    std::unordered_map<Dispatcher*, std::uint64_t> key_by_dispatcher_;
    std::unordered_map<Dispatcher*, std::uint32_t> registered_interest_;
    mutable std::recursive_mutex lock_;
    bool fWait_ = false;
    bool waiting_ = false;
    Signaller* signal_wakeup_ = nullptr;
};

}  // namespace zuv::rtc
