#include "common/net/SocketChannelImpl.h"

#include "common/net/SocketWrap.h"

namespace Brush2 {

SocketChannelImpl::SocketChannelImpl() : m_wrap(new SocketWrap) {}

SocketChannelImpl::~SocketChannelImpl() { delete m_wrap; }

void SocketChannelImpl::startServer(int port, const char* host) { m_wrap->startServer(port, host); }

void SocketChannelImpl::connectServer(const char* host, int port) { m_wrap->connectServer(host, port); }

void SocketChannelImpl::sendData(const char* peer, const char* data, int length) {
    m_wrap->send(std::string(peer ? peer : ""), data, length);
}

void SocketChannelImpl::setRecvDataCallback(std::function<void(const std::string&, const char*, int)> cb) {
    m_wrap->onRecv = std::move(cb);
}

void SocketChannelImpl::setOnConnectCallback(std::function<void(const char*, int, const std::string&)> cb) {
    m_wrap->onConnect = std::move(cb);
}

void SocketChannelImpl::setOnDisconnectCallback(std::function<void(const std::string&)> cb) {
    m_wrap->onDisconnect = std::move(cb);
}

int SocketChannelImpl::listenPort() const { return m_wrap->listenPort(); }

}  // namespace Brush2
