/*
 * Turns enum values into the lower-case words of SDP and the WebRTC API, and SDP type words back
 * into values.
 */
#include "WebRtcTypes.h"

namespace zuv::webrtc {

const char* mediaKindName(MediaKind kind)
{
    switch (kind) {
    case MediaKind::Audio: return "audio";
    case MediaKind::Video: return "video";
    case MediaKind::Data: return "data";
    }
    // Reached only by a value outside the enum, such as a cast integer. With no default label,
    // compilers can warn when a new enumerator has no case.
    return "";
}

const char* directionName(TransceiverDirection direction)
{
    switch (direction) {
    case TransceiverDirection::SendRecv: return "sendrecv";
    case TransceiverDirection::SendOnly: return "sendonly";
    case TransceiverDirection::RecvOnly: return "recvonly";
    case TransceiverDirection::Inactive: return "inactive";
    case TransceiverDirection::Stopped: return "stopped";
    }
    return "";
}

const char* sdpTypeName(SdpType type)
{
    switch (type) {
    case SdpType::Offer: return "offer";
    case SdpType::PrAnswer: return "pranswer";
    case SdpType::Answer: return "answer";
    case SdpType::Rollback: return "rollback";
    }
    return "";
}

std::optional<SdpType> sdpTypeFromName(const std::string& name)
{
    // Case counts: "Offer" or an empty name gives nullopt, so callers must test the result.
    if (name == "offer") return SdpType::Offer;
    if (name == "pranswer") return SdpType::PrAnswer;
    if (name == "answer") return SdpType::Answer;
    if (name == "rollback") return SdpType::Rollback;
    return std::nullopt;
}

}  // namespace zuv::webrtc
