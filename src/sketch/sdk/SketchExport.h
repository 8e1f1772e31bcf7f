#pragma once

// Marks what libSketchSdk exports; everything else in the library is hidden.
#if defined(SKETCH_SDK_BUILD)
#define SKETCH_EXPORT __attribute__((visibility("default")))
#else
#define SKETCH_EXPORT
#endif
