#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brush2::net {

class StreamLoop;

// One non-blocking TCP stream of a StreamLoop. Every listener runs on the thread that calls
// StreamLoop::update; an error is always followed by the stream's close.
class Stream {
public:
    enum class State { Idle, Listening, Connecting, Connected, Closed };

    std::function<void(Stream*, const char* message)> onListen;
    std::function<void(Stream*, Stream* accepted)> onAccept;
    std::function<void(Stream*)> onConnect;
    std::function<void(Stream*, const char* data, int length)> onData;
    std::function<void(Stream*, const char* message)> onError;
    std::function<void(Stream*)> onClose;

    bool listen(const char* host, int port, int backlog);
    bool connect(const char* host, int port);
    void write(const void* data, int length);  // copied into the stream's write buffer
    void close();
    void setNoDelay(bool on);

    State state() const { return m_state; }
    const std::string& remoteAddress() const { return m_remoteAddress; }
    int remotePort() const { return m_remotePort; }
    int localPort() const;

    static constexpr int kReadChunk = 8191;

private:
    friend class StreamLoop;
    explicit Stream(StreamLoop* loop) : m_loop(loop) {}
    void fail(const std::string& message);
    void handleEvents(short revents);
    void acceptAll();
    void readAll();
    void flush();
    void takePeerName();

    StreamLoop* m_loop;
    int m_fd = -1;
    State m_state = State::Idle;
    bool m_noDelay = false;
    std::string m_writeBuffer;
    std::string m_remoteAddress;
    int m_remotePort = 0;
};

// The streams of one channel and the poll loop that drives them. Not thread-safe: one thread
// creates streams and runs update.
class StreamLoop {
public:
    StreamLoop() = default;
    ~StreamLoop();
    StreamLoop(const StreamLoop&) = delete;
    StreamLoop& operator=(const StreamLoop&) = delete;

    void init() {}
    Stream* newStream();
    // Waits up to the update time-out for socket activity and runs the listeners.
    void update();
    // Closes every remaining stream, each reported through its close listener.
    void shutdown();
    void setUpdateTimeout(double seconds) { m_timeoutMs = static_cast<int>(seconds * 1000 + 0.5); }
    int streamCount() const;

private:
    friend class Stream;
    Stream* adopt(int fd);
    void reap();

    std::vector<std::unique_ptr<Stream>> m_streams;
    int m_timeoutMs = 16;
};

}  // namespace Brush2::net
