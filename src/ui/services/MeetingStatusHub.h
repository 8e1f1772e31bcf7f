#pragma once

#include <QMeetingService.h>

// Turns the conference manager's meeting-wide notifications into the hub's signals. Keeps no state;
// each signal is emitted on the calling thread.
class MeetingStatusHub : public QMeetingService {
    Q_OBJECT
public:
    explicit MeetingStatusHub(QObject* parent = nullptr);

    // The process-wide hub, installed as QMeetingService on first use.
    static MeetingStatusHub* instance();

    void notifyMeetingStatusChanged(int status, const QString& message, int code) override;
    void notifyMeetingError(int code, const QString& message) override;
    void notifySharingStatusChanged(int status, const QString& userId) override;
    void notifyHostRequestStartAudio() override;
    void notifyHostRequestStartVideo() override;
    void notifyActiveSpeakerVideoUserChanged(const QString& userId) override;
    void notifyCameraDeviceCountChanged(int count) override;
    void notifyMicDeviceCountChanged(int count) override;
    void notifySpeakerDeviceCountChanged(int count) override;
    void notifyCameraDeviceChanged(const QString& id, const QString& name) override;
    void notifyMicphoneDeviceChanged(const QString& id, const QString& name) override;
    void notifySpeakerDeviceChanged(const QString& id, const QString& name) override;
    void notifyVirtualBGVideoPlayEvent(int error) override;
    void notifyExternalVideoCaptureStateChanged(const QString& deviceId, int state) override;
};
