/*
 * Composes a recorded segment into video: a canvas is drawn every 60 time units and passed through
 * a queue to one or two encoders. OpenComposite loads the layouts, finds the streams, opens their
 * decoders and starts a reader thread for each; TranscodeVideo2 then runs the canvas loop, and
 * ReleaseComposite drops that state. For each canvas the layout is picked by recorded time, while
 * stream pictures are picked by time with the pauses taken out. The encoder side runs in process,
 * which shares the queue, processing_ and its done flag with the canvas loop under
 * video_queue_mutex_.
 */
#include "RecorderUtils.h"
#include "Transcoder.h"
#include "TranscoderFrames.h"
#include "VideoCompositor.h"
#include "VideoTmpFiles.h"
#include "platform/webrtc/WebRtcLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <climits>
#include <chrono>
#include <cmath>
#include <thread>

namespace zuv::recorder {

// expr is pasted in without brackets, so a call can pass a whole chain of << operands.
#define TLOG(sev, op, expr) ZUV_RTC_LOG(sev, "transcoder " << op << ": " << expr)

// One stream's files, decoder and playback position. Once the reader thread runs, the files and
// the decoder belong to it; the canvas side keeps to the queue and the slot, picture and timing
// fields.
struct Transcoder::StreamState {
    // The reader must have ended before the files and decoder it works with go away. Cancelling
    // first makes its loop stop at the next check, so the join does not wait for the rest of the
    // recording to be decoded.
    ~StreamState()
    {
        if (reader.joinable()) {
            ahead.cancel();
            reader.join();
        }
        CloseFile(&stream_file);
        CloseFile(&info_file);
        if (decoder) avcodec_free_context(&decoder);
        for (AVFrame*& f : slot_pictures) av_frame_free(&f);
        av_frame_free(&shown);
    }
    // On the stream's own thread: its records in order, each with the picture decoded from it
    // (none where decoding failed), a few ahead of the canvas; the last item marks the end.
    void ReadAndDecode(const VideoSummary& segment, const std::string& id);

    FILE* stream_file = nullptr;
    FILE* info_file = nullptr;
    AVCodecContext* decoder = nullptr;
    // current and next point into slots of this same object, so a StreamState must stay at one
    // address; streams_ holds it through a unique_ptr for that reason.
    VideoRecordFrame* current = nullptr;
    VideoRecordFrame* next = nullptr;
    // Two are enough: a new record overwrites the slot that current is about to leave, and next
    // becomes current.
    VideoRecordFrame slots[2];                      // records without their payload
    AVFrame* slot_pictures[2] = {nullptr, nullptr};  // decoded from the record in the same slot
    int slot_toggle = 0;
    AVFrame* shown = av_frame_alloc();  // a reference to the picture `picture` describes
    // Holds bare plane pointers into shown, so it is valid only until DecodeVideoStream replaces
    // that reference.
    CompBuffer picture;
    bool has_picture = false;
    // Pause time cut from this stream's timestamps so far. It is separate from the total in
    // TranscodeVideo2, because records and canvases cross a pause at different moments.
    std::int64_t removed = 0;
    AVCodecID codec = AV_CODEC_ID_H264;       // of the stream's first key frame
    bool ended = false;
    DecodeAheadQueue ahead{kDecodeAheadPictures};
    std::thread reader;
};

// The order check uses timestamps as recorded. Pauses are taken out later, on the canvas side, by
// AdjustStreamFrameForPauses, so this thread never sees shifted times.
void Transcoder::StreamState::ReadAndDecode(const VideoSummary& segment, const std::string& id)
{
    AVPacket* packet = av_packet_alloc();
    VideoRecordFrame record;
    std::int64_t lastRecorded = INT64_MIN;  // the last record's time as written
    while (!ahead.cancelled()) {
        DecodedRecord item;
        const bool read = ReadRecordedFrame(info_file, stream_file, &record) == 0;
        // A damaged file is cut where it breaks.
        const bool follows = read && RecordFollows(record.timestamp, lastRecorded, segment.time_start, segment.time_stop);
        if (read && !follows)
            TLOG(Warning, "ReadVideoStreams", "stream " << id << ": frame at " << record.timestamp
                                                        << " breaks its order, cut here");
        if (!follows) {
            // The end item carries no picture; ReadVideoStreams reacts to it by marking the stream
            // as ended.
            item.end = true;
            ahead.push(std::move(item));
            break;
        }
        lastRecorded = record.timestamp;
        // The packet only borrows the record's buffer, so record must stay untouched until
        // DecodeVideoFrame returns; freeing the packet later does not free these bytes.
        packet->data = record.data.data();
        packet->size = static_cast<int>(record.length);
        AVFrame* frame = av_frame_alloc();
        if (frame && DecodeVideoFrame(frame, packet, decoder) == 0)
            item.frames.push_back(frame);
        else
            av_frame_free(&frame);
        // The record is queued even without a picture, so its timestamp and duration still move
        // the stream forward.
        CopyFrameInfo(item.record, record);
        if (!ahead.push(std::move(item))) break;
    }
    av_packet_free(&packet);
    // Reached on each way out of the loop, so the canvas side is told that nothing more will come
    // even after a cancel.
    ahead.finish();
}

// Here, where the stream state is complete.
Transcoder::Transcoder() : task_queue_(std::make_unique<platform::SerialQueue>("video_process"))
{
    default_picture_ = DefaultPicture();
}

// Shut down in the body, while the members still exist, because the posted task reaches them
// through this.
Transcoder::~Transcoder() { task_queue_->shutdown(); }

// The order matters: the default layout needs streams_ filled, and the readers need their
// decoders. A missing layout file or no streams is not an error here; only a decoder that fails to
// open gives -1.
int Transcoder::OpenComposite(int i)
{
    if (OpenLayoutFile(&layout_file_, tmp_path_, i, false) != 0)
        TLOG(Error, "InitVideo", "failed to open layout files");
    else if (ReadVideoLayouts() != 0)
        TLOG(Error, "InitVideo", "failed to read layouts");
    OpenVideoTmpFiles(i);
    // A layout file lost or damaged keeps the pictures: every stream of the segment is shown.
    if (layouts_.empty()) DefaultLayout(i);
    // All decoders are opened before the first thread starts, so a failure returns with no reader
    // running.
    for (auto& [id, stream] : streams_) {
        if (InitVideoDecoder(&stream->decoder, stream->codec) != 0) {
            TLOG(Error, "InitVideo", "init video decoder failed: " << -1);
            return -1;
        }
    }
    // Each stream reads and decodes on a thread of its own, beside the canvas and the encoder.
    const VideoSummary& segment = summaries_[i];
    // The threads keep a reference to summaries_[i] and a bare pointer to the state, so summaries_
    // must not be resized, nor a stream erased, without its reader being joined first.
    for (auto& [id, stream] : streams_)
        stream->reader = std::thread([s = stream.get(), &segment, id = id] { s->ReadAndDecode(segment, id); });
    default_picture_ = DefaultPicture();
    return 0;
}

namespace {
constexpr std::int32_t kDefaultCanvasWidth = 1280, kDefaultCanvasHeight = 720;
}

// Finds the largest canvas among the segment's layouts, through a file handle of its own so that
// layout_file_ keeps its position. Without a usable layout the result stays 1280x720, but the
// first valid one replaces that even when smaller, since largest starts at 0.
void Transcoder::LayoutCanvas(int i, std::int32_t* width, std::int32_t* height)
{
    *width = kDefaultCanvasWidth;
    *height = kDefaultCanvasHeight;
    FILE* file = nullptr;
    if (OpenLayoutFile(&file, tmp_path_, i, false) != 0) return;
    std::int64_t largest = 0;
    // The bound ends the loop even if a damaged file keeps returning errors, which are skipped
    // here instead of stopping the scan.
    for (int guard = 0; guard < 1000000; ++guard) {
        RecordLayout layout;
        const int r = ReadLayoutInfo(file, &layout);
        if (r == 1) break;
        if (r != 0 || layout.canvas_width <= 0 || layout.canvas_height <= 0) continue;
        std::int32_t w = layout.canvas_width, h = layout.canvas_height;
        // Held to 1080p, as the summary reader holds a finished segment's canvas.
        if (w > 1920 || h > 1080) w = 1920, h = 1080;
        const std::int64_t area = static_cast<std::int64_t>(w) * h;
        // On equal areas the wider canvas wins: 720x1280 followed by 1280x720, both 921600, ends
        // as 1280x720.
        if (area > largest || (area == largest && w > *width)) {
            largest = area;
            *width = w;
            *height = h;
        }
    }
    CloseFile(&file);
}

// Places the streams in a near-square grid, row by row. Five streams give 3 columns and 2 rows,
// and the fifth (k = 4) lands at left 1/3, top 1/2.
void Transcoder::DefaultLayout(int i)
{
    RecordLayout layout;
    // Starting at the segment's start makes this layout match every canvas time GetVideoLayout is
    // asked for.
    layout.timestamp = summaries_[i].time_start;
    layout.canvas_width = kDefaultCanvasWidth;
    layout.canvas_height = kDefaultCanvasHeight;
    const int n = static_cast<int>(streams_.size());
    // With no streams the root is 0; the lower bound of 1 keeps the divisions below from dividing
    // by zero.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const int rows = std::max(1, (n + columns - 1) / columns);
    int k = 0;
    for (const auto& [id, stream] : streams_) {
        RecordRegion r;
        r.stream_id = id;
        r.width = 1.0 / columns;
        r.height = 1.0 / rows;
        r.left = (k % columns) * r.width;
        r.top = (k / columns) * r.height;
        layout.regions.push_back(std::move(r));
        ++k;
    }
    // No stream at all: the canvas shows the default picture.
    if (layout.regions.empty()) layout.regions.push_back(RecordRegion{{}, {}, {}, 0, 0, 1, 1, nullptr});
    TLOG(Warning, "InitVideo", "segment " << i << ": no layout reads, " << n << " streams in the default layout");
    layouts_.push_back(std::move(layout));
    // Keeps the largest count over all segments that fell back to this layout, not the latest.
    default_layout_streams_ = std::max(default_layout_streams_, n);
}

// Clearing streams_ runs each StreamState destructor, so this waits for the reader threads to
// stop.
void Transcoder::ReleaseComposite()
{
    layouts_.clear();
    CloseFile(&layout_file_);
    streams_.clear();
}

// Appends layouts in file order, which GetVideoLayout relies on. An entry that fails to read is
// logged and skipped; only a file yielding no layout at all gives -1.
int Transcoder::ReadVideoLayouts()
{
    for (;;) {
        RecordLayout layout;
        const int r = ReadLayoutInfo(layout_file_, &layout);
        if (r == 1) break;
        if (r == 0)
            layouts_.push_back(std::move(layout));
        else
            TLOG(Error, "ReadVideoLayouts", "read layout failed, dir:" << tmp_path_);
    }
    TLOG(Warning, "ReadVideoLayouts", "read layout ending");
    if (layouts_.empty()) {
        TLOG(Error, "ReadVideoLayouts", "no one valid layout");
        return -1;
    }
    return 0;
}

int Transcoder::OpenVideoTmpFiles(int i)
{
    // Indexes are tried from 0 upward and the first pair that does not open ends the search, so
    // files after a gap in the numbering are not found.
    for (int index = 0;; ++index) {
        FILE* info = nullptr;
        FILE* stream = nullptr;
        if (OpenStreamTmpFiles(&info, &stream, tmp_path_, i, index, false) != 0) {
            TLOG(Info, "OpenVideoTmpFiles", "tmp files does not exist");
            break;
        }
        VideoRecordFrame first;
        // The first record is read ahead to learn the stream's id and codec. When two pairs carry
        // the same id the earlier one is kept, and the later is closed without a warning.
        if (ReadRecordedFrame(info, stream, &first) != 0 || streams_.count(first.stream_id)) {
            if (first.stream_id.empty()) TLOG(Warning, "OpenVideoTmpFiles", "read frame failed");
            CloseFile(&info);
            CloseFile(&stream);
            continue;
        }
        // Puts the first record back, so that the reader thread starts decoding from the key frame
        // just inspected.
        std::rewind(info);
        std::rewind(stream);
        auto state = std::make_unique<StreamState>();
        // From here the StreamState owns both files and closes them in its destructor.
        state->info_file = info;
        state->stream_file = stream;
        state->codec = CodecOfKeyFrame(first);
        streams_.emplace(first.stream_id, std::move(state));
    }
    return 0;
}

// Searches from the newest layout back to the first that starts at or before t. One without
// regions is passed over for an older one, so the previous arrangement stays on screen. The result
// is a copy, which ReadVideoStreams may change freely.
int Transcoder::GetVideoLayout(std::int64_t t, RecordLayout* out)
{
    if (!out) {
        TLOG(Error, "GetVideoLayout", "p_layout is null");
        return -1;
    }
    for (auto it = layouts_.rbegin(); it != layouts_.rend(); ++it) {
        if (it->timestamp > t) continue;
        if (it->regions.empty()) {
            TLOG(Warning, "GetVideoLayout", "regions are empty");
            continue;
        }
        *out = *it;
        return 0;
    }
    TLOG(Error, "GetVideoLayout", "could not find layout for timestamp: " << t);
    return -1;
}

// Makes the picture of the current record the one shown. If that record did not decode, it returns
// before touching shown, so the earlier picture stays available to later canvases.
int Transcoder::DecodeVideoStream(StreamState& s)
{
    if (!s.current) {
        TLOG(Error, "DecodeVideoStream", "record_frame is null");
        return -1;
    }
    // Decoded on the stream's thread when it was read.
    AVFrame* decoded = s.slot_pictures[s.current == &s.slots[0] ? 0 : 1];
    if (!decoded) {
        TLOG(Error, "DecodeVideoStream", "failed to decode video stream " << s.current->stream_id << ", frame "
                                                                          << s.current->frame_index);
        return -1;
    }
    av_frame_unref(s.shown);
    // Taking a reference of its own keeps the picture alive when the slot is refilled and its
    // frame freed.
    if (!s.shown || av_frame_ref(s.shown, decoded) < 0) return -1;
    ToCompBuffer(s.shown, s.picture);
    s.has_picture = true;
    return 0;
}

// Called once after each new record, which still has its recorded time while the record before it
// is already shifted. With two records the new one is next; the else branch serves the very first
// record, measured from the segment's start.
void Transcoder::AdjustStreamFrameForPauses(int i, StreamState& s)
{
    if (!s.current) return;
    const VideoSummary& seg = summaries_[i];
    if (s.next) {
        const std::int64_t cut = RemovePauseTimestamp(seg, s.current->timestamp, s.next->timestamp, s.removed);
        s.removed += cut;
        // The gap to the previous record shrinks by the pause just cut, otherwise a long pause
        // would make the duration look stale in ReadVideoStreams.
        s.next->duration -= cut;
        s.next->timestamp -= s.removed;
    } else {
        const std::int64_t cut = RemovePauseTimestamp(seg, seg.time_start, s.current->timestamp + s.removed, s.removed);
        s.removed += cut;
        s.current->timestamp -= s.removed;
    }
}

// Gives every region a picture for pause-free time t. Each stream is advanced until current is at
// or before t and next is after it; a region whose stream has nothing fresh gets the default
// picture. Streams only move forward, so t must not go back between calls.
int Transcoder::ReadVideoStreams(int i, RecordLayout& layout, std::int64_t t)
{
    if (layout.regions.empty()) {
        TLOG(Error, "ReadVideoStreams", "no regions");
        return -1;
    }
    // The greatest age or duration at which a picture is still shown; at 3072 the region turns to
    // the default picture.
    constexpr std::int64_t kStale = 3071;
    for (RecordRegion& region : layout.regions) {
        region.frame = nullptr;
        bool show = false;
        auto it = streams_.find(region.stream_id);
        if (it != streams_.end()) {
            StreamState& s = *it->second;
            for (int guard = 0; guard < 100000; ++guard) {
                bool advance = false;
                if (!s.current) {
                    advance = true;
                } else if (!s.next) {
                    if (s.current->timestamp > t) {
                        show = s.current->timestamp - t <= kStale && s.has_picture;
                        break;
                    }
                    advance = true;
                } else {
                    if (s.next != s.current && s.next->timestamp <= t) {
                        advance = true;
                    } else {
                        const std::int64_t age = t - s.current->timestamp;
                        if (age >= 0 && age <= kStale && s.next->duration >= 0 && s.next->duration <= kStale &&
                            s.has_picture) {
                            show = true;
                            break;
                        }
                        advance = true;
                    }
                }
                if (!advance) break;
                if (s.ended) {
                    // The last picture of a stream that has ended stays while it is fresh.
                    show = s.current && s.has_picture && t - s.current->timestamp >= 0 &&
                           t - s.current->timestamp <= kStale;
                    break;
                }
                // A next record 60 or more ahead belongs to a later canvas. At t = 600 a record at
                // 659 may be passed, while one at 660 waits for the canvas at 660.
                if (s.next && s.next->timestamp - t > 59) break;
                DecodedRecord item;
                if (!s.ahead.pop(item) || item.end) {
                    TLOG(Warning, "ReadVideoStreams", "no valid video frames anymore for stream id: " << region.stream_id);
                    DecodeAheadQueue::FreeFrames(item);
                    // After this the queue is not read again. The last record becomes current, and
                    // the checks above decide how long the stream stays visible.
                    s.ended = true;
                    if (s.next) s.current = s.next;
                    s.next = nullptr;
                    continue;
                }
                // The slot's record and picture give way to the new ones.
                VideoRecordFrame* slot = &s.slots[s.slot_toggle];
                AVFrame*& picture = s.slot_pictures[s.slot_toggle];
                s.slot_toggle ^= 1;
                // This slot held the record being left behind, or nothing yet. The picture on
                // screen survives because shown has its own reference.
                av_frame_free(&picture);
                if (!item.frames.empty()) {
                    picture = item.frames.back();
                    item.frames.pop_back();
                }
                DecodeAheadQueue::FreeFrames(item);
                *slot = std::move(item.record);
                // The first record only fills current; the second fills next, and from then on the
                // pair moves along by one record each time.
                if (s.current) {
                    if (s.next) s.current = s.next;
                    s.next = slot;
                } else {
                    s.current = slot;
                }
                if (s.next == s.current) {
                    TLOG(Error, "ReadVideoStreams", "next frame equal to curr frame");
                    break;
                }
                AdjustStreamFrameForPauses(i, s);
                if (DecodeVideoStream(s) != 0) {
                    TLOG(Error, "ReadVideoStreams", "decode video stream failed");
                    break;
                }
            }
            if (show) region.frame = &s.picture;
        }
        if (!region.frame) {
            region.frame = &default_picture_;
            const double area = (video_encoder_->width * region.width) * (video_encoder_->height * region.height);
            // Shrinks the default picture about the region's centre toward an area of 230400
            // pixels, by no less than a quarter per side. A full region on a 1280x720 canvas has
            // 921600, so the scale is 0.25: left grows by 0.375 and the picture is 320x180. A
            // 640x360 region keeps its size.
            double scale = area > 0 ? 230400.0 / area : 1.0;
            scale = std::clamp(scale, 0.25, 1.0);
            region.left += (0.5 - 0.5 * scale) * region.width;
            region.top += (0.5 - 0.5 * scale) * region.height;
            region.width *= scale;
            region.height *= scale;
        }
    }
    return 0;
}

// Consumer side of one queue: encodes canvases in order until the queue is empty and processing_
// is false, so canvases already queued are still encoded after the producer stops. It owns each
// frame it takes and frees it whether or not encoding worked.
void Transcoder::process(int segment, VideoLane& lane, std::deque<VideoQueueItem>& queue, bool& done)
{
    AVPacket* packet = av_packet_alloc();
    int lastWrite = 0;
    for (;;) {
        VideoQueueItem item;
        {
            std::unique_lock lock(video_queue_mutex_);
            video_queue_cond_.wait(lock, [this, &queue] { return !queue.empty() || !processing_; });
            if (queue.empty()) break;
            item = queue.front();
            queue.pop_front();
            video_queue_cond_.notify_all();
        }
        if (lane.count > 1) lane.pictures = item.index;
        const int r = EncodeAt(lane, item.frame, packet, item.timestamp - summaries_[segment].time_start, false);
        if (r < 0) {
            // A failed canvas does not end the loop; the queue must keep draining or the producer
            // would stay throttled.
            TLOG(Error, "process", "frame[, ]: encode canvas frame failed: " << r);
            lastWrite = r;
        }
        av_frame_free(&item.frame);
    }
    // The tail the encoder still holds belongs to this MP4; a run the quit cut short is the
    // track's last.
    const int r = lane.count == 1 ? FinishVideoTrack(packet) : EndChunk(lane, packet, !quitRequested() && lastWrite >= 0);
    if (r < 0) lastWrite = r;
    TLOG(Info, "process", "end process" << lastWrite);
    av_packet_free(&packet);
    std::lock_guard lock(video_queue_mutex_);
    // Set last and under the lock: once TranscodeVideo2 sees it, it may free the lane and the
    // queue.
    done = true;
    video_queue_cond_.notify_all();
}

// Uses two encoders only when there is more than one run of kVideoGopPictures canvases. Then
// video_lanes_ above 1 asks for two outright, a value of 1 forbids it, and otherwise ten hardware
// threads are needed.
int Transcoder::CompositeEncoders(std::uint64_t canvases) const
{
    if (video_lanes_ == 1 || canvases <= static_cast<std::uint64_t>(kVideoGopPictures)) return 1;
    return std::thread::hardware_concurrency() >= 10 || video_lanes_ > 1 ? 2 : 1;
}

// Produces the canvases of one segment and returns after both consumers have finished. An error on
// one canvas does not stop the loop, and a later canvas that composes clears it; a write error
// recorded by then overrides the result.
int Transcoder::TranscodeVideo2(int i)
{
    const VideoSummary& seg = summaries_[i];
    const std::int64_t S = seg.time_start, E = seg.time_stop;
    std::int64_t removed = 0, previous = S;
    std::uint64_t queued = 0, done = 0;
    int result = 0;
    bool throttled = false;
    std::uint64_t counted = 0;  // steps already given to the progress
    // A composite of two runs of canvases or more goes to two encoders side by side, the runs
    // taken in turn, each from a key frame, and put back in order by the writer.
    std::vector<VideoLane> lanes;
    std::unique_ptr<ChunkedVideoWriter> writer;
    std::deque<VideoQueueItem> secondQueue;
    bool secondDone = true;
    auto releaseLanes = [&lanes] {
        for (VideoLane& lane : lanes) {
            avcodec_free_context(&lane.first_encoder);
            avcodec_free_context(&lane.encoder);
        }
    };
    // Counts the steps including both ends and any paused ones: a span of 600 gives 11.
    if (CompositeEncoders(static_cast<std::uint64_t>((E - S) / 60 + 1)) > 1) {
        const int serialThreads = encoder_threads_;
        // Changed only while the lane encoders are opened, then put back for later use.
        encoder_threads_ = EncoderThreads(2);
        writer = std::make_unique<ChunkedVideoWriter>([this](AVPacket* p) { return MuxVideoPacket(p, video_encoder_); });
        // Sized once before use, since the threads and firstLane hold references to the elements.
        lanes.resize(2);
        for (int k = 0; k < 2; ++k) {
            VideoLane& lane = lanes[static_cast<std::size_t>(k)];
            lane.index = k;
            lane.count = 2;
            lane.writer = writer.get();
            lane.first_encoder = OpenVideoEncoder(video_encoder_->width, video_encoder_->height);
            if (!lane.first_encoder || !SameHeaders(lane.first_encoder)) {
                TLOG(Warning, "TranscodeVideo2", "encoders of the runs differ: one encoder for the segment");
                releaseLanes();
                // The lane reference is dangling after the clear, so the break must follow at
                // once. An empty lanes means the serial path from here on.
                lanes.clear();
                break;
            }
        }
        encoder_threads_ = serialThreads;
    }
    last_video_lanes_ = lanes.empty() ? 1 : 2;
    VideoLane& firstLane = lanes.empty() ? serial_lane_ : lanes[0];
    {
        std::lock_guard lock(video_queue_mutex_);
        // Must be set before a consumer starts, or it would find an empty queue with processing_
        // false and leave at once.
        processing_ = true;
        consumer_done_ = false;
        secondDone = lanes.empty();
    }
    if (!task_queue_->post([this, i, &firstLane] { process(i, firstLane, video_queue_, consumer_done_); })) {
        std::lock_guard lock(video_queue_mutex_);
        // No consumer will run, so the flag is set here; otherwise the wait at the end would never
        // finish.
        consumer_done_ = true;
    }
    std::thread second;
    if (!lanes.empty()) second = std::thread([&, i] { process(i, lanes[1], secondQueue, secondDone); });
    for (std::int64_t t = S; t <= E; t += 60) {
        if (quitRequested()) {
            TLOG(Warning, "TranscodeVideo2", "forced to quit video transcoding");
            break;
        }
        ++done;
        bool paused = false;
        // Both ends of a pause are still drawn: for a pause from 120 to 300, the canvases at 180
        // and 240 are dropped and those at 120 and 300 remain.
        for (const PauseInterval& p : seg.pauses) paused = paused || (p.time_pause_start < t && t < p.time_pause_end);
        if (!paused) {
            AVFrame* frame = AllocPicture(video_encoder_->width, video_encoder_->height);
            if (!frame) {
                ZUV_RTC_LOG(Error, "allocate video2 buffer failed");
            } else {
                CompBuffer canvas;
                ToCompBuffer(frame, canvas);
                const std::int64_t cut = RemovePauseTimestamp(seg, previous, t, removed);
                removed += cut;
                // With 180 removed so far, the canvas at 600 gets tp 420. Layouts keep their
                // recorded times and are looked up by t; stream records are shifted, so they are
                // read by tp.
                const std::int64_t tp = t - removed;
                RecordLayout layout;
                bool ok = true;
                if (GetVideoLayout(t, &layout) != 0) {
                    TLOG(Error, "TranscodeVideo2", "frame[" << done << ", " << queued << "]: get video layout failed: " << -1);
                    result = -1;
                    ok = false;
                } else if (ReadVideoStreams(i, layout, tp) != 0) {
                    TLOG(Error, "TranscodeVideo2", "frame[" << done << ", " << queued << "]: read video streams failed: " << -1);
                    result = -1;
                    ok = false;
                } else {
                    const int lr = LayoutRegions(&canvas, layout.regions);
                    if (lr < 0) {
                        TLOG(Error, "TranscodeVideo2", "frame[" << done << ", " << queued << "]: layout regions failed: " << lr);
                        result = lr;
                        ok = false;
                    } else {
                        result = 0;
                    }
                }
                if (ok) {
                    // The overlay is rebuilt only when a stream appears, leaves or changes its
                    // label; text_state_ remembers the label last drawn for each stream.
                    bool changed = false;
                    for (const RecordRegion& r : layout.regions) {
                        auto st = text_state_.find(r.stream_id);
                        if (st == text_state_.end()) {
                            text_state_[r.stream_id] = std::string();
                            changed = true;
                        } else if (st->second != r.drawtext) {
                            changed = true;
                        }
                    }
                    // A stream that left the layout takes its label with it.
                    for (auto st = text_state_.begin(); st != text_state_.end();) {
                        const bool shown = std::any_of(layout.regions.begin(), layout.regions.end(),
                                                       [&](const RecordRegion& r) { return r.stream_id == st->first; });
                        if (shown) {
                            ++st;
                        } else {
                            st = text_state_.erase(st);
                            changed = true;
                        }
                    }
                    if (changed) {
                        if (text_overlay_) {
                            text_overlay_->clearText();
                        } else {
                            text_overlay_ = std::make_unique<FFmpegDrawText>();
                            text_overlay_->setEnabled(true);
                        }
                        has_text_ = false;
                        for (const RecordRegion& r : layout.regions) {
                            text_overlay_->addText(r.drawtext);
                            text_state_[r.stream_id] = r.drawtext;
                            if (!r.drawtext.empty()) has_text_ = true;
                        }
                    }
                    if (has_text_) text_overlay_->drawFrame(&canvas);
                    // Based on queued, not done, so paused or failed canvases leave no holes in a
                    // run. With runs of G canvases, 0 to G-1 go to the first encoder, G to 2G-1 to
                    // the second, then back to the first.
                    const bool toSecond = !lanes.empty() && (queued / kVideoGopPictures) % 2 == 1;
                    std::deque<VideoQueueItem>& queue = toSecond ? secondQueue : video_queue_;
                    const bool& consumerDone = toSecond ? secondDone : consumer_done_;
                    // About 100 canvases wait in all; with two encoders the next run's fill
                    // again as soon as there is room, so that its encoder works beside the
                    // other's tail.
                    const std::size_t resume = lanes.empty() ? 8 : 92;
                    auto waiting = [&] { return video_queue_.size() + secondQueue.size(); };
                    std::size_t length;
                    {
                        std::lock_guard lock(video_queue_mutex_);
                        length = waiting();
                    }
                    // Two thresholds keep the producer from flickering between states: 101 waiting
                    // canvases stop it, and it resumes at 7 or fewer with one encoder, at 91 or
                    // fewer with two.
                    if (!throttled && length > 100) throttled = true;
                    if (throttled && length < resume) throttled = false;
                    while (throttled) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                        std::lock_guard lock(video_queue_mutex_);
                        // The sleep happens without the lock so that consumers can take canvases.
                        // A consumer that has already ended will never make room, so its flag also
                        // releases the producer.
                        if (waiting() < resume || consumerDone) throttled = false;
                    }
                    {
                        std::lock_guard lock(video_queue_mutex_);
                        queue.push_back(VideoQueueItem{frame, i, tp, tp - previous, static_cast<std::int64_t>(queued)});
                        video_queue_cond_.notify_all();
                    }
                    // The queue owns the frame now; the free below then does nothing, and it
                    // releases the frame only when the canvas failed.
                    frame = nullptr;
                    ++queued;
                    previous = tp;
                }
                av_frame_free(&frame);
            }
        }
        Advance(done - counted, "TranscodeVideo2");
        counted = done;
    }
    TLOG(Warning, "TranscodeVideo2", "waiting video_queue_.size is 0");
    {
        std::unique_lock lock(video_queue_mutex_);
        // Changed under the lock, so a consumer cannot miss it between testing its condition and
        // going to sleep.
        processing_ = false;
        video_queue_cond_.notify_all();
        video_queue_cond_.wait(lock, [this, &secondDone] { return consumer_done_ && secondDone; });
        // Frames the consumer never took (its queue shut down) are freed here.
        for (VideoQueueItem& item : video_queue_) av_frame_free(&item.frame);
        video_queue_.clear();
    }
    if (second.joinable()) second.join();
    // The second thread has been joined, so its queue needs no lock here.
    for (VideoQueueItem& item : secondQueue) av_frame_free(&item.frame);
    // Both consumers have reported done, so neither uses the lane encoders any more.
    releaseLanes();
    TLOG(Warning, "TranscodeVideo2", "video_queue_.size is 0");
    Advance(done - counted, "TranscodeVideo2");
    TLOG(Info, "TranscodeVideo2", "transcoded video frames: " << done << "(" << queued << ")");
    if (video_write_error_ < 0) result = static_cast<int>(video_write_error_);
    return result;
}

}  // namespace zuv::recorder
