#pragma once

// Operating-system facts that describe the device to the servers. The texts are fixed: the
// servers know this client family by them.

#include <string>

class OSVersion
{
public:
    OSVersion() = default;
    ~OSVersion() = default;

    std::string getOSVersion();
    std::string getUserName();
    std::string getSystemName();
    std::string getSystemNameUpWin8();
    bool is64BitOS();
    std::string getMacAddress();
};
