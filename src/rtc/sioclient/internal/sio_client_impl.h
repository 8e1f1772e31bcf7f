#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "rtc/sioclient/sio_client.h"
#include "rtc/sioclient/sio_packet.h"
#include "rtc/sioclient/wstransport/WsTransport.h"

namespace sio {

// The engine behind sio::client: Engine.IO 4 over one secure WebSocket, server pings answered,
// ping time-out, reconnect with growing delays, early close when the network goes away.
// Owned through a shared pointer by the facade; its I/O runs on its own event thread.
class client_impl : public std::enable_shared_from_this<client_impl> {
public:
    enum con_state { con_opening = 0, con_opened = 1, con_closing = 2, con_closed = 3 };

    client_impl();
    ~client_impl();

    void connect(const std::string& url, const std::map<std::string, std::string>& query,
                 const std::map<std::string, std::string>& headers, const message::ptr& auth);
    sio::socket::ptr const& socket(const std::string& nsp);
    void close();
    void sync_close();
    bool wait_closed();

    void set_open_listener(client::con_listener l);
    void set_fail_listener(client::con_listener l);
    void set_reconnecting_listener(client::con_listener l);
    void set_reconnect_listener(client::reconnect_listener l);
    void set_close_listener(client::close_listener l);
    void set_socket_open_listener(client::socket_listener l);
    void set_socket_close_listener(client::socket_listener l);
    void clear_con_listeners();
    void clear_socket_listeners();

    void set_proxy_basic_auth(const std::string& url, const std::string& user, const std::string& password);
    void set_reconnect_attempts(int attempts) { m_reconnect_attempts = unsigned(attempts); }
    void set_reconnect_delay(unsigned millis);
    void set_reconnect_delay_max(unsigned millis);
    bool opened() const { return m_connection_state == con_opened; }
    std::string get_sessionid() const;
    void set_logs_default() { m_transport->setAccessLog(ws::AccessLog::Default); }
    void set_logs_quiet() { m_transport->setAccessLog(ws::AccessLog::Quiet); }
    void set_logs_verbose() { m_transport->setAccessLog(ws::AccessLog::Verbose); }

    static void set_reconnect_time_scale(double scale);

    // Namespace sockets.
    void send(const packet& p, sio::socket::drop_callback dropped);
    void on_socket_opened(const std::string& nsp);
    void on_socket_closed(const std::string& nsp);
    void remove_socket(const std::string& nsp);

    // Pure helpers, exposed for tests.
    static std::string encode_query_string(const std::string& value);
    // The WebSocket URL for a socket.io URL; empty when the URL cannot be read.
    static std::string websocket_url(const std::string& url, const std::string& query_string,
                                     std::int64_t now_s);
    static unsigned next_delay(unsigned reconnects_made, unsigned delay, unsigned delay_max);

private:
    void dispatch(std::function<void()> task);
    void connect_impl();
    void close_impl(int code, const std::string& reason);
    void send_impl(const std::string& payload, bool binary, sio::socket::drop_callback dropped);
    void on_open(ws::ConnectionId id);
    void on_fail(ws::ConnectionId id);
    void on_close(ws::ConnectionId id, int code);
    void on_message(ws::ConnectionId id, const std::string& payload, bool binary);
    void on_decode(const packet& p);
    void on_handshake(const message::ptr& handshake);
    void on_ping();
    void update_ping_timeout_timer();
    void timeout_ping(std::uint64_t generation, bool aborted);
    void timeout_reconnect(std::uint64_t generation, bool aborted);
    void schedule_reconnect();
    void clear_timers();
    void reset_states();
    void run_loop();
    std::map<std::string, sio::socket::ptr> sockets_copy();
    template <typename Listener>
    Listener listener(const Listener& slot) const;

    std::unique_ptr<ws::Transport> m_transport;
    ws::ConnectionId m_connection = 0;
    std::string m_sessionid;
    std::string m_base_url;
    std::string m_query_string;
    std::map<std::string, std::string> m_request_headers;
    message::ptr m_auth_message;
    std::string m_proxy_url, m_proxy_username, m_proxy_password;
    std::string m_extra_ca_file;
    unsigned m_ping_interval = 25000;
    unsigned m_ping_timeout = 60000;
    std::thread m_event_thread;
    packet_manager m_packet_manager;
    std::shared_ptr<ws::Timer> m_ping_timeout_timer;
    std::shared_ptr<ws::Timer> m_reconnect_timer;
    std::uint64_t m_ping_generation = 0;
    std::uint64_t m_reconnect_generation = 0;
    std::mutex m_timer_mutex;  // m_reconnect_timer is also cancelled by connect on a caller thread
    std::atomic<int> m_connection_state{con_closed};

    mutable std::mutex m_listener_mutex;
    client::con_listener m_open_listener, m_fail_listener, m_reconnecting_listener;
    client::reconnect_listener m_reconnect_listener;
    client::close_listener m_close_listener;
    client::socket_listener m_socket_open_listener, m_socket_close_listener;

    std::mutex m_socket_mutex;
    std::map<std::string, sio::socket::ptr> m_sockets;

    std::atomic<unsigned> m_reconnect_delay{5000};
    std::atomic<unsigned> m_reconnect_delay_max{25000};
    std::atomic<unsigned> m_reconnect_attempts{0xFFFFFFFFu};
    std::atomic<unsigned> m_reconnects_made{0};
    std::atomic<bool> m_retries_aborted{false};
    mutable std::mutex m_state_mutex;  // session id and proxy settings
};

}  // namespace sio
