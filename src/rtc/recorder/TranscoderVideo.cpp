/*
 * Turns one recorded segment's pictures into the H.264 track of the output container. InitVideo
 * opens the inputs, the encoder and the stream, and must succeed before a segment is transcoded.
 * In RunVideoLane a reader thread decodes records ahead into a queue while the lane's own thread
 * fills gaps, fits pictures to the canvas and encodes them. A long segment may be split into runs
 * of pictures shared out among several lanes: each lane walks the same picture sequence, encodes
 * its own runs and passes the packets to a shared ChunkedVideoWriter. Lanes share the container,
 * the write error and the walk total, and if they cannot be set up the segment goes through the
 * single serial lane.
 */
#include "Transcoder.h"

#include "RecorderUtils.h"
#include "TranscoderFrames.h"
#include "VideoCompositor.h"
#include "VideoTmpFiles.h"
#include "platform/webrtc/WebRtcLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace zuv::recorder {

// The expression is pasted in after a stream operator, so a caller can chain several values in one
// argument.
#define TLOG(sev, op, expr) ZUV_RTC_LOG(sev, "transcoder " << op << ": " << expr)

namespace {
// Positive, so it cannot be mistaken for success (0) or for an error (negative) when
// TranscodeVideo looks at the result of TranscodeVideoLanes.
constexpr int kFallBackToOneLane = 1;
}

// Gives the length of a run, from 1 to one group of pictures. The number of runs is rounded up to
// a multiple of the lanes so that each lane gets an equal share. If a group were 100 pictures, 950
// pictures on 3 lanes would need 10 runs, rounded to 12, and a run would be 80 pictures. With no
// pictures the result is still 1, because callers divide by it.
int VideoRunPictures(std::uint64_t pictures, int lanes)
{
    const std::uint64_t gop = kVideoGopPictures;
    const auto n = static_cast<std::uint64_t>(std::max(1, lanes));
    std::uint64_t runs = std::max<std::uint64_t>(1, (pictures + gop - 1) / gop);
    runs = (runs + n - 1) / n * n;
    return static_cast<int>(std::clamp<std::uint64_t>((pictures + runs - 1) / runs, 1, gop));
}


// Opens everything for segment i, after closing what an earlier segment left. The order matters:
// the encoder reads encoder_threads_, the stream copies its parameters from the open encoder, and
// the serial lane copies the pointers of all of them. Returns 0, or nonzero at the first step that
// fails.
int Transcoder::InitVideo(int i)
{
    DeinitVideo(i);
    const VideoSummary& s = summaries_[i];
    if (hardware_encoded_) {
        const int r = OpenSegmentTmpFiles(&info_file_, &stream_file_, tmp_path_, i, false);
        if (r != 0) {
            TLOG(Error, "InitVideo", "failed to open tmp files");
            return r;
        }
    } else if (s.single != 0) {
        OpenSegmentTmpFiles(&info_file_, &stream_file_, tmp_path_, i, false);  // none: default pictures only
        if (InitVideoDecoder(&video_decoder_, 0, 1) != 0) {
            TLOG(Error, "InitVideo", "init video decoder failed: " << -1);
            return -1;
        }
    } else {
        const int r = OpenComposite(i);
        if (r != 0) return r;
    }
    int width = 640, height = 480;
    if (s.max_w > 0 && s.max_h > 0) {
        // Clearing the lowest bit makes both sides even, as 4:2:0 chroma planes have half the
        // width and height: 641 becomes 640.
        width = s.max_w & ~1;
        height = s.max_h & ~1;
    }
    encoder_threads_ = EncoderThreads(1);
    if (InitVideoEncoder(width, height) != 0) {
        TLOG(Error, "InitVideo", "InitVideoEncoder failed: " << -1);
        return -1;
    }
    if (InitVideoStream() != 0) {
        TLOG(Error, "InitVideo", "InitVideoStream failed: " << -1);
        return -1;
    }
    // The serial lane borrows these pointers. The members remain the owners, and DeinitVideo
    // releases through them, so the lane has to be filled again after each opening.
    serial_lane_ = VideoLane{};
    serial_lane_.info = info_file_;
    serial_lane_.stream = stream_file_;
    serial_lane_.decoder = video_decoder_;
    serial_lane_.encoder = video_encoder_;
    video_write_error_ = 0;
    return 0;
}

// Can be called repeatedly: avcodec_free_context sets the member to null, so a second call passes
// over it. InitVideo relies on this when it calls here before anything has been opened.
void Transcoder::DeinitVideo(int)
{
    if (video_encoder_) {
        TLOG(Info, "DeinitVideoEncoder", "DeinitVideoEncoder");
        avcodec_free_context(&video_encoder_);
    }
    if (video_decoder_) {
        TLOG(Info, "DeinitVideoDecoder", "DeinitVideoDecoder");
        avcodec_free_context(&video_decoder_);
    }
    CloseFile(&stream_file_);
    CloseFile(&info_file_);
    ReleaseComposite();
}

int Transcoder::InitVideoEncoder(int width, int height)
{
    if (video_encoder_) {
        TLOG(Info, "DeinitVideoEncoder", "DeinitVideoEncoder");
        avcodec_free_context(&video_encoder_);
    }
    video_encoder_ = OpenVideoEncoder(width, height);
    return video_encoder_ ? 0 : -1;
}

// Opens a new encoder that the caller owns, or returns null with nothing left allocated. The
// track's encoder and the encoders of all runs come from here, so they share one time base and one
// set of options, which SameHeaders then confirms. It reads encoder_threads_, which must be set
// beforehand.
AVCodecContext* Transcoder::OpenVideoEncoder(int width, int height)
{
    const char* name = hardware_encoded_ ? kHardwareH264Encoder : kSoftwareH264Encoder;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    TLOG(Info, "InitVideoEncoder", "InitVideoEncoder");
    if (!codec) {
        TLOG(Error, "InitVideoEncoder", "video encoder not found");
        return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) {
        TLOG(Error, "InitVideoEncoder", "allocate video encoder context failed");
        return nullptr;
    }
    c->width = width;
    c->height = height;
    // Packet times are the recording's milliseconds; the nominal rate only steers rate control.
    c->time_base = AVRational{1, 1000};
    c->framerate = AVRational{24, 1};
    // An average of 1.5 Mbit/s with peaks of 2.4 Mbit/s. The buffer equals one second at the peak
    // rate, so a burst is evened out over about that long.
    c->bit_rate = 1500000;
    c->rc_max_rate = 2400000;
    c->rc_buffer_size = 2400000;
    c->gop_size = kVideoGopPictures;
    c->max_b_frames = 2;
    if (hardware_encoded_) {
        c->pix_fmt = AV_PIX_FMT_NV12;
        av_opt_set(c->priv_data, "async_depth", "1", 0);
    } else {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->slices = 1;
        c->refs = 1;
        c->thread_count = encoder_threads_;
        av_opt_set(c->priv_data, "preset", kSoftwareH264Preset, 0);
        av_opt_set(c->priv_data, "forced-idr", "1", 0);
        const std::string lookahead = "lookahead-threads=" + std::to_string(LookaheadThreads(encoder_threads_, height));
        av_opt_set(c->priv_data, "x264-params", lookahead.c_str(), 0);
        // Containers that want global headers keep the parameter sets in the stream's extradata
        // instead of in the packets. That is the data SameHeaders compares.
        if (format_context_ && (format_context_->oformat->flags & AVFMT_GLOBALHEADER))
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        TLOG(Error, "InitVideoEncoder", "could not open video encoder, ret:" << r);
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

// Shares the processors among the encoders, with at least 4 and at most 8 threads for each. With
// 16 processors one encoder gets 8 threads, and three get 5 each. hardware_concurrency may return
// 0, which ends up as 4.
int Transcoder::EncoderThreads(int encoders)
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors / std::max(1, encoders), 4, 8);
}

// With 8 encoder threads at 720 rows, half rounded up is 4 and the row limit is 720 / 128 = 5, so
// the result is 4. At 480 rows the limit of 3 wins. The inner max keeps the upper bound at 1 or
// more for pictures under 128 rows, since std::clamp requires its bounds in order.
int LookaheadThreads(int encoder_threads, int height)
{
    // x264's look-ahead is one thread of its own by default and does about a third of the
    // encoder's work: at 720p it held each encoder to some 160 pictures a second whatever its
    // other threads. One look-ahead thread for every two keeps pace with them; each takes a
    // band of at least 128 rows.
    return std::clamp((encoder_threads + 1) / 2, 1, std::max(1, height / 128));
}

// Compares the encoder's parameter sets byte by byte with those the track was created with.
// Packets of another encoder can join the track only if they match, because a player decodes the
// whole track with one set. Without a stream or an encoder the answer is false.
bool Transcoder::SameHeaders(const AVCodecContext* encoder) const
{
    const AVCodecParameters* p = video_stream_ ? video_stream_->codecpar : nullptr;
    return p && encoder && encoder->extradata_size == p->extradata_size &&
           (p->extradata_size == 0 || std::memcmp(encoder->extradata, p->extradata, p->extradata_size) == 0);
}

// Replaces the decoder at *place with a new one; a codec_id of 0 selects H.264. The old context is
// freed first, so pictures still inside it are lost unless the caller drained it. After a failure
// *place is null.
int Transcoder::InitVideoDecoder(AVCodecContext** place, int codec_id, int threads)
{
    if (*place) {
        TLOG(Info, "DeinitVideoDecoder", "DeinitVideoDecoder");
        avcodec_free_context(place);
    }
    const AVCodec* codec = avcodec_find_decoder(codec_id ? static_cast<AVCodecID>(codec_id) : AV_CODEC_ID_H264);
    if (!codec) {
        TLOG(Error, "InitVideoDecoder", "video decoder not found");
        return -1;
    }
    *place = avcodec_alloc_context3(codec);
    if (!*place) {
        TLOG(Error, "InitVideoDecoder", "allocate video decoder context failed");
        return -1;
    }
    // One thread: one picture out per picture in, in order (the recorded streams carry no
    // reordering). More: each picture comes out a few packets later.
    (*place)->thread_count = std::max(1, threads);
    if (avcodec_open2(*place, codec, nullptr) < 0) {
        TLOG(Error, "InitVideoDecoder", "could not open video decoder");
        avcodec_free_context(place);
        return -1;
    }
    return 0;
}

// Needs an open video_encoder_, whose size, codec and parameter sets are copied into the stream.
// The container owns the stream.
int Transcoder::InitVideoStream()
{
    video_stream_ = avformat_new_stream(format_context_, nullptr);
    if (!video_stream_) {
        TLOG(Error, "InitVideoStream", "avformat_new_stream video failed");
        return -1;
    }
    if (avcodec_parameters_from_context(video_stream_->codecpar, video_encoder_) < 0) {
        TLOG(Error, "InitVideoStream", "avcodec_parameters_from_context failed");
        return -1;
    }
    // This is a request: the muxer may choose another time base when it writes the header, which
    // is why packets are rescaled before they are written.
    video_stream_->time_base = video_encoder_->time_base;
    return 0;
}

// Writes one packet to the track and returns a negative value on failure.
// av_interleaved_write_frame takes over the packet's reference and leaves it blank, so the caller
// can reuse the same AVPacket without unreferencing it.
int Transcoder::MuxVideoPacket(AVPacket* packet, const AVCodecContext* encoder)
{
    av_packet_rescale_ts(packet, encoder->time_base, video_stream_->time_base);
    packet->stream_index = video_stream_->index;
    int w;
    {
        std::lock_guard lock(mux_mutex_);
        w = av_interleaved_write_frame(format_context_, packet);
        // Set under the lock since several threads can write packets. TranscodeVideo reads it once
        // the lanes are done, so a failed write fails the segment even if the lane's own result
        // was good.
        if (w < 0) video_write_error_ = w;
    }
    if (w < 0) TLOG(Error, "EncodeVideoFrame", "av_interleaved_write_frame failed: " << w);
    return w;
}

// Empties the encoder of finished packets. EAGAIN means it wants more pictures and EOF that it has
// been flushed, so both are normal ends and return 0. A lane with a writer passes its packets on
// under its run's number; a lane without one writes straight to the container.
int Transcoder::WriteEncodedPackets(VideoLane& lane, AVPacket* packet)
{
    for (;;) {
        const int r = avcodec_receive_packet(lane.encoder, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
        if (r < 0) {
            TLOG(Error, "EncodeVideoFrame", "avcodec_receive_packet " << lane.encoder->frame_number
                                                                      << " failed: " << r);
            return r;
        }
        const int w = lane.writer ? lane.writer->Put(lane.chunk, packet) : MuxVideoPacket(packet, lane.encoder);
        if (w < 0) return w;
    }
}

// Sends one picture, or flushes the encoder when frame is null. After a flush the encoder accepts
// no more pictures; a second flush gets EOF, which is not treated as an error.
int Transcoder::EncodeVideoFrame(VideoLane& lane, AVPacket* packet, AVFrame* frame)
{
    if (!lane.encoder) return -1;
    // Every packet the encoder has is taken (B-frames and look-ahead hold several).
    const int r = avcodec_send_frame(lane.encoder, frame);
    if (r < 0 && r != AVERROR_EOF) {
        TLOG(Error, "EncodeVideoFrame", "avcodec_send_frame failed: " << r);
        return r;
    }
    return WriteEncodedPackets(lane, packet);
}

// Gives a picture its final time and number, then encodes it if it belongs to this lane. Times
// must rise strictly, so a picture at 500 ms after one at 500 ms moves to 501. This is done before
// the ownership test, as skipping it for other lanes' pictures would make the lanes disagree on
// times.
int Transcoder::EncodeAt(VideoLane& lane, AVFrame* frame, AVPacket* packet, std::int64_t media_ms, bool key)
{
    // Every lane walks the same pictures, so each keeps the same times and counts.
    if (media_ms <= lane.last_pts) media_ms = lane.last_pts + 1;
    lane.last_pts = media_ms;
    // Asked before the counter moves on, because it concerns the picture about to be counted. With
    // runs of 80, picture 85 lies in run 85 / 80 = 1.
    const bool mine = lane.takesNext();
    const std::int64_t chunk = lane.pictures++ / lane.run;
    if (!mine) return 0;
    if (lane.count > 1 && chunk != lane.chunk) {
        const int r = StartChunk(lane, chunk, packet);
        if (r < 0) return r;
        // A run has an encoder of its own and cannot refer to pictures of the run before, so it
        // has to open with a key picture.
        key = true;
    }
    frame->pts = media_ms;
    frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    const int r = EncodeVideoFrame(lane, packet, frame);
    // The run's last picture: its packets go out now, not when the lane's next run begins.
    if (r >= 0 && lane.count > 1 && lane.pictures % lane.run == 0) return EndChunk(lane, packet, true);
    return r;
}

int Transcoder::FinishVideoTrack(AVPacket* packet) { return EncodeVideoFrame(serial_lane_, packet, nullptr); }

// Flushes the open run, tells the writer whether it is complete, and frees the encoder, which
// cannot be used again after a flush. A chunk of -1 means that no run is open, and the call then
// does nothing. The writer is told even when the flush fails, and the first error is the one
// returned.
int Transcoder::EndChunk(VideoLane& lane, AVPacket* packet, bool whole)
{
    if (lane.chunk < 0) return 0;
    int r = EncodeVideoFrame(lane, packet, nullptr);
    if (r < 0) whole = false;
    const int w = lane.writer->End(lane.chunk, whole);
    if (r >= 0 && w < 0) r = w;
    avcodec_free_context(&lane.encoder);
    lane.chunk = -1;
    return r;
}

// Closes the run before, if one is still open, and gets an encoder for the new one. The first run
// uses the encoder opened and checked in advance by TranscodeVideoLanes; later runs open their own
// here, on the lane's thread.
int Transcoder::StartChunk(VideoLane& lane, std::int64_t chunk, AVPacket* packet)
{
    int r = EndChunk(lane, packet, true);
    if (r < 0) return r;
    if (lane.first_encoder) {
        lane.encoder = lane.first_encoder;
        // Ownership moves to lane.encoder. Leaving both pointers set would free the same context
        // twice, in EndChunk and again at release.
        lane.first_encoder = nullptr;
    } else {
        lane.encoder = OpenVideoEncoder(video_encoder_->width, video_encoder_->height);
        // The track has one set of parameter sets; every run's encoder must write the same.
        if (lane.encoder && !SameHeaders(lane.encoder)) {
            TLOG(Error, "TranscodeVideo", "run " << chunk << ": the encoder's parameter sets differ");
            avcodec_free_context(&lane.encoder);
        }
        if (!lane.encoder) return -1;
    }
    lane.chunk = chunk;
    return 0;
}

// Sends one packet and expects one picture back. A decoder that needs more input first answers
// EAGAIN, which is logged and returned as an error like the others, so this suits a decoder
// without delay.
int Transcoder::DecodeVideoFrame(AVFrame* frame, AVPacket* packet, AVCodecContext* decoder)
{
    int r = avcodec_send_packet(decoder, packet);
    if (r < 0) {
        TLOG(Error, "DecodeVideoFrame", "avcodec_send_packet failed: " << r);
        return r;
    }
    r = avcodec_receive_frame(decoder, frame);
    if (r < 0) {
        TLOG(Error, "DecodeVideoFrame", "avcodec_receive_frame " << decoder->frame_number << " failed: " << r);
        if (r == AVERROR_EOF) TLOG(Warning, "DecodeVideoFrame", "is error type: AVERROR_EOF");
        if (r == AVERROR(EAGAIN)) TLOG(Warning, "DecodeVideoFrame", "is error type: EAGAIN");
    }
    return r;
}

// Points *out at the picture to encode: the decoded one itself if it already fits, otherwise the
// canvas with the picture scaled and centred on black. Nothing is allocated for the caller, and
// *out stays valid only as long as the frame it points to.
int Transcoder::SetVideoFrame(AVFrame** out, AVFrame* decoded, AVFrame* canvas)
{
    if (!out) {
        TLOG(Error, "SetVideoFrame", "p_encode_frame is null");
        return -1;
    }
    if (!decoded) {
        TLOG(Error, "SetVideoFrame", "decode frame is null");
        return -1;
    }
    if (!canvas) {
        TLOG(Error, "SetVideoFrame", "max size frame is null");
        return -1;
    }
    if (decoded->width == canvas->width && decoded->height == canvas->height &&
        decoded->format == AV_PIX_FMT_YUV420P) {
        *out = decoded;
        return 0;
    }
    // The encoder may still hold a reference to the canvas from an earlier picture. Making it
    // writable gives it a new buffer in that case; drawing into the old one would change a picture
    // still waiting to be encoded.
    if (av_frame_make_writable(canvas) < 0 || av_frame_copy_props(canvas, decoded) < 0) {
        TLOG(Error, "SetVideoFrame", "av_frame_copy_props failed");
        return -1;
    }
    const float rw = static_cast<float>(canvas->width) / decoded->width;
    const float rh = static_cast<float>(canvas->height) / decoded->height;
    int w = canvas->width, h = canvas->height, x = 0, y = 0;
    // The smaller ratio decides the scale so that the whole picture fits. For 640x480 on a
    // 1280x720 canvas the ratios are 2 and 1.5, so the picture becomes 960x720 at x = 160. Offsets
    // and sizes are made even so that the halved chroma offsets line up with the luma.
    if (rw > rh) {
        w = static_cast<int>(rh * decoded->width);
        x = ((canvas->width - w) / 2) & ~1;
    } else if (rw < rh) {
        h = static_cast<int>(rw * decoded->height);
        y = ((canvas->height - h) / 2) & ~1;
    }
    w &= ~1;
    h &= ~1;
    libyuv::I420Rect(canvas->data[0], canvas->linesize[0], canvas->data[1], canvas->linesize[1], canvas->data[2],
                     canvas->linesize[2], 0, 0, canvas->width, canvas->height, 0, 128, 128);
    libyuv::I420Scale(decoded->data[0], decoded->linesize[0], decoded->data[1], decoded->linesize[1],
                      decoded->data[2], decoded->linesize[2], decoded->width & ~1, decoded->height & ~1,
                      canvas->data[0] + y * canvas->linesize[0] + x, canvas->linesize[0],
                      canvas->data[1] + (y / 2) * canvas->linesize[1] + x / 2, canvas->linesize[1],
                      canvas->data[2] + (y / 2) * canvas->linesize[2] + x / 2, canvas->linesize[2], w, h,
                      libyuv::kFilterBilinear);
    *out = canvas;
    return 0;
}

// Fills a long gap before current with the default picture, centred on black, about one a second.
// It lowers current.duration by the time filled, so the caller's record is changed. A gap under
// 1024 ms adds nothing. Each lane has to call it for the same gaps, as the fillers count as
// pictures in the walk.
int Transcoder::InterpolateVideoFrames(int i, VideoLane& lane, VideoRecordFrame& current,
                                       const VideoRecordFrame& previous, AVFrame* canvas, AVPacket* packet)
{
    const std::int64_t start = summaries_[i].time_start;
    // A previous timestamp of 0 stands for no picture yet, so the gap is measured from the start
    // of the segment.
    std::int64_t fillerTs = previous.timestamp > 0 ? previous.timestamp : start;
    // A gap is never longer than the time between the pictures around it, whatever the
    // record says.
    current.duration = std::min(current.duration, current.timestamp - fillerTs);
    const std::int64_t gap = current.duration;
    if (gap < 1024) return 0;
    if (!canvas || av_frame_make_writable(canvas) < 0) return -1;
    const int W = canvas->width, H = canvas->height;
    int r = libyuv::I420Rect(canvas->data[0], canvas->linesize[0], canvas->data[1], canvas->linesize[1],
                             canvas->data[2], canvas->linesize[2], 0, 0, W, H, 0, 128, 128);
    if (r != 0) {
        TLOG(Error, "InterpolateVideoFrames", "set the background color failed: " << r);
        return r;
    }
    const CompBuffer& p = default_picture_;
    const int w = std::min(W, 160), h = std::min(H, 160);
    r = libyuv::I420Scale(p.y, p.stride_y, p.u, p.stride_u, p.v, p.stride_v, 160, 160,
                          canvas->data[0] + ((H - h) / 2) * canvas->linesize[0] + (W - w) / 2, canvas->linesize[0],
                          canvas->data[1] + ((H - h) / 4) * canvas->linesize[1] + (W - w) / 4, canvas->linesize[1],
                          canvas->data[2] + ((H - h) / 4) * canvas->linesize[2] + (W - w) / 4, canvas->linesize[2], w,
                          h, libyuv::kFilterBilinear);
    if (r != 0) {
        TLOG(Error, "InterpolateVideoFrames", "overlay headsculpture failed: " << r);
        return r;
    }
    const std::int64_t firstStep = previous.duration > 0 ? previous.duration : 1;
    const std::int64_t n = gap / 1000;
    // With previous at 5000 and lasting 40, and current at 9000 with a duration of 4000, four
    // fillers are made at 5040, 6040, 7040 and 8040, and 960 ms remain. The same canvas is sent
    // each time, as its pixels do not change. The first filler is a key picture.
    for (std::int64_t k = 0; k < n; ++k) {
        if (quitRequested()) {
            TLOG(Warning, "InterpolateVideoFrames", "forced to quit video transcoding");
            // Quitting is not reported as an error; the caller tests quitRequested itself.
            return 0;
        }
        const std::int64_t step = k == 0 ? firstStep : 1000;
        if (current.duration < step) break;
        fillerTs += step;
        r = EncodeAt(lane, canvas, packet, fillerTs - start, k == 0);
        if (r < 0) {
            TLOG(Error, "InterpolateVideoFrames", "encode video frame failed: " << r);
            return r;
        }
        current.duration -= step;
    }
    return 0;
}

// Returns how much paused time lies between the previous picture and this one. curr_t is as
// recorded, while last_t already has earlier pauses taken out, so removed_before is added back to
// compare both on the recorded clock. With last_t at 5000, a pause from 6000 to 9000 and curr_t at
// 10000, 3000 is returned.
std::int64_t Transcoder::RemovePauseTimestamp(const VideoSummary& s, std::int64_t last_t, std::int64_t curr_t,
                                              std::int64_t removed_before)
{
    if (last_t == 0) last_t = s.time_start;
    const std::int64_t L = last_t + removed_before;
    std::int64_t sum = 0;
    for (const PauseInterval& p : s.pauses) {
        const std::int64_t ps = p.time_pause_start, pe = p.time_pause_end;
        if (ps >= curr_t || pe <= L) continue;
        // A pause still running at curr_t counts only up to curr_t.
        if (ps >= L && pe > curr_t) {
            sum += curr_t - ps;
        } else if (ps >= L && pe <= curr_t) {
            sum += pe - ps;
        } else {
            TLOG(Error, "RemovePauseTimestamp", "wrong timestamp case: curr_t " << curr_t << ", last_t " << L
                                                                                << ", pause_start " << ps
                                                                                << ", pause_end " << pe);
        }
    }
    if (sum == 0) return 0;
    return curr_t - sum == last_t ? sum - 1 : sum;
}

// Moves a record to the time line without pauses. The timestamp loses all the pauses so far, the
// duration only those since the previous picture. With a pause from 6000 to 9000 after a picture
// at 5000, a record at 10000 lasting 5000 becomes 7000 lasting 2000. The caller keeps removed from
// record to record and passes the previous timestamp as already adjusted.
void Transcoder::AdjustFrameForPauses(int i, std::int64_t& timestamp, std::int64_t& duration, std::int64_t& removed,
                                      std::int64_t previous_timestamp)
{
    const VideoSummary& s = summaries_[i];
    if (s.pauses.empty()) return;
    const std::int64_t cut = RemovePauseTimestamp(s, previous_timestamp, timestamp, removed);
    removed += cut;
    timestamp -= removed;
    duration -= cut;
}

// Copies records into the container without decoding them. The packet points into record.data, so
// the record must stay untouched until av_write_frame returns. A failed write is remembered for
// the result, but copying goes on.
int Transcoder::TranscodeVideoMsdk(int i)
{
    // Only reached when a hardware encoder opened: the recorded packets are copied.
    AVPacket* packet = av_packet_alloc();
    VideoRecordFrame record, previous;
    std::int64_t removed = 0;
    int result = 0;
    std::uint64_t d = 0;
    while (ReadRecordedFrame(info_file_, stream_file_, &record) == 0) {
        AdjustFrameForPauses(i, record.timestamp, record.duration, removed, previous.timestamp);
        packet->data = record.data.data();
        packet->size = static_cast<int>(record.length);
        packet->pts = packet->dts = av_rescale_q(record.timestamp - summaries_[i].time_start, AVRational{1, 1000},
                                                 video_stream_->time_base);
        packet->stream_index = video_stream_->index;
        if (record.is_key_frame) packet->flags |= AV_PKT_FLAG_KEY;
        int r;
        {
            std::lock_guard lock(mux_mutex_);
            r = av_write_frame(format_context_, packet);
        }
        if (r < 0) result = r;
        // Also resets the flags, so the key flag of one record does not carry over to the next.
        av_packet_unref(packet);
        CopyFrameInfo(previous, record);
        Advance(1, "TranscodeVideoMsdk");
        ++d;
        if (quitRequested()) break;
    }
    av_packet_free(&packet);
    return result;
}

// Runs on the reader thread of RunVideoLane and has the lane's files and decoder to itself until
// it is joined. It hands records on in recorded order, each with its decoded pictures and with
// pauses already taken out. A final item marked end carries leftover pictures and the total pause
// time removed.
void Transcoder::ReadAndDecodeAhead(int i, VideoLane& lane, DecodeAheadQueue& queue)
{
    const VideoSummary& s = summaries_[i];
    AVPacket* input = av_packet_alloc();
    VideoRecordFrame record;
    std::int64_t previousTimestamp = 0;
    std::int64_t previousRecorded = s.time_start - 1;  // as written, before the pauses come out
    std::int64_t removed = 0;
    bool open = true;  // the encoder still takes
    auto handOn = [&](DecodedRecord& item) {
        // A refused push means the consumer has stopped, which ends the reading loop.
        if (!queue.push(std::move(item))) open = false;
    };
    // Records given to the decoder and not yet handed on: a decoder of several threads gives
    // each picture a few packets later, so a record goes on once a later picture came out (or
    // the decoder was drained), with the pictures of its own time.
    std::deque<DecodedRecord> pending;
    auto mediaTime = [&s](const DecodedRecord& item) { return item.record.timestamp - s.time_start; };
    auto receive = [&](DecodedRecord& tail) {
        for (;;) {
            AVFrame* frame = av_frame_alloc();
            if (!frame || avcodec_receive_frame(lane.decoder, frame) < 0) {
                av_frame_free(&frame);
                return;
            }
            // With records at 0, 40 and 80 ms waiting, a picture of 40 ms shows that the record at
            // 0 is complete. That record is handed on and the picture joins the record at 40. A
            // picture without a time goes to the oldest record waiting.
            while (frame->pts != AV_NOPTS_VALUE && !pending.empty() && mediaTime(pending.front()) < frame->pts) {
                handOn(pending.front());
                pending.pop_front();
            }
            (pending.empty() ? tail : pending.front()).frames.push_back(frame);
        }
    };
    // What the decoder still holds belongs before what comes next.
    auto drain = [&](DecodedRecord& tail) {
        // A null packet makes the decoder give up its delayed pictures, after which it takes no
        // more input. Both uses allow for that: one ends the reading and the other replaces the
        // decoder.
        avcodec_send_packet(lane.decoder, nullptr);
        receive(tail);
        for (DecodedRecord& item : pending) handOn(item);
        pending.clear();
    };
    while (open && !queue.cancelled()) {
        DecodedRecord item;
        const bool read = ReadRecordedFrame(lane.info, lane.stream, &record) == 0;
        // A damaged file is cut where it breaks: what follows is not trusted.
        const bool follows = read && RecordFollows(record.timestamp, previousRecorded, s.time_start, s.time_stop);
        if (read && !follows)
            TLOG(Warning, "TranscodeVideo", "frame[" << record.frame_index << "] at " << record.timestamp
                                                     << " breaks the segment's order: its pictures end here");
        if (!follows) {
            drain(item);
            item.end = true;
            item.removed = removed;
            handOn(item);
            break;
        }
        // Has to be kept before AdjustFrameForPauses rewrites the timestamp, because the order
        // check compares recorded times.
        previousRecorded = record.timestamp;
        // The main stream may have switched to one of another codec: its key frame says so.
        if (const AVCodecID codec = CodecOfKeyFrame(record); record.is_key_frame && codec != lane.decoder->codec_id) {
            drain(item);
            if (InitVideoDecoder(&lane.decoder, codec, lane.decoder_threads) != 0) {
                item.end = true;
                item.removed = removed;
                handOn(item);
                break;
            }
            // InitVideoDecoder freed the old context. DeinitVideo frees through video_decoder_, so
            // the member has to follow to the new one.
            if (&lane == &serial_lane_) video_decoder_ = lane.decoder;
        }
        AdjustFrameForPauses(i, record.timestamp, record.duration, removed, previousTimestamp);
        previousTimestamp = record.timestamp;
        input->data = record.data.data();
        input->size = static_cast<int>(record.length);
        // The decoder passes this time on to the picture, which is how receive matches pictures to
        // records.
        input->pts = record.timestamp - s.time_start;
        input->flags = record.is_key_frame ? AV_PKT_FLAG_KEY : 0;
        CopyFrameInfo(item.record, record);
        // Queued before the packet is sent, so a picture that comes out at once finds its own
        // record. If decoding fails, the record is still handed on without a picture and still
        // counts for gaps and progress.
        pending.push_back(std::move(item));
        if (const int r = avcodec_send_packet(lane.decoder, input); r < 0)
            TLOG(Error, "TranscodeVideo", "frame[" << record.frame_index << "]: decode video frame failed: " << r);
        else
            receive(pending.back());
        av_packet_unref(input);
    }
    for (DecodedRecord& item : pending) DecodeAheadQueue::FreeFrames(item);
    av_packet_free(&input);
    queue.finish();
}

// Fits a decoded picture to the canvas if this lane will encode it, then passes it to EncodeAt in
// either case so that the lane's count stays level with the others. The picture's own time is
// used, and fallback_ms only if the decoder gave none.
int Transcoder::EncodeDecoded(VideoLane& lane, AVFrame* decoded, AVFrame* canvas, AVPacket* output,
                              std::int64_t fallback_ms, std::int64_t frame_index)
{
    AVFrame* encode = decoded;
    // A picture of another lane's run needs no fitting to the canvas.
    if (lane.takesNext() && SetVideoFrame(&encode, decoded, canvas) != 0) {
        TLOG(Error, "TranscodeVideo", "frame[" << frame_index << "]: set video frame failed: " << -1);
        return 0;
    }
    const std::int64_t ms = decoded->pts != AV_NOPTS_VALUE ? decoded->pts : fallback_ms;
    const int e = EncodeAt(lane, encode, output, ms, false);
    if (e < 0) TLOG(Error, "TranscodeVideo", "frame[" << frame_index << "]: encode video frame failed: " << e);
    return e;
}

// Walks the whole segment for one lane. The reader thread fills the queue while this thread takes
// records out, fills the gap before each and encodes its pictures. Errors are kept for the result
// without stopping the walk. The walk ends at the end item, on a quit request, or when the lane
// has no run left.
int Transcoder::RunVideoLane(int i, VideoLane& lane)
{
    const VideoSummary& s = summaries_[i];
    // The size comes from the track's encoder, as a lane among several has no encoder of its own
    // open yet.
    AVFrame* canvas = AllocPicture(video_encoder_->width, video_encoder_->height);
    if (!canvas) ZUV_RTC_LOG(Error, "allocate video buffer failed");
    AVPacket* output = av_packet_alloc();
    VideoRecordFrame previous;
    previous.timestamp = 0;
    previous.duration = 0;
    std::int64_t removed = 0;
    int result = 0;
    std::uint64_t d = 0;
    bool quit = false;
    bool passedLastRun = false;

    // Reading and decoding run a few pictures ahead on their own thread, beside the encoder.
    DecodeAheadQueue queue(kDecodeAheadPictures);
    std::thread reader([this, i, &lane, &queue] { ReadAndDecodeAhead(i, lane, queue); });
    DecodedRecord item;
    while (queue.pop(item)) {
        if (item.end) {
            removed = item.removed;
            for (AVFrame* frame : item.frames) {
                // Pictures that arrive with the end item have no record of their own, so the
                // previous record supplies the fallback time.
                const int e = EncodeDecoded(lane, frame, canvas, output, previous.timestamp - s.time_start,
                                            previous.frame_index);
                if (e < 0) result = e;
            }
            DecodeAheadQueue::FreeFrames(item);
            break;
        }
        VideoRecordFrame& record = item.record;
        const int r = InterpolateVideoFrames(i, lane, record, previous, canvas, output);
        if (r < 0) {
            TLOG(Error, "TranscodeVideo", "frame[" << record.frame_index << "]: interpolate middle video frame failed: "
                                                   << r);
            result = r;
        } else {
            CopyFrameInfo(previous, record);
            for (AVFrame* frame : item.frames) {
                const int e = EncodeDecoded(lane, frame, canvas, output, record.timestamp - s.time_start,
                                            record.frame_index);
                if (e < 0) result = e;
            }
        }
        DecodeAheadQueue::FreeFrames(item);
        // A recorded picture counts once: for the lane whose run holds the last picture walked.
        if (lane.count == 1 || (std::max<std::int64_t>(lane.pictures - 1, 0) / lane.run) % lane.count ==
                                   lane.index) {
            Advance(1, "TranscodeVideo");
            ++d;
        }
        if (quitRequested()) {
            TLOG(Warning, "TranscodeVideo", "forced to quit video transcoding");
            quit = true;
            break;
        }
        // Another lane has walked every picture and none of this lane's runs is left.
        if (lane.walk_total && !lane.takesNext()) {
            // Runs beyond the recorded pictures exist only if fillers add enough pictures, and
            // that is known once the walk is finished. The lane waits for the total instead of
            // decoding pictures it may not need. The lane that walks to the end must not wait
            // here, as it is the one that supplies the total.
            if (!lane.walks_to_end && lane.nextRunStart() >= lane.recorded) {
                while (lane.walk_total->load() < 0 && !quitRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const std::int64_t total = lane.walk_total->load();
            if (total >= 0 && lane.nextRunStart() >= total) {
                passedLastRun = true;
                break;
            }
        }
    }
    // Cancelling comes before the join, so a reader that is still ahead leaves its loop instead of
    // decoding the rest of the segment.
    queue.cancel();
    reader.join();
    DecodeAheadQueue::FreeFrames(item);
    if (!quit && !passedLastRun) {
        // If recording stopped during a pause, no time is left to fill after the last picture.
        const bool stoppedWhilePaused = !s.pauses.empty() && s.pauses.back().time_pause_end == s.time_stop;
        if (!stoppedWhilePaused) {
            // A pause after the last picture comes out of the fill too, or the pictures
            // would run on past the sound by the whole pause.
            VideoRecordFrame ending;
            ending.timestamp = s.time_stop;
            AdjustFrameForPauses(i, ending.timestamp, ending.duration, removed, previous.timestamp);
            // If there was no picture, previous.timestamp is 0 and this value is far too long.
            // InterpolateVideoFrames cuts it to the time since the segment began.
            ending.duration = ending.timestamp - previous.timestamp;
            const int r = InterpolateVideoFrames(i, lane, ending, previous, canvas, output);
            if (r < 0) {
                TLOG(Error, "TranscodeVideo", "interpolate ending video frame failed: " << r);
                result = r;
            }
        }
        TLOG(Info, "TranscodeVideo", "no valid video frames anymore");
        // Stored after the ending fill, since those pictures count too. Waiting lanes compare
        // their next run with this total to see whether they are finished.
        if (lane.walk_total) lane.walk_total->store(lane.pictures);
    }
    // The serial lane flushes the track's encoder and leaves it open for DeinitVideo to free. A
    // lane among several closes its last run and reports it as incomplete after a quit or an
    // error.
    const int f = lane.count == 1 ? FinishVideoTrack(output) : EndChunk(lane, output, !quit && result >= 0);
    if (f < 0) result = f;
    TLOG(Info, "TranscodeVideo", "transcoded video frames: " << d << (lane.count > 1 ? " on lane " : "")
                                                             << (lane.count > 1 ? std::to_string(lane.index) : ""));
    av_frame_free(&canvas);
    av_packet_free(&output);
    return result;
}

// Chooses how many encoders to run side by side, at least 1. A positive video_lanes_ is used as it
// stands once the segment is long enough. Otherwise 12 processors give 12 / 5 = 2 lanes, and fewer
// than 10 give one.
int Transcoder::VideoLanesFor(const VideoSummary& s)
{
    // Worth it only with at least two runs of pictures, and only where the processors can
    // carry several encoders of four threads each beside the audio; no more encoders than
    // runs (the recorded pictures; default pictures filling gaps only add to them).
    if (hardware_encoded_ || s.frames < 2 * static_cast<std::uint64_t>(kVideoGopPictures)) return 1;
    int lanes = video_lanes_;
    if (lanes <= 0) {
        const auto runs = static_cast<int>((s.frames + kVideoGopPictures - 1) / kVideoGopPictures);
        lanes = std::min({3, runs, static_cast<int>(std::thread::hardware_concurrency() / 5)});
    }
    return std::max(1, lanes);
}

// Transcodes segment i with as many lanes as suit it, and starts over on the serial lane if the
// lanes could not be set up. That is possible because the setup writes nothing to the container. A
// write error takes precedence over the lane's own result.
int Transcoder::TranscodeVideo(int i)
{
    const int lanes = VideoLanesFor(summaries_[i]);
    last_video_lanes_ = 1;
    if (lanes > 1) {
        const int r = TranscodeVideoLanes(i, lanes);
        if (r != kFallBackToOneLane) return r;
        TLOG(Warning, "TranscodeVideo", "encoders of the runs differ: one encoder for the segment");
    }
    int result = RunVideoLane(i, serial_lane_);
    if (video_write_error_ < 0) result = static_cast<int>(video_write_error_);
    return result;
}

// Sets up the lanes, runs each on its own thread and joins them all. The lanes own their encoders,
// decoders and files, and release frees these on each way out. The vector is not resized once
// threads hold references into it.
int Transcoder::TranscodeVideoLanes(int i, int count)
{
    std::vector<VideoLane> lanes(static_cast<std::size_t>(count));
    auto release = [&lanes] {
        for (VideoLane& lane : lanes) {
            avcodec_free_context(&lane.first_encoder);
            avcodec_free_context(&lane.encoder);
            avcodec_free_context(&lane.decoder);
            CloseFile(&lane.info);
            CloseFile(&lane.stream);
        }
    };
    // Every lane's first encoder is opened before anything is encoded, so that parameter sets
    // differing from the track's turn the segment over to one encoder with nothing lost.
    std::atomic<std::int64_t> walkTotal{-1};
    const int serialThreads = encoder_threads_;
    // OpenVideoEncoder reads this member, also from lane threads that open encoders for later
    // runs. The smaller share therefore stays in place until the threads are joined, and each
    // return puts the old value back.
    encoder_threads_ = EncoderThreads(count);
    for (int k = 0; k < count; ++k) {
        VideoLane& lane = lanes[static_cast<std::size_t>(k)];
        lane.index = k;
        lane.count = count;
        lane.run = VideoRunPictures(summaries_[i].frames, count);
        lane.recorded = static_cast<std::int64_t>(summaries_[i].frames);
        const std::int64_t runs = (lane.recorded + lane.run - 1) / lane.run;
        // Picks the lane holding the last run of recorded pictures. With 950 pictures in runs of
        // 80 there are 12 runs, and on 3 lanes (12 - 1) % 3 = 2, so lane 2 walks to the end and
        // stores the total.
        lane.walks_to_end = k == (runs - 1) % count;
        // Only the first lane of runs no more than the lanes decodes nothing but its own run.
        lane.decoder_threads = k == 0 && runs <= count ? 1 : kPictureDecoderThreads;
        lane.walk_total = &walkTotal;
        lane.first_encoder = OpenVideoEncoder(video_encoder_->width, video_encoder_->height);
        if (!lane.first_encoder || !SameHeaders(lane.first_encoder)) {
            release();
            encoder_threads_ = serialThreads;
            return kFallBackToOneLane;
        }
        if (OpenSegmentTmpFiles(&lane.info, &lane.stream, tmp_path_, i, false) != 0 ||
            InitVideoDecoder(&lane.decoder, 0, lane.decoder_threads) != 0) {
            TLOG(Error, "TranscodeVideo", "lane " << k << ": cannot read the segment");
            release();
            encoder_threads_ = serialThreads;
            return kFallBackToOneLane;
        }
    }
    // Packets are rescaled with the track's encoder, not the lane's, because EndChunk frees a
    // run's encoder and its packets may be written later. The time bases are equal, as both come
    // from OpenVideoEncoder.
    ChunkedVideoWriter writer([this](AVPacket* packet) { return MuxVideoPacket(packet, video_encoder_); });
    std::vector<int> results(lanes.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < lanes.size(); ++k) {
        lanes[k].writer = &writer;
        // Each thread writes its own element of results, so no lock is needed. The writer and
        // walkTotal live on this stack frame and remain until the joins below.
        threads.emplace_back([this, i, k, &lanes, &results] { results[k] = RunVideoLane(i, lanes[k]); });
    }
    for (std::thread& t : threads) t.join();
    release();
    encoder_threads_ = serialThreads;
    last_video_lanes_ = count;
    TLOG(Info, "TranscodeVideo", count << " encoders side by side, runs written: " << writer.written());
    int result = 0;
    for (int r : results)
        if (r < 0) result = r;
    if (video_write_error_ < 0) result = static_cast<int>(video_write_error_);
    return result;
}

// Handles a segment as a single gap from start to stop, less its pauses, filled with default
// pictures on the serial lane. Ten seconds without a pause give ten pictures, at 1, 1001 and so on
// up to 9001 ms, since a previous duration of 0 makes the first step 1 ms. The encoder is flushed
// even if filling failed, and the first error is returned.
int Transcoder::InterpolateDefaultVideoFrames(int i)
{
    const VideoSummary& s = summaries_[i];
    VideoRecordFrame previous, current;
    previous.timestamp = s.time_start;
    previous.duration = 0;
    current.timestamp = s.time_stop;
    current.duration = s.time_stop - s.time_start;
    std::int64_t removed = 0;
    AdjustFrameForPauses(i, current.timestamp, current.duration, removed, s.time_start);
    AVFrame* canvas = AllocPicture(video_encoder_->width, video_encoder_->height);
    if (!canvas) ZUV_RTC_LOG(Error, "allocate default video buffer failed");
    AVPacket* packet = av_packet_alloc();
    int r = InterpolateVideoFrames(i, serial_lane_, current, previous, canvas, packet);
    if (r < 0) TLOG(Error, "InterpolateDefaultVideoFrames", "interpolate default size frame failed: " << r);
    const int f = FinishVideoTrack(packet);
    if (r >= 0 && f < 0) r = f;
    av_frame_free(&canvas);
    av_packet_free(&packet);
    return r;
}

}  // namespace zuv::recorder
