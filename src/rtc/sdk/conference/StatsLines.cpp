/*
 * Builds one log line per sent or received stream by reading named members out of a statistics
 * report. The stream's own entry is the starting point; related entries such as the codec, the
 * audio source and the remote side are reached through the ids it carries. Small helpers turn
 * missing entries and members into 0, so a line keeps its labels even when the report is
 * incomplete. Audio and video share the first part of a line and then end differently.
 */
#include "StatsLines.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <variant>

namespace zuv::rtc::conference {

namespace {

using zuv::webrtc::RtcStats;
using zuv::webrtc::RtcStatsReport;

// Accepts a null entry, which lets callers pass on the result of a failed lookup unchecked. A
// member holding text also reads as 0, even if the text looks like a number.
double number(const RtcStats* s, const char* name)
{
    if (!s) return 0;
    auto it = s->members.find(name);
    if (it == s->members.end()) return 0;
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return 0;
            else
                return static_cast<double>(v);
        },
        it->second);
}

std::int64_t whole(const RtcStats* s, const char* name)
{
    // Rounds to the nearest whole number, so a frame rate of 29.6 is logged as 30.
    return static_cast<std::int64_t>(std::llround(number(s, name)));
}

// The remote side's view of a sent stream: its losses and the round trip.
const RtcStats* remoteOf(const RtcStatsReport& report, const RtcStats& rtp)
{
    // The direct id is tried first; matching by ssrc covers a stream entry whose id leads nowhere.
    // Null means no remote entry was found, and losses and round trip are then logged as 0.
    if (const RtcStats* r = report.get(rtp.stringMember("remoteId"))) return r;
    for (const RtcStats* r : report.ofType("remote-inbound-rtp"))
        if (r->intMember("ssrc") == rtp.intMember("ssrc")) return r;
    return nullptr;
}

std::string codecOf(const RtcStatsReport& report, const RtcStats& rtp)
{
    // A name given on the stream itself wins; otherwise the codec entry's MIME type is used.
    std::string name = rtp.stringMember("codecName");
    if (name.empty())
        if (const RtcStats* codec = report.get(rtp.stringMember("codecId"))) name = codec->stringMember("mimeType");
    return name;
}

// The engine's levels are linear from 0 to 1; the log keeps the 0 to 32767 scale.
std::int64_t level(const RtcStats* s)
{
    // The cast cuts off the fraction: 0.5 gives 16383.5 and is logged as 16383.
    return static_cast<std::int64_t>(number(s, "audioLevel") * 32767);
}

std::int64_t rttMs(const RtcStats* remote)
{
    // The report holds seconds: 0.0456 becomes 45.6 and is logged as 46 ms.
    return static_cast<std::int64_t>(std::llround(number(remote, "roundTripTime") * 1000.0));
}

}  // namespace

std::string PublishStatsLine(const RtcStatsReport& report, const RtcStats& rtp, const std::string& session_id,
                             const std::string& stream_id)
{
    const RtcStats* remote = remoteOf(report, rtp);
    const bool audio = rtp.stringMember("kind") == "audio";
    std::ostringstream line;
    line << (audio ? "PublishStatsInfo[audio]" : "PublishStatsInfo[video]") << ",codec_name:" << codecOf(report, rtp)
         << ",session_id:" << session_id << ",ssrc:" << rtp.intMember("ssrc") << ",stream_id:" << stream_id
         << ",bytes_sent:" << whole(&rtp, "bytesSent") << ",{packets_sent:" << whole(&rtp, "packetsSent")
         << ",packets_lost:" << whole(remote, "packetsLost") << "},rtt_ms:" << rttMs(remote);
    if (audio) {
        // The level and energy of sent audio are taken from the media source entry, with the
        // stream's own entry as the fallback.
        const RtcStats* source = report.get(rtp.stringMember("mediaSourceId"));
        line << ",audio_level:" << level(source ? source : &rtp)
             << ",total_audio_energy:" << number(source ? source : &rtp, "totalAudioEnergy");
        return line.str();
    }
    // Takes the first candidate pair with a non-zero estimate, skipping pairs that report none;
    // the value stays 0 if no pair has one.
    double bandwidth = 0;
    for (const RtcStats* pair : report.ofType("candidate-pair"))
        if (bandwidth == 0) bandwidth = number(pair, "availableOutgoingBitrate");
    line << ",send_bandwidth:" << static_cast<std::int64_t>(bandwidth) << ",nack_received:" << whole(&rtp, "nackCount")
         << ",frames_encoded:" << whole(&rtp, "framesEncoded") << ",{width:" << whole(&rtp, "frameWidth")
         << ",height:" << whole(&rtp, "frameHeight") << "},frame_rate_sent:" << whole(&rtp, "framesPerSecond");
    return line.str();
}

// Unlike the sent line, the remote entry is looked up by its id alone, with no search by ssrc, and
// packet losses come from the stream's own entry.
std::string SubscribeStatsLine(const RtcStatsReport& report, const RtcStats& rtp, const std::string& session_id)
{
    const bool audio = rtp.stringMember("kind") == "audio";
    std::ostringstream line;
    line << (audio ? "SubscribeStatsInfo[audio]" : "SubscribeStatsInfo[video]")
         << ",codec_name:" << codecOf(report, rtp) << ",session_id:" << session_id
         << ",ssrc:" << static_cast<std::uint32_t>(rtp.intMember("ssrc"))
         << ",{packets_received:" << whole(&rtp, "packetsReceived") << ",packets_lost:" << whole(&rtp, "packetsLost")
         << "},bytes_received:" << whole(&rtp, "bytesReceived")
         << ",rtt_ms:" << rttMs(report.get(rtp.stringMember("remoteId")));
    if (audio) {
        line << ",audio_level:" << level(&rtp) << ",freeze_rate:" << number(&rtp, "audioFreezeRate");
        return line.str();
    }
    line << ",nack_sent:" << whole(&rtp, "nackCount") << ",{width:" << whole(&rtp, "frameWidth")
         << ",height:" << whole(&rtp, "frameHeight") << "},frames_decoded:" << whole(&rtp, "framesDecoded")
         << ",frame_rate_received:" << whole(&rtp, "framesPerSecond")
         << ",frame_rate_decoded:" << whole(&rtp, "framesPerSecond") << ",freeze_rate:" << number(&rtp, "videoFreezeRate");
    return line.str();
}

}  // namespace zuv::rtc::conference
