#pragma once

// Applies the process's field trials to an echo canceller configuration: a pure function of its
// input and the trial text. With no trials set it returns its input.

#include <string_view>

#include "EchoCanceller3Config.h"

namespace zuv::aec3 {

EchoCanceller3Config AdjustConfig(const EchoCanceller3Config& config);

// Reads the trial's bare value; stores it when it lies in [min_value, max_value] and differs.
void RetrieveFieldTrialValue(std::string_view trial_name, float min_value, float max_value,
                             float* value_to_update);
void RetrieveFieldTrialValue(std::string_view trial_name, int min_value, int max_value, int* value_to_update);

}  // namespace zuv::aec3
