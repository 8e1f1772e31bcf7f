#pragma once

#include <atomic>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>

#include "icore/BrushLog.h"
#include "sdk/SketchExport.h"

// Receives the library's log lines, on any thread, concurrently. args is used once.
class SKETCH_EXPORT BrushV2LogDelegate {
public:
    virtual ~BrushV2LogDelegate() = default;
    virtual void print(int level, const char* tag, const char* fmt, va_list args) = 0;
};

// Writes each line to syslog as "BrushView <level> <tag> -> <message>".
class SKETCH_EXPORT BrushV2LogDefaultDelegate : public BrushV2LogDelegate {
public:
    void print(int level, const char* tag, const char* fmt, va_list args) override;
    static const char* leaveToStr(int level);
    static std::string formatLine(int level, const char* tag, const char* fmt, va_list args);
};

// The core's sink: drops lines below the minimum level, hands the rest to the current delegate.
class BrushV2IOSLogger : public Brush2::AbsLogOut {
public:
    void print(int level, const char* tag, const char* fmt, va_list args) override;
    void setLogLevel(int level) override { m_minLevel.store(level); }

private:
    std::atomic<int> m_minLevel{0};
};

// Installs the sink on first use and holds the host's log delegate (by default the built-in one).
class SKETCH_EXPORT BrushV2Log {
public:
    static BrushV2Log* shareInstance();

    void setLevel(int level);
    int level() const { return m_level.load(); }
    void setDelegate(std::shared_ptr<BrushV2LogDelegate> delegate);
    std::shared_ptr<BrushV2LogDelegate> delegate() const;
    void setDefalutDelegate(std::shared_ptr<BrushV2LogDelegate> delegate);
    std::shared_ptr<BrushV2LogDelegate> defalutDelegate() const;

private:
    BrushV2Log();

    std::atomic<int> m_level{0};
    mutable std::mutex m_mutex;
    std::shared_ptr<BrushV2LogDelegate> m_delegate;
    std::shared_ptr<BrushV2LogDelegate> m_default;
};
