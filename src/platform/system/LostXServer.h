#pragma once

#include <functional>

namespace zuv::platform {

// Qt's X11 plugin ends the program with exit() right after its warning that the connection
// broke, from wherever the event loop is, while the program's threads still run: the exit
// handlers and statics torn down under them crash it. Installed once after the application
// object, this runs writeOut (the log, the settings) on that warning and ends the program with
// code 1 without that teardown. Other messages go on to the handler installed before.
void endCleanlyOnLostXServer(std::function<void()> writeOut);

}  // namespace zuv::platform
