#pragma once
// The control channel: one JSON request a line in, one JSON reply or event a line out.
#include <QJsonObject>

#include <cstdint>
#include <string>

namespace zuv::forwarder {

class Forwarder;

class ControlChannel {
public:
    explicit ControlChannel(int outFd) : m_out(outFd) {}
    void write(const QJsonObject &message);
    // Reads what stdin holds and handles each whole line; false once stdin ended.
    bool readRequests(Forwarder &forwarder, int64_t now);
    // One request line: its reply, if it gets one (empty otherwise).
    QJsonObject handleLine(Forwarder &forwarder, const std::string &line, int64_t now);

private:
    int m_out;
    std::string m_buffer;
};

} // namespace zuv::forwarder
