/*
 * Keeps one controller behind the C entry points, created on first request; after destruction the
 * next request builds a new one.
 */
#include "MeetingUIEntry.h"

#include "CZUVUIApp.h"

extern "C" {

CZUVUIApp* g_pMeetingUIApp = nullptr;

const wchar_t* getUIVersion() { return L"1.0.1.0105"; }

ZUVSDK::IMeetingUIController* getMeetingUIController()
{
    if (!g_pMeetingUIApp) {
        g_pMeetingUIApp = new CZUVUIApp();
    }
    return g_pMeetingUIApp;
}

void destoryMeetingUIController()
{
    delete g_pMeetingUIApp;
    g_pMeetingUIApp = nullptr;
}
}
