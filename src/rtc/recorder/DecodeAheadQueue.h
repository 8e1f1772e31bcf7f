#pragma once

#include "RecorderTypes.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct AVFrame;

namespace zuv::recorder {

// One recorded picture as the reading thread hands it on: its record (times already cut
// by the pauses, no payload) and the pictures the decoder gave for it.
struct DecodedRecord {
    VideoRecordFrame record;
    std::vector<AVFrame*> frames;  // owned until taken
    bool end = false;              // the last item: no record, `removed` is final
    std::int64_t removed = 0;      // pause time cut from the segment so far
};

// A bounded hand-over between the thread that reads and decodes recorded pictures and the
// one that encodes them, so decoding runs beside the encoder instead of before it. Frames
// left in the queue when it goes are freed.
class DecodeAheadQueue {
public:
    explicit DecodeAheadQueue(std::size_t capacity) : capacity_(capacity ? capacity : 1) {}
    ~DecodeAheadQueue();
    DecodeAheadQueue(const DecodeAheadQueue&) = delete;
    DecodeAheadQueue& operator=(const DecodeAheadQueue&) = delete;

    // Waits while full. False once the reader is cancelled (the item's frames are freed).
    bool push(DecodedRecord&& item);
    // Waits while empty. False when nothing more will come.
    bool pop(DecodedRecord& item);
    // The producer has handed on everything.
    void finish();
    // The consumer stops taking: a waiting or later push fails.
    void cancel();
    bool cancelled();

    static void FreeFrames(DecodedRecord& item);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DecodedRecord> items_;
    std::size_t capacity_;
    bool finished_ = false;
    bool cancelled_ = false;
};

}  // namespace zuv::recorder
