#pragma once

#include <QString>
#include <string>

// Text conversions between the SDK's wide and UTF-8 texts and QString; a null text is empty.
inline QString fromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
inline QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}
inline std::wstring toWide(const QString& text)
{
    return text.toStdWString();
}
inline std::wstring wideOrEmpty(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}
