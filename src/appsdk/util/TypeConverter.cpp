#include "TypeConverter.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

QDateTime TypeConverter::String2Datetime(QString text)
{
    if (text.contains(QLatin1Char('.'))) {
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

unsigned long long TypeConverter::StringToUInt64(std::string text)
{
    bool ok = false;
    const unsigned long long v = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toULongLong(&ok, 10);
    return ok ? v : 0;
}

std::string TypeConverter::ULongLongToString(unsigned long long value) { return std::to_string(value); }

QString TypeConverter::NumberToText(double value)
{
    // Below 2^53 every whole number is exact in a double.
    if (std::floor(value) == value && std::fabs(value) < 9007199254740992.0)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::string TypeConverter::SecondsToTime(unsigned long long seconds)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02llu:%02llu:%02llu", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return buffer;
}
