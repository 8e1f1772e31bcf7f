#pragma once

// Entry points of the UI layer, exported with C linkage for the SDK layer.

#include <zuvsdk/IMeetingUIController.h>

class CZUVUIApp;

extern "C" {
__attribute__((visibility("default"))) const wchar_t* getUIVersion();
__attribute__((visibility("default"))) ZUVSDK::IMeetingUIController* getMeetingUIController();
__attribute__((visibility("default"))) void destoryMeetingUIController();
extern __attribute__((visibility("default"))) CZUVUIApp* g_pMeetingUIApp;
}
