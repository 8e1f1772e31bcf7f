#pragma once

#include <string>

namespace zuv::rtc::audio {

// The process-wide switch of the audio-processing data dump: where dumping components write
// their files, and whether they write at all (off at start).
class ApmDataDumper {
public:
    static constexpr std::size_t kMaxDirectory = 1024;
    // Refuses (false, with a log line) a directory of kMaxDirectory characters or more.
    static bool SetOutputDirectory(const std::string& dir);
    static std::string OutputDirectory();
    static void SetActivated(bool activated);
    static bool IsActivated();
};

}  // namespace zuv::rtc::audio
