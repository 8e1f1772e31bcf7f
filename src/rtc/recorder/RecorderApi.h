#pragma once

#include "RecorderTypes.h"

#include <functional>
#include <map>
#include <string>

// The recorder's facade for the RTC engine and the transcoder application.
namespace zuv::recorder::RecorderApi {

int Reset();
int Start(bool single, const std::string& main_stream_id, const std::string& tmp_file_path,
          const std::string& layout_info);
int Switch(const std::string& new_main_stream_id);
int Stop();
int Pause();
int Resume();
int UpdateLayout(const std::string& layout_info);
void SetLocalMicrophoneMuted(bool muted);
bool IsRecording();
// status 1: the running recording failed and was stopped (see Recorder::SetStatusCallback).
void SetStatusCallback(std::function<void(int status)> callback);
// The names the recorder files video under: the stream id (as the main stream and the record
// layout name it) of each video track id the media layer knows. Replaces the earlier names.
void NameVideoTracks(std::map<std::string, std::string> stream_id_of_track);
// The stream id named for a track; empty when none was.
std::string VideoTrackName(const std::string& track_id);

int Transcode(const std::string& tmp_path, const std::string& output_path, const std::string& record_name,
              TranscodeCallback callback);
int QuitTranscode(TranscodeCallback callback);

}  // namespace zuv::recorder::RecorderApi
