/*
 * Builds recorder input on disk from synthetic pictures and tones, then reads finished media back
 * so tests can check it. The fixture methods share one folder prefix, joined directly to file
 * names, and write video frames, pauses and layouts through the recorder's own open and write
 * helpers. Video frames come from a real encoder wrapped by H264Source, whose output arrives
 * through a callback. On the checking side, Probe gathers container facts without decoding,
 * DecodeErrors runs the ffmpeg command over the file, and DecodeLumaAt returns the brightness
 * plane of one picture.
 */
#include "RecordingFixture.h"

#include "AudioTranscoder.h"
#include "RecorderUtils.h"
#include "VideoTmpFiles.h"
#include "platform/media/TestPattern.h"
#include "platform/webrtc/H264EncoderImpl.h"
#include "platform/webrtc/VpxVp8Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace zuv::recorder::test {

// Receives the encoder's output and keeps just the latest image, so next() must collect it before
// encoding again.
struct H264Source::Impl final : webrtc::EncodedImageCallback {
    void onEncodedImage(const webrtc::EncodedImage& image) override
    {
        last = image.data;
        lastKey = image.frameType == webrtc::VideoFrameType::Key;
    }
    std::unique_ptr<webrtc::VideoEncoder> encoder;
    // Counts pictures handed to the encoder, including those that yield no output, so content and
    // timestamps keep advancing.
    int width, height, index = 0;
    std::vector<std::uint8_t> last;
    bool lastKey = false;
    PictureSource picture;
};

// Despite the class name, vp8 selects a VP8 encoder. An empty picture function selects the moving
// bar pattern.
H264Source::H264Source(int width, int height, bool vp8, PictureSource picture, int kbps)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->width = width;
    m_impl->height = height;
    m_impl->picture = std::move(picture);
    webrtc::VideoEncoderSettings s;
    s.width = width;
    s.height = height;
    s.maxFramerate = 30;
    s.startBitrateKbps = kbps;
    // The ceiling never falls below 1500: a start rate of 500 gives 1500, while 4000 gives 4000.
    s.maxBitrateKbps = std::max(1500, kbps);
    if (vp8)
        m_impl->encoder = std::make_unique<webrtc::VpxVp8Encoder>();
    else
        m_impl->encoder = std::make_unique<webrtc::H264EncoderImpl>();
    if (m_impl->encoder->initEncode(s) != 0) throw std::runtime_error("encoder init failed");
    m_impl->encoder->registerEncodeCompleteCallback(m_impl.get());
}

H264Source::~H264Source()
{
    // Runs while Impl still exists, because the encoder holds a raw pointer to it as its callback.
    m_impl->encoder->release();
}

// Relies on encode() calling back before it returns, since the result is checked straight
// afterwards.
std::vector<std::uint8_t> H264Source::next(bool key, bool* isKey)
{
    m_impl->last.clear();
    // One picture may produce no output, so up to four are tried. After that the returned data is
    // empty.
    for (int tries = 0; tries < 4 && m_impl->last.empty(); ++tries) {
        auto frame = m_impl->picture ? m_impl->picture(m_impl->width, m_impl->height, m_impl->index)
                                     : media::TestPattern::movingBar(m_impl->width, m_impl->height, m_impl->index, 0);
        // Encoder time runs at about 30 pictures a second, so index 3 gives 99999 microseconds. It
        // is unrelated to the timestamps that frames() records.
        frame.timestampUs = m_impl->index * 33333;
        ++m_impl->index;
        m_impl->encoder->encode(frame, key);
    }
    if (isKey) *isKey = m_impl->lastKey;
    return m_impl->last;
}

RecordingFixture::RecordingFixture(std::string folder) : m_folder(std::move(folder)) {}

void RecordingFixture::segment(const VideoSummary& s)
{
    FILE* f = nullptr;
    OpenPauseFile(&f, m_folder, true);
    WritePauseStartInfo(f, s.time_start, s.single != 0, s.encode_device);
    for (const PauseInterval& p : s.pauses) {
        WritePauseInfo(f, p.time_pause_start, true);
        // An end of -1 marks a pause that was never resumed, so only its start is written. A
        // time_stop of -1 likewise leaves the segment without a stop record.
        if (p.time_pause_end != -1) WritePauseInfo(f, p.time_pause_end, false);
    }
    if (s.time_stop != -1) WritePauseStoptInfo(f, s);
    CloseFile(&f);
}

// A negative index writes to the segment's own files; zero or above picks the files of that
// numbered stream.
void RecordingFixture::frames(int segment, int index, const std::string& id,
                              const std::vector<std::int64_t>& times, int width, int height, bool vp8,
                              const PictureSource& picture, int kbps)
{
    FILE *info = nullptr, *stream = nullptr;
    if (index < 0)
        OpenSegmentTmpFiles(&info, &stream, m_folder, segment, true);
    else
        OpenStreamTmpFiles(&info, &stream, m_folder, segment, index, true);
    H264Source source(width, height, vp8, picture, kbps);
    std::int64_t previous = times.empty() ? 0 : times.front();
    for (std::size_t k = 0; k < times.size(); ++k) {
        bool key = false;
        VideoRecordFrame f;
        // A key frame is requested only for the first picture, but the stored flag is whatever the
        // encoder reported.
        f.data = source.next(k == 0, &key);
        f.length = static_cast<std::uint32_t>(f.data.size());
        f.frame_index = static_cast<std::int64_t>(k);
        f.stream_id = id;
        f.is_key_frame = key;
        f.width = width;
        f.height = height;
        f.timestamp = times[k];
        // Duration is the gap since the previous frame, at least 1. Times 1000, 1040, 1040 give
        // durations 1, 40, 1.
        f.duration = std::max<std::int64_t>(1, times[k] - previous);
        previous = times[k];
        WriteRecordedFrame(info, stream, f);
    }
    CloseFile(&info);
    CloseFile(&stream);
}

void RecordingFixture::layout(int segment, const std::vector<RecordLayout>& layouts)
{
    FILE* f = nullptr;
    OpenLayoutFile(&f, m_folder, segment, true);
    for (const RecordLayout& l : layouts) WriteLayoutInfo(f, l);
    CloseFile(&f);
}

// Appends a 440 Hz tone, so repeated calls for one segment extend both files. The tone's phase
// restarts at each call.
void RecordingFixture::audio(int segment, std::int64_t start, std::int64_t duration_ms, bool closed)
{
    std::ofstream pcm(m_folder + AudioStreamName(segment), std::ios::binary | std::ios::app);
    // At 48 samples per millisecond, 20 ms gives 960 samples, or 1920 bytes.
    const std::int64_t samples = duration_ms * 48;
    for (std::int64_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / 48000.0));
        pcm.write(reinterpret_cast<const char*>(&v), 2);
    }
    std::ofstream info(m_folder + AudioInfoName(segment), std::ios::binary | std::ios::app);
    const std::int64_t words[3] = {start, start + duration_ms, duration_ms};
    // With start 5000 and duration 200, a closed entry holds 5000, 5200, 200. An unclosed one
    // holds only the start.
    info.write(reinterpret_cast<const char*>(words), closed ? sizeof words : sizeof words[0]);
}

// Unlike audio(), this replaces an existing file and writes no info entry.
void RecordingFixture::rawPcm(const std::string& name, int seconds)
{
    std::ofstream pcm(m_folder + name + ".pcm", std::ios::binary);
    for (int i = 0; i < seconds * 48000; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 330.0 * i / 48000.0));
        pcm.write(reinterpret_cast<const char*>(&v), 2);
    }
}

void RecordingFixture::text(const std::string& name, const std::string& content)
{
    std::ofstream(m_folder + name, std::ios::binary) << content;
}

std::int64_t WallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Streams are told apart by width, as no media type is stored. The pointer refers into this
// object's vector, so it must not outlive it; null means no match.
const StreamFacts* MediaFacts::video() const
{
    for (const auto& s : streams)
        if (s.width > 0) return &s;
    return nullptr;
}

const StreamFacts* MediaFacts::audio() const
{
    for (const auto& s : streams)
        if (s.sample_rate > 0) return &s;
    return nullptr;
}

// On failure the result has opened left unset and no streams.
MediaFacts Probe(const std::string& path)
{
    MediaFacts facts;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return facts;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return facts;
    }
    facts.opened = true;
    // An unknown duration is negative in libavformat and becomes 0 here; 2500000 becomes 2.5
    // seconds.
    facts.duration_s = ctx->duration > 0 ? ctx->duration / static_cast<double>(AV_TIME_BASE) : 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* p = ctx->streams[i]->codecpar;
        StreamFacts s;
        s.codec = avcodec_get_name(p->codec_id);
        s.sample_rate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
        s.bit_rate = p->bit_rate;
        s.width = p->width;
        s.height = p->height;
        s.extradata.assign(p->extradata, p->extradata + p->extradata_size);
        facts.streams.push_back(s);
    }
    AVPacket* pkt = av_packet_alloc();
    std::vector<bool> seen(ctx->nb_streams, false);
    while (av_read_frame(ctx, pkt) >= 0) {
        StreamFacts& s = facts.streams[pkt->stream_index];
        const AVRational tb = ctx->streams[pkt->stream_index]->time_base;
        if (!seen[pkt->stream_index]) {
            // Packets arrive in decode order, so this is the first packet's time, not necessarily
            // the smallest.
            s.first_pts = pkt->pts;
            seen[pkt->stream_index] = true;
        }
        ++s.packets;
        if (s.codec == "h264" && !s.extradata.empty()) {
            // Units with 4-byte lengths, as the MP4 muxer stores them.
            for (int at = 0; at + 4 < pkt->size;) {
                const std::uint8_t* d = pkt->data + at;
                const int length = (d[0] << 24) | (d[1] << 16) | (d[2] << 8) | d[3];
                const int type = d[4] & 0x1f;
                // Types 7 and 8 are the sequence and picture parameter sets.
                if (type == 7 || type == 8) ++s.inband_parameter_sets;
                // A length with its top bit set turns negative and could hold the offset still or
                // move it backwards.
                if (length <= 0) break;
                at += 4 + length;
            }
        }
        if (pkt->pts != AV_NOPTS_VALUE) {
            const double ms = pkt->pts * av_q2d(tb) * 1000.0;
            s.pts_ms.push_back(ms);
            if (pkt->flags & AV_PKT_FLAG_KEY) s.key_pts_ms.push_back(ms);
            // Tracks the latest packet end: pts 960 plus duration 40 in a 1/1000 time base gives
            // 1.0 second.
            s.duration_s = std::max(s.duration_s, (pkt->pts + pkt->duration) * av_q2d(tb));
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    // Reordered frames are read out of display order, so times are sorted for comparison.
    for (auto& s : facts.streams) std::sort(s.pts_ms.begin(), s.pts_ms.end());
    return facts;
}

// An empty result means ffmpeg printed no errors and exited with zero. Its error output is
// redirected because popen captures only standard output.
std::string DecodeErrors(const std::string& path)
{
    const std::string cmd = "ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1";
    std::string text;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "cannot run ffmpeg";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
    if (::pclose(p) != 0) text += "ffmpeg failed";
    return text;
}

// Returns the first picture at or after at_ms, decoding from the start because later pictures
// depend on earlier ones. If none matches, the result is empty and width and height are untouched.
std::vector<std::uint8_t> DecodeLumaAt(const std::string& path, double at_ms, int* width, int* height)
{
    std::vector<std::uint8_t> luma;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return luma;
    avformat_find_stream_info(ctx, nullptr);
    const int vs = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vs < 0) {
        avformat_close_input(&ctx);
        return luma;
    }
    const AVCodec* codec = avcodec_find_decoder(ctx->streams[vs]->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, ctx->streams[vs]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVRational tb = ctx->streams[vs]->time_base;
    auto take = [&]() {
        while (avcodec_receive_frame(dec, frame) == 0) {
            const double ms = frame->best_effort_timestamp * av_q2d(tb) * 1000.0;
            // Half a millisecond of slack absorbs time base rounding: a request for 67 accepts a
            // frame at 66.667.
            if (luma.empty() && ms + 0.5 >= at_ms) {
                *width = frame->width;
                *height = frame->height;
                luma.resize(static_cast<std::size_t>(frame->width) * frame->height);
                // Decoder rows may carry padding. With width 100 and linesize 128, row 2 is read
                // from offset 256 and stored at 200.
                for (int y = 0; y < frame->height; ++y)
                    std::copy_n(frame->data[0] + y * frame->linesize[0], frame->width,
                                luma.data() + y * frame->width);
            }
            av_frame_unref(frame);
        }
    };
    while (luma.empty() && av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == vs) {
            avcodec_send_packet(dec, pkt);
            take();
        }
        av_packet_unref(pkt);
    }
    if (luma.empty()) {
        // A null packet flushes pictures the decoder still holds back, which matters for times
        // near the end.
        avcodec_send_packet(dec, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&ctx);
    return luma;
}

}  // namespace zuv::recorder::test
