/*
 * Judges a sent stream from successive samples by comparing each one with the counters and time
 * kept from earlier samples. The first sample just sets that baseline. After that, a sample either
 * shows data flowing, where audio may also be judged for silence, or adds to the time without
 * data, which is turned into counted stalls. Samples must arrive in time order on one object,
 * since each verdict depends on this state.
 */
#include "MediaHealth.h"

namespace zuv::rtc::conference {

HealthVerdict PublishHealth::Apply(const PublishSample& sample, bool muted, bool reconnecting)
{
    HealthVerdict verdict;
    auto record = [&] {
        bytes_sent = sample.bytes_sent;
        packets_sent = sample.packets_sent;
        last_change_time = sample.time_ms;
        stall_count = 0;
    };
    if (!seen) {
        seen = true;
        record();
        return verdict;
    }
    // Muting counts as flow, so time spent muted never builds up towards a stall.
    const bool flows = sample.bytes_sent != bytes_sent || sample.packets_sent != packets_sent || muted;
    if (flows) {
        if (audio && !muted) {
            if (sample.audio_level > kLowLevel) {
                // The count is compared before it is raised, so 30 quiet samples pass and the 31st
                // in a row triggers; a level of exactly 4 is still quiet.
                low_level_count = 0;
            } else if (low_level_count++ >= kLowLevelSamples) {
                low_level_count = 0;
                verdict.skip_batch = true;
                verdict.note = HealthVerdict::kLowLevel;
                if (!low_level_reported) {
                    low_level_reported = true;
                    verdict.kind = HealthVerdict::kConferenceError;
                    verdict.code = 4006;
                    verdict.message = "Too low recording audio level.";
                }
                return verdict;
            }
        }
        record();
        return verdict;
    }
    const double elapsed = static_cast<double>(static_cast<std::int64_t>(sample.time_ms - last_change_time));
    if (elapsed < kSendStallMs) return verdict;
    // Restarting the clock makes each further stall need a full interval of its own: with no data
    // at all, the fourth comes after about 40 s.
    last_change_time = sample.time_ms;
    verdict.elapsed_ms = elapsed;
    if (audio && reconnecting) {
        // A stall during reconnection wipes the earlier ones, so they cannot add up to a session
        // error.
        stall_count = 0;
        verdict.note = HealthVerdict::kReconnecting;
        return verdict;
    }
    ++stall_count;
    verdict.note = HealthVerdict::kSendStall;
    verdict.count = stall_count;
    verdict.code = audio ? 4002 : 4003;
    verdict.message = audio ? "No audio data sent for a long time!" : "No video data sent for a long time!";
    verdict.skip_batch = true;
    if (stall_count < kStallsBeforeSessionError) {
        verdict.kind = HealthVerdict::kConferenceError;
    } else {
        stall_count = 0;
        verdict.kind = HealthVerdict::kSessionError;
    }
    return verdict;
}

}  // namespace zuv::rtc::conference
