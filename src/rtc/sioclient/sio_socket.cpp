/*
 * Runs one namespace on top of the client's link: it queues or sends events, matches answers to
 * callbacks by id, and hands incoming events to listeners. When the link opens it asks the server
 * for the namespace, and the server's connect packet then releases the events queued meanwhile.
 * One mutex guards the flags, the queue, the listeners and the acknowledgement table. It is
 * released before a callback runs or the client is called, so those may call back into the socket
 * without deadlock.
 */
#include "sio_socket.h"

#include "internal/sio_client_impl.h"
#include "platform/webrtc/WebRtcLog.h"
#include "sio_packet.h"

namespace sio {

socket::socket(client_impl* client, std::string nsp, message::ptr auth)
    : m_client(client), m_nsp(std::move(nsp)), m_auth(std::move(auth))
{
}

socket::~socket() = default;

void socket::on(const std::string& event_name, event_listener listener)
{
    std::lock_guard lock(m_mutex);
    m_listeners[event_name] = std::move(listener);
}

void socket::off(const std::string& event_name)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(event_name);
}

void socket::off_all()
{
    std::lock_guard lock(m_mutex);
    m_listeners.clear();
}

bool socket::connected() const
{
    std::lock_guard lock(m_mutex);
    return m_connected;
}

void socket::emit(const std::string& name, const message::list& args, ack_callback ack, drop_callback dropped)
{
    auto array = std::make_shared<array_message>();
    array->push(string_message::create(name));
    for (const auto& m : args.values()) array->push(m);
    int id = -1;
    {
        std::unique_lock lock(m_mutex);
        if (ack) {
            // The callback is registered before anything is sent, so a quick answer finds it. The
            // counter is not reset on reconnect, which keeps a late answer from matching a newer
            // callback.
            id = m_next_ack_id++;
            m_acks[id] = std::move(ack);
        }
        if (!m_link_open) {
            if (id >= 0) m_acks.erase(id);
            // dropped() may call emit() again, which takes this same non-recursive mutex.
            lock.unlock();
            if (dropped) dropped();
            return;
        }
        if (!m_connected) {
            // The id travels with the queued event, so the entry made in m_acks above still fits
            // when the event goes out later.
            m_buffer.push_back({name, array, id, std::move(dropped)});
            return;
        }
    }
    sendNow(name, array, id, std::move(dropped));
}

void socket::sendNow(const std::string&, const message::ptr& args, int id, drop_callback dropped)
{
    // The callback given to the client may outlive the socket, so it holds a weak pointer.
    // weak_from_this() works only while a shared_ptr owns the socket.
    std::weak_ptr<socket> weak = weak_from_this();
    m_client->send(packet(packet::type::event, m_nsp, args, id), [weak, id, dropped = std::move(dropped)] {
        // The entry goes first, so an event reported as dropped can no longer be answered.
        if (auto self = weak.lock(); self && id >= 0) self->dropAck(id);
        if (dropped) dropped();
    });
}

void socket::dropAck(int id)
{
    std::lock_guard lock(m_mutex);
    m_acks.erase(id);
}

// The caller must hold m_mutex. Acknowledgement entries leave together with their queued events,
// since an unsent event gets no answer. The drop callbacks are returned, not run, so that the
// caller can unlock first.
std::vector<socket::drop_callback> socket::takeBufferedLocked()
{
    std::vector<drop_callback> drops;
    for (auto& pending : m_buffer) {
        if (pending.id >= 0) m_acks.erase(pending.id);
        if (pending.dropped) drops.push_back(std::move(pending.dropped));
    }
    m_buffer.clear();
    return drops;
}

void socket::endNamespace(bool link_down, bool report_drops, bool send_disconnect)
{
    bool wasConnected = false;
    std::vector<drop_callback> drops;
    {
        std::lock_guard lock(m_mutex);
        // The old value is read and cleared under one lock, so when two endings meet, only the
        // first sends the disconnect packet and reports the close.
        wasConnected = m_connected;
        m_connected = false;
        if (link_down) {
            m_link_open = false;
            // Answers to what went out on the old link can no longer arrive.
            m_acks.clear();
        }
        drops = takeBufferedLocked();
    }
    if (send_disconnect && wasConnected) m_client->send(packet(packet::type::disconnect, m_nsp), {});
    if (report_drops)
        for (auto& d : drops) d();
    if (wasConnected) m_client->on_socket_closed(m_nsp);
}

void socket::close()
{
    endNamespace(false, true, true);
}

void socket::on_open()
{
    {
        std::lock_guard lock(m_mutex);
        // From here on emit() queues instead of dropping, until the server answers the connect
        // packet sent below.
        m_link_open = true;
    }
    m_client->send(packet(packet::type::connect, m_nsp, m_auth), {});
}

void socket::on_disconnect()
{
    endNamespace(true, true, false);
}

// The engine is going away: what still waits is discarded without callbacks.
void socket::on_close()
{
    endNamespace(true, false, false);
}

void socket::on_message_packet(const packet& p)
{
    switch (p.get_type()) {
        case packet::type::connect: {
            std::vector<Pending> buffered;
            {
                std::lock_guard lock(m_mutex);
                m_connected = true;
                buffered.swap(m_buffer);
            }
            // Queued events go out in the order they were queued, and before the client is told
            // that the socket is open.
            for (auto& pending : buffered)
                sendNow(pending.name, pending.args, pending.id, std::move(pending.dropped));
            m_client->on_socket_opened(m_nsp);
            break;
        }
        case packet::type::connect_error: {
            ZUV_RTC_LOG(Warning, "socket: the server refused namespace " << m_nsp);
            std::vector<drop_callback> drops;
            {
                std::lock_guard lock(m_mutex);
                drops = takeBufferedLocked();
            }
            for (auto& d : drops) d();
            break;
        }
        case packet::type::disconnect: {
            bool wasConnected = false;
            {
                std::lock_guard lock(m_mutex);
                wasConnected = m_connected;
                m_connected = false;
            }
            // A second disconnect, or one that follows close(), finds the flag already cleared and
            // is not reported again.
            if (wasConnected) m_client->on_socket_closed(m_nsp);
            break;
        }
        case packet::type::event: {
            const auto& values = p.get_message()->get_vector();
            const std::string name = values.front()->get_string();
            message::list args;
            // Element 0 is the name, so ["move",3,4] gives the listener the arguments 3 and 4. A
            // null pointer in the list becomes a null_message, so listeners need not test for one.
            for (std::size_t i = 1; i < values.size(); ++i)
                args.push(values[i] ? values[i] : null_message::create());
            event_listener listener;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_listeners.find(name);
                if (it != m_listeners.end()) listener = it->second;
            }
            event ev(name, std::move(args), p.get_pack_id() >= 0);
            if (listener) listener(ev);
            break;
        }
        case packet::type::ack: {
            ack_callback ack;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_acks.find(p.get_pack_id());
                // Entries are erased before their callback runs, so a repeated answer ends here,
                // as does one with an unknown id.
                if (it == m_acks.end()) return;
                ack = std::move(it->second);
                m_acks.erase(it);
            }
            message::list list;
            for (const auto& m : p.get_message()->get_vector()) list.push(m ? m : null_message::create());
            ack(list);
            break;
        }
        default:
            break;
    }
}

}  // namespace sio
