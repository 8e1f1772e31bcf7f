#pragma once

#include <optional>
#include <string>

#include "sdk/SketchExport.h"

// What the host starts the library with.
class SKETCH_EXPORT SdkConfig {
public:
    // The resource root (cursor files, textures, shape library). Absent: the home folder is used;
    // an empty string is kept as it is.
    std::optional<std::string> rootResDir;
};
