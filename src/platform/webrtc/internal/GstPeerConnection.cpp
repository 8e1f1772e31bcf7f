/*
 * Runs one WebRTC connection on a webrtcbin element inside a pipeline of its own. State changes
 * and promise replies from webrtcbin become jobs on the factory's signaling queue, which hold the
 * connection weakly and do nothing once it is closed. Applied descriptions drive the media: a
 * remote offer makes transceivers, an answer builds send branches, and new source pads from
 * webrtcbin get receive branches. m_mutex guards the lists and the stored descriptions, each
 * transceiver has its own lock, and smaller locks cover negotiation, parked pads and RED payload
 * types.
 */
#include "GstPeerConnection.h"

#include "H264Caps.h"

#include "GstDataChannel.h"
#include "GstPeerConnectionFactory.h"
#include "GstStatsBuilder.h"
#include "LocalNetworks.h"
#include "SendBranch.h"
#include "SteadyTime.h"
#include "platform/system/TimeMarks.h"
#include "platform/webrtc/WebRtcLog.h"

#include <gst/app/gstappsink.h>
#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <chrono>
#include <sstream>

namespace zuv::webrtc::internal {

namespace {

// Payload types for the codec preferences we write ourselves. A transceiver adopted from a remote
// offer uses the numbers of that offer instead.
constexpr int kOpusPayload = 111;
constexpr int kRedPayload = 63;
constexpr int kVp8Payload = 96;
constexpr int kH264Payload = 102;
// One payload type for each H.264 profile, handed out in this order, so the length is also the
// limit: with six usable formats from the encoder factory the first four get 102, 127, 125 and
// 108, and the other two are not offered.
constexpr int kH264Payloads[] = {kH264Payload, 127, 125, 108};
// Header extension id of the mid in our own caps (extmap-4). A send branch uses the id the answer
// settled on, which may be another one.
constexpr int kMidId = 4;
constexpr guint kJitterBufferStartPackets = 2;  // in order, to start a jitter buffer

// Plugin versions differ in the properties they have. Setting one that the class lacks only logs a
// GLib warning, and reading one leaves the target as it was, so callers ask here first and skip
// what is not there.
bool hasProperty(gpointer object, const char* name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(object), name) != nullptr;
}

// An msid token cannot hold white space (a placeholder's stream id may): leave it out then.
void setMsid(GstPad* pad, const std::vector<std::string>& streamIds)
{
    if (streamIds.empty() || !pad || !hasProperty(pad, "msid")) return;
    // Only the first id is looked at: with the ids "a b" and "c" nothing is set, as the second is
    // not tried in place of the first.
    const std::string& id = streamIds.front();
    if (id.empty() || id.find_first_of(" \t\r\n") != std::string::npos) return;
    g_object_set(pad, "msid", id.c_str(), nullptr);
}

// Stopped has no counterpart in webrtcbin, so it falls to the default together with Inactive.
GstWebRTCRTPTransceiverDirection toGst(TransceiverDirection d)
{
    switch (d) {
    case TransceiverDirection::SendRecv: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV;
    case TransceiverDirection::SendOnly: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
    case TransceiverDirection::RecvOnly: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY;
    default: return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE;
    }
}

// Turns the direction in the peer's answer into ours, since what the peer sends we receive: its
// recvonly gives our sendonly. SendRecv and Inactive read the same from both ends.
TransceiverDirection reversed(TransceiverDirection d)
{
    if (d == TransceiverDirection::SendOnly) return TransceiverDirection::RecvOnly;
    if (d == TransceiverDirection::RecvOnly) return TransceiverDirection::SendOnly;
    return d;
}

// Takes an int because onNotify reads every state property through a gint. A value that is not in
// the list reads as Stable, the state in which requestNegotiation goes straight to the observer.
SignalingState fromGstSignaling(int s)
{
    switch (s) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE: return SignalingState::Stable;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED: return SignalingState::Closed;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: return SignalingState::HaveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: return SignalingState::HaveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: return SignalingState::HaveLocalPrAnswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: return SignalingState::HaveRemotePrAnswer;
    }
    return SignalingState::Stable;
}

// Makes a TURN user name or password fit the part of a URL before the '@'. No reserved character
// is let through, so "a:b@c" becomes "a%3Ab%40c" and cannot end its field early. GLib allocates
// the result, hence the copy and the g_free.
std::string uriEscape(const std::string& s)
{
    gchar* escaped = g_uri_escape_string(s.c_str(), nullptr, FALSE);
    std::string out = escaped ? escaped : "";
    g_free(escaped);
    return out;
}

// Empty text means success. A missing reply gives "no reply", but the two callers weigh that
// differently: createDescription reports it as the reason it has no description, while
// applyDescription takes a null reply as applied and fails only if there is a reply with an
// "error" field.
std::string errorText(const GstStructure* reply)
{
    if (!reply) return "no reply";
    if (gst_structure_has_field(reply, "error")) {
        GError* error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        std::string text = error && error->message ? error->message : "error";
        if (error) g_error_free(error);
        return text;
    }
    return {};
}

// Holds what a promise callback needs; freed by the promise.
struct PromiseData {
    // Weak, so that a promise webrtcbin still holds does not keep the connection alive.
    std::weak_ptr<GstPeerConnection> pc;
    std::function<void(GstPeerConnection&, const GstStructure*)> done;
    // Not owned: it must outlive the promise, whose change function posts to it even when the
    // connection is already gone.
    platform::SerialQueue* queue;
};

// Runs on whatever thread settles the promise. The reply belongs to the promise, so it is copied
// before the hop to the signaling queue, and the job frees the copy whether or not the connection
// is still there to see it. A callback that needs the reply for longer than its own run has to
// copy it again.
void promiseChanged(GstPromise* promise, gpointer data)
{
    auto* d = static_cast<PromiseData*>(data);
    GstStructure* copy = nullptr;
    // The change function is called once the promise has left the pending state, so this wait
    // returns at once with the outcome.
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        const GstStructure* reply = gst_promise_get_reply(promise);
        copy = reply ? gst_structure_copy(reply) : nullptr;
    } else {
        // Interrupted or expired: no reply, which must not read as the empty reply of a
        // description that applied.
        GError* error = g_error_new_literal(GST_CORE_ERROR, GST_CORE_ERROR_FAILED, "the operation was interrupted");
        copy = gst_structure_new("interrupted", "error", G_TYPE_ERROR, error, nullptr);
        g_error_free(error);
    }
    auto weak = d->pc;
    auto done = d->done;
    // Never run our code on webrtcbin's thread: hop to the signaling queue.
    d->queue->post([weak, done, copy]() {
        auto pc = weak.lock();
        // Looked at when the job runs, not when it is posted, as Close() may come in between.
        // After Close() the callback does not run at all, so nothing may depend on it for cleanup.
        if (pc && !pc->closed()) done(*pc, copy);
        if (copy) gst_structure_free(copy);
    });
}

// The promise owns the PromiseData and deletes it through the destroy notify. The caller gets one
// reference, hands the promise to a webrtcbin action signal and drops that reference right after.
// The connection comes in as a shared pointer but is stored weakly.
GstPromise* makePromise(std::shared_ptr<GstPeerConnection> pc, platform::SerialQueue& queue,
                        std::function<void(GstPeerConnection&, const GstStructure*)> done)
{
    auto* data = new PromiseData{pc, std::move(done), &queue};
    return gst_promise_new_with_change_func(promiseChanged, data,
                                            [](gpointer p) { delete static_cast<PromiseData*>(p); });
}

std::string mediaName(MediaKind kind) { return kind == MediaKind::Audio ? "audio" : "video"; }

// A format parameter of a remote offer as a caps field: the name must be a plain token
// and the value goes in quotes, so commas, '=' and quotes in it (H.264 parameter sets
// are base64 lists) cannot end the field or add others.
bool capsFieldName(const std::string& name)
{
    // An empty name is refused as well. codecPreferences uses this check on a value too: the
    // profile-level-id goes into the caps without quotes there, so it has to be a plain token.
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

// Quotes and backslashes inside the value get a backslash in front, so ab"c comes out as "ab\"c"
// and the caps parser reads back the original text.
std::string capsStringValue(const std::string& value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Hands out a connection only when init() went all the way through. On a failure the half-built
// object is destroyed here, so the destructor and Close() have to cope with m_pipeline or m_webrtc
// being null.
std::shared_ptr<GstPeerConnection> GstPeerConnection::create(std::shared_ptr<GstPeerConnectionFactory> factory,
                                                             const RtcConfiguration& configuration,
                                                             PeerConnectionObserver* observer)
{
    if (configuration.sdpSemantics != SdpSemantics::UnifiedPlan) {
        ZUV_RTC_LOG(Error, "CreatePeerConnection: only unified plan is supported");
        return nullptr;
    }
    // An unset option passes; only an explicit false is refused, since webrtcbin always encrypts
    // its media with DTLS-SRTP.
    if (configuration.enableDtlsSrtp && !*configuration.enableDtlsSrtp) {
        ZUV_RTC_LOG(Error, "CreatePeerConnection: DTLS-SRTP cannot be switched off");
        return nullptr;
    }
    // The shared pointer must own the object before init() runs: weak_from_this(), which the
    // signal handlers and posted jobs rely on, gives an empty pointer until then.
    std::shared_ptr<GstPeerConnection> pc(new GstPeerConnection(std::move(factory), configuration, observer));
    if (!pc->init()) return nullptr;
    return pc;
}

GstPeerConnection::GstPeerConnection(std::shared_ptr<GstPeerConnectionFactory> factory,
                                     const RtcConfiguration& configuration, PeerConnectionObserver* observer)
    : m_factory(std::move(factory)), m_configuration(configuration), m_observer(observer)
{
}

// Close() comes first because it stops the pipeline, whose callbacks carry this object as a raw
// pointer. The transceivers, which point to pads and elements inside the pipeline, go next, and
// the pipeline last. webrtcbin needs no unref of its own, as the pipeline owns it since
// gst_bin_add.
GstPeerConnection::~GstPeerConnection()
{
    Close();
    {
        std::lock_guard lock(m_mutex);
        m_transceivers.clear();
    }
    if (m_pipeline) gst_object_unref(m_pipeline);
}

platform::SerialQueue& GstPeerConnection::signalingQueue() { return m_factory->signalingQueue(); }

// Sets webrtcbin up in steps that depend on each other: properties and handlers first, then the
// pipeline goes to PLAYING, then the ICE agent gets its settings. All of this is done before a
// local description can start the gathering of candidates. A false return leaves the cleanup to
// the destructor.
bool GstPeerConnection::init()
{
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_pipeline || !m_webrtc) {
        ZUV_RTC_LOG(Error, "CreatePeerConnection: webrtcbin is not available");
        // No bin has taken the new element, so its reference is still floating: it is sunk and
        // then dropped here.
        if (m_webrtc) gst_object_unref(gst_object_ref_sink(m_webrtc));
        m_webrtc = nullptr;  // Close() in the destructor must not reach it
        return false;
    }
    // Before webrtcbin goes in: its ICE transports' sources are found as they are made.
    g_signal_connect(m_pipeline, "deep-element-added", G_CALLBACK(onDeepElementAddedCb), this);
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    // Numbers of webrtcbin's bundle policy enum: 1 is balanced, 2 is max-compat, and any other
    // configured policy keeps 3, which is max-bundle.
    int bundle = 3;
    if (m_configuration.bundlePolicy == BundlePolicy::Balanced) bundle = 1;
    if (m_configuration.bundlePolicy == BundlePolicy::MaxCompat) bundle = 2;
    // A negative jitter buffer length counts as 0; without the clamp the cast to an unsigned type
    // would turn it into a huge latency. The transport policy is 1 for relay candidates only and 0
    // for all candidates.
    g_object_set(m_webrtc, "bundle-policy", bundle, "latency", static_cast<guint>(std::max(0, m_configuration.jitterBufferMs)),
                 "ice-transport-policy", m_configuration.type == IceTransportPolicy::Relay ? 1 : 0, nullptr);
    for (const auto& server : m_configuration.servers) {
        for (const auto& url : server.urls) {
            // Splits at the first colon: "turn:host?transport=tcp" gives the scheme "turn" and the
            // rest "host?transport=tcp", and the form with "//" after the scheme gives the same
            // rest. GStreamer wants the "//" form with the credentials inside, so the two parts
            // are put together again below. A URL without a colon or with another scheme is
            // skipped.
            const auto colon = url.find(':');
            if (colon == std::string::npos) continue;
            const std::string scheme = url.substr(0, colon);
            std::string rest = url.substr(colon + 1);
            if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
            if (scheme == "stun") {
                // webrtcbin has a single STUN server property, so with several stun URLs the last
                // one in the list is used. TURN servers go through a signal and add up.
                g_object_set(m_webrtc, "stun-server", ("stun://" + rest).c_str(), nullptr);
            } else if (scheme == "turn" || scheme == "turns") {
                const std::string turn =
                    scheme + "://" + uriEscape(server.username) + ":" + uriEscape(server.password) + "@" + rest;
                gboolean ok = FALSE;
                g_signal_emit_by_name(m_webrtc, "add-turn-server", turn.c_str(), &ok);
                if (!ok) ZUV_RTC_LOG(Warning, "CreatePeerConnection: a TURN server was refused");
            }
        }
    }
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidateCb), this);
    g_signal_connect(m_webrtc, "notify::signaling-state", G_CALLBACK(onNotifyCb), this);
    g_signal_connect(m_webrtc, "notify::ice-connection-state", G_CALLBACK(onNotifyCb), this);
    g_signal_connect(m_webrtc, "notify::ice-gathering-state", G_CALLBACK(onNotifyCb), this);
    g_signal_connect(m_webrtc, "notify::connection-state", G_CALLBACK(onNotifyCb), this);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(onPadAddedCb), this);
    if (GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(m_webrtc), "rtpbin")) {
        // After webrtcbin's own handler, which knows every type but RED.
        g_signal_connect(rtpbin, "request-pt-map", G_CALLBACK(onRequestPtMapCb), this);
        g_signal_connect(rtpbin, "new-jitterbuffer", G_CALLBACK(onNewJitterBufferCb), nullptr);
        gst_object_unref(rtpbin);
    }
    g_signal_connect(m_webrtc, "on-data-channel", G_CALLBACK(onDataChannelCb), this);

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    // Runs on the thread that posts the message, often a streaming thread, so it only logs and
    // posts. Every message is dropped here, as no main loop would ever read the bus and they would
    // pile up on it.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            auto* self = static_cast<GstPeerConnection*>(data);
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
                GError* error = nullptr;
                gchar* debug = nullptr;
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
                    gst_message_parse_error(message, &error, &debug);
                else
                    gst_message_parse_warning(message, &error, &debug);
                ZUV_RTC_LOG(Warning, "pipeline " << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ": "
                                                 << (error ? error->message : "") << " (" << (debug ? debug : "")
                                                 << ")");
                if (error) g_error_free(error);
                g_free(debug);
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY && !self->m_closed) {
                // Without a main loop nobody else redistributes the latency (RTCP timing needs it).
                std::weak_ptr<GstPeerConnection> weak = self->weak_from_this();
                // The recalculation walks the whole pipeline, so it is left to the signaling queue
                // and not done on the posting thread. The weak pointer lets the job fall through
                // if the connection goes away first.
                self->signalingQueue().post([weak]() {
                    if (auto pc = weak.lock(); pc && !pc->m_closed) gst_bin_recalculate_latency(GST_BIN(pc->m_pipeline));
                });
            }
            // A dropped message is the handler's to free: each holds its source, and with it the
            // pipeline, its ICE thread and its sockets.
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        this, nullptr);
    gst_object_unref(bus);

    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        ZUV_RTC_LOG(Error, "CreatePeerConnection: the pipeline does not start");
        return false;
    }
    GstObject* ice = nullptr;
    g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        configureIceAgent(ice);
        // Handing the agent addresses limits it to them; without any it takes every interface.
        const GatheringAddresses gathering = gatheringAddresses(m_configuration, localAddresses());
        for (const auto& address : gathering.addresses) {
            gboolean ok = FALSE;
            g_signal_emit_by_name(ice, "add-local-ip-address", address.c_str(), &ok);
            if (!ok) ZUV_RTC_LOG(Warning, "CreatePeerConnection: local address refused: " << address);
        }
        gst_object_unref(ice);
    }
    return true;
}

// Works on the libnice agent behind webrtcbin's ICE object, and leaves everything as it is when
// either object lacks the property. The getter returns the agent with a reference, which is
// dropped at the end.
void GstPeerConnection::configureIceAgent(GstObject* ice)
{
    // Before gathering. libnice asks the network's router over UPnP for a port mapping of every
    // agent, each on a discovery thread of its own that keeps searching while the connection
    // lives; the host, server-reflexive and relay candidates reach the conference server and
    // peers without it, as libwebrtc's do.
    GObject* agent = nullptr;
    if (hasProperty(ice, "agent")) g_object_get(ice, "agent", &agent, nullptr);
    if (!agent) return;
    if (hasProperty(agent, "upnp")) g_object_set(agent, "upnp", FALSE, nullptr);
    g_object_unref(agent);
}

// The one way to the observer for code that runs on webrtcbin's threads. The closed flag is
// checked now, to save the post, and again when the job runs, as Close() can come between the two.
// The queue is serial, so the observer gets the calls in the order they were posted. m_observer is
// not owned and has to stay valid until Close() has returned.
void GstPeerConnection::postToObserver(std::function<void(PeerConnectionObserver&)> call)
{
    if (m_closed || !m_observer) return;
    std::weak_ptr<GstPeerConnection> weak = weak_from_this();
    signalingQueue().post([weak, call = std::move(call)]() {
        auto pc = weak.lock();
        if (pc && !pc->m_closed && pc->m_observer) call(*pc->m_observer);
    });
}

void GstPeerConnection::requestNegotiation()
{
    // Our own bookkeeping: webrtcbin stays silent on direction changes and on some
    // transceivers. While a negotiation runs, the request waits for stable; the lock
    // keeps a request from being parked just after the change to stable looked.
    std::lock_guard lock(m_negotiationMutex);
    if (m_signalingState == SignalingState::Stable) {
        m_negotiationPending = false;
        postToObserver([](PeerConnectionObserver& o) { o.OnRenegotiationNeeded(); });
    } else {
        // Requests made meanwhile fold into one: two direction changes while an answer is awaited
        // set the flag twice, and the return to Stable posts a single OnRenegotiationNeeded.
        m_negotiationPending = true;
    }
}

void GstPeerConnection::onIceCandidateCb(GstElement*, guint mline, gchar* candidate, gpointer self)
{
    static_cast<GstPeerConnection*>(self)->onIceCandidate(mline, candidate);
}

// Called on a webrtcbin thread for each local candidate. The observer gets the m-line both by
// index and, if it can be found, by mid, so the other side can match it in either way.
void GstPeerConnection::onIceCandidate(guint mline, const gchar* text)
{
    if (!text) return;
    IceCandidate candidate;
    candidate.sdpMLineIndex = static_cast<int>(mline);
    candidate.candidate = text;
    // The observer gets the bare "candidate:..." form. AddIceCandidate strips the same "a=" from
    // what comes in, so both forms are accepted there.
    if (candidate.candidate.rfind("a=", 0) == 0) candidate.candidate = candidate.candidate.substr(2);
    // The description being negotiated names the mid; our own copy may not be stored yet
    // (candidates can come before the set-description completion).
    GstWebRTCSessionDescription* local = nullptr;
    g_object_get(m_webrtc, "local-description", &local, nullptr);
    if (local) {
        // An index past the end of the local description, or an m-line without a mid attribute,
        // leaves sdpMid empty and the index alone to go by.
        if (mline < gst_sdp_message_medias_len(local->sdp))
            if (const gchar* mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(local->sdp, mline), "mid"))
                candidate.sdpMid = mid;
        gst_webrtc_session_description_free(local);
    }
    // An empty text names no path to try, so it is not passed on. The observer learns of the end
    // of gathering through OnIceGatheringChange.
    if (candidate.candidate.empty()) return;
    platform::timeMark("pc-candidate", candidate.candidate);
    postToObserver([candidate](PeerConnectionObserver& o) { o.OnIceCandidate(candidate); });
}

void GstPeerConnection::onNotifyCb(GObject*, GParamSpec* param, gpointer self)
{
    static_cast<GstPeerConnection*>(self)->onNotify(g_param_spec_get_name(param));
}

// Called on the thread that changed the property. The signaling and gathering states are stored
// right here. The ICE and connection states are handled in jobs on the signaling queue, where
// watchForSilence works too, so the agent's states and the silence laid over them change on one
// thread.
void GstPeerConnection::onNotify(const char* property)
{
    const std::string name = property;
    // The signal carries no value, so the property is read afresh; two quick changes may therefore
    // both read the later state.
    gint value = 0;
    g_object_get(m_webrtc, property, &value, nullptr);
    if (platform::timeMarksOn()) {
        std::ostringstream detail;
        detail << this << ' ' << value;
        platform::timeMark("pc-" + name, detail.str());
    }
    if (name == "signaling-state") {
        const SignalingState state = fromGstSignaling(value);
        std::lock_guard lock(m_negotiationMutex);
        m_signalingState = state;
        postToObserver([state](PeerConnectionObserver& o) { o.OnSignalingChange(state); });
        // Posted after OnSignalingChange, so the observer knows the state is Stable before it is
        // asked to negotiate again. The exchange clears the flag in the same step, so a parked
        // request is passed on once.
        if (state == SignalingState::Stable && m_negotiationPending.exchange(false))
            postToObserver([](PeerConnectionObserver& o) { o.OnRenegotiationNeeded(); });
    } else if (name == "ice-connection-state") {
        // A plain cast: our enum has to keep the numeric values of GStreamer's ICE connection
        // states. The same holds for the gathering and connection states below.
        const auto state = static_cast<IceConnectionState>(value);
        std::weak_ptr<GstPeerConnection> weak = weak_from_this();
        signalingQueue().post([weak, state] {
            auto pc = weak.lock();
            if (!pc || pc->m_closed) return;
            pc->m_agentIceState = state;
            // The agent's own word replaces the silence we reported over it.
            pc->m_silenceState.reset();
            pc->m_iceConnectionState = state;
            if (pc->m_observer) pc->m_observer->OnIceConnectionChange(state);
            if (state == IceConnectionState::Connected || state == IceConnectionState::Completed) {
                // Starts the silence clock at the moment of connecting. Otherwise a stamp left
                // from before a reconnect would count as a long silence on the first look.
                // m_lastReceivedUs is a shared atomic, as the packet probes write to it from other
                // threads.
                pc->m_lastReceivedUs->store(steadyNowUs());
                pc->watchForSilence();
            }
        });
    } else if (name == "ice-gathering-state") {
        const auto state = static_cast<IceGatheringState>(value);
        // Stored at once and not in the job, so a getter may show the new state before the
        // observer hears of it.
        m_iceGatheringState = state;
        postToObserver([state](PeerConnectionObserver& o) { o.OnIceGatheringChange(state); });
    } else if (name == "connection-state") {
        const auto state = static_cast<PeerConnectionState>(value);
        std::weak_ptr<GstPeerConnection> weak = weak_from_this();
        signalingQueue().post([weak, state] {
            auto pc = weak.lock();
            if (!pc || pc->m_closed) return;
            pc->m_agentConnectionState = state;
            // While a silence is being reported, the agent's state is only remembered.
            // watchForSilence brings it out when packets arrive again.
            if (pc->m_silenceState) return;  // reported with the silence's end
            pc->m_connectionState = state;
            if (pc->m_observer) pc->m_observer->OnConnectionChange(state);
        });
    }
}

namespace {

// webrtcbin's ICE agent checks consent only with keepalives a quarter minute apart, so it
// keeps saying "connected" long after the path died. A connection that carries media
// always hears something (RTP, or RTCP reports at most a few seconds apart): this long
// without a packet it is reported disconnected, and failed when consent would have
// expired (30 s, RFC 7675). The first packet after the silence restores the agent's state.
constexpr std::int64_t kSilentDisconnectedUs = 10'000'000;
constexpr std::int64_t kSilentFailedUs = 30'000'000;

}  // namespace

// Tells whether silence on this connection means anything. With data channels alone, or with every
// m-line inactive, nothing may arrive for a long time although the path works, so the watch must
// not judge it. The current direction is unset until a first answer, and such a transceiver does
// not count.
bool GstPeerConnection::carriesMedia() const
{
    std::lock_guard lock(m_mutex);
    for (const auto& t : m_transceivers) {
        const auto current = t->currentDirection();
        using D = TransceiverDirection;
        if (current && *current != D::Inactive && *current != D::Stopped) return true;
    }
    return false;
}

// Once a second, reads the statistics and tells each audio sender that uses RED how its packets
// fare at the receiver. m_feedingAudio keeps it to one chain of timers, however many branches ask
// for it. The chain renews itself only while it finds a RED sender; otherwise it ends, and
// rebuildSendBranch starts it again with the next RED branch.
void GstPeerConnection::feedAudioSenders()
{
    if (m_feedingAudio.exchange(true)) return;
    std::weak_ptr<GstPeerConnection> weak = weak_from_this();
    signalingQueue().postDelayed(std::chrono::seconds(1), [weak] {
        auto pc = weak.lock();
        if (!pc || pc->m_closed) return;
        pc->collectStats([weak](const GstStructure* reply) {
            auto pc = weak.lock();
            if (!pc || pc->m_closed) return;
            // Cleared before the work, so that the call at the end of this function can arm the
            // next round.
            pc->m_feedingAudio = false;
            auto report = GstStatsBuilder(*pc, reply).standard();
            std::vector<std::shared_ptr<GstRtpTransceiver>> transceivers;
            {
                // The list is copied under the lock and walked without it, so other calls on the
                // connection need not wait for the whole round.
                std::lock_guard lock(pc->m_mutex);
                transceivers = pc->m_transceivers;
            }
            bool any = false;
            for (const auto& t : transceivers) {
                std::shared_ptr<AudioSendStream> send;
                {
                    std::lock_guard lock(t->m_mutex);
                    // A sender without RED in its negotiated codec is passed over before any is
                    // set, so it does not keep the timer going either.
                    if (t->m_sendCodec.redPayloadType < 0) continue;
                    send = t->m_audioSend;
                }
                if (!send) continue;
                any = true;
                for (const auto* s : report ? report->ofType("remote-inbound-rtp") : std::vector<const RtcStats*>{}) {
                    // The peer's reports are matched to the sender by ssrc. An ssrc may use all 32
                    // bits, so the comparison is made unsigned.
                    if (static_cast<std::uint32_t>(s->intMember("ssrc")) != t->m_ssrc) continue;
                    // Statistics members are held in a variant. Any arithmetic type becomes a
                    // double; a member that is missing or holds something else, such as text,
                    // reads as 0.
                    auto number = [s](const char* name) {
                        auto it = s->members.find(name);
                        if (it == s->members.end()) return 0.0;
                        return std::visit(
                            [](const auto& v) -> double {
                                if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>)
                                    return static_cast<double>(v);
                                else
                                    return 0.0;
                            },
                            it->second);
                    };
                    // For example, a fractionLost of 0.05 and a roundTripTime of 0.083 seconds are
                    // passed on as 0.05 and 83 milliseconds. The loss is clamped to the range 0 to
                    // 1.
                    const double loss = number("fractionLost"), rtt = number("roundTripTime");
                    send->onNetworkFeedback(static_cast<float>(std::clamp(loss, 0.0, 1.0)),
                                            static_cast<int>(std::lround(rtt * 1000.0)));
                }
            }
            if (any) pc->feedAudioSenders();
        });
    });
}

// A timer of half a second that arms itself again for as long as the agent says Connected or
// Completed. m_watchingSilence stops a second timer from starting when the agent goes from
// Connected to Completed. Once the agent leaves both states the timer ends, and onNotify starts it
// with the next connect.
void GstPeerConnection::watchForSilence()
{
    if (m_watchingSilence) return;
    m_watchingSilence = true;
    std::weak_ptr<GstPeerConnection> weak = weak_from_this();
    signalingQueue().postDelayed(std::chrono::milliseconds(500), [weak] {
        auto pc = weak.lock();
        if (!pc || pc->m_closed) return;
        pc->m_watchingSilence = false;
        const bool agentUp = pc->m_agentIceState == IceConnectionState::Connected ||
                             pc->m_agentIceState == IceConnectionState::Completed;
        if (!agentUp) return;
        // The probe that onDeepElementAddedCb puts on each nicesrc writes this stamp, whatever
        // kind of packet comes in.
        const std::int64_t silentUs = steadyNowUs() - pc->m_lastReceivedUs->load();
        std::optional<IceConnectionState> silence;
        // With media, 4 s without a packet leaves silence empty, 12 s gives Disconnected and 31 s
        // gives Failed. Without media it stays empty however long the silence lasts.
        if (pc->carriesMedia() && silentUs >= kSilentDisconnectedUs)
            silence = silentUs >= kSilentFailedUs ? IceConnectionState::Failed : IceConnectionState::Disconnected;
        // Only a change is reported: through one long silence the observer hears Disconnected
        // once, at about 10 s, and Failed once, at about 30 s, and not again with every tick.
        if (silence != pc->m_silenceState) {
            pc->m_silenceState = silence;
            // When the silence is over the value is empty, and the last state the agent itself
            // gave takes its place again.
            const IceConnectionState ice = silence.value_or(pc->m_agentIceState);
            const PeerConnectionState connection =
                !silence ? pc->m_agentConnectionState
                         : *silence == IceConnectionState::Failed ? PeerConnectionState::Failed
                                                                   : PeerConnectionState::Disconnected;
            ZUV_RTC_LOG(Info, "PeerConnection: " << silentUs / 1000 << " ms without a packet, ICE state "
                                                  << static_cast<int>(ice));
            pc->m_iceConnectionState = ice;
            pc->m_connectionState = connection;
            if (pc->m_observer) {
                pc->m_observer->OnIceConnectionChange(ice);
                if (!silence || connection != pc->m_agentConnectionState)
                    pc->m_observer->OnConnectionChange(connection);
            }
        }
        pc->watchForSilence();
    });
}

// The signal fires for elements at any depth of the pipeline, which is how the nicesrc elements
// deep inside webrtcbin are found; all others are ignored. Each one gets a probe that notes the
// time of every buffer or buffer list, and this is what watchForSilence measures from.
void GstPeerConnection::onDeepElementAddedCb(GstBin*, GstBin*, GstElement* element, gpointer self)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(GST_OBJECT_NAME(factory), "nicesrc") != 0) return;
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (!pad) return;
    using Stamp = std::shared_ptr<std::atomic<std::int64_t>>;
    // The probe owns a shared pointer to the stamp and not to the connection. An ICE thread can
    // then write the time without touching the connection object, and no reference cycle through
    // the pipeline arises. The destroy notify deletes the pointer together with the probe.
    auto* stamp = new Stamp(static_cast<GstPeerConnection*>(self)->m_lastReceivedUs);
    gst_pad_add_probe(
        pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            static_cast<Stamp*>(data)->get()->store(steadyNowUs());
            return GST_PAD_PROBE_OK;
        },
        stamp, [](gpointer data) { delete static_cast<Stamp*>(data); });
    gst_object_unref(pad);
}

// A jitter buffer holds its first packet for its whole length before it passes anything on, so
// every new stream started that much late. It starts on the first packets in order instead; a
// packet that comes late or is lost later is still waited for as long as the buffer is.
void GstPeerConnection::onNewJitterBufferCb(GstElement*, GstElement* jitterBuffer, guint, guint, gpointer)
{
    if (hasProperty(jitterBuffer, "faststart-min-packets"))
        g_object_set(jitterBuffer, "faststart-min-packets", kJitterBufferStartPackets, nullptr);
}

// Gives rtpbin the caps of a payload type we noted as RED, and null for any other. webrtcbin does
// not know these types, because applyDescription takes RED out of what it sees, and without caps a
// jitter buffer has no clock rate for the packets. Payload type 63, once noted, gives caps with
// encoding name RED, payload 63 and clock rate 48000. rtpbin asks from its own threads, hence the
// separate lock.
GstCaps* GstPeerConnection::onRequestPtMapCb(GstElement*, guint, guint pt, gpointer self)
{
    auto* pc = static_cast<GstPeerConnection*>(self);
    std::lock_guard lock(pc->m_redMutex);
    if (std::find(pc->m_redPayloadTypes.begin(), pc->m_redPayloadTypes.end(), static_cast<int>(pt)) ==
        pc->m_redPayloadTypes.end())
        return nullptr;
    std::ostringstream caps;
    caps << "application/x-rtp,media=audio,encoding-name=RED,payload=" << pt << ",clock-rate=48000";
    return gst_caps_from_string(caps.str().c_str());
}

// Called for local and remote descriptions alike, as either side may choose the numbers. The list
// only grows and holds each number once, so a type from an earlier description is still known for
// packets that are on their way. RED for video or at another clock rate is left out.
void GstPeerConnection::noteRedPayloadTypes(const SdpInfo& info)
{
    std::lock_guard lock(m_redMutex);
    for (const auto& media : info.media)
        for (const auto& f : media.formats)
            if (media.kind == MediaKind::Audio && f.name == "RED" && f.clockRate == 48000 &&
                std::find(m_redPayloadTypes.begin(), m_redPayloadTypes.end(), f.payloadType) == m_redPayloadTypes.end())
                m_redPayloadTypes.push_back(f.payloadType);
}

void GstPeerConnection::onDataChannelCb(GstElement*, GstWebRTCDataChannel* channel, gpointer self)
{
    static_cast<GstPeerConnection*>(self)->onDataChannel(channel);
}

// The peer opened this channel. It goes into the list before the observer hears of it, so that
// Close() can detach it. The factory goes along as the owner of the signaling queue, which the
// channel refers to.
void GstPeerConnection::onDataChannel(GstWebRTCDataChannel* gstChannel)
{
    if (m_closed) return;
    auto channel = GstDataChannel::wrap(gstChannel, signalingQueue(), m_factory);
    {
        std::lock_guard lock(m_mutex);
        m_dataChannels.push_back(channel);
    }
    postToObserver([channel](PeerConnectionObserver& o) { o.OnDataChannel(channel); });
}

// Writes the caps for a transceiver we start ourselves: one structure per codec, joined by ';',
// the preferred one first. For video the order is that of the videoCodecs option. Every structure
// repeats the mid extension, the mid and the ssrc. The mid is the index as text, "0" for index 0,
// and must match the m_plannedMid that addTransceiverInternal stores.
GstCaps* GstPeerConnection::codecPreferences(MediaKind kind, int index, std::uint32_t ssrc) const
{
    const std::string mid = std::to_string(index);
    std::ostringstream caps;
    if (kind == MediaKind::Audio) {
        caps << "application/x-rtp,media=audio,encoding-name=OPUS,payload=" << kOpusPayload
             << ",clock-rate=48000,encoding-params=(string)2,minptime=(string)10,useinbandfec=(string)1"
             << ",extmap-" << kMidId << "=" << kMidExtensionUri << ",a-mid=(string)" << mid << ",ssrc=(uint)" << ssrc;
        // Redundant audio after Opus: a peer that does not want it keeps sending Opus.
        if (m_factory->options().redEncoderFactory)
            caps << ";application/x-rtp,media=audio,encoding-name=RED,payload=" << kRedPayload
                 << ",clock-rate=48000,encoding-params=(string)2"
                 << ",extmap-" << kMidId << "=" << kMidExtensionUri << ",a-mid=(string)" << mid << ",ssrc=(uint)" << ssrc;
    } else {
        bool first = true;
        // Adds one video structure with its RTCP feedback (NACK, PLI and FIR). The ';' goes in
        // front of each structure but the first, since the caller does not know which one will be
        // last. An empty profileLevelId leaves that field out.
        auto add = [&](const std::string& name, int payload, const std::string& profileLevelId) {
            if (!first) caps << ";";
            first = false;
            caps << "application/x-rtp,media=video,encoding-name=" << name << ",payload=" << payload
                 << ",clock-rate=90000";
            if (name == "H264") {
                caps << ",packetization-mode=(string)1,level-asymmetry-allowed=(string)1";
                if (!profileLevelId.empty()) caps << ",profile-level-id=(string)" << profileLevelId;
            }
            caps << ",rtcp-fb-nack-pli=(boolean)true,rtcp-fb-ccm-fir=(boolean)true,rtcp-fb-nack=(boolean)true"
                 << ",extmap-" << kMidId << "=" << kMidExtensionUri << ",a-mid=(string)" << mid << ",ssrc=(uint)" << ssrc;
        };
        for (const auto& name : m_factory->options().videoCodecs) {
            if (name == "VP8") add(name, kVp8Payload, {});
            if (name != "H264") continue;
            // Every H.264 profile our encoder factory lists in packetization mode 1, each on a
            // payload type of its own (RFC 6184: the answer keeps the profile it picks).
            std::size_t offered = 0;
            for (const auto& format : m_factory->encoderFactory().supportedFormats()) {
                if (format.name != "H264" || offered == std::size(kH264Payloads)) continue;
                // Both parameters must be there. In H.264 over RTP a missing packetization-mode
                // means mode 0, so such a format is passed over just like one that says "0".
                auto mode = format.parameters.find("packetization-mode");
                auto id = format.parameters.find("profile-level-id");
                if (mode == format.parameters.end() || mode->second != "1" || id == format.parameters.end() ||
                    !capsFieldName(id->second))
                    continue;
                add(name, kH264Payloads[offered++], id->second);
            }
            // H.264 was asked for but the factory lists no usable format: it is still offered
            // once, on payload type 102 and without a profile.
            if (offered == 0) add(name, kH264Payloads[0], {});
        }
    }
    return gst_caps_from_string(caps.str().c_str());
}

// The common path of both AddTransceiver calls, AddTrack and adoptOfferedMedia. Without
// offeredCaps and offeredMid the transceiver is ours: we choose codecs and mid and ask for a
// negotiation. With them it answers an m-line of the remote offer, keeps that mid and asks for
// nothing, as the answer is still to come. m_mutex is held throughout, so two callers cannot
// settle on the same mid.
std::shared_ptr<GstRtpTransceiver> GstPeerConnection::addTransceiverInternal(MediaKind kind,
                                                                           TransceiverDirection direction,
                                                                           std::vector<std::string> streamIds,
                                                                           std::shared_ptr<MediaStreamTrack> track,
                                                                           const std::string& offeredCaps,
                                                                           const std::string& offeredMid)
{
    if (m_closed || kind == MediaKind::Data) return nullptr;
    std::lock_guard lock(m_mutex);
    // Mids are "0", "1", ... in adding order; skip the ones a remote offer took.
    int index = static_cast<int>(m_transceivers.size());
    // Looks at settled and planned mids alike. With transceivers on "0" and "2" the search starts
    // at 2, the size of the list, finds it taken and ends at 3.
    auto used = [this](int candidate) {
        const std::string text = std::to_string(candidate);
        for (const auto& t : m_transceivers)
            if (t->m_mid == text || t->m_plannedMid == text) return true;
        return false;
    };
    while (used(index)) ++index;
    // In webrtcbin a transceiver comes with its request pad, so even a receive-only one gets a
    // sink pad here. It stays unlinked until rebuildSendBranch has something to send.
    GstPad* pad = gst_element_request_pad_simple(m_webrtc, "sink_%u");
    if (!pad) {
        ZUV_RTC_LOG(Error, "AddTransceiver: webrtcbin gave no sink pad");
        return nullptr;
    }
    GstWebRTCRTPTransceiver* gstTrans = nullptr;
    g_object_get(pad, "transceiver", &gstTrans, nullptr);
    if (!gstTrans) {
        gst_element_release_request_pad(m_webrtc, pad);
        gst_object_unref(pad);
        return nullptr;
    }
    auto t = std::make_shared<GstRtpTransceiver>(weak_from_this(), kind, index, gstTrans);
    gst_object_unref(gstTrans);
    std::string withSsrc = offeredCaps;
    if (!withSsrc.empty()) {
        // Every structure names our ssrc, so the answer carries a=ssrc lines too.
        std::string out;
        std::size_t start = 0;
        // Adds the ssrc to each part between semicolons: "A;B" with ssrc 7 becomes
        // "A,ssrc=(uint)7;B,ssrc=(uint)7". The last part has no semicolon after it, which ends the
        // loop.
        while (start <= withSsrc.size()) {
            const auto end = withSsrc.find(';', start);
            out += withSsrc.substr(start, end == std::string::npos ? std::string::npos : end - start) +
                   ",ssrc=(uint)" + std::to_string(t->m_ssrc);
            if (end == std::string::npos) break;
            out += ";";
            start = end + 1;
        }
        withSsrc = out;
    }
    GstCaps* prefs = withSsrc.empty() ? codecPreferences(kind, index, t->m_ssrc) : gst_caps_from_string(withSsrc.c_str());
    if (!prefs) ZUV_RTC_LOG(Warning, "AddTransceiver: codec preferences do not parse; webrtcbin chooses");
    g_object_set(gstTrans, "codec-preferences", prefs, "direction", toGst(direction), nullptr);
    // Retransmission (NACK + RTX) for video: loss then costs a resend, not a key frame.
    if (kind == MediaKind::Video && hasProperty(gstTrans, "do-nack")) g_object_set(gstTrans, "do-nack", TRUE, nullptr);
    if (prefs) gst_caps_unref(prefs);
    setMsid(pad, streamIds);

    t->createViews();
    t->m_sinkPad = pad;
    // m_plannedMid is what we ask for, m_mid is what a description has settled. For a transceiver
    // of our own m_mid stays empty until updateNegotiatedState or updateRemoteTracks reads it from
    // webrtcbin; for an adopted one the offer has already fixed both.
    t->m_plannedMid = offeredMid.empty() ? std::to_string(index) : offeredMid;
    t->m_adopted = !offeredMid.empty();
    if (t->m_adopted) t->m_mid = offeredMid;
    t->m_direction = direction;
    t->m_streamIds = std::move(streamIds);
    t->m_track = std::move(track);
    m_transceivers.push_back(t);
    if (!t->m_adopted) requestNegotiation();
    return t;
}

std::shared_ptr<RtpTransceiver> GstPeerConnection::AddTransceiver(std::shared_ptr<MediaStreamTrack> track,
                                                                  const RtpTransceiverInit& init)
{
    // Only a local track can be sent: a missing track or one received from a peer gives null.
    if (!track || track->remote()) return nullptr;
    auto t = addTransceiverInternal(track->kind(), init.direction, init.streamIds, track);
    if (t && !init.sendEncodings.empty()) {
        RtpParameters p;
        // Only the first encoding is kept, as a transceiver has one send branch and
        // rebuildSendBranch reads its limits from encodings[0].
        p.encodings = {init.sendEncodings.front()};
        t->sender()->setParameters(p);
    }
    return t;
}

std::shared_ptr<RtpTransceiver> GstPeerConnection::AddTransceiver(MediaKind kind, const RtpTransceiverInit& init)
{
    return addTransceiverInternal(kind, init.direction, init.streamIds, nullptr);
}

// Looks for a sender in three steps. A transceiver that already has the track gives its own
// sender, so adding a track twice makes no second m-line. Next comes the first free transceiver of
// the same kind adopted from a remote offer, if the peer wants to receive on its m-line. If there
// is none, a new SendRecv transceiver is made.
std::shared_ptr<RtpSender> GstPeerConnection::AddTrack(std::shared_ptr<MediaStreamTrack> track,
                                                       const std::vector<std::string>& streamIds)
{
    if (!track || track->remote() || m_closed) return nullptr;
    std::shared_ptr<GstRtpTransceiver> reuse;
    {
        std::lock_guard lock(m_mutex);
        // Only an m-line the remote offered to receive on can take our track.
        auto remoteReceives = [this](const std::optional<std::string>& mid) {
            const SdpMediaInfo* media = mid && m_remoteInfo ? m_remoteInfo->findMid(*mid) : nullptr;
            return media && !media->rejected &&
                   (media->direction == TransceiverDirection::SendRecv || media->direction == TransceiverDirection::RecvOnly);
        };
        for (const auto& t : m_transceivers) {
            std::lock_guard tl(t->m_mutex);
            if (t->m_track == track) return t->sender();
            if (!reuse && t->m_adopted && remoteReceives(t->m_mid) && t->m_kind == track->kind() && !t->m_track && !t->m_stopped &&
                (t->m_direction == TransceiverDirection::RecvOnly || t->m_direction == TransceiverDirection::Inactive))
                reuse = t;
        }
    }
    if (!reuse) {
        auto t = addTransceiverInternal(track->kind(), TransceiverDirection::SendRecv, streamIds, track);
        return t ? t->sender() : nullptr;
    }
    // A transceiver the remote offer made: it starts to send (a new sink pad for its m-line).
    {
        std::lock_guard lock(reuse->m_mutex);
        reuse->m_streamIds = streamIds;
        // The search let only RecvOnly and Inactive through: the first goes on receiving and
        // becomes SendRecv, the second becomes SendOnly.
        reuse->m_direction = reuse->m_direction == TransceiverDirection::RecvOnly ? TransceiverDirection::SendRecv
                                                                                  : TransceiverDirection::SendOnly;
        // A sink pad is asked for by name, so that it belongs to the m-line already there: m_mline
        // 2 asks for "sink_2". Any free pad would bring a new transceiver with it.
        if (!reuse->m_sinkPad && reuse->m_mline) {
            const std::string name = "sink_" + std::to_string(*reuse->m_mline);
            reuse->m_sinkPad = gst_element_request_pad_simple(m_webrtc, name.c_str());
        }
        setMsid(reuse->m_sinkPad, streamIds);
        g_object_set(reuse->m_gst, "direction", toGst(reuse->m_direction), nullptr);
    }
    reuse->sender()->setTrack(track);
    return reuse->sender();
}

// Ends the sending but keeps the m-line: SendRecv becomes RecvOnly, so the peer's media still
// arrives, and SendOnly becomes Inactive. A direction that did not send stays as it is. A null
// sender, or one that belongs to no transceiver here, gives false.
bool GstPeerConnection::RemoveTrack(const std::shared_ptr<RtpSender>& sender)
{
    if (!sender) return false;
    std::shared_ptr<GstRtpTransceiver> found;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& t : m_transceivers)
            if (t->sender() == sender) found = t;
    }
    if (!found) return false;
    sender->setTrack(nullptr);
    const auto d = found->direction();
    if (d == TransceiverDirection::SendRecv) found->setDirection(TransceiverDirection::RecvOnly);
    if (d == TransceiverDirection::SendOnly) found->setDirection(TransceiverDirection::Inactive);
    return true;
}

// The id may be that of the track or of one of the streams. The first match that is not stopped is
// taken, so one call ends one transceiver even if a stream id fits several; audio and video of one
// stream take two calls.
bool GstPeerConnection::RemoveTransceiver(const std::string& id)
{
    std::shared_ptr<GstRtpTransceiver> found;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& t : m_transceivers) {
            std::lock_guard tl(t->m_mutex);
            if (t->m_stopped) continue;
            const bool byTrack = t->m_track && t->m_track->id() == id;
            const bool byStream = std::find(t->m_streamIds.begin(), t->m_streamIds.end(), id) != t->m_streamIds.end();
            if (byTrack || byStream) {
                found = t;
                break;
            }
        }
    }
    if (!found) return false;
    // The track comes off before the transceiver stops. Both calls are made with m_mutex and the
    // transceiver's lock released, as the search above is over by then.
    found->sender()->setTrack(nullptr);
    found->stop();
    return true;
}

// Carries a changed direction into webrtcbin and asks for a negotiation, since the peer learns of
// it only through the next offer. A stopped transceiver is set to Inactive whatever its own
// direction says. m_currentDirection is left alone: it changes with the answer.
void GstPeerConnection::onTransceiverDirectionChanged(const std::shared_ptr<GstRtpTransceiver>& t)
{
    std::lock_guard lock(t->m_mutex);
    g_object_set(t->m_gst, "direction", toGst(t->m_stopped ? TransceiverDirection::Inactive : t->m_direction), nullptr);
    requestNegotiation();
}

// Returns a copy, so the caller can walk it while transceivers are being added. GetSenders and
// GetReceivers do the same and keep the order of adding.
std::vector<std::shared_ptr<RtpTransceiver>> GstPeerConnection::GetTransceivers() const
{
    std::lock_guard lock(m_mutex);
    return {m_transceivers.begin(), m_transceivers.end()};
}

std::vector<std::shared_ptr<RtpSender>> GstPeerConnection::GetSenders() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<RtpSender>> out;
    for (const auto& t : m_transceivers) out.push_back(t->sender());
    return out;
}

std::vector<std::shared_ptr<RtpReceiver>> GstPeerConnection::GetReceivers() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<RtpReceiver>> out;
    for (const auto& t : m_transceivers) out.push_back(t->receiver());
    return out;
}

// Matches by address. A transceiver that webrtcbin holds but we did not make gives null, and the
// caller has to handle that.
std::shared_ptr<GstRtpTransceiver> GstPeerConnection::findTransceiver(GstWebRTCRTPTransceiver* gst) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& t : m_transceivers)
        if (t->m_gst == gst) return t;
    return nullptr;
}

// Asks webrtcbin for an offer or an answer and reports the text on the signaling queue. Nothing is
// applied here: the description takes effect only when the caller passes it to
// SetLocalDescription.
void GstPeerConnection::createDescription(bool offer, std::shared_ptr<CreateSessionDescriptionObserver> observer)
{
    if (m_closed) return;
    auto promise = makePromise(shared_from_this(), signalingQueue(), [offer, observer](GstPeerConnection& pc,
                                                                                      const GstStructure* reply) {
        const char* field = offer ? "offer" : "answer";
        GstWebRTCSessionDescription* description = nullptr;
        // The getter copies the description out of the reply, so it is ours and is freed below. A
        // reply without the field leaves the pointer null, and errorText then gives the reason.
        if (reply && gst_structure_has_field(reply, field))
            gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
        if (!description) {
            std::string why = errorText(reply);
            if (observer)
                observer->OnFailure(RtcError::make(RtcError::Type::InternalError,
                                                   std::string("create ") + field + " failed: " + why));
            return;
        }
        gchar* text = gst_sdp_message_as_text(description->sdp);
        // GStreamer answers RED only as its own forward error correction: we keep the
        // offer's RED ourselves when we take it.
        std::optional<SdpInfo> answered;
        if (!offer && pc.m_factory->options().redEncoderFactory) {
            std::lock_guard lock(pc.m_mutex);
            answered = pc.m_remoteInfo;
        }
        SessionDescription out{offer ? SdpType::Offer : SdpType::Answer,
                               withRedFormatParameters(text ? text : "", answered ? &*answered : nullptr)};
        g_free(text);
        gst_webrtc_session_description_free(description);
        if (observer) observer->OnSuccess(out);
    });
    g_signal_emit_by_name(m_webrtc, offer ? "create-offer" : "create-answer", nullptr, promise);
    gst_promise_unref(promise);
}

void GstPeerConnection::CreateOffer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                                    const OfferAnswerOptions&)
{
    createDescription(true, std::move(observer));
}

void GstPeerConnection::CreateAnswer(std::shared_ptr<CreateSessionDescriptionObserver> observer,
                                     const OfferAnswerOptions&)
{
    createDescription(false, std::move(observer));
}

// Reads the text twice: our parser collects mids, directions, ssrcs and RED, while GStreamer gets
// a message with RED taken out. What is stored on success is the caller's text with RED still in
// it. If webrtcbin refuses the description, the stored one stays as it was.
void GstPeerConnection::applyDescription(bool local, const SessionDescription& description,
                                         std::function<void(RtcError)> done)
{
    // Posts the failure instead of calling back directly, so done runs on the signaling queue in
    // each case and not inside the caller's own call.
    auto fail = [this, done](const std::string& why) {
        signalingQueue().post([done, why]() { done(RtcError::make(RtcError::Type::InvalidParameter, why)); });
    };
    if (m_closed) return fail("connection is closed");
    if (description.type == SdpType::Rollback) return fail("rollback is not supported");
    auto info = parseSdp(description.sdp);
    if (!info) return fail("the description is not SDP");
    GstSDPMessage* message = nullptr;
    // RED is ours to code and unpack: GStreamer does not see it (a payload type map for it
    // comes from onRequestPtMap).
    if (gst_sdp_message_new_from_text(withoutRed(description.sdp).c_str(), &message) != GST_SDP_OK || !message)
        return fail("the description is not SDP");
    GstWebRTCSDPType type = GST_WEBRTC_SDP_TYPE_OFFER;
    if (description.type == SdpType::Answer) type = GST_WEBRTC_SDP_TYPE_ANSWER;
    if (description.type == SdpType::PrAnswer) type = GST_WEBRTC_SDP_TYPE_PRANSWER;
    // The new description takes over the parsed message, so freeing the description at the end
    // frees both.
    GstWebRTCSessionDescription* gstDescription = gst_webrtc_session_description_new(type, message);
    const SdpType sdpType = description.type;
    auto promise = makePromise(shared_from_this(), signalingQueue(),
                               [local, description, info = *info, sdpType, done](GstPeerConnection& pc,
                                                                               const GstStructure* reply) {
                                   const std::string error = errorText(reply);
                                   // A null reply counts as applied, since webrtcbin may answer a
                                   // good description with no structure at all. An interrupted
                                   // promise does not slip through here, as promiseChanged gives
                                   // it a structure with an error.
                                   if (!error.empty() && reply) {
                                       done(RtcError::make(RtcError::Type::InvalidParameter, error));
                                       return;
                                   }
                                   {
                                       // The order matters. The description is stored first,
                                       // because afterDescriptionApplied reads it back from the
                                       // members. done comes last, so a caller that creates an
                                       // answer from it, or adds a track, finds the transceivers
                                       // of the offer in place.
                                       std::lock_guard lock(pc.m_mutex);
                                       if (local) {
                                           pc.m_localDescription = description;
                                           pc.m_localInfo = info;
                                       } else {
                                           pc.m_remoteDescription = description;
                                           pc.m_remoteInfo = info;
                                       }
                                   }
                                   pc.noteRedPayloadTypes(info);
                                   pc.afterDescriptionApplied(!local, sdpType);
                                   done(RtcError::OK());
                               });
    g_signal_emit_by_name(m_webrtc, local ? "set-local-description" : "set-remote-description", gstDescription,
                          promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(gstDescription);
}

void GstPeerConnection::SetLocalDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                                            const SessionDescription& description)
{
    applyDescription(true, description, [observer](RtcError error) {
        if (!observer) return;
        if (error.ok())
            observer->OnSuccess();
        else
            observer->OnFailure(error);
    });
}

void GstPeerConnection::SetRemoteDescription(std::shared_ptr<SetRemoteDescriptionObserver> observer,
                                             const SessionDescription& description)
{
    applyDescription(false, description, [observer](RtcError error) {
        if (observer) observer->OnSetRemoteDescriptionComplete(error);
    });
}

// Follows up by case. After our own offer, pads with an unknown ssrc are parked. A remote offer
// gets its transceivers. An answer from either side settles directions and send branches. Each
// remote description then updates the remote tracks, and only after that are parked pads linked,
// as they are matched by the ssrcs that updateRemoteTracks has just stored.
void GstPeerConnection::afterDescriptionApplied(bool remote, SdpType type)
{
    if (!remote && type == SdpType::Offer) {
        std::lock_guard lock(m_parkMutex);
        m_awaitingAnswer = true;
    }
    if (remote && type == SdpType::Offer) adoptOfferedMedia();
    if (type == SdpType::Answer) updateNegotiatedState();
    if (remote) {
        std::optional<SdpInfo> info;
        {
            std::lock_guard lock(m_mutex);
            info = m_remoteInfo;
        }
        if (info) updateRemoteTracks(*info);
        if (type == SdpType::Answer || type == SdpType::PrAnswer) linkParkedPads();
    }
}

void GstPeerConnection::adoptOfferedMedia()
{
    // webrtcbin makes its own receive-only transceivers for unmatched m-lines only while
    // answering; we make them now, with codec preferences limited to what we decode, so
    // they exist (and can take a track) before the answer.
    std::optional<SdpInfo> offer;
    {
        std::lock_guard lock(m_mutex);
        offer = m_remoteInfo;
    }
    if (!offer) return;
    for (const auto& media : offer->media) {
        if (media.kind == MediaKind::Data || media.rejected) continue;
        bool known = false;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& t : m_transceivers) {
                // Asks webrtcbin for the mid as well as our own record, since either may be set
                // before the other.
                gchar* mid = nullptr;
                g_object_get(t->m_gst, "mid", &mid, nullptr);
                if (mid && media.mid == mid) known = true;
                if (t->m_mid && *t->m_mid == media.mid) known = true;
                g_free(mid);
            }
        }
        ZUV_RTC_LOG(Verbose, "offered mid " << media.mid << " known " << known << " formats " << media.formats.size());
        if (known) continue;
        std::ostringstream caps;
        bool first = true;
        for (const auto& f : media.formats) {
            const bool red = media.kind == MediaKind::Audio && f.name == "RED" && f.clockRate == 48000 &&
                             m_factory->options().redEncoderFactory;
            // The formats we can receive; the rest of the m-line is ignored. RED counts only with
            // a RED encoder factory set.
            const bool ours = (media.kind == MediaKind::Audio && f.name == "OPUS") || red ||
                              (media.kind == MediaKind::Video && (f.name == "VP8" || f.name == "H264"));
            if (!ours) continue;
            // Only packetization mode 1 is taken. A format that does not name a mode means mode 0
            // and is left out too.
            if (f.name == "H264" && (f.fmtp.count("packetization-mode") == 0 || f.fmtp.at("packetization-mode") != "1"))
                continue;
            if (!first) caps << ";";
            first = false;
            caps << "application/x-rtp,media=" << mediaName(media.kind) << ",encoding-name=" << f.name
                 << ",payload=" << f.payloadType << ",clock-rate=" << f.clockRate;
            if (f.channels > 0) caps << ",encoding-params=(string)" << f.channels;
            // A parameter minptime=10 becomes minptime=(string)"10" in the caps. A name that is
            // not a plain token is dropped, while its value could be anything.
            for (const auto& [k, v] : f.fmtp)
                if (capsFieldName(k)) caps << "," << k << "=(string)" << capsStringValue(v);
            if (f.nackPli) caps << ",rtcp-fb-nack-pli=(boolean)true";
            // Of the header extensions only the mid is carried over, under the number the offer
            // gave it, as both sides must use the same one.
            for (const auto& [uri, id] : media.extensions)
                if (uri == kMidExtensionUri) caps << ",extmap-" << id << "=(string)" << uri;
        }
        // None of the formats was ours, so the caps are empty and no transceiver is made for this
        // m-line.
        if (first) continue;
        ZUV_RTC_LOG(Verbose, "adopt mid " << media.mid << " caps " << caps.str());
        // Starts as receive only. AddTrack may turn it to SendRecv before the answer is made, and
        // recognises it by m_adopted.
        auto t = addTransceiverInternal(media.kind, TransceiverDirection::RecvOnly, {}, nullptr, caps.str(), media.mid);
        if (!t) ZUV_RTC_LOG(Warning, "SetRemoteDescription: no transceiver for mid " << media.mid);
    }
}

// Runs after an answer from either side and sets each transceiver's mid, m-line, current direction
// and send branch. An answer tells directions as its writer sees them: our own is taken as it
// stands, the peer's is reversed. If we offered and the peer answers recvonly, our direction is
// SendOnly and a send branch is built.
void GstPeerConnection::updateNegotiatedState()
{
    std::vector<std::shared_ptr<GstRtpTransceiver>> transceivers;
    std::optional<SdpInfo> answer;
    bool weOffered = false;
    {
        std::lock_guard lock(m_mutex);
        transceivers = m_transceivers;
        // The last two descriptions tell the roles apart: a remote answer with our own offer means
        // that we offered. Otherwise the answer is ours, and m_localInfo holds it.
        weOffered = m_remoteDescription && m_remoteDescription->type == SdpType::Answer &&
                    (!m_localDescription || m_localDescription->type == SdpType::Offer);
        answer = weOffered ? m_remoteInfo : m_localInfo;
    }
    if (!answer) return;
    for (const auto& t : transceivers) {
        gchar* mid = nullptr;
        // A value that no real m-line has, so that m_mline is left as it was if webrtcbin reports
        // none.
        guint mline = G_MAXUINT;
        g_object_get(t->m_gst, "mid", &mid, "mlineindex", &mline, nullptr);
        NegotiatedCodec codec;
        bool sends = false;
        {
            std::lock_guard lock(t->m_mutex);
            if (mid) t->m_mid = mid;
            if (mline != G_MAXUINT) t->m_mline = static_cast<int>(mline);
            const SdpMediaInfo* media = t->m_mid ? answer->findMid(*t->m_mid) : nullptr;
            if (!media) {
                g_free(mid);
                continue;
            }
            const TransceiverDirection ours = weOffered ? reversed(media->direction) : media->direction;
            // A rejected m-line carries nothing, whatever direction its text still names.
            t->m_currentDirection = media->rejected ? TransceiverDirection::Inactive : ours;
            codec = negotiatedCodec(*media);
            codec.kind = t->m_kind;
            sends = !media->rejected && (ours == TransceiverDirection::SendRecv || ours == TransceiverDirection::SendOnly);
        }
        g_free(mid);
        // The lock is released before this call, as rebuildSendBranch takes it itself. A
        // transceiver that does not send, has no usable codec or no sink pad keeps what it has.
        if (sends && codec.valid() && t->m_sinkPad) rebuildSendBranch(t, codec);
        std::lock_guard lock(t->m_mutex);
        t->applySending();
    }
}

// The caller must hold t->m_mutex. The encoded frames are added to m_framesEncodedBefore first, as
// the count goes away with the stream. Then the send streams are let go, because they push into
// the appsrc, and only then are the elements taken out. A transceiver without a branch gives no
// end, and the next payloader then starts at a point of its own choice.
std::optional<SendBranchEnd> GstPeerConnection::removeSendBranch(const std::shared_ptr<GstRtpTransceiver>& t)
{
    if (!t->m_appsrc) return std::nullopt;
    if (t->m_videoSend) t->m_framesEncodedBefore += t->m_videoSend->counters().framesEncoded;
    if (t->m_audioSend) t->m_framesEncodedBefore += t->m_audioSend->counters().framesEncoded;
    t->m_audioSend.reset();
    t->m_videoSend.reset();
    const SendBranchEnd end = takeOutSendBranch(m_pipeline, t->m_appsrc, t->m_payloader, t->m_capsfilter, t->m_sinkPad);
    t->m_appsrc = t->m_payloader = t->m_capsfilter = nullptr;
    return end;
}

// Builds the chain appsrc, payloader, capsfilter and links it to the transceiver's sink pad on
// webrtcbin; a send stream then encodes the track and pushes into the appsrc. If a renegotiation
// ends in the same format, the running branch stays untouched and sending goes on without a break.
void GstPeerConnection::rebuildSendBranch(const std::shared_ptr<GstRtpTransceiver>& t, const NegotiatedCodec& codec)
{
    std::lock_guard lock(t->m_mutex);
    if (t->m_appsrc && t->m_sendCodec.sameFormat(codec)) return;
    // The new branch sends on the same ssrc: its packets go on where the old ones stopped, or
    // the SRTP sender takes them for replays and the whole transport stops; its timestamps
    // run on too, as one ssrc's clock should.
    const std::optional<SendBranchEnd> previous = removeSendBranch(t);

    const char* payloaderName = codec.name == "OPUS" ? "rtpopuspay" : codec.name == "VP8" ? "rtpvp8pay" : "rtph264pay";
    GstElement* appsrc = gst_element_factory_make("appsrc", nullptr);
    GstElement* pay = gst_element_factory_make(payloaderName, nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (!appsrc || !pay || !filter) {
        ZUV_RTC_LOG(Error, "send branch: element missing for " << codec.name);
        for (GstElement* e : {appsrc, pay, filter})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return;
    }
    std::string srcCaps;
    if (codec.name == "OPUS")
        srcCaps = "audio/x-opus,channel-mapping-family=(int)0,channels=(int)1,rate=(int)48000";
    else if (codec.name == "VP8")
        srcCaps = "video/x-vp8";
    else {
        srcCaps = "video/x-h264,stream-format=(string)byte-stream,alignment=(string)au";
        // The profile and level are named only if the id can be translated. Otherwise the caps
        // leave them open.
        auto id = codec.fmtp.find("profile-level-id");
        if (id != codec.fmtp.end())
            if (auto named = h264CapsProfileLevel(id->second))
                srcCaps += ",profile=(string)" + named->first + ",level=(string)" + named->second;
    }
    GstCaps* caps = gst_caps_from_string(srcCaps.c_str());
    // Buffers bring their own timestamps, hence the time format and no stamping by the appsrc.
    // block is off, so a queue that has reached 4 MiB does not hold up the thread that pushes
    // encoded frames.
    g_object_set(appsrc, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE,
                 "max-bytes", static_cast<guint64>(4 * 1024 * 1024), "block", FALSE, nullptr);
    gst_caps_unref(caps);
    // The ssrc must be the one written into the codec preferences, as the description announces it
    // to the peer. Packets of 1200 bytes leave room for the SRTP, UDP and IP parts below the usual
    // 1500 byte limit.
    g_object_set(pay, "pt", static_cast<guint>(codec.payloadType), "ssrc", t->m_ssrc, "mtu", 1200u, nullptr);
    if (previous) continueSendBranch(pay, *previous, static_cast<std::uint32_t>(codec.clockRate ? codec.clockRate : 90000));
    // The mid extension is put in by hand further down, under its negotiated number, so the
    // payloader must not add extensions on its own.
    if (hasProperty(pay, "auto-header-extension")) g_object_set(pay, "auto-header-extension", FALSE, nullptr);
    // Mode 2 writes 15-bit picture ids.
    if (codec.name == "VP8") g_object_set(pay, "picture-id-mode", 2, nullptr);
    // An interval of -1 sends the SPS and PPS along with every IDR frame, so a receiver that
    // missed them can start at the next key frame. Aggregate mode 0 puts no NAL units together in
    // one packet.
    if (codec.name == "H264") g_object_set(pay, "config-interval", -1, "aggregate-mode", 0, nullptr);

    std::ostringstream rtpCaps;
    rtpCaps << "application/x-rtp,media=" << mediaName(t->m_kind) << ",encoding-name=" << codec.name
            << ",payload=" << codec.payloadType << ",clock-rate=" << (codec.clockRate ? codec.clockRate : 90000);
    // With bundling all media share one transport; the mid in the packets tells the receiver which
    // m-line they belong to, even if it does not know the ssrc yet. It is left out when the answer
    // did not accept the extension.
    if (t->m_mid && codec.midExtensionId > 0) {
        GstRTPHeaderExtension* ext = gst_rtp_header_extension_create_from_uri(kMidExtensionUri);
        if (ext) {
            gst_rtp_header_extension_set_id(ext, static_cast<guint>(codec.midExtensionId));
            g_object_set(ext, "mid", t->m_mid->c_str(), nullptr);
            g_signal_emit_by_name(pay, "add-extension", ext);
            gst_object_unref(ext);
        }
    }
    GstCaps* filterCaps = gst_caps_from_string(rtpCaps.str().c_str());
    g_object_set(filter, "caps", filterCaps, nullptr);
    gst_caps_unref(filterCaps);

    gst_bin_add_many(GST_BIN(m_pipeline), appsrc, pay, filter, nullptr);
    if (!gst_element_link_many(appsrc, pay, filter, nullptr)) {
        ZUV_RTC_LOG(Error, "send branch: cannot link the " << codec.name << " payloader");
    }
    GstPad* src = gst_element_get_static_pad(filter, "src");
    const GstPadLinkReturn linked = gst_pad_link(src, t->m_sinkPad);
    gst_object_unref(src);
    if (linked != GST_PAD_LINK_OK) ZUV_RTC_LOG(Error, "send branch: cannot link to webrtcbin: " << linked);
    // Downstream elements first: the appsrc starts last, when the payloader and the filter are
    // ready for its data.
    gst_element_sync_state_with_parent(filter);
    gst_element_sync_state_with_parent(pay);
    gst_element_sync_state_with_parent(appsrc);

    t->m_appsrc = appsrc;
    t->m_payloader = pay;
    t->m_capsfilter = filter;
    t->m_sendCodec = codec;
    if (t->m_kind == MediaKind::Audio) {
        // With RED kept, the payloader stamps RED and the few packets sent bare get Opus back.
        std::shared_ptr<PayloadTypeNotes> notes;
        const auto& redFactory = m_factory->options().redEncoderFactory;
        // The notes are put on the payloader before the stream exists, so even its first packet
        // gets the right payload type. The loss feedback is started by a job, because this
        // function still holds the transceiver's lock.
        if (codec.redPayloadType >= 0 && redFactory) {
            notes = std::make_shared<PayloadTypeNotes>();
            PayloadTypeNotes::install(pay, notes);
            signalingQueue().post([weak = weak_from_this()] {
                if (auto pc = weak.lock()) pc->feedAudioSenders();
            });
        }
        t->m_audioSend = std::make_shared<AudioSendStream>(appsrc, m_factory->options().opusBitrateBps,
                                                           codec.payloadType, codec.redPayloadType, redFactory,
                                                           std::move(notes));
        // A transceiver without a track still gets its branch: the cast of a null track is null,
        // and the stream then has no source. The same goes for video below.
        t->m_audioSend->setTrack(std::dynamic_pointer_cast<AudioTrack>(t->m_track));
        t->m_audioSend->setMaxBitrate(t->m_parameters.encodings[0].maxBitrateBps);
    } else {
        const std::string name = codec.name == "VP8" ? "VP8" : "H264";
        auto encoder = m_factory->encoderFactory().createVideoEncoder({name, codec.fmtp});
        t->m_videoSend = std::make_shared<VideoSendStream>(appsrc, std::move(encoder), codec,
                                                           m_factory->options().videoStartBitrateBps);
        t->m_videoSend->setTrack(std::dynamic_pointer_cast<VideoTrack>(t->m_track));
        t->m_videoSend->setMaxBitrate(t->m_parameters.encodings[0].maxBitrateBps);
        t->m_videoSend->setMaxFramerate(t->m_parameters.encodings[0].maxFramerate);
        // A PLI or FIR from the receiver reaches us as an upstream force-key-unit event.
        GstPad* appsrcPad = gst_element_get_static_pad(appsrc, "src");
        // The probe lives as long as the pad. With a weak pointer it does not keep the stream
        // alive after removeSendBranch has let it go, and a late key frame request then does
        // nothing.
        auto* weak = new std::weak_ptr<VideoSendStream>(t->m_videoSend);
        gst_pad_add_probe(
            appsrcPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
                GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
                if (event && gst_video_event_is_force_key_unit(event)) {
                    if (auto stream = static_cast<std::weak_ptr<VideoSendStream>*>(data)->lock())
                        stream->requestKeyFrame();
                }
                return GST_PAD_PROBE_OK;
            },
            weak, [](gpointer data) { delete static_cast<std::weak_ptr<VideoSendStream>*>(data); });
        gst_object_unref(appsrcPad);
    }
    ZUV_RTC_LOG(Info, "send branch: mid " << (t->m_mid ? *t->m_mid : "?") << " " << codec.name << " pt "
                                         << codec.payloadType);
}

// Brings the remote tracks in line with what the remote description says it sends. m_remoteSending
// remembers the last state, so a renegotiation that changes nothing announces nothing. It runs on
// the signaling queue and calls the observer directly, with the transceiver's lock released first,
// as the observer may well call back into the connection.
void GstPeerConnection::updateRemoteTracks(const SdpInfo& remote)
{
    std::vector<std::shared_ptr<GstRtpTransceiver>> transceivers;
    {
        std::lock_guard lock(m_mutex);
        transceivers = m_transceivers;
    }
    // A new stream is announced once every track the description gives it is in it;
    // its first track's mid names it.
    std::vector<std::pair<std::shared_ptr<MediaStream>, std::string>> addedStreams;
    for (const auto& t : transceivers) {
        std::unique_lock lock(t->m_mutex);
        gchar* midText = nullptr;
        g_object_get(t->m_gst, "mid", &midText, nullptr);
        if (midText) t->m_mid = midText;
        g_free(midText);
        if (!t->m_mid) continue;
        const SdpMediaInfo* media = remote.findMid(*t->m_mid);
        if (!media) continue;
        const bool remoteSends = !media->rejected && !t->m_stopped &&
                                 (media->direction == TransceiverDirection::SendRecv ||
                                  media->direction == TransceiverDirection::SendOnly);
        // m_remoteSsrc keeps its last value if the description names none. m_remoteSsrcs is
        // replaced each time and emptied for a rejected m-line, because transceiverForRemoteSsrc
        // finds owners by it.
        if (!media->ssrcs.empty()) t->m_remoteSsrc = media->ssrcs.front();
        t->m_remoteSsrcs = media->rejected ? std::vector<std::uint32_t>{} : media->ssrcs;
        const std::string mid = *t->m_mid;
        if (remoteSends && !t->m_remoteSending) {
            t->m_remoteSending = true;
            // The track takes the id from the description before the observer sees it. With no id
            // there it keeps the one it has.
            if (!media->trackId.empty()) {
                if (t->m_remoteAudio) t->m_remoteAudio->setId(media->trackId);
                if (t->m_remoteVideo) t->m_remoteVideo->setId(media->trackId);
            }
            if (t->m_remoteAudio) t->m_remoteAudio->setState(TrackState::Live);
            if (t->m_remoteVideo) t->m_remoteVideo->setState(TrackState::Live);
            // No stream id, or the "-" that stands for no stream in an msid, puts the track into a
            // shared stream called "default".
            const std::string streamId = media->streamId.empty() || media->streamId == "-" ? "default" : media->streamId;
            t->m_remoteStreamIds = {streamId};
            std::shared_ptr<MediaStream> stream;
            bool newStream = false;
            {
                std::lock_guard pcLock(m_mutex);
                // Tracks that name the same stream id share one MediaStream. If audio and video
                // both say "cam", the audio makes the stream and the video finds it: OnTrack comes
                // twice, OnAddStream once, after both.
                auto& slot = m_remoteStreams[streamId];
                if (!slot) {
                    slot = MediaStream::create(streamId);
                    newStream = true;
                }
                stream = slot;
            }
            if (t->m_remoteAudio) stream->addTrack(t->m_remoteAudio);
            if (t->m_remoteVideo) stream->addTrack(t->m_remoteVideo);
            t->m_remoteStreams = {stream};
            lock.unlock();
            if (!m_closed && m_observer) {
                m_observer->OnTrack(t);
                m_observer->OnAddTrack(t->receiver(), {stream});
            }
            if (newStream) addedStreams.emplace_back(stream, mid);
        } else if (!remoteSends && t->m_remoteSending) {
            t->m_remoteSending = false;
            auto streams = t->m_remoteStreams;
            t->m_remoteStreams.clear();
            auto track = t->remoteTrack();
            lock.unlock();
            std::vector<std::shared_ptr<MediaStream>> emptied;
            for (const auto& s : streams) {
                s->removeTrack(track);
                // A stream lasts until its last track is gone. It is then taken out of the map, so
                // a later track with the same id makes a new stream and is announced through
                // OnAddStream again.
                if (s->audioTracks().empty() && s->videoTracks().empty()) {
                    std::lock_guard pcLock(m_mutex);
                    m_remoteStreams.erase(s->id());
                    emptied.push_back(s);
                }
            }
            if (!m_closed && m_observer) {
                m_observer->OnRemoveTrack(t->receiver());
                for (const auto& s : emptied) m_observer->OnRemoveStream(s);
            }
        }
    }
    if (m_closed || !m_observer) return;
    for (const auto& [stream, mid] : addedStreams) m_observer->OnAddStream(stream, mid);
}

void GstPeerConnection::onPadAddedCb(GstElement*, GstPad* pad, gpointer self)
{
    static_cast<GstPeerConnection*>(self)->onPadAdded(pad);
}

// Called on one of webrtcbin's threads when the media of a new sender arrives. Reads encoding,
// payload type and ssrc from the pad's caps, finds the transceiver, and then either links a
// receive branch or parks the pad until the answer is there.
void GstPeerConnection::onPadAdded(GstPad* pad)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || m_closed) return;
    // Without current caps the pad is asked what it could carry. A field that is missing leaves
    // its default: no encoding, payload type -1 or ssrc 0, and 0 is treated as unknown below.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    std::string encoding;
    if (caps && gst_caps_get_size(caps) > 0) {
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        if (const gchar* e = gst_structure_get_string(s, "encoding-name")) encoding = e;
    }
    int payloadType = -1;
    if (caps && gst_caps_get_size(caps) > 0)
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "payload", &payloadType);
    guint ssrc = 0;
    if (caps && gst_caps_get_size(caps) > 0) gst_structure_get_uint(gst_caps_get_structure(caps, 0), "ssrc", &ssrc);
    if (caps) gst_caps_unref(caps);
    GstWebRTCRTPTransceiver* gst = nullptr;
    if (hasProperty(pad, "transceiver")) g_object_get(pad, "transceiver", &gst, nullptr);
    auto t = gst ? findTransceiver(gst) : nullptr;
    if (gst) gst_object_unref(gst);
    {
        // A sender's first packets can come before the answer that names its ssrc (a stream
        // added to a running session): webrtcbin then hands them to some other transceiver's
        // pad, and the stream's own track would never see a picture. Such a pad waits,
        // dropping what comes, until the answer says whose it is.
        std::lock_guard lock(m_parkMutex);
        // Checked under the same lock under which linkParkedPads clears the flag and takes the
        // list. A pad is thus either in the list it takes, or finds the flag cleared and is linked
        // right away.
        if (m_awaitingAnswer && ssrc && !transceiverForRemoteSsrc(ssrc)) {
            // The reference keeps the pad valid while it waits; linkParkedPads or Close() gives it
            // back.
            gst_object_ref(pad);
            const gulong probe = gst_pad_add_probe(
                pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_DROP; }, nullptr, nullptr);
            m_parkedPads.push_back({pad, probe, ssrc, t, encoding, payloadType});
            ZUV_RTC_LOG(Info, "pad-added: ssrc " << ssrc << " waits for the answer");
            return;
        }
    }
    // An owner named by the remote description outranks the transceiver webrtcbin chose for the
    // pad. With no owner the choice stands.
    if (auto owner = ssrc ? transceiverForRemoteSsrc(ssrc) : nullptr) t = owner;
    linkReceiveBranch(pad, t, encoding, payloadType);
}

// Null for an ssrc that the last remote description does not name, or names only in a rejected
// m-line. The list is copied first, so m_mutex is free while the transceivers are searched.
std::shared_ptr<GstRtpTransceiver> GstPeerConnection::transceiverForRemoteSsrc(std::uint32_t ssrc) const
{
    std::vector<std::shared_ptr<GstRtpTransceiver>> transceivers;
    {
        std::lock_guard lock(m_mutex);
        transceivers = m_transceivers;
    }
    for (const auto& t : transceivers) {
        std::lock_guard lock(t->m_mutex);
        if (std::find(t->m_remoteSsrcs.begin(), t->m_remoteSsrcs.end(), ssrc) != t->m_remoteSsrcs.end()) return t;
    }
    return nullptr;
}

// Links the pads that onPadAdded held back, now that the answer has named their ssrcs. The list is
// swapped out under the lock and worked through without it, so pads arriving meanwhile do not wait
// for the linking.
void GstPeerConnection::linkParkedPads()
{
    std::vector<ParkedPad> parked;
    {
        std::lock_guard lock(m_parkMutex);
        m_awaitingAnswer = false;
        parked.swap(m_parkedPads);
    }
    for (auto& p : parked) {
        // The answer names the owner; a pad it does not name stays where webrtcbin put it.
        auto owner = transceiverForRemoteSsrc(p.ssrc);
        ZUV_RTC_LOG(Info, "pad-added: ssrc " << p.ssrc << (owner ? " found its transceiver" : " is not in the answer"));
        // The branch is linked before the dropping probe comes off, so the first packet let
        // through finds somewhere to go. On a closed connection the pad is only given back.
        if (!m_closed) linkReceiveBranch(p.pad, owner ? owner : p.transceiver, p.encoding, p.payloadType);
        gst_pad_remove_probe(p.pad, p.probe);
        gst_object_unref(p.pad);
    }
}

namespace {

// A sink that takes whatever reaches it and does nothing with it.
GstElement* addDiscardingSink(GstElement* pipeline, GstPad* pad)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink) return nullptr;
    // With async off the new sink does not hold the running pipeline back until a first buffer
    // comes. With sync off it does not wait for the clock. Without the last sample it keeps no
    // buffer alive.
    g_object_set(sink, "async", FALSE, "sync", FALSE, nullptr);
    if (hasProperty(sink, "enable-last-sample")) g_object_set(sink, "enable-last-sample", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    return sink;
}

}  // namespace

// Makes the receiving end of a pad in one of two forms. Audio is taken as whole RTP packets from a
// probe on the pad itself; video runs through a depayloader into an appsink. Both hand their
// buffers to a ReceiveStream that the callback owns by shared pointer, so the stream lives at
// least as long as packets can reach it.
void GstPeerConnection::linkReceiveBranch(GstPad* pad, std::shared_ptr<GstRtpTransceiver> t, const std::string& encoding,
                                          int payloadType)
{
    // Audio comes as RTP: the receive stream unpacks RED and conceals lost packets itself.
    const bool audioRtp = t && t->m_kind == MediaKind::Audio && (encoding == "OPUS" || encoding == "RED");
    const char* depayName = encoding == "VP8" ? "rtpvp8depay" : encoding == "H264" ? "rtph264depay" : nullptr;
    if (!t || (!audioRtp && !depayName)) {
        ZUV_RTC_LOG(Warning, "pad-added: no receiver for " << (encoding.empty() ? "unknown" : encoding));
        // The pad still gets a sink: pushing into an unlinked pad returns an error to the elements
        // that feed it.
        addDiscardingSink(m_pipeline, pad);
        return;
    }
    std::shared_ptr<ReceiveStream> stream;
    const MediaKind kind = t->m_kind;
    // RED is recorded as OPUS, since Opus is what it carries.
    auto adopt = [&](const std::shared_ptr<ReceiveStream>& s) {
        std::lock_guard lock(t->m_mutex);
        t->m_receiveStream = s;
        t->m_receiveCodec = audioRtp ? "OPUS" : encoding;
    };
    if (audioRtp) {
        // A second payload type of the same sender (RED and bare Opus) shares its stream.
        std::shared_ptr<AudioReceiveStream> audio;
        {
            std::lock_guard lock(t->m_mutex);
            audio = std::dynamic_pointer_cast<AudioReceiveStream>(t->m_receiveStream);
        }
        if (!audio) audio = std::make_shared<AudioReceiveStream>(t->m_remoteAudio, m_factory->options().audioReceiveDrop);
        // A pad without a payload type in its caps (-1) is linked all the same, but there is no
        // number to register.
        if (payloadType >= 0) audio->addPayloadType(payloadType, encoding == "RED");
        stream = audio;
        adopt(stream);
        // Each packet goes to its stream straight from the jitter buffer's thread, on the pad:
        // no element after it does anything with a packet, so none sees one. The sink behind
        // takes the stream's events.
        gst_pad_add_probe(
            pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                auto& receiver = **static_cast<std::shared_ptr<ReceiveStream>*>(data);
                if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && GST_IS_BUFFER(buffer)) {
                    receiver.onBuffer(buffer);
                } else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info); list && GST_IS_BUFFER_LIST(list)) {
                    for (guint i = 0; i < gst_buffer_list_length(list); ++i) receiver.onBuffer(gst_buffer_list_get(list, i));
                }
                return GST_PAD_PROBE_DROP;
            },
            new std::shared_ptr<ReceiveStream>(stream),
            [](gpointer data) { delete static_cast<std::shared_ptr<ReceiveStream>*>(data); });
        if (!addDiscardingSink(m_pipeline, pad)) ZUV_RTC_LOG(Error, "pad-added: no sink for " << encoding);
    } else {
        GstElement* depay = gst_element_factory_make(depayName, nullptr);
        GstElement* appsink = gst_element_factory_make("appsink", nullptr);
        if (!depay || !appsink) {
            ZUV_RTC_LOG(Error, "pad-added: element missing for " << encoding);
            for (GstElement* e : {depay, appsink})
                if (e) gst_object_unref(gst_object_ref_sink(e));
            return;
        }
        // The depayloader passes on nothing it cannot decode: after a loss it waits for the next
        // key frame, and asks for one.
        if (hasProperty(depay, "request-keyframe")) g_object_set(depay, "request-keyframe", TRUE, nullptr);
        if (hasProperty(depay, "wait-for-keyframe")) g_object_set(depay, "wait-for-keyframe", TRUE, nullptr);
        // At most 200 samples wait here. When it is full the oldest is dropped, so a slow decoder
        // does not stall the thread that delivers packets. Samples are fetched through the
        // callbacks set below, so the signals stay off.
        g_object_set(appsink, "sync", FALSE, "async", FALSE, "emit-signals", FALSE, "max-buffers", 200u, "drop", TRUE,
                     nullptr);
        // Asks for Annex B data in whole access units, so each sample holds one complete picture.
        if (encoding == "H264") {
            GstCaps* sinkCaps =
                gst_caps_from_string("video/x-h264,stream-format=(string)byte-stream,alignment=(string)au");
            g_object_set(appsink, "caps", sinkCaps, nullptr);
            gst_caps_unref(sinkCaps);
        }
        auto decoder = m_factory->decoderFactory().createVideoDecoder({encoding, {}});
        // A weak reference: the request may come after the branch is gone.
        auto sinkRef = std::shared_ptr<GWeakRef>(new GWeakRef, [](GWeakRef* ref) {
            g_weak_ref_clear(ref);
            delete ref;
        });
        // A GWeakRef must stay at one address, while the function object below may be copied. The
        // copies share this one through the shared pointer, and the last of them clears it.
        g_weak_ref_init(sinkRef.get(), appsink);
        stream = std::make_shared<VideoReceiveStream>(t->m_remoteVideo, std::move(decoder), encoding == "H264", [sinkRef]() {
            if (auto* sink = static_cast<GstElement*>(g_weak_ref_get(sinkRef.get()))) {
                // An upstream event given to the sink travels back through the depayloader into
                // webrtcbin, whose RTP session turns it into a key frame request to the sender.
                gst_element_send_event(sink, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
                gst_object_unref(sink);
            }
        });
        adopt(stream);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* sink, gpointer data) -> GstFlowReturn {
            GstSample* sample = gst_app_sink_pull_sample(sink);
            if (!sample) return GST_FLOW_OK;
            if (GstBuffer* buffer = gst_sample_get_buffer(sample))
                (*static_cast<std::shared_ptr<ReceiveStream>*>(data))->onBuffer(buffer);
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        };
        // The appsink owns this shared pointer and deletes it when its callbacks are replaced or
        // it is destroyed.
        gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new std::shared_ptr<ReceiveStream>(stream),
                                   [](gpointer data) { delete static_cast<std::shared_ptr<ReceiveStream>*>(data); });
        gst_bin_add_many(GST_BIN(m_pipeline), depay, appsink, nullptr);
        gst_element_link(depay, appsink);
        // The sink starts before the depayloader and the pad is linked last, so the first packet
        // meets elements that are already running.
        gst_element_sync_state_with_parent(appsink);
        gst_element_sync_state_with_parent(depay);
        GstPad* depaySink = gst_element_get_static_pad(depay, "sink");
        if (gst_pad_link(pad, depaySink) != GST_PAD_LINK_OK) ZUV_RTC_LOG(Error, "pad-added: cannot link " << encoding);
        gst_object_unref(depaySink);
    }
    if (auto video = std::dynamic_pointer_cast<VideoReceiveStream>(stream)) {
        watchForFirstKeyFrame(&m_factory->signalingQueue(), video, 0);
        // Shows the stream the payload of the first RTP packet and then takes itself off; the
        // packet itself goes on down the branch. If a list comes first, its first buffer is used.
        // The payload pointer is good only until the unmap.
        gst_pad_add_probe(
            pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
                if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info); list && GST_IS_BUFFER_LIST(list))
                    buffer = gst_buffer_list_length(list) ? gst_buffer_list_get(list, 0) : nullptr;
                GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
                if (buffer && GST_IS_BUFFER(buffer) && gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
                    (*static_cast<std::shared_ptr<VideoReceiveStream>*>(data))
                        ->onFirstPacket(static_cast<const std::uint8_t*>(gst_rtp_buffer_get_payload(&rtp)),
                                        gst_rtp_buffer_get_payload_len(&rtp));
                    gst_rtp_buffer_unmap(&rtp);
                }
                return GST_PAD_PROBE_REMOVE;
            },
            new std::shared_ptr<VideoReceiveStream>(video),
            [](gpointer data) { delete static_cast<std::shared_ptr<VideoReceiveStream>*>(data); });
    }
    // Reported once per kind for the life of the connection, however many pads follow. The
    // exchange decides which pad is first, as pads may come on different threads.
    auto& first = kind == MediaKind::Audio ? m_firstAudioPacket : m_firstVideoPacket;
    platform::timeMark("pc-media-pad", kind == MediaKind::Audio ? "audio" : "video");
    if (!first.exchange(true)) postToObserver([kind](PeerConnectionObserver& o) { o.OnFirstPacketReceived(kind); });
}

// The stream's first key frame travels in its very first packets, which can pass before this
// branch is linked; the depayloader then waits for a key frame without asking for one. A
// first packet inside a picture asks at once (VideoReceiveStream::onFirstPacket); this asks
// again every half second until one decodes (for ten seconds at most), as that key frame's
// packets may be lost too.
void GstPeerConnection::watchForFirstKeyFrame(platform::SerialQueue* queue, std::weak_ptr<VideoReceiveStream> weak,
                                              int attempt)
{
    // The attempts count from 0: number 0 runs half a second after linking, number 19 asks for the
    // last time at ten seconds, and number 20 only ends the chain. It also ends when the stream is
    // gone or has decoded a key frame. The job holds the queue and a weak stream, not the
    // connection.
    queue->postDelayed(std::chrono::milliseconds(500), [queue, weak, attempt] {
        auto stream = weak.lock();
        if (!stream || stream->hasDecodedKeyFrame() || attempt >= 20) return;
        platform::timeMark("pc-key-frame-asked");
        stream->requestStartupKeyFrame();
        watchForFirstKeyFrame(queue, weak, attempt + 1);
    });
}

// True means the candidate was handed to webrtcbin, not that it leads anywhere. Before a remote
// description is stored each candidate is refused, so a caller has to keep early ones. A mid
// outranks the index: an unknown mid fails even if the index would fit, while an empty mid lets
// the index decide, from 0 up to the number of m-lines less one.
bool GstPeerConnection::AddIceCandidate(const IceCandidate& candidate)
{
    if (m_closed || !looksLikeCandidate(candidate.candidate)) return false;
    int mline = candidate.sdpMLineIndex;
    {
        std::lock_guard lock(m_mutex);
        if (!m_remoteInfo) return false;
        if (!candidate.sdpMid.empty()) {
            const SdpMediaInfo* media = m_remoteInfo->findMid(candidate.sdpMid);
            if (!media) return false;
            mline = media->index;
        }
        if (mline < 0 || mline >= static_cast<int>(m_remoteInfo->media.size())) return false;
    }
    std::string line = candidate.candidate;
    if (line.rfind("a=", 0) == 0) line = line.substr(2);
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", static_cast<guint>(mline), line.c_str());
    return true;
}

// The text as it was given to SetLocalDescription, RED included, and empty until webrtcbin has
// accepted one. remote_description works in the same way for the other side.
std::optional<SessionDescription> GstPeerConnection::local_description() const
{
    std::lock_guard lock(m_mutex);
    return m_localDescription;
}

std::optional<SessionDescription> GstPeerConnection::remote_description() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteDescription;
}

std::shared_ptr<DataChannel> GstPeerConnection::CreateDataChannel(const std::string& label,
                                                                  const DataChannelInit& init)
{
    if (m_closed) return nullptr;
    GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, init.ordered, "negotiated",
                                              G_TYPE_BOOLEAN, init.negotiated, nullptr);
    // Negative limits and ids mean that nothing was chosen. They stay out of the options, so
    // webrtcbin applies its own defaults.
    if (init.maxRetransmits >= 0) gst_structure_set(options, "max-retransmits", G_TYPE_INT, init.maxRetransmits, nullptr);
    if (init.maxRetransmitTime >= 0)
        gst_structure_set(options, "max-packet-lifetime", G_TYPE_INT, init.maxRetransmitTime, nullptr);
    if (!init.protocol.empty()) gst_structure_set(options, "protocol", G_TYPE_STRING, init.protocol.c_str(), nullptr);
    if (init.id >= 0) gst_structure_set(options, "id", G_TYPE_INT, init.id, nullptr);
    GstWebRTCDataChannel* gstChannel = nullptr;
    g_signal_emit_by_name(m_webrtc, "create-data-channel", label.c_str(), options, &gstChannel);
    gst_structure_free(options);
    if (!gstChannel) {
        ZUV_RTC_LOG(Error, "CreateDataChannel: refused");
        return nullptr;
    }
    auto channel = GstDataChannel::wrap(gstChannel, signalingQueue(), m_factory);
    g_object_unref(gstChannel);
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        // All data channels share one m-line, so only the first, whether ours or the peer's,
        // changes the description and needs a negotiation. Later ones open over the transport
        // already there.
        first = m_dataChannels.empty();
        m_dataChannels.push_back(channel);
    }
    if (first) requestNegotiation();
    return channel;
}

// Asks for the statistics of the whole connection (the null argument would name a single pad).
// done runs on the signaling queue, and the reply is freed as soon as it returns, so it must take
// what it needs at once. If the connection closes first, done does not run.
void GstPeerConnection::collectStats(std::function<void(const GstStructure*)> done)
{
    if (m_closed) return;
    auto promise = makePromise(shared_from_this(), signalingQueue(),
                               [done](GstPeerConnection&, const GstStructure* reply) { done(reply); });
    g_signal_emit_by_name(m_webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
}

// True means that the request is on its way; the report comes later on the signaling queue. Given
// a track, the report builder gets it along with the reply.
bool GstPeerConnection::GetStats(std::shared_ptr<StatsObserver> observer, std::shared_ptr<MediaStreamTrack> track)
{
    if (!observer || m_closed) return false;
    std::weak_ptr<GstPeerConnection> weak = weak_from_this();
    collectStats([weak, observer, track](const GstStructure* reply) {
        auto pc = weak.lock();
        if (!pc) return;
        observer->OnComplete(GstStatsBuilder(*pc, reply).legacy(track));
    });
    return true;
}

void GstPeerConnection::GetStats(std::shared_ptr<RtcStatsCollectorCallback> callback)
{
    if (!callback || m_closed) return;
    std::weak_ptr<GstPeerConnection> weak = weak_from_this();
    collectStats([weak, callback](const GstStructure* reply) {
        auto pc = weak.lock();
        if (!pc) return;
        callback->OnStatsDelivered(GstStatsBuilder(*pc, reply).standard());
    });
}

// Asks each incoming video for a key frame. Video branches end in an appsink and audio ones in a
// fakesink, so the type of the sink picks out the right branches. The reset in the loop drops the
// reference that the iterator put into the value.
void GstPeerConnection::RequestKeyFrame()
{
    std::vector<GstElement*> sinks;
    GstIterator* it = gst_bin_iterate_sinks(GST_BIN(m_pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (GST_IS_APP_SINK(element))
            gst_element_send_event(element, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

// Takes effect once: the exchange lets the first caller through and turns later ones away, the
// destructor included. The flag is set before anything else, so jobs already queued and callbacks
// on other threads see it and stop. The lists are copied, so the steps below run without m_mutex.
void GstPeerConnection::Close()
{
    if (m_closed.exchange(true)) return;
    std::vector<std::shared_ptr<GstRtpTransceiver>> transceivers;
    std::vector<std::shared_ptr<GstDataChannel>> channels;
    {
        std::lock_guard lock(m_mutex);
        transceivers = m_transceivers;
        channels = m_dataChannels;
    }
    // Stop the feeds first: the sources stop calling into the send streams.
    for (const auto& t : transceivers) {
        std::lock_guard lock(t->m_mutex);
        if (t->m_audioSend) t->m_audioSend->setTrack(nullptr);
        if (t->m_videoSend) t->m_videoSend->setTrack(nullptr);
        if (t->m_remoteAudio) t->m_remoteAudio->setState(TrackState::Ended);
        if (t->m_remoteVideo) t->m_remoteVideo->setState(TrackState::Ended);
    }
    for (const auto& c : channels) c->detach();
    if (m_pipeline) {
        // Going to NULL stops the streaming threads, so no probe or appsink callback runs after
        // it. The send and receive streams and the parked pads are therefore let go only further
        // down.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
        // The bus handler has this object as a raw pointer, so it must be gone before the
        // connection is.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
    }
    if (m_webrtc) g_signal_handlers_disconnect_by_data(m_webrtc, this);
    {
        std::lock_guard lock(m_parkMutex);
        for (auto& p : m_parkedPads) gst_object_unref(p.pad);
        m_parkedPads.clear();
    }
    // Set directly and without a word to the observer, since postToObserver and the state jobs do
    // nothing once m_closed is set.
    m_signalingState = SignalingState::Closed;
    m_iceConnectionState = IceConnectionState::Closed;
    m_connectionState = PeerConnectionState::Closed;
    for (const auto& t : transceivers) {
        std::lock_guard lock(t->m_mutex);
        t->m_audioSend.reset();
        t->m_videoSend.reset();
        t->m_receiveStream.reset();
    }
    // A callback running now on the signaling queue finishes before Close returns.
    if (!signalingQueue().isCurrent()) signalingQueue().postSync([] {});
}

}  // namespace zuv::webrtc::internal
