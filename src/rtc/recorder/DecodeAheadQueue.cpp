/*
 * Hands items between two threads through a deque under one mutex; finish lets the remaining items
 * be taken, while cancel ends both sides at once.
 */
#include "DecodeAheadQueue.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace zuv::recorder {

DecodeAheadQueue::~DecodeAheadQueue()
{
    for (DecodedRecord& item : items_) FreeFrames(item);
}

void DecodeAheadQueue::FreeFrames(DecodedRecord& item)
{
    for (AVFrame*& frame : item.frames) av_frame_free(&frame);
    item.frames.clear();
}

bool DecodeAheadQueue::push(DecodedRecord&& item)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || items_.size() < capacity_; });
    if (cancelled_) {
        FreeFrames(item);
        return false;
    }
    items_.push_back(std::move(item));
    // Producer and consumer wait on the same condition variable, so notify_all makes sure the side
    // that can go on wakes.
    changed_.notify_all();
    return true;
}

bool DecodeAheadQueue::pop(DecodedRecord& item)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || finished_ || !items_.empty(); });
    // Cancelling wins over items still queued; the destructor frees their frames.
    if (items_.empty() || cancelled_) return false;
    item = std::move(items_.front());
    items_.pop_front();
    changed_.notify_all();
    return true;
}

void DecodeAheadQueue::finish()
{
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void DecodeAheadQueue::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

bool DecodeAheadQueue::cancelled()
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

}  // namespace zuv::recorder
