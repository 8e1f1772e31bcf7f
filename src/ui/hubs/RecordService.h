#pragma once

#include <QString>

#include "HubInstance.h"

// The recording state of the meeting UI. Installed by the recording layer; main thread.
class RecordService {
public:
    virtual ~RecordService() = default;

    static RecordService* getInstance() { return HubInstance<RecordService>::get(); }
    static void setInstance(RecordService* hub) { HubInstance<RecordService>::set(hub); }

    virtual void setIsLocalRecording(bool self, int status) = 0;
    virtual void setIsCloudRecording(bool recording) = 0;
    virtual bool isCloudRecording() = 0;
    virtual void onRecordPrivilegeChanged(bool allowed) = 0;
    // The local recording's layout follows the meeting's streams and participants.
    virtual void videoStreamChanged() = 0;
    virtual void participantChanged() = 0;
    // The video layout the recording follows (3: our screen, the speakers floating).
    virtual void layoutChanged(int mode) = 0;
    // The main speaker chosen in the video area (its user id), and a change of the host: a
    // recording that follows them is rebuilt.
    virtual void mainSpeakerChanged(const QString&) {}
    virtual void meetingHostChanged() {}
};
