#include "icore/BrushLog.h"

#include <atomic>

namespace Brush2 {
namespace {
std::atomic<AbsLogOut*> s_sink{nullptr};

void forward(int level, const char* tag, const char* fmt, va_list args) {
    if (AbsLogOut* sink = s_sink.load(std::memory_order_acquire)) sink->print(level, tag, fmt, args);
}
}  // namespace

#define BRUSH_LOG_AT(level)                                        \
    if (!s_sink.load(std::memory_order_acquire)) return;           \
    va_list args;                                                  \
    va_start(args, fmt);                                           \
    forward(level, tag, fmt, args);                                \
    va_end(args)

void BrushLog::d(const char* tag, const char* fmt, ...) { BRUSH_LOG_AT(0); }
void BrushLog::w(const char* tag, const char* fmt, ...) { BRUSH_LOG_AT(1); }
void BrushLog::e(const char* tag, const char* fmt, ...) { BRUSH_LOG_AT(2); }

#undef BRUSH_LOG_AT

void BrushLog::print(int level, const char* tag, const char* fmt, va_list args) {
    forward(level, tag, fmt, args);
}

void BrushLog::setLogOut(AbsLogOut* sink) { s_sink.store(sink, std::memory_order_release); }

AbsLogOut* BrushLog::getLogOut() { return s_sink.load(std::memory_order_acquire); }

void BrushLog::setLogLevel(int level) {
    if (AbsLogOut* sink = s_sink.load(std::memory_order_acquire)) sink->setLogLevel(level);
}

}  // namespace Brush2
