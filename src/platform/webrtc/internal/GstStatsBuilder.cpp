/*
 * Turns one stats reply of webrtcbin into two forms: the standard report and the older "goog"
 * style list. The constructor flattens the reply into m_raw, with GLib enums and dashed field
 * names converted on the way. standard() copies those entries and adds what the transceivers and
 * their streams count themselves, while legacy() builds its reports from the transceivers and
 * looks up matching raw entries by type and ssrc. Lists are copied under the connection's mutex
 * and walked after its release, with each transceiver locked in turn; the two kinds of mutex are
 * never held together here.
 */
#include "GstStatsBuilder.h"

#include "GstDataChannel.h"
#include "GstPeerConnection.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zuv::webrtc::internal {

namespace {

// Drops each dash and raises the character after it, so "bytes-sent" becomes "bytesSent". Names
// without dashes come through unchanged.
std::string camel(const std::string& name)
{
    std::string out;
    bool up = false;
    for (char c : name) {
        if (c == '-') {
            up = true;
            continue;
        }
        // toupper is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char first.
        out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        up = false;
    }
    return out;
}

std::string statsTypeName(int type)
{
    GEnumClass* klass = static_cast<GEnumClass*>(g_type_class_ref(GST_TYPE_WEBRTC_STATS_TYPE));
    GEnumValue* value = g_enum_get_value(klass, type);
    // The nick belongs to the enum class, so it is copied into a string before the class reference
    // is released. A number the enum does not know gives "unknown".
    std::string name = value ? value->value_nick : "unknown";
    g_type_class_unref(klass);
    return name;
}

// Called for each field of one stats structure. Signed values and 32-bit unsigned ones widen to
// int64 without loss, while 64-bit unsigned ones keep their own type. A null string adds no
// member, so it looks the same as a missing field.
gboolean collectField(GQuark field, const GValue* value, gpointer data)
{
    auto* stats = static_cast<RtcStats*>(data);
    const std::string name = camel(g_quark_to_string(field));
    switch (G_VALUE_TYPE(value)) {
    case G_TYPE_INT: stats->members[name] = static_cast<std::int64_t>(g_value_get_int(value)); break;
    case G_TYPE_UINT: stats->members[name] = static_cast<std::int64_t>(g_value_get_uint(value)); break;
    case G_TYPE_INT64: stats->members[name] = static_cast<std::int64_t>(g_value_get_int64(value)); break;
    case G_TYPE_UINT64: stats->members[name] = static_cast<std::uint64_t>(g_value_get_uint64(value)); break;
    case G_TYPE_DOUBLE: stats->members[name] = g_value_get_double(value); break;
    case G_TYPE_BOOLEAN: stats->members[name] = static_cast<bool>(g_value_get_boolean(value)); break;
    case G_TYPE_STRING:
        if (const gchar* s = g_value_get_string(value)) stats->members[name] = std::string(s);
        break;
    default:
        // Enum types are registered at run time and have no constant to switch on, so they are
        // tested here and kept as plain numbers. Values of other types are skipped.
        if (G_VALUE_HOLDS_ENUM(value)) stats->members[name] = static_cast<std::int64_t>(g_value_get_enum(value));
        break;
    }
    // Returning FALSE would end the walk and lose the remaining fields.
    return TRUE;
}

// Called for each top-level field of the reply; fields that are not structures are passed over and
// the walk goes on. data is the vector of entries to append to.
gboolean collectEntry(GQuark, const GValue* value, gpointer data)
{
    if (!GST_VALUE_HOLDS_STRUCTURE(value)) return TRUE;
    const GstStructure* s = gst_value_get_structure(value);
    RtcStats stats;
    gst_structure_foreach(s, collectField, &stats);
    GstWebRTCStatsType type{};
    // Read again as an enum, since collectField has stored it as a bare number; the nick, such as
    // "outbound-rtp", is what the later comparisons use.
    if (gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
        stats.type = statsTypeName(static_cast<int>(type));
    // Type, id and timestamp have fields of their own in RtcStats, so they are taken out of the
    // members to avoid reporting them twice.
    stats.members.erase("type");
    stats.id = stats.stringMember("id");
    stats.members.erase("id");
    // webrtcbin swaps the local and remote candidate types; the id prefix is right.
    if (stats.id.rfind("ice-candidate-local", 0) == 0) stats.type = "local-candidate";
    if (stats.id.rfind("ice-candidate-remote", 0) == 0) stats.type = "remote-candidate";
    if (auto it = stats.members.find("timestamp"); it != stats.members.end()) {
        // Milliseconds to microseconds: 1500.5 becomes 1500500. A timestamp that is not a double
        // is removed without being used.
        if (auto* d = std::get_if<double>(&it->second)) stats.timestampUs = *d * 1000.0;
        stats.members.erase(it);
    }
    static_cast<std::vector<RtcStats>*>(data)->push_back(std::move(stats));
    return TRUE;
}

// Reads a number whatever its stored type. A null entry, a missing member and a string all give 0,
// so callers can pass the result of findByTypeAndSsrc straight in. The price is that a real 0 and
// an absent figure look alike.
double memberDouble(const RtcStats* s, const std::string& name)
{
    if (!s) return 0.0;
    auto it = s->members.find(name);
    if (it == s->members.end()) return 0.0;
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return 0.0;
            else
                return static_cast<double>(v);
        },
        it->second);
}

// Accepts both the short and the long spelling, so "srflx" and "server-reflexive" both give
// "serverreflexive". A type it does not know is returned as it came.
std::string legacyCandidateType(const std::string& t)
{
    if (t == "host") return "host";
    if (t == "srflx" || t == "server-reflexive") return "serverreflexive";
    if (t == "prflx" || t == "peer-reflexive") return "peerreflexive";
    if (t == "relay" || t == "relayed") return "relayed";
    return t;
}

// Same spelling as GstRtpSender::getParameters gives, so codec names agree between stats and
// parameters.
std::string codecDisplayName(const std::string& name) { return name == "OPUS" ? "opus" : name; }

}  // namespace

GstStatsBuilder::GstStatsBuilder(GstPeerConnection& pc, const GstStructure* reply) : m_pc(pc)
{
    // Taken once, so the legacy reports and the data channel entries of one builder carry the same
    // time. It is wall-clock time and may step backwards between two builders, which the bitrate
    // calculation has to allow for.
    m_nowMs = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A null reply leaves m_raw empty; the reports are then built from our own counters and the
    // data channels.
    if (reply) gst_structure_foreach(reply, collectEntry, &m_raw);
}

// The pointer refers into m_raw and is good as long as that vector is not changed. An ssrc of 0
// means unknown and finds nothing, so entries without a usable ssrc are not picked up by accident.
// If several entries match, the first one wins.
const RtcStats* GstStatsBuilder::findByTypeAndSsrc(const std::string& type, std::uint32_t ssrc) const
{
    if (!ssrc) return nullptr;
    for (const auto& s : m_raw)
        if (s.type == type && static_cast<std::uint32_t>(s.intMember("ssrc")) == ssrc) return &s;
    return nullptr;
}

// Can be called more than once, or together with legacy(): it leaves m_raw as it is and adds only
// to copies.
std::shared_ptr<const RtcStatsReport> GstStatsBuilder::standard()
{
    auto report = std::make_shared<RtcStatsReport>();
    std::vector<std::shared_ptr<GstRtpTransceiver>> transceivers;
    {
        std::lock_guard lock(m_pc.m_mutex);
        // The copied shared pointers keep the transceivers alive after the lock is released, even
        // if the connection drops them meanwhile.
        transceivers = m_pc.m_transceivers;
    }
    // Collected up front, because an outbound entry can be discarded only after it has been
    // compared with the ssrc of every transceiver.
    std::vector<std::uint32_t> ours;
    for (const auto& t : transceivers) {
        std::lock_guard lock(t->m_mutex);
        ours.push_back(t->m_ssrc);
    }
    for (auto stats : m_raw) {
        // The session also sends under other ssrcs (retransmissions once a NACK came):
        // those are no stream of a sender, and would pass for one without its counters.
        if (stats.type == "outbound-rtp" || stats.type == "remote-inbound-rtp") {
            // Members hold integers as int64, while an ssrc has 32 bits, so it is narrowed before
            // comparing.
            const auto ssrc = static_cast<std::uint32_t>(stats.intMember("ssrc"));
            if (std::find(ours.begin(), ours.end(), ssrc) == ours.end()) continue;
        }
        for (const auto& t : transceivers) {
            std::lock_guard lock(t->m_mutex);
            const auto ssrc = static_cast<std::uint32_t>(stats.intMember("ssrc"));
            const std::string kind = t->m_kind == MediaKind::Audio ? "audio" : "video";
            if (stats.type == "outbound-rtp" && ssrc == t->m_ssrc) {
                stats.members["kind"] = kind;
                if (t->m_mid) stats.members["mid"] = *t->m_mid;
                // The track may have been cleared while the session still lists the stream; the
                // identifier is then left out.
                if (t->m_track) stats.members["trackIdentifier"] = t->m_track->id();
                // Without a send stream there are no counters, and the entry keeps just
                // webrtcbin's figures plus the names added around this block.
                if (const SendCounters* c = t->m_videoSend ? &t->m_videoSend->counters()
                                          : t->m_audioSend ? &t->m_audioSend->counters() : nullptr) {
                    // The count from earlier send branches is added so the figure does not fall
                    // after a rebuild: 300 frames before and 20 since give 320.
                    stats.members["framesEncoded"] = static_cast<std::uint64_t>(c->framesEncoded + t->m_framesEncodedBefore);
                    if (t->m_kind == MediaKind::Video) {
                        stats.members["keyFramesEncoded"] = static_cast<std::uint64_t>(c->keyFramesEncoded);
                        stats.members["frameWidth"] = static_cast<std::int64_t>(c->width);
                        stats.members["frameHeight"] = static_cast<std::int64_t>(c->height);
                        stats.members["framesPerSecond"] = static_cast<double>(c->framerate);
                        stats.members["pliCount"] = static_cast<std::uint64_t>(c->keyFrameRequests);
                        stats.members["encoderImplementation"] = t->m_videoSend->implementationName();
                        std::uint64_t dropped = 0;
                        // Relies on the drop reasons being numbered from 0 to kDropReasonCount -
                        // 1. Each reason gets its own member, and their sum becomes framesDropped.
                        for (std::size_t r = 0; r < kDropReasonCount; ++r) {
                            const auto reason = static_cast<DropReason>(r);
                            stats.members[dropReasonMember(reason)] = static_cast<std::uint64_t>(c->dropped(reason));
                            dropped += c->dropped(reason);
                        }
                        stats.members["framesDropped"] = dropped;
                    } else {
                        // The counter is a level in decibels below full scale, as a positive
                        // number, and becomes a linear value: 0 gives 1.0, 20 gives 0.1 and 40
                        // gives 0.01.
                        stats.members["audioLevel"] = std::pow(10.0, -c->audioLevel / 20.0);
                    }
                    stats.members["targetBitrate"] = static_cast<double>(c->targetBitrateBps);
                }
                stats.members["codecName"] = codecDisplayName(t->m_sendCodec.name);
            } else if (stats.type == "inbound-rtp" && t->m_remoteSsrc && ssrc == t->m_remoteSsrc) {
                // Reached only with a known, non-zero remote ssrc; a transceiver still at 0 must
                // not claim an entry whose ssrc reads as 0.
                stats.members["kind"] = kind;
                if (t->m_mid) stats.members["mid"] = *t->m_mid;
                stats.members["trackIdentifier"] = t->remoteTrack()->id();
                // The receive stream is built when webrtcbin adds a pad, so it can still be
                // absent; the entry then carries webrtcbin's figures without our decoder counters.
                if (t->m_receiveStream) {
                    const auto& c = t->m_receiveStream->counters();
                    stats.members["framesDecoded"] = static_cast<std::uint64_t>(c.framesDecoded);
                    stats.members["framesReceived"] = static_cast<std::uint64_t>(c.framesReceived);
                    stats.members["decodeErrors"] = static_cast<std::uint64_t>(c.decodeErrors);
                    if (t->m_kind == MediaKind::Video) {
                        stats.members["keyFramesDecoded"] = static_cast<std::uint64_t>(c.keyFramesDecoded);
                        stats.members["frameWidth"] = static_cast<std::int64_t>(c.width);
                        stats.members["frameHeight"] = static_cast<std::int64_t>(c.height);
                        stats.members["framesPerSecond"] = static_cast<double>(c.framerateOutput);
                        stats.members["decoderImplementation"] = t->m_receiveStream->implementationName();
                    } else {
                        stats.members["audioLevel"] = std::pow(10.0, -c.audioLevel / 20.0);
                        stats.members["totalSamplesReceived"] = static_cast<std::uint64_t>(c.totalSamplesReceived);
                        stats.members["concealedSamples"] = static_cast<std::uint64_t>(c.concealedSamples);
                        stats.members["concealmentEvents"] = static_cast<std::uint64_t>(c.concealmentEvents);
                    }
                }
                stats.members["codecName"] = codecDisplayName(t->m_receiveCodec);
            }
        }
        // Entries that match no transceiver, such as candidates or transports, are added here too,
        // just as the constructor read them.
        report->add(std::move(stats));
    }
    std::vector<std::shared_ptr<GstDataChannel>> channels;
    {
        std::lock_guard lock(m_pc.m_mutex);
        channels = m_pc.m_dataChannels;
    }
    for (const auto& c : channels) {
        RtcStats stats;
        stats.type = "data-channel";
        // The id joins channel number and label: channel 1 labelled "chat" gives "DC1-chat".
        stats.id = "DC" + std::to_string(c->id()) + "-" + c->label();
        stats.timestampUs = m_nowMs * 1000.0;
        stats.members["label"] = c->label();
        stats.members["messagesSent"] = static_cast<std::uint64_t>(c->messagesSent());
        stats.members["messagesReceived"] = static_cast<std::uint64_t>(c->messagesReceived());
        stats.members["bytesSent"] = static_cast<std::uint64_t>(c->bytesSent());
        stats.members["bytesReceived"] = static_cast<std::uint64_t>(c->bytesReceived());
        report->add(std::move(stats));
    }
    return report;
}

// A null track asks for everything: both sides of the transceivers, bandwidth, candidates and data
// channels. With a track, only the stream reports of the transceivers that send or receive it are
// returned.
StatsReports GstStatsBuilder::legacy(const std::shared_ptr<MediaStreamTrack>& track)
{
    StatsReports reports;
    std::vector<std::shared_ptr<GstRtpTransceiver>> transceivers;
    {
        std::lock_guard lock(m_pc.m_mutex);
        transceivers = m_pc.m_transceivers;
    }
    std::int64_t totalBytesSent = 0;
    int targetEncBitrate = 0;
    // The inbound streams no remote description names: one of them can only be ours
    // when it is the only one (webrtcbin's kind labels are not to be trusted).
    std::vector<std::uint32_t> named;
    for (const auto& t : transceivers) {
        std::lock_guard lock(t->m_mutex);
        // A transceiver still at 0 adds nothing, so its inbound stream stays among the unnamed
        // ones counted below.
        if (t->m_remoteSsrc) named.push_back(t->m_remoteSsrc);
    }
    const RtcStats* unnamedInbound = nullptr;
    int unnamedCount = 0;
    for (const auto& s : m_raw) {
        const auto ssrc = static_cast<std::uint32_t>(s.intMember("ssrc"));
        if (s.type == "inbound-rtp" && std::find(named.begin(), named.end(), ssrc) == named.end()) {
            unnamedInbound = &s;
            ++unnamedCount;
        }
    }
    // With two unnamed streams there is no telling which belongs to which transceiver, so neither
    // is used. With exactly one, the pointer into m_raw is kept for the receive report.
    if (unnamedCount != 1) unnamedInbound = nullptr;
    for (const auto& t : transceivers) {
        std::lock_guard lock(t->m_mutex);
        const bool video = t->m_kind == MediaKind::Video;
        // Before negotiation gives a mid, the transceiver's index stands in, so index 0 is
        // reported under "Channel-0".
        const std::string mid = t->m_mid ? *t->m_mid : std::to_string(t->m_index);
        // Compared by object identity, not by id, so the caller must pass the same track object
        // the sender holds or the receiver returned.
        const bool wantSend = !track || track == t->m_track;
        const bool wantRecv = !track || track == t->remoteTrack();
        // A track alone is not enough: until a send stream exists there is no send report.
        if (wantSend && (t->m_audioSend || t->m_videoSend)) {
            const RtcStats* out = findByTypeAndSsrc("outbound-rtp", t->m_ssrc);
            // The far end's view of our stream: loss and round trip are measured there, so they
            // stay 0 until a receiver report has come in.
            const RtcStats* remoteIn = findByTypeAndSsrc("remote-inbound-rtp", t->m_ssrc);
            StatsReport r;
            r.type = StatsReport::Type::Ssrc;
            r.id = "ssrc_" + std::to_string(t->m_ssrc) + "_send";
            r.timestampMs = m_nowMs;
            const std::int64_t bytes = static_cast<std::int64_t>(memberDouble(out, "bytesSent"));
            totalBytesSent += bytes;
            r.values["ssrc"] = static_cast<std::int64_t>(t->m_ssrc);
            r.values["mediaType"] = std::string(video ? "video" : "audio");
            r.values["transportId"] = std::string("Channel-") + mid;
            r.values["bytesSent"] = bytes;
            r.values["packetsSent"] = static_cast<std::int64_t>(memberDouble(out, "packetsSent"));
            r.values["packetsLost"] = static_cast<std::int64_t>(memberDouble(remoteIn, "packetsLost"));
            // Seconds to rounded milliseconds: 0.0456 gives 46.
            r.values["googRtt"] = static_cast<std::int64_t>(std::lround(memberDouble(remoteIn, "roundTripTime") * 1000.0));
            r.values["googCodecName"] = codecDisplayName(t->m_sendCodec.name);
            r.values["googTrackId"] = t->m_track ? t->m_track->id() : std::string();
            if (video && t->m_videoSend) {
                const auto& c = t->m_videoSend->counters();
                r.values["googFrameWidthSent"] = static_cast<std::int64_t>(c.width);
                r.values["googFrameHeightSent"] = static_cast<std::int64_t>(c.height);
                r.values["googFrameRateSent"] = static_cast<std::int64_t>(c.framerate);
                r.values["framesEncoded"] = static_cast<std::int64_t>(c.framesEncoded + t->m_framesEncodedBefore);
                r.values["googPlisReceived"] = static_cast<std::int64_t>(c.keyFrameRequests);
                r.values["googFirsReceived"] = static_cast<std::int64_t>(memberDouble(out, "firCount"));
                r.values["googNacksReceived"] = static_cast<std::int64_t>(memberDouble(out, "nackCount"));
                r.values["googCpuLimitedResolution"] = false;
                r.values["googBandwidthLimitedResolution"] = false;
                r.values["googAdaptationChanges"] = static_cast<std::int64_t>(0);
                // Adds up over the video senders; audio targets are not included. Targets of
                // 1500000 and 300000 give 1800000 in the bandwidth report.
                targetEncBitrate += c.targetBitrateBps;
            } else if (t->m_audioSend) {
                const auto& c = t->m_audioSend->counters();
                // Same decibel conversion as in standard(), scaled to the 16-bit sample range: 0
                // gives 32767 and 20 gives 3277.
                r.values["audioInputLevel"] = static_cast<std::int64_t>(std::lround(32767.0 * std::pow(10.0, -c.audioLevel / 20.0)));
            }
            reports.push_back(std::move(r));
        }
        if (wantRecv && t->m_receiveStream) {
            // The unnamed stream is considered only while the remote ssrc is unknown. A known ssrc
            // that is missing from the reply gives null, and the figures read through memberDouble
            // become 0.
            const RtcStats* in = t->m_remoteSsrc ? findByTypeAndSsrc("inbound-rtp", t->m_remoteSsrc) : unnamedInbound;
            StatsReport r;
            r.type = StatsReport::Type::Ssrc;
            r.id = "ssrc_" + std::to_string(t->m_remoteSsrc) + "_recv";
            r.timestampMs = m_nowMs;
            const auto& c = t->m_receiveStream->counters();
            r.values["ssrc"] = static_cast<std::int64_t>(t->m_remoteSsrc);
            r.values["mediaType"] = std::string(video ? "video" : "audio");
            r.values["transportId"] = std::string("Channel-") + mid;
            // Without a matching entry the byte count comes from our own receive stream. The
            // packet figures have no such substitute and read 0.
            r.values["bytesReceived"] = in ? static_cast<std::int64_t>(memberDouble(in, "bytesReceived"))
                                           : static_cast<std::int64_t>(c.bytesReceived);
            r.values["packetsReceived"] = static_cast<std::int64_t>(memberDouble(in, "packetsReceived"));
            r.values["packetsLost"] = static_cast<std::int64_t>(memberDouble(in, "packetsLost"));
            r.values["googCodecName"] = codecDisplayName(t->m_receiveCodec);
            r.values["googTrackId"] = t->remoteTrack()->id();
            // Seconds to rounded milliseconds, as for the round trip: 0.0123 gives 12.
            r.values["googJitterReceived"] = static_cast<std::int64_t>(std::lround(memberDouble(in, "jitter") * 1000.0));
            // The configured target of the jitter buffer; the pipeline does not report the
            // buffer's current depth, so the current delay is not reported at all.
            r.values["googJitterBufferMs"] = static_cast<std::int64_t>(m_pc.m_configuration.jitterBufferMs);
            if (video) {
                r.values["googFrameWidthReceived"] = static_cast<std::int64_t>(c.width);
                r.values["googFrameHeightReceived"] = static_cast<std::int64_t>(c.height);
                r.values["googFrameRateReceived"] = static_cast<std::int64_t>(c.framerateReceived);
                // The decoded and the output rate share one counter, the rate of frames leaving
                // the stream; the received rate above has its own.
                r.values["googFrameRateDecoded"] = static_cast<std::int64_t>(c.framerateOutput);
                r.values["googFrameRateOutput"] = static_cast<std::int64_t>(c.framerateOutput);
                r.values["framesDecoded"] = static_cast<std::int64_t>(c.framesDecoded);
                // Our key-frame requests are counted as PLIs; the session does not tell which went out
                // as a FIR, so no FIR figure is reported rather than a made-up zero.
                r.values["googPlisSent"] = static_cast<std::int64_t>(c.keyFrameRequestsSent);
                r.values["googNacksSent"] = static_cast<std::int64_t>(memberDouble(in, "nackCount"));
            } else {
                r.values["audioOutputLevel"] =
                    static_cast<std::int64_t>(std::lround(32767.0 * std::pow(10.0, -c.audioLevel / 20.0)));
                // Audio only. Unlike the inbound entry in standard(), this report carries no
                // concealment figures.
                r.values["totalSamplesReceived"] = static_cast<std::int64_t>(c.totalSamplesReceived);
            }
            reports.push_back(std::move(r));
        }
    }
    // Bandwidth figures we can stand behind: what we sent since the last request and
    // what our encoders aim at. No bandwidth estimator runs, so available send and
    // receive bandwidth are not reported.
    StatsReport bwe;
    bwe.type = StatsReport::Type::Bwe;
    bwe.id = "bweforvideo";
    bwe.timestampMs = m_nowMs;
    {
        // The previous time and byte total live on the connection because they must outlast this
        // builder. Reading and replacing them under one lock keeps two simultaneous requests from
        // mixing their values.
        std::lock_guard lock(m_pc.m_mutex);
        std::int64_t transmit = 0;
        // Bits per second from bytes and milliseconds, hence the factor 8000: 125000 more bytes
        // over 1000 ms give 1000000. The rate stays 0 on the first request, when the clock has not
        // advanced, which also avoids dividing by zero, and when the total has dropped, which
        // would otherwise give a negative rate.
        if (m_pc.m_lastStatsMs > 0 && m_nowMs > m_pc.m_lastStatsMs && totalBytesSent >= m_pc.m_lastBytesSent)
            transmit = static_cast<std::int64_t>((totalBytesSent - m_pc.m_lastBytesSent) * 8000.0 /
                                                 (m_nowMs - m_pc.m_lastStatsMs));
        m_pc.m_lastStatsMs = m_nowMs;
        m_pc.m_lastBytesSent = totalBytesSent;
        bwe.values["googTransmitBitrate"] = transmit;
    }
    bwe.values["googRetransmitBitrate"] = static_cast<std::int64_t>(0);
    bwe.values["googTargetEncBitrate"] = static_cast<std::int64_t>(targetEncBitrate);
    if (!track) reports.push_back(std::move(bwe));

    if (!track) {
        // Only candidates and candidate pairs become reports here; a report is pushed inside its
        // own branch, so for other entry types the half-filled one is dropped.
        for (const auto& s : m_raw) {
            StatsReport r;
            r.timestampMs = m_nowMs;
            r.id = s.id;
            if (s.type == "local-candidate" || s.type == "remote-candidate") {
                r.type = s.type == "local-candidate" ? StatsReport::Type::IceLocalCandidate
                                                     : StatsReport::Type::IceRemoteCandidate;
                // The address may come under either name; "address" is preferred and "ip" is the
                // fallback.
                std::string address = s.stringMember("address");
                if (address.empty()) address = s.stringMember("ip");
                r.values["ipAddress"] = address;
                // The port is reported as text while the priority below stays a number; readers of
                // these values have to expect both types.
                r.values["portNumber"] = std::to_string(s.intMember("port"));
                r.values["transport"] = s.stringMember("protocol");
                r.values["candidateType"] = legacyCandidateType(s.stringMember("candidateType"));
                r.values["priority"] = s.intMember("priority");
                reports.push_back(std::move(r));
            } else if (s.type == "candidate-pair") {
                r.type = StatsReport::Type::CandidatePair;
                // Candidate ids pass through unchanged, as does the id of each candidate report,
                // so a pair can be matched to its candidates by comparing strings.
                r.values["localCandidateId"] = s.stringMember("localCandidateId");
                r.values["remoteCandidateId"] = s.stringMember("remoteCandidateId");
                reports.push_back(std::move(r));
            }
        }
        std::vector<std::shared_ptr<GstDataChannel>> channels;
        {
            std::lock_guard lock(m_pc.m_mutex);
            // Copied for the same reason as the transceivers: the channels' accessors are then
            // called without the connection's mutex held.
            channels = m_pc.m_dataChannels;
        }
        for (const auto& c : channels) {
            StatsReport r;
            r.type = StatsReport::Type::DataChannel;
            // The id uses the number alone, so channel 1 is "datachannel_1" here but "DC1-" plus
            // its label in the standard report.
            r.id = "datachannel_" + std::to_string(c->id());
            r.timestampMs = m_nowMs;
            r.values["label"] = c->label();
            r.values["datachannelid"] = static_cast<std::int64_t>(c->id());
            r.values["messagesSent"] = static_cast<std::int64_t>(c->messagesSent());
            r.values["messagesReceived"] = static_cast<std::int64_t>(c->messagesReceived());
            reports.push_back(std::move(r));
        }
    }
    return reports;
}

}  // namespace zuv::webrtc::internal
