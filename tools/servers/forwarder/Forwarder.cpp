/*
 * Forwards RTP from publishing sessions to subscribing ones, rewriting headers and re-encrypting
 * for each receiver. Control requests create sessions, feeds and outlets; datagrams then take a
 * session through STUN checks and the DTLS handshake to Connected, after which media passes from
 * onRtp through feedFor to send. Maps own the sessions and feeds, and each session owns its
 * outlets, while feeds and outlets point at each other with raw pointers that attach, detach,
 * unpublish and closeSession must keep in step. onTick has to run regularly for handshake
 * retransmission, consent expiry and receiver reports.
 */
#include "Forwarder.h"

#include "NetworkOrder.h"

#include "Stun.h"

#include <opus/opus.h>
#include <openssl/rand.h>

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace zuv::forwarder {

namespace {

constexpr uint32_t kEnergyEvery = 25; // Opus packets, half a second of 20 ms packets
// Of every 25 packets the first 5 are decoded and the last 3 of those measured, so metering costs
// a fifth of full decoding.
constexpr uint32_t kEnergyRun = 5;
constexpr uint32_t kEnergySettle = 2; // the first of a run only bring the decoder back in step
constexpr std::size_t kMaxAddresses = 8;
constexpr std::size_t kMaxStreamsPerSession = 64;
constexpr int64_t kFeedQuietMs = 1000;
// The sender ssrc in the receiver reports and key frame requests we originate.
constexpr uint32_t kOwnRtcpSsrc = 1;
constexpr int64_t kReportEveryMs = 1000;


// ICE credentials: ufrag 8 and pwd 24 characters of the ICE character set.
std::string randomIceText(std::size_t length) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The length must not exceed these 64 bytes; the callers ask for 8 and 24.
    unsigned char bytes[64];
    RAND_bytes(bytes, int(length));
    std::string out;
    // The alphabet has exactly 64 characters, so the low six bits pick each with equal chance.
    for (std::size_t i = 0; i < length; ++i) out += chars[bytes[i] & 63];
    return out;
}

// Session and feed ids as text, whether the request gave a string or a number.
std::string idOf(const QJsonValue &v) {
    if (v.isString()) return v.toString().toStdString();
    if (v.isDouble()) {
        double d = v.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly. The number 42 and the string "42"
        // name the same session; 1.5 gives an empty id, which callers refuse or fail to find.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) return std::to_string(int64_t(d));
    }
    return {};
}

bool ssrcOf(const QJsonValue &v, uint32_t &out) {
    // A missing ssrc is valid and becomes 0, meaning not declared; subscribe, which needs a real
    // one, refuses 0 itself.
    if (v.isUndefined() || v.isNull()) {
        out = 0;
        return true;
    }
    double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d > 4294967295.0 || std::floor(d) != d) return false;
    out = uint32_t(d);
    return true;
}

const char *stateName(Session::State s) {
    switch (s) {
    case Session::State::New: return "new";
    case Session::State::Checking: return "checking";
    case Session::State::Connecting: return "connecting";
    case Session::State::Connected: return "connected";
    }
    return "";
}

} // namespace

Forwarder::Forwarder(UdpSocket &socket, SendLanes &lanes, const DtlsIdentity &identity, Emit onEvent)
    : m_socket(socket), m_lanes(lanes), m_identity(identity), m_context(identity.newContext(true)), m_emit(std::move(onEvent)) {}

Forwarder::~Forwarder() {
    // Sessions close first because their DTLS shutdown still sends through the socket and their
    // closed events still go through the emit callback.
    closeAll();
    SSL_CTX_free(m_context);
}

void Forwarder::closeAll() {
    while (!m_sessions.empty()) closeSession(*m_sessions.begin()->second, "close");
    flush();
}

void Forwarder::flush() {
    m_lanes.flush();
    m_socket.flush();
}

// ---- control ----

Session *Forwarder::sessionOf(const QJsonObject &request, QString &error) {
    std::string id = idOf(request.value("session"));
    auto it = m_sessions.find(id);
    if (it == m_sessions.end()) {
        error = id.empty() ? QStringLiteral("no session named") : QStringLiteral("no session %1").arg(QString::fromStdString(id));
        return nullptr;
    }
    return it->second.get();
}

// Runs one request: true with the reply filled where the operation has something to say, or false
// with the error text set.
bool Forwarder::handle(const QJsonObject &request, QJsonObject &reply, QString &error, int64_t now) {
    const QString op = request.value("op").toString();
    // Packets already queued leave before the request changes the sessions and outlets they were
    // built for.
    flush();
    if (op == "open") return open(request, reply, error, now);
    if (op == "stats") {
        reply = stats(now);
        return true;
    }
    if (op == "forwarding") {
        if (!request.value("on").isBool()) {
            error = "forwarding needs \"on\": true or false";
            return false;
        }
        // Feeds go on being received and counted while forwarding is off. Switching it on asks
        // each watched video feed for a key frame, since its receivers missed the pictures in
        // between.
        m_forwarding = request.value("on").toBool();
        if (m_forwarding)
            for (auto &[id, feed] : m_feeds)
                if (!feed->outlets.empty()) askKeyFrame(*feed, true, now);
        reply.insert("on", m_forwarding);
        return true;
    }
    if (op == "consent") {
        const double ms = request.value("ms").toDouble(-1);
        // A missing or non-numeric value reads as -1 and is refused like one out of range.
        if (ms < 100 || ms > 3600000) {
            error = "consent needs \"ms\" from 100 to 3600000";
            return false;
        }
        m_consentMs = int64_t(ms);
        reply.insert("ms", double(m_consentMs));
        return true;
    }
    if (op == "keyframe") {
        auto it = m_feeds.find(idOf(request.value("feed")));
        if (it == m_feeds.end()) {
            error = "no such feed";
            return false;
        }
        askKeyFrame(*it->second, true, now);
        return true;
    }
    // Unknown operations are turned away before the session lookup, so a misspelt op is reported
    // as such and not as a missing session.
    if (op != "publish" && op != "unpublish" && op != "subscribe" && op != "unsubscribe" && op != "close" &&
        op != "hold") {
        error = op.isEmpty() ? QStringLiteral("a request needs \"op\"") : QStringLiteral("unknown op %1").arg(op);
        return false;
    }
    Session *s = sessionOf(request, error);
    if (!s) return false;
    if (op == "publish") return publish(*s, request, error, now);
    if (op == "subscribe") return subscribe(*s, request, error, now);
    if (op == "close") {
        closeSession(*s, "close");
        return true;
    }
    if (op == "hold") {
        if (!request.value("on").isBool()) {
            error = "hold needs \"on\": true or false";
            return false;
        }
        s->held = request.value("on").toBool();
        // Heard again from now: a released session gets its whole consent period back.
        if (!s->held) s->lastHeard = now;
        reply.insert("on", s->held);
        return true;
    }
    // Both removals share this loop and pass over entries that do not match, including feeds owned
    // by another session, so repeating a request does no harm.
    const bool byFeed = op == "unpublish";
    const QJsonArray list = request.value(byFeed ? "feeds" : "ssrcs").toArray();
    for (const QJsonValue &v : list) {
        if (byFeed) {
            std::string feedId = idOf(v);
            auto it = m_feeds.find(feedId);
            if (it != m_feeds.end() && it->second->owner == s) unpublish(*s, feedId);
            continue;
        }
        uint32_t ssrc = 0;
        auto it = ssrcOf(v, ssrc) ? s->outlets.find(ssrc) : s->outlets.end();
        if (it == s->outlets.end()) continue;
        detach(*it->second);
        // The outlet stays in the map with its numbering and SRTP index. A later subscribe to the
        // same ssrc continues from there, where restarting would repeat packet indexes under the
        // same key.
        it->second->active = false;
    }
    return true;
}

// Creates a session, or gives an existing one fresh ICE credentials. Only creation demands a
// fingerprint; a restart without one keeps the earlier value.
bool Forwarder::open(const QJsonObject &request, QJsonObject &reply, QString &error, int64_t now) {
    std::string id = idOf(request.value("session"));
    std::string fingerprint = request.value("remoteFingerprint").toString().toStdString();
    if (id.empty()) {
        error = "open needs \"session\"";
        return false;
    }
    auto it = m_sessions.find(id);
    Session *s = nullptr;
    if (it == m_sessions.end()) {
        if (fingerprint.find(' ') == std::string::npos) {
            error = "open needs \"remoteFingerprint\" as \"<hash> <hex>\"";
            return false;
        }
        auto created = std::make_unique<Session>();
        s = created.get();
        s->id = id;
        s->openedAt = now;
        m_sessions.emplace(id, std::move(created));
    } else {
        // An ICE restart: new credentials, the DTLS association and its keys kept.
        s = it->second.get();
        // The old ufrag must go before it is overwritten, or the map would keep an entry that
        // closeSession no longer finds.
        m_byUfrag.erase(s->ufrag);
        // The restart counts as being heard, so the peer has a full consent period to check with
        // the new credentials.
        s->lastCheck = now;
        s->lastHeard = now;
    }
    s->ufrag = randomIceText(8);
    s->pwd = randomIceText(24);
    s->remoteUfrag = request.value("remoteUfrag").toString().toStdString();
    s->remotePwd = request.value("remotePwd").toString().toStdString();
    if (!fingerprint.empty()) s->remoteFingerprint = fingerprint;
    m_byUfrag[s->ufrag] = s;
    reply.insert("ufrag", QString::fromStdString(s->ufrag));
    reply.insert("pwd", QString::fromStdString(s->pwd));
    return true;
}

// Adds feeds to a session or updates those it already owns. An update keeps the Feed object, and
// with it the attached outlets, the ssrc in use and the counters.
bool Forwarder::publish(Session &s, const QJsonObject &request, QString &error, int64_t now) {
    const QJsonArray feeds = request.value("feeds").toArray();
    for (const QJsonValue &v : feeds) {
        const QJsonObject f = v.toObject();
        std::string feedId = idOf(f.value("feed"));
        QString kind = f.value("kind").toString();
        uint32_t ssrc = 0;
        if (feedId.empty() || (kind != "audio" && kind != "video") || !ssrcOf(f.value("ssrc"), ssrc)) {
            error = "a feed needs \"feed\", \"kind\" (audio or video) and a numeric \"ssrc\"";
            return false;
        }
        auto found = m_feeds.find(feedId);
        // A feed id is unique across all sessions, and the session that published it first keeps
        // it until it unpublishes or closes.
        if (found != m_feeds.end() && found->second->owner != &s) {
            error = QStringLiteral("feed %1 is another session's").arg(QString::fromStdString(feedId));
            return false;
        }
        Feed *feed = nullptr;
        if (found == m_feeds.end()) {
            auto created = std::make_unique<Feed>();
            feed = created.get();
            feed->id = feedId;
            feed->owner = &s;
            m_feeds.emplace(feedId, std::move(created));
            s.feeds.push_back(feed);
        } else {
            feed = found->second.get();
        }
        feed->video = kind == "video";
        feed->mid = f.value("mid").toString().toStdString();
        feed->declaredSsrc = ssrc;
        // The table is emptied first so that payload types from an earlier publish do not survive
        // an update.
        std::fill(std::begin(feed->codecOf), std::end(feed->codecOf), Codec::None);
        const QJsonObject payloads = f.value("payloads").toObject();
        for (auto p = payloads.begin(); p != payloads.end(); ++p) {
            bool ok = false;
            // JSON object keys are text, so payload type 111 arrives as "111".
            int pt = p.key().toInt(&ok);
            QByteArray name = p.value().toString().toLatin1();
            if (!ok || pt < 0 || pt > 127 || name.isEmpty()) {
                error = "payloads map payload types 0-127 to codec names";
                return false;
            }
            feed->codecOf[pt] = codecByName(name.constData(), std::size_t(name.size()));
        }
    }
    // Outlets that named a feed before it was published take it now.
    for (auto &[sid, session] : m_sessions)
        for (auto &[ssrc, outlet] : session->outlets)
            if (!outlet->feed && outlet->active) {
                auto it = m_feeds.find(outlet->feedId);
                // Only feeds of this session can have appeared just now, so others need no look.
                if (it != m_feeds.end() && it->second->owner == &s) attach(*outlet, it->second.get(), now);
            }
    return true;
}

void Forwarder::unpublish(Session &s, const std::string &feedId) {
    auto it = m_feeds.find(feedId);
    if (it == m_feeds.end()) return;
    Feed *feed = it->second.get();
    // The outlets keep their feedId and stay active, which is what publish looks for when the feed
    // returns.
    for (Outlet *o : feed->outlets) o->feed = nullptr; // waits for the feed to come back
    s.feeds.erase(std::remove(s.feeds.begin(), s.feeds.end(), feed), s.feeds.end());
    // The decoder is a raw libopus handle, created on demand in measureSound and released here.
    if (feed->decoder) opus_decoder_destroy(feed->decoder);
    // feedId may refer to the feed's own id, as it does when closeSession calls, so it must not be
    // read after this erase.
    m_feeds.erase(it);
}

// Creates or updates outlets, keyed by the ssrc the receiver will see. The feed may still be
// unknown: the outlet then waits until publish attaches it.
bool Forwarder::subscribe(Session &s, const QJsonObject &request, QString &error, int64_t now) {
    const QJsonArray outlets = request.value("outlets").toArray();
    for (const QJsonValue &v : outlets) {
        const QJsonObject o = v.toObject();
        std::string feedId = idOf(o.value("feed"));
        uint32_t ssrc = 0;
        if (feedId.empty() || !ssrcOf(o.value("ssrc"), ssrc) || ssrc == 0) {
            error = "an outlet needs \"feed\" and a non-zero \"ssrc\"";
            return false;
        }
        int16_t payloadOf[8];
        // -1 marks a codec the receiver does not take; send drops packets of that codec for this
        // outlet.
        std::fill(std::begin(payloadOf), std::end(payloadOf), int16_t(-1));
        const QJsonObject payloads = o.value("payloads").toObject();
        for (auto p = payloads.begin(); p != payloads.end(); ++p) {
            QByteArray name = p.key().toLatin1();
            double pt = p.value().toDouble(-1);
            if (!p.value().isDouble() || pt < 0 || pt > 127 || std::floor(pt) != pt) {
                error = "payloads map codec names to payload types 0-127";
                return false;
            }
            Codec codec = codecByName(name.constData(), std::size_t(name.size()));
            // The array is indexed by codec. When two names resolve to the same codec, the first
            // in the object's key order keeps its payload type.
            if (std::size_t(codec) < 8 && payloadOf[std::size_t(codec)] < 0) payloadOf[std::size_t(codec)] = int16_t(pt);
        }
        // Sessions that forward are spread over the send threads as they take their first outlet.
        if (s.outlets.empty()) s.lane = m_nextLane++ % m_lanes.count();
        auto &slot = s.outlets[ssrc];
        if (!slot) {
            // Outlets live on the heap because feeds hold their addresses, which must not change
            // as the map grows.
            slot = std::make_unique<Outlet>();
            slot->owner = &s;
            slot->ssrc = ssrc;
        }
        Outlet &outlet = *slot;
        std::copy(std::begin(payloadOf), std::end(payloadOf), outlet.payloadOf);
        outlet.feedId = feedId;
        outlet.active = true;
        auto it = m_feeds.find(feedId);
        Feed *feed = it == m_feeds.end() ? nullptr : it->second.get();
        // An outlet already on this feed is left attached, so repeating a subscribe asks for no
        // extra key frame.
        if (outlet.feed != feed || !feed) attach(outlet, feed, now);
    }
    return true;
}

void Forwarder::attach(Outlet &outlet, Feed *feed, int64_t now) {
    // Detaching first keeps an outlet in one feed's list at most and listed there once, so a
    // packet is not sent to it twice.
    detach(outlet);
    outlet.feed = feed;
    if (!feed || !outlet.active) return;
    feed->outlets.push_back(&outlet);
    // What went out before this outlet took it cannot be decoded without a new key frame. A
    // session not yet connected gets nothing until it is, and its connection asks then: a key
    // frame asked now would pass before it could be sent.
    const Session &to = *outlet.owner;
    if (feed->video && to.state == Session::State::Connected && to.hasSelected) askKeyFrame(*feed, true, now);
}

void Forwarder::detach(Outlet &outlet) {
    if (!outlet.feed) return;
    auto &list = outlet.feed->outlets;
    list.erase(std::remove(list.begin(), list.end(), &outlet), list.end());
    outlet.feed = nullptr;
}

// Ends a session and erases it, so the reference passed in is dead on return and callers must
// leave at once. Other sessions' outlets on its feeds fall back to waiting.
void Forwarder::closeSession(Session &s, const char *reason) {
    flush();
    while (!s.feeds.empty()) unpublish(s, s.feeds.front()->id);
    // Feeds of other sessions still point at these outlets; a pointer left behind would be
    // followed on that feed's next packet.
    for (auto &[ssrc, outlet] : s.outlets) detach(*outlet);
    for (const PeerAddress &a : s.addresses) {
        auto it = m_byAddress.find(a);
        // An address may have moved to another session since, so only entries that still lead here
        // are removed.
        if (it != m_byAddress.end() && it->second == &s) m_byAddress.erase(it);
    }
    auto u = m_byUfrag.find(s.ufrag);
    if (u != m_byUfrag.end() && u->second == &s) m_byUfrag.erase(u);
    // The close_notify is sent to the selected address through this session, so it has to precede
    // the erase; the flush after it covers what is still queued.
    if (s.dtls) s.dtls->shutdown();
    m_socket.flush();
    QJsonObject event{{"event", "closed"}, {"session", QString::fromStdString(s.id)}, {"reason", reason}};
    // The id is copied because the original is destroyed by the erase that uses it.
    std::string id = s.id;
    m_sessions.erase(id);
    // Emitted last, so whoever handles the event finds the session already gone.
    m_emit(event);
}

QJsonObject Forwarder::stats(int64_t) const {
    QJsonArray feeds;
    for (const auto &[id, f] : m_feeds) {
        // Counters become doubles because JSON numbers are, exact up to 2^53.
        feeds.append(QJsonObject{{"feed", QString::fromStdString(id)},
                                 {"session", QString::fromStdString(f->owner->id)},
                                 {"kind", f->video ? "video" : "audio"},
                                 {"ssrc", double(f->ssrc)},
                                 {"packets", double(f->packets)},
                                 {"bytes", double(f->bytes)},
                                 {"frames", double(f->frames)},
                                 {"audioBlocks", double(f->audioBlocks)},
                                 {"audioRms", f->audioRms},
                                 {"width", f->width},
                                 {"height", f->height},
                                 {"subscribers", int(f->outlets.size())},
                                 {"lastPacketMs", double(f->lastPacketWallMs)}});
    }
    QJsonArray sessions;
    for (const auto &[id, s] : m_sessions) {
        sessions.append(QJsonObject{{"session", QString::fromStdString(id)},
                                    {"state", stateName(s->state)},
                                    {"remote", s->hasSelected ? QString::fromStdString(s->selected.text()) : QString()},
                                    {"received", double(s->received)},
                                    {"sent", double(s->sent)},
                                    {"outlets", int(s->outlets.size())},
                                    {"checks", double(s->checks)},
                                    {"keepalives", double(s->keepalives)},
                                    {"held", s->held}});
    }
    const Counters &c = m_counters;
    // Datagram totals add what the socket sent itself to what the send lanes sent, and likewise
    // for failures.
    QJsonObject counters{{"datagramsIn", double(m_socket.datagramsIn)},
                         {"datagramsOut", double(m_socket.datagramsOut + m_lanes.sent())},
                         {"malformed", double(c.malformed + m_socket.truncated)},
                         {"unknownSource", double(c.unknownSource)},
                         {"srtpAuth", double(c.srtpAuth)},
                         {"replay", double(c.replay)},
                         {"stunAuth", double(c.stunAuth)},
                         {"sendFailed", double(m_socket.sendFailed + m_lanes.failed())},
                         {"notForwarded", double(c.notForwarded)},
                         {"nacksDropped", double(c.nacks)},
                         {"keyFrameAsks", double(c.keyFrameAsks)},
                         {"held", double(c.held)}};
    return QJsonObject{{"feeds", feeds}, {"sessions", sessions}, {"counters", counters}, {"forwarding", m_forwarding}};
}

void Forwarder::onTick(int64_t now) {
    // However often ticks come, reports go out at most once a second.
    if (now - m_lastReports >= kReportEveryMs) {
        m_lastReports = now;
        for (auto &[id, s] : m_sessions)
            if (!s->feeds.empty()) sendReceiverReport(*s, now);
    }
    // Sessions to end are collected first, since closeSession erases from the map being walked.
    // Silence counts from the last authenticated sign of life, or from opening if there was none:
    // with consent at 30000 ms, a session opened at 5000 and never heard ends on the first tick
    // after 35000. Held sessions lapse too, as their datagrams do not refresh the time.
    std::vector<std::pair<std::string, const char *>> ending;
    for (auto &[id, s] : m_sessions) {
        if (s->dtls && s->state == Session::State::Connecting &&
            s->dtls->onTimer() == DtlsTransport::State::Failed) {
            std::fprintf(stderr, "zuv_media_forwarder: a session's DTLS ended: %s\n", s->dtls->error().c_str());
            ending.emplace_back(id, "dtls");
        }
        else if (now - (s->lastHeard ? s->lastHeard : s->openedAt) > m_consentMs) {
            std::fprintf(stderr, "zuv_media_forwarder: a session's consent lapsed: %llu checks, %llu keepalives, "
                                 "the last check %lld ms ago\n",
                         (unsigned long long)s->checks, (unsigned long long)s->keepalives,
                         (long long)(s->lastCheck ? now - s->lastCheck : -1));
            ending.emplace_back(id, "consent");
        }
    }
    for (auto &[id, reason] : ending) {
        auto it = m_sessions.find(id);
        if (it != m_sessions.end()) closeSession(*it->second, reason);
    }
    flush();
}

// ---- the media plane ----

void Forwarder::onDatagram(const uint8_t *data, std::size_t length, const PeerAddress &from, int64_t now,
                           int64_t wallMs) {
    if (length == 0) {
        ++m_counters.malformed;
        return;
    }
    uint8_t first = data[0];
    // The first byte tells the protocols sharing the port apart: 0-3 is STUN, 20-63 DTLS, 128-191
    // RTP or RTCP. STUN goes ahead of the address lookup because a successful check is what makes
    // an address known.
    if (first < 4) {
        onStun(data, length, from, now);
        return;
    }
    auto it = m_byAddress.find(from);
    if (it == m_byAddress.end()) {
        ++m_counters.unknownSource;
        return;
    }
    Session &s = *it->second;
    // While held, a session's traffic is counted and dropped, so neither its media nor its DTLS
    // advances.
    if (s.held) {
        ++m_counters.held;
        return;
    }
    if (first >= 20 && first < 64) {
        onDtls(s, data, length, now);
    } else if (first >= 128 && first < 192) {
        // Until the handshake has given the keys, media cannot be decrypted.
        if (s.state != Session::State::Connected) {
            ++m_counters.unknownSource;
            return;
        }
        // The packet is changed in place: the receive slot is ours until the next batch.
        uint8_t *packet = const_cast<uint8_t *>(data);
        // The second byte separates the two: 192-223 covers the RTCP packet types, such as 200 for
        // a sender report. RTP with the marker set and payload type 64-95 would land there as
        // well, so those types cannot be used here.
        if (length >= 2 && data[1] >= 192 && data[1] <= 223) onRtcp(s, packet, length, now);
        else onRtp(s, packet, length, now, wallMs);
    } else {
        ++m_counters.malformed;
    }
}

void Forwarder::onStun(const uint8_t *data, std::size_t length, const PeerAddress &from, int64_t now) {
    StunMessage m;
    if (!parseStun(data, length, m)) {
        ++m_counters.malformed;
        return;
    }
    if (m.type == stun::kBindingIndication) {
        // The keepalive a full agent may send in place of checks (libnice does, every 25 s): it
        // carries no integrity, so it counts only from an address a check already proved.
        auto known = m_byAddress.find(from);
        if (known != m_byAddress.end() && known->second->held) {
            ++m_counters.held;
        } else if (known != m_byAddress.end()) {
            known->second->lastHeard = now;
            ++known->second->keepalives;
        }
        return;
    }
    if (m.type != stun::kBindingRequest) return; // a lite agent sends no requests, so takes no answers
    // The username is our ufrag, a colon, then the peer's. Our ufrags contain no colon, so the
    // first one is the divider.
    auto colon = m.username.find(':');
    Session *s = nullptr;
    if (colon != std::string_view::npos) {
        auto it = m_byUfrag.find(std::string(m.username.substr(0, colon)));
        if (it != m_byUfrag.end()) s = it->second;
    }
    if (s && s->held) {
        ++m_counters.held;
        return;
    }
    // The peer signs its checks with our password. Its own half of the username is compared only
    // when the open request named a remote ufrag.
    bool ok = s && stunIntegrityMatches(data, m, s->pwd) &&
              (s->remoteUfrag.empty() || m.username.substr(colon + 1) == s->remoteUfrag);
    uint8_t *out = m_socket.slot();
    if (!ok) {
        ++m_counters.stunAuth;
        StunWriter w(out, UdpSocket::kSlotSize, stun::kBindingError, m.transactionId);
        // 400 answers a request that lacks its username or integrity, 401 one whose credentials do
        // not fit. The error carries no integrity, as no common password has been established.
        if (m.username.empty() || !m.integrityOffset) w.addErrorCode(400, "Bad Request");
        else w.addErrorCode(401, "Unauthenticated");
        w.addFingerprint();
        if (w.length()) m_socket.commit(w.length(), from);
        return;
    }
    auto mapped = m_byAddress.find(from);
    if (mapped == m_byAddress.end() || mapped->second != s) {
        if (mapped != m_byAddress.end()) {
            auto &others = mapped->second->addresses;
            // The address now belongs to the session that just proved it, so it leaves the former
            // one's list; the map can name only one owner.
            others.erase(std::remove(others.begin(), others.end(), from), others.end());
        }
        if (s->addresses.size() >= kMaxAddresses) {
            // The list is in order of arrival, so this drops the oldest address other than the
            // selected one. Entries are distinct and the limit is 8, so at least seven qualify and
            // the search succeeds.
            auto oldest = std::find_if(s->addresses.begin(), s->addresses.end(),
                                       [&](const PeerAddress &a) { return !(s->hasSelected && a == s->selected); });
            m_byAddress.erase(*oldest);
            s->addresses.erase(oldest);
        }
        s->addresses.push_back(from);
        m_byAddress[from] = s;
    }
    s->lastCheck = now;
    s->lastHeard = now;
    ++s->checks;
    if (s->state == Session::State::New) s->state = Session::State::Checking;
    // The first proven address is used at once, so sending need not wait for a nomination;
    // afterwards only a check with USE-CANDIDATE moves it.
    if (m.useCandidate || !s->hasSelected) {
        s->selected = from;
        s->hasSelected = true;
    }
    StunWriter w(out, UdpSocket::kSlotSize, stun::kBindingSuccess, m.transactionId);
    w.addXorAddress(stun::kXorMappedAddress, from.get());
    // Integrity comes before the fingerprint, because the fingerprint covers everything ahead of
    // it and must be the last attribute.
    w.addIntegrity(s->pwd);
    w.addFingerprint();
    if (w.length()) m_socket.commit(w.length(), from);
}

void Forwarder::sendTo(Session &s, const uint8_t *data, std::size_t length) {
    // Without a selected address the record is dropped; during a handshake the DTLS timer sends it
    // again.
    if (s.hasSelected && !s.held) m_socket.sendNow(data, length, s.selected);
}

void Forwarder::onDtls(Session &s, const uint8_t *data, std::size_t length, int64_t now) {
    if (!s.dtls) {
        Session *self = &s;
        // The transport appears with the peer's first DTLS datagram. Its callback may keep a plain
        // session pointer, since the session owns the transport and sits at a fixed heap address.
        s.dtls = std::make_unique<DtlsTransport>(m_context, true,
                                                 [this, self](const uint8_t *d, std::size_t n) { sendTo(*self, d, n); });
        s.state = Session::State::Connecting;
    }
    DtlsTransport::State state = s.dtls->receive(data, length);
    if (state == DtlsTransport::State::Failed || state == DtlsTransport::State::Closed) {
        std::fprintf(stderr, "zuv_media_forwarder: a session's DTLS ended: %s\n", s.dtls->error().c_str());
        closeSession(s, "dtls");
        return;
    }
    // Past this point runs once per session, on the datagram that completes the handshake; later
    // records are only read for alerts.
    if (state != DtlsTransport::State::Connected || s.state == Session::State::Connected) return;
    SrtpKeys keys;
    // The handshake took the certificate unseen, so this comparison ties the peer to the
    // fingerprint given at open. No key is installed before it passes.
    if (!s.dtls->peerMatches(s.remoteFingerprint) || !s.dtls->exportKeys(keys)) {
        std::fprintf(stderr, "zuv_media_forwarder: a session's peer %s\n",
                     s.dtls->peerMatches(s.remoteFingerprint) ? "negotiated no AES_CM_128_HMAC_SHA1_80"
                                                              : "has a certificate its fingerprint does not name");
        closeSession(s, "dtls");
        return;
    }
    // We are the DTLS server: the client's keys protect what it sends, ours what we send.
    s.inbound.setMasterKey(keys.clientKey.data(), keys.clientSalt.data());
    s.outbound.setMasterKey(keys.serverKey.data(), keys.serverSalt.data());
    OPENSSL_cleanse(&keys, sizeof keys);
    // Set only after both keys are in place, because send and askKeyFrame take Connected to mean
    // that packets can be protected.
    s.state = Session::State::Connected;
    m_emit(QJsonObject{{"event", "connected"}, {"session", QString::fromStdString(s.id)}});
    // These are the requests attach held back while the session could not receive.
    for (auto &[ssrc, outlet] : s.outlets)
        if (outlet->feed && outlet->feed->video) askKeyFrame(*outlet->feed, true, now);
}

// Finds the feed for a stream: by the ssrc already in use, then by the declared one, then by
// payload type. It returns null when no feed may take the stream, and onRtp counts such packets as
// not forwarded.
Feed *Forwarder::feedFor(Session &s, uint32_t ssrc, uint8_t payloadType, int64_t now) {
    for (Feed *f : s.feeds)
        if (f->ssrc == ssrc) return f;
    Feed *chosen = nullptr;
    for (Feed *f : s.feeds)
        if (f->declaredSsrc == ssrc) chosen = f;
    if (!chosen) {
        // Each kind feeds from its first stream, a later one once the first went quiet.
        for (Feed *f : s.feeds) {
            Codec c = f->codecOf[payloadType];
            // Retransmission streams are passed over so that they cannot take a feed from the
            // media stream.
            if (c == Codec::None || c == Codec::Rtx) continue;
            // Only the first feed that knows the payload type is considered. If it is fed by ssrc
            // 1000, a stream 2000 is ignored until 1000 has been silent for 1000 ms, then takes
            // over.
            if (f->ssrc == 0 || now - f->lastPacket >= kFeedQuietMs) chosen = f;
            break;
        }
    }
    if (!chosen) return nullptr;
    chosen->ssrc = ssrc;
    // A receiver cannot decode a new stream from the middle, so the switch asks for a key frame at
    // once.
    if (chosen->video) askKeyFrame(*chosen, true, now);
    return chosen;
}

// Turns an SRTP result into yes or no and counts each kind of refusal separately.
bool Forwarder::accepted(SrtpResult result) {
    switch (result) {
    case SrtpResult::Ok: return true;
    case SrtpResult::Malformed: ++m_counters.malformed; break;
    case SrtpResult::AuthFailed: ++m_counters.srtpAuth; break;
    case SrtpResult::Replayed: ++m_counters.replay; break;
    }
    return false;
}

// Decrypts a packet, locates its payload, picks the feed and sends the payload to every outlet on
// it. Counting also happens while forwarding is off.
void Forwarder::onRtp(Session &s, uint8_t *data, std::size_t length, int64_t now, int64_t wallMs) {
    if (length < 12) {
        ++m_counters.malformed;
        return;
    }
    uint32_t ssrc = readU32(data + 8);
    auto index = s.receiveIndex.find(ssrc);
    if (index == s.receiveIndex.end()) {
        if (s.receiveIndex.size() >= kMaxStreamsPerSession) {
            ++m_counters.malformed;
            return;
        }
        // Rollover count and highest sequence number belong to a single stream, so each ssrc has
        // its own receive index.
        index = s.receiveIndex.emplace(ssrc, SrtpReceiveIndex{}).first;
    }
    if (!accepted(s.inbound.unprotectRtp(data, length, index->second))) return;
    ++s.received;
    // Reached only by authenticated packets, so media keeps the session alive as checks do.
    s.lastHeard = now;
    // The low four bits count contributing sources. A first byte of 0x92 has two of them and an
    // extension: 12 + 8 = 20, and an extension of one word adds 4 + 4, so the payload starts at
    // 28.
    std::size_t header = 12 + 4 * std::size_t(data[0] & 0x0f);
    if (data[0] & 0x10) header += 4 + 4 * std::size_t(readU16(data + header + 2)); // checked by unprotect
    // The last byte of a padded packet gives the padding length, itself included; the sum is then
    // checked against the packet, as that byte can hold up to 255.
    std::size_t padding = (data[0] & 0x20) && length > header ? data[length - 1] : 0;
    if (header + padding > length) {
        ++m_counters.malformed;
        return;
    }
    uint8_t payloadType = data[1] & 0x7f;
    Feed *feed = feedFor(s, ssrc, payloadType, now);
    Codec codec = feed ? feed->codecOf[payloadType] : Codec::None;
    std::size_t payloadLength = length - header - padding;
    // Packets holding nothing but padding end here as well, having no media to pass on.
    if (!feed || codec == Codec::None || codec == Codec::Rtx || payloadLength == 0) {
        ++m_counters.notForwarded;
        return;
    }
    bool marker = data[1] & 0x80;
    feed->lastPacket = now;
    feed->lastPacketWallMs = wallMs;
    feed->bytes += length;
    count(*feed, codec, data + header, payloadLength, marker);
    if (!m_forwarding) return;
    for (Outlet *outlet : feed->outlets) send(*outlet, codec, data, data + header, payloadLength);
}

void Forwarder::count(Feed &feed, Codec codec, const uint8_t *payload, std::size_t length, bool marker) {
    ++feed.packets;
    if (feed.video) {
        PictureSize size = pictureSize(codec, payload, length);
        // A picture size found in the payload is taken as the sign of a key frame, and askKeyFrame
        // relies on this flag.
        if (size.width > 0) {
            feed.width = size.width;
            feed.height = size.height;
            feed.keyFrameSinceAsk = true;
        }
        // The marker is set on a frame's last packet, so counting markers counts frames.
        if (marker) ++feed.frames;
        return;
    }
    if (codec == Codec::Opus) measureSound(feed, payload, length);
}

void Forwarder::measureSound(Feed &feed, const uint8_t *payload, std::size_t length) {
    // Counts 10 ms blocks: a 20 ms packet is 200 tenths and adds 2.
    feed.audioBlocks += uint64_t(opusDurationTenthsMs(payload, length) / 100);
    // The phase runs from 0 to 24. Packets 0-4 are decoded, 2-4 measured, and packet 4 emits the
    // event.
    uint32_t phase = feed.meterPackets++ % kEnergyEvery;
    if (phase >= kEnergyRun) return;
    if (!feed.decoder) {
        int error = 0;
        feed.decoder = opus_decoder_create(48000, 1, &error);
        // Without a decoder no samples come out, and the run still ends with an event.
        if (error != OPUS_OK) feed.decoder = nullptr;
    }
    // All feeds share this buffer, so metering must stay on a single thread.
    static int16_t pcm[5760]; // 120 ms at 48 kHz, the longest packet
    int samples = feed.decoder ? opus_decode(feed.decoder, payload, opus_int32(length), pcm, 5760, 0) : 0;
    if (samples > 0 && phase >= kEnergySettle) {
        double loudest = loudestBlock(pcm, std::size_t(samples));
        feed.runLoudest = std::max(feed.runLoudest, loudest);
        // audioRms keeps the loudest block over the feed's whole life, while runLoudest starts
        // again with each run.
        if (loudest > feed.audioRms) feed.audioRms = int(std::lround(loudest));
    }
    if (phase + 1 == kEnergyRun) {
        m_emit(QJsonObject{{"event", "energy"},
                           {"feed", QString::fromStdString(feed.id)},
                           {"rms", int(std::lround(feed.runLoudest))},
                           {"loudest", feed.audioRms}});
        feed.runLoudest = 0;
    }
}

void Forwarder::send(Outlet &outlet, Codec codec, const uint8_t *header, const uint8_t *payload,
                     std::size_t length) {
    // The mask keeps the index within the eight entries.
    int pt = outlet.payloadOf[std::size_t(codec) & 7];
    Session &to = *outlet.owner;
    if (pt < 0 || to.state != Session::State::Connected || !to.hasSelected || to.held) return;
    // The rebuilt packet has a plain 12-byte header and grows by the authentication tag; one that
    // would not fit the slot is dropped.
    if (12 + length + kSrtpTagLength > UdpSocket::kSlotSize) return;
    uint32_t ssrc = readU32(header + 8);
    uint16_t seq = readU16(header + 2);
    uint32_t ts = readU32(header + 4);
    if (!outlet.hasSource || outlet.source != ssrc) {
        // A new source continues the numbering the receiver knows.
        outlet.hasSource = true;
        outlet.source = ssrc;
        if (outlet.lastSeq >= 0) {
            // With 5000 sent last and a new source starting at 100, the offset is 4901 and the
            // packet leaves as 5001. Arithmetic modulo 65536 also covers a start at 60000: the
            // offset is 10537 and the result 5001 again. Within one source the offset stays fixed,
            // so gaps from lost packets remain visible to the receiver.
            outlet.seqOffset = uint16_t(outlet.lastSeq + 1 - seq);
            // The timestamp moves on by about one frame: 3000 ticks are 1/30 s on the 90 kHz video
            // clock, 960 are 20 ms at 48 kHz.
            outlet.tsOffset = outlet.lastTs + (outlet.feed && outlet.feed->video ? 3000 : 960) - ts;
        }
    }
    uint16_t outSeq = uint16_t(seq + outlet.seqOffset);
    uint32_t outTs = ts + outlet.tsOffset;
    outlet.lastSeq = outSeq;
    outlet.lastTs = outTs;
    uint8_t *out = m_lanes.slot(to.lane);
    // Version 2 with no padding, extension or contributing sources: the publisher's header
    // extensions are not passed on.
    out[0] = 0x80;
    // The marker is kept, as it ends a frame, and the payload type becomes the receiver's own
    // number for the codec.
    out[1] = uint8_t((header[1] & 0x80) | pt);
    writeU16(out + 2, outSeq);
    writeU32(out + 4, outTs);
    writeU32(out + 8, outlet.ssrc);
    // Each outlet gets its own copy, because encryption works in place and differs by receiver.
    std::memcpy(out + 12, payload, length);
    std::size_t n = to.outbound.protectRtp(out, 12 + length, UdpSocket::kSlotSize, outlet.index);
    if (!n) return;
    ++to.sent;
    m_lanes.commit(to.lane, n, to.selected);
}

// A publisher hears from its receiver as from any other (its sending statistics and round trip
// follow our reports): one report block a feed, nothing counted lost.
void Forwarder::sendReceiverReport(Session &s, int64_t now) {
    if (s.state != Session::State::Connected || !s.hasSelected || s.held) return;
    uint8_t *out = m_socket.slot();
    std::size_t n = 8;
    int blocks = 0;
    for (Feed *f : s.feeds) {
        auto index = s.receiveIndex.find(f->ssrc);
        // A feed without a stream yet has nothing to report. The block count is a five-bit field,
        // hence the limit of 31.
        if (!f->ssrc || index == s.receiveIndex.end() || blocks == 31) continue;
        uint8_t *b = out + n;
        // Zeros stand for no loss and no jitter, and for no sender report seen until the fields
        // below are set.
        std::memset(b, 0, 24);
        writeU32(b, f->ssrc);
        // The extended sequence number has the rollovers on top: 2 rollovers and sequence 5 give
        // 131077.
        writeU32(b + 8, index->second.roc << 16 | index->second.highestSeq);
        if (f->lastSenderReportAt) {
            writeU32(b + 16, f->lastSenderReport);
            // The delay since the sender report is in units of 1/65536 s, so 500 ms becomes 32768.
            // The publisher subtracts it to get its round trip.
            writeU32(b + 20, uint32_t((now - f->lastSenderReportAt) * 65536 / 1000));
        }
        n += 24;
        ++blocks;
    }
    if (!blocks) return;
    out[0] = uint8_t(0x80 | blocks);
    out[1] = 201;
    // RTCP lengths count 32-bit words less one: a single block makes 32 bytes, written as 7.
    writeU16(out + 2, uint16_t(n / 4 - 1));
    writeU32(out + 4, kOwnRtcpSsrc);
    std::size_t protectedLength = s.outbound.protectRtcp(out, n, UdpSocket::kSlotSize);
    if (protectedLength) m_socket.commit(protectedLength, s.selected);
}

// Asks a feed's publisher for a key frame. Forced calls skip the rate limit and come from new
// receivers, stream switches and control requests; receivers' own loss reports are not forced, so
// many viewers losing one picture cause few requests.
void Forwarder::askKeyFrame(Feed &feed, bool force, int64_t now) {
    Session &from = *feed.owner;
    // Before the first packet only the declared ssrc is known; with neither there is no stream to
    // name, and nothing is sent.
    uint32_t ssrc = feed.ssrc ? feed.ssrc : feed.declaredSsrc;
    if (!feed.video || !ssrc || from.state != Session::State::Connected || !from.hasSelected || from.held) return;
    if (!force && now - feed.lastAsk < m_keyFrameGapMs) {
        // Asks within the gap wait for the key frame already asked for; but one that went by
        // since did not serve whoever asks now (a subscriber whose receiver was not ready for
        // it, as at the start of a subscription): one more ask in the gap for that.
        if (!feed.keyFrameSinceAsk || now - feed.lastEarlyAsk < m_keyFrameGapMs) return;
        feed.lastEarlyAsk = now;
    }
    // Recorded for forced asks too, so loss reports arriving right after one are covered by it.
    feed.lastAsk = now;
    feed.keyFrameSinceAsk = false;
    // A compound packet, as receivers that want one first see an empty receiver report.
    uint8_t *out = m_socket.slot();
    out[0] = 0x80;
    out[1] = 201;
    // The two lengths are in words less one: 1 for the 8-byte report and 2 for the 12-byte
    // request, 20 bytes together.
    writeU16(out + 2, 1);
    writeU32(out + 4, kOwnRtcpSsrc);
    out[8] = 0x81; // version 2, picture loss indication
    out[9] = 206;
    writeU16(out + 10, 2);
    writeU32(out + 12, kOwnRtcpSsrc);
    writeU32(out + 16, ssrc);
    std::size_t n = from.outbound.protectRtcp(out, 20, UdpSocket::kSlotSize);
    if (!n) return;
    ++m_counters.keyFrameAsks;
    m_socket.commit(n, from.selected);
}

void Forwarder::onRtcp(Session &s, uint8_t *data, std::size_t length, int64_t now) {
    if (!accepted(s.inbound.unprotectRtcp(data, length))) return;
    ++s.received;
    s.lastHeard = now;
    for (std::size_t at = 0; at + 4 <= length;) {
        // The length field leaves out one word, so 6 means 28 bytes. The size is thus at least 4
        // and the walk through the compound packet always advances.
        std::size_t size = (std::size_t(readU16(data + at + 2)) + 1) * 4;
        if ((data[at] >> 6) != 2 || size > length - at) {
            ++m_counters.malformed;
            return;
        }
        uint8_t type = data[at + 1];
        uint8_t format = data[at] & 0x1f;
        // 28 bytes are the 8-byte header and the 20 bytes of sender information, so the reads
        // below stay inside.
        if (type == 200 && size >= 28) {
            uint32_t sender = readU32(data + at + 4);
            for (Feed *f : s.feeds)
                if (f->ssrc == sender) {
                    // The NTP timestamp fills bytes 8 to 15; its middle 32 bits, from byte 10, are
                    // what a receiver report echoes.
                    f->lastSenderReport = readU32(data + at + 10);
                    f->lastSenderReportAt = now;
                }
        }
        if (type == 205 && format == 1) ++m_counters.nacks; // not answered: no packets are kept
        if (type == 206 && (format == 1 || format == 4) && size >= 12) {
            // A picture loss names the picture's ssrc in its header, a full-intra request in each entry.
            bool named = false;
            auto ask = [&](uint32_t ssrc) {
                // Receivers know the ssrc we send under, so the request is traced through the
                // outlet to its feed and on to the publisher.
                auto it = s.outlets.find(ssrc);
                if (it == s.outlets.end() || !it->second->feed) return;
                named = true;
                askKeyFrame(*it->second->feed, false, now);
            };
            // Full-intra entries take 8 bytes each from byte 12 on: a packet of 28 bytes holds
            // two, at 12 and 20.
            if (format == 1) ask(readU32(data + at + 8));
            else
                for (std::size_t e = at + 12; e + 8 <= at + size; e += 8) ask(readU32(data + e));
            // When no ssrc matched an attached outlet, every video feed this session receives is
            // asked, still within the rate limit.
            if (!named)
                for (auto &[ssrc, outlet] : s.outlets)
                    if (outlet->feed && outlet->feed->video) askKeyFrame(*outlet->feed, false, now);
        }
        at += size;
    }
}

} // namespace zuv::forwarder
