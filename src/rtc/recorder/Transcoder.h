#pragma once

#include "AudioTranscoder.h"
#include "ChunkedVideoWriter.h"
#include "DecodeAheadQueue.h"
#include "FFmpegDrawText.h"
#include "RecorderTypes.h"
#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct AVAudioFifo;

namespace zuv::recorder {

// The encoder of the software path; x264 stands in for OpenH264 (not in this FFmpeg).
inline constexpr const char* kSoftwareH264Encoder = "libx264";
inline constexpr const char* kHardwareH264Encoder = "h264_qsv";
// Chosen by quality per bit at the 1.5 Mbit/s target (720p30 test pattern, 10 s, PSNR):
// ultrafast 37.9 dB, superfast 38.3, veryfast 39.2, faster 39.4, medium 39.5 at equal size.
inline constexpr const char* kSoftwareH264Preset = "veryfast";
// Pictures decoded ahead of the encoder on the single-stream road.
inline constexpr std::size_t kDecodeAheadPictures = 8;
// Threads of a single stream's decoder that also walks pictures it does not encode (an
// encoder of a later run first walks the pictures before it, as fast as this lets it). A
// decoder that decodes only what its encoder takes has one: it keeps ahead of the encoder
// with one, and each thread more costs a third more processor time for the same pictures.
inline constexpr int kPictureDecoderThreads = 4;
// Most pictures between key frames; also the run of pictures one encoder takes when a long
// composite is encoded by two encoders side by side.
inline constexpr int kVideoGopPictures = 384;
// The run of pictures each encoder takes when a single stream of `pictures` is split over
// `lanes` encoders side by side: as many runs as key frames every kVideoGopPictures would
// make, rounded up to a multiple of the lanes, all of one length, so that no lane carries a
// run more than the others. Never more than kVideoGopPictures.
int VideoRunPictures(std::uint64_t pictures, int lanes);
// Look-ahead threads of an x264 encoder of `encoder_threads` threads on pictures `height` high.
int LookaheadThreads(int encoder_threads, int height);

struct AudioOutputStream {
    const AVCodec* codec = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;      // one encoder frame
    AVFrame* tmp_frame = nullptr;  // 16-bit interleaved, filled by the reader
    SwrContext* resampler = nullptr;
    AVFrame* converted = nullptr;  // one reader frame in the encoder's sample format
    AVAudioFifo* fifo = nullptr;   // reader frames of 1024 in, encoder frames out
    std::int64_t samples_count = 0;  // samples read in this pass
    std::int64_t samples_sent = 0;   // samples given to the encoder in this pass
    int read_samples = 0;            // samples per reader frame
    AVFormatContext* muxer = nullptr;      // where the packets go
    AudioTranscoder* reader = nullptr;     // where the samples come from
};

// Turns the temporary files of one local recording into one MP4 and one MP3 per segment
// (or one MP3 per audio stream of an audio-only recording). Transcode runs on the caller's
// thread; Quit comes from another; the composite encoder runs on "video_process" (its
// second, for a composite of two runs or more, on a thread of its own).
class Transcoder {
public:
    static Transcoder* GetInstance();
    static int TranscodeEntry(const std::string& tmp, const std::string& out, const std::string& name,
                              TranscodeCallback callback);
    static int QuitEntry(TranscodeCallback callback);

    int Transcode(const std::string& tmp, const std::string& out, const std::string& name,
                  TranscodeCallback callback);
    void Quit(TranscodeCallback callback);

    // Encoders a long single stream (or composite, two at most) may be split over: 0 lets the
    // processors decide, 1 keeps one encoder.
    void SetVideoLanes(int lanes) { video_lanes_ = lanes; }
    // Encoders the last single-stream or composite segment actually used.
    int LastVideoLanes() const { return last_video_lanes_; }

    // Output names; empty when the name would leave the output folder.
    std::string SegmentOutput(int segment, const char* extension);
    std::string AudioOnlyOutput(const std::string& stream_name);

    Transcoder();
    ~Transcoder();

private:
    struct StreamState;
    struct VideoQueueItem {
        AVFrame* frame = nullptr;
        int segment = 0;
        std::int64_t timestamp = 0;
        std::int64_t duration = 0;
        std::int64_t index = 0;  // among the segment's canvases
    };
    enum class Pass { Mp4, Mp3 };
    // One encoder's share of a single-stream segment. Every lane reads and decodes the whole
    // stream and walks the same pictures with the same times; it encodes only the runs of
    // `run` pictures that fall to it (run n to lane n % count), each run by a fresh encoder
    // starting with a key frame. The serial road is the one lane of count 1.
    struct VideoLane {
        FILE* info = nullptr;
        FILE* stream = nullptr;
        AVCodecContext* decoder = nullptr;
        AVCodecContext* encoder = nullptr;
        AVCodecContext* first_encoder = nullptr;  // opened ahead for the lane's first run
        int decoder_threads = 1;
        std::int64_t last_pts = -1;  // encoder input, ms on the segment's media timeline
        std::int64_t pictures = 0;   // pictures walked so far, taken or not
        int index = 0;
        int count = 1;
        std::int64_t run = kVideoGopPictures;  // pictures of each run, the same on every lane
        std::int64_t chunk = -1;     // the run being encoded
        ChunkedVideoWriter* writer = nullptr;  // null: packets go straight to the muxer
        // Pictures of the whole walk, once a lane has walked it all; -1 until then. A lane
        // none of whose runs is left stops there.
        std::atomic<std::int64_t>* walk_total = nullptr;
        // The recorded pictures and whether this lane walks the stream to its end whatever its
        // runs (the lane of the last run the recorded pictures make). Another lane whose next
        // run would start past the recorded pictures waits there, decoding nothing, until the
        // walk's length is known: only fillers can make that run.
        std::int64_t recorded = 0;
        bool walks_to_end = true;
        bool takesNext() const { return count == 1 || (pictures / run) % count == index; }
        // The first picture of the lane's next run from where it stands.
        std::int64_t nextRunStart() const
        {
            std::int64_t next = pictures / run;
            while (next % count != index) ++next;
            return next * run;
        }
    };

    bool quitRequested();
    int ReadVideoSummaries();
    int getVideoSumFromInfo(int i, bool single);
    int ReadAudioRecordInfoSum();
    void Totals();
    // soundOnly (MP4 pass): set instead of failing when the segment's pictures cannot be read.
    int Init(int i, Pass pass, AudioOutputStream& audio, bool* soundOnly = nullptr);
    // whole: the trailer is written, so the file takes its name; otherwise it is removed.
    int ClosePass(int i, bool whole);
    int OpenOutput(AVFormatContext* muxer, const std::string& path);
    int CloseOutput(AVFormatContext* muxer, const std::string& path, bool whole);
    std::string KeptReport() const;
    int Mp3Pass(int i, AVPacket* packet);  // beside the segment's video
    void RemoveMediaFiles();
    // Counts units done (audio frames, pictures, composite steps) from any thread and reports
    // each new whole percent once.
    void Advance(std::uint64_t units, const char* what);

    // audio
    int InitAudio(AudioOutputStream& out, int mode);
    void FreeAudio(AudioOutputStream& out);
    int EncodeAudioSamples(AudioOutputStream& out, AVPacket* packet, bool flush);
    int DrainAudio(AudioOutputStream& out, AVPacket* packet);
    std::int64_t TranscodeAudio(AudioOutputStream& out, AVPacket* packet);
    std::int64_t TranscodeOnlyAudio();
    int OnlyAudioInit(AudioOutputStream& out, const std::string& name);

    // video
    int InitVideo(int i);
    void DeinitVideo(int i);
    int InitVideoEncoder(int width, int height);
    int InitVideoDecoder(AVCodecContext** place, int codec_id = 0, int threads = 1);  // 0: H.264
    int InitVideoStream();
    int TranscodeVideoMsdk(int i);
    int TranscodeVideo(int i);
    void ReadAndDecodeAhead(int i, VideoLane& lane, DecodeAheadQueue& queue);  // on its own thread
    int EncodeDecoded(VideoLane& lane, AVFrame* decoded, AVFrame* canvas, AVPacket* output,
                      std::int64_t fallback_ms, std::int64_t frame_index);
    int VideoLanesFor(const VideoSummary& s);
    int TranscodeVideoLanes(int i, int lanes);
    int RunVideoLane(int i, VideoLane& lane);  // the walk over the segment's pictures
    int StartChunk(VideoLane& lane, std::int64_t chunk, AVPacket* packet);
    int EndChunk(VideoLane& lane, AVPacket* packet, bool whole);
    AVCodecContext* OpenVideoEncoder(int width, int height);
    // Threads of each of `encoders` encoders running at once: the machine's processors shared
    // out, never fewer than four.
    static int EncoderThreads(int encoders);
    bool SameHeaders(const AVCodecContext* encoder) const;
    int InterpolateDefaultVideoFrames(int i);
    int EncodeVideoFrame(VideoLane& lane, AVPacket* packet, AVFrame* frame);  // frame null drains
    int WriteEncodedPackets(VideoLane& lane, AVPacket* packet);
    int MuxVideoPacket(AVPacket* packet, const AVCodecContext* encoder);
    static int DecodeVideoFrame(AVFrame* frame, AVPacket* packet, AVCodecContext* decoder);
    int SetVideoFrame(AVFrame** out, AVFrame* decoded, AVFrame* canvas);
    int InterpolateVideoFrames(int i, VideoLane& lane, VideoRecordFrame& current, const VideoRecordFrame& previous,
                               AVFrame* canvas, AVPacket* packet);
    std::int64_t RemovePauseTimestamp(const VideoSummary& s, std::int64_t last_t, std::int64_t curr_t,
                                      std::int64_t removed_before);
    void AdjustFrameForPauses(int i, std::int64_t& timestamp, std::int64_t& duration, std::int64_t& removed,
                              std::int64_t previous_timestamp);
    // Hands the lane its next picture; a picture of another lane's run is only counted.
    int EncodeAt(VideoLane& lane, AVFrame* frame, AVPacket* packet, std::int64_t media_ms, bool key);
    int FinishVideoTrack(AVPacket* packet);

    // composite
    int OpenComposite(int i);
    // The largest canvas of the segment's readable layouts (the recorder's rule), else the
    // default layout's.
    void LayoutCanvas(int i, std::int32_t* width, std::int32_t* height);
    // The streams found, side by side in a grid, where no layout reads.
    void DefaultLayout(int i);
    void ReleaseComposite();
    int ReadVideoLayouts();
    int OpenVideoTmpFiles(int i);
    int TranscodeVideo2(int i);
    int GetVideoLayout(std::int64_t t, RecordLayout* out);
    int ReadVideoStreams(int i, RecordLayout& layout, std::int64_t t);
    int DecodeVideoStream(StreamState& stream);
    void AdjustStreamFrameForPauses(int i, StreamState& stream);
    // Encodes the canvases of `queue` with `lane` until the track is done; a lane of several
    // takes the runs of its own, their canvases counted by their index.
    void process(int segment, VideoLane& lane, std::deque<VideoQueueItem>& queue, bool& done);
    // Encoders for a composite of `canvases`: two when it has two runs or more and the
    // processors carry them.
    int CompositeEncoders(std::uint64_t canvases) const;

    AudioTranscoder audio_;
    std::string tmp_path_;
    std::string output_path_;
    std::string record_name_;
    TranscodeCallback progress_callback_;
    TranscodeCallback quit_callback_;
    bool quit_ = false;
    AVFormatContext* format_context_ = nullptr;
    AVStream* video_stream_ = nullptr;
    AVCodecContext* video_decoder_ = nullptr;
    AVCodecContext* video_encoder_ = nullptr;
    std::vector<VideoSummary> summaries_;
    std::vector<std::string> audio_names_;
    FILE* stream_file_ = nullptr;
    FILE* info_file_ = nullptr;
    FILE* layout_file_ = nullptr;
    std::map<std::string, std::unique_ptr<StreamState>> streams_;
    std::map<std::string, std::string> text_state_;
    std::vector<RecordLayout> layouts_;
    CompBuffer default_picture_;
    std::unique_ptr<FFmpegDrawText> text_overlay_;
    bool has_text_ = false;
    bool hardware_encoded_ = false;
    std::uint64_t total_frames_ = 0;
    std::uint64_t video_frames_ = 0;
    std::uint64_t audio_frames_ = 0;
    std::atomic<std::uint64_t> done_frames_{0};
    std::uint64_t reported_percent_ = 0;
    std::mutex progress_mutex_;
    std::mutex mux_mutex_;       // packets from the audio and video threads, and the output list
    AudioTranscoder mp3_audio_;  // the MP3 pass reads on its own
    VideoLane serial_lane_;
    int video_lanes_ = 0;
    int encoder_threads_ = 4;  // of each video encoder opened from now on
    int last_video_lanes_ = 1;
    std::int64_t video_write_error_ = 0;
    std::set<std::string> created_outputs_;  // opened for writing by this run
    std::set<int> deleted_segments_;         // the recordings the user deleted, from "tmp/deleted"
    std::int64_t rebuilt_kept_ms_ = -1;       // of the segments rebuilt from their files; -1 none
    int default_layout_streams_ = -1;          // streams placed where no layout read; -1 none
    int sound_only_segments_ = 0;              // segments whose pictures could not be read

    std::mutex video_queue_mutex_;
    std::condition_variable video_queue_cond_;
    std::deque<VideoQueueItem> video_queue_;
    bool processing_ = false;
    bool consumer_done_ = true;
    std::unique_ptr<platform::SerialQueue> task_queue_;
    std::mutex quit_mutex_;
};

// The built-in 160 x 160 I420 picture shown where a stream has no picture.
const CompBuffer& DefaultPicture();

}  // namespace zuv::recorder
