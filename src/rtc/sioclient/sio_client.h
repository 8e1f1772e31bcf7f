#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sio_message.h"
#include "sio_socket.h"

namespace sio {

class client_impl;

// The socket.io client facade: one connection (Engine.IO 4 over a secure WebSocket) with its
// namespace sockets. Listeners run on the engine's event thread; a listener may be replaced
// from any thread. Destroy the client on a thread other than its event thread.
class client {
public:
    enum close_reason { close_reason_normal = 0, close_reason_drop = 1 };

    using con_listener = std::function<void()>;
    using close_listener = std::function<void(close_reason)>;
    using reconnect_listener = std::function<void(unsigned attempts, unsigned delay_ms)>;
    using socket_listener = std::function<void(const std::string& nsp)>;

    client();
    ~client();
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    void set_open_listener(con_listener l);
    void set_fail_listener(con_listener l);
    void set_reconnecting_listener(con_listener l);
    void set_reconnect_listener(reconnect_listener l);
    void set_close_listener(close_listener l);
    void set_socket_open_listener(socket_listener l);
    void set_socket_close_listener(socket_listener l);
    void clear_con_listeners();
    void clear_socket_listeners();

    void connect(const std::string& url);
    void connect(const std::string& url, const std::map<std::string, std::string>& query);
    void connect(const std::string& url, const std::map<std::string, std::string>& query,
                 const std::map<std::string, std::string>& headers, const message::ptr& auth = {});

    sio::socket::ptr const& socket(const std::string& nsp = "");

    void close();
    void sync_close();
    // Waits until a closed or closing link has told its last event, so that listeners set after
    // it hear only the next link; a reconnection still pending is given up. Returns false at
    // once while a link is open or opening, or when called on the event thread.
    bool wait_closed();

    void set_proxy_basic_auth(const std::string& url, const std::string& user, const std::string& password);
    void set_reconnect_attempts(int attempts);
    void set_reconnect_delay(unsigned millis);
    void set_reconnect_delay_max(unsigned millis);
    bool opened() const;
    std::string get_sessionid() const;

    void set_logs_default();
    void set_logs_quiet();
    void set_logs_verbose();

    // Tests only: every reconnect wait is multiplied by this factor (the announced delays
    // stay as computed). Process-wide; 1 by default.
    static void set_reconnect_time_scale_for_testing(double scale);

private:
    std::shared_ptr<client_impl> m_impl;
};

}  // namespace sio
