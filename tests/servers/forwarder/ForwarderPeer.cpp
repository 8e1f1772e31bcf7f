/*
 * Exercises a forwarder program from outside. ForwarderProcess runs it as a child and exchanges
 * JSON lines over its standard input and output, while ForwarderPeer acts as a client on one
 * loopback UDP socket. The order matters: the ready line supplies port and fingerprint, check()
 * connects the socket and tests the credentials by STUN, handshake() derives the SRTP keys, and
 * only then can media be sent or received. Waiting is done by polling against deadlines in the
 * calling thread.
 */
#include "ForwarderPeer.h"

#include "Stun.h"

#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace zuv::forwarder::test {

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    // A steady clock keeps the deadlines right when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ForwarderProcess::ForwarderProcess(const QString &program, const QStringList &extraArguments) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number
    // arrives in the ready line.
    m_process.start(program, QStringList{"--address", "127.0.0.1", "--port", "0"} + extraArguments);
    if (!m_process.waitForStarted(5000)) return;
    QJsonObject ready = waitFor([](const QJsonObject &o) { return o.value("event") == "ready"; });
    // If no ready line came, the object is empty, the port becomes 0 and the fingerprint stays
    // empty.
    m_port = uint16_t(ready.value("port").toInt());
    m_fingerprint = ready.value("fingerprint").toString().toStdString();
}

ForwarderProcess::~ForwarderProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        // End of input is the signal to quit; the child is killed only if it has not left after
        // three seconds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void ForwarderProcess::send(const QJsonObject &request) {
    m_process.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
    m_process.waitForBytesWritten(1000);
}

QJsonObject ForwarderProcess::call(QJsonObject request, int timeoutMs) {
    int id = m_nextId++;
    request.insert("id", id);
    send(request);
    // Lines without an id, such as events, read as -1 and stay queued for a later waitFor().
    return waitFor([id](const QJsonObject &o) { return o.value("id").toInt(-1) == id; }, timeoutMs);
}

void ForwarderProcess::readLines() {
    // A read can end in the middle of a line, so the unfinished tail is kept until its newline
    // arrives.
    m_partial += m_process.readAllStandardOutput();
    for (qsizetype end; (end = m_partial.indexOf('\n')) >= 0;) {
        QJsonObject line = QJsonDocument::fromJson(m_partial.left(end)).object();
        m_partial.remove(0, end + 1);
        m_lines.push_back(line);
    }
}

// Removes and returns the first matching line and leaves the rest in order, so an event that
// arrives before an answer is not lost. An empty object means timeout or that the child has ended.
QJsonObject ForwarderProcess::waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs) {
    int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        readLines();
        for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
            if (match(*it)) {
                QJsonObject found = *it;
                m_lines.erase(it);
                return found;
            }
        }
        int64_t left = deadline - nowMs();
        if (left <= 0 || m_process.state() != QProcess::Running) return {};
        m_process.waitForReadyRead(int(left));
    }
}

int ForwarderProcess::finish(int timeoutMs) {
    m_process.closeWriteChannel();
    // Both a timeout and a crash give -1, so a result of 0 or more is a real exit code.
    if (!m_process.waitForFinished(timeoutMs)) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

ForwarderPeer::ForwarderPeer(const DtlsIdentity &identity) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &local.sin_addr);
    // The port in the address is 0, so the system assigns one.
    bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    int size = 4 << 20;
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    m_context = identity.newContext(false);
}

ForwarderPeer::~ForwarderPeer() {
    // Released first because its send callback writes to the socket that is closed last.
    m_dtls.reset();
    SSL_CTX_free(m_context);
    if (m_fd >= 0) close(m_fd);
}

bool ForwarderPeer::check(uint16_t port, const std::string &remoteUfrag, const std::string &remotePwd, int timeoutMs) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Connecting a UDP socket fixes the destination for later sends, drops datagrams from other
    // senders and lets getsockname() report the concrete local address.
    if (connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) return false;
    uint8_t tid[12];
    RAND_bytes(tid, sizeof tid);
    uint8_t buf[512];
    StunWriter w(buf, sizeof buf, stun::kBindingRequest, tid);
    std::string username = remoteUfrag + ":" + ufrag;
    w.add(stun::kUsername, username.data(), username.size());
    uint8_t priority[4] = {0x6e, 0, 1, 0xff};
    w.add(stun::kPriority, priority, 4);
    uint8_t tieBreaker[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    w.add(stun::kIceControlling, tieBreaker, 8);
    w.add(stun::kUseCandidate, nullptr, 0);
    // The order is fixed: the fingerprint must be last, since it covers the integrity attribute as
    // well.
    w.addIntegrity(remotePwd);
    w.addFingerprint();
    ::send(m_fd, buf, w.length(), 0);
    int64_t deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, int(deadline - nowMs())) <= 0) break;
        uint8_t in[2048];
        ssize_t n = recv(m_fd, in, sizeof in, 0);
        StunMessage m;
        // Unrelated datagrams are skipped until the deadline, but an answer to our transaction
        // that is an error or badly signed ends the check at once.
        if (n <= 0 || !parseStun(in, std::size_t(n), m) || std::memcmp(m.transactionId, tid, 12) != 0) continue;
        if (m.type != stun::kBindingSuccess || !stunIntegrityMatches(in, m, remotePwd)) return false;
        // The mapped address is ours: XOR-MAPPED-ADDRESS is the first attribute we are given.
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length);
        uint8_t expected[64];
        StunWriter e(expected, sizeof expected, stun::kBindingSuccess, tid);
        e.addXorAddress(stun::kXorMappedAddress, reinterpret_cast<sockaddr *>(&local));
        // The 20-byte STUN header is followed by 12 bytes for an IPv4 address attribute, 4 of
        // header and 8 of value, hence 32 as the minimum.
        return n >= 32 && std::memcmp(in + 20, expected + 20, 12) == 0;
    }
    return false;
}

bool ForwarderPeer::handshake(const std::string &serverFingerprint, int timeoutMs) {
    m_dtls = std::make_unique<DtlsTransport>(m_context, false, [this](const uint8_t *d, std::size_t n) {
        ::send(m_fd, d, n, 0);
    });
    m_dtls->start();
    int64_t deadline = nowMs() + timeoutMs;
    while (m_dtls->state() == DtlsTransport::State::Handshaking && nowMs() < deadline) {
        pollfd p{m_fd, POLLIN, 0};
        // Waiting in slices of 100 ms gives onTimer() regular chances to resend lost handshake
        // messages.
        if (poll(&p, 1, 100) <= 0) {
            m_dtls->onTimer();
            continue;
        }
        uint8_t in[4096];
        ssize_t n = recv(m_fd, in, sizeof in, 0);
        // First bytes 20 to 63 mark DTLS; STUN and media arriving on the same socket are dropped
        // here.
        if (n > 0 && in[0] >= 20 && in[0] < 64) m_dtls->receive(in, std::size_t(n));
    }
    SrtpKeys keys;
    if (m_dtls->state() != DtlsTransport::State::Connected ||
        !fingerprintMatches(m_dtls->peerCertificate(), serverFingerprint) || !m_dtls->exportKeys(keys))
        return false;
    // We are the DTLS client, so client keys protect what we send and server keys open what we
    // receive.
    m_out.setMasterKey(keys.clientKey.data(), keys.clientSalt.data());
    m_in.setMasterKey(keys.serverKey.data(), keys.serverSalt.data());
    return true;
}

void ForwarderPeer::sendRtp(uint8_t payloadType, uint16_t seq, uint32_t ts, uint32_t ssrc, bool marker,
                            const std::vector<uint8_t> &payload, bool withExtension) {
    uint8_t buf[2048];
    std::size_t n = 0;
    buf[n++] = withExtension ? 0x90 : 0x80;
    // The marker is the top bit: payload type 96 with marker gives 0xe0, without it 0x60.
    buf[n++] = uint8_t((marker ? 0x80 : 0) | payloadType);
    buf[n++] = uint8_t(seq >> 8);
    buf[n++] = uint8_t(seq);
    for (int i = 0; i < 4; ++i) buf[n++] = uint8_t(ts >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) buf[n++] = uint8_t(ssrc >> (24 - 8 * i));
    if (withExtension) {
        // One-byte header extensions: a mid of "0", padded to a word.
        const uint8_t ext[] = {0xbe, 0xde, 0, 1, 0x10, '0', 0, 0};
        std::memcpy(buf + n, ext, sizeof ext);
        n += sizeof ext;
    }
    // Leaves 32 bytes for what protection appends. Without the extension at most 2048 - 12 - 32 =
    // 2004 payload bytes fit; larger packets are silently not sent.
    if (payload.size() > sizeof buf - n - 32) return;
    std::memcpy(buf + n, payload.data(), payload.size());
    n += payload.size();
    // The index state is kept per SSRC, because each stream counts its sequence numbers
    // separately.
    n = m_out.protectRtp(buf, n, sizeof buf, m_sendIndex[ssrc]);
    if (n) ::send(m_fd, buf, n, 0);
}

void ForwarderPeer::sendRtcp(const std::vector<uint8_t> &plain) {
    uint8_t buf[2048];
    if (plain.size() > sizeof buf - 32) return;
    std::memcpy(buf, plain.data(), plain.size());
    std::size_t n = m_out.protectRtcp(buf, plain.size(), sizeof buf);
    if (n) ::send(m_fd, buf, n, 0);
}

void ForwarderPeer::sendKeepalive() {
    uint8_t tid[12];
    RAND_bytes(tid, sizeof tid);
    uint8_t buf[64];
    StunWriter w(buf, sizeof buf, stun::kBindingIndication, tid);
    // An indication gets no answer, so nothing is awaited.
    w.addFingerprint();
    ::send(m_fd, buf, w.length(), 0);
}

void ForwarderPeer::sendRaw(const std::vector<uint8_t> &bytes) { ::send(m_fd, bytes.data(), bytes.size(), 0); }

bool ForwarderPeer::unprotect(uint8_t *in, std::size_t &length, bool &rtcp) {
    if (length < 12 || in[0] < 128 || in[0] >= 192) return false;
    // RTP and RTCP share the socket; a second byte from 192 to 223 means RTCP.
    rtcp = in[1] >= 192 && in[1] <= 223;
    SrtpResult r = SrtpResult::Malformed;
    if (rtcp) {
        r = m_in.unprotectRtcp(in, length);
    } else {
        uint32_t ssrc = uint32_t(in[8]) << 24 | uint32_t(in[9]) << 16 | uint32_t(in[10]) << 8 | in[11];
        r = m_in.unprotectRtp(in, length, m_receiveIndex[ssrc]);
    }
    // Counts failures so that a test can tell undecodable packets from silence.
    if (r != SrtpResult::Ok) ++undecodable;
    return r == SrtpResult::Ok;
}

bool ForwarderPeer::receive(Received &out, int timeoutMs) {
    int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        int64_t left = deadline - nowMs();
        pollfd p{m_fd, POLLIN, 0};
        // With 0 ms left the poll still runs without waiting, so a packet already queued can be
        // fetched. On false, out is untouched.
        if (left < 0 || poll(&p, 1, int(left)) <= 0) return false;
        uint8_t in[2048];
        ssize_t n = recv(m_fd, in, sizeof in, 0);
        if (n < 12 || in[0] < 128 || in[0] >= 192) continue;
        std::size_t length = std::size_t(n);
        bool rtcp = false;
        if (!unprotect(in, length, rtcp)) continue;
        out.rtcp = rtcp;
        out.bytes.assign(in, in + length);
        return true;
    }
}

} // namespace zuv::forwarder::test
