/*
 * Returns the version as a string literal; callers must not free it.
 */
#include "sdk/SketchSdkVersion.h"

extern "C" const char* SketchSdkVersion() { return "1.0.0"; }
