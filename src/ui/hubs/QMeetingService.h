/*
 * Takes meeting, device and sharing events in through pure virtual notify calls and offers signals
 * that widgets can connect to. The base class emits nothing itself: turning a call into its signal
 * is the job of the installed subclass. Callers and listeners meet through the shared HubInstance
 * slot, so a hub must be installed before either side can use it.
 */
#pragma once

#include <QObject>
#include <QString>

#include "HubInstance.h"

// The meeting-status signal hub. Installed by the chat and recording layer; every call and signal
// comes on the main thread, with the SDK's texts already converted.
class QMeetingService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Null until a hub has been installed, so callers check the result. Connections belong to the
    // hub object they were made on; installing another hub does not move them.
    static QMeetingService* getInstance() { return HubInstance<QMeetingService>::get(); }
    // Stores the bare pointer without taking ownership or deleting the previous hub. Whoever
    // destroys the installed hub must first set null or a successor.
    static void setInstance(QMeetingService* hub) { HubInstance<QMeetingService>::set(hub); }

    // The code comes last here but first in notifyMeetingError. Status and code are both int, so
    // swapping them still compiles.
    virtual void notifyMeetingStatusChanged(int status, const QString& message, int code) = 0;
    virtual void notifyMeetingError(int code, const QString& message) = 0;
    virtual void notifySharingStatusChanged(int status, const QString& userId) = 0;
    virtual void notifyHostRequestStartAudio() = 0;
    virtual void notifyHostRequestStartVideo() = 0;
    virtual void notifyActiveSpeakerVideoUserChanged(const QString& userId) = 0;
    virtual void notifyCameraDeviceCountChanged(int count) = 0;
    virtual void notifyMicDeviceCountChanged(int count) = 0;
    virtual void notifySpeakerDeviceCountChanged(int count) = 0;
    virtual void notifyCameraDeviceChanged(const QString& id, const QString& name) = 0;
    virtual void notifyMicphoneDeviceChanged(const QString& id, const QString& name) = 0;
    virtual void notifySpeakerDeviceChanged(const QString& id, const QString& name) = 0;
    virtual void notifyVirtualBGVideoPlayEvent(int error) = 0;
    virtual void notifyExternalVideoCaptureStateChanged(const QString& deviceId, int state) = 0;

signals:
    // No notify call in this class matches this signal, so the code that emits it needs another
    // trigger.
    void sgnRoomModeChanged(int mode, bool forced);
    void PCSoundStatusChanged(bool on);
    void sgnAudioHowling();
    void liveStatusChanged(int status);
    void liveStreamStatusChanged(int status);
    void textMessageReceived(const QString& sender, const QString& message);
    void meetingError(int code, const QString& message);
    void meetingStatusChanged(int status, const QString& message, int code);
    void sharingStatusChanged(int status, const QString& userId);
    void meetingReconnected(bool reconnected);
    void hostRequestStartAudio();
    void hostRequestStartVideo();
    void activeSpeakerVideoUserChanged(const QString& userId);
    void micDeviceCountChanged(int count);
    void speakerDeviceCountChanged(int count);
    void cameraDeviceCountChanged(int count);
    // A signal despite its prefix: moc generates the body, so it must not be defined by hand.
    void onMicSpkVolumnChanged(unsigned int mic, unsigned int speaker);
    void cameraDeviceChanged(const QString& id, const QString& name);
    void micphoneDeviceChanged(const QString& id, const QString& name);
    void speakerDeviceChanged(const QString& id, const QString& name);
    void videoCaptureStateChanged(const QString& cameraId, int state);
    void sgnVirtualBGPlayEvent(int error);
};
