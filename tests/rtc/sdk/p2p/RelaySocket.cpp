/*
 * Runs a websocketpp client on one background thread and makes its asynchronous open and close
 * look blocking. Handlers on that thread move the state from 0 to 1 or 2 and signal the condition
 * variable on which connect() and close() wait.
 */
#include "RelaySocket.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

using Client = websocketpp::client<websocketpp::config::asio_client>;

struct RelaySocket::Impl {
    Client client;
    std::thread thread;
    websocketpp::connection_hdl hdl;
    std::mutex mutex;
    std::condition_variable changed;
    int state = 0;  // 0 connecting, 1 open, 2 closed
};

RelaySocket::RelaySocket() : m_impl(std::make_unique<Impl>()) {}

RelaySocket::~RelaySocket()
{
    close();
}

bool RelaySocket::connect(const std::string& url)
{
    Impl& d = *m_impl;
    d.client.clear_access_channels(websocketpp::log::alevel::all);
    d.client.clear_error_channels(websocketpp::log::elevel::all);
    d.client.init_asio();
    auto setState = [&d](int s) {
        std::lock_guard lock(d.mutex);
        d.state = s;
        d.changed.notify_all();
    };
    d.client.set_open_handler([setState](websocketpp::connection_hdl) { setState(1); });
    d.client.set_fail_handler([setState](websocketpp::connection_hdl) { setState(2); });
    // The mutex is free again when onClose runs. A connection that never opened ends in the fail
    // handler instead, without onClose.
    d.client.set_close_handler([this, setState](websocketpp::connection_hdl) {
        setState(2);
        if (onClose) onClose();
    });
    d.client.set_message_handler([this](websocketpp::connection_hdl, Client::message_ptr msg) {
        if (onMessage) onMessage(msg->get_payload());
    });
    websocketpp::lib::error_code ec;
    auto connection = d.client.get_connection(url, ec);
    if (ec) return false;
    d.hdl = connection->get_handle();
    d.client.connect(connection);
    // The connect call above only queues the attempt; run() carries it out on this thread and
    // returns once no work is left.
    d.thread = std::thread([&d] { d.client.run(); });
    std::unique_lock lock(d.mutex);
    d.changed.wait_for(lock, std::chrono::seconds(10), [&d] { return d.state != 0; });
    return d.state == 1;
}

bool RelaySocket::send(const std::string& text)
{
    websocketpp::lib::error_code ec;
    m_impl->client.send(m_impl->hdl, text, websocketpp::frame::opcode::text, ec);
    return !ec;
}

void RelaySocket::close()
{
    Impl& d = *m_impl;
    // Nothing to do before a connect or after an earlier close, so the destructor may follow an
    // explicit close().
    if (!d.thread.joinable()) return;
    {
        std::lock_guard lock(d.mutex);
        if (d.state == 1) {
            websocketpp::lib::error_code ec;
            d.client.close(d.hdl, websocketpp::close::status::normal, "", ec);
        }
    }
    d.client.stop_perpetual();
    std::thread stopper;
    {
        std::unique_lock lock(d.mutex);
        // Allows 3 seconds for the closing handshake, then forces run() to return; otherwise the
        // join below could hang on a silent server.
        if (!d.changed.wait_for(lock, std::chrono::seconds(3), [&d] { return d.state == 2; }))
            d.client.stop();
    }
    d.thread.join();
}
