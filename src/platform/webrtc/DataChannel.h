#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zuv::webrtc {

struct DataBuffer {
    std::vector<std::uint8_t> data;
    bool binary = false;

    static DataBuffer text(const std::string& text) { return {{text.begin(), text.end()}, false}; }
    std::string asString() const { return {data.begin(), data.end()}; }
};

// Callbacks come on the factory's signaling queue, in arrival order.
class DataChannelObserver {
public:
    virtual ~DataChannelObserver() = default;
    virtual void OnStateChange() = 0;
    virtual void OnMessage(const DataBuffer& buffer) = 0;
    virtual void OnBufferedAmountChange(std::uint64_t /*sentDataSize*/) {}
};

// An SCTP data channel of a peer connection. Any thread.
class DataChannel {
public:
    enum class State { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    virtual ~DataChannel() = default;
    virtual std::string label() const = 0;
    virtual int id() const = 0;
    virtual State state() const = 0;
    virtual std::uint64_t bufferedAmount() const = 0;
    // False when the channel is not open.
    virtual bool Send(const DataBuffer& buffer) = 0;
    virtual void Close() = 0;
    // The observer is not owned; unregister before destroying it.
    virtual void RegisterObserver(DataChannelObserver* observer) = 0;
    virtual void UnregisterObserver() = 0;
    virtual std::uint64_t messagesSent() const = 0;
    virtual std::uint64_t messagesReceived() const = 0;
};

}  // namespace zuv::webrtc
