/*
 * Puts itself in as the log output on construction and gives the earlier one back on destruction,
 * so captures that overlap must end in reverse order.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "icore/BrushLog.h"

namespace test {

// Collects the whiteboard's log lines while it lives.
class LogCapture : public Brush2::AbsLogOut {
public:
    LogCapture() : m_previous(Brush2::BrushLog::getLogOut()) { Brush2::BrushLog::setLogOut(this); }
    ~LogCapture() override { Brush2::BrushLog::setLogOut(m_previous); }
    void print(int, const char*, const char* fmt, va_list args) override
    {
        // A longer line is cut to 511 characters, so a search for text beyond that finds nothing.
        char line[512];
        vsnprintf(line, sizeof line, fmt, args);
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    }
    void setLogLevel(int) override {}
    // Takes no lock itself, since count locks the mutex, which is not recursive.
    bool has(const std::string& part) { return count(part) > 0; }
    int count(const std::string& part)
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const std::string& l : m_lines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    Brush2::AbsLogOut* m_previous;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace test
