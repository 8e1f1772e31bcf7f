#pragma once

#include "MediaSink.h"

#include <mutex>
#include <vector>

namespace zuv::media {

// Fans one frame out to many sinks. Any thread; a sink may be removed while frames
// flow and is never called after removeSink returns.
class VideoBroadcaster : public VideoSinkInterface {
public:
    void addOrUpdateSink(VideoSinkInterface* sink, const VideoSinkWants& wants = {});
    void removeSink(VideoSinkInterface* sink);
    bool hasSinks() const;
    // Combined wants: the smallest pixel and frame-rate limits of all sinks.
    VideoSinkWants wants() const;
    void onFrame(const VideoFrame& frame) override;

private:
    struct Entry {
        VideoSinkInterface* sink;
        VideoSinkWants wants;
    };
    mutable std::recursive_mutex m_mutex;  // held while delivering, so removal waits
    std::vector<Entry> m_sinks;
};

class AudioBroadcaster : public AudioSinkInterface {
public:
    void addSink(AudioSinkInterface* sink);
    void removeSink(AudioSinkInterface* sink);
    bool hasSinks() const;
    void onAudioFrame(const AudioFrame& frame) override;

private:
    mutable std::recursive_mutex m_mutex;
    std::vector<AudioSinkInterface*> m_sinks;
};

}  // namespace zuv::media
