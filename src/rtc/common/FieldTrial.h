#pragma once

// The process's field trials: one text of "Name/Value/" pairs, set once at start-up (empty by
// default), and the parser of a trial's parameter text ("key:value,key:value"; an empty key takes
// a bare value).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::rtc::field_trial {

// Installs the trial text, e.g. "WebRTC-Aec3ShortHeadroomKillSwitch/Enabled/". Malformed text
// (an odd number of '/'-separated tokens) installs nothing and returns false.
bool InitFieldTrialsFromString(std::string_view trials);
// The value text of a trial, empty when absent.
std::string FindFullName(std::string_view name);
// The trial's value begins with "Enabled".
bool IsEnabled(std::string_view name);

}  // namespace zuv::rtc::field_trial

namespace zuv::rtc {

class FieldTrialParameterBase {
public:
    virtual ~FieldTrialParameterBase() = default;
    const std::string& key() const { return key_; }
    // Takes a value text; false leaves the parameter at its current value.
    virtual bool Parse(std::optional<std::string_view> text) = 0;

protected:
    explicit FieldTrialParameterBase(std::string key) : key_(std::move(key)) {}

private:
    std::string key_;
};

// Parse one value text into *value; false (and *value unchanged) when malformed.
bool ParseFieldTrialValue(std::string_view text, double* value);
bool ParseFieldTrialValue(std::string_view text, int* value);

template <typename T>
class FieldTrialParameter final : public FieldTrialParameterBase {
public:
    FieldTrialParameter(std::string key, T default_value)
        : FieldTrialParameterBase(std::move(key)), value_(default_value)
    {
    }
    T Get() const { return value_; }
    operator T() const { return value_; }
    bool Parse(std::optional<std::string_view> text) override
    {
        return text && ParseFieldTrialValue(*text, &value_);
    }

private:
    T value_;
};

// Parses "key:value,key:value" into the given parameters; unknown keys and malformed values are
// skipped, so each parameter keeps its default.
void ParseFieldTrial(std::vector<FieldTrialParameterBase*> parameters, std::string_view text);

}  // namespace zuv::rtc
