#pragma once

// Writes one application log line:
//   [yyyy-MM-dd-HH-mm-ss:SSS][<thread id>](<file>:<line>): <function>: <message>
// The message of the application log already starts with "[<thread number>]".

#include <spdlog/formatter.h>

#include <string>

class LineNumberLogFormatter : public spdlog::formatter
{
public:
    LineNumberLogFormatter(std::string fileName, unsigned long line, std::string function);

    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;

    // The line for a record, without the final line feed.
    static std::string formatLine(std::chrono::system_clock::time_point time, size_t threadId,
                                  const std::string& fileName, unsigned long line, const std::string& function,
                                  const std::string& message);

private:
    std::string fileName;
    unsigned long line;
    std::string function;
};
