#pragma once
// The media plane of the local meeting service: sessions (one ICE-lite and DTLS-SRTP transport
// each), the feeds publishers send and the outlets that carry a feed to a subscriber. Owned and
// driven by the program's one thread: datagrams from the socket, requests from the control
// channel and a timer tick.
#include "Dtls.h"
#include "MediaReading.h"
#include "SendLanes.h"
#include "Srtp.h"
#include "UdpSocket.h"

#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct OpusDecoder;

namespace zuv::forwarder {

struct Session;
struct Outlet;

struct Feed {
    std::string id;
    Session *owner = nullptr;
    bool video = false;
    std::string mid;
    uint32_t declaredSsrc = 0;
    uint32_t ssrc = 0; // the one being forwarded, 0 before any
    Codec codecOf[128]{};
    std::vector<Outlet *> outlets;
    int64_t lastPacket = -1000000; // steady ms
    int64_t lastAsk = -1000000;
    int64_t lastEarlyAsk = -1000000;
    bool keyFrameSinceAsk = false; // a key frame went by after the last ask to the publisher
    uint32_t lastSenderReport = 0; // the middle of its NTP time stamp, for our reports' LSR
    int64_t lastSenderReportAt = 0;
    // What the stats report.
    uint64_t packets = 0;
    uint64_t bytes = 0;
    uint64_t frames = 0;
    uint64_t audioBlocks = 0;
    int audioRms = 0;
    int width = 0;
    int height = 0;
    int64_t lastPacketWallMs = 0;
    // The loudness meter: a few packets decoded out of every so many.
    OpusDecoder *decoder = nullptr;
    uint32_t meterPackets = 0;
    double runLoudest = 0;
};

struct Outlet {
    Session *owner = nullptr;
    uint32_t ssrc = 0;
    std::string feedId;
    Feed *feed = nullptr;
    bool active = true;
    int16_t payloadOf[8]; // by Codec, -1: not sent
    bool hasSource = false;
    uint32_t source = 0;
    uint16_t seqOffset = 0;
    uint32_t tsOffset = 0;
    int32_t lastSeq = -1;
    uint32_t lastTs = 0;
    bool video = false;
    SrtpSendIndex index;
};

struct Session {
    enum class State { New, Checking, Connecting, Connected };
    std::string id;
    std::string ufrag;
    std::string pwd;
    std::string remoteUfrag;
    std::string remotePwd;
    std::string remoteFingerprint;
    State state = State::New;
    int64_t openedAt = 0;
    int64_t lastCheck = 0;   // the last valid binding request
    int64_t lastHeard = 0;   // the last sign of the peer at a checked address: a check, a keepalive, SRTP
    uint64_t checks = 0;
    uint64_t keepalives = 0;
    std::vector<PeerAddress> addresses; // those a check with our password came from
    PeerAddress selected;
    bool hasSelected = false;
    std::unique_ptr<DtlsTransport> dtls;
    SrtpContext inbound;
    SrtpContext outbound;
    std::unordered_map<uint32_t, SrtpReceiveIndex> receiveIndex;
    std::vector<Feed *> feeds;
    std::map<uint32_t, std::unique_ptr<Outlet>> outlets;
    std::size_t lane = 0; // the sending thread of what is forwarded to it
    uint64_t received = 0;
    uint64_t sent = 0;
    bool held = false; // a test's fault: the peer goes unheard and unanswered, so consent lapses
};

struct Counters {
    uint64_t malformed = 0;
    uint64_t unknownSource = 0;
    uint64_t srtpAuth = 0;
    uint64_t replay = 0;
    uint64_t stunAuth = 0;
    uint64_t notForwarded = 0;
    uint64_t nacks = 0;
    uint64_t keyFrameAsks = 0;
    uint64_t held = 0;
};

class Forwarder {
public:
    using Emit = std::function<void(const QJsonObject &event)>;
    static constexpr int64_t kConsentMs = 30000;
    // How long a session lasts without a sign of its peer (tests shorten it).
    void setConsentMs(int64_t ms) { m_consentMs = ms; }
    static constexpr int64_t kKeyFrameGapMs = 300;
    // The least time between a subscriber's key-frame asks to one publisher (tests lengthen it).
    void setKeyFrameGapMs(int64_t ms) { m_keyFrameGapMs = ms; }

    Forwarder(UdpSocket &socket, SendLanes &lanes, const DtlsIdentity &identity, Emit onEvent);
    ~Forwarder();

    // One datagram from the socket; `now` in steady ms, `wallMs` since the epoch.
    void onDatagram(const uint8_t *data, std::size_t length, const PeerAddress &from, int64_t now, int64_t wallMs);
    void onTick(int64_t now);

    // One control request; the reply's fields (without id and ok), or an error text.
    bool handle(const QJsonObject &request, QJsonObject &reply, QString &error, int64_t now);
    void closeAll();
    // Sends what the datagrams handled so far queued.
    void flush();

    const Counters &counters() const { return m_counters; }

private:
    Session *sessionOf(const QJsonObject &request, QString &error);
    bool open(const QJsonObject &request, QJsonObject &reply, QString &error, int64_t now);
    bool publish(Session &s, const QJsonObject &request, QString &error, int64_t now);
    void unpublish(Session &s, const std::string &feedId);
    bool subscribe(Session &s, const QJsonObject &request, QString &error, int64_t now);
    void closeSession(Session &s, const char *reason);
    QJsonObject stats(int64_t now) const;

    void onStun(const uint8_t *data, std::size_t length, const PeerAddress &from, int64_t now);
    void onDtls(Session &s, const uint8_t *data, std::size_t length, int64_t now);
    void onRtp(Session &s, uint8_t *data, std::size_t length, int64_t now, int64_t wallMs);
    void onRtcp(Session &s, uint8_t *data, std::size_t length, int64_t now);
    // Counts a packet SRTP refused by why; true for one it took.
    bool accepted(SrtpResult result);
    Feed *feedFor(Session &s, uint32_t ssrc, uint8_t payloadType, int64_t now);
    void sendReceiverReport(Session &s, int64_t now);
    void count(Feed &feed, Codec codec, const uint8_t *payload, std::size_t length, bool marker);
    void measureSound(Feed &feed, const uint8_t *payload, std::size_t length);
    void send(Outlet &outlet, Codec codec, const uint8_t *header, const uint8_t *payload, std::size_t length);
    void askKeyFrame(Feed &feed, bool force, int64_t now);
    void attach(Outlet &outlet, Feed *feed, int64_t now);
    void detach(Outlet &outlet);
    void sendTo(Session &s, const uint8_t *data, std::size_t length);

    UdpSocket &m_socket;
    SendLanes &m_lanes;
    std::size_t m_nextLane = 0;
    const DtlsIdentity &m_identity;
    SSL_CTX *m_context = nullptr;
    Emit m_emit;
    bool m_forwarding = true;
    int64_t m_consentMs = kConsentMs;
    int64_t m_keyFrameGapMs = kKeyFrameGapMs;
    int64_t m_lastReports = 0;
    std::map<std::string, std::unique_ptr<Session>> m_sessions;
    std::unordered_map<std::string, Session *> m_byUfrag;
    std::unordered_map<PeerAddress, Session *, PeerAddressHash> m_byAddress;
    std::unordered_map<std::string, std::unique_ptr<Feed>> m_feeds;
    Counters m_counters;
};

} // namespace zuv::forwarder
