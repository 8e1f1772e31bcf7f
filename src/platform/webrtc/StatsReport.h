#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zuv::webrtc {

// A legacy statistics report: a typed bag of named values, as the SDK's statistics
// conversion reads them. Value names are the usual display names ("bytesSent",
// "googFrameWidthSent", ...).
struct StatsReport {
    enum class Type {
        Session = 0,
        Transport = 1,
        Component = 2,
        CandidatePair = 3,
        Bwe = 4,  // "VideoBwe"
        Ssrc = 5,
        RemoteSsrc = 6,
        Track = 7,
        IceLocalCandidate = 8,
        IceRemoteCandidate = 9,
        Certificate = 10,
        DataChannel = 11,
    };
    using Value = std::variant<std::int64_t, double, bool, std::string>;

    Type type = Type::Ssrc;
    std::string id;
    double timestampMs = 0;
    std::map<std::string, Value> values;

    static const char* typeName(Type type);  // "ssrc", "VideoBwe", "googCandidatePair", ...
    bool has(const std::string& name) const { return values.count(name) != 0; }
    std::int64_t intValue(const std::string& name) const;  // 0 when missing
    double doubleValue(const std::string& name) const;
    bool boolValue(const std::string& name) const;
    std::string stringValue(const std::string& name) const;  // "" when missing
};
using StatsReports = std::vector<StatsReport>;

// One standard statistics object ("outbound-rtp", "inbound-rtp", "transport", ...).
struct RtcStats {
    using Member = std::variant<std::int64_t, std::uint64_t, double, bool, std::string>;
    std::string id;
    std::string type;
    double timestampUs = 0;
    std::map<std::string, Member> members;

    std::int64_t intMember(const std::string& name) const;  // 0 when missing
    std::string stringMember(const std::string& name) const;
};

class RtcStatsReport {
public:
    void add(RtcStats stats) { m_stats[stats.id] = std::move(stats); }
    const RtcStats* get(const std::string& id) const;
    std::vector<const RtcStats*> ofType(const std::string& type) const;
    const std::map<std::string, RtcStats>& all() const { return m_stats; }
    std::string toJson() const;

private:
    std::map<std::string, RtcStats> m_stats;
};

// Completion of a legacy statistics request; called on the signaling queue.
class StatsObserver {
public:
    virtual ~StatsObserver() = default;
    virtual void OnComplete(const StatsReports& reports) = 0;
};

class RtcStatsCollectorCallback {
public:
    virtual ~RtcStatsCollectorCallback() = default;
    virtual void OnStatsDelivered(const std::shared_ptr<const RtcStatsReport>& report) = 0;
};

}  // namespace zuv::webrtc
