#pragma once

#include <cstdarg>

namespace Brush2 {

// The platform's log sink; it decides what is written and formats the text itself.
class AbsLogOut {
public:
    virtual ~AbsLogOut() = default;
    virtual void print(int level, const char* tag, const char* fmt, va_list args) = 0;
    virtual void setLogLevel(int level) = 0;
};

// Static front end over one installed sink; without a sink every call does nothing.
// Levels: 0 debug (d), 1 warning (w), 2 error (e).
class BrushLog {
public:
    static void d(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void w(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void e(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void print(int level, const char* tag, const char* fmt, va_list args);
    static void setLogOut(AbsLogOut* sink);
    static AbsLogOut* getLogOut();
    static void setLogLevel(int level);
};

}  // namespace Brush2
