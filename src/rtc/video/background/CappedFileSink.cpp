/*
 * Appends log records to a file until the next one would pass the limit, then writes a closing
 * line and ignores later records.
 */
#include "CappedFileSink.h"

namespace zuv::rtc::background {

CappedFileSink::CappedFileSink(const std::string& path, long limit) : m_limit(limit)
{
    m_file = std::fopen(path.c_str(), "a");
    // Moves to the end so that ftell counts what an existing file already holds towards the limit.
    if (m_file) std::fseek(m_file, 0, SEEK_END);
}

CappedFileSink::~CappedFileSink()
{
    if (m_file) std::fclose(m_file);
}

void CappedFileSink::sink_it_(const spdlog::details::log_msg& msg)
{
    if (!m_file || m_limitReached) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    if (std::ftell(m_file) + long(formatted.size()) > m_limit) {
        std::fputs("log limit reached\n", m_file);
        m_limitReached = true;
    } else {
        std::fwrite(formatted.data(), 1, formatted.size(), m_file);
    }
    std::fflush(m_file);
}

void CappedFileSink::flush_()
{
    if (m_file) std::fflush(m_file);
}

}  // namespace zuv::rtc::background
