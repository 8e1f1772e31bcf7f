#pragma once

#include <cstdint>

namespace ZUVSDK {

// Input of initSDK, passed unchanged to the meeting service's initialize.
struct tagInitParam {
    void* hInstance = nullptr;                 // non-null: the UI loads its resources
    const wchar_t* strIconPath = nullptr;
    const wchar_t* strAppName = nullptr;       // empty: "ZUVMeeting"
    const wchar_t* strEnvironment = nullptr;   // "release" or "pre"
    const wchar_t* strMeetingServer = nullptr;
    void* reserved1[2] = {nullptr, nullptr};
    uint8_t reserved2 = 1;
    uint8_t reserved3 = 1;
    uint8_t enableCustomizedUI = 0;            // 0: the meeting service creates the meeting UI controller
    uint8_t secondUIFlag = 0;
    const wchar_t* strLogFolder = nullptr;
    int32_t reserved4 = 5;
    int32_t reserved5 = 2;
    int32_t language = 1;                      // SDK_LANGUAGE_ID: 1 English, 2 Chinese
    const wchar_t* reserved6 = nullptr;
};
using InitParam = tagInitParam;

}  // namespace ZUVSDK
