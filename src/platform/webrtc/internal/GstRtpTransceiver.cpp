/*
 * Keeps the negotiated and requested state of one transceiver and turns it into a single decision:
 * whether the send streams are fed. The sender and receiver views hold no state of their own; each
 * call locks a weak pointer to the transceiver, then its m_mutex where mutable state is touched,
 * and falls back to a neutral value or error once the transceiver is gone. Changes to direction,
 * track or encoding parameters are stored first and then go through applySending. createViews must
 * follow construction before sender() or receiver() give anything.
 */
#include "GstRtpTransceiver.h"

#include "GstPeerConnection.h"

#include <random>

namespace zuv::webrtc::internal {

namespace {

// Starts at 1 because 0 means "no ssrc" elsewhere: GstRtpSender::ssrc returns it for a lost owner
// and the stats lookup refuses it. The engine is shared by all callers and is not thread-safe,
// hence the mutex.
std::uint32_t randomSsrc()
{
    static std::mt19937 engine(std::random_device{}());
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return std::uniform_int_distribution<std::uint32_t>(1, 0xfffffff0u)(engine);
}

std::string randomId()
{
    static const char* alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 engine(std::random_device{}());
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::string id;
    // The alphabet has 36 characters, so the inclusive range 0 to 35 covers it exactly.
    for (int i = 0; i < 16; ++i) id += alphabet[std::uniform_int_distribution<int>(0, 35)(engine)];
    return id;
}

}  // namespace

GstRtpTransceiver::GstRtpTransceiver(std::weak_ptr<GstPeerConnection> pc, MediaKind kind, int index,
                                     GstWebRTCRTPTransceiver* transceiver)
    : m_pc(std::move(pc)), m_kind(kind), m_index(index),
      m_gst(GST_WEBRTC_RTP_TRANSCEIVER(gst_object_ref(transceiver))), m_ssrc(randomSsrc())
{
    // One remote track is made, by kind, before any media arrives, so remoteTrack() has something
    // to return from the start.
    const std::string trackId = randomId();
    if (kind == MediaKind::Audio)
        m_remoteAudio = std::make_shared<RemoteAudioTrack>(trackId);
    else
        m_remoteVideo = std::make_shared<RemoteVideoTrack>(trackId);
    // setParameters writes encodings[0] without checking the stored list, so this one entry has to
    // exist from construction on.
    m_parameters.encodings.push_back({});
    m_parameters.encodings[0].ssrc = m_ssrc;
}

GstRtpTransceiver::~GstRtpTransceiver()
{
    // Drops our share of the send streams before the pad and transceiver references go; left to
    // member destruction, they would be released after those references.
    m_audioSend.reset();
    m_videoSend.reset();
    if (m_sinkPad) gst_object_unref(m_sinkPad);
    gst_object_unref(m_gst);
}

// Separate from the constructor because weak_from_this() is empty until a shared_ptr owns the
// object; views made earlier would find their owner gone on every call. The views hold weak
// pointers, so the transceiver owning them makes no cycle.
void GstRtpTransceiver::createViews()
{
    m_sender = std::make_shared<GstRtpSender>(weak_from_this());
    m_receiver = std::make_shared<GstRtpReceiver>(weak_from_this());
}

std::optional<std::string> GstRtpTransceiver::mid() const
{
    std::lock_guard lock(m_mutex);
    return m_mid;
}

std::optional<int> GstRtpTransceiver::mlineIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_mline;
}

bool GstRtpTransceiver::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

// The stopped flag wins over m_direction, which stop() sets to Inactive, so callers see Stopped.
TransceiverDirection GstRtpTransceiver::direction() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped ? TransceiverDirection::Stopped : m_direction;
}

std::optional<TransceiverDirection> GstRtpTransceiver::currentDirection() const
{
    std::lock_guard lock(m_mutex);
    return m_currentDirection;
}

RtcError GstRtpTransceiver::setDirection(TransceiverDirection direction)
{
    if (direction == TransceiverDirection::Stopped)
        return RtcError::make(RtcError::Type::InvalidParameter, "use stop() to stop a transceiver");
    auto pc = m_pc.lock();
    if (!pc) return RtcError::make(RtcError::Type::InvalidState, "peer connection is gone");
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) return RtcError::make(RtcError::Type::InvalidState, "transceiver is stopped");
        // Setting the same direction again succeeds without notifying the connection.
        if (m_direction == direction) return RtcError::OK();
        m_direction = direction;
        applySending();
    }
    // Called after the lock is dropped: m_mutex is not recursive, so a callback that reads this
    // transceiver through its accessors would deadlock if it were still held.
    pc->onTransceiverDirectionChanged(shared_from_this());
    return RtcError::OK();
}

// Unlike setDirection, this works when the connection is already gone; just the notification is
// left out. A second call returns early, so the connection is told once.
void GstRtpTransceiver::stop()
{
    auto pc = m_pc.lock();
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) return;
        m_stopped = true;
        m_direction = TransceiverDirection::Inactive;
        applySending();
        if (m_remoteAudio) m_remoteAudio->setState(TrackState::Ended);
        if (m_remoteVideo) m_remoteVideo->setState(TrackState::Ended);
    }
    if (pc) pc->onTransceiverDirectionChanged(shared_from_this());
}

// Takes no lock, so the caller must hold m_mutex. Before the first negotiation m_currentDirection
// is empty and does not block sending; afterwards both directions must allow it. With m_direction
// SendRecv and a negotiated RecvOnly the result is false. A missing track or an inactive encoding
// also stops the feed.
bool GstRtpTransceiver::sendsNow() const
{
    if (m_stopped) return false;
    const bool directionSends = m_direction == TransceiverDirection::SendRecv || m_direction == TransceiverDirection::SendOnly;
    const bool negotiatedSends = !m_currentDirection || *m_currentDirection == TransceiverDirection::SendRecv ||
                                 *m_currentDirection == TransceiverDirection::SendOnly;
    const bool active = m_parameters.encodings.empty() || m_parameters.encodings[0].active;
    return directionSends && negotiatedSends && active && m_track != nullptr;
}

void GstRtpTransceiver::applySending()
{
    // webrtcbin keeps sending on an inactive m-line, so the feed itself stops.
    const bool sending = sendsNow();
    if (m_audioSend) m_audioSend->setSending(sending);
    if (m_videoSend) m_videoSend->setSending(sending);
}

// Takes no lock on purpose: the stats code calls it while holding m_mutex, and locking again would
// deadlock.
std::shared_ptr<MediaStreamTrack> GstRtpTransceiver::remoteTrack() const
{
    if (m_remoteAudio) return m_remoteAudio;
    return m_remoteVideo;
}

std::shared_ptr<MediaStreamTrack> GstRtpSender::track() const
{
    auto owner = m_owner.lock();
    if (!owner) return nullptr;
    std::lock_guard lock(owner->m_mutex);
    return owner->m_track;
}

// A null track is accepted and clears the sender; a track of the other kind or a remote one is
// refused before anything changes. Without a send stream yet, the track just waits in m_track.
bool GstRtpSender::setTrack(std::shared_ptr<MediaStreamTrack> track)
{
    auto owner = m_owner.lock();
    if (!owner) return false;
    if (track && track->kind() != owner->m_kind) return false;
    if (track && track->remote()) return false;
    std::lock_guard lock(owner->m_mutex);
    owner->m_track = track;
    if (owner->m_audioSend) owner->m_audioSend->setTrack(std::dynamic_pointer_cast<AudioTrack>(track));
    if (owner->m_videoSend) owner->m_videoSend->setTrack(std::dynamic_pointer_cast<VideoTrack>(track));
    // Runs after m_track is stored, since sendsNow() tests it.
    owner->applySending();
    return true;
}

MediaKind GstRtpSender::mediaType() const
{
    auto owner = m_owner.lock();
    return owner ? owner->m_kind : MediaKind::Audio;
}

// The id follows the track and so changes with it; without a track, index 2 gives "sender-2".
std::string GstRtpSender::id() const
{
    auto owner = m_owner.lock();
    if (!owner) return {};
    std::lock_guard lock(owner->m_mutex);
    return owner->m_track ? owner->m_track->id() : std::string("sender-") + std::to_string(owner->m_index);
}

std::uint32_t GstRtpSender::ssrc() const
{
    auto owner = m_owner.lock();
    return owner ? owner->m_ssrc : 0;
}

std::vector<std::string> GstRtpSender::streamIds() const
{
    auto owner = m_owner.lock();
    if (!owner) return {};
    std::lock_guard lock(owner->m_mutex);
    return owner->m_streamIds;
}

RtpParameters GstRtpSender::getParameters() const
{
    auto owner = m_owner.lock();
    if (!owner) return {};
    std::lock_guard lock(owner->m_mutex);
    // Works on a copy, so the codec appended below does not pile up in m_parameters over repeated
    // calls.
    RtpParameters parameters = owner->m_parameters;
    if (owner->m_sendCodec.valid()) {
        RtpCodecParameters codec;
        codec.kind = owner->m_kind;
        codec.name = owner->m_sendCodec.name == "OPUS" ? "opus" : owner->m_sendCodec.name;
        codec.payloadType = owner->m_sendCodec.payloadType;
        codec.clockRate = owner->m_sendCodec.clockRate;
        codec.channels = owner->m_sendCodec.channels;
        for (const auto& [k, v] : owner->m_sendCodec.fmtp) codec.parameters.emplace_back(k, v);
        parameters.codecs.push_back(codec);
    }
    return parameters;
}

RtcError GstRtpSender::setParameters(const RtpParameters& parameters)
{
    auto owner = m_owner.lock();
    if (!owner) return RtcError::make(RtcError::Type::InvalidState, "sender is gone");
    if (parameters.encodings.size() != 1)
        return RtcError::make(RtcError::Type::InvalidModification, "one encoding per sender");
    std::lock_guard lock(owner->m_mutex);
    // Fields are copied one by one, so the ssrc and codecs in the caller's struct are ignored and
    // the sender keeps its own ssrc.
    owner->m_parameters.encodings[0].maxBitrateBps = parameters.encodings[0].maxBitrateBps;
    owner->m_parameters.encodings[0].maxFramerate = parameters.encodings[0].maxFramerate;
    owner->m_parameters.encodings[0].scaleResolutionDownBy = parameters.encodings[0].scaleResolutionDownBy;
    owner->m_parameters.encodings[0].active = parameters.encodings[0].active;
    owner->m_parameters.degradationPreference = parameters.degradationPreference;
    const auto& enc = owner->m_parameters.encodings[0];
    if (owner->m_audioSend) owner->m_audioSend->setMaxBitrate(enc.maxBitrateBps);
    if (owner->m_videoSend) {
        owner->m_videoSend->setMaxBitrate(enc.maxBitrateBps);
        owner->m_videoSend->setMaxFramerate(enc.maxFramerate);
    }
    // The active flag may have changed, and it is one of the inputs of sendsNow().
    owner->applySending();
    return RtcError::OK();
}

std::shared_ptr<MediaStreamTrack> GstRtpReceiver::track() const
{
    auto owner = m_owner.lock();
    return owner ? owner->remoteTrack() : nullptr;
}

MediaKind GstRtpReceiver::mediaType() const
{
    auto owner = m_owner.lock();
    return owner ? owner->m_kind : MediaKind::Audio;
}

std::string GstRtpReceiver::id() const
{
    auto owner = m_owner.lock();
    return owner ? owner->remoteTrack()->id() : std::string();
}

// An ssrc of 0 means it is not known yet and is reported as no value.
std::optional<std::uint32_t> GstRtpReceiver::ssrc() const
{
    auto owner = m_owner.lock();
    if (!owner) return std::nullopt;
    std::lock_guard lock(owner->m_mutex);
    if (owner->m_remoteSsrc == 0) return std::nullopt;
    return owner->m_remoteSsrc;
}

std::vector<std::string> GstRtpReceiver::streamIds() const
{
    auto owner = m_owner.lock();
    if (!owner) return {};
    std::lock_guard lock(owner->m_mutex);
    return owner->m_remoteStreamIds;
}

std::vector<std::shared_ptr<MediaStream>> GstRtpReceiver::streams() const
{
    auto owner = m_owner.lock();
    if (!owner) return {};
    std::lock_guard lock(owner->m_mutex);
    return owner->m_remoteStreams;
}

}  // namespace zuv::webrtc::internal
