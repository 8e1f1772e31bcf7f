#pragma once

// Server addresses and user-centre constants of the SDK layer. Each is a setting of "AppSettings.ini"
// in the Resources folder beside the program (or the file named by ZUV_APP_SETTINGS); the built-in
// defaults point at the local meeting service on its fixed ports.

#include <string>

namespace ZUVSDK::ServerSettings {

std::string meetingServer();      // "Server/MeetingServer"
std::string userServer();         // "Server/UserServer"
std::string loginServer();        // "Server/LoginServer"
std::string ucProductGateway();   // "UserCenter/ProductGateway"
std::string ucTestGateway();      // "UserCenter/TestGateway"
std::string ucSalt();             // "UserCenter/SaltBase64", Base64 of the 15 salt bytes
std::string homePage();           // "Server/HomePage", the page whose request getUCKey signs
// Hosts (host:port as in a URL) for which pages may get a user-centre authorization;
// "UserCenter/SignHosts", comma separated; by default the hosts of the two gateways.
std::string ucSignHosts();

}  // namespace ZUVSDK::ServerSettings
