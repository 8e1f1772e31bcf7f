/*
 * Holds the context methods that need more than the header: the capture rate, which is logged on
 * each access, and the recording switches.
 */
#include "OtherSettingContexts.h"

#include "workflow/MeetingWorkFlowMgr.h"

#include "DbgPrint.h"

namespace ZUVSDK {

int CGeneralSettingContext::getScreenCaptureFps()
{
    DbgPrint("get screen capture fps: %d", m_screenCaptureFps);
    return m_screenCaptureFps;
}

SDKError CGeneralSettingContext::setScreenCaptureFps(int fps)
{
    DbgPrint("set screen capture fps: %d", fps);
    m_screenCaptureFps = fps;
    return SDKERR_SUCCESS;
}

// Asks the tenant anew on each call, so nothing is cached here.
bool RecordingSettingContext::isCloudRecordEnabled() { return MeetingWorkFlowMgr::getInstance()->tenant().if_cloud_record; }

bool RecordingSettingContext::isLocalRecordEnabled() { return MeetingWorkFlowMgr::getInstance()->tenant().if_local_record; }

}  // namespace ZUVSDK
