#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zuv::recorder {

// Closes a recorder temporary file and clears its handle.
void CloseFile(FILE** handle);

// Wall-clock milliseconds since 1970-01-01 UTC.
std::int64_t WallClockMs();
// The size of an open file (its position kept), -1 when it has none.
std::int64_t FileBytes(FILE* file);

// Checked output: false on a short write, a format error or a failed flush (ENOSPC, EFBIG).
bool WriteAll(FILE* file, const void* data, std::size_t size);
bool PrintChecked(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool FlushChecked(FILE* file);

// The value cut to at most maxBytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& value, std::size_t maxBytes);
// A value that must stay on one record line: line breaks become spaces, then cut.
std::string OneLine(const std::string& value, std::size_t maxBytes);
// A value that must be one word: white space becomes '_', then cut; empty stays empty.
std::string OneWord(const std::string& value, std::size_t maxBytes);

// Line-oriented reading of the text records. Each call reads the next non-empty line;
// when it does not carry the expected label the file is put back where it was, so a
// caller never retries at one position and never loses a line.
enum class LineRead { Ok, End, Mismatch };
LineRead ReadLabeledLine(FILE* file, const char* label, std::string& rest);
bool ReadLabeledInt64(FILE* file, const char* label, std::int64_t& value, LineRead* how = nullptr);
bool ReadLabeledUint64(FILE* file, const char* label, std::uint64_t& value, LineRead* how = nullptr);
bool ReadLabeledInt32(FILE* file, const char* label, std::int32_t& value, LineRead* how = nullptr);
bool ReadLabeledDouble(FILE* file, const char* label, double& value, LineRead* how = nullptr);
// `value` with six decimals and a point, as "%lf" writes it under the C locale (the program runs
// under the user's, which may write a comma).
std::string FixedDecimal(double value);
// True when only blank lines remain.
bool AtEnd(FILE* file);

// A file name component that keeps a joined path inside its folder: no '/', '\\', not "."
// or "..", no control characters, not empty.
bool IsSafeFileComponent(const std::string& name);

}  // namespace zuv::recorder
