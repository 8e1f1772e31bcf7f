/*
 * Wraps a GStreamer WebRTC data channel for an observer that is called on a serial queue. Signal
 * handlers copy what they are given, count it and post a call; the queued call looks up the
 * wrapper and its observer again before it runs. Sending, closing and property reads go straight
 * to the GStreamer object on the caller's thread. Detaching ends both directions for good, as
 * nothing clears the flag.
 */
#include "GstDataChannel.h"

namespace zuv::webrtc::internal {

std::shared_ptr<GstDataChannel> GstDataChannel::wrap(GstWebRTCDataChannel* channel, platform::SerialQueue& queue,
                                                     std::shared_ptr<void> keepAlive)
{
    std::shared_ptr<GstDataChannel> wrapped(new GstDataChannel(channel, queue, std::move(keepAlive)));
    // Connected once the shared pointer exists: a signal before that would find no
    // weak pointer to post with and be lost.
    g_signal_connect(wrapped->m_channel, "notify::ready-state", G_CALLBACK(onStateCb), wrapped.get());
    // The handlers get a bare pointer that holds no reference, so they must be disconnected before
    // the wrapper goes.
    g_signal_connect(wrapped->m_channel, "on-message-string", G_CALLBACK(onStringCb), wrapped.get());
    g_signal_connect(wrapped->m_channel, "on-message-data", G_CALLBACK(onDataCb), wrapped.get());
    return wrapped;
}

GstDataChannel::GstDataChannel(GstWebRTCDataChannel* channel, platform::SerialQueue& queue,
                               std::shared_ptr<void> keepAlive)
    : m_channel(GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel))), m_queue(queue), m_keepAlive(std::move(keepAlive))
{
}

GstDataChannel::~GstDataChannel()
{
    // Comes before the unref: others may hold references to the channel, which would then go on
    // signalling a destroyed wrapper.
    detach();
    g_object_unref(m_channel);
}

void GstDataChannel::detach()
{
    // The exchange lets one caller through, so an explicit detach followed by the destructor
    // disconnects once.
    if (m_detached.exchange(true)) return;
    g_signal_handlers_disconnect_by_data(m_channel, this);
}

void GstDataChannel::post(std::function<void(DataChannelObserver&)> call)
{
    if (m_detached) return;
    // A queued call does not keep the wrapper alive; if it is gone or detached by the time the
    // call runs, the call is dropped.
    std::weak_ptr<GstDataChannel> weak = weak_from_this();
    m_queue.post([weak, call = std::move(call)]() {
        auto self = weak.lock();
        if (!self || self->m_detached) return;
        std::lock_guard lock(self->m_observerMutex);
        // Without an observer the event is lost, not kept for one registered later.
        if (self->m_observer) call(*self->m_observer);
    });
}

void GstDataChannel::onStateCb(GObject*, GParamSpec*, gpointer self)
{
    // The new state is not carried along: an observer that asks state() sees the one current when
    // its call runs, so two quick changes can both show the later.
    static_cast<GstDataChannel*>(self)->post([](DataChannelObserver& o) { o.OnStateChange(); });
}

void GstDataChannel::onStringCb(GObject*, gchar* text, gpointer data)
{
    auto* self = static_cast<GstDataChannel*>(data);
    DataBuffer buffer = DataBuffer::text(text ? text : "");
    // Counted on arrival, before posting, so messages that never reach an observer are included.
    ++self->m_received;
    self->m_bytesReceived += buffer.data.size();
    self->post([buffer](DataChannelObserver& o) { o.OnMessage(buffer); });
}

void GstDataChannel::onDataCb(GObject*, GBytes* bytes, gpointer data)
{
    auto* self = static_cast<GstDataChannel*>(data);
    DataBuffer buffer;
    buffer.binary = true;
    if (bytes) {
        gsize size = 0;
        // For an empty message GLib may return null with size 0, which makes an empty range.
        const auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
        buffer.data.assign(p, p + size);
    }
    ++self->m_received;
    self->m_bytesReceived += buffer.data.size();
    self->post([buffer](DataChannelObserver& o) { o.OnMessage(buffer); });
}

std::string GstDataChannel::label() const
{
    gchar* label = nullptr;
    g_object_get(m_channel, "label", &label, nullptr);
    std::string out = label ? label : "";
    // g_object_get returned a newly allocated copy of the string, which is ours to free.
    g_free(label);
    return out;
}

int GstDataChannel::id() const
{
    gint id = -1;
    g_object_get(m_channel, "id", &id, nullptr);
    return id;
}

DataChannel::State GstDataChannel::state() const
{
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(m_channel, "ready-state", &state, nullptr);
    switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING: return State::Connecting;
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return State::Open;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return State::Closing;
    default: return State::Closed;
    }
}

std::uint64_t GstDataChannel::bufferedAmount() const
{
    guint64 amount = 0;
    g_object_get(m_channel, "buffered-amount", &amount, nullptr);
    return amount;
}

bool GstDataChannel::Send(const DataBuffer& buffer)
{
    // The channel can still close after this check, so the result of the send call below decides.
    if (m_detached || state() != State::Open) return false;
    GError* error = nullptr;
    gboolean ok = FALSE;
    if (buffer.binary) {
        // g_bytes_new copies the data, so the caller's buffer need not outlive the call.
        GBytes* bytes = g_bytes_new(buffer.data.data(), buffer.data.size());
        ok = gst_webrtc_data_channel_send_data_full(m_channel, bytes, &error);
        g_bytes_unref(bytes);
    } else {
        const std::string text = buffer.asString();
        ok = gst_webrtc_data_channel_send_string_full(m_channel, text.c_str(), &error);
    }
    // The error text is dropped; the caller learns of a failure only from the false result.
    if (error) g_error_free(error);
    if (ok) {
        ++m_sent;
        m_bytesSent += buffer.data.size();
    }
    return ok;
}

void GstDataChannel::Close()
{
    // Does not detach, so the state changes that closing brings still reach the observer.
    if (!m_detached) gst_webrtc_data_channel_close(m_channel);
}

void GstDataChannel::RegisterObserver(DataChannelObserver* observer)
{
    std::lock_guard lock(m_observerMutex);
    m_observer = observer;
}

void GstDataChannel::UnregisterObserver()
{
    // Waits for a callback in progress: the observer may go right after this.
    std::lock_guard lock(m_observerMutex);
    m_observer = nullptr;
}

}  // namespace zuv::webrtc::internal
