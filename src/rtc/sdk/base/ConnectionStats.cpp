/*
 * Turns legacy WebRTC stats reports, with their string-keyed values, into typed records.
 * ConvertConnectionStats sorts each report with classify and appends one record to the list for
 * its media kind and direction, or fills the bandwidth figures. ParseIceCandidateReport stands
 * apart: the conversion does not call it, and it handles a single candidate report given by the
 * caller. Neither keeps state between calls.
 */
#include "ConnectionStats.h"

namespace zuv::rtc::base {

using zuv::webrtc::StatsReport;

namespace {

enum class Kind { AudioSender, AudioReceiver, VideoSender, VideoReceiver, Bandwidth, Other };

// Sorts by which values are present. An ssrc report with bytesSent is a sender, otherwise a
// receiver; a frame width in either direction makes it video. So bytesSent with googFrameWidthSent
// is a video sender, and an ssrc report with none of these values counts as an audio receiver.
Kind classify(const StatsReport& report)
{
    if (report.type == StatsReport::Type::Bwe) return Kind::Bandwidth;
    if (report.type != StatsReport::Type::Ssrc) return Kind::Other;
    const bool sends = report.has("bytesSent");
    const bool video = report.has("googFrameWidthSent") || report.has("googFrameWidthReceived");
    if (sends) return video ? Kind::VideoSender : Kind::AudioSender;
    return video ? Kind::VideoReceiver : Kind::AudioReceiver;
}

// Narrows to 32 bits, which suits packet counts, rates and delays. Byte totals are read with
// intValue directly, since they can pass 2 GB in a long session.
std::int32_t i32(const StatsReport& report, const char* name)
{
    return static_cast<std::int32_t>(report.intValue(name));
}

std::uint64_t u64(const StatsReport& report, const char* name)
{
    const auto value = report.intValue(name);
    // Without the clamp a negative value such as -1 would turn into 18446744073709551615 pixels.
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

std::shared_ptr<ConnectionStats> ConvertConnectionStats(const zuv::webrtc::StatsReports& reports)
{
    auto stats = std::make_shared<ConnectionStats>();
    // The wall-clock time of the conversion, not a time taken from the reports.
    stats->timeStamp = std::chrono::system_clock::now();
    for (const StatsReport& r : reports) {
        switch (classify(r)) {
            case Kind::AudioSender: {
                auto a = std::make_unique<AudioSenderReport>();
                a->bytesSent = r.intValue("bytesSent");
                a->packetsSent = i32(r, "packetsSent");
                a->packetsLost = i32(r, "packetsLost");
                a->roundTripTime = r.intValue("googRtt");
                a->codecName = r.stringValue("googCodecName");
                stats->audioSenderReports.push_back(std::move(a));
                break;
            }
            case Kind::AudioReceiver: {
                auto a = std::make_unique<AudioReceiverReport>();
                a->bytesReceived = r.intValue("bytesReceived");
                a->packetsReceived = i32(r, "packetsReceived");
                a->packetsLost = i32(r, "packetsLost");
                a->estimatedDelay = i32(r, "googCurrentDelayMs");
                a->codecName = r.stringValue("googCodecName");
                stats->audioReceiverReports.push_back(std::move(a));
                break;
            }
            case Kind::VideoSender: {
                auto v = std::make_unique<VideoSenderReport>();
                v->bytesSent = r.intValue("bytesSent");
                v->packetsSent = i32(r, "packetsSent");
                v->packetsLost = i32(r, "packetsLost");
                // A sender counts the key-frame and retransmission requests it received; the
                // receiver case below reads the matching "Sent" values, the requests it issued.
                v->firCount = i32(r, "googFirsReceived");
                v->pliCount = i32(r, "googPlisReceived");
                v->nackCount = i32(r, "googNacksReceived");
                v->frameResolution = {u64(r, "googFrameWidthSent"), u64(r, "googFrameHeightSent")};
                v->frameRate = i32(r, "googFrameRateSent");
                // CPU is tested first, so it is the reason given when both limits are flagged.
                v->lastAdaptReason = r.boolValue("googCpuLimitedResolution") ? AdaptationReason::kCpu
                                     : r.boolValue("googBandwidthLimitedResolution")
                                         ? AdaptationReason::kBandwidth
                                         : AdaptationReason::kNone;
                v->adaptChanges = i32(r, "googAdaptationChanges");
                v->roundTripTime = r.intValue("googRtt");
                v->codecName = r.stringValue("googCodecName");
                stats->videoSenderReports.push_back(std::move(v));
                break;
            }
            case Kind::VideoReceiver: {
                auto v = std::make_unique<VideoReceiverReport>();
                v->bytesReceived = r.intValue("bytesReceived");
                v->packetsReceived = i32(r, "packetsReceived");
                v->packetsLost = i32(r, "packetsLost");
                v->firCount = i32(r, "googFirsSent");
                v->pliCount = i32(r, "googPlisSent");
                v->nackCount = i32(r, "googNacksSent");
                v->frameResolution = {u64(r, "googFrameWidthReceived"), u64(r, "googFrameHeightReceived")};
                // Frames arriving from the network and frames put out are separate rates; they
                // differ when frames are dropped on the way.
                v->frameRateReceived = i32(r, "googFrameRateReceived");
                v->frameRateOutput = i32(r, "googFrameRateOutput");
                v->delay = i32(r, "googCurrentDelayMs");
                v->codecName = r.stringValue("googCodecName");
                v->jitter = i32(r, "googJitterBufferMs");
                stats->videoReceiverReports.push_back(std::move(v));
                break;
            }
            case Kind::Bandwidth:
                // Assigns the whole struct by position, so this order must follow the field order
                // of VideoBandwidthStats. With several bandwidth reports the last one stands.
                stats->videoBandwidthStats = {i32(r, "googAvailableSendBandwidth"),
                                              i32(r, "googAvailableReceiveBandwidth"),
                                              i32(r, "googTransmitBitrate"), i32(r, "googRetransmitBitrate")};
                break;
            // Reports of other types, candidates and candidate pairs among them, are skipped.
            case Kind::Other:
                break;
        }
    }
    return stats;
}

std::shared_ptr<IceCandidateReport> ParseIceCandidateReport(const StatsReport& report)
{
    auto candidate = std::make_shared<IceCandidateReport>();
    candidate->id = report.id;
    candidate->ip = report.stringValue("ipAddress");
    candidate->port = i32(report, "portNumber");  // decimal text or a number
    const std::string transport = report.stringValue("transport");
    // The match is exact and in lower case: "TCP" or an empty value becomes kUnknown.
    candidate->protocol = transport == "tcp"   ? TransportProtocol::kTcp
                          : transport == "udp" ? TransportProtocol::kUdp
                                               : TransportProtocol::kUnknown;
    const std::string type = report.stringValue("candidateType");
    // These are the legacy spellings; the standard short forms such as "srflx" or "relay" give
    // kUnknown.
    candidate->candidateType = type == "host"              ? IceCandidateType::kHost
                               : type == "serverreflexive" ? IceCandidateType::kServerReflexive
                               : type == "peerreflexive"   ? IceCandidateType::kPeerReflexive
                               : type == "relayed"         ? IceCandidateType::kRelayed
                                                           : IceCandidateType::kUnknown;
    // ICE priorities go up to 2^31 - 1, so a valid one fits a signed 32-bit field.
    candidate->priority = static_cast<std::int32_t>(report.intValue("priority"));
    return candidate;
}

}  // namespace zuv::rtc::base
