/*
 * Passes video requests to the meeting workflow unchanged and turns video reports into listener
 * callbacks. No video state is kept here: what a report says is packed into a UserVideoStatus
 * object or passed as plain arguments. User and device ids arrive as narrow text and are converted
 * to wide strings once per report, before the listeners are called.
 */
#include "MeetingVideoControllerImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

#include <ZuvUtil.h>

using ZUVSDK::SDKError;

namespace {
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
}

// Takes the ids by value and moves them in, so the object owns its text and does not depend on the
// report it was built from.
UserVideoStatus::UserVideoStatus(std::wstring userId, std::wstring deviceId, int status, int type, int count)
    : m_userId(std::move(userId)), m_deviceId(std::move(deviceId)), m_videoStatus(status), m_videoType(type),
      m_videoCount(count)
{
}

// The pointer refers to the object's own string and is valid as long as the object lives; the same
// holds for getDeviceId().
const wchar_t* UserVideoStatus::getUserId() { return m_userId.c_str(); }
const wchar_t* UserVideoStatus::getDeviceId() { return m_deviceId.c_str(); }
int UserVideoStatus::getVideoStatus() { return m_videoStatus; }
int UserVideoStatus::getVideoType() { return m_videoType; }
int UserVideoStatus::getVideoCount() { return m_videoCount; }

SDKError MeetingVideoControllerImpl::setEvent(ZUVSDK::IMeetingVideoCtrlEvent* listener)
{
    m_listeners.addSink(listener);
    return ZUVSDK::SDKERR_SUCCESS;
}

// The result of this request and of the forwarding ones below is the workflow's own; nothing is
// checked or remembered on the way.
SDKError MeetingVideoControllerImpl::muteVideo() { return wf()->muteVideo(); }
SDKError MeetingVideoControllerImpl::unmuteVideo() { return wf()->unmuteVideo(); }
SDKError MeetingVideoControllerImpl::canAskAttendeeToStartVideo(const wchar_t* u) { return wf()->canAskAttendeeToStartVideo(u); }
SDKError MeetingVideoControllerImpl::askAttendeeToStartVideo(const wchar_t* u) { return wf()->askAttendeeToStartVideo(u); }
SDKError MeetingVideoControllerImpl::canStopAttendeeVideo(const wchar_t* u) { return wf()->canStopAttendeeVideo(u); }
SDKError MeetingVideoControllerImpl::stopAttendeeVideo(const wchar_t* u) { return wf()->stopAttendeeVideo(u); }
SDKError MeetingVideoControllerImpl::pinVideo(bool p, bool f, const wchar_t* u) { return wf()->pinVideo(p, f, u); }
SDKError MeetingVideoControllerImpl::spotlightVideo(bool a, const wchar_t* u, const wchar_t* s) { return wf()->spotlightVideo(a, u, s); }
SDKError MeetingVideoControllerImpl::setActiveVideo(void* v) { return wf()->setActiveVideo(v); }
SDKError MeetingVideoControllerImpl::setVideoRenderView(const wchar_t* u, void* v, const wchar_t* s) { return wf()->setVideoRenderView(u, v, s); }
SDKError MeetingVideoControllerImpl::resizeVideoView(ZUVSDK::IList<ZUVSDK::tagVideoViewRect>*) { return ZUVSDK::SDKERR_SUCCESS; }
SDKError MeetingVideoControllerImpl::subscribeVideo(const wchar_t* u, const wchar_t* d) { return wf()->subscribeVideo(u, d); }
SDKError MeetingVideoControllerImpl::unsubscribeVideo(const wchar_t* u, const wchar_t* d) { return wf()->unsubscribeVideo(u, d); }
SDKError MeetingVideoControllerImpl::enableDualStreamMode(bool e) { return wf()->enableDualStreamMode(e); }
SDKError MeetingVideoControllerImpl::setRemoteVideoStreamType(const wchar_t* u, const wchar_t* s,
                                                              ZUVSDK::REMOTE_VIDEO_STREAM_TYPE t, int w, int h)
{
    return wf()->setRemoteVideoStreamType(u, s, t, w, h);
}
SDKError MeetingVideoControllerImpl::startExternalVideoCapture(const wchar_t* d, void* s) { return wf()->startExternalVideoCapture(d, s); }
SDKError MeetingVideoControllerImpl::stopExternalVideoCapture(const wchar_t* d) { return wf()->stopExternalVideoCapture(d); }
SDKError MeetingVideoControllerImpl::setVideoFilterParam(const wchar_t* p) { return wf()->setVideoFilterParam(p); }
SDKError MeetingVideoControllerImpl::setVideoFrameRenderType(ZUVSDK::VideoRenderType t) { return wf()->setVideoFrameRenderType(t); }

// Reports a change of the mute state. The type and count in the object are fixed at 1 and 0 here,
// as this report carries neither.
void MeetingVideoControllerImpl::notifyUserVideoStatusChanged(const char* userId, const char* deviceId,
                                                              ZUVSDK::DeviceStatus& status)
{
    std::wstring uid = util::utf8_to_unicode(userId);
    std::wstring device = util::utf8_to_unicode(deviceId);
    // Gives 0 for video that is on, 1 for muted and 2 for muted under host control. hostControl
    // counts only together with muted: muted = false with hostControl = true still gives 0.
    int videoStatus = !status.muted ? 0 : (status.hostControl ? 2 : 1);
    m_listeners.notify([&](auto* sink) {
        // Each listener gets an object of its own, so listeners do not share one. This controller
        // keeps no pointer to it.
        sink->onUserVideoStatusChange(uid.c_str(), new UserVideoStatus(uid, device, videoStatus, 1, 0));
    });
}

// The video status is fixed at 0, the value used above for video that is not muted, while type and
// count come from the report.
void MeetingVideoControllerImpl::notifyUserVideoAvailable(std::string userId, std::string deviceId, int type, int count)
{
    std::wstring uid = util::utf8_to_unicode(userId.c_str());
    std::wstring device = util::utf8_to_unicode(deviceId.c_str());
    m_listeners.notify([&](auto* sink) { sink->onUserVideoAvalible(new UserVideoStatus(uid, device, 0, type, count)); });
}

// Mirrors notifyUserVideoAvailable() with the status fixed at 1, so a listener that looks at the
// object alone can still tell a removed video from an available one.
void MeetingVideoControllerImpl::notifyUserVideoRemoved(std::string userId, std::string deviceId, int type, int count)
{
    std::wstring uid = util::utf8_to_unicode(userId.c_str());
    std::wstring device = util::utf8_to_unicode(deviceId.c_str());
    m_listeners.notify([&](auto* sink) { sink->onUserVideoRemoved(new UserVideoStatus(uid, device, 1, type, count)); });
}

// The state number is handed on as it came, without a check of its range.
void MeetingVideoControllerImpl::notifyExternalVideoCaptureStateChanged(const char* userId, int state)
{
    std::wstring uid = util::utf8_to_unicode(userId);
    m_listeners.notify([&](auto* sink) { sink->onExternalVideoCaptureStateChanged(uid.c_str(), state); });
}

// Only tells listeners that the host asks for video. The camera is not switched on here; that
// takes a separate unmuteVideo() call.
void MeetingVideoControllerImpl::requestLocalVideoEnabled()
{
    m_listeners.notify([](auto* sink) { sink->onHostRequestStartVideo(); });
}

// A change of speaker is reported to listeners as a change of the active video user. Repeats are
// not filtered, so the same user reported twice gives two callbacks.
void MeetingVideoControllerImpl::notifySpeakerChanged(const char* userId)
{
    std::wstring uid = util::utf8_to_unicode(userId);
    m_listeners.notify([&](auto* sink) { sink->onActiveVideoUserChanged(uid.c_str()); });
}
