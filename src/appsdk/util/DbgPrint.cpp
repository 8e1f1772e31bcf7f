#include "DbgPrint.h"

#include "ZuvUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cwctype>
#include <exception>
#include <memory>
#include <mutex>

namespace {

constexpr int kInfoLevel = 3;

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const DbgPrintSink>& sinkSlot()
{
    static std::shared_ptr<const DbgPrintSink> slot;
    return slot;
}

void deliver(const std::string& text)
{
    std::shared_ptr<const DbgPrintSink> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = sinkSlot();
    }
    if (sink && *sink) {
        (*sink)(kInfoLevel, text);
    }
}

}  // namespace

void setDbgPrintSink(DbgPrintSink sink)
{
    auto next = sink ? std::make_shared<const DbgPrintSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinkSlot() = std::move(next);
}

void DbgPrint(const char* format, ...)
{
    if (!format) {
        return;
    }
    try {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length < 0) {
            va_end(args);
            return;
        }
        std::string text(static_cast<size_t>(length), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        va_end(args);
        deliver(text);
    } catch (const std::exception&) {
        // Logging never fails towards the caller.
    }
}

void DbgPrint(std::string text)
{
    try {
        deliver(text);
    } catch (const std::exception&) {
    }
}

std::wstring getMeetingUidFromRtcUid(std::wstring id)
{
    const auto parts = util::split(id, std::wstring(L"-"));
    return parts.empty() ? id : parts.front();
}

std::string getMeetingUidFromRtcUid(std::string id)
{
    const auto parts = util::split(id, std::string("-"));
    return parts.empty() ? id : parts.front();
}

std::wstring getRtcUidFromUidString(std::wstring id)
{
    static const std::wstring prefix = L"SCREEN_CAST_";
    std::wstring upper = id;
    for (wchar_t& c : upper) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    if (upper.find(prefix) != std::wstring::npos) {
        return id.substr(prefix.size());
    }
    return id;
}
