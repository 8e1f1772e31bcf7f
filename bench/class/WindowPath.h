#pragma once

#include "platform/media/MediaSink.h"

#include <memory>
#include <string>

namespace zuv::bench {

// What a class window runs for what it receives, without the rest of the window: the teacher in
// the active view and those on stage in the gallery strip, each an `RTCVideoView` fed through the
// canvas's `ViewFrameSink`, shown in a top-level widget laid out as a 1280 x 720 meeting window;
// every remote sound mixed by the media engine's playout into the PulseAudio stream, as always.
// It measures each picture from its arrival (the decoder's stamp) to its first paint, and each
// 10 ms playout block the engine mixes. Main thread, with a QApplication; the playout's figures
// come from the render thread.
class WindowPath {
public:
    WindowPath();
    ~WindowPath();
    WindowPath(const WindowPath&) = delete;
    WindowPath& operator=(const WindowPath&) = delete;

    // The sink of the next free tile: the active view for the teacher, else the next strip tile
    // (null when the strip is full).
    zuv::media::VideoSinkInterface* tile(bool teacher);
    // Starts the measured window: the counts start again.
    void startWindow();
    // "window-..." figures of the measured window as key=value pairs.
    std::string figures() const;

private:
    // " wthreads=N t.<kind>=<mcores>/<threads> ...": this process's threads by kind over the window.
    std::string threadFigures() const;

    struct State;
    std::unique_ptr<State> m;
};

}  // namespace zuv::bench
