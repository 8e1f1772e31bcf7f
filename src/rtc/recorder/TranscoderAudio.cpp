/*
 * Encodes recorded audio into a muxer, either as the sound track of a pass (TranscodeAudio) or as
 * one output per audio-only stream (TranscodeOnlyAudio). Samples travel from the reader as 16-bit
 * interleaved frames through the resampler into a FIFO, from which EncodeAudioSamples cuts frames
 * of the encoder's size; DrainAudio then takes the packets and writes them. The state of one track
 * sits in the AudioOutputStream handed from step to step. InitAudio has to succeed first and needs
 * out.muxer set, and the container header must be written between it and the first packet. One
 * flushing call ends a track, because the encoder accepts no samples after it.
 */
#include "Transcoder.h"

#include "RecorderUtils.h"
#include "platform/webrtc/WebRtcLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>

namespace zuv::recorder {

// `expr` is pasted behind a <<, so a caller can pass a whole chain such as "failed: " << r.
#define TLOG(sev, op, expr) ZUV_RTC_LOG(sev, "transcoder " << op << ": " << expr)

// Can be called on a half-built or already freed stream: the pointers are null after it, and the
// FFmpeg free functions used here accept null. The muxer and the reader are borrowed and stay as
// they are. The AVStream is only forgotten, since it belongs to the muxer and goes with
// avformat_free_context.
void Transcoder::FreeAudio(AudioOutputStream& out)
{
    avcodec_free_context(&out.encoder);
    swr_free(&out.resampler);
    av_frame_free(&out.frame);
    av_frame_free(&out.tmp_frame);
    av_frame_free(&out.converted);
    if (out.fifo) av_audio_fifo_free(out.fifo);
    out.fifo = nullptr;
    out.stream = nullptr;
    out.codec = nullptr;
}

namespace {

// Returns a frame that owns its sample buffer, or null when either allocation fails; the caller
// frees it.
AVFrame* AllocAudioFrame(AVSampleFormat format, const AVChannelLayout& layout, int rate, int samples)
{
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        ZUV_RTC_LOG(Error, "allocate audio frame failed");
        return nullptr;
    }
    // av_frame_get_buffer sizes the buffer from format, layout and sample count, so these must be
    // set before it.
    frame->format = format;
    av_channel_layout_copy(&frame->ch_layout, &layout);
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    if (av_frame_get_buffer(frame, 0) < 0) {
        ZUV_RTC_LOG(Error, "allocate audio buffer failed");
        // av_frame_free also nulls the pointer, so the return below yields null on this path.
        av_frame_free(&frame);
    }
    return frame;
}

}  // namespace

// Adds an audio stream to out.muxer and opens the encoder that the container format names. Mode 1
// gives mono; another value gives stereo, or the encoder's first layout if it lists layouts
// without stereo. Returns 0 or -1; after -1 the parts already built stay in `out` until FreeAudio.
int Transcoder::InitAudio(AudioOutputStream& out, int mode)
{
    if (!out.muxer) return -1;
    const AVCodecID id = out.muxer->oformat->audio_codec;
    if (id == AV_CODEC_ID_NONE) {
        ZUV_RTC_LOG(Error, "context audio_codec is AV_CODEC_ID_NONE");
        return -1;
    }
    // Lets one AudioOutputStream serve several tracks in turn: what the previous one left is
    // released before new parts are stored.
    FreeAudio(out);
    out.samples_count = 0;
    out.codec = avcodec_find_encoder(id);
    if (!out.codec) {
        ZUV_RTC_LOG(Error, "Could not find encoder for" << avcodec_get_name(id));
        return -1;
    }
    out.stream = avformat_new_stream(out.muxer, nullptr);
    if (!out.stream) {
        TLOG(Error, "InitAudio", "audio_stream new failed: ");
        return -1;
    }
    out.encoder = avcodec_alloc_context3(out.codec);
    if (!out.encoder) {
        TLOG(Error, "InitAudio", "audio_encoder new failed: ");
        return -1;
    }
    AVCodecContext* c = out.encoder;
    // The encoder's first listed format is taken, which may be planar or floating point; the
    // resampler set up below bridges from the reader's 16-bit samples.
    c->sample_fmt = out.codec->sample_fmts ? out.codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->bit_rate = 64000;
    c->sample_rate = 48000;
    // An encoder without a rate list keeps 48000; one with a list that lacks 48000 gets the first
    // rate listed.
    if (out.codec->supported_samplerates) {
        bool has48k = false;
        for (const int* r = out.codec->supported_samplerates; *r; ++r) has48k = has48k || *r == 48000;
        if (!has48k) c->sample_rate = out.codec->supported_samplerates[0];
    }
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO, stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (mode == 1) {
        av_channel_layout_copy(&c->ch_layout, &mono);
    } else {
        const AVChannelLayout* chosen = &stereo;
        if (out.codec->ch_layouts && out.codec->ch_layouts[0].nb_channels) {
            bool hasStereo = false;
            // The layout list ends with an entry of zero channels.
            for (const AVChannelLayout* l = out.codec->ch_layouts; l->nb_channels; ++l)
                hasStereo = hasStereo || av_channel_layout_compare(l, &stereo) == 0;
            if (!hasStereo) chosen = &out.codec->ch_layouts[0];
        }
        av_channel_layout_copy(&c->ch_layout, chosen);
    }
    // One tick is one sample, so encoder timestamps are plain sample counts.
    c->time_base = AVRational{1, c->sample_rate};
    out.stream->time_base = c->time_base;
    // Such containers keep the codec headers once, in the file header, and not in the packets. The
    // flag works only if set before avcodec_open2.
    if (out.muxer->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Without this, avcodec_open2 refuses encoders that FFmpeg marks as experimental.
    c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    AVDictionary* options = nullptr;
    const int r = avcodec_open2(c, out.codec, &options);
    av_dict_free(&options);
    if (r < 0) {
        TLOG(Error, "InitAudio", "could not open audio codec");
        return -1;
    }
    // The reader hands out frames of 1024 samples; a FIFO feeds encoders of another size
    // (MP3 takes 1152), so every pass carries the same audio.
    out.read_samples = AudioTranscoder::kFrameSamples;
    // frame_size is known only once the encoder is open. Encoders that take frames of any length,
    // or report no size, get the reader's size, so the FIFO then passes frames straight through.
    const int encoderSamples = (out.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0
                                   ? out.read_samples
                                   : c->frame_size;
    out.frame = AllocAudioFrame(c->sample_fmt, c->ch_layout, c->sample_rate, encoderSamples);
    out.converted = AllocAudioFrame(c->sample_fmt, c->ch_layout, c->sample_rate, out.read_samples);
    out.tmp_frame = AllocAudioFrame(AV_SAMPLE_FMT_S16, c->ch_layout, c->sample_rate, out.read_samples);
    // Two encoder frames are just the starting capacity; av_audio_fifo_write enlarges the FIFO
    // when needed.
    out.fifo = av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, encoderSamples * 2);
    if (!out.frame || !out.converted || !out.tmp_frame || !out.fifo) return -1;
    // Has to follow avcodec_open2, which fills in the extradata and frame size copied here.
    if (avcodec_parameters_from_context(out.stream->codecpar, c) < 0) {
        TLOG(Error, "InitAudio", "could not copy stream parameters");
        return -1;
    }
    out.resampler = swr_alloc();
    if (!out.resampler) {
        TLOG(Error, "InitAudio", "could not allocate resampler context");
        return -1;
    }
    // Rate and layout are equal on both sides, so only the sample format changes and no samples
    // are held back. That is why callers treat an output count different from the input count as a
    // failure.
    av_opt_set_chlayout(out.resampler, "in_chlayout", &c->ch_layout, 0);
    av_opt_set_chlayout(out.resampler, "out_chlayout", &c->ch_layout, 0);
    av_opt_set_int(out.resampler, "in_sample_rate", c->sample_rate, 0);
    av_opt_set_int(out.resampler, "out_sample_rate", c->sample_rate, 0);
    av_opt_set_sample_fmt(out.resampler, "in_sample_fmt", AV_SAMPLE_FMT_S16, 0);
    av_opt_set_sample_fmt(out.resampler, "out_sample_fmt", c->sample_fmt, 0);
    if (swr_init(out.resampler) < 0) {
        TLOG(Error, "InitAudio", "failed to initialize resampling context");
        return -1;
    }
    // The first frame carries the samples read so far, as the reader counts them.
    out.samples_sent = out.read_samples;
    return 0;
}

// Writes out the packets the encoder has ready. Returns 0 both when it wants more input (EAGAIN)
// and when it is fully drained (EOF), and a negative FFmpeg error otherwise.
int Transcoder::DrainAudio(AudioOutputStream& out, AVPacket* packet)
{
    for (;;) {
        const int r = avcodec_receive_packet(out.encoder, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
        if (r < 0) {
            TLOG(Error, "GetAudioPacket", "encode audio frame failed: " << r);
            return r;
        }
        // avformat_write_header may replace the stream time base proposed in InitAudio, so the
        // timestamps are converted here, at writing time.
        av_packet_rescale_ts(packet, out.encoder->time_base, out.stream->time_base);
        packet->stream_index = out.stream->index;
        // A full disk shows here first: the file would silently end early.
        int w;
        {
            // The video thread can write to the same muxer, which does not allow concurrent
            // writes. The call takes over the packet's data and leaves the packet blank, so the
            // loop can reuse it.
            std::lock_guard lock(mux_mutex_);
            w = av_interleaved_write_frame(out.muxer, packet);
        }
        if (w < 0) {
            TLOG(Error, "GetAudioPacket", "av_interleaved_write_frame failed: " << w);
            return w;
        }
    }
}

// Moves full encoder frames from the FIFO into the encoder; with flush, also the rest
// (padded with silence where the encoder needs whole frames) and the encoder's tail.
int Transcoder::EncodeAudioSamples(AudioOutputStream& out, AVPacket* packet, bool flush)
{
    const int frameSamples = out.frame->nb_samples;
    // With reader frames of 1024 and encoder frames of 1152, the first call sends nothing; the
    // second finds 2048 samples, sends one frame and leaves 896 for the next call.
    while (av_audio_fifo_size(out.fifo) >= frameSamples || (flush && av_audio_fifo_size(out.fifo) > 0)) {
        // The encoder may still hold a reference to the buffer of the previous frame; writing into
        // it without this would alter audio already handed over.
        int r = av_frame_make_writable(out.frame);
        if (r < 0) {
            TLOG(Info, "GetAudioPacket", "failed to make audio writable: " << r);
            return r;
        }
        const int available = av_audio_fifo_size(out.fifo);
        const int take = std::min(available, frameSamples);
        av_audio_fifo_read(out.fifo, reinterpret_cast<void**>(out.frame->data), take);
        AVFrame* send = out.frame;
        if (take < frameSamples) {
            if (out.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
                out.frame->nb_samples = take;
            } else {
                // For example, 896 samples left for a frame of 1152 are followed by 256 silent
                // ones.
                av_samples_set_silence(out.frame->data, take, frameSamples - take, out.frame->ch_layout.nb_channels,
                                       static_cast<AVSampleFormat>(out.frame->format));
            }
        }
        // The count starts at one reader frame, not at zero: an encoder taking 1152 samples gets
        // the times 1024, 2176, 3328 and so on.
        send->pts = av_rescale_q(out.samples_sent, AVRational{1, out.encoder->sample_rate}, out.encoder->time_base);
        out.samples_sent += send->nb_samples;
        r = avcodec_send_frame(out.encoder, send);
        // Restores the full size after a shortened last frame, on failure too, because the next
        // call reads its frame size from this field.
        out.frame->nb_samples = frameSamples;
        if (r < 0) {
            TLOG(Error, "GetAudioPacket", "encode audio frame failed: " << r);
            return r;
        }
        // Draining after each frame matters: an encoder with unread packets may refuse the next
        // frame with EAGAIN.
        if ((r = DrainAudio(out, packet)) < 0) return r;
    }
    if (flush) {
        // A null frame switches the encoder to draining, so it gives up the packets it was
        // delaying and then reports EOF.
        avcodec_send_frame(out.encoder, nullptr);
        return DrainAudio(out, packet);
    }
    return 0;
}

// Runs one track from its reader to the muxer. Returns the number of reader frames encoded, 0 when
// a quit was requested before the start, or -1 on a failure.
std::int64_t Transcoder::TranscodeAudio(AudioOutputStream& out, AVPacket* packet)
{
    if (quitRequested()) {
        TLOG(Warning, "TranscodeAudio", "forced to quit audio transcoding");
        return 0;
    }
    AudioTranscoder& reader = out.reader ? *out.reader : audio_;
    std::int64_t d = 0;
    auto end = [&](std::int64_t result) {
        reader.Close();
        return result;
    };
    for (;;) {
        const int n = reader.ReadAudioFrame(reinterpret_cast<std::int16_t*>(out.tmp_frame->data[0]),
                                            out.tmp_frame->ch_layout.nb_channels, out.read_samples, &out.samples_count);
        // Any count but a full frame, errors included, ends the track: the FIFO's rest and the
        // encoder's tail are flushed.
        if (n != out.read_samples) {
            TLOG(Info, "TranscodeAudio", "AudioTransform returned with returnvalue: " << n);
            if (EncodeAudioSamples(out, packet, true) < 0) {
                TLOG(Error, "TranscodeAudio", "audio Process failed");
                return end(-1);
            }
            TLOG(Info, "TranscodeAudio", "transcoded audio frames: " << d << ", "
                                                                     << static_cast<int>(d * 1024.0f / 48000.0f)
                                                                     << " seconds");
            return end(d);
        }
        const int converted = swr_convert(out.resampler, out.converted->data, out.read_samples,
                                          const_cast<const std::uint8_t**>(out.tmp_frame->data), n);
        if (converted != n || av_audio_fifo_write(out.fifo, reinterpret_cast<void**>(out.converted->data), n) != n ||
            EncodeAudioSamples(out, packet, false) < 0) {
            TLOG(Error, "TranscodeAudio", "audio Process failed");
            return end(-1);
        }
        // Progress counts reader frames, so it does not depend on the encoder's frame size.
        Advance(1, "TranscodeAudio");
        ++d;
        // A quit midway still flushes, so the audio read so far reaches the muxer, and the caller
        // gets a frame count and not -1.
        if (quitRequested()) {
            TLOG(Warning, "TranscodeAudio", "forced to quit audio transcoding");
            EncodeAudioSamples(out, packet, true);
            return end(d);
        }
    }
}

// Prepares the output of one audio-only stream; FFmpeg picks the container from the extension of
// the path. On failure format_context_ may stay allocated, and the caller's closePass releases it.
int Transcoder::OnlyAudioInit(AudioOutputStream& out, const std::string& name)
{
    const std::string path = AudioOnlyOutput(name);
    int r = avformat_alloc_output_context2(&format_context_, nullptr, nullptr, path.c_str());
    if (r < 0 || !format_context_) {
        TLOG(Error, "OnlyAudioInit", "avformat_alloc_output_context2 failed: " << r);
        return r < 0 ? r : -1;
    }
    out.muxer = format_context_;
    out.reader = &audio_;
    if (InitAudio(out, 1) != 0) {
        TLOG(Error, "OnlyAudioInit", "init audio failed: " << -1);
        return -1;
    }
    if ((r = OpenOutput(format_context_, path)) != 0) return r;
    // The header describes the streams, so it comes after InitAudio has added one and OpenOutput
    // has opened the file. A positive result also means success, hence the test for negative
    // values only.
    if ((r = avformat_write_header(format_context_, nullptr)) < 0) {
        TLOG(Error, "OnlyAudioInit", "OnlyAudioInit avformat_write_header failed: " << r);
        return r;
    }
    return 0;
}

// Encodes the streams in audio_names_ one after another. A stream with a refused name, or whose
// input or output does not open, is skipped without changing the result. An encoding failure stops
// the whole loop with -1, while a failed trailer or close gives -1 but lets the next stream run.
std::int64_t Transcoder::TranscodeOnlyAudio()
{
    const std::size_t n = audio_names_.size();
    if (n == 0) return 0;
    AudioOutputStream out;
    AVPacket* packet = av_packet_alloc();
    std::int64_t result = 0;
    int finished = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& name = audio_names_[k];
        if (AudioOnlyOutput(name).empty()) {
            TLOG(Error, "TranscodeOnlyAudio", "audio stream name refused: " << name);
            continue;
        }
        if (audio_.fopenOnlyAudioFile(name) != 0) {
            TLOG(Error, "TranscodeOnlyAudio", "audio file is not exist " << name);
            continue;
        }
        // Ends one stream on success and failure alike. format_context_ is still null if its
        // allocation failed, and it is nulled again here so that the next stream starts with none.
        auto closePass = [&](bool whole) {
            FreeAudio(out);
            audio_.Close();
            int r = 0;
            if (format_context_) {
                r = CloseOutput(format_context_, AudioOnlyOutput(name), whole);
                avformat_free_context(format_context_);
                format_context_ = nullptr;
            }
            return r;
        };
        // A stream whose output cannot be opened is skipped; nothing is encoded into it.
        if (OnlyAudioInit(out, name) != 0) {
            closePass(false);
            continue;
        }
        bool failed = false;
        for (;;) {
            const int count = audio_.ReadOnlyAudio(reinterpret_cast<std::int16_t*>(out.tmp_frame->data[0]),
                                                   out.read_samples, &out.samples_count);
            if (count < out.read_samples) {
                TLOG(Info, "TranscodeOnlyAudio", "AudioTransform returned with returnvalue" << count);
                break;
            }
            const int converted = swr_convert(out.resampler, out.converted->data, out.read_samples,
                                              const_cast<const std::uint8_t**>(out.tmp_frame->data), count);
            if (converted != count ||
                av_audio_fifo_write(out.fifo, reinterpret_cast<void**>(out.converted->data), count) != count ||
                EncodeAudioSamples(out, packet, false) < 0) {
                failed = true;
                break;
            }
        }
        // The flush has to come before the trailer, since no packet may be written after it. A
        // failed stream skips the flush and is closed as not whole.
        if (failed || EncodeAudioSamples(out, packet, true) < 0) {
            TLOG(Error, "TranscodeOnlyAudio", "audio Process failed");
            closePass(false);
            result = -1;
            break;
        }
        const int r = av_write_trailer(format_context_);
        if (r < 0) {
            // The trailer flushes the last bytes: a failure leaves an incomplete file.
            TLOG(Error, "TranscodeOnlyAudio", "av_write_trailer failed: " << r);
            result = -1;
        }
        if (closePass(r >= 0) != 0) result = -1;
        ++finished;
        // The percentage follows the position in the list: three streams report 33, 66 and 100. A
        // skipped stream reports nothing itself, but the next one finished counts it in.
        progress_callback_(0, std::to_string(static_cast<std::int16_t>(static_cast<float>(k + 1) * 100.0f / n)));
    }
    av_packet_free(&packet);
    return result;
}

}  // namespace zuv::recorder
