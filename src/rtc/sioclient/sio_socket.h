#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sio_message.h"

namespace sio {

class client_impl;
class packet;

// A server event as a listener sees it.
class event {
public:
    event(std::string name, message::list args, bool need_ack)
        : m_name(std::move(name)), m_args(std::move(args)), m_need_ack(need_ack)
    {
    }
    const std::string& get_name() const { return m_name; }
    // The first argument, or null when the event carries none.
    message::ptr get_message() const { return m_args.empty() ? message::ptr() : m_args.at(0); }
    const message::list& get_messages() const { return m_args; }
    bool need_ack() const { return m_need_ack; }

private:
    std::string m_name;
    message::list m_args;
    bool m_need_ack;
};

// One namespace of the connection. Callers' threads emit; the engine's event thread
// delivers events and acknowledgements. Listeners are copied before they are called.
class socket : public std::enable_shared_from_this<socket> {
public:
    using ptr = std::shared_ptr<socket>;
    using event_listener = std::function<void(event&)>;
    using ack_callback = std::function<void(const message::list&)>;
    // The payload never reached the wire (link down, send error, namespace refused).
    using drop_callback = std::function<void()>;

    socket(client_impl* client, std::string nsp, message::ptr auth);
    ~socket();

    void on(const std::string& event_name, event_listener listener);
    void off(const std::string& event_name);
    void off_all();

    // Packets emitted while the namespace is still connecting on an open link wait for it;
    // with the link down they are dropped at once and `dropped` is called.
    void emit(const std::string& name, const message::list& args = {}, ack_callback ack = {},
              drop_callback dropped = {});
    void close();
    const std::string& get_namespace() const { return m_nsp; }
    bool connected() const;

    // Engine side (event thread, or the destroying thread for on_close).
    void on_open();
    void on_disconnect();
    void on_close();
    void on_message_packet(const packet& p);

private:
    struct Pending {
        std::string name;
        message::ptr args;
        int id;
        drop_callback dropped;
    };
    void sendNow(const std::string& name, const message::ptr& args, int id, drop_callback dropped);
    void dropAck(int id);
    void endNamespace(bool link_down, bool report_drops, bool send_disconnect);
    std::vector<drop_callback> takeBufferedLocked();

    client_impl* m_client;
    const std::string m_nsp;
    const message::ptr m_auth;

    mutable std::mutex m_mutex;
    bool m_link_open = false;
    bool m_connected = false;
    int m_next_ack_id = 0;
    std::map<int, ack_callback> m_acks;
    std::map<int, drop_callback> m_ack_drops;
    std::vector<Pending> m_buffer;
    std::map<std::string, event_listener> m_listeners;
};

}  // namespace sio
