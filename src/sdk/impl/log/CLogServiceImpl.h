/*
 * Declares the process-wide log service, which keeps just an enabled flag and leaves the writing
 * to the workflow port.
 */
#pragma once

#include <zuvsdk/ILogService.h>

#include <atomic>

// The SDK layer's log service: one instance for the process, callable from every thread.
class CLogServiceImpl : public ZUVSDK::ILogService {
public:
    static CLogServiceImpl& getInstance();

    void printfLog(ZUVSDK::LOG_LEVEL level, const wchar_t* text) override;
    void printfLog(ZUVSDK::LOG_LEVEL level, const wchar_t* format, ...) override;
    void printfLog(ZUVSDK::LOG_LEVEL level, const char* text) override;
    bool isLogEnabled() const override;
    bool postErrorLog(const char* code, const char* message, const char* extra) override;
    void uploadLog(const char* command) override;
    void enableLog(bool enable) override;

    void initLog() {}
    void unInitLog() {}
    void release() {}

private:
    // Private, so getInstance() is the one way to obtain the service.
    CLogServiceImpl() = default;
    // Atomic because enableLog and isLogEnabled may run on different threads without a lock.
    std::atomic<bool> m_enabled{true};
};
