/*
 * Puts a GStreamer WebRTC data channel behind the DataChannel interface, so that callers need no
 * GStreamer types. Instances come from wrap(), as the constructor is private, and are held by
 * shared pointer. The observer is a raw pointer with a mutex of its own, while the counters are
 * atomics read without it.
 */
#pragma once

#include "platform/dispatch/SerialQueue.h"
#include "platform/webrtc/DataChannel.h"

#include <gst/gst.h>
#ifndef GST_USE_UNSTABLE_API
#define GST_USE_UNSTABLE_API
#endif
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace zuv::webrtc::internal {

// A webrtcbin data channel; its signals are posted to the signaling queue.
class GstDataChannel final : public DataChannel, public std::enable_shared_from_this<GstDataChannel> {
public:
    // keepAlive holds whatever owns the queue.
    static std::shared_ptr<GstDataChannel> wrap(GstWebRTCDataChannel* channel, platform::SerialQueue& queue,
                                                std::shared_ptr<void> keepAlive);
    ~GstDataChannel() override;

    std::string label() const override;
    int id() const override;
    State state() const override;
    std::uint64_t bufferedAmount() const override;
    bool Send(const DataBuffer& buffer) override;
    void Close() override;
    void RegisterObserver(DataChannelObserver* observer) override;
    void UnregisterObserver() override;
    std::uint64_t messagesSent() const override { return m_sent; }
    std::uint64_t messagesReceived() const override { return m_received; }
    std::uint64_t bytesSent() const { return m_bytesSent; }
    std::uint64_t bytesReceived() const { return m_bytesReceived; }
    void detach();  // stops all callbacks (connection closing)

private:
    GstDataChannel(GstWebRTCDataChannel* channel, platform::SerialQueue& queue, std::shared_ptr<void> keepAlive);
    void post(std::function<void(DataChannelObserver&)> call);
    static void onStateCb(GObject*, GParamSpec*, gpointer self);
    static void onStringCb(GObject*, gchar* text, gpointer self);
    static void onDataCb(GObject*, GBytes* data, gpointer self);

    GstWebRTCDataChannel* m_channel;
    // A plain reference: m_keepAlive must hold the queue's owner for as long as this object lives.
    platform::SerialQueue& m_queue;
    std::shared_ptr<void> m_keepAlive;
    // Recursive: the thread that holds it may lock it again without a deadlock.
    std::recursive_mutex m_observerMutex;
    // Not owned: whoever registers an observer takes it off again before destroying it.
    DataChannelObserver* m_observer = nullptr;
    std::atomic<bool> m_detached{false};
    // Atomic, so the getters can read them from any thread without a lock.
    std::atomic<std::uint64_t> m_sent{0}, m_received{0}, m_bytesSent{0}, m_bytesReceived{0};
};

}  // namespace zuv::webrtc::internal
