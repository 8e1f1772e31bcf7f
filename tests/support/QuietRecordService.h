#pragma once

#include "hubs/RecordService.h"

// A recording hub that answers nothing and records nothing; a test overrides what it watches.
struct QuietRecordService : RecordService {
    void setIsLocalRecording(bool, int) override {}
    void setIsCloudRecording(bool) override {}
    bool isCloudRecording() override { return false; }
    void onRecordPrivilegeChanged(bool) override {}
    void videoStreamChanged() override {}
    void participantChanged() override {}
    void layoutChanged(int) override {}
};
