#pragma once

// Text, number and time conversions used by the native windows, the meeting title bar and the page bridges.

#include <QDateTime>
#include <QString>

#include <string>

class TypeConverter
{
public:
    static QDateTime String2Datetime(QString text);
    static unsigned long long StringToUInt64(std::string text);
    static std::string ULongLongToString(unsigned long long value);
    // A page's number as the page wrote it: whole numbers in plain decimal, fractions in their
    // shortest form (0.1, not the 17 digits of its binary value).
    static QString NumberToText(double value);
    // "HH:MM:SS", at least two digits each; hours grow as needed.
    static std::string SecondsToTime(unsigned long long seconds);
};
