#pragma once

#include <cstdint>
#include <string>

namespace zuv::rtc::base {

// Codes of the RTC SDK's failures, grouped by the layer that raises them.
enum ExceptionType : std::int32_t {
    kUnknown = 1000,
    kLocalStreamNoMedia = 1104,
    kLocalStreamInvalidVideo = 1105,
    kP2PUnsupportedMethod = 2401,
    kP2PClientInvalidArgument = 2402,
    kP2PClientInvalidState = 2403,
    kConferenceInvalidParam = 3001,
    kConferenceUnknown = 3003,
    kConferenceServerError = 3004,
    kConferenceInvalidToken = 3005,
    kConferenceNotConnected = 3006,
    kConferenceInvalidStream = 3007,
    kConferenceRefused = 3008,
    kConferenceLoginTimeout = 3009,
    kHealthNoDecodedFrame = 4001,
    kHealthNoAudioSent = 4002,
    kHealthNoVideoSent = 4003,
    kHealthLowRecordingLevel = 4006,
};

// The error value handed to failure callbacks; never thrown.
class Exception {
public:
    Exception() = default;
    Exception(std::int32_t type, std::string message) : m_type(type), m_message(std::move(message)) {}
    virtual ~Exception() = default;

    std::int32_t Type() const { return m_type; }
    std::string Message() const { return m_message; }

private:
    std::int32_t m_type = kUnknown;
    std::string m_message = "Unknown exception.";
};

}  // namespace zuv::rtc::base
