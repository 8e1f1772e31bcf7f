// Fuzz entry for the recorder's readers: every temporary-file reader and the layout JSON
// reader take the same bytes. Built for libFuzzer with clang (-fsanitize=fuzzer); the
// ctest driver beside it runs it over mutated seeds in every build.
#include "AudioTranscoder.h"
#include "VideoCompositor.h"
#include "VideoTmpFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace zuv::recorder;

namespace {

FILE* Memory(const std::uint8_t* data, std::size_t size, std::string& keep)
{
    keep.assign(reinterpret_cast<const char*>(data), size);
    if (keep.empty()) keep.push_back('\n');
    return fmemopen(keep.data(), keep.size(), "r");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string a, b;
    if (FILE* info = Memory(data, size, a)) {
        FILE* stream = Memory(data, size, b);
        VideoRecordFrame frame;
        for (int i = 0; i < 64 && ReadRecordedFrame(info, stream, &frame) == 0; ++i) {
        }
        std::rewind(info);
        std::int64_t index = 0, ts = 0;
        ReadRecordedInfo(info, &index, &ts);
        std::fclose(stream);
        std::fclose(info);
    }
    if (FILE* f = Memory(data, size, a)) {
        for (int i = 0; i < 64; ++i) {
            RecordLayout layout;
            if (ReadLayoutInfo(f, &layout) == 1) break;
        }
        std::fclose(f);
    }
    if (FILE* f = Memory(data, size, a)) {
        std::vector<VideoSummary> summaries;
        ReadPauseInfo(f, summaries);
        std::rewind(f);
        ReadSummaries(f, summaries);
        std::rewind(f);
        std::vector<std::string> uids;
        ReadAudioRecordInfo(f, uids);
        std::fclose(f);
    }
    RecordLayout layout;
    ConvertJsonToLayout(&layout, std::string(reinterpret_cast<const char*>(data), size));

    // The audio plan over the same bytes as an info file beside a small sample file.
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zuv_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string folder = dir.string() + "/";
    std::ofstream(folder + AudioInfoName(0), std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    std::ofstream(folder + AudioStreamName(0), std::ios::binary) << std::string(4096 + size, '\1');
    AudioTranscoder reader;
    reader.Reset(folder);
    const std::int64_t start = size >= 8 ? *reinterpret_cast<const std::int64_t*>(data) : 0;
    if (reader.PrepareFrames({SegmentTimes{start, start + 5000, {{start + 1000, start + 2000}}}}) > 0 &&
        reader.OpenAudioFilewithOffset(0) == 0) {
        std::vector<std::int16_t> buf(2048);
        std::int64_t total = 0;
        for (int i = 0; i < 1000 && reader.ReadAudioFrame(buf.data(), 2, 1024, &total) == 1024; ++i) {
        }
    }
    return 0;
}
