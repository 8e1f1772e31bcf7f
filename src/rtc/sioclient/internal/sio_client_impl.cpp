/*
 * Runs one socket.io client over a websocket transport. connect starts an event thread that runs
 * the transport's loop; transport events arrive in on_open, on_fail, on_close and on_message, and
 * decoded packets go to the handshake, the ping handling or the socket of their namespace. The
 * handshake arms a ping deadline and a network-loss slot, and either can close the link. When a
 * link ends, m_connection_state, the retry count and m_retries_aborted decide between another
 * attempt after a growing delay and a final listener call. Generation counters make timer
 * callbacks that are out of date return without effect.
 */
#include "sio_client_impl.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "platform/system/TrustStore.h"
#include "platform/webrtc/WebRtcLog.h"
#include "rtc/sioclient/ReachabilityListener.h"

namespace sio {

namespace {
// Shared by all engines of the process and atomic, since it can be set while an event thread is
// reading it.
std::atomic<double> g_reconnect_time_scale{1.0};

#define SIO_LOG(fn, expr) ZUV_RTC_LOG(Info, fn << ": " << expr)

std::int64_t nowSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

client_impl::client_impl()
{
    ws::TransportEvents events;
    events.open = [this](ws::ConnectionId id) { on_open(id); };
    events.fail = [this](ws::ConnectionId id) { on_fail(id); };
    events.close = [this](ws::ConnectionId id, int code) { on_close(id, code); };
    events.message = [this](ws::ConnectionId id, const std::string& payload, bool binary) {
        on_message(id, payload, binary);
    };
    m_transport = std::make_unique<ws::Transport>(std::move(events));
    m_packet_manager.set_decode_callback([this](const packet& p) { on_decode(p); });
}

// The network-loss slot is emptied last because a handshake handled while the loop is ending could
// fill it again. It is keyed by this address, which must not stay behind in the shared listener.
client_impl::~client_impl()
{
    for (auto& [nsp, s] : sockets_copy()) s->on_close();
    sync_close();
    ReachabilityListener::sharedInstance().setUnreachableBlock(this, {});
}

void client_impl::set_reconnect_time_scale(double scale)
{
    g_reconnect_time_scale = scale > 0 ? scale : 1.0;
}

// Returns a copy taken under the lock, and callers invoke the copy after the lock is released. A
// listener can therefore set or clear listeners itself; one replaced during a call still finishes
// that call.
template <typename Listener>
Listener client_impl::listener(const Listener& slot) const
{
    std::lock_guard lock(m_listener_mutex);
    return slot;
}

#define SIO_SET_LISTENER(name, member, type)    \
    void client_impl::name(type l)              \
    {                                           \
        std::lock_guard lock(m_listener_mutex); \
        member = std::move(l);                  \
    }
SIO_SET_LISTENER(set_open_listener, m_open_listener, client::con_listener)
SIO_SET_LISTENER(set_fail_listener, m_fail_listener, client::con_listener)
SIO_SET_LISTENER(set_reconnecting_listener, m_reconnecting_listener, client::con_listener)
SIO_SET_LISTENER(set_reconnect_listener, m_reconnect_listener, client::reconnect_listener)
SIO_SET_LISTENER(set_close_listener, m_close_listener, client::close_listener)
SIO_SET_LISTENER(set_socket_open_listener, m_socket_open_listener, client::socket_listener)
SIO_SET_LISTENER(set_socket_close_listener, m_socket_close_listener, client::socket_listener)
#undef SIO_SET_LISTENER

void client_impl::clear_con_listeners()
{
    std::lock_guard lock(m_listener_mutex);
    m_open_listener = nullptr;
    m_close_listener = nullptr;
    m_fail_listener = nullptr;
    m_reconnect_listener = nullptr;
    m_reconnecting_listener = nullptr;
}

void client_impl::clear_socket_listeners()
{
    std::lock_guard lock(m_listener_mutex);
    m_socket_open_listener = nullptr;
    m_socket_close_listener = nullptr;
}

void client_impl::set_proxy_basic_auth(const std::string& url, const std::string& user,
                                       const std::string& password)
{
    std::lock_guard lock(m_state_mutex);
    m_proxy_url = url;
    m_proxy_username = user;
    m_proxy_password = password;
}

// Keeps the delay at or below its maximum by raising the maximum: a delay of 8000 with a maximum
// of 5000 makes both 8000.
void client_impl::set_reconnect_delay(unsigned millis)
{
    m_reconnect_delay = millis;
    if (m_reconnect_delay_max < millis) m_reconnect_delay_max = millis;
}

// Keeps the same rule from the other side: a maximum of 500 with a delay of 1000 makes both 500.
void client_impl::set_reconnect_delay_max(unsigned millis)
{
    m_reconnect_delay_max = millis;
    if (m_reconnect_delay > millis) m_reconnect_delay = millis;
}

std::string client_impl::get_sessionid() const
{
    std::lock_guard lock(m_state_mutex);
    return m_sessionid;
}

// Works byte by byte and escapes everything except ASCII letters and digits, so a space becomes
// %20, a hyphen %2D, and a two-byte UTF-8 character two escapes.
std::string client_impl::encode_query_string(const std::string& value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a byte above 127 held in a signed char would give a negative index into
    // hex.
    for (unsigned char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string client_impl::websocket_url(const std::string& url, const std::string& query_string,
                                       std::int64_t now_s)
{
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return {};
    const std::string scheme = url.substr(0, schemeEnd);
    bool secure;
    if (scheme == "wss" || scheme == "https")
        secure = true;
    else if (scheme == "ws" || scheme == "http")
        secure = false;
    else
        return {};
    std::string rest = url.substr(schemeEnd + 3);
    // The caller's own query and fragment are cut off, since a new query is appended at the end.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const auto pathStart = rest.find('/');
    std::string authority = rest.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    std::string host;
    std::string port;
    // A bracketed IPv6 address contains colons itself, so the port is looked for only after the
    // closing bracket.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return {};
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return {};
            port = authority.substr(close + 2);
        }
    } else {
        auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    if (host.empty()) return {};
    if (port.empty()) {
        port = secure ? "443" : "80";
    } else {
        // The limit of five digits is tested before std::stoi, which would throw on a number too
        // large for an int.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) > 65535)
            return {};
    }
    // TLS always: the conference signaling never travels in clear, whatever the scheme says.
    std::string out = "wss://";
    // The brackets removed above are put back, and the conversion through a number drops leading
    // zeros from the port.
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    out += ":" + std::to_string(std::stoi(port));
    out += path == "/" ? "/socket.io/" : path;
    out += "?EIO=4&transport=websocket&t=" + std::to_string(now_s);
    out += query_string;
    return out;
}

// Grows the delay by half for each retry made, up to the maximum. With a delay of 1000 and a
// maximum of 5000 the waits are 1000, 1500, 2250, 3375 and then 5000. The maximum is applied while
// the value is still a double, so the conversion to unsigned cannot overflow.
unsigned client_impl::next_delay(unsigned reconnects_made, unsigned delay, unsigned delay_max)
{
    const unsigned n = reconnects_made > 32 ? 32 : reconnects_made;
    const double value = std::min<double>(delay_max, double(delay) * std::pow(1.5, double(n)));
    return unsigned(value);
}

// Runs the task at once on the event thread and queues it from any other, so the link is used from
// one thread only.
void client_impl::dispatch(std::function<void()> task)
{
    if (m_transport->inEventThread())
        task();
    else
        m_transport->post(std::move(task));
}

// Callers loop over this copy without holding the lock, because the sockets' handlers may add or
// remove namespaces. The shared pointers keep a removed socket alive until the loop ends.
std::map<std::string, sio::socket::ptr> client_impl::sockets_copy()
{
    std::lock_guard lock(m_socket_mutex);
    return m_sockets;
}

void client_impl::connect(const std::string& url, const std::map<std::string, std::string>& query,
                          const std::map<std::string, std::string>& headers, const message::ptr& auth)
{
    // Does nothing while a connection is opening or open, or when called on a still joinable event
    // thread.
    if (!wait_closed()) return;
    m_connection_state = con_opening;
    m_base_url = url;
    m_reconnects_made = 0;
    m_query_string.clear();
    // Just the value is escaped; keys go into the URL as given.
    for (const auto& [key, value] : query) m_query_string += "&" + key + "=" + encode_query_string(value);
    m_request_headers = headers;
    m_auth_message = auth;
    // Read on the caller's thread: the configured CA (a private or local meeting service).
    m_extra_ca_file = zuv::platform::trustedCaFile();
    reset_states();
    m_retries_aborted = false;
    m_transport->post([this] { connect_impl(); });
    // wait_closed has left no joinable thread, which matters because assigning over one would end
    // the process.
    m_event_thread = std::thread([this] { run_loop(); });
}

// Clears the way for a new connect: cancels a pending retry, then waits for the old event thread
// to finish. Returns false if the engine is in use or if the wait would mean a thread joining
// itself. Between retries the state is con_closed, so a connect at that moment replaces the
// pending retry.
bool client_impl::wait_closed()
{
    {
        std::lock_guard lock(m_timer_mutex);
        if (m_reconnect_timer) {
            m_reconnect_timer->cancel();
            m_reconnect_timer.reset();
            ++m_reconnect_generation;
        }
    }
    if (!m_event_thread.joinable()) return true;
    const int state = m_connection_state;
    if (state == con_opening || state == con_opened) return false;
    if (m_event_thread.get_id() == std::this_thread::get_id()) {
        SIO_LOG("wait_closed", "not waiting: called on the event thread");
        return false;
    }
    m_event_thread.join();
    return true;
}

void client_impl::reset_states()
{
    m_transport->restart();
    {
        std::lock_guard lock(m_state_mutex);
        m_sessionid.clear();
    }
    m_packet_manager.reset();
}

void client_impl::run_loop()
{
    m_transport->run();
}

void client_impl::connect_impl()
{
    ws::ConnectRequest request;
    request.url = websocket_url(m_base_url, m_query_string, nowSeconds());
    request.headers = m_request_headers;
    request.extraCaFile = m_extra_ca_file;
    {
        std::lock_guard lock(m_state_mutex);
        request.proxyUrl = m_proxy_url;
        request.proxyUser = m_proxy_username;
        request.proxyPassword = m_proxy_password;
    }
    // Reported as it stands when the URL came back empty, since the transport is then never asked.
    std::string error = "the URL cannot be read";
    ws::ConnectionId id = 0;
    if (!request.url.empty() && m_transport->connect(request, id, error)) return;
    SIO_LOG("connect_impl", "connection not started: " << error);
    // A later connect must be able to start afresh.
    m_connection_state = con_closed;
    if (auto l = listener(m_fail_listener)) l();
}

void client_impl::on_open(ws::ConnectionId id)
{
    // Stored before the state check, so that the close below has a connection to act on.
    m_connection = id;
    if (m_connection_state == con_closing) {
        SIO_LOG("on_open", "Connection opened while closing.");
        close();
        return;
    }
    SIO_LOG("on_open", "Connected.");
    m_connection_state = con_opened;
    // A link that opened restores the full number of retries and the shortest delay.
    m_reconnects_made = 0;
    for (auto& [nsp, s] : sockets_copy()) s->on_open();
    // Makes sure the root namespace exists; if it is created here, socket connects it because the
    // state is already con_opened.
    socket("");
    if (auto l = listener(m_open_listener)) l();
}

void client_impl::on_fail(ws::ConnectionId)
{
    if (m_connection_state == con_closing) {
        SIO_LOG("on_fail", "Connection failed while closing.");
        close();
        return;
    }
    m_connection = 0;
    m_connection_state = con_closed;
    for (auto& [nsp, s] : sockets_copy()) s->on_disconnect();
    SIO_LOG("on_fail", "Connection failed.");
    // The limit counts retries, not the first attempt: with m_reconnect_attempts at 3, the fail
    // listener is called after the first attempt and three retries have failed.
    if (m_reconnects_made < m_reconnect_attempts && !m_retries_aborted)
        schedule_reconnect();
    else if (auto l = listener(m_fail_listener))
        l();
}

void client_impl::on_close(ws::ConnectionId, int code)
{
    SIO_LOG("on_close", "Client Disconnected.");
    // Reads the old state and sets the new one in one step; con_closing tells below that the user
    // asked for the end, whatever the code.
    const int previous = m_connection_state.exchange(con_closed);
    m_connection = 0;
    clear_timers();
    // Nothing is left for a network loss to close until the next handshake.
    ReachabilityListener::sharedInstance().setUnreachableBlock(this, {});
    for (auto& [nsp, s] : sockets_copy()) s->on_disconnect();
    if (code == 1000 || previous == con_closing) {
        if (auto l = listener(m_close_listener)) l(client::close_reason_normal);
        return;
    }
    if (m_reconnects_made < m_reconnect_attempts && !m_retries_aborted)
        schedule_reconnect();
    else if (auto l = listener(m_close_listener))
        l(client::close_reason_drop);
}

// Takes text frames only. A binary or unreadable frame is logged and dropped, and the link stays
// open.
void client_impl::on_message(ws::ConnectionId, const std::string& payload, bool binary)
{
    if (binary) {
        SIO_LOG("on_message", "binary frame of " << payload.size() << " bytes dropped");
        return;
    }
    std::string error;
    auto p = packet::decode(payload, &error);
    if (!p) {
        SIO_LOG("on_message", "undecodable frame of " << payload.size() << " bytes: " << error);
        return;
    }
    // Sizes and kinds only: bodies carry tokens, tickets, ICE credentials and chat texts.
    SIO_LOG("on_message", "[message-sendreceive] content:" << p->describe(payload.size()));
    on_decode(*p);
}

void client_impl::on_decode(const packet& p)
{
    switch (p.get_frame()) {
        case packet::frame_type::open:
            on_handshake(p.get_message());
            break;
        // An Engine.IO close ends the session; 1006 may not be sent, and a plain 1000 would stop
        // the reconnect that should follow, so an application code is used.
        case packet::frame_type::close:
            close_impl(4000, "End by server");
            break;
        case packet::frame_type::ping:
            on_ping();
            break;
        case packet::frame_type::message: {
            sio::socket::ptr target;
            {
                std::lock_guard lock(m_socket_mutex);
                auto it = m_sockets.find(p.get_nsp());
                if (it != m_sockets.end()) target = it->second;
            }
            // Called after the lock is released, as the handler may come back for m_socket_mutex.
            // A packet for an unknown namespace is dropped.
            if (target) target->on_message_packet(p);
            break;
        }
        default:
            break;
    }
}

// Accepts only an object with a sid and closes the link otherwise. Then it starts the ping
// deadline, has the reachability read afresh and fills this engine's network-loss slot. The slot
// holds a weak pointer, so it does not keep the engine alive.
void client_impl::on_handshake(const message::ptr& handshake)
{
    SIO_LOG("on_handshake", "on handshake");
    if (!handshake || handshake->get_flag() != message::flag_object || !handshake->find("sid")) {
        dispatch([this] { close_impl(1008, "Handshake error"); });
        return;
    }
    {
        std::lock_guard lock(m_state_mutex);
        m_sessionid = handshake->find("sid")->get_string();
    }
    auto interval = handshake->find("pingInterval");
    auto timeout = handshake->find("pingTimeout");
    // Missing or non-integer values fall back to 25000 and 60000, a deadline of 85 seconds.
    m_ping_interval =
        interval && interval->get_flag() == message::flag_integer ? unsigned(interval->get_int()) : 25000;
    m_ping_timeout =
        timeout && timeout->get_flag() == message::flag_integer ? unsigned(timeout->get_int()) : 60000;
    update_ping_timeout_timer();
    auto& reachability = ReachabilityListener::sharedInstance();
    reachability.startMonitor();
    std::weak_ptr<client_impl> weak = weak_from_this();
    // Remembers which link the block belongs to, so a late loss report does not close a newer one.
    const ws::ConnectionId link = m_connection;
    reachability.setUnreachableBlock(this, [weak, link] {
        auto self = weak.lock();
        if (!self) return;
        ReachabilityListener::sharedInstance().setUnreachableBlock(self.get(), {});
        SIO_LOG("unreachable", "[ping-pong]:ping timeout");
        // The raw pointer is safe: the engine's destructor drains its event loop before it ends.
        client_impl* engine = self.get();
        engine->m_transport->post([engine, link] {
            // The link may have gone meanwhile; closing then would cancel the reconnect it waits for.
            if (engine->m_connection != link) return;
            SIO_LOG("timeout_ping", "[ping-pong]:ping timeout");
            engine->close_impl(1008, "Ping timeout");
        });
    });
}

void client_impl::update_ping_timeout_timer()
{
    SIO_LOG("update_ping_timeout_timer", "[ping-pong]:update ping ping interval:"
                                             << m_ping_interval << ", ping timeout:" << m_ping_timeout);
    if (m_ping_timeout_timer) m_ping_timeout_timer->cancel();
    const unsigned total = m_ping_interval + m_ping_timeout;  // unsigned 32-bit sum
    // A callback of the previous timer may already be on its way when it is cancelled; the new
    // number makes timeout_ping ignore it.
    const auto generation = ++m_ping_generation;
    m_ping_timeout_timer =
        m_transport->startTimer(std::chrono::milliseconds(total),
                                [this, generation](bool aborted) { timeout_ping(generation, aborted); });
}

void client_impl::timeout_ping(std::uint64_t generation, bool aborted)
{
    if (aborted || generation != m_ping_generation) return;
    SIO_LOG("timeout_ping", "[ping-pong]:ping timeout");
    dispatch([this] { close_impl(1008, "Ping timeout"); });
}

void client_impl::on_ping()
{
    SIO_LOG("on_ping", "[ping-pong]:on_ping");
    std::string error;
    if (!m_connection ||
        !m_transport->send(m_connection, packet(packet::frame_type::pong).encode(), false, error))
        SIO_LOG("on_ping", "pong not sent: " << error);  // the link is going; its close follows
    // Each ping moves the deadline. With 25000 and 20000 a ping at 0 s allows until 45 s, and the
    // next one at 25 s until 70 s.
    update_ping_timeout_timer();
}

void client_impl::clear_timers()
{
    SIO_LOG("clear_timers", "clear timers");
    if (m_ping_timeout_timer) {
        m_ping_timeout_timer->cancel();
        m_ping_timeout_timer.reset();
    }
    ++m_ping_generation;
}

// Tells the listener the unscaled delay, then waits for the scaled one: a delay of 1000 with a
// scale of 0.01 is reported as 1000 and lasts 10 ms. The listener runs before m_timer_mutex is
// taken, so it does not hold up other users of the timer.
void client_impl::schedule_reconnect()
{
    SIO_LOG("schedule_reconnect", "Reconnect for attempt:" << m_reconnects_made);
    const unsigned delay = next_delay(m_reconnects_made, m_reconnect_delay, m_reconnect_delay_max);
    if (auto l = listener(m_reconnect_listener)) l(m_reconnects_made, delay);
    const auto wait = std::chrono::milliseconds(std::int64_t(double(delay) * g_reconnect_time_scale.load()));
    std::lock_guard lock(m_timer_mutex);
    if (m_reconnect_timer) m_reconnect_timer->cancel();
    const auto generation = ++m_reconnect_generation;
    m_reconnect_timer = m_transport->startTimer(
        wait, [this, generation](bool aborted) { timeout_reconnect(generation, aborted); });
}

void client_impl::timeout_reconnect(std::uint64_t generation, bool aborted)
{
    {
        std::lock_guard lock(m_timer_mutex);
        if (aborted || generation != m_reconnect_generation) return;
        m_reconnect_timer.reset();
    }
    // The state may have changed during the wait; after close it is con_closing and no new attempt
    // is made.
    if (m_connection_state != con_closed) return;
    m_connection_state = con_opening;
    // Raised before the attempt, so if it fails on_fail sees it counted and the next delay is
    // longer.
    ++m_reconnects_made;
    reset_states();
    SIO_LOG("timeout_reconnect", "Reconnecting...");
    if (auto l = listener(m_reconnecting_listener)) l();
    connect_impl();
}

// The state and m_retries_aborted are set at once on the caller's thread, so an event that arrives
// before the queued close_impl already counts as part of closing. The retry ban lasts until the
// next connect.
void client_impl::close()
{
    m_connection_state = con_closing;
    m_retries_aborted = true;
    for (auto& [nsp, s] : sockets_copy()) s->close();
    if (m_event_thread.joinable()) dispatch([this] { close_impl(1000, "End by user"); });
}

void client_impl::sync_close()
{
    close();
    if (!m_event_thread.joinable()) return;
    if (m_event_thread.get_id() == std::this_thread::get_id())
        m_event_thread.detach();
    else
        m_event_thread.join();
}

// Drops the network-loss slot and any pending retry, then asks the transport to close the link.
// The state is left alone for on_close to judge: after a ping time-out it is still con_opened and
// a retry can follow, while a close by the user has set con_closing and gets none.
void client_impl::close_impl(int code, const std::string& reason)
{
    SIO_LOG("close_impl", "Close by reason:" << reason);
    ReachabilityListener::sharedInstance().setUnreachableBlock(this, {});
    {
        std::lock_guard lock(m_timer_mutex);
        if (m_reconnect_timer) {
            m_reconnect_timer->cancel();
            m_reconnect_timer.reset();
            ++m_reconnect_generation;
        }
    }
    std::string error;
    if (m_connection && m_transport->isLive(m_connection))
        m_transport->close(m_connection, code, reason, error);
    else
        std::cerr << "Error: No active session";
}

// Encodes on the caller's thread and hands the text to the event thread. A packet that cannot be
// sent is not kept for later; dropped tells the caller so.
void client_impl::send(const packet& p, sio::socket::drop_callback dropped)
{
    std::string payload = p.encode();
    SIO_LOG("send", "encoded payload length:" << payload.size());
    dispatch([this, payload = std::move(payload), dropped = std::move(dropped)]() mutable {
        send_impl(payload, false, std::move(dropped));
    });
}

void client_impl::send_impl(const std::string& payload, bool binary, sio::socket::drop_callback dropped)
{
    // Decoded again just for the log line, which gives a description instead of the content.
    if (auto p = packet::decode(payload))
        SIO_LOG("send_impl", "[message-sendreceive] content:" << p->describe(payload.size()));
    std::string error = "link not open";
    if (m_connection_state == con_opened && m_connection &&
        m_transport->send(m_connection, payload, binary, error))
        return;
    if (m_connection_state == con_opened) std::cerr << "Send failed,reason:" << error;
    if (dropped) dropped();
}

void client_impl::on_socket_opened(const std::string& nsp)
{
    if (auto l = listener(m_socket_open_listener)) l(nsp);
}

void client_impl::on_socket_closed(const std::string& nsp)
{
    if (auto l = listener(m_socket_close_listener)) l(nsp);
}

void client_impl::remove_socket(const std::string& nsp)
{
    SIO_LOG("remove_socket", "remove socket");
    std::lock_guard lock(m_socket_mutex);
    m_sockets.erase(nsp);
}

// Finds or creates the socket of a namespace; an empty name becomes "/" and chat becomes /chat.
// The returned reference points into m_sockets: adding other namespaces leaves it valid, but
// remove_socket for this name ends it, so copy the pointer to keep it longer.
sio::socket::ptr const& client_impl::socket(const std::string& nsp)
{
    std::string name = nsp.empty() ? "/" : nsp;
    if (name.front() != '/') name.insert(name.begin(), '/');
    sio::socket::ptr created;
    const sio::socket::ptr* result = nullptr;
    {
        std::lock_guard lock(m_socket_mutex);
        auto it = m_sockets.find(name);
        if (it == m_sockets.end()) {
            it = m_sockets.emplace(name, std::make_shared<sio::socket>(this, name, m_auth_message)).first;
            created = it->second;
        }
        result = &it->second;
    }
    // A namespace added while the link is up connects at once.
    if (created && m_connection_state == con_opened) created->on_open();
    return *result;
}

}  // namespace sio
