/*
 * Holds the small file and text helpers behind the recorder's temporary files: checked writing,
 * cleaning of values before they go into a text record, and reading those records back line by
 * line. The number readers share ReadNumber, which builds on ReadLabeledLine and rewinds the file
 * when a line does not fit, so a caller can try another label at the same place. A missing FILE is
 * reported as failure, size -1 or end of file rather than being used.
 */
#include "RecorderUtils.h"

#include "platform/webrtc/WebRtcLog.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace zuv::recorder {

void CloseFile(FILE** handle)
{
    if (!handle) {
        ZUV_RTC_LOG(Error, "CloseFile: p_fp is null");
        return;
    }
    if (*handle) {
        std::fclose(*handle);
        *handle = nullptr;
    }
}

std::int64_t FileBytes(FILE* file)
{
    if (!file) return -1;
    // The position is remembered first because finding the size means seeking to the end; a stream
    // that cannot seek gives -1.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size;
}

std::int64_t WallClockMs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000;
}

bool WriteAll(FILE* file, const void* data, std::size_t size)
{
    if (!file) return false;
    if (size == 0) return true;
    // The error flag of a FILE is sticky: once a write has failed, later checked calls on the same
    // file also return false until it is cleared.
    return std::fwrite(data, 1, size, file) == size && !std::ferror(file);
}

bool PrintChecked(FILE* file, const char* format, ...)
{
    if (!file) return false;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(file, format, args);
    va_end(args);
    return n >= 0 && !std::ferror(file);
}

bool FlushChecked(FILE* file) { return file && std::fflush(file) == 0 && !std::ferror(file); }

// Looks at the first byte that would be dropped. With "aé" (61 C3 A9) and a limit of 2, byte 2 is
// a continuation byte, so the cut moves back to 1 and "a" is left rather than half a letter.
std::string CutUtf8(const std::string& value, std::size_t maxBytes)
{
    if (value.size() <= maxBytes) return value;
    std::size_t end = maxBytes;
    // Step back over continuation bytes so no sequence is split.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    return value.substr(0, end);
}

std::string OneLine(const std::string& value, std::size_t maxBytes)
{
    std::string out = value;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return CutUtf8(out, maxBytes);
}

std::string OneWord(const std::string& value, std::size_t maxBytes)
{
    // Only ASCII white space is replaced, one byte for one byte, so multi-byte UTF-8 sequences
    // pass through unharmed and the length is unchanged before the cut.
    std::string out = value;
    for (char& c : out)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = '_';
    return CutUtf8(out, maxBytes);
}

namespace {

// Reads one line of at most a few KiB; false at the end of the file.
bool ReadLine(FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') return true;
        // Bytes past 4096 are dropped but still consumed, so the next call starts at the next line
        // and not in the middle of this one.
        if (line.size() < 4096) line.push_back(static_cast<char>(c));
    }
    // A last line without a line break still counts, provided it holds at least one byte.
    return !line.empty();
}

bool IsBlank(const std::string& line)
{
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

}  // namespace

LineRead ReadLabeledLine(FILE* file, const char* label, std::string& rest)
{
    if (!file) return LineRead::End;
    // Taken before blank lines are skipped, so a mismatch rewinds over them as well.
    const long start = std::ftell(file);
    std::string line;
    do {
        if (!ReadLine(file, line)) return LineRead::End;
    } while (IsBlank(line));
    const std::size_t n = std::strlen(label);
    // This is a prefix test: a label that begins another label also matches the longer one's
    // lines. A line shorter than the label is a mismatch.
    if (line.compare(0, n, label) != 0) {
        std::fseek(file, start, SEEK_SET);
        return LineRead::Mismatch;
    }
    std::size_t pos = n;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    rest = line.substr(pos);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    return LineRead::Ok;
}

namespace {

template <typename T, typename Parse>
bool ReadNumber(FILE* file, const char* label, T& value, LineRead* how, Parse parse)
{
    // ReadLabeledLine has already moved past the line by the time its number proves bad, so the
    // start is kept here as well to rewind to.
    const long start = file ? std::ftell(file) : 0;
    std::string rest;
    const LineRead r = ReadLabeledLine(file, label, rest);
    if (how) *how = r;
    if (r != LineRead::Ok) return false;
    errno = 0;
    char* end = nullptr;
    const T parsed = parse(rest.c_str(), &end);
    // The number must fill the whole rest of the line: "12" is accepted, while "12x" stops at the
    // x and counts as a mismatch, as do an empty rest and a value out of range. The caller's value
    // is untouched in these cases.
    if (rest.empty() || errno == ERANGE || (end && *end != '\0')) {
        std::fseek(file, start, SEEK_SET);
        if (how) *how = LineRead::Mismatch;
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

bool ReadLabeledInt64(FILE* file, const char* label, std::int64_t& value, LineRead* how)
{
    return ReadNumber(file, label, value, how, [](const char* s, char** e) { return std::strtoll(s, e, 10); });
}

bool ReadLabeledUint64(FILE* file, const char* label, std::uint64_t& value, LineRead* how)
{
    // "%llu" of the writer; a value written as -1 reads back as all bits set.
    return ReadNumber(file, label, value, how, [](const char* s, char** e) { return std::strtoull(s, e, 10); });
}

bool ReadLabeledInt32(FILE* file, const char* label, std::int32_t& value, LineRead* how)
{
    // Read wide first, so that a number too large for 32 bits is refused instead of wrapped.
    std::int64_t wide = 0;
    if (!ReadLabeledInt64(file, label, wide, how)) return false;
    if (wide < INT32_MIN || wide > INT32_MAX) {
        if (how) *how = LineRead::Mismatch;
        return false;
    }
    value = static_cast<std::int32_t>(wide);
    return true;
}

bool ReadLabeledDouble(FILE* file, const char* label, double& value, LineRead* how)
{
    // A point whatever the locale; a comma too, as a writer that followed a decimal-comma
    // locale left it.
    return ReadNumber(file, label, value, how, [](const char* s, char** e) {
        // from_chars does not skip leading blanks as strtod does, so they are stepped over and
        // added back when the end is reported. "12,5" becomes "12.5", all four characters are used
        // and the value is 12.5; "1,2,3" stops at its second comma and is refused by ReadNumber.
        std::size_t skipped = 0;
        while (s[skipped] == ' ' || s[skipped] == '\t') ++skipped;
        std::string text(s + skipped);
        const std::size_t comma = text.find(',');
        if (comma != std::string::npos) text[comma] = '.';
        double parsed = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc::result_out_of_range) errno = ERANGE;
        const std::size_t used = error == std::errc::invalid_argument ? 0 : static_cast<std::size_t>(stop - text.data());
        *e = const_cast<char*>(s) + (used ? skipped + used : 0);
        return parsed;
    });
}

std::string FixedDecimal(double value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    // 0.5 gives "0.500000". A value whose digits do not fit the 64 characters is written as zero.
    return error == std::errc() ? std::string(text, end) : std::string("0.000000");
}

bool AtEnd(FILE* file)
{
    if (!file) return true;
    // Anything other than white space puts the file back here, so the test loses nothing that a
    // reader still needs.
    const long start = std::ftell(file);
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            std::fseek(file, start, SEEK_SET);
            return false;
        }
    }
    return true;
}

bool IsSafeFileComponent(const std::string& name)
{
    // Without a separator only "." and ".." name another folder; a meeting's name may well
    // hold two dots ("Sync...").
    if (name.empty() || name == "." || name == "..") return false;
    // Read as unsigned, so the bytes of UTF-8 names, 0x80 and above, do not count as control
    // characters below 0x20.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace zuv::recorder
