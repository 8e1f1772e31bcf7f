/*
 * Holds one process-wide list of name and value pairs behind a mutex, and separately parses
 * parameter text into typed parameters. Installing replaces the whole list, and lookups return
 * copies, so callers keep no reference into it. The parameter parser does not touch the list; a
 * caller passes it the text.
 */
#include "FieldTrial.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

namespace zuv::rtc::field_trial {
namespace {
std::mutex& TrialMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<std::pair<std::string, std::string>>& Trials()
{
    static std::vector<std::pair<std::string, std::string>> trials;
    return trials;
}
}  // namespace

bool InitFieldTrialsFromString(std::string_view trials)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    // "A/x/B/y/" splits into A, x, B, y; empty text yields no tokens and installs an empty list.
    while (start < trials.size()) {
        const size_t slash = trials.find('/', start);
        if (slash == std::string_view::npos) return false;  // a value must end with '/'
        tokens.emplace_back(trials.substr(start, slash - start));
        start = slash + 1;
    }
    if (tokens.size() % 2 != 0) return false;
    std::vector<std::pair<std::string, std::string>> parsed;
    for (size_t i = 0; i < tokens.size(); i += 2) {
        if (tokens[i].empty()) return false;
        parsed.emplace_back(tokens[i], tokens[i + 1]);
    }
    // Parsing is finished before the lock is taken, so a rejected text leaves the earlier trials
    // in place and readers never see a partial list.
    std::lock_guard lock(TrialMutex());
    Trials() = std::move(parsed);
    return true;
}

std::string FindFullName(std::string_view name)
{
    std::lock_guard lock(TrialMutex());
    // With duplicate names the first pair wins.
    for (const auto& [trial, value] : Trials()) {
        if (trial == name) return value;
    }
    return {};
}

bool IsEnabled(std::string_view name)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "Enabled-2" passes.
    return FindFullName(name).rfind("Enabled", 0) == 0;
}

}  // namespace zuv::rtc::field_trial

namespace zuv::rtc {
bool ParseFieldTrialValue(std::string_view text, double* value)
{
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be consumed, so "1.5x" fails; from_chars also accepts "inf" and "nan",
    // which the finite check rejects.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool ParseFieldTrialValue(std::string_view text, int* value)
{
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    *value = parsed;
    return true;
}

void ParseFieldTrial(std::vector<FieldTrialParameterBase*> parameters, std::string_view text)
{
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view pair = text.substr(start, comma - start);
        const size_t colon = pair.find(':');
        const std::string_view key =
            colon == std::string_view::npos ? std::string_view() : pair.substr(0, colon);
        // A pair without a colon is a bare value for the parameter whose key is empty.
        const std::string_view value = colon == std::string_view::npos ? pair : pair.substr(colon + 1);
        for (FieldTrialParameterBase* parameter : parameters) {
            if (parameter->key() == key) parameter->Parse(value);
        }
        start = comma + 1;
        if (comma == text.size()) break;
    }
}

}  // namespace zuv::rtc
