/*
 * Forwards calls to the Recorder singleton and to Transcoder's static entry points, handing their
 * results back unchanged. The only state kept here is a table from video track id to stream id:
 * NameVideoTracks replaces it whole and VideoTrackName looks one entry up, both under one mutex,
 * so a lookup sees the old table or the new one, never a mix.
 */
#include "RecorderApi.h"

#include "Recorder.h"
#include "Transcoder.h"

#include <mutex>

namespace zuv::recorder::RecorderApi {

int Reset() { return Recorder::GetInstance()->Reset(); }
int Start(bool single, const std::string& main_stream_id, const std::string& tmp_file_path,
          const std::string& layout_info)
{
    return Recorder::GetInstance()->Start(single, main_stream_id, tmp_file_path, layout_info);
}
int Switch(const std::string& id) { return Recorder::GetInstance()->Switch(id); }
int Stop() { return Recorder::GetInstance()->Stop(); }
int Pause() { return Recorder::GetInstance()->Pause(); }
int Resume() { return Recorder::GetInstance()->Resume(); }
int UpdateLayout(const std::string& layout_info) { return Recorder::GetInstance()->UpdateLayout(layout_info); }
void SetLocalMicrophoneMuted(bool muted) { Recorder::GetInstance()->SetLocalMicrophoneMuted(muted); }
bool IsRecording() { return Recorder::GetInstance()->IsRecording(); }
void SetStatusCallback(std::function<void(int)> callback)
{
    Recorder::GetInstance()->SetStatusCallback(std::move(callback));
}

namespace {
// names() takes no lock itself, so a caller must hold this mutex for as long as it uses the map.
std::mutex g_namesMutex;
std::map<std::string, std::string>& names()
{
    static std::map<std::string, std::string> map;
    return map;
}
}  // namespace

void NameVideoTracks(std::map<std::string, std::string> stream_id_of_track)
{
    std::lock_guard lock(g_namesMutex);
    names() = std::move(stream_id_of_track);
}

std::string VideoTrackName(const std::string& track_id)
{
    std::lock_guard lock(g_namesMutex);
    auto it = names().find(track_id);
    // Returns a copy: a reference into the map would dangle once the lock is released and another
    // call replaces the table.
    return it == names().end() ? std::string() : it->second;
}

int Transcode(const std::string& tmp_path, const std::string& output_path, const std::string& record_name,
              TranscodeCallback callback)
{
    return Transcoder::TranscodeEntry(tmp_path, output_path, record_name, std::move(callback));
}

int QuitTranscode(TranscodeCallback callback) { return Transcoder::QuitEntry(std::move(callback)); }

}  // namespace zuv::recorder::RecorderApi
