#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zuv::rtc::conference {

// What one statistics sample of a stream leads to.
struct HealthVerdict {
    enum Kind {
        kNone,             // nothing to report
        kConferenceError,  // tell the observers; the session goes on
        kSessionError,     // the session has failed
    };
    Kind kind = kNone;
    std::int32_t code = 0;
    std::string message;
    bool skip_batch = false;  // the rest of this statistics batch is not looked at
    // What the log says of the sample beyond the stream's statistics line.
    enum Note {
        kNoNote,
        kLowLevel,      // the microphone has been near silence too long
        kReconnecting,  // sent audio stalled while the signaling reconnects
        kSendStall,     // nothing sent; `count` stalls in a row
        kMuted,         // received stream inactive or muted
        kNoFrameYet,    // received video without new frames, not yet a stall
        kReceiveStall,  // received stream stalled
    };
    Note note = kNoNote;
    bool recorded = false;  // the sample was new data and became the stream's last
    std::int32_t count = 0;
    double elapsed_ms = 0;
};

struct PublishSample {
    double time_ms = 0;
    std::int64_t bytes_sent = 0;
    std::int32_t packets_sent = 0;
    std::int32_t audio_level = 0;  // audio only
};

// Sent audio or video of one ssrc: stalls after 10 s, four in a row end the session; a
// microphone near silence for about a minute is reported once. A muted microphone is silent
// on purpose, so its level is not judged.
struct PublishHealth {
    explicit PublishHealth(bool audio, std::string session_id = {})
        : audio(audio), session_id(std::move(session_id))
    {
    }
    HealthVerdict Apply(const PublishSample& sample, bool muted, bool reconnecting);

    const bool audio;
    const std::string session_id;  // the state goes when this session ends
    bool seen = false;
    double last_change_time = 0;
    std::int64_t bytes_sent = -1;
    std::int32_t packets_sent = -1;
    std::int32_t stall_count = 0;
    std::int32_t low_level_count = 0;
    bool low_level_reported = false;
};

struct SubscribeSample {
    double time_ms = 0;
    std::int64_t bytes_received = 0;
    std::int32_t frames_decoded = 0;  // video only
};

// Received audio or video of one ssrc: no new bytes (audio, 10 s) or no new decoded frames
// (video, 15 s) while active and unmuted fail the session.
struct SubscribeHealth {
    explicit SubscribeHealth(bool audio, std::string stream_id = {}, std::string session_id = {})
        : audio(audio), stream_id(std::move(stream_id)), session_id(std::move(session_id))
    {
    }
    // `all_without_frames` is asked only when a video stall is found: true when no subscribed
    // stream of the session delivers frames any more (this one's flag already cleared).
    template <typename AllWithoutFrames>
    HealthVerdict Apply(const SubscribeSample& sample, bool muted, bool active,
                        AllWithoutFrames all_without_frames);

    const bool audio;
    const std::string stream_id;
    const std::string session_id;  // the state goes when this session ends
    double last_change_time = 0;
    std::int64_t bytes_received = -1;
    std::int32_t frames_decoded = -1;
    bool has_frame = true;
    bool frame_status_changed = false;  // has_frame changed by the last Apply
};

constexpr std::int32_t kLowLevel = 4;
constexpr std::int32_t kLowLevelSamples = 30;
constexpr double kSendStallMs = 10001;
constexpr double kReceiveAudioStallMs = 10001;
constexpr double kReceiveVideoStallMs = 15001;
constexpr std::int32_t kStallsBeforeSessionError = 4;

template <typename AllWithoutFrames>
HealthVerdict SubscribeHealth::Apply(const SubscribeSample& sample, bool muted, bool active,
                                     AllWithoutFrames all_without_frames)
{
    HealthVerdict verdict;
    frame_status_changed = false;
    const bool fresh = bytes_received < 0;
    const bool moved =
        audio ? sample.bytes_received != bytes_received : sample.frames_decoded != frames_decoded;
    if (fresh || moved) {
        if (!audio && !has_frame) {
            has_frame = true;
            frame_status_changed = true;
        }
        bytes_received = sample.bytes_received;
        frames_decoded = sample.frames_decoded;
        last_change_time = sample.time_ms;
        verdict.recorded = true;
        return verdict;
    }
    if (!active || muted) {
        last_change_time = sample.time_ms;
        verdict.note = HealthVerdict::kMuted;
        return verdict;
    }
    const double elapsed = static_cast<double>(static_cast<std::int64_t>(sample.time_ms - last_change_time));
    verdict.elapsed_ms = elapsed;
    if (elapsed < (audio ? kReceiveAudioStallMs : kReceiveVideoStallMs)) {
        if (!audio) verdict.note = HealthVerdict::kNoFrameYet;
        return verdict;
    }
    verdict.note = HealthVerdict::kReceiveStall;
    if (!audio) {
        has_frame = false;
        frame_status_changed = true;
    }
    if (audio || all_without_frames()) {
        verdict.kind = HealthVerdict::kSessionError;
        verdict.code = 4001;
        verdict.message = "No decoded frame for more than 15 seconds";
    }
    last_change_time = sample.time_ms;
    verdict.skip_batch = true;
    return verdict;
}

}  // namespace zuv::rtc::conference
