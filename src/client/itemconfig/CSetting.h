#pragma once

#include <QString>

// The user data folder of the item configuration cache.
class CSetting
{
public:
    // <parent of the application data location>/<executable name>/DB/, created once per process.
    static QString GetDBPath();
};
