/*
 * Exchanges JSON objects, one per line, between standard input and m_out. readRequests cuts the
 * input into lines, handleLine passes each to the Forwarder and shapes the answer, and write sends
 * it. An unfinished line waits in m_buffer for the next call.
 */
#include "ControlChannel.h"

#include "Forwarder.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <unistd.h>

namespace zuv::forwarder {

namespace {
// A request line longer than this is no request of the service's: dropped with an error.
constexpr std::size_t kMaxLine = 1 << 20;
} // namespace

void ControlChannel::write(const QJsonObject &message) {
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    const char *p = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        // May accept only part of the line, so p and left advance by the accepted count until the
        // newline is out too.
        ssize_t n = ::write(m_out, p, std::size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the service is gone; stdin's end follows
        p += n;
        left -= n;
    }
}

QJsonObject ControlChannel::handleLine(Forwarder &forwarder, const std::string &line, int64_t now) {
    QJsonParseError parse{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        return QJsonObject{{"event", "error"}, {"error", "a request is one JSON object a line"}};
    }
    const QJsonObject request = doc.object();
    QJsonObject reply;
    QString error;
    bool ok = forwarder.handle(request, reply, error, now);
    const QJsonValue id = request.value("id");
    // Without an id, success yields an empty object, which readRequests does not send; an id of
    // null still counts as present.
    if (id.isUndefined()) {
        if (ok) return {};
        return QJsonObject{{"event", "error"}, {"op", request.value("op")}, {"error", error}};
    }
    // Set after handle has filled reply, so these values replace any it stored under the same
    // keys.
    reply.insert("id", id);
    reply.insert("ok", ok);
    if (!ok) reply.insert("error", error);
    return reply;
}

bool ControlChannel::readRequests(Forwarder &forwarder, int64_t now) {
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n == 0) return false;
        // True means nothing more to read for now, or a signal; other errors return false, like
        // end of input.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        m_buffer.append(chunk, std::size_t(n));
        std::size_t start = 0;
        for (std::size_t end; (end = m_buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = m_buffer.substr(start, end - start);
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            QJsonObject reply = handleLine(forwarder, line, now);
            if (!reply.isEmpty()) write(reply);
        }
        // Drops the handled lines together: after "{}\n{" start is 3 and "{" stays.
        m_buffer.erase(0, start);
        // Only the unfinished tail is measured here, as complete lines are already gone.
        if (m_buffer.size() > kMaxLine) {
            m_buffer.clear();
            write(QJsonObject{{"event", "error"}, {"error", "request line too long"}});
        }
    }
}

} // namespace zuv::forwarder
