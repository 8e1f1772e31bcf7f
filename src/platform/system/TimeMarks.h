#pragma once

// For the benchmarks: with the environment variable ZUV_TIME_MARKS naming a file, each mark
// appends "<milliseconds since the epoch> <name> [detail]" to it, from any thread. Without the
// variable a mark costs one branch. The road benchmark reads these to tell where a join's time
// goes; the names are listed there.

#include <string_view>

namespace zuv::platform {

bool timeMarksOn();
void timeMark(std::string_view name, std::string_view detail = {});

// Appends "<name> <milliseconds since the epoch>" to `path` (the start-up marks' line).
void appendStageLine(const char* path, std::string_view name);

}  // namespace zuv::platform
