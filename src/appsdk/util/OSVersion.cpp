#include "OSVersion.h"

std::string OSVersion::getOSVersion() { return "MacOS"; }

std::string OSVersion::getUserName() { return {}; }

std::string OSVersion::getSystemName() { return "WIN"; }

std::string OSVersion::getSystemNameUpWin8() { return {}; }

bool OSVersion::is64BitOS() { return true; }

// No hardware address is read here; Info::mac gives the real one.
std::string OSVersion::getMacAddress() { return "MacOS"; }
