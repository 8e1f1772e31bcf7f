// libSketchSdk is made of the core libraries linked whole; the host API that it exports with
// SKETCH_EXPORT lives beside this file.
