#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace zuv::rtc::background {

// An spdlog file sink that flushes every record and stops at a size cap with one
// "log limit reached" line, so a long meeting cannot fill the disk.
class CappedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    CappedFileSink(const std::string& path, long limit);
    ~CappedFileSink() override;
    bool isOpen() const { return m_file != nullptr; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    std::FILE* m_file = nullptr;
    long m_limit;
    bool m_limitReached = false;
};

}  // namespace zuv::rtc::background
