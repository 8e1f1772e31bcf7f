#pragma once

#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

class ILogService {
public:
    virtual void printfLog(LOG_LEVEL level, const wchar_t* text) = 0;
    virtual void printfLog(LOG_LEVEL level, const wchar_t* format, ...) = 0;
    virtual void printfLog(LOG_LEVEL level, const char* text) = 0;
    virtual bool isLogEnabled() const = 0;
    virtual bool postErrorLog(const char* code, const char* message, const char* extra) = 0;
    virtual void uploadLog(const char* command) = 0;
    virtual ~ILogService() = default;
    virtual void enableLog(bool enable) = 0;
};

}  // namespace ZUVSDK
