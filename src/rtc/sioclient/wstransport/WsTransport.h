#pragma once

// The secure WebSocket transport of the socket.io engine. websocketpp needs C++17 translation
// units, so it lives behind this header, which names no websocketpp or asio type.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace sio::ws {

using ConnectionId = std::uint64_t;

// Handlers run on the thread that calls Transport::run (the event thread).
struct TransportEvents {
    std::function<void(ConnectionId)> open;
    std::function<void(ConnectionId)> fail;
    // localCloseCode: the close code this end sent (the echo of the server's code for a close
    // the server started; 1006 when no close frame went out, as after a broken TCP link).
    std::function<void(ConnectionId, int localCloseCode)> close;
    std::function<void(ConnectionId, const std::string& payload, bool binary)> message;
};

struct ConnectRequest {
    std::string url;  // wss://host:port/path?query
    std::map<std::string, std::string> headers;
    std::string proxyUrl, proxyUser, proxyPassword;
    std::string extraCaFile;  // trusted besides the default verify paths; may be empty
};

class Timer {
public:
    virtual ~Timer() = default;
    // Thread-safe: the handler then runs with aborted = true (or not at all if it already ran).
    virtual void cancel() = 0;
};

enum class AccessLog { Default, Quiet, Verbose };

class Transport {
public:
    // Throws std::runtime_error when the I/O service cannot be set up.
    explicit Transport(TransportEvents events);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Runs the I/O loop on the calling thread until no work remains, then makes it runnable again.
    void run();
    void restart();
    // Queues a task for the event thread (thread-safe).
    void post(std::function<void()> task);
    bool inEventThread() const;

    // Event thread. On failure returns false with the reason; no handler is called.
    bool connect(const ConnectRequest& request, ConnectionId& id, std::string& error);
    bool send(ConnectionId id, const std::string& payload, bool binary, std::string& error);
    bool close(ConnectionId id, int code, const std::string& reason, std::string& error);
    bool isLive(ConnectionId id) const;

    std::shared_ptr<Timer> startTimer(std::chrono::milliseconds delay,
                                      std::function<void(bool aborted)> handler);
    void setAccessLog(AccessLog level);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace sio::ws
