/*
 * Turns a recording's temporary files into an MP4 and an MP3 per segment, or into audio alone when
 * no video summary can be read. Transcode runs the whole job: it loads and repairs the summaries,
 * totals the work for the percentage, then takes the segments in turn, encoding sound on a second
 * thread beside the pictures. Both threads use the MP4's container, while the MP3 has a container
 * and reader of its own. Outputs grow under a passing name and are renamed when closed whole. A
 * quit request is a flag polled between steps; after it, the run's files are removed.
 */
#include "Transcoder.h"

#include "RecorderUtils.h"
#include "VideoTmpFiles.h"
#include "platform/webrtc/WebRtcLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

namespace zuv::recorder {

// expr is pasted into a << chain, so it may hold several pieces joined by <<, but a ?: inside it
// needs its own parentheses.
#define TLOG(sev, op, expr) ZUV_RTC_LOG(sev, "transcoder " << op << ": " << expr)

namespace {
std::mutex g_transcoderMutex;

// A file is written under a passing name and takes its own only once it is whole: a conversion
// cut off (killed, a power cut) leaves no file that a player or the recordings list would take
// for the recording.
std::string PartName(const std::string& path) { return path + ".part"; }
}

// Created at the first call and never deleted, so the entry points share one object whose members
// outlive a run; Transcode resets its per-run members for that reason.
Transcoder* Transcoder::GetInstance()
{
    static Transcoder* instance = nullptr;
    std::lock_guard lock(g_transcoderMutex);
    if (!instance) instance = new Transcoder();
    return instance;
}


// Runs on the caller's thread and returns when the conversion is over, so a quit has to come from
// another thread or from inside the callback.
int Transcoder::TranscodeEntry(const std::string& tmp, const std::string& out, const std::string& name,
                               TranscodeCallback callback)
{
    Transcoder* t = GetInstance();
    return t ? t->Transcode(tmp, out, name, std::move(callback)) : -1;
}

int Transcoder::QuitEntry(TranscodeCallback callback)
{
    Transcoder* t = GetInstance();
    if (!t) return -1;
    t->Quit(std::move(callback));
    return 0;
}

// Only leaves a request and returns at once; the callback is called later, when a run of Transcode
// finishes. A second request replaces the first one's callback, and a request made while nothing
// runs is met by the next run.
void Transcoder::Quit(TranscodeCallback callback)
{
    std::lock_guard lock(quit_mutex_);
    quit_ = true;
    TLOG(Warning, "Quit", "Transcoder::Quit");
    quit_callback_ = std::move(callback);
}

bool Transcoder::quitRequested()
{
    std::lock_guard lock(quit_mutex_);
    return quit_;
}

// The parts are joined without a separator, so output_path_ must already end in one: "/out/",
// "talk", segment 0 and ".mp4" give "/out/talk_0.mp4". An empty result means the name was refused,
// and callers must check for it.
std::string Transcoder::SegmentOutput(int segment, const char* extension)
{
    if (record_name_.empty()) record_name_ = "record";
    // The name comes from the command line: it must not reach outside the output folder.
    if (!IsSafeFileComponent(record_name_)) return std::string();
    return output_path_ + record_name_ + "_" + std::to_string(segment) + extension;
}

std::string Transcoder::AudioOnlyOutput(const std::string& stream_name)
{
    if (record_name_.empty()) record_name_ = "record";
    // Both names become part of the path, so both have to pass the check.
    if (!IsSafeFileComponent(record_name_) || !IsSafeFileComponent(stream_name)) return std::string();
    return output_path_ + record_name_ + "_" + stream_name + ".mp3";
}

// Adds finished work and reports whole percents, each at most once. With a total of 300, done 3
// gives 1 and is reported; done 4 gives 1.33, cut to 1, and stays silent. Zero is not reported, as
// reported_percent_ starts there.
void Transcoder::Advance(std::uint64_t units, const char* what)
{
    const std::uint64_t done = done_frames_ += units;
    if (total_frames_ == 0) return;
    const std::uint64_t p = static_cast<std::uint64_t>(std::trunc(done * 100.0 / static_cast<double>(total_frames_)));
    // The callback runs under this lock, so reports stay in rising order even when two threads
    // advance at once; one arriving late with a lower percentage is dropped. The callback must not
    // lead back into Advance.
    std::lock_guard lock(progress_mutex_);
    if (p <= reported_percent_) return;
    reported_percent_ = p;
    if (progress_callback_) progress_callback_(0, std::to_string(p));
    TLOG(Info, what, "feedback transcode progress: " << p << "%, done " << done << ", total " << total_frames_);
}

int Transcoder::Transcode(const std::string& tmp, const std::string& out, const std::string& name,
                          TranscodeCallback callback)
{
    TLOG(Info, "Transcode", "******* recorder transcode begin *******");
    audio_.Reset(tmp);
    mp3_audio_.Reset(tmp);
    tmp_path_ = tmp;
    output_path_ = out;
    // A missing callback is replaced by one that does nothing, so the calls below need no test.
    progress_callback_ = callback ? std::move(callback) : [](int, const std::string&) {};
    record_name_ = name;
    created_outputs_.clear();
    summaries_.clear();
    deleted_segments_.clear();
    audio_names_.clear();

    // A quit request belongs to the run that sees it: taken here, cleared when this run ends.
    rebuilt_kept_ms_ = -1;
    default_layout_streams_ = -1;
    sound_only_segments_ = 0;
    // The way out for each return of this method: it reports the final code, then answers a
    // waiting quit request and clears it for the next run.
    auto finish = [this](int code, int result) {
        progress_callback_(code, code == 1 ? KeptReport() : std::string());
        TranscodeCallback quitCallback;
        {
            std::lock_guard lock(quit_mutex_);
            quitCallback = std::move(quit_callback_);
            // A moved-from std::function is left in an unspecified state, so it is emptied
            // explicitly.
            quit_callback_ = nullptr;
            quit_ = false;
        }
        // Called after the lock is released: the mutex is not recursive, and a callback that calls
        // Quit would otherwise deadlock.
        if (quitCallback) quitCallback(1, "success");
        TLOG(Info, "Transcode", "******* recorder transcode end *******");
        return result;
    };

    // Without a readable pause file, or with no segment in it, the recording is tried as audio
    // only.
    if (ReadVideoSummaries() != 0) {
        TLOG(Error, "InitSummaries", "read video summaries failed");
        TLOG(Info, "Transcode", "init no video summarries");
        if (ReadAudioRecordInfoSum() != 0) {
            TLOG(Error, "Transcode", "read ReadAudioRecordInfoSum failed");
            return finish(-1, -1);
        }
        const std::int64_t r = TranscodeOnlyAudio();
        // The audio-only road reports its own failure too, not only through the callback.
        return finish(r >= 0 ? 1 : -1, r >= 0 ? 0 : -1);
    }

    // Has to come before the first Advance, which divides by the total found here.
    Totals();
    done_frames_ = 0;
    reported_percent_ = 0;
    int result = 0;
    if (total_frames_ == 0) {
        // Nothing was recorded: no file, and the user is told rather than shown "finished".
        TLOG(Error, "Transcode", "no frames to be transcoded");
        result = -1;
    } else {
        TLOG(Info, "Transcode", "total " << total_frames_ << " frames, audio " << audio_frames_ << ", video "
                                         << video_frames_ << ", recording_times: " << summaries_.size());
        AudioOutputStream audio;
        AVPacket* packet = av_packet_alloc();
        for (std::size_t si = 0; si < summaries_.size(); ++si) {
            const int i = static_cast<int>(si);
            // A stop asked for during the previous MP3 pass starts no further segment.
            if (quitRequested()) {
                TLOG(Warning, "Transcode", "forced to quit transcoding");
                break;
            }
            // A deleted segment is skipped but keeps its number, so the files of the others do not
            // shift: with segment 1 deleted, segment 2 is still written as "_2".
            if (deleted_segments_.count(i) != 0) continue;
            TLOG(Info, "Transcode", "======= transcode the recording time " << i << " =======" << (hardware_encoded_ ? 1 : 0));
            bool soundOnly = false;
            int r = Init(i, Pass::Mp4, audio, &soundOnly);
            if (r != 0) {
                TLOG(Error, "Transcode", "init failed: " << r);
                // Init may have stopped halfway, so what it did open is released here, and a
                // partly written file is removed.
                FreeAudio(audio);
                ClosePass(i, false);
                result = r;
                // The failure stays in result, but the remaining segments are still converted.
                continue;
            }
            // The segment's audio, its AAC track and then its MP3, is encoded beside its video.
            std::int64_t audioCount = 0;
            int mp3 = 0;
            // audioCount and mp3 are written on this thread and read by the outer one only after
            // the join, so they need no lock. The segment number is captured by value.
            std::thread audioThread([&, i] {
                // The thread has a packet of its own, used for the AAC track and then again for
                // the MP3.
                AVPacket* audioPacket = av_packet_alloc();
                audioCount = TranscodeAudio(audio, audioPacket);
                if (audioCount == 0)
                    TLOG(Warning, "Transcode", "no audio not need genenate mp3");
                else if (!quitRequested())
                    mp3 = Mp3Pass(i, audioPacket);
                av_packet_free(&audioPacket);
            });
            TLOG(Info, "Transcode", "transcode video ");
            // The picture road is chosen by how the segment was recorded: hardware-encoded
            // recordings first, then a single stream, then several streams composed by layout. A
            // single stream without pictures goes to InterpolateDefaultVideoFrames. A negative
            // result marks failure.
            int v = 0;
            if (soundOnly) {
                TLOG(Warning, "Transcode", "segment " << i << " has no pictures to convert: its sound only");
                ++sound_only_segments_;
            } else if (hardware_encoded_) {
                v = TranscodeVideoMsdk(i);
            } else if (summaries_[si].single != 0) {
                v = summaries_[si].frames != 0 ? TranscodeVideo(i) : InterpolateDefaultVideoFrames(i);
            } else {
                TLOG(Info, "Transcode", "start TranscodeVideo2 ");
                v = TranscodeVideo2(i);
            }
            // The trailer closes the container both threads work on, so the sound must be finished
            // before it is written. The join also makes audioCount and mp3 ready to read.
            audioThread.join();
            if (audioCount < 0) {
                result = -1;
                TLOG(Error, "Transcode", "transcode audio failed: " << audioCount);
            }
            if (v < 0) {
                TLOG(Error, "Transcode", "transcode video failed: " << v);
                result = v;
            }
            if (mp3 != 0) result = mp3;
            TLOG(Info, "Transcode", "end TranscodeVideo2 ");
            // Written even after a track failed: the run is then reported as failed, but a file
            // whose trailer succeeded still takes its final name.
            r = av_write_trailer(format_context_);
            if (r < 0) {
                TLOG(Error, "Transcode", "av_write_trailer failed: " << r);
                result = r;
            }
            // audio.muxer points at the container that ClosePass frees, so the audio side is
            // released first.
            FreeAudio(audio);
            if (ClosePass(i, r >= 0) != 0) result = -1;
            // The segment under way is closed in the usual manner before the loop ends; its files
            // are removed below with the others.
            if (quitRequested()) {
                TLOG(Warning, "Transcode", "forced to quit transcoding");
                break;
            }
        }
        av_packet_free(&packet);
    }
    if (quitRequested()) RemoveMediaFiles();
    // A quit is not itself a failure: a stopped run with no earlier error ends with code 1.
    return finish(result >= 0 ? 1 : -1, result);
}

// Loads the segments and brings them into a state the later steps can rely on: sizes within
// 1920x1080, a stop time, and pauses that have an end. A return of -1 sends Transcode to the
// audio-only road.
int Transcoder::ReadVideoSummaries()
{
    FILE* file = nullptr;
    if (OpenPauseFile(&file, tmp_path_, false) != 0) {
        TLOG(Error, "ReadVideoSummaries", "failed top open pause file");
        return -1;
    }
    if (ReadPauseInfo(file, summaries_) != 0 || summaries_.empty()) {
        TLOG(Error, "ReadVideoSummaries", "read video summaries failed");
        CloseFile(&file);
        return -1;
    }
    CloseFile(&file);
    hardware_encoded_ = false;
    deleted_segments_ = ReadDeletedSegments(tmp_path_);
    for (std::size_t i = 0; i < summaries_.size(); ++i) {
        VideoSummary& s = summaries_[i];
        if (deleted_segments_.count(static_cast<int>(i)) != 0) {
            TLOG(Info, "ReadVideoSummaries", "segment " << i << " was deleted: passed over");
            // Emptied rather than erased, because a segment's place in the vector is its number in
            // the file names. No frames and no length keep it out of the totals.
            s.frames = 0;
            s.time_stop = s.time_start;
            s.pauses.clear();
            continue;
        }
        // One flag serves the whole run: a single hardware-encoded segment that is not deleted
        // sets it.
        if (s.encode_device >= 1) hardware_encoded_ = true;
        // Either side over its limit replaces both: 2560x1440 becomes 1920x1080.
        if (s.max_w > 1920 || s.max_h > 1080) {
            TLOG(Info, "ReadVideoSummaries", "clip canvas size to 1080P from: " << s.max_w << "x" << s.max_h);
            s.max_w = 1920;
            s.max_h = 1080;
        }
        // A segment without its stop (the recording was cut off) or with times no recorder
        // writes ends where its files end.
        if (s.time_stop == -1 || s.time_start < 0 || s.time_stop < s.time_start ||
            s.time_stop - s.time_start > AudioTranscoder::kMaxSegmentMs) {
            // The size comes from the files, as the recorder would have written it at the stop.
            s.max_w = s.max_h = 0;
            // The size has three sources: fixed for hardware encoding, the layout for composed
            // streams, and for a single stream the pictures themselves, which getVideoSumFromInfo
            // measures. A single stream stays at 0 when no picture of at least 16x16 is found.
            if (s.encode_device >= 1) {
                s.max_w = 1920;
                s.max_h = 1080;
            } else if (s.single == 0) {
                LayoutCanvas(static_cast<int>(i), &s.max_w, &s.max_h);
            }
            getVideoSumFromInfo(static_cast<int>(i), s.single != 0);
        }
        // Done after any rebuild, so a pause still open is closed at the final stop time.
        for (PauseInterval& p : s.pauses)
            if (p.time_pause_end == -1) p.time_pause_end = s.time_stop;
        // A start that failed keeps its number and its block, with no pictures and no sound
        // file: it is passed over as a deleted one is, rather than failing the sound of every
        // segment and the conversion with it.
        if (s.frames == 0 && !std::filesystem::exists(tmp_path_ + AudioStreamName(static_cast<int>(i)))) {
            TLOG(Info, "ReadVideoSummaries", "segment " << i << " recorded nothing: passed over");
            // From here on the Transcode loop and Totals treat it like a segment the user deleted.
            deleted_segments_.insert(static_cast<int>(i));
            s.time_stop = s.time_start;
            s.pauses.clear();
        }
    }
    return 0;
}

// Rebuilds a segment's summary from its files. It counts the frame records of its streams, notes
// the last timestamp and the largest picture, then sets these against the span of the recorded
// sound to settle start, stop and pauses.
int Transcoder::getVideoSumFromInfo(int i, bool single)
{
    VideoSummary& s = summaries_[i];
    s.frames = 0;
    std::int64_t videoEnd = -1;
    std::uint32_t largestW = 0, largestH = 0;
    for (int index = 0;; ++index) {
        FILE* info = nullptr;
        FILE* stream = nullptr;
        const int opened = single ? OpenSegmentTmpFiles(&info, &stream, tmp_path_, i, false)
                                  : OpenStreamTmpFiles(&info, &stream, tmp_path_, i, index, false);
        if (opened != 0) {
            TLOG(Info, "getVideoSumFromInfo", "tmp files does not exist");
            break;
        }
        std::int64_t maxIndex = 0, lastTs = 0;
        std::uint32_t w = 0, h = 0;
        const int records = ReadRecordedInfo(info, &maxIndex, &lastTs, FileBytes(stream), &w, &h);
        if (records > 0) {
            s.frames += static_cast<std::uint64_t>(records);
            videoEnd = std::max(videoEnd, lastTs);
            // Multiplied in 64 bits, as two 32-bit sides from a damaged record could overflow.
            if (static_cast<std::uint64_t>(w) * h > static_cast<std::uint64_t>(largestW) * largestH) {
                largestW = w;
                largestH = h;
            }
        } else {
            TLOG(Warning, "getVideoSumFromInfo", "no whole frame record in stream " << index);
        }
        CloseFile(&info);
        CloseFile(&stream);
        // A single-stream segment has one pair of files and its open call takes no index, so
        // without this the loop would read the same pair forever.
        if (single) break;
    }
    std::int64_t audioFirst = -1, audioEnd = -1;
    AudioTranscoder::RecordedSpan(tmp_path_, i, &audioFirst, &audioEnd);
    // A pause file cut inside the segment's first lines: the audio says when it began.
    if (s.time_start < 0) s.time_start = audioFirst;
    // A single stream's pictures keep their size, held to 1080p as a finished segment's is.
    if (single && s.encode_device < 1 && largestW >= 16 && largestH >= 16) {
        const bool above = largestW > 1920 || largestH > 1080;
        s.max_w = above ? 1920 : static_cast<std::int32_t>(largestW);
        s.max_h = above ? 1080 : static_cast<std::int32_t>(largestH);
    }
    // Neither the pause file nor the sound gave a start, so the segment is reduced to zero length
    // and adds nothing to the kept time.
    if (s.time_start < 0) {
        TLOG(Error, "getVideoSumFromInfo", "segment " << i << " has no start: nothing of it is kept");
        s.time_start = s.time_stop = 0;
        s.frames = 0;
        s.pauses.clear();
        return -1;
    }
    // Sound is written all the time a segment records: pictures long after it are damage.
    if (videoEnd - s.time_start > AudioTranscoder::kMaxSegmentMs || (audioEnd >= 0 && videoEnd > audioEnd + 2000))
        videoEnd = audioEnd;
    // A track with no data has -1 and loses to the others; including the start keeps the length
    // from going negative.
    s.time_stop = std::max({videoEnd, audioEnd, s.time_start});
    // What came after the files' end was never recorded: a pause still running ends there.
    std::vector<PauseInterval> kept;
    // With start 1000 and stop 9000, the pauses 2000 to 3000, 8000 to -1 and one from 9500 become
    // 2000 to 3000 and 8000 to 9000. The first pause outside the segment ends the list, so those
    // after it are dropped too.
    for (PauseInterval p : s.pauses) {
        if (p.time_pause_start < s.time_start || p.time_pause_start >= s.time_stop) break;
        if (p.time_pause_end == -1 || p.time_pause_end > s.time_stop || p.time_pause_end < p.time_pause_start)
            p.time_pause_end = s.time_stop;
        kept.push_back(p);
    }
    s.pauses = std::move(kept);
    std::int64_t paused = 0;
    for (const PauseInterval& p : s.pauses) paused += p.time_pause_end - p.time_pause_start;
    // Adds up over rebuilt segments; -1 means none was, so it is lifted to 0 first. The example
    // above has 8000 ms less 2000 ms of pauses and adds 6000.
    rebuilt_kept_ms_ = std::max<std::int64_t>(rebuilt_kept_ms_, 0) + s.time_stop - s.time_start - paused;
    TLOG(Warning, "getVideoSumFromInfo", "segment " << i << " rebuilt from its files: " << s.frames
                                                    << " pictures, " << s.time_stop - s.time_start << " ms");
    return 0;
}

int Transcoder::ReadAudioRecordInfoSum()
{
    FILE* file = nullptr;
    if (OpenAudioRecordInfoFile(&file, tmp_path_) != 0) {
        TLOG(Error, "ReadAudioRecordInfoSum", "failed top open vieo summary file");
        return -1;
    }
    if (!file || ReadAudioRecordInfo(file, audio_names_) != 0) {
        TLOG(Error, "ReadAudioRecordInfoSum", "read audio record info failed");
        CloseFile(&file);
        return -1;
    }
    CloseFile(&file);
    return 0;
}

// Measures the work in frames for the percentage. A single stream counts its recorded pictures; a
// composed segment counts one picture per 60 ms and one more, so 6000 ms give 101. Pauses are not
// taken off here.
void Transcoder::Totals()
{
    video_frames_ = 0;
    std::vector<SegmentTimes> times;
    for (const VideoSummary& s : summaries_) {
        // times gains one entry per summary, so its size is the number of the segment at hand.
        const bool deleted = deleted_segments_.count(static_cast<int>(times.size())) != 0;
        if (s.single != 0)
            video_frames_ += s.frames;
        else if (!deleted)
            video_frames_ += static_cast<std::uint64_t>((s.time_stop - s.time_start) / 60 + 1);
        times.push_back(SegmentTimes{s.time_start, s.time_stop, s.pauses, deleted});
    }
    // Both readers need the same segment times before either opens a segment; the count is taken
    // from one of them.
    mp3_audio_.PrepareFrames(times);
    const std::int64_t audio = audio_.PrepareFrames(times);
    audio_frames_ = audio > 0 ? static_cast<std::uint64_t>(audio) : 0;
    // Sound is encoded twice, for the AAC track and for the MP3: 500 audio and 101 video frames
    // make 1101.
    total_frames_ = 2 * audio_frames_ + video_frames_;
}

int Transcoder::OpenOutput(AVFormatContext* muxer, const std::string& path)
{
    const std::string part = PartName(path);
    // A folder in the file's place: the file could never take its name.
    struct stat st {};
    const int r = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                      ? AVERROR(EISDIR)
                      : avio_open(&muxer->pb, part.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        char text[256] = {};
        av_strerror(r, text, sizeof text);
        TLOG(Error, "Init", "avio_open failed: " << r << " detail:" << text << " url:" << part);
        return r;
    }
    // Init comes here on the caller's thread and Mp3Pass on the sound thread, so the shared set is
    // locked. The final path is stored, not the passing one, and only once the open succeeded.
    std::lock_guard lock(mux_mutex_);
    created_outputs_.insert(path);
    return 0;
}

// Closes the file, then renames it if it is whole or removes it if not. Discarding counts as
// success; -1 means that a file wanted whole could not be finished.
int Transcoder::CloseOutput(AVFormatContext* muxer, const std::string& path, bool whole)
{
    if (!muxer || !muxer->pb) return whole ? -1 : 0;
    // Closing writes out what is still buffered, so a full disk may show only here; the result is
    // checked before the rename.
    const int closed = avio_closep(&muxer->pb);
    const std::string part = PartName(path);
    if (whole && closed >= 0 && std::rename(part.c_str(), path.c_str()) == 0) return 0;
    if (whole) TLOG(Error, "CloseOutput", "could not finish " << path << ": " << closed);
    std::remove(part.c_str());
    return whole ? -1 : 0;
}

std::string Transcoder::KeptReport() const
{
    // What a conversion of files cut off or damaged kept, for the user: "kept <ms>" (of
    // segments rebuilt from their files), "layout <streams>" (placed in the default layout),
    // "sound only <segments>", separated by ";".
    std::string text;
    // Two notes together read, for example, "kept 6000;sound only 1"; an undamaged recording gives
    // an empty text.
    auto add = [&text](const std::string& item) { text += (text.empty() ? "" : ";") + item; };
    if (rebuilt_kept_ms_ >= 0) add("kept " + std::to_string(rebuilt_kept_ms_));
    if (default_layout_streams_ >= 0) add("layout " + std::to_string(default_layout_streams_));
    if (sound_only_segments_ > 0) add("sound only " + std::to_string(sound_only_segments_));
    return text;
}

// Prepares a segment's container in a fixed order: both tracks are added before the header is
// written, since the header describes them. After a failure, what was opened stays in the members
// and in audio for the caller to release.
int Transcoder::Init(int i, Pass pass, AudioOutputStream& audio, bool* soundOnly)
{
    const std::string path = SegmentOutput(i, pass == Pass::Mp4 ? ".mp4" : ".mp3");
    if (path.empty()) {
        TLOG(Error, "Init", "record name refused: it would leave the output folder");
        return -1;
    }
    // The container format is guessed from the path's extension.
    int r = avformat_alloc_output_context2(&format_context_, nullptr, nullptr, path.c_str());
    if (r < 0 || !format_context_) {
        TLOG(Error, "Init", "avformat_alloc_output_context2 failed: " << r);
        return r < 0 ? r : -1;
    }
    audio.muxer = format_context_;
    audio.reader = &audio_;
    if ((r = InitAudio(audio, 2)) != 0) {
        TLOG(Error, "Init", "init audio failed: " << r);
        return r;
    }
    if ((r = audio_.OpenAudioFilewithOffset(i)) != 0) {
        TLOG(Error, "Init", "open audio tmp file failed: " << r);
        return -1;
    }
    if (pass == Pass::Mp4 && (r = InitVideo(i)) != 0) {
        TLOG(Error, "Init", "init video failed: " << r);
        // Pictures that cannot be read take nothing of the sound with them; a track already
        // in the container can only fail it.
        if (video_stream_ || !soundOnly) return r;
        DeinitVideo(i);
        *soundOnly = true;
    }
    // Opened late, so that a failure in the steps above leaves no file behind.
    if ((r = OpenOutput(format_context_, path)) != 0) return r;
    if ((r = avformat_write_header(format_context_, nullptr)) < 0) {
        TLOG(Error, "Init", "avformat_write_header failed: " << r);
        return r;
    }
    return 0;
}

// Writes the segment's MP3 on the sound thread, possibly while pictures are still being encoded.
// It therefore works on its own container and on mp3_audio_, and leaves format_context_ and audio_
// alone.
int Transcoder::Mp3Pass(int i, AVPacket* packet)
{
    const std::string path = SegmentOutput(i, ".mp3");
    if (path.empty()) {
        TLOG(Error, "Init", "record name refused: it would leave the output folder");
        return -1;
    }
    AudioOutputStream out;
    // Each step of the chain below runs only if those before it succeeded, and all roads meet at
    // the shared release after it.
    int result = 0;
    bool whole = false;
    int r = avformat_alloc_output_context2(&out.muxer, nullptr, nullptr, path.c_str());
    if (r < 0 || !out.muxer) {
        TLOG(Error, "Init", "avformat_alloc_output_context2 failed: " << r);
        result = r < 0 ? r : -1;
    } else if ((out.reader = &mp3_audio_, r = InitAudio(out, 2)) != 0) {
        TLOG(Error, "Init", "init audio failed: " << r);
        result = r;
    } else if (mp3_audio_.OpenAudioFilewithOffset(i) != 0) {
        TLOG(Error, "Init", "open audio tmp file failed");
        result = -1;
    } else if ((r = OpenOutput(out.muxer, path)) != 0) {
        result = r;
    } else if ((r = avformat_write_header(out.muxer, nullptr)) < 0) {
        TLOG(Error, "Init", "avformat_write_header failed: " << r);
        result = r;
    } else {
        if (TranscodeAudio(out, packet) < 0) {
            TLOG(Error, "Transcode", "transcode mp3 audio failed");
            result = -1;
        }
        if ((r = av_write_trailer(out.muxer)) < 0) {
            TLOG(Error, "Transcode", "av_write_trailer failed: " << r);
            result = r;
        }
        // As with the MP4, the trailer alone decides whether the file takes its name; a failed
        // encode is still returned as an error.
        whole = r >= 0;
    }
    FreeAudio(out);
    mp3_audio_.Close();
    if (out.muxer) {
        // Must come before the context is freed: avformat_free_context does not close the output,
        // and its handle would be lost.
        if (CloseOutput(out.muxer, path, whole) != 0) result = -1;
        avformat_free_context(out.muxer);
    }
    return result;
}

// Also called after a failed Init, when the container or its file may not exist; it releases what
// there is and leaves the members ready for the next segment.
int Transcoder::ClosePass(int i, bool whole)
{
    audio_.Close();
    DeinitVideo(i);
    int r = 0;
    if (format_context_) {
        r = CloseOutput(format_context_, SegmentOutput(i, ".mp4"), whole);
        avformat_free_context(format_context_);
        format_context_ = nullptr;
    }
    // The stream was freed with its container. Init tests this pointer to tell whether a track was
    // already added, so a stale value would mislead the next segment.
    video_stream_ = nullptr;
    return r;
}

void Transcoder::RemoveMediaFiles()
{
    // Only what this run wrote: conversions of earlier runs stay.
    for (const std::string& path : created_outputs_) {
        // Names are read in only by ReadAudioRecordInfoSum, on the audio-only road; when there are
        // some, the MP3 files are left in place.
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0 && !audio_names_.empty()) continue;
        // Normally gone already through the rename, so a failure to remove it is not reported.
        std::remove(PartName(path).c_str());
        if (std::remove(path.c_str()) != 0) TLOG(Error, "RemoveMediaFiles", "failed to remove file: " << path);
    }
    created_outputs_.clear();
}

}  // namespace zuv::recorder
