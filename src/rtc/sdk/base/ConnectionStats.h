/*
 * Typed records for the statistics of one peer connection: a report per audio or video stream and
 * direction, the bandwidth estimate, and ICE candidates with their pairs. ConnectionStats gathers
 * them all, and ConvertConnectionStats fills it from the legacy reports. ParseIceCandidateReport
 * builds a candidate record separately.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonTypes.h"
#include "platform/webrtc/StatsReport.h"

namespace zuv::rtc::base {

struct AudioSenderReport {
    std::int64_t bytesSent = 0;
    std::int32_t packetsSent = 0;
    std::int32_t packetsLost = 0;
    std::int64_t roundTripTime = 0;  // ms
    std::string codecName;
};

struct AudioReceiverReport {
    std::int64_t bytesReceived = 0;
    std::int32_t packetsReceived = 0;
    std::int32_t packetsLost = 0;
    std::int32_t estimatedDelay = 0;  // ms
    std::string codecName;
};

// Why the sender lowered its video resolution; one reason at a time, with CPU taking precedence
// over bandwidth in the conversion.
enum class AdaptationReason : std::int32_t { kNone = 0, kCpu = 1, kBandwidth = 2 };

struct VideoSenderReport {
    std::int64_t bytesSent = 0;
    std::int32_t packetsSent = 0;
    std::int32_t packetsLost = 0;
    // This and the next two count feedback that came in from the remote side: key-frame requests
    // (FIR, PLI) and retransmission requests (NACK).
    std::int32_t firCount = 0;
    std::int32_t pliCount = 0;
    std::int32_t nackCount = 0;
    Resolution frameResolution;
    std::int32_t frameRate = 0;
    AdaptationReason lastAdaptReason = AdaptationReason::kNone;
    std::int32_t adaptChanges = 0;
    // In ms, read from the same report value as the audio sender's.
    std::int64_t roundTripTime = 0;
    std::string codecName;
};

struct VideoReceiverReport {
    std::int64_t bytesReceived = 0;
    std::int32_t packetsReceived = 0;
    std::int32_t packetsLost = 0;
    // Here the three counters are requests this side sent to the remote sender.
    std::int32_t firCount = 0;
    std::int32_t pliCount = 0;
    std::int32_t nackCount = 0;
    Resolution frameResolution;
    std::int32_t frameRateReceived = 0;
    std::int32_t frameRateOutput = 0;
    // Current delay in ms, the video counterpart of estimatedDelay in the audio report.
    std::int32_t delay = 0;
    std::string codecName;
    // The jitter buffer's delay in ms, not the RTP interarrival jitter.
    std::int32_t jitter = 0;
};

// Unknown is 99 here and in the candidate types, apart from the consecutive values of the known
// entries.
enum class TransportProtocol : std::int32_t { kTcp = 1, kUdp = 2, kUnknown = 99 };
enum class IceCandidateType : std::int32_t {
    kHost = 1,
    kServerReflexive = 2,
    kPeerReflexive = 3,
    kRelayed = 4,
    kUnknown = 99
};

struct IceCandidateReport {
    std::string id;
    std::string ip;
    std::int32_t port = 0;
    TransportProtocol protocol = TransportProtocol::kUnknown;
    IceCandidateType candidateType = IceCandidateType::kUnknown;
    std::int32_t priority = 0;
};

// Both candidates are null until set, so check them before use; being shared, they can be the same
// objects as in the candidate lists.
struct IceCandidatePairReport {
    std::string id;
    bool isActive = false;
    std::shared_ptr<IceCandidateReport> localCandidate;
    std::shared_ptr<IceCandidateReport> remoteCandidate;
};

struct VideoBandwidthStats {
    std::int32_t availableSendBandwidth = 0;  // bits per second
    std::int32_t availableReceiveBandwidth = 0;
    std::int32_t transmitBitrate = 0;
    std::int32_t retransmitBitrate = 0;
};

// The sender and receiver lists hold unique_ptr, so this struct can be moved but not copied; it is
// passed around by shared_ptr.
struct ConnectionStats {
    std::chrono::system_clock::time_point timeStamp;
    VideoBandwidthStats videoBandwidthStats;
    std::vector<std::unique_ptr<AudioSenderReport>> audioSenderReports;
    std::vector<std::unique_ptr<AudioReceiverReport>> audioReceiverReports;
    std::vector<std::unique_ptr<VideoSenderReport>> videoSenderReports;
    std::vector<std::unique_ptr<VideoReceiverReport>> videoReceiverReports;
    std::vector<std::shared_ptr<IceCandidateReport>> localIceCandidateReports;
    std::vector<std::shared_ptr<IceCandidateReport>> remoteIceCandidateReports;
    std::vector<std::shared_ptr<IceCandidatePairReport>> iceCandidatePairReports;
};

// Legacy reports in, one ConnectionStats out; candidate lists stay empty.
std::shared_ptr<ConnectionStats> ConvertConnectionStats(const zuv::webrtc::StatsReports& reports);
// Does not return null: unrecognised transport or type texts become kUnknown. The report's own
// type is not checked, so the caller has to pass a candidate report.
std::shared_ptr<IceCandidateReport> ParseIceCandidateReport(const zuv::webrtc::StatsReport& report);

}  // namespace zuv::rtc::base
