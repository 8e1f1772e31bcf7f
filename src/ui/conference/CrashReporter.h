#pragma once

#include <QString>

// Writes a report with a backtrace into the crash folder when the process dies of a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, which a Qt fatal error raises, and SIGTRAP, which
// GLib's raise), even with every other file descriptor in use, then lets the signal end the
// process as before. The report is named "<executable>-<seconds since the epoch>-<pid>.crash"
// and only the user can read it.
namespace CrashReporter {

bool install(const QString& folder, const QString& executableName);

}  // namespace CrashReporter
