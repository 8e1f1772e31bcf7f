#pragma once

// Exported entry points of the SDK layer. Each service is one process-wide object created on first
// request. Called on the main thread.

#include <zuvsdk/IAuthService.h>
#include <zuvsdk/ICustomizedUIMgr.h>
#include <zuvsdk/ILogService.h>
#include <zuvsdk/IMeetingService.h>
#include <zuvsdk/IPreMeetingService.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/SdkInit.h>
#include <zuvsdk/ZuvSdkDef.h>

#if defined(__GNUC__)
#define ZUVSDK_EXPORT __attribute__((visibility("default")))
#else
#define ZUVSDK_EXPORT
#endif

extern "C" {
ZUVSDK_EXPORT ZUVSDK::SDKError initSDK(const ZUVSDK::tagInitParam& param);
ZUVSDK_EXPORT ZUVSDK::SDKError unInitSDK();
ZUVSDK_EXPORT ZUVSDK::SDKError switchDomain(const wchar_t* url, bool flag);
ZUVSDK_EXPORT ZUVSDK::SDKError getAuthService(ZUVSDK::IAuthServiceExt** out);
ZUVSDK_EXPORT ZUVSDK::SDKError destroyAuthService(ZUVSDK::IAuthServiceExt* service);
ZUVSDK_EXPORT ZUVSDK::SDKError getMeetingService(ZUVSDK::IMeetingService** out);
ZUVSDK_EXPORT ZUVSDK::SDKError destroyMeetingService();
ZUVSDK_EXPORT ZUVSDK::SDKError getSettingService(ZUVSDK::ISettingService** out);
ZUVSDK_EXPORT ZUVSDK::SDKError destroySettingService();
ZUVSDK_EXPORT ZUVSDK::SDKError getPreMeetingService(ZUVSDK::IPreMeetingService** out);
ZUVSDK_EXPORT ZUVSDK::SDKError getLogService(ZUVSDK::ILogService** out);
ZUVSDK_EXPORT ZUVSDK::SDKError destroyLogService();
ZUVSDK_EXPORT const wchar_t* getVersion();
ZUVSDK_EXPORT ZUVSDK::SDKError getLastError();
ZUVSDK_EXPORT ZUVSDK::SDKError createCustomizedUIMgr(ZUVSDK::ICustomizedUIMgr** out);
ZUVSDK_EXPORT ZUVSDK::SDKError destroyCustomizedUIMgr();
ZUVSDK_EXPORT ZUVSDK::SDKError retrieveCustomizedResourceHelper();
}
