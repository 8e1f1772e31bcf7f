/*
 * Wraps a websocketpp TLS client behind numeric connection ids. connect() prepares a connection
 * and stores its handle under a new id; the library's handlers later turn the handle back into the
 * id and pass the event on. send(), close() and isLive() go the other way, from id to handle. The
 * table between the two has its own mutex, and an id leaves it before the fail or close event is
 * reported. The loop in run() drives the handlers, the posted tasks and the timers.
 */
#include "WsTransport.h"

#include <openssl/ssl.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

namespace sio::ws {

namespace {
using Client = websocketpp::client<websocketpp::config::asio_tls_client>;
using SslContext = std::shared_ptr<asio::ssl::context>;

class AsioTimer final : public Timer {
public:
    AsioTimer(asio::io_context& io, std::chrono::milliseconds delay) : m_io(io), m_timer(io, delay) {}
    void cancel() override
    {
        // asio timers are not thread-safe: the cancel runs on the event thread.
        if (m_io.get_executor().running_in_this_thread()) {
            m_timer.cancel();
            return;
        }
        auto self = m_self.lock();
        if (!self) return;
        // The task holds a strong reference, so the timer lives until the cancel has run even if
        // the caller lets go of it. m_self is weak because a strong one would keep the object
        // alive for ever.
        asio::post(m_io, [self] { self->m_timer.cancel(); });
    }
    asio::io_context& m_io;
    asio::steady_timer m_timer;
    std::weak_ptr<AsioTimer> m_self;
};
}  // namespace

struct Transport::Impl {
    TransportEvents events;
    Client endpoint;
    mutable std::mutex connectionMutex;
    std::unordered_map<ConnectionId, websocketpp::connection_hdl> connections;
    // Starts at 1 because idOf() answers 0 for a handle it does not know, and the handlers report
    // nothing for 0.
    ConnectionId nextId = 1;
    std::string connectingHost;  // the host the certificate must match (SNI is set by websocketpp)
    std::string connectingCaFile;

    ConnectionId idOf(const websocketpp::connection_hdl& hdl)
    {
        std::lock_guard lock(connectionMutex);
        // Weak handles cannot be compared directly, so both sides are locked and the objects they
        // point to are compared.
        auto owner = hdl.lock();
        for (const auto& [id, h] : connections)
            if (h.lock() == owner) return id;
        return 0;
    }
    void forget(ConnectionId id)
    {
        std::lock_guard lock(connectionMutex);
        connections.erase(id);
    }
    websocketpp::connection_hdl handleOf(ConnectionId id) const
    {
        std::lock_guard lock(connectionMutex);
        auto it = connections.find(id);
        // An unknown or finished id gives an empty handle. websocketpp answers that with an error
        // code, which makes send() and close() return false with a reason.
        return it == connections.end() ? websocketpp::connection_hdl() : it->second;
    }

    SslContext tlsInit(websocketpp::connection_hdl hdl)
    {
        // Each connection gets its own context, since the verify callback below is bound to one
        // host name.
        auto ctx = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
        SSL_CTX* native = ctx->native_handle();
        SSL_CTX_set_options(native, SSL_OP_CRYPTOPRO_TLSEXT_BUG | SSL_OP_DONT_INSERT_EMPTY_FRAGMENTS |
                                        SSL_OP_TLSEXT_PADDING | SSL_OP_SAFARI_ECDHE_ECDSA_BUG |
                                        SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1);
        SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
        asio::error_code ec;
        // Default verify paths: SSL_CERT_FILE / SSL_CERT_DIR let a deployment or a test add its CA.
        ctx->set_default_verify_paths(ec);
        if (!connectingCaFile.empty()) ctx->load_verify_file(connectingCaFile, ec);
        ctx->set_verify_mode(asio::ssl::verify_peer, ec);
        (void)hdl;  // called while the connection is made: its URI is not set yet
        // Peer verification alone accepts a chain from any trusted CA; this callback also requires
        // the certificate to name the host.
        ctx->set_verify_callback(asio::ssl::host_name_verification(connectingHost), ec);
        return ctx;
    }
};

Transport::Transport(TransportEvents events) : m_impl(std::make_unique<Impl>())
{
    m_impl->events = std::move(events);
    auto& ep = m_impl->endpoint;
    websocketpp::lib::error_code ec;
    ep.init_asio(ec);
    if (ec) throw std::runtime_error("WebSocket transport: " + ec.message());
    ep.set_error_channels(websocketpp::log::elevel::rerror | websocketpp::log::elevel::fatal);
    setAccessLog(AccessLog::Default);
    // A plain pointer is enough for the handlers: they are stored in the endpoint, which Impl
    // itself owns.
    Impl* impl = m_impl.get();
    ep.set_tls_init_handler([impl](websocketpp::connection_hdl hdl) { return impl->tlsInit(hdl); });
    ep.set_open_handler([impl](websocketpp::connection_hdl hdl) {
        if (auto id = impl->idOf(hdl); id && impl->events.open) impl->events.open(id);
    });
    ep.set_fail_handler([impl](websocketpp::connection_hdl hdl) {
        auto id = impl->idOf(hdl);
        // For an unknown handle this is forget(0), which erases nothing. Otherwise the id is gone
        // before the event runs, so a send() from inside it fails.
        impl->forget(id);
        if (id && impl->events.fail) impl->events.fail(id);
    });
    ep.set_close_handler([impl](websocketpp::connection_hdl hdl) {
        auto id = impl->idOf(hdl);
        // Reported only if the connection object can no longer be reached; otherwise its own close
        // code replaces this value.
        int code = 1000;
        websocketpp::lib::error_code cec;
        if (auto con = impl->endpoint.get_con_from_hdl(hdl, cec)) code = con->get_local_close_code();
        impl->forget(id);
        if (id && impl->events.close) impl->events.close(id, code);
    });
    ep.set_message_handler([impl](websocketpp::connection_hdl hdl, Client::message_ptr msg) {
        auto id = impl->idOf(hdl);
        if (id && impl->events.message)
            impl->events.message(id, msg->get_payload(),
                                 msg->get_opcode() == websocketpp::frame::opcode::binary);
    });
}

Transport::~Transport() = default;

void Transport::run()
{
    m_impl->endpoint.run();
    // A loop that ran out of work stays stopped, and without the reset the next run() would return
    // at once.
    m_impl->endpoint.reset();
}

void Transport::restart()
{
    m_impl->endpoint.reset();
}

void Transport::post(std::function<void()> task)
{
    // The task is queued even when the caller is on the event thread, so it starts only after the
    // current handler has returned.
    asio::post(m_impl->endpoint.get_io_service(), std::move(task));
}

bool Transport::inEventThread() const
{
    return m_impl->endpoint.get_io_service().get_executor().running_in_this_thread();
}

bool Transport::connect(const ConnectRequest& request, ConnectionId& id, std::string& error)
{
    auto& ep = m_impl->endpoint;
    websocketpp::lib::error_code ec;
    // This and the host must be set before get_connection(), which calls tlsInit() on its way.
    // They describe one attempt at a time and have no lock, which is why connect() belongs on the
    // event thread.
    m_impl->connectingCaFile = request.extraCaFile;
    try {
        m_impl->connectingHost = websocketpp::uri(request.url).get_host();
    } catch (const std::exception&) {
        m_impl->connectingHost.clear();
    }
    Client::connection_ptr con = ep.get_connection(request.url, ec);
    if (ec) {
        error = ec.message();
        ep.get_alog().write(websocketpp::log::alevel::app, "Get Connection Error: " + ec.message());
        return false;
    }
    for (const auto& [name, value] : request.headers) con->replace_header(name, value);
    if (!request.proxyUrl.empty()) {
        // Proxy settings must be in place before ep.connect() starts the connection. An error here
        // returns before an id is assigned, so the table gets no entry for the failed attempt.
        con->set_proxy(request.proxyUrl, ec);
        if (ec) {
            error = ec.message();
            ep.get_alog().write(websocketpp::log::alevel::app, "Set Proxy Error: " + ec.message());
            return false;
        }
        if (!request.proxyUser.empty()) {
            con->set_proxy_basic_auth(request.proxyUser, request.proxyPassword, ec);
            if (ec) {
                error = ec.message();
                ep.get_alog().write(websocketpp::log::alevel::app,
                                    "Set Proxy Basic Auth Error: " + ec.message());
                return false;
            }
        }
    }
    {
        // Registered before the connection starts, because the handlers drop events for a handle
        // that the table lacks.
        std::lock_guard lock(m_impl->connectionMutex);
        id = m_impl->nextId++;
        m_impl->connections[id] = con->get_handle();
    }
    ep.connect(con);
    return true;
}

bool Transport::send(ConnectionId id, const std::string& payload, bool binary, std::string& error)
{
    websocketpp::lib::error_code ec;
    m_impl->endpoint.send(m_impl->handleOf(id), payload,
                          binary ? websocketpp::frame::opcode::binary : websocketpp::frame::opcode::text, ec);
    if (ec) error = ec.message();
    return !ec;
}

bool Transport::close(ConnectionId id, int code, const std::string& reason, std::string& error)
{
    websocketpp::lib::error_code ec;
    m_impl->endpoint.close(m_impl->handleOf(id), websocketpp::close::status::value(code), reason, ec);
    if (ec) error = ec.message();
    return !ec;
}

bool Transport::isLive(ConnectionId id) const
{
    websocketpp::lib::error_code ec;
    auto con = m_impl->endpoint.get_con_from_hdl(m_impl->handleOf(id), ec);
    // True once the id is in the table and its connection object exists, so a connection still in
    // its opening handshake counts too.
    return con && !ec;
}

std::shared_ptr<Timer> Transport::startTimer(std::chrono::milliseconds delay,
                                             std::function<void(bool)> handler)
{
    auto timer = std::make_shared<AsioTimer>(m_impl->endpoint.get_io_service(), delay);
    timer->m_self = timer;
    // The wait holds no reference to the timer. If the caller releases the last pointer early,
    // asio ends the wait and the handler runs with aborted true.
    timer->m_timer.async_wait(
        [handler = std::move(handler)](const asio::error_code& ec) { handler(bool(ec)); });
    return timer;
}

void Transport::setAccessLog(AccessLog level)
{
    auto& ep = m_impl->endpoint;
    using al = websocketpp::log::alevel;
    // Setting channels only adds to those already on, so the old level is cleared first; for Quiet
    // that is the whole job.
    ep.clear_access_channels(al::all);
    if (level == AccessLog::Default) ep.set_access_channels(al::connect | al::disconnect | al::app);
    if (level == AccessLog::Verbose) ep.set_access_channels(al::all ^ al::devel);
}

}  // namespace sio::ws
