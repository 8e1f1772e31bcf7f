/*
 * Passes meeting notifications on as Qt signals, so that windows can connect to one object instead
 * of being called by the conference code. Each notify method runs on the caller's thread and emits
 * there; a receiver that needs its own thread or a later moment must ask for a queued connection,
 * as the settings dialog does. Some notifications are filtered first: an empty speaker id and
 * incomplete device data are dropped. instance() has to run before anyone looks the hub up through
 * QMeetingService::getInstance().
 */
#include "MeetingStatusHub.h"

#include <ConferenceManager.h>
#include <util/Singleton.h>

MeetingStatusHub::MeetingStatusHub(QObject* parent) : QMeetingService(parent) {}

MeetingStatusHub* MeetingStatusHub::instance()
{
    MeetingStatusHub* hub = Singleton<MeetingStatusHub>::instance();
    // Installs the hub only when no service is set, so a service installed earlier stays in place.
    // In that case the hub returned here is not the object that QMeetingService::getInstance()
    // answers with.
    if (!QMeetingService::getInstance()) QMeetingService::setInstance(hub);
    return hub;
}

void MeetingStatusHub::notifyMeetingStatusChanged(int status, const QString& message, int code)
{
    // Logged before the signal, so this line comes ahead of whatever directly connected slots log.
    // Message and code are left out of the log and travel only with the signal.
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]:meeting status changed(status=%2).")
                                                       .arg(QStringLiteral("notifyMeetingStatusChanged"))
                                                       .arg(status));
    emit meetingStatusChanged(status, message, code);
}

void MeetingStatusHub::notifyMeetingError(int code, const QString& message)
{
    emit meetingError(code, message);
}

void MeetingStatusHub::notifySharingStatusChanged(int status, const QString& userId)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]:sharing status changed(status=%2).")
                                                       .arg(QStringLiteral("notifySharingStatusChanged"))
                                                       .arg(status));
    emit sharingStatusChanged(status, userId);
}

void MeetingStatusHub::notifyHostRequestStartAudio()
{
    emit hostRequestStartAudio();
}

void MeetingStatusHub::notifyHostRequestStartVideo()
{
    emit hostRequestStartVideo();
}

void MeetingStatusHub::notifyActiveSpeakerVideoUserChanged(const QString& userId)
{
    // An empty id names nobody, so listeners hear nothing and keep the last speaker they were
    // told.
    if (userId.isEmpty()) return;
    emit activeSpeakerVideoUserChanged(userId);
}

void MeetingStatusHub::notifyCameraDeviceCountChanged(int count)
{
    // A count of 0 is passed on as well: the settings dialog needs it to show its "No camera"
    // label and stop the preview.
    emit cameraDeviceCountChanged(count);
}

void MeetingStatusHub::notifyMicDeviceCountChanged(int count)
{
    emit micDeviceCountChanged(count);
}

void MeetingStatusHub::notifySpeakerDeviceCountChanged(int count)
{
    emit speakerDeviceCountChanged(count);
}

// A default device without a name, or without an id at all, is a device that went away mid-change:
// nothing to announce. (A null id is the SDK's null pointer; an empty one is still an id.)
void MeetingStatusHub::notifyCameraDeviceChanged(const QString& id, const QString& name)
{
    if (id.isNull() || name.isEmpty()) return;
    emit cameraDeviceChanged(id, name);
}

void MeetingStatusHub::notifyMicphoneDeviceChanged(const QString& id, const QString& name)
{
    if (id.isNull() || name.isEmpty()) return;
    emit micphoneDeviceChanged(id, name);
}

void MeetingStatusHub::notifySpeakerDeviceChanged(const QString& id, const QString& name)
{
    if (id.isNull() || name.isEmpty()) return;
    emit speakerDeviceChanged(id, name);
}

void MeetingStatusHub::notifyVirtualBGVideoPlayEvent(int error)
{
    emit sgnVirtualBGPlayEvent(error);
}

void MeetingStatusHub::notifyExternalVideoCaptureStateChanged(const QString& deviceId, int state)
{
    emit videoCaptureStateChanged(deviceId, state);
}
