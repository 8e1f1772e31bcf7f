#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/audio/SampleConverter.h"
#include "platform/media/AudioFrame.h"
#include "platform/media/MediaSink.h"

namespace zuv::rtc::audio {

// Mixes the remote audio sources for playout. Each source is fed by its track's sink on the
// receive thread (often 20 ms at once) and keeps a bounded queue of 10 ms frames; each mix
// takes one frame per source, keeps the loudest unmuted ones up to kMaxMixedSources and adds
// them with saturation. Thread-safe.
class AudioMixer {
public:
    // Three voices at once keep a lively discussion audible without letting many quiet lines
    // add up to noise.
    static constexpr std::size_t kMaxMixedSources = 3;
    // 200 ms per source: enough for jitter between receive bursts and playout pulls.
    static constexpr std::size_t kMaxQueuedFrames = 20;

    class Source : public zuv::media::AudioSinkInterface {
    public:
        explicit Source(std::uint32_t ssrc) : m_ssrc(ssrc) {}
        std::uint32_t ssrc() const { return m_ssrc; }
        void onAudioFrame(const zuv::media::AudioFrame& frame) override;
        std::size_t queued() const;
        std::uint64_t dropped() const;

    private:
        friend class AudioMixer;
        // The next frame and its energy as it would be at the mix format. A frame at the mix
        // rate with one channel for two is left as it is (`widen` set): only mixed frames are
        // spread; any other format is converted now, so a resampler sees every frame.
        bool take(int rate, int channels, zuv::media::AudioFrame& out, double& energy, bool& widen);
        const std::uint32_t m_ssrc;
        mutable std::mutex m_mutex;
        std::deque<zuv::media::AudioFrame> m_frames;  // 10 ms each, at the source's format
        std::uint64_t m_dropped = 0;
        zuv::audio::SampleConverter m_converter;  // to the mix format; mix thread only
        int m_fromRate = 0, m_fromChannels = 0, m_toRate = 0, m_toChannels = 0;
    };

    // The mixed sources of one mix with their frames (at the mix format).
    using MixedFrames = std::vector<std::pair<std::uint32_t, zuv::media::AudioFrame>>;

    std::shared_ptr<Source> AddSource(std::uint32_t ssrc);
    void RemoveSource(std::uint32_t ssrc);
    // One 10 ms mix at the rate and channels; out is silent (all zeros) when nothing played.
    void Mix(int rate, int channels, zuv::media::AudioFrame& out, MixedFrames* mixed = nullptr);
    // 10 ms blocks a source had nothing for when a mix asked, over all sources so far: each a
    // hole in that voice.
    std::uint64_t Starved() const { return m_starved.load(std::memory_order_relaxed); }

private:
    struct Candidate {
        std::uint32_t ssrc;
        double energy;
        zuv::media::AudioFrame frame;
        bool widen;
    };

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Source>> m_sources;
    std::atomic<std::uint64_t> m_starved{0};
    // One mix at a time keeps these between mixes, so a mix allocates nothing of its own.
    std::mutex m_mixMutex;
    std::vector<std::shared_ptr<Source>> m_mixSources;
    std::vector<Candidate> m_candidates;
    std::vector<std::int32_t> m_sum;
};

}  // namespace zuv::rtc::audio
