/*
 * Keeps the process-wide services in global slots and offers them to the application through C
 * entry points. initSDK fills empty slots, passes the services to the workflow port and the
 * meeting service, and initializes a newly made meeting service last; unInitSDK first waits for
 * running tasks and then takes the services apart. Several getters can also fill an empty slot, so
 * a service may be made outside initSDK. The workflow port and the service factories have to be
 * installed beforehand, and the slots have no lock.
 */
#include "SdkEntry.h"

#include "../customui/CustomizedUIMgrImpl.h"
#include "../log/CLogServiceImpl.h"
#include "../meeting/CMeetingServiceImpl.h"
#include "../meeting/MeetingWorkflowPort.h"
#include "../premeeting/CPreMeetingServiceImpl.h"

#include <zuvsdk/ZuvSdk.h>

#include <DbgPrint.h>

namespace ZUVSDK {

namespace {
// The slots are created and destroyed on the main thread only.
IAuthServiceExt* g_pAuthService = nullptr;
ISettingService* g_pSettingService = nullptr;
CustomizedUIMgrImpl* g_pCustomizedUIMgr = nullptr;
CMeetingServiceImpl* g_pMeetingService = nullptr;
CPreMeetingServiceImpl* g_pPreMeetingService = nullptr;

// Built on first use, so a caller running during static initialization still finds a constructed
// object.
SdkServiceFactories& factories()
{
    static SdkServiceFactories f;
    return f;
}

MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }

// Empties the slot before the object goes, so a repeated call returns at the first test and
// nothing is destroyed twice.
void destroyAuth()
{
    if (!g_pAuthService)
        return;
    IAuthServiceExt* service = g_pAuthService;
    g_pAuthService = nullptr;
    // Nothing below may reach the object once it is gone.
    wf()->setAuthService(nullptr);
    if (g_pMeetingService)
        g_pMeetingService->setAuthService(nullptr);
    if (factories().destroyAuthService)
        factories().destroyAuthService(service);
}

// Follows the same order as destroyAuth: empty the slot, detach the workflow and the meeting
// service, then destroy.
void destroySetting()
{
    if (!g_pSettingService)
        return;
    ISettingService* service = g_pSettingService;
    g_pSettingService = nullptr;
    wf()->setSettingService(nullptr);
    if (g_pMeetingService)
        g_pMeetingService->setSettingService(nullptr);
    if (factories().destroySettingService)
        factories().destroySettingService(service);
}
}  // namespace

// Replaces the whole set of hooks at once. A hook left empty is skipped by the code that would
// call it, so its service slot stays null.
void setSdkServiceFactories(SdkServiceFactories f) { factories() = std::move(f); }

MeetingUIControllerRegistry& meetingUIControllerRegistry()
{
    static MeetingUIControllerRegistry registry;
    return registry;
}

// A later registration replaces both functions of an earlier one.
void registerMeetingUIController(GetMeetingUIControllerFn get, DestroyMeetingUIControllerFn destroy)
{
    meetingUIControllerRegistry().getFn = get;
    meetingUIControllerRegistry().destroyFn = destroy;
}

}  // namespace ZUVSDK

using namespace ZUVSDK;

extern "C" {

SDKError initSDK(const tagInitParam& param)
{
    CLogServiceImpl::getInstance();
    // The sink drops the level it is given, so each debug line is logged as LOG_LEVEL_INFO.
    setDbgPrintSink([](int, const std::string& text) { CLogServiceImpl::getInstance().printfLog(LOG_LEVEL_INFO, text.c_str()); });
    if (!g_pAuthService && factories().createAuthService)
        g_pAuthService = factories().createAuthService();
    wf()->setAuthService(g_pAuthService);
    if (!g_pSettingService && factories().createSettingService)
        g_pSettingService = factories().createSettingService();
    wf()->setSettingService(g_pSettingService);
    if (!g_pCustomizedUIMgr)
        g_pCustomizedUIMgr = new CustomizedUIMgrImpl();
    if (g_pMeetingService)
        return SDKERR_SUCCESS;
    g_pMeetingService = new CMeetingServiceImpl();
    // The three collaborators are set first, so they are in place when initialize runs.
    g_pMeetingService->setAuthService(g_pAuthService);
    g_pMeetingService->setSettingService(g_pSettingService);
    g_pMeetingService->setCustomizedUIMgr(g_pCustomizedUIMgr);
    g_pMeetingService->initialize(param);
    return SDKERR_SUCCESS;
}

SDKError unInitSDK()
{
    // A task still running would use the services freed below, or TLS after the process's exit
    // handlers tore it down.
    wf()->waitForWorkers();
    if (g_pMeetingService)
        g_pMeetingService->waitForWorkers();
    // Both run while the meeting service still exists, because they also clear the pointers it
    // holds to these two services.
    destroyAuth();
    destroySetting();
    delete g_pPreMeetingService;
    g_pPreMeetingService = nullptr;
    wf()->setSettingService(nullptr);
    wf()->uninit();
    CLogServiceImpl::getInstance().release();
    if (g_pMeetingService) {
        // The workflow and the adapter keep the relay, not the service: late RTC events are dropped.
        wf()->setRtcEvent(nullptr);
        wf()->setMeetingUIController(nullptr);
        delete g_pMeetingService;
        g_pMeetingService = nullptr;
    }
    // Goes after the meeting service, which was given this pointer in initSDK.
    delete g_pCustomizedUIMgr;
    g_pCustomizedUIMgr = nullptr;
    return SDKERR_SUCCESS;
}

SDKError switchDomain(const wchar_t* url, bool flag)
{
    wf()->switchDomain(url, flag);
    return SDKERR_SUCCESS;
}

// Makes the service on demand and gives the slot's pointer to the workflow again on each call.
// Without a factory *out becomes null although the result is success, so callers must test the
// pointer.
SDKError getAuthService(IAuthServiceExt** out)
{
    if (!g_pAuthService && factories().createAuthService)
        g_pAuthService = factories().createAuthService();
    wf()->setAuthService(g_pAuthService);
    if (out)
        *out = g_pAuthService;
    return SDKERR_SUCCESS;
}

// The argument is ignored: the service in the slot is the one destroyed.
SDKError destroyAuthService(IAuthServiceExt*)
{
    destroyAuth();
    return SDKERR_SUCCESS;
}

SDKError getMeetingService(IMeetingService** out)
{
    if (!g_pMeetingService)
        g_pMeetingService = new CMeetingServiceImpl();
    // Needed on each call, since destroyMeetingService clears the workflow's handler and a newly
    // made service has a relay of its own.
    wf()->setRtcEvent(g_pMeetingService->rtcEventView());
    if (out)
        *out = g_pMeetingService;
    return SDKERR_SUCCESS;
}

SDKError destroyMeetingService()
{
    if (g_pMeetingService) {
        wf()->setRtcEvent(nullptr);
        delete g_pMeetingService;
        g_pMeetingService = nullptr;
    }
    return SDKERR_SUCCESS;
}

SDKError getSettingService(ISettingService** out)
{
    if (!g_pSettingService && factories().createSettingService)
        g_pSettingService = factories().createSettingService();
    wf()->setSettingService(g_pSettingService);
    if (out)
        *out = g_pSettingService;
    return SDKERR_SUCCESS;
}

SDKError destroySettingService()
{
    destroySetting();
    return SDKERR_SUCCESS;
}

// The service made here lives until unInitSDK deletes it; the caller only borrows it.
SDKError getPreMeetingService(IPreMeetingService** out)
{
    if (!g_pPreMeetingService)
        g_pPreMeetingService = new CPreMeetingServiceImpl();
    if (out)
        *out = g_pPreMeetingService;
    return SDKERR_SUCCESS;
}

SDKError getLogService(ILogService** out)
{
    if (out)
        *out = &CLogServiceImpl::getInstance();
    return SDKERR_SUCCESS;
}

SDKError destroyLogService()
{
    CLogServiceImpl::getInstance().release();
    return SDKERR_SUCCESS;
}

const wchar_t* getVersion() { return L"1.0.0.1010"; }

SDKError getLastError() { return SDKERR_SUCCESS; }

SDKError createCustomizedUIMgr(ICustomizedUIMgr** out)
{
    if (!g_pCustomizedUIMgr)
        g_pCustomizedUIMgr = new CustomizedUIMgrImpl();
    if (out)
        *out = g_pCustomizedUIMgr;
    return SDKERR_SUCCESS;
}

SDKError destroyCustomizedUIMgr()
{
    delete g_pCustomizedUIMgr;
    g_pCustomizedUIMgr = nullptr;
    return SDKERR_SUCCESS;
}

SDKError retrieveCustomizedResourceHelper() { return SDKERR_SUCCESS; }

}  // extern "C"
