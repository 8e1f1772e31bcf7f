#pragma once

// The media engine's usage histograms: linear count histograms and enumerations, looked up by name
// and kept for the life of the process. Samples are clamped into the histogram's range.

#include <map>
#include <string>
#include <string_view>

namespace zuv::rtc::metrics {

// Records `sample` in the linear histogram `name` of [min, max] with `buckets` buckets.
void HistogramCountsLinear(std::string_view name, int sample, int min, int max, int buckets);
// Records `sample` in the enumeration `name` of values 0 .. boundary - 1.
void HistogramEnumeration(std::string_view name, int sample, int boundary);

// What has been recorded so far: sample value -> count, per histogram.
int NumSamples(std::string_view name);
int NumEvents(std::string_view name, int sample);
std::map<int, int> Samples(std::string_view name);
void Reset();

}  // namespace zuv::rtc::metrics
