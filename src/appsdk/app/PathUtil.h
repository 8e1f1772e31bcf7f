#pragma once

#include <QString>

// The framework's file locations.
class PathUtil
{
public:
    // <application folder>/../Resources/<name>
    static QString getInitFilePathForName(const QString& name);
    static QString getLogFolder();
    static QString getCrashFolder();
};
