#pragma once

#include <string>

namespace zuv::webrtc::metrics {

// Process-wide enumeration histograms: counts per value of a named event, as the codecs
// report their first initialisation and first error.
void addEnumeration(const std::string& name, int value, int boundary);
int enumerationCount(const std::string& name, int value);
void resetForTest();

}  // namespace zuv::webrtc::metrics
