#pragma once

// Text and time conversions used by the native windows and the meeting title bar.

#include <QDateTime>
#include <QString>

#include <string>

class TypeConverter
{
public:
    static QDateTime String2Datetime(QString text);
    static unsigned long long StringToUInt64(std::string text);
    static std::string ULongLongToString(unsigned long long value);
    // "HH:MM:SS", at least two digits each; hours grow as needed.
    static std::string SecondsToTime(unsigned long long seconds);
};
