// The forwarder program on loopback, driven through its control channel: two peers of our own
// check in, finish DTLS and exchange SRTP through it as a publisher and a subscriber.
#include "ForwarderPeer.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <QJsonArray>
#include <QMap>

#include <cmath>
#include <cstring>

using namespace zuv::forwarder;
using namespace zuv::forwarder::test;

namespace {

const QString kProgram = QStringLiteral(ZUV_BINARY_DIR "/bin/zuv_media_forwarder");

uint16_t seqOf(const std::vector<uint8_t> &p) { return uint16_t(p[2] << 8 | p[3]); }
uint32_t u32(const std::vector<uint8_t> &p, std::size_t at) {
    return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}

// A VP8 payload starting a 640x360 key frame: descriptor (start of partition), frame tag, start
// code, sizes.
std::vector<uint8_t> vp8KeyFrame() {
    return {0x10, 0x50, 0x01, 0x00, 0x9d, 0x01, 0x2a, 0x80, 0x02, 0x68, 0x01, 0, 0, 0};
}

class ForwarderLoopback : public testing::Test {
protected:
    explicit ForwarderLoopback(const QStringList &arguments = {}) : process(kProgram, arguments) {}

    void SetUp() override {
        ASSERT_TRUE(process.started()) << "the program printed no ready line";
        ASSERT_EQ(process.fingerprint().rfind("sha-256 ", 0), 0u);
    }

    // Opens a session for the peer and takes it through ICE and DTLS.
    void connect(const QString &session, ForwarderPeer &peer) {
        QJsonObject reply;
        ASSERT_NO_FATAL_FAILURE(open(session, reply));
        opened.insert(session, reply);
        ASSERT_NO_FATAL_FAILURE(checkIn(session, peer, reply));
    }
    void open(const QString &session, QJsonObject &reply) {
        reply = process.call({{"op", "open"}, {"session", session}, {"remoteUfrag", "peer"},
                              {"remotePwd", "peerpasswordpeerpassword"},
                              {"remoteFingerprint", QString::fromStdString(identity.fingerprint())}});
        ASSERT_TRUE(reply.value("ok").toBool()) << reply.value("error").toString().toStdString();
    }
    // ICE and DTLS of the peer for the session opened with this reply.
    void checkIn(const QString &session, ForwarderPeer &peer, const QJsonObject &reply) {
        ASSERT_TRUE(peer.check(process.port(), reply.value("ufrag").toString().toStdString(),
                               reply.value("pwd").toString().toStdString()));
        ASSERT_TRUE(peer.handshake(process.fingerprint()));
        QJsonObject connected = process.waitFor([&](const QJsonObject &o) {
            return o.value("event") == "connected" && o.value("session") == session;
        });
        ASSERT_FALSE(connected.isEmpty()) << "no connected event for " << session.toStdString();
    }

    // The publisher's video feed "v1" (ssrc 2222, these payload types) to the subscriber's outlet
    // 6000 (VP8 as 100), each peer connected first.
    void videoThrough(ForwarderPeer &publisher, ForwarderPeer &subscriber, const QJsonObject &payloads) {
        ASSERT_NO_FATAL_FAILURE(connect("pub", publisher));
        process.send({{"op", "publish"}, {"session", "pub"},
                      {"feeds", QJsonArray{QJsonObject{{"feed", "v1"}, {"kind", "video"}, {"ssrc", 2222},
                                                       {"payloads", payloads}}}}});
        ASSERT_NO_FATAL_FAILURE(connect("sub", subscriber));
        process.send({{"op", "subscribe"}, {"session", "sub"},
                      {"outlets", QJsonArray{QJsonObject{{"feed", "v1"}, {"ssrc", 6000},
                                                         {"payloads", QJsonObject{{"VP8", 100}}}}}}});
    }

    // The next RTP packet the peer gets with this ssrc (key-frame asks and others skipped).
    bool nextRtp(ForwarderPeer &peer, uint32_t ssrc, std::vector<uint8_t> &out, int timeoutMs = 2000) {
        ForwarderPeer::Received r;
        while (peer.receive(r, timeoutMs)) {
            if (!r.rtcp && u32(r.bytes, 8) == ssrc) {
                out = r.bytes;
                return true;
            }
        }
        return false;
    }

    // Waits for an RTCP packet of this type and format naming this ssrc (a feedback's media ssrc,
    // a report block's), in a compound packet that starts with a report.
    bool gotRtcp(ForwarderPeer &peer, uint8_t type, uint8_t format, uint32_t ssrc, int timeoutMs) {
        ForwarderPeer::Received r;
        while (peer.receive(r, timeoutMs)) {
            const auto &p = r.bytes;
            if (!r.rtcp || p.size() < 8 || (p[1] != 200 && p[1] != 201)) continue;
            for (std::size_t at = 0; at + 12 <= p.size(); at += (std::size_t(p[at + 2] << 8 | p[at + 3]) + 1) * 4) {
                if (p[at + 1] != type) continue;
                if (type == 206 && (p[at] & 0x1f) == format && u32(p, at + 8) == ssrc) return true;
                if (type == 201 && (p[at] & 0x1f) >= 1 && u32(p, at + 8) == ssrc) return true;
            }
        }
        return false;
    }
    bool gotPli(ForwarderPeer &peer, uint32_t ssrc, int timeoutMs) { return gotRtcp(peer, 206, 1, ssrc, timeoutMs); }

    QJsonObject feedStats(const QString &feed) {
        for (const QJsonValue &f : process.call({{"op", "stats"}}).value("feeds").toArray())
            if (f.toObject().value("feed") == feed) return f.toObject();
        return {};
    }

    DtlsIdentity identity;
    ForwarderProcess process;
    QMap<QString, QJsonObject> opened; // the open replies of connect(), by session
};

// Consent in a second rather than thirty.
class ForwarderConsent : public ForwarderLoopback {
protected:
    ForwarderConsent() : ForwarderLoopback({"--consent-ms", "1000"}) {}
};

// Key-frame asks a minute apart, so that an ask that goes within the gap is not one after it.
class ForwarderKeyFrameGap : public ForwarderLoopback {
protected:
    ForwarderKeyFrameGap() : ForwarderLoopback({"--key-frame-gap-ms", "60000"}) {}
};

} // namespace

TEST_F(ForwarderLoopback, PublishedPacketsReachTheSubscriberRewrittenAndContinuousAcrossASourceChange) {
    ForwarderPeer publisher(identity);
    ForwarderPeer subscriber(identity);
    connect("pub", publisher);
    connect("sub", subscriber);
    process.send({{"op", "publish"}, {"session", "pub"},
                  {"feeds", QJsonArray{QJsonObject{{"feed", "a1"}, {"kind", "audio"}, {"ssrc", 1111},
                                                   {"payloads", QJsonObject{{"111", "opus"}}}},
                                       QJsonObject{{"feed", "a2"}, {"kind", "audio"}, {"ssrc", 3333},
                                                   {"payloads", QJsonObject{{"111", "opus"}}}}}}});
    process.send({{"op", "subscribe"}, {"session", "sub"},
                  {"outlets", QJsonArray{QJsonObject{{"feed", "a1"}, {"ssrc", 5000},
                                                     {"payloads", QJsonObject{{"opus", 109}}}}}}});
    ASSERT_TRUE(process.call({{"op", "stats"}}).value("ok").toBool());

    // Across the publisher's sequence number rollover, with a header extension to be left out.
    std::vector<uint8_t> last;
    for (int i = 0; i < 6; ++i) {
        uint16_t seq = uint16_t(65533 + i);
        std::vector<uint8_t> payload = {0xf8, uint8_t(i), 2, 3};
        publisher.sendRtp(111, seq, 1000u + 960u * i, 1111, i == 0, payload, i % 2 == 0);
        std::vector<uint8_t> got;
        ASSERT_TRUE(nextRtp(subscriber, 5000, got)) << "packet " << i;
        EXPECT_EQ(got[0], 0x80) << "no extension, padding or CSRC goes on";
        EXPECT_EQ(got[1] & 0x7f, 109);
        EXPECT_EQ(bool(got[1] & 0x80), i == 0);
        EXPECT_EQ(seqOf(got), seq);
        EXPECT_EQ(u32(got, 4), 1000u + 960u * i);
        EXPECT_EQ(std::vector<uint8_t>(got.begin() + 12, got.end()), payload);
        last = got;
    }

    // The outlet switched to another source goes on from the numbers it sent.
    process.send({{"op", "subscribe"}, {"session", "sub"},
                  {"outlets", QJsonArray{QJsonObject{{"feed", "a2"}, {"ssrc", 5000},
                                                     {"payloads", QJsonObject{{"opus", 109}}}}}}});
    ASSERT_TRUE(process.call({{"op", "stats"}}).value("ok").toBool());
    publisher.sendRtp(111, 40000, 7777777, 1111, false, {0xf8, 9}); // the old source: no longer sent
    publisher.sendRtp(111, 123, 5555, 3333, false, {0xf8, 10});
    publisher.sendRtp(111, 124, 5555 + 960, 3333, false, {0xf8, 11});
    std::vector<uint8_t> got;
    ASSERT_TRUE(nextRtp(subscriber, 5000, got));
    EXPECT_EQ(got.back(), 10);
    EXPECT_EQ(seqOf(got), uint16_t(seqOf(last) + 1));
    EXPECT_EQ(u32(got, 4), u32(last, 4) + 960);
    ASSERT_TRUE(nextRtp(subscriber, 5000, got));
    EXPECT_EQ(seqOf(got), uint16_t(seqOf(last) + 2));
    EXPECT_EQ(u32(got, 4), u32(last, 4) + 1920);

    // Unsubscribed, nothing more comes.
    process.send({{"op", "unsubscribe"}, {"session", "sub"}, {"ssrcs", QJsonArray{5000}}});
    ASSERT_TRUE(process.call({{"op", "stats"}}).value("ok").toBool());
    publisher.sendRtp(111, 125, 5555 + 1920, 3333, false, {0xf8, 12});
    EXPECT_FALSE(nextRtp(subscriber, 5000, got, 300));

    QJsonObject a2 = feedStats("a2");
    EXPECT_EQ(a2.value("packets").toInt(), 3);
    EXPECT_EQ(a2.value("audioBlocks").toInt(), 6) << "each 20 ms packet is two 10 ms blocks";
}

TEST_F(ForwarderLoopback, KeyFramesAreAskedOfThePublisherAndPictureSizesRead) {
    ForwarderPeer publisher(identity);
    ForwarderPeer subscriber(identity);
    ASSERT_NO_FATAL_FAILURE(videoThrough(publisher, subscriber, QJsonObject{{"96", "VP8"}, {"97", "rtx"}}));
    EXPECT_TRUE(gotPli(publisher, 2222, 2000)) << "a new outlet asks for a key frame";

    publisher.sendRtp(96, 1, 90000, 2222, true, vp8KeyFrame());
    publisher.sendRtp(97, 2, 90000, 2222, false, {0, 1, 2}); // retransmissions are not forwarded
    std::vector<uint8_t> got;
    ASSERT_TRUE(nextRtp(subscriber, 6000, got));
    EXPECT_EQ(got[1], 0x80 | 100);
    EXPECT_FALSE(nextRtp(subscriber, 6000, got, 300));
    QJsonObject v1 = feedStats("v1");
    EXPECT_EQ(v1.value("width").toInt(), 640);
    EXPECT_EQ(v1.value("height").toInt(), 360);
    EXPECT_EQ(v1.value("frames").toInt(), 1);

    // The subscriber's picture loss for its ssrc reaches the publisher as one for the feed's,
    // at most one in 300 ms.
    while (gotPli(publisher, 2222, 400)) {
    }
    const std::vector<uint8_t> pli = {0x81, 206, 0, 2, 0, 0, 0, 9, 0, 0, 0x17, 0x70};
    subscriber.sendRtcp(pli);
    EXPECT_TRUE(gotPli(publisher, 2222, 1000));
    subscriber.sendRtcp(pli);
    subscriber.sendRtcp(pli);
    EXPECT_FALSE(gotPli(publisher, 2222, 150)) << "asks within 300 ms are one";

    process.call({{"op", "keyframe"}, {"feed", "v1"}});
    EXPECT_TRUE(gotPli(publisher, 2222, 1000)) << "the service's own ask goes at once";

    // The publisher hears receiver reports on what it sends, as from any receiver.
    EXPECT_TRUE(gotRtcp(publisher, 201, 0, 2222, 2500));
}

TEST_F(ForwarderKeyFrameGap, AnAskAfterTheAskedKeyFrameWentByGoesWithinTheGapOnce) {
    ForwarderPeer publisher(identity);
    ForwarderPeer subscriber(identity);
    ASSERT_NO_FATAL_FAILURE(videoThrough(publisher, subscriber, QJsonObject{{"96", "VP8"}}));
    ASSERT_TRUE(gotPli(publisher, 2222, 2000)) << "a new outlet asks for a key frame";
    std::vector<uint8_t> got;
    publisher.sendRtp(96, 1, 87000, 2222, true, {0x10, 0x01, 0, 0}); // a delta frame: the feed takes its ssrc
    ASSERT_TRUE(nextRtp(subscriber, 6000, got));
    while (gotPli(publisher, 2222, 300)) {
    }
    const std::vector<uint8_t> pli = {0x81, 206, 0, 2, 0, 0, 0, 9, 0, 0, 0x17, 0x70};
    subscriber.sendRtcp(pli);
    EXPECT_FALSE(gotPli(publisher, 2222, 300)) << "the key frame asked for has not come: the ask waits for it";

    // The key frame passes, but the subscriber's receiver was not ready for it and asks again.
    publisher.sendRtp(96, 2, 90000, 2222, true, vp8KeyFrame());
    ASSERT_TRUE(nextRtp(subscriber, 6000, got));
    subscriber.sendRtcp(pli);
    EXPECT_TRUE(gotPli(publisher, 2222, 1000)) << "an ask after the key frame went by is a new one";
    subscriber.sendRtcp(pli);
    EXPECT_FALSE(gotPli(publisher, 2222, 300)) << "and waits for its own key frame";

    // One such ask in the gap: a subscriber asking after every key frame does not make the
    // publisher send nothing else.
    publisher.sendRtp(96, 3, 93000, 2222, true, vp8KeyFrame());
    ASSERT_TRUE(nextRtp(subscriber, 6000, got));
    subscriber.sendRtcp(pli);
    EXPECT_FALSE(gotPli(publisher, 2222, 300));
}

// A subscription is answered before its transport is up: the publisher makes one key frame for
// it, as it connects, not one more that would pass before anything could be sent to it.
TEST_F(ForwarderLoopback, ASubscriberOutletAddedBeforeItConnectsAsksForOneKeyFrameAsItConnects) {
    ForwarderPeer publisher(identity);
    ForwarderPeer subscriber(identity);
    ASSERT_NO_FATAL_FAILURE(connect("pub", publisher));
    process.send({{"op", "publish"}, {"session", "pub"},
                  {"feeds", QJsonArray{QJsonObject{{"feed", "v1"}, {"kind", "video"}, {"ssrc", 2222},
                                                   {"payloads", QJsonObject{{"96", "VP8"}}}}}}});
    QJsonObject opened;
    ASSERT_NO_FATAL_FAILURE(open("sub", opened));
    process.send({{"op", "subscribe"}, {"session", "sub"},
                  {"outlets", QJsonArray{QJsonObject{{"feed", "v1"}, {"ssrc", 6000},
                                                     {"payloads", QJsonObject{{"VP8", 100}}}}}}});
    ASSERT_TRUE(process.call({{"op", "stats"}}).value("ok").toBool());
    EXPECT_FALSE(gotPli(publisher, 2222, 300)) << "nothing reaches the subscriber before it connects";
    ASSERT_NO_FATAL_FAILURE(checkIn("sub", subscriber, opened));
    EXPECT_TRUE(gotPli(publisher, 2222, 1000)) << "its connection asks for a key frame";
    EXPECT_FALSE(gotPli(publisher, 2222, 300)) << "once";
    EXPECT_EQ(process.call({{"op", "stats"}}).value("counters").toObject().value("keyFrameAsks").toInt(), 1);
}

TEST_F(ForwarderLoopback, SoundIsMeteredFromDecodedPackets) {
    ForwarderPeer publisher(identity);
    connect("pub", publisher);
    // Answered before the first packet goes: the program may read the socket before stdin.
    ASSERT_TRUE(process.call({{"op", "publish"}, {"session", "pub"},
                              {"feeds", QJsonArray{QJsonObject{{"feed", "a1"}, {"kind", "audio"}, {"ssrc", 1111},
                                                               {"payloads", QJsonObject{{"111", "opus"}}}}}}})
                    .value("ok")
                    .toBool());
    int error = 0;
    OpusEncoder *encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
    ASSERT_EQ(error, OPUS_OK);
    // A 440 Hz tone at a tenth of full scale: a block's RMS is about 3277 / sqrt(2) = 2317.
    for (int packet = 0; packet < 25; ++packet) {
        int16_t pcm[960];
        for (int i = 0; i < 960; ++i) pcm[i] = int16_t(3277 * std::sin(2 * M_PI * 440 * (packet * 960 + i) / 48000.0));
        unsigned char out[400];
        int n = opus_encode(encoder, pcm, 960, out, sizeof out);
        ASSERT_GT(n, 0);
        publisher.sendRtp(111, uint16_t(packet), uint32_t(960 * packet), 1111, false, std::vector<uint8_t>(out, out + n));
    }
    opus_encoder_destroy(encoder);
    QJsonObject energy = process.waitFor([](const QJsonObject &o) { return o.value("event") == "energy"; });
    ASSERT_FALSE(energy.isEmpty());
    EXPECT_EQ(energy.value("feed").toString(), "a1");
    EXPECT_NEAR(energy.value("rms").toDouble(), 2317, 2317 * 0.15);
    EXPECT_EQ(energy.value("loudest").toInt(), energy.value("rms").toInt());
    QJsonObject a1 = feedStats("a1");
    EXPECT_EQ(a1.value("audioBlocks").toInt(), 50);
    EXPECT_EQ(a1.value("audioRms").toInt(), energy.value("rms").toInt());
}

TEST_F(ForwarderLoopback, BadInputIsCountedAndRefusedAndTheProgramGoesOn) {
    ForwarderPeer publisher(identity);
    ForwarderPeer stranger(identity);
    connect("pub", publisher);
    // From an address no check came from; a check with a wrong password; garbage of each kind.
    stranger.check(process.port(), "nobody", "wrong");
    std::vector<std::vector<uint8_t>> junk = {
        {0x80},                                           // an RTP first byte, one byte long
        {0x80, 111, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 9, 9}, // a tag too short
        {0x90, 111, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xbe, 0xde, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {0x81, 206, 0xff, 0xff, 0, 0, 0, 1, 0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {0x00, 0x01, 0x00, 0x08, 0x21, 0x12, 0xa4, 0x42}, // a STUN header cut short
        {0x16, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, // a DTLS record longer than the datagram
        {0x40, 1, 2, 3},                                  // no protocol of ours
    };
    for (const auto &bytes : junk) publisher.sendRaw(bytes);
    std::vector<uint8_t> tampered(40, 0);
    tampered[0] = 0x80;
    tampered[1] = 111;
    publisher.sendRaw(tampered);

    QJsonObject stats = process.call({{"op", "stats"}});
    ASSERT_TRUE(stats.value("ok").toBool()) << "the program answers after its bad input";
    QJsonObject counters = stats.value("counters").toObject();
    EXPECT_GE(counters.value("malformed").toInt(), 4);
    EXPECT_GE(counters.value("srtpAuth").toInt(), 1);
    EXPECT_EQ(counters.value("stunAuth").toInt(), 1);
    bool pubConnected = false;
    for (const QJsonValue &s : stats.value("sessions").toArray())
        pubConnected |= s.toObject().value("session") == "pub" && s.toObject().value("state") == "connected";
    EXPECT_TRUE(pubConnected) << "a session's bad packets do not end it";

    // Bad requests: each gets its error and the channel goes on.
    struct Case {
        QJsonObject request;
        const char *why;
    } cases[] = {
        {{{"op", "fly"}}, "unknown op"},
        {{{"op", "publish"}, {"session", "none"}}, "no such session"},
        {{{"op", "publish"}, {"session", "pub"}, {"feeds", QJsonArray{QJsonObject{{"feed", "x"}, {"kind", "smell"}}}}}, "kind"},
        {{{"op", "publish"}, {"session", "pub"}, {"feeds", QJsonArray{QJsonObject{{"feed", "x"}, {"kind", "audio"}, {"payloads", QJsonObject{{"300", "opus"}}}}}}}, "payload type"},
        {{{"op", "subscribe"}, {"session", "pub"}, {"outlets", QJsonArray{QJsonObject{{"feed", "x"}, {"ssrc", 0}}}}}, "ssrc 0"},
        {{{"op", "open"}, {"session", "new"}, {"remoteFingerprint", "nonsense"}}, "fingerprint"},
        {{{"op", "forwarding"}}, "forwarding without on"},
        {{{"op", "keyframe"}, {"feed", "nobody"}}, "no feed"},
    };
    for (const Case &c : cases) {
        QJsonObject reply = process.call(c.request);
        EXPECT_FALSE(reply.isEmpty()) << c.why;
        EXPECT_FALSE(reply.value("ok").toBool(true)) << c.why;
        EXPECT_FALSE(reply.value("error").toString().isEmpty()) << c.why;
    }
    process.send({{"op", "close"}, {"session", "pub"}});
    QJsonObject closed = process.waitFor([](const QJsonObject &o) { return o.value("event") == "closed"; });
    EXPECT_EQ(closed.value("session").toString(), "pub");
    EXPECT_EQ(closed.value("reason").toString(), "close");
    EXPECT_EQ(process.finish(), 0) << "stdin's end ends the program";
}

TEST_F(ForwarderLoopback, APeerWithAnotherCertificateFailsDtls) {
    ForwarderPeer impostor(identity);
    DtlsIdentity announced;
    QJsonObject reply = process.call({{"op", "open"}, {"session", "s"},
                                      {"remoteFingerprint", QString::fromStdString(announced.fingerprint())}});
    ASSERT_TRUE(impostor.check(process.port(), reply.value("ufrag").toString().toStdString(),
                               reply.value("pwd").toString().toStdString()));
    impostor.handshake(process.fingerprint(), 2000);
    QJsonObject closed = process.waitFor([](const QJsonObject &o) { return o.value("event") == "closed"; });
    EXPECT_EQ(closed.value("reason").toString(), "dtls");
}

TEST_F(ForwarderConsent, KeepalivesAndMediaKeepASessionAndSilenceEndsIt) {
    // Once connected a full agent may send binding indications only (libnice: two checks, then a
    // keepalive every 25 s), a subscriber nothing but its reports, a publisher its media.
    ForwarderPeer keptAlive(identity);
    ForwarderPeer reporting(identity);
    ForwarderPeer silent(identity);
    connect("kept", keptAlive);
    connect("reporting", reporting);
    connect("silent", silent);
    const std::vector<uint8_t> emptyReport = {0x80, 201, 0, 1, 0, 0, 0, 7};
    for (int i = 0; i < 8; ++i) {
        keptAlive.sendKeepalive();
        reporting.sendRtcp(emptyReport);
        QJsonObject closed = process.waitFor([](const QJsonObject &o) { return o.value("event") == "closed"; }, 300);
        if (!closed.isEmpty()) {
            EXPECT_EQ(closed.value("session").toString(), "silent") << "lapsed while heard from";
            EXPECT_EQ(closed.value("reason").toString(), "consent");
        }
    }
    QJsonObject stats = process.call({{"op", "stats"}});
    QStringList left;
    for (const QJsonValue &s : stats.value("sessions").toArray()) left << s.toObject().value("session").toString();
    left.sort();
    EXPECT_EQ(left, QStringList({"kept", "reporting"}));

    // Fallen silent, they lapse too.
    QJsonObject ended = process.waitFor([](const QJsonObject &o) { return o.value("event") == "closed"; }, 2500);
    EXPECT_FALSE(ended.isEmpty()) << "the sessions lapse once nothing comes";
}

// A held session is a path that died: its peer is neither answered nor forwarded to, what it
// sends keeps nothing alive, and its consent lapses; released in time, a session goes on.
TEST_F(ForwarderConsent, AHeldSessionGoesUnansweredAndLapsesWhileAReleasedOneLasts) {
    ForwarderPeer publisher(identity), subscriber(identity), released(identity);
    videoThrough(publisher, subscriber, QJsonObject{{"96", "VP8"}});
    connect("released", released);
    std::vector<uint8_t> got;
    publisher.sendRtp(96, 1, 0, 2222, true, vp8KeyFrame());
    ASSERT_TRUE(nextRtp(subscriber, 6000, got));

    EXPECT_FALSE(process.call({{"op", "hold"}, {"session", "sub"}}).value("ok").toBool()) << "hold without on";
    EXPECT_FALSE(process.call({{"op", "consent"}, {"ms", 50}}).value("ok").toBool()) << "consent too short";
    EXPECT_EQ(process.call({{"op", "consent"}, {"ms", 1000}}).value("ms").toInt(), 1000);
    for (const char *held : {"sub", "released"})
        ASSERT_TRUE(process.call({{"op", "hold"}, {"session", held}, {"on", true}}).value("ok").toBool());
    ForwarderPeer::Received r;
    while (subscriber.receive(r, 100)) {
    }
    const QJsonObject sub = opened.value("sub");
    EXPECT_FALSE(subscriber.check(process.port(), sub.value("ufrag").toString().toStdString(),
                                  sub.value("pwd").toString().toStdString(), 300))
        << "a held session's check was answered";
    QJsonObject closed;
    for (int i = 0; i < 30 && closed.isEmpty(); ++i) {
        publisher.sendRtp(96, uint16_t(2 + i), 3000u * (i + 1), 2222, true, vp8KeyFrame());
        subscriber.sendKeepalive();
        subscriber.sendRtcp({0x80, 201, 0, 1, 0, 0, 0, 7});
        released.sendKeepalive();
        if (i == 2) {
            ASSERT_TRUE(process.call({{"op", "hold"}, {"session", "released"}, {"on", false}}).value("ok").toBool());
        }
        EXPECT_FALSE(nextRtp(subscriber, 6000, got, 20)) << "a held session was sent to";
        closed = process.waitFor([](const QJsonObject &o) { return o.value("event") == "closed"; }, 80);
    }
    EXPECT_EQ(closed.value("session").toString(), "sub");
    EXPECT_EQ(closed.value("reason").toString(), "consent");
    QStringList left;
    for (const QJsonValue &s : process.call({{"op", "stats"}}).value("sessions").toArray())
        left << s.toObject().value("session").toString();
    left.sort();
    EXPECT_EQ(left, QStringList({"pub", "released"}));
    EXPECT_FALSE(process.call({{"op", "hold"}, {"session", "sub"}, {"on", true}}).value("ok").toBool()) << "a gone session";
}
