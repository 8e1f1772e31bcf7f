#pragma once

#include <zuvsdk/IAudioSettingContext.h>
#include <zuvsdk/IOtherSettingContexts.h>
#include <zuvsdk/IVideoSettingContext.h>
#include <zuvsdk/ZuvSdkDef.h>

#include <string>

namespace ZUVSDK {

struct tagShowSettingDlgParam {
    void* parent = nullptr;
    int tab = 0;
};

class ISettingService {
public:
    virtual ~ISettingService() = default;
    virtual SDKError showSettingDlg(tagShowSettingDlgParam& param) = 0;
    virtual SDKError hideSettingDlg() = 0;
    virtual IGeneralSettingContext* getGeneralSettings() = 0;
    virtual IParticipantSettingContext* getParticipantSettings() = 0;
    virtual IAudioSettingContext* getAudioSettings() = 0;
    virtual IVideoSettingContext* getVideoSettings() = 0;
    virtual IRecordingSettingContext* getRecordingSettings() = 0;
    virtual IAccessibilitySettingContext* getAccessibilitySettings() = 0;
    virtual IChatSettingContext* getChatSettings() = 0;
};

class ISettingServiceExt : public ISettingService {
public:
    virtual std::wstring getCameraSelected() = 0;
    virtual std::wstring getRecordSelected() = 0;
    virtual std::wstring getPlaybackSelected() = 0;
    virtual void setDefaultResolution(int resolution) = 0;
    virtual void saveConfig() = 0;
    virtual void loadConfig() = 0;
    virtual void onInit() = 0;
};

}  // namespace ZUVSDK
