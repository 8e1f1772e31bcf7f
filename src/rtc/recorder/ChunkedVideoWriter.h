#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

struct AVPacket;

namespace zuv::recorder {

// Puts the packets of runs of pictures encoded side by side by several encoders back into
// one track in order: the run due next is written as its packets come, later runs are held
// until every earlier one has ended. A run that ended cut short (a quit, an error) is the
// last one written, so the track stays one unbroken timeline. Packet times are in the
// encoders' time base; decoding times are kept rising across runs.
class ChunkedVideoWriter {
public:
    using Write = std::function<int(AVPacket*)>;  // takes the packet's content
    explicit ChunkedVideoWriter(Write write) : write_(std::move(write)) {}
    ~ChunkedVideoWriter();
    ChunkedVideoWriter(const ChunkedVideoWriter&) = delete;
    ChunkedVideoWriter& operator=(const ChunkedVideoWriter&) = delete;

    // Takes the packet's content. Negative: the write failed.
    int Put(std::int64_t chunk, AVPacket* packet);
    // The run has all its packets; whole is false when it was cut short.
    int End(std::int64_t chunk, bool whole);
    // Runs written so far; later ones held or never ended are dropped when the writer goes.
    std::int64_t written();

private:
    struct Held {
        std::deque<AVPacket*> packets;
        bool ended = false;
        bool whole = false;
    };
    int WriteOne(AVPacket* packet);

    std::mutex mutex_;
    Write write_;
    std::map<std::int64_t, Held> held_;
    std::int64_t next_ = 0;
    std::int64_t last_dts_ = INT64_MIN;
    bool stopped_ = false;
    int error_ = 0;
};

}  // namespace zuv::recorder
