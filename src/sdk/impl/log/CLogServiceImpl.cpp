/*
 * Hands the SDK's log lines, error reports and upload commands to the application through
 * MeetingWorkflowPort. Wide text is turned into UTF-8 and then takes the same path as narrow text,
 * ending in the port's outputLog.
 */
#include "CLogServiceImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <ZuvUtil.h>

CLogServiceImpl& CLogServiceImpl::getInstance()
{
    // Created on the first call; the language makes this initialisation thread-safe.
    static CLogServiceImpl instance;
    return instance;
}

void CLogServiceImpl::printfLog(ZUVSDK::LOG_LEVEL level, const wchar_t* text)
{
    std::string line = util::unicode_to_utf8(text);
    printfLog(level, line.c_str());
}

void CLogServiceImpl::printfLog(ZUVSDK::LOG_LEVEL, const wchar_t*, ...) {}

void CLogServiceImpl::printfLog(ZUVSDK::LOG_LEVEL, const char* text)
{
    // Every SDK line is written at the info level, whatever the caller asked for.
    MeetingWorkflowPort::instance()->outputLog(ZUVSDK::LOG_LEVEL_INFO, text ? text : "");
}

bool CLogServiceImpl::isLogEnabled() const { return m_enabled; }

bool CLogServiceImpl::postErrorLog(const char* code, const char* message, const char* extra)
{
    // Null arguments become empty strings, because the port takes std::string.
    return MeetingWorkflowPort::instance()->postErrorLog(code ? code : "", message ? message : "", extra ? extra : "");
}

void CLogServiceImpl::uploadLog(const char* command)
{
    if (command && *command)
        MeetingWorkflowPort::instance()->startTrailpost(command);
}

void CLogServiceImpl::enableLog(bool enable) { m_enabled = enable; }
