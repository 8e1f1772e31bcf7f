#include "sio_client.h"

#include "internal/sio_client_impl.h"

namespace sio {

client::client() : m_impl(std::make_shared<client_impl>()) {}
client::~client() = default;

void client::set_open_listener(con_listener l)
{
    m_impl->set_open_listener(std::move(l));
}
void client::set_fail_listener(con_listener l)
{
    m_impl->set_fail_listener(std::move(l));
}
void client::set_reconnecting_listener(con_listener l)
{
    m_impl->set_reconnecting_listener(std::move(l));
}
void client::set_reconnect_listener(reconnect_listener l)
{
    m_impl->set_reconnect_listener(std::move(l));
}
void client::set_close_listener(close_listener l)
{
    m_impl->set_close_listener(std::move(l));
}
void client::set_socket_open_listener(socket_listener l)
{
    m_impl->set_socket_open_listener(std::move(l));
}
void client::set_socket_close_listener(socket_listener l)
{
    m_impl->set_socket_close_listener(std::move(l));
}
void client::clear_con_listeners()
{
    m_impl->clear_con_listeners();
}
void client::clear_socket_listeners()
{
    m_impl->clear_socket_listeners();
}

void client::connect(const std::string& url)
{
    m_impl->connect(url, {}, {}, {});
}
void client::connect(const std::string& url, const std::map<std::string, std::string>& query)
{
    m_impl->connect(url, query, {}, {});
}
void client::connect(const std::string& url, const std::map<std::string, std::string>& query,
                     const std::map<std::string, std::string>& headers, const message::ptr& auth)
{
    m_impl->connect(url, query, headers, auth);
}

sio::socket::ptr const& client::socket(const std::string& nsp)
{
    return m_impl->socket(nsp);
}
void client::close()
{
    m_impl->close();
}
void client::sync_close()
{
    m_impl->sync_close();
}
bool client::wait_closed()
{
    return m_impl->wait_closed();
}

void client::set_proxy_basic_auth(const std::string& url, const std::string& user,
                                  const std::string& password)
{
    m_impl->set_proxy_basic_auth(url, user, password);
}
void client::set_reconnect_attempts(int attempts)
{
    m_impl->set_reconnect_attempts(attempts);
}
void client::set_reconnect_delay(unsigned millis)
{
    m_impl->set_reconnect_delay(millis);
}
void client::set_reconnect_delay_max(unsigned millis)
{
    m_impl->set_reconnect_delay_max(millis);
}
bool client::opened() const
{
    return m_impl->opened();
}
std::string client::get_sessionid() const
{
    return m_impl->get_sessionid();
}
void client::set_logs_default()
{
    m_impl->set_logs_default();
}
void client::set_logs_quiet()
{
    m_impl->set_logs_quiet();
}
void client::set_logs_verbose()
{
    m_impl->set_logs_verbose();
}
void client::set_reconnect_time_scale_for_testing(double scale)
{
    client_impl::set_reconnect_time_scale(scale);
}

}  // namespace sio
