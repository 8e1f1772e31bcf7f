// A shared library that is no Qt plug-in.
extern "C" __attribute__((visibility("default"))) int notAPluginTool() { return 1; }
