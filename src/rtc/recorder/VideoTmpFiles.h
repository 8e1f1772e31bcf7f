#pragma once

#include "RecorderTypes.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

// The recorder's video-side temporary files: frame streams with their info files, layout,
// pause and summary files and the participant list. Plain functions over FILE handles;
// 0 success, -1 failure (a log line says why).
namespace zuv::recorder {

int OpenTmpFiles(FILE** info_out, FILE** stream_out, const std::string& stream_path, const std::string& info_path,
                 bool write);
int OpenSegmentTmpFiles(FILE** info_out, FILE** stream_out, const std::string& folder, int segment, bool write);
int OpenStreamTmpFiles(FILE** info_out, FILE** stream_out, const std::string& folder, int segment, int index,
                       bool write);

// Bytes first (flushed), then the record (flushed): a record never names missing bytes.
int WriteRecordedFrame(FILE* info_file, FILE* stream_file, const VideoRecordFrame& frame);
int ReadRecordedFrame(FILE* info_file, FILE* stream_file, VideoRecordFrame* frame);
// Walks the records up to the first broken one: text that is no record, bytes the stream file
// (of stream_bytes, when not -1) does not hold, or a time that does not follow the previous one.
// Returns the number of whole records before it (0 for an empty file), -1 without a file; the
// largest picture among them (by area) when asked.
int ReadRecordedInfo(FILE* info_file, std::int64_t* max_index_out, std::int64_t* max_timestamp_out,
                     std::int64_t stream_bytes = -1, std::uint32_t* max_width_out = nullptr,
                     std::uint32_t* max_height_out = nullptr);
// A record's time must follow the previous record's and lie within the segment (a little
// after its stop, where the last frames were queued): elsewhere the file is damaged.
bool RecordFollows(std::int64_t timestamp, std::int64_t previous, std::int64_t segment_start,
                   std::int64_t segment_stop);
void FullCopy(VideoRecordFrame& dst, const VideoRecordFrame& src);
void CopyFrameInfo(VideoRecordFrame& dst, const VideoRecordFrame& src);
void ClearRecordFrame(VideoRecordFrame& frame);

int OpenLayoutFile(FILE** out, const std::string& folder, int segment, bool write);
int WriteLayoutInfo(FILE* file, const RecordLayout& layout);
// 0 a record, 1 no further record, -1 a bad record (consumed).
int ReadLayoutInfo(FILE* file, RecordLayout* layout);

int OpenPauseFile(FILE** out, const std::string& folder, bool write);
int WritePauseStartInfo(FILE* file, std::int64_t time_start, bool single, int encode_device);
int WritePauseInfo(FILE* file, std::int64_t time, bool is_start);
int WritePauseStoptInfo(FILE* file, const VideoSummary& summary);
int ReadPauseInfo(FILE* file, std::vector<VideoSummary>& summaries_out);

int OpenSummaryFile(FILE** out, const std::string& folder, bool write);
int WriteSummary(FILE* file, const VideoSummary& summary);
int ReadSummaries(FILE* file, std::vector<VideoSummary>& summaries_out);

// The segments whose recordings the user deleted while others of the folder stay: "deleted", a
// segment number a line (written by the recordings list). None without the file; a line that is
// no number is passed over.
std::set<int> ReadDeletedSegments(const std::string& folder);

int OpenAudioRecordInfoFile(FILE** out, const std::string& folder);
int ReadAudioRecordInfo(FILE* file, std::vector<std::string>& uids_out);

std::string SegmentStreamName(int segment);
std::string SegmentInfoName(int segment);
std::string StreamStreamName(int segment, int index);
std::string StreamInfoName(int segment, int index);
std::string LayoutName(int segment);

}  // namespace zuv::recorder
