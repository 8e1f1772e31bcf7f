#pragma once

#include <QString>

#include "HubInstance.h"

// The record bar over the video area as the record service puts it into its recording state.
class RecordBarView {
public:
    virtual ~RecordBarView() = default;
    // Our own recording (or the host's cloud recording) runs.
    virtual void showStartRecord() = 0;
    virtual void showStopRecord() = 0;
    // Another participant's recording, or the cloud's, runs.
    virtual void startShowMeetingBeingRecorded() = 0;
    // Hidden, or shown and raised.
    virtual void setBarShown(bool shown) = 0;
};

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
    // Puts the record bar into the recording state that runs and shows it when something is
    // recorded; `hideBar` hides it whatever runs.
    virtual void updateRecordBarStatus(RecordBarView*, bool) {}
    // The user's stop of the recording that runs: the host's cloud recording, else our own
    // local one (nothing while the meeting reconnects but the notice).
    virtual void stopRecord() {}
};
