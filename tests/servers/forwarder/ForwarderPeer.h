#pragma once
// The far end of a forwarder session, as a browser or webrtcbin would be: the controlling ICE
// agent's binding check, a DTLS client on the same UDP socket, and SRTP both ways. Shared by the
// forwarder's tests and its load bench.
#include "Dtls.h"
#include "Srtp.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuv::forwarder::test {

// The program under test, spoken to through its own control channel.
class ForwarderProcess {
public:
    explicit ForwarderProcess(const QString &program, const QStringList &extraArguments = {});
    ~ForwarderProcess();
    bool started() const { return m_port != 0; }
    uint16_t port() const { return m_port; }
    const std::string &fingerprint() const { return m_fingerprint; }
    qint64 pid() const { return m_process.processId(); }

    void send(const QJsonObject &request);
    // Sends a request with a fresh id and waits for its reply (an empty object after the wait).
    QJsonObject call(QJsonObject request, int timeoutMs = 5000);
    // Waits for a line the predicate takes; lines read meanwhile stay for later waits.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 5000);
    bool running() const { return m_process.state() == QProcess::Running; }
    // Closes stdin and waits for the exit code (-1 when it did not end).
    int finish(int timeoutMs = 5000);

private:
    void readLines();
    QProcess m_process;
    std::deque<QJsonObject> m_lines;
    QByteArray m_partial;
    uint16_t m_port = 0;
    std::string m_fingerprint;
    int m_nextId = 1;
};

class ForwarderPeer {
public:
    explicit ForwarderPeer(const DtlsIdentity &identity);
    ~ForwarderPeer();
    ForwarderPeer(const ForwarderPeer &) = delete;
    ForwarderPeer &operator=(const ForwarderPeer &) = delete;

    std::string ufrag = "peer";
    int fd() const { return m_fd; }

    // A binding check with USE-CANDIDATE signed with the session's password; true when a signed
    // success answer came with our own address in it.
    bool check(uint16_t port, const std::string &remoteUfrag, const std::string &remotePwd, int timeoutMs = 2000);
    // The DTLS handshake as client; true once connected to a server with this fingerprint.
    bool handshake(const std::string &serverFingerprint, int timeoutMs = 5000);

    // Protects and sends one RTP packet (header fields, optional header extension, payload).
    void sendRtp(uint8_t payloadType, uint16_t seq, uint32_t ts, uint32_t ssrc, bool marker,
                 const std::vector<uint8_t> &payload, bool withExtension = false);
    void sendRtcp(const std::vector<uint8_t> &plain);
    void sendRaw(const std::vector<uint8_t> &bytes);
    // A binding indication, the keepalive libnice sends in place of checks once connected.
    void sendKeepalive();

    struct Received {
        bool rtcp = false;
        std::vector<uint8_t> bytes; // unprotected
    };
    // A datagram read from fd() elsewhere, checked and decrypted in place.
    bool unprotect(uint8_t *data, std::size_t &length, bool &rtcp);
    // The next SRTP or SRTCP packet that authenticates, or false after the wait.
    bool receive(Received &out, int timeoutMs);
    uint64_t undecodable = 0;

private:
    int m_fd = -1;
    SSL_CTX *m_context = nullptr;
    std::unique_ptr<DtlsTransport> m_dtls;
    SrtpContext m_out;
    SrtpContext m_in;
    std::map<uint32_t, SrtpSendIndex> m_sendIndex;
    std::map<uint32_t, SrtpReceiveIndex> m_receiveIndex;
};

} // namespace zuv::forwarder::test
