#pragma once

#include <functional>
#include <string>

// The transcoder's file log: one folder per launch under the log root, fed by every RTC
// log line of info severity or more (the program's own lines included).
class MacTranscodeHelper {
public:
    static MacTranscodeHelper* getInstance();
    // Empty folder: the per-user application data folder with "ZUVMeeting".
    void initLog(const std::string& folder);
    void logInfo(const std::string& text);
    // Writes out what is queued for the file so far and then lastLine (for an end without the
    // exit's teardown).
    void writeOutLog(const std::string& lastLine);
    // The folder this launch logs into (empty before initLog).
    std::string logFolder() const { return m_folder; }

private:
    std::string m_folder;
    std::function<void(const std::string&)> m_writeOut;
};

// printf-style line into the log; never cut.
void PrintLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
