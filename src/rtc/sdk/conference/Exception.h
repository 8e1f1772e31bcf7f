#pragma once

#include <string>

namespace zuv::rtc::conference {

// Error codes of the conference signaling layer.
enum ExceptionType : int {
    kJoinFailed = 1000,
    kInvalidOperation = 3001,
    kUnknownReply = 3003,
    kServerError = 3004,
    kInvalidToken = 3005,
    kNotConnected = 3006,
};

// The error handed to failure callbacks (by unique ownership) and to observers.
class Exception {
public:
    Exception(int type, std::string message) : m_type(type), m_message(std::move(message)) {}
    virtual ~Exception() = default;
    int Type() const { return m_type; }
    std::string Message() const { return m_message; }

private:
    int m_type;
    std::string m_message;
};

}  // namespace zuv::rtc::conference
