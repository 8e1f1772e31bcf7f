/*
 * Orders packets from several encoders into one stream under a single mutex. Put writes a packet
 * at once when its run is due and otherwise keeps it; End marks a run finished and writes what the
 * following runs have waiting, so write_ runs on whichever thread made the call. The first write
 * error is kept, and packets that come after it are dropped.
 */
#include "ChunkedVideoWriter.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

namespace zuv::recorder {

ChunkedVideoWriter::~ChunkedVideoWriter()
{
    for (auto& [chunk, held] : held_)
        for (AVPacket*& p : held.packets) av_packet_free(&p);
}

int ChunkedVideoWriter::WriteOne(AVPacket* packet)
{
    // Each encoder starts its own decoding clock ahead of its first picture; where that
    // reaches back over the previous run's last packet it is moved just past it.
    if (packet->dts != AV_NOPTS_VALUE) {
        // After a packet at 10, new ones at -2 and -1 become 11 and 12.
        if (last_dts_ != INT64_MIN && packet->dts <= last_dts_) packet->dts = last_dts_ + 1;
        last_dts_ = packet->dts;
    }
    if (error_ < 0) {
        av_packet_unref(packet);
        return error_;
    }
    const int r = write_(packet);
    if (r < 0) error_ = r;
    return r;
}

int ChunkedVideoWriter::Put(std::int64_t chunk, AVPacket* packet)
{
    std::lock_guard lock(mutex_);
    if (stopped_ || chunk < next_) {
        av_packet_unref(packet);
        return error_;
    }
    if (chunk == next_) return WriteOne(packet);
    AVPacket* copy = av_packet_alloc();
    if (!copy) {
        av_packet_unref(packet);
        return AVERROR(ENOMEM);
    }
    av_packet_move_ref(copy, packet);
    held_[chunk].packets.push_back(copy);
    return 0;
}

int ChunkedVideoWriter::End(std::int64_t chunk, bool whole)
{
    std::lock_guard lock(mutex_);
    // Makes an entry even for a run with no packets held; without it the loop could not pass that
    // run.
    Held& h = held_[chunk];
    h.ended = true;
    h.whole = whole;
    while (!stopped_) {
        auto it = held_.find(next_);
        if (it == held_.end()) break;
        for (AVPacket*& p : it->second.packets) {
            WriteOne(p);
            av_packet_free(&p);
        }
        it->second.packets.clear();
        if (!it->second.ended) break;
        if (!it->second.whole) stopped_ = true;
        held_.erase(it);
        ++next_;
    }
    return error_;
}

std::int64_t ChunkedVideoWriter::written()
{
    std::lock_guard lock(mutex_);
    return next_;
}

}  // namespace zuv::recorder
