#pragma once

#include <cstdint>
#include <string>

namespace ZUVSDK {

// The signed-in account. Wide texts point into the record and stay valid until the field changes.
class IAccountInfo {
public:
    virtual ~IAccountInfo() = default;
    virtual const wchar_t* getUid() = 0;
    virtual const wchar_t* getNickName() = 0;
    virtual int getReservedNumber() = 0;
    virtual const wchar_t* getUserId() = 0;
    virtual int getAuthEnvironment() = 0;
    virtual const wchar_t* getMeetingToken() = 0;
    virtual const wchar_t* getMeetingTokenJson() = 0;
    virtual uint64_t getTokenExpireTime() = 0;
    virtual uint64_t getBeginTime() = 0;
    virtual uint64_t getServerTick() = 0;
    virtual uint64_t getServerTime() = 0;
    virtual uint64_t getLoginTick() = 0;
    virtual std::string getUidUtf8() = 0;
    virtual void setUidUtf8(const std::string& uid) = 0;
    virtual uint64_t getChannelJoinValue() = 0;
};

}  // namespace ZUVSDK
