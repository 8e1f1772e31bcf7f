#pragma once

// The SDK layer's printf-style log call and the user-id conversions. Callable on any thread.

#include <functional>
#include <string>

// Receives every DbgPrint line with its level (3 = info). The SDK log service installs itself
// here at start-up; with no sink installed lines are dropped.
using DbgPrintSink = std::function<void(int level, const std::string& text)>;
void setDbgPrintSink(DbgPrintSink sink);

void DbgPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DbgPrint(std::string text);

// "1234567-x" -> "1234567": the text before the first "-".
std::wstring getMeetingUidFromRtcUid(std::wstring id);
std::string getMeetingUidFromRtcUid(std::string id);
// "SCREEN_CAST_1234567-x" -> "1234567-x"; other ids unchanged.
std::wstring getRtcUidFromUidString(std::wstring id);
