#pragma once

#include <functional>
#include <memory>
#include <string>

// A plain WebSocket client for the meeting service's signaling relay (tests only).
// Callbacks run on the socket's own thread.
class RelaySocket {
public:
    std::function<void(const std::string&)> onMessage;
    std::function<void()> onClose;

    RelaySocket();
    ~RelaySocket();
    // Blocks until the socket is open or failed.
    bool connect(const std::string& url);
    bool send(const std::string& text);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
