#pragma once

#include <functional>
#include <string>

namespace Brush2 {

class SocketWrap;

// TCP test channel between two whiteboard libraries: one side listens, the other connects;
// each message travels after a 4-byte big-endian length. Callbacks run on the channel's network
// thread and are set before the channel is started. One object serves one run.
class SocketChannelImpl {
public:
    SocketChannelImpl();
    virtual ~SocketChannelImpl();
    SocketChannelImpl(const SocketChannelImpl&) = delete;
    SocketChannelImpl& operator=(const SocketChannelImpl&) = delete;

    // Listens on 127.0.0.1 unless the caller names another address.
    void startServer(int port, const char* host = nullptr);
    void connectServer(const char* host, int port);
    // An empty peer name sends to every peer; with no peer connected the message is dropped.
    void sendData(const char* peer, const char* data, int length);
    void setRecvDataCallback(std::function<void(const std::string&, const char*, int)> cb);
    void setOnConnectCallback(std::function<void(const char*, int, const std::string&)> cb);
    void setOnDisconnectCallback(std::function<void(const std::string&)> cb);
    // The port a started server listens on, 0 until it listens.
    int listenPort() const;

private:
    SocketWrap* m_wrap;
};

}  // namespace Brush2
