#pragma once

#include <cstdint>
#include <string>

// The user-centre token; accessToken and macKey sign requests and are never logged.
struct UCTokenInfo {
    std::string userId;
    std::string accessToken;
    std::string expiresAt;
    std::string refreshToken;
    std::string macKey;
    std::string macAlgorithm;
    uint64_t serverTime = 0;  // ms since the epoch, at the moment the token was obtained
    uint64_t beginTime = 0;   // local clock at the same moment
};
