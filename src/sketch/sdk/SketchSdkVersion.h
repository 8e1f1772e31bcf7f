#pragma once

#include "sdk/SketchExport.h"

extern "C" {
// The library's version text, so a host can tell which library it loaded.
SKETCH_EXPORT const char* SketchSdkVersion();
}
