#pragma once

#include <zuvsdk/IAccountInfo.h>

#include <cstdint>
#include <string>

namespace ZUVSDK {

// The signed-in account. Owned by the meeting workflow, which guards it with its record lock; the
// getters hand out pointers into the record, valid until the field changes.
class ZUVUser : public IAccountInfo {
public:
    bool loggedIn = false;
    std::wstring userId;
    std::wstring uid;
    std::string uidUtf8;
    std::string participantId;
    std::wstring nickName;
    std::string avatarUrl;
    std::string reservedText1;
    std::string reservedText2;
    std::string accountId;
    std::string accountType;
    int reservedNumber = 1;
    int authEnvironment = 0;
    std::wstring meetingToken;
    std::wstring meetingTokenJson;
    uint64_t tokenExpireTime = 0;
    uint64_t beginTime = 0;
    uint64_t serverTime = 0;
    uint64_t serverTick = 0;
    std::wstring roleTag;
    std::string tenantId;
    std::string countryCode;
    std::string mobile;
    std::string number;
    int gender = 0;
    std::string broadcastNum = "0";
    std::wstring signature;
    std::string broadcastId = "0";
    int broadcastType = 0;
    std::string broadcastBannerId;
    std::string broadcastBannerUrl;
    uint64_t channelJoinValue = 0;

    // Takes over what the user server's profile answer holds; the login's token and clock pair
    // stay, since they may have been renewed while the profile was on its way.
    void takeProfileOf(const ZUVUser& p)
    {
        uid = p.uid;
        avatarUrl = p.avatarUrl;
        userId = p.userId;
        nickName = p.nickName;
        accountId = p.accountId;
        accountType = p.accountType;
        tenantId = p.tenantId;
        countryCode = p.countryCode;
        mobile = p.mobile;
        number = p.number;
        gender = p.gender;
        broadcastNum = p.broadcastNum;
        signature = p.signature;
        broadcastId = p.broadcastId;
        broadcastType = p.broadcastType;
        broadcastBannerId = p.broadcastBannerId;
        broadcastBannerUrl = p.broadcastBannerUrl;
    }

    const wchar_t* getUid() override { return uid.c_str(); }
    const wchar_t* getNickName() override { return nickName.c_str(); }
    int getReservedNumber() override { return reservedNumber; }
    const wchar_t* getUserId() override { return userId.c_str(); }
    int getAuthEnvironment() override { return authEnvironment; }
    const wchar_t* getMeetingToken() override { return meetingToken.c_str(); }
    const wchar_t* getMeetingTokenJson() override { return meetingTokenJson.c_str(); }
    uint64_t getTokenExpireTime() override { return tokenExpireTime; }
    uint64_t getBeginTime() override { return beginTime; }
    uint64_t getServerTick() override { return serverTick; }
    uint64_t getServerTime() override { return serverTime; }
    uint64_t getLoginTick() override { return serverTick; }
    std::string getUidUtf8() override { return uidUtf8; }
    void setUidUtf8(const std::string& value) override { uidUtf8 = value; }
    uint64_t getChannelJoinValue() override { return channelJoinValue; }
};

}  // namespace ZUVSDK
