/*
 * Wraps one PulseAudio client connection, with at most one recording and one playout stream, and
 * turns the library's asynchronous calls into blocking ones. A threaded main loop runs the
 * library's callbacks on its own thread; the device and stream methods take that loop's lock,
 * start an operation and sleep until a callback signals them. connect() must succeed first,
 * otherwise these methods return an empty, zero or false result. Audio and device event callbacks
 * run on the loop thread, where the same methods refuse to work instead of hanging. Streams carry
 * either 10 ms frames of 16-bit samples or raw buffers as the library hands them over.
 */
#include "PulseAudio.h"

#include <pulse/pulseaudio.h>

#include <cstring>
#include <mutex>

namespace zuv::audio {

// The loop's lock guards the context and both streams; the error text and the event callback have
// mutexes of their own, so they can be used without it, even from the loop thread.
struct PulseAudio::Impl {
    // Either the raw callback or the framed one is set by the method that opens the stream. A raw
    // callback selects the raw path in openStream() and in the data callbacks.
    struct Stream {
        pa_stream* stream = nullptr;
        int sampleRate = 0;
        int channels = 0;
        // Interleaved samples carried between callbacks: for recording, what doesn't yet fill a 10
        // ms block; for playout, what was rendered but not yet asked for. Raw streams don't use
        // it.
        std::vector<std::int16_t> pending;
        CaptureCallback capture;
        RenderCallback render;
        RawCaptureCallback rawCapture;
        RawRenderCallback rawRender;
    };

    std::string clientName;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    mutable std::mutex errorMutex;
    std::string error;
    Stream record;
    Stream playout;
    std::mutex eventMutex;
    DeviceEventCallback events;

    // Holds the loop's lock; refuses from the loop's own thread, where waiting would hang.
    class Locked {
    public:
        explicit Locked(const Impl& impl) : m_loop(impl.loop)
        {
            // Test the object before touching the context: it is false when there is no loop, that
            // is before connect() or after disconnect(), and on the loop thread. So a method
            // called from an audio or event callback gets the same refusal as one called while
            // disconnected.
            m_ok = m_loop && !pa_threaded_mainloop_in_thread(m_loop);
            if (m_ok) pa_threaded_mainloop_lock(m_loop);
        }
        ~Locked()
        {
            if (m_ok) pa_threaded_mainloop_unlock(m_loop);
        }
        explicit operator bool() const { return m_ok; }

    private:
        pa_threaded_mainloop* m_loop;
        bool m_ok;
    };

    void setError(const std::string& what)
    {
        std::lock_guard lock(errorMutex);
        // The context's last error is appended when there is a context. Even for a failure found
        // locally, such as a missing channel map, the text after the colon is whatever the library
        // recorded last.
        error = what + (context ? std::string(": ") + pa_strerror(pa_context_errno(context)) : std::string());
    }

    // Wakes the threads sleeping in pa_threaded_mainloop_wait(). The 0 means the loop doesn't wait
    // for them to acknowledge, so each waiter must test its own condition again after waking.
    static void signal(Impl* impl) { pa_threaded_mainloop_signal(impl->loop, 0); }

    // Waits (lock held) until the operation ends.
    bool finish(pa_operation* op)
    {
        if (!op) return false;
        // The state callback covers cancellation as well, where the query's own callback would not
        // run and the wait would have no wake-up.
        pa_operation_set_state_callback(
            op, [](pa_operation*, void* u) { signal(static_cast<Impl*>(u)); }, this);
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

    // Lock held, since the state changes on the loop thread.
    bool contextReady() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    // Needs the loop's lock. Callbacks are removed before disconnecting so that none runs on a
    // stream whose state is being cleared. Calling it on a closed stream only resets the fields.
    void closeStream(Stream& s)
    {
        if (s.stream) {
            pa_stream_set_read_callback(s.stream, nullptr, nullptr);
            pa_stream_set_write_callback(s.stream, nullptr, nullptr);
            pa_stream_set_state_callback(s.stream, nullptr, nullptr);
            pa_stream_disconnect(s.stream);
            pa_stream_unref(s.stream);
        }
        // Drops the callbacks, format and leftover samples, so the next stream starts without old
        // audio and without the old raw or framed mode.
        s = Stream{};
    }

    // Lock held; the caller has already filled in the rate, the channels and the callback, since
    // data may arrive while this still waits. Blocks until the server accepts or rejects the
    // stream. rawBytes is the wanted buffer size for raw streams, with 0 leaving it to the server.
    bool openStream(Stream& s, bool forRecord, const std::string& device, std::uint32_t rawBytes = 0)
    {
        const bool raw = s.rawCapture || s.rawRender;
        // Only raw recording uses 32-bit floats; raw playout and both framed directions use signed
        // 16-bit samples. The data callbacks cast their buffers accordingly, so the two must
        // change together.
        const pa_sample_spec spec{raw && forRecord ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE,
                                  static_cast<std::uint32_t>(s.sampleRate),
                                  static_cast<std::uint8_t>(s.channels)};
        if (!pa_sample_spec_valid(&spec)) {
            setError("unsupported sample format");
            return false;
        }
        // The device's own channel order, so that channel n is the device's channel n. The server
        // has a default order for few channels only: a 7.1 or a multi-input device has none.
        pa_channel_map map;
        const auto own = deviceChannelMap(forRecord, device);
        // The device's map fits only if the channel counts match. Asking for mono from a stereo
        // device, for example, takes the library's default map, extended with auxiliary channels
        // when the count has no standard layout.
        if (own && own->channels == spec.channels) {
            map = *own;
        } else if (!pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT)) {
            setError("no channel map");
            return false;
        }
        s.stream = pa_stream_new(context, forRecord ? "ZUVMeeting microphone" : "ZUVMeeting playout", &spec,
                                 &map);
        if (!s.stream) {
            setError("pa_stream_new failed");
            return false;
        }
        // Installed before connecting, so that no state change is missed by the waiting loop
        // below.
        pa_stream_set_state_callback(
            s.stream, [](pa_stream*, void* u) { signal(static_cast<Impl*>(u)); }, this);
        // 10 ms in bytes: at 48000 Hz stereo with 16-bit samples that is 480 frames of 4 bytes, so
        // 1920.
        const std::uint32_t block = static_cast<std::uint32_t>(pa_usec_to_bytes(10000, &spec));
        pa_buffer_attr attr;
        // The value -1 cast to unsigned lets the server choose.
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = raw ? static_cast<std::uint32_t>(-1) : block;
        // Framed playout aims at three blocks of buffered audio, 30 ms or 5760 bytes in the
        // example above, refilled in steps of at least one block. A smaller target lowers the
        // delay but leaves less time to render before the sound breaks up.
        attr.tlength = raw ? (rawBytes ? rawBytes : static_cast<std::uint32_t>(-1)) : 3 * block;
        // Fragment size applies to recording and target length to playout; the server ignores the
        // one that doesn't fit the direction.
        attr.fragsize = raw ? (rawBytes ? rawBytes : static_cast<std::uint32_t>(-1)) : block;
        // The timing flags keep latency data arriving and interpolated between updates;
        // pa_stream_get_latency() depends on that data.
        auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                    PA_STREAM_INTERPOLATE_TIMING);
        // Raw callers are told the device index when the stream opens, and this flag keeps the
        // server from moving the stream to another device afterwards.
        if (raw) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
        // A null name asks the server for its default device.
        const char* name = device.empty() ? nullptr : device.c_str();
        int rc;
        if (forRecord) {
            pa_stream_set_read_callback(s.stream, &Impl::onReadable, this);
            rc = pa_stream_connect_record(s.stream, name, &attr, flags);
        } else {
            pa_stream_set_write_callback(s.stream, &Impl::onWritable, this);
            rc = pa_stream_connect_playback(s.stream, name, &attr, flags, nullptr, nullptr);
        }
        // The error is recorded before the stream is closed, and closing leaves the slot free for
        // another attempt.
        if (rc < 0) {
            setError(forRecord ? "cannot connect the recording stream" : "cannot connect the playout stream");
            closeStream(s);
            return false;
        }
        // The lock is held from the state test to the wait, so a change can't slip in between
        // unseen. A stream still being created counts as good; failed and terminated streams end
        // the loop.
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(s.stream);
            if (state == PA_STREAM_READY) return true;
            if (!PA_STREAM_IS_GOOD(state)) break;
            pa_threaded_mainloop_wait(loop);
        }
        setError(forRecord ? "recording stream failed" : "playout stream failed");
        closeStream(s);
        return false;
    }

    // Runs on the loop thread with the loop's lock held. Everything readable is taken, because
    // unread data would stay in the buffer and add delay.
    static void onReadable(pa_stream* stream, std::size_t, void* u)
    {
        auto* impl = static_cast<Impl*>(u);
        Stream& s = impl->record;
        // Raw capture hands each fragment over unchanged. For a hole in the stream the library
        // gives a null pointer with a non-zero size, so the callback can get null together with a
        // frame count. The pointer is valid only until the fragment is dropped.
        if (s.rawCapture) {
            while (pa_stream_readable_size(stream) > 0) {
                const void* data = nullptr;
                std::size_t bytes = 0;
                // Zero bytes means an empty buffer, for which pa_stream_drop() must not be called.
                if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
                s.rawCapture(static_cast<const float*>(data),
                             bytes / sizeof(float) / static_cast<std::size_t>(s.channels));
                pa_stream_drop(stream);
            }
            return;
        }
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
            const std::size_t samples = bytes / sizeof(std::int16_t);
            if (data) {
                const auto* begin = static_cast<const std::int16_t*>(data);
                s.pending.insert(s.pending.end(), begin, begin + samples);
            } else {
                // The same number of zero samples keeps the timing of what follows.
                s.pending.insert(s.pending.end(), samples, 0);  // a hole in the stream
            }
            pa_stream_drop(stream);
        }
        // Samples in 10 ms over all channels: 48000 / 100 * 2 = 960 for stereo at 48 kHz. With
        // 2000 samples pending, two frames go out and 80 samples wait for the next call.
        const std::size_t block = static_cast<std::size_t>(s.sampleRate / 100 * s.channels);
        std::size_t offset = 0;
        while (s.pending.size() - offset >= block) {
            media::AudioFrame frame;
            frame.sampleRate = s.sampleRate;
            frame.channels = s.channels;
            frame.samplesPerChannel = s.sampleRate / 100;
            frame.samples.assign(s.pending.begin() + offset, s.pending.begin() + offset + block);
            offset += block;
            if (s.capture) s.capture(frame);
        }
        // Erased once after the loop, rather than per frame, so the remaining samples are moved
        // only one time.
        s.pending.erase(s.pending.begin(), s.pending.begin() + offset);
    }

    // Runs on the loop thread with the lock held when the server wants more audio; bytes is the
    // amount it can take. A slow render callback delays every other callback and every waiting
    // method.
    static void onWritable(pa_stream* stream, std::size_t bytes, void* u)
    {
        auto* impl = static_cast<Impl*>(u);
        Stream& s = impl->playout;
        if (s.rawRender) {
            void* data = nullptr;
            std::size_t size = bytes;
            // Lets the callback render straight into the library's own buffer, which may be
            // smaller than asked for; size then holds the real length.
            if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return;
            const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(s.channels);
            // Cut down to whole frames, so that channels stay aligned: 4098 bytes in stereo become
            // 4096, which is 1024 frames.
            size -= size % frameBytes;
            s.rawRender(static_cast<std::int16_t*>(data), size / frameBytes);
            pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
            return;
        }
        const std::size_t wanted = bytes / sizeof(std::int16_t);
        // Renders whole 10 ms frames until the request is covered. If 1500 samples are wanted and
        // a block is 960, two frames are rendered, 1500 samples are written and 420 stay for the
        // next call.
        while (s.pending.size() < wanted) {
            // The frame starts as silence, so a missing callback, or one that leaves the frame
            // alone, plays silence.
            media::AudioFrame frame =
                media::AudioFrame::silence(s.sampleRate, s.channels, s.sampleRate / 100);
            if (s.render) s.render(frame);
            const std::size_t block = static_cast<std::size_t>(frame.samplesPerChannel * frame.channels);
            // A frame whose sample count disagrees with its own sizes, or whose channel count
            // isn't the stream's, is replaced by zeros; inserted as it is, it would shift the
            // channels of everything after it.
            if (frame.samples.size() != block || frame.channels != s.channels) frame.samples.assign(block, 0);
            s.pending.insert(s.pending.end(), frame.samples.begin(), frame.samples.end());
        }
        // With no free function given, the library copies the data, so the pending samples can be
        // erased right after.
        pa_stream_write(stream, s.pending.data(), wanted * sizeof(std::int16_t), nullptr, 0,
                        PA_SEEK_RELATIVE);
        s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(wanted));
    }

    // Result slot for a query about one object. It stays empty if the server knows no such object,
    // because the callback then brings only the end marker or an error.
    template <typename Info>
    struct Query {
        Impl* impl;
        std::optional<Info> info;
    };
    // Volume is the average over the channels, in PulseAudio units where 65536 is 100 percent. The
    // channel count is kept because a new volume must be set for exactly that many channels.
    struct DeviceState {
        std::uint32_t volume = 0;
        bool mute = false;
        pa_channel_map map{};
        std::uint8_t channels = 0;
    };

    // Lock held, not on the loop thread; blocks for one round trip to the server. The same goes
    // for the other state and entry queries here.
    std::optional<DeviceState> sinkState(const std::string& name)
    {
        Query<DeviceState> q{this, {}};
        auto cb = [](pa_context*, const pa_sink_info* i, int eol, void* u) {
            auto* query = static_cast<Query<DeviceState>*>(u);
            // The library calls back once per item and once more to end the list, with eol
            // positive, or negative on error; there is no item to read in that last call.
            if (eol || !i) return;
            query->info =
                DeviceState{pa_cvolume_avg(&i->volume), i->mute != 0, i->channel_map, i->volume.channels};
        };
        if (!finish(pa_context_get_sink_info_by_name(context, name.c_str(), cb, &q))) return std::nullopt;
        return q.info;
    }

    std::optional<DeviceState> sourceState(const std::string& name)
    {
        Query<DeviceState> q{this, {}};
        auto cb = [](pa_context*, const pa_source_info* i, int eol, void* u) {
            auto* query = static_cast<Query<DeviceState>*>(u);
            if (eol || !i) return;
            query->info =
                DeviceState{pa_cvolume_avg(&i->volume), i->mute != 0, i->channel_map, i->volume.channels};
        };
        if (!finish(pa_context_get_source_info_by_name(context, name.c_str(), cb, &q))) return std::nullopt;
        return q.info;
    }

    // Lock held. An empty name is the server's default device.
    std::optional<pa_channel_map> deviceChannelMap(bool source, const std::string& name)
    {
        // Recording streams look at sources and playout streams at sinks; the default name costs
        // one more round trip to the server.
        const std::string device = name.empty() ? (source ? serverDefaults().source : serverDefaults().sink) : name;
        const auto state = source ? sourceState(device) : sinkState(device);
        // Without a valid map openStream() falls back to the library's default layout, so a
        // failure here doesn't stop the stream from opening.
        if (!state || !pa_channel_map_valid(&state->map)) return std::nullopt;
        return state->map;
    }

    // Serves sinks and sources alike, as the fields read here have the same names in both
    // structures. Texts are copied, because the library's structure is valid only during the
    // callback. A device without a description shows its name, and one without an active port
    // leaves that field unset.
    template <typename Info>
    static AudioDeviceEntry entryOf(const Info* i)
    {
        AudioDeviceEntry e;
        e.name = i->name;
        e.description = i->description ? i->description : i->name;
        e.channels = i->sample_spec.channels;
        e.sampleRate = static_cast<int>(i->sample_spec.rate);
        e.index = i->index;
        if (i->active_port && i->active_port->name) e.activePort = i->active_port->name;
        return e;
    }

    std::optional<AudioDeviceEntry> sinkEntry(const std::string& name)
    {
        Query<AudioDeviceEntry> q{this, {}};
        auto cb = [](pa_context*, const pa_sink_info* i, int eol, void* u) {
            if (eol || !i) return;
            static_cast<Query<AudioDeviceEntry>*>(u)->info = entryOf(i);
        };
        if (!finish(pa_context_get_sink_info_by_name(context, name.c_str(), cb, &q))) return std::nullopt;
        return q.info;
    }

    std::optional<AudioDeviceEntry> sourceEntry(const std::string& name)
    {
        Query<AudioDeviceEntry> q{this, {}};
        auto cb = [](pa_context*, const pa_source_info* i, int eol, void* u) {
            if (eol || !i) return;
            auto e = entryOf(i);
            // A monitor source records what a sink plays; a real input has no such sink, which the
            // library marks with PA_INVALID_INDEX.
            e.monitor = i->monitor_of_sink != PA_INVALID_INDEX;
            static_cast<Query<AudioDeviceEntry>*>(u)->info = e;
        };
        if (!finish(pa_context_get_source_info_by_name(context, name.c_str(), cb, &q))) return std::nullopt;
        return q.info;
    }

    // Runs on the loop thread. The event code packs what changed and how it changed into one
    // number, separated by the two masks.
    static void onSubscription(pa_context*, pa_subscription_event_type_t t, std::uint32_t index, void* u)
    {
        auto* impl = static_cast<Impl*>(u);
        const auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        DeviceEvent event;
        // For the server, which is neither added nor removed, the kind isn't looked at; a new
        // default device arrives this way.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            event = DeviceEvent::ServerChanged;
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
            // A kind that is neither new nor removal counts as a change.
            event = kind == PA_SUBSCRIPTION_EVENT_NEW      ? DeviceEvent::SinkAdded
                    : kind == PA_SUBSCRIPTION_EVENT_REMOVE ? DeviceEvent::SinkRemoved
                                                           : DeviceEvent::SinkChanged;
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
            event = kind == PA_SUBSCRIPTION_EVENT_NEW      ? DeviceEvent::SourceAdded
                    : kind == PA_SUBSCRIPTION_EVENT_REMOVE ? DeviceEvent::SourceRemoved
                                                           : DeviceEvent::SourceChanged;
        } else {
            return;
        }
        // The mutex is held during the call, so the callback must not call
        // setDeviceEventCallback(), which would lock the same mutex again. Device queries made
        // from inside it are refused as well, so it should pass the event on to another thread.
        std::lock_guard lock(impl->eventMutex);
        if (impl->events) impl->events(event, index);
    }

    // Whether the server accepted a command. An operation also ends as done when the server
    // refuses, so setters need this flag in addition to the result of finish().
    struct Success {
        bool ok = false;
    };
    struct ServerDefaults {
        std::string sink, source;
    };
    // Lock held. Both names stay empty if the query fails or the server has no default device.
    ServerDefaults serverDefaults()
    {
        ServerDefaults defaults;
        auto cb = [](pa_context*, const pa_server_info* i, void* u) {
            if (!i) return;
            auto* out = static_cast<ServerDefaults*>(u);
            out->sink = i->default_sink_name ? i->default_sink_name : "";
            out->source = i->default_source_name ? i->default_source_name : "";
        };
        finish(pa_context_get_server_info(context, cb, &defaults));
        return defaults;
    }
    static void onSuccess(pa_context*, int success, void* u) { static_cast<Success*>(u)->ok = success != 0; }
};

PulseAudio::PulseAudio(std::string clientName) : m_impl(std::make_unique<Impl>())
{
    m_impl->clientName = std::move(clientName);
}

PulseAudio::~PulseAudio()
{
    disconnect();
}

// Blocks until the server accepts or refuses the connection. Does nothing when already connected;
// after a lost connection it clears the remains and starts afresh, and streams must be opened
// again. On failure everything is released, and lastError() still has the reason.
bool PulseAudio::connect()
{
    if (connected()) return true;
    // connected() is also false for a connection that has died but still holds its loop and
    // context; they are freed here before new ones take their place.
    disconnect();
    Impl& d = *m_impl;
    d.loop = pa_threaded_mainloop_new();
    if (!d.loop) {
        d.setError("cannot create the PulseAudio main loop");
        return false;
    }
    d.context = pa_context_new(pa_threaded_mainloop_get_api(d.loop), d.clientName.c_str());
    // Set before connecting, so that the wait below is woken for each change of state.
    pa_context_set_state_callback(
        d.context, [](pa_context*, void* u) { Impl::signal(static_cast<Impl*>(u)); }, &d);
    // NOAUTOSPAWN means that no sound server is started when none is running; the attempt then
    // fails.
    if (pa_context_connect(d.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(d.loop) < 0) {
        d.setError("cannot connect to the PulseAudio server");
        disconnect();
        return false;
    }
    bool ready = false;
    {
        Impl::Locked lock(d);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(d.context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            // The states on the way to ready count as good; failed and terminated end the wait.
            if (!PA_CONTEXT_IS_GOOD(state)) break;
            pa_threaded_mainloop_wait(d.loop);
        }
        if (!ready) d.setError("the PulseAudio server refused the connection");
        if (ready) {
            pa_context_set_subscribe_callback(d.context, &Impl::onSubscription, &d);
            pa_operation* op = pa_context_subscribe(
                d.context,
                static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                    PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr);
            // Releasing the reference doesn't cancel the request. Its outcome isn't waited for, so
            // connect() succeeds even if no events follow.
            if (op) pa_operation_unref(op);
        }
    }
    if (!ready) disconnect();
    return ready;
}

// Safe to repeat, as a missing loop returns at once. Streams are closed before the context they
// belong to, and the context before the loop that drives it.
void PulseAudio::disconnect()
{
    Impl& d = *m_impl;
    if (!d.loop) return;
    {
        Impl::Locked lock(d);
        d.closeStream(d.record);
        d.closeStream(d.playout);
        if (d.context) {
            // Callbacks go first, so that disconnecting doesn't call back into this object.
            pa_context_set_subscribe_callback(d.context, nullptr, nullptr);
            pa_context_set_state_callback(d.context, nullptr, nullptr);
            pa_context_disconnect(d.context);
            pa_context_unref(d.context);
            d.context = nullptr;
        }
    }
    // Stopping waits for the loop thread to end, and that thread needs the lock to do so; hence
    // the block above has released it.
    pa_threaded_mainloop_stop(d.loop);
    pa_threaded_mainloop_free(d.loop);
    d.loop = nullptr;
}

// Also false when asked from the loop thread, where the lock is refused, even though the
// connection is up.
bool PulseAudio::connected() const
{
    Impl::Locked lock(*m_impl);
    return lock && m_impl->contextReady();
}

// Keeps the last failure; a later success doesn't clear it. Many refusals, such as a call without
// a connection, set no text at all.
std::string PulseAudio::lastError() const
{
    std::lock_guard lock(m_impl->errorMutex);
    return m_impl->error;
}

// Blocks for one round trip. The result of finish() isn't checked, so an empty list can mean no
// devices or a failed query, and a connection lost on the way can give a partial list.
std::vector<AudioDeviceEntry> PulseAudio::sinks()
{
    struct Ctx {
        std::vector<AudioDeviceEntry> out;
    } ctx;
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return {};
    auto cb = [](pa_context*, const pa_sink_info* i, int eol, void* u) {
        if (eol || !i) return;
        static_cast<Ctx*>(u)->out.push_back(Impl::entryOf(i));
    };
    m_impl->finish(pa_context_get_sink_info_list(m_impl->context, cb, &ctx));
    return ctx.out;
}

// Leaves out monitor sources, so only real inputs are listed; allSources() returns both kinds and
// marks the monitors.
std::vector<AudioDeviceEntry> PulseAudio::sources()
{
    struct Ctx {
        std::vector<AudioDeviceEntry> out;
    } ctx;
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return {};
    auto cb = [](pa_context*, const pa_source_info* i, int eol, void* u) {
        if (eol || !i || i->monitor_of_sink != PA_INVALID_INDEX) return;
        static_cast<Ctx*>(u)->out.push_back(Impl::entryOf(i));
    };
    m_impl->finish(pa_context_get_source_info_list(m_impl->context, cb, &ctx));
    return ctx.out;
}

std::vector<AudioDeviceEntry> PulseAudio::allSources()
{
    struct Ctx {
        std::vector<AudioDeviceEntry> out;
    } ctx;
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return {};
    auto cb = [](pa_context*, const pa_source_info* i, int eol, void* u) {
        if (eol || !i) return;
        auto e = Impl::entryOf(i);
        e.monitor = i->monitor_of_sink != PA_INVALID_INDEX;
        static_cast<Ctx*>(u)->out.push_back(std::move(e));
    };
    m_impl->finish(pa_context_get_source_info_list(m_impl->context, cb, &ctx));
    return ctx.out;
}

std::optional<AudioDeviceEntry> PulseAudio::sinkInfo(const std::string& sink)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    return m_impl->sinkEntry(sink);
}

std::optional<AudioDeviceEntry> PulseAudio::sourceInfo(const std::string& source)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    return m_impl->sourceEntry(source);
}

// Empty means unknown, which callers should keep apart from false, a source that is known not to
// be muted.
std::optional<bool> PulseAudio::sourceMute(const std::string& source)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    const auto state = m_impl->sourceState(source);
    return state ? std::optional(state->mute) : std::nullopt;
}

// True only if the operation completed and the server reported success, for example not for an
// unknown source name. The other setters here follow the same pattern.
bool PulseAudio::setSourceMute(const std::string& source, bool mute)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return false;
    Impl::Success result;
    return m_impl->finish(pa_context_set_source_mute_by_name(m_impl->context, source.c_str(), mute ? 1 : 0,
                                                             &Impl::onSuccess, &result)) &&
           result.ok;
}

// Waits for an event callback that is running to finish, so once this returns the old callback is
// no longer in use. An empty callback turns the events off.
void PulseAudio::setDeviceEventCallback(DeviceEventCallback callback)
{
    std::lock_guard lock(m_impl->eventMutex);
    m_impl->events = std::move(callback);
}

// Opens the recording stream in raw mode, with float samples in fragments of about fragmentBytes.
// Refused while a recording of either kind is open. The returned format holds the rate and channel
// count actually used, plus the index of the device the stream is connected to.
std::optional<StreamFormat> PulseAudio::openCaptureStream(const std::string& source, int sampleRate,
                                                          int channels, std::uint32_t fragmentBytes,
                                                          RawCaptureCallback callback)
{
    Impl::Locked lock(*m_impl);
    Impl& d = *m_impl;
    if (!lock || !d.contextReady() || d.record.stream) return std::nullopt;
    // Values of zero or less are taken from the device, each on its own: asking for rate 0 and 1
    // channel on a 44100 Hz stereo source gives 44100 Hz mono.
    if (sampleRate <= 0 || channels <= 0) {
        const auto info = d.sourceEntry(source.empty() ? d.serverDefaults().source : source);
        if (!info) {
            d.setError("no such source");
            return std::nullopt;
        }
        if (sampleRate <= 0) sampleRate = info->sampleRate;
        if (channels <= 0) channels = info->channels;
    }
    // Stored before opening, because openStream() builds the sample format from these fields and
    // the callback can run before it returns.
    d.record.sampleRate = sampleRate;
    d.record.channels = channels;
    d.record.rawCapture = std::move(callback);
    if (!d.openStream(d.record, true, source, fragmentBytes)) return std::nullopt;
    return StreamFormat{sampleRate, channels, pa_stream_get_device_index(d.record.stream)};
}

// The playout counterpart of openCaptureStream(): 16-bit samples rendered straight into the
// library's buffer, with targetBytes as the wanted amount of buffered audio.
std::optional<StreamFormat> PulseAudio::openPlayoutStream(const std::string& sink, int sampleRate,
                                                          int channels, std::uint32_t targetBytes,
                                                          RawRenderCallback callback)
{
    Impl::Locked lock(*m_impl);
    Impl& d = *m_impl;
    if (!lock || !d.contextReady() || d.playout.stream) return std::nullopt;
    if (sampleRate <= 0 || channels <= 0) {
        const auto info = d.sinkEntry(sink.empty() ? d.serverDefaults().sink : sink);
        if (!info) {
            d.setError("no such sink");
            return std::nullopt;
        }
        if (sampleRate <= 0) sampleRate = info->sampleRate;
        if (channels <= 0) channels = info->channels;
    }
    d.playout.sampleRate = sampleRate;
    d.playout.channels = channels;
    d.playout.rawRender = std::move(callback);
    if (!d.openStream(d.playout, false, sink, targetBytes)) return std::nullopt;
    return StreamFormat{sampleRate, channels, pa_stream_get_device_index(d.playout.stream)};
}

namespace {
// Microseconds, or 0 when there is no stream, when no timing data has arrived yet, or when the
// library reports a negative latency. So 0 can also mean unknown. The loop's lock must be held.
std::int64_t streamLatencyUs(pa_stream* stream)
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (!stream || pa_stream_get_latency(stream, &usec, &negative) < 0 || negative) return 0;
    return static_cast<std::int64_t>(usec);
}
}  // namespace

// Throws away audio that was written but not yet played, and waits until the server has done so.
// The stream stays open and asks for new data.
void PulseAudio::flushPlayoutStream()
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->playout.stream) return;
    m_impl->finish(pa_stream_flush(m_impl->playout.stream, nullptr, nullptr));
}

std::int64_t PulseAudio::recordingLatencyUs()
{
    Impl::Locked lock(*m_impl);
    return lock ? streamLatencyUs(m_impl->record.stream) : 0;
}

std::int64_t PulseAudio::playoutLatencyUs()
{
    Impl::Locked lock(*m_impl);
    return lock ? streamLatencyUs(m_impl->playout.stream) : 0;
}

std::string PulseAudio::defaultSinkName()
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return {};
    return m_impl->serverDefaults().sink;
}

std::string PulseAudio::defaultSourceName()
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return {};
    return m_impl->serverDefaults().source;
}

// The average of the channels, so a sink at 65536 left and 32768 right reads as 49152.
std::optional<std::uint32_t> PulseAudio::sinkVolume(const std::string& sink)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    const auto state = m_impl->sinkState(sink);
    return state ? std::optional(state->volume) : std::nullopt;
}

std::optional<std::uint32_t> PulseAudio::sourceVolume(const std::string& source)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    const auto state = m_impl->sourceState(source);
    return state ? std::optional(state->volume) : std::nullopt;
}

// Sets all channels to the same value, which removes any difference between left and right:
// writing back 49152 from a sink at 65536 and 32768 leaves both at 49152. Volumes above kMaxVolume
// are refused, not clipped.
bool PulseAudio::setSinkVolume(const std::string& sink, std::uint32_t volume)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady() || volume > kMaxVolume) return false;
    // Queried first for its channel count, as the volume sent must have as many channels as the
    // sink; an unknown sink ends here.
    const auto state = m_impl->sinkState(sink);
    if (!state) return false;
    pa_cvolume cv;
    pa_cvolume_set(&cv, state->channels, volume);
    Impl::Success result;
    return m_impl->finish(pa_context_set_sink_volume_by_name(m_impl->context, sink.c_str(), &cv,
                                                             &Impl::onSuccess, &result)) &&
           result.ok;
}

bool PulseAudio::setSourceVolume(const std::string& source, std::uint32_t volume)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady() || volume > kMaxVolume) return false;
    const auto state = m_impl->sourceState(source);
    if (!state) return false;
    pa_cvolume cv;
    pa_cvolume_set(&cv, state->channels, volume);
    Impl::Success result;
    return m_impl->finish(pa_context_set_source_volume_by_name(m_impl->context, source.c_str(), &cv,
                                                               &Impl::onSuccess, &result)) &&
           result.ok;
}

std::optional<bool> PulseAudio::sinkMute(const std::string& sink)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    const auto state = m_impl->sinkState(sink);
    return state ? std::optional(state->mute) : std::nullopt;
}

bool PulseAudio::setSinkMute(const std::string& sink, bool mute)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return false;
    Impl::Success result;
    return m_impl->finish(pa_context_set_sink_mute_by_name(m_impl->context, sink.c_str(), mute ? 1 : 0,
                                                           &Impl::onSuccess, &result)) &&
           result.ok;
}

// Framed recording: the callback gets 10 ms frames of 16-bit samples on the loop thread. Unlike
// openCaptureStream(), zero for the rate or the channels isn't filled in from the device; the
// sample format is then rejected. An open recording must be stopped first.
bool PulseAudio::startRecording(const std::string& source, int sampleRate, int channels,
                                CaptureCallback callback)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady() || m_impl->record.stream) return false;
    m_impl->record.sampleRate = sampleRate;
    m_impl->record.channels = channels;
    m_impl->record.capture = std::move(callback);
    return m_impl->openStream(m_impl->record, true, source);
}

// Once this returns, the capture callback isn't running and won't be called again, as it runs
// under the same lock. Called from the callback itself it does nothing.
void PulseAudio::stopRecording()
{
    Impl::Locked lock(*m_impl);
    if (lock) m_impl->closeStream(m_impl->record);
}

bool PulseAudio::recording() const
{
    Impl::Locked lock(*m_impl);
    return lock && m_impl->record.stream;
}

// Framed playout: the callback fills one 10 ms frame each time samples run short. The first calls
// can come before this method returns, so whatever the callback uses must be ready beforehand.
bool PulseAudio::startPlayout(const std::string& sink, int sampleRate, int channels, RenderCallback callback)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady() || m_impl->playout.stream) return false;
    m_impl->playout.sampleRate = sampleRate;
    m_impl->playout.channels = channels;
    m_impl->playout.render = std::move(callback);
    return m_impl->openStream(m_impl->playout, false, sink);
}

// Closes without draining, so audio still buffered may not be heard. Like stopRecording(), it has
// no effect from the loop thread.
void PulseAudio::stopPlayout()
{
    Impl::Locked lock(*m_impl);
    if (lock) m_impl->closeStream(m_impl->playout);
}

bool PulseAudio::playing() const
{
    Impl::Locked lock(*m_impl);
    return lock && m_impl->playout.stream;
}

int PulseAudio::playoutLatencyMs()
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->playout.stream) return 0;
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_impl->playout.stream, &usec, &negative) < 0 || negative) return 0;
    // Rounded to the nearest millisecond: 20499 gives 20 and 20500 gives 21.
    return static_cast<int>((usec + 500) / 1000);
}

}  // namespace zuv::audio

namespace zuv::audio {

namespace {
// Starts as invalid, so a callback that never runs reads as a failure, the same as a refusal by
// the server.
struct IndexResult {
    std::uint32_t index = PA_INVALID_INDEX;
};
}  // namespace

// Returns the index that unloadModule() takes. The module belongs to the server, not to this
// connection, so the caller has to keep the index and unload it; disconnect() doesn't.
std::optional<std::uint32_t> PulseAudio::loadModule(const std::string& name, const std::string& arguments)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    IndexResult result;
    auto cb = [](pa_context*, std::uint32_t index, void* u) { static_cast<IndexResult*>(u)->index = index; };
    if (!m_impl->finish(pa_context_load_module(m_impl->context, name.c_str(), arguments.c_str(), cb, &result)) ||
        result.index == PA_INVALID_INDEX) {
        m_impl->setError("the server refused module " + name);
        return std::nullopt;
    }
    return result.index;
}

bool PulseAudio::unloadModule(std::uint32_t index)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return false;
    Impl::Success result;
    return m_impl->finish(pa_context_unload_module(m_impl->context, index, &Impl::onSuccess, &result)) &&
           result.ok;
}

// Empty when the sink doesn't exist, when no module owns it, or when the query fails; the three
// can't be told apart.
std::optional<std::uint32_t> PulseAudio::sinkOwnerModule(const std::string& sink)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    Impl::Query<std::uint32_t> q{m_impl.get(), {}};
    auto cb = [](pa_context*, const pa_sink_info* i, int eol, void* u) {
        if (eol || !i || i->owner_module == PA_INVALID_INDEX) return;
        static_cast<Impl::Query<std::uint32_t>*>(u)->info = i->owner_module;
    };
    if (!m_impl->finish(pa_context_get_sink_info_by_name(m_impl->context, sink.c_str(), cb, &q))) return std::nullopt;
    return q.info;
}

// An empty text stands for a missing sink, a missing property or no connection. The key is passed
// by pointer, which holds because finish() doesn't return before the operation has ended.
std::string PulseAudio::sinkProperty(const std::string& sink, const std::string& key)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return {};
    struct Ctx {
        const std::string* key;
        std::string value;
    } ctx{&key, {}};
    auto cb = [](pa_context*, const pa_sink_info* i, int eol, void* u) {
        auto* c = static_cast<Ctx*>(u);
        if (eol || !i || !i->proplist) return;
        if (const char* v = pa_proplist_gets(i->proplist, c->key->c_str())) c->value = v;
    };
    m_impl->finish(pa_context_get_sink_info_by_name(m_impl->context, sink.c_str(), cb, &ctx));
    return ctx.value;
}

bool PulseAudio::setDefaultSink(const std::string& sink)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return false;
    Impl::Success result;
    return m_impl->finish(pa_context_set_default_sink(m_impl->context, sink.c_str(), &Impl::onSuccess, &result)) &&
           result.ok;
}

// Lists the playback streams of all the server's clients, this program's own included. The sink is
// given by index, not by name.
std::vector<PlaybackStreamEntry> PulseAudio::playbackStreams()
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return {};
    std::vector<PlaybackStreamEntry> out;
    auto cb = [](pa_context*, const pa_sink_input_info* i, int eol, void* u) {
        if (eol || !i) return;
        PlaybackStreamEntry e;
        e.index = i->index;
        e.sink = i->sink;
        e.ownerModule = i->owner_module;
        e.name = i->name ? i->name : "";
        // The process id is a text property and may be absent; it then stays as the entry
        // initialises it.
        if (i->proplist) {
            if (const char* pid = pa_proplist_gets(i->proplist, PA_PROP_APPLICATION_PROCESS_ID)) e.processId = pid;
        }
        static_cast<std::vector<PlaybackStreamEntry>*>(u)->push_back(std::move(e));
    };
    m_impl->finish(pa_context_get_sink_input_info_list(m_impl->context, cb, &out));
    return out;
}

// Takes the stream's index from playbackStreams(). The stream may have ended since it was listed;
// the server then refuses and this returns false.
bool PulseAudio::movePlaybackStream(std::uint32_t stream, const std::string& sink)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return false;
    Impl::Success result;
    return m_impl->finish(pa_context_move_sink_input_by_name(m_impl->context, stream, sink.c_str(),
                                                             &Impl::onSuccess, &result)) &&
           result.ok;
}

// The volume of this one stream, apart from that of the sink it plays on, averaged over its
// channels.
std::optional<std::uint32_t> PulseAudio::playbackStreamVolume(std::uint32_t stream)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady()) return std::nullopt;
    Impl::Query<std::uint32_t> q{m_impl.get(), {}};
    auto cb = [](pa_context*, const pa_sink_input_info* i, int eol, void* u) {
        if (eol || !i) return;
        static_cast<Impl::Query<std::uint32_t>*>(u)->info = pa_cvolume_avg(&i->volume);
    };
    if (!m_impl->finish(pa_context_get_sink_input_info(m_impl->context, stream, cb, &q))) return std::nullopt;
    return q.info;
}

// Works like setSinkVolume(), with all channels set alike, but the channel count is the stream's
// own and may differ from its sink's. A count still at 0 after the query means the stream wasn't
// found.
bool PulseAudio::setPlaybackStreamVolume(std::uint32_t stream, std::uint32_t volume)
{
    Impl::Locked lock(*m_impl);
    if (!lock || !m_impl->contextReady() || volume > kMaxVolume) return false;
    struct Ctx {
        std::uint8_t channels = 0;
    } ctx;
    auto cb = [](pa_context*, const pa_sink_input_info* i, int eol, void* u) {
        if (eol || !i) return;
        static_cast<Ctx*>(u)->channels = i->volume.channels;
    };
    if (!m_impl->finish(pa_context_get_sink_input_info(m_impl->context, stream, cb, &ctx)) || ctx.channels == 0)
        return false;
    pa_cvolume cv;
    pa_cvolume_set(&cv, ctx.channels, volume);
    Impl::Success result;
    return m_impl->finish(pa_context_set_sink_input_volume(m_impl->context, stream, &cv, &Impl::onSuccess,
                                                           &result)) &&
           result.ok;
}

}  // namespace zuv::audio
