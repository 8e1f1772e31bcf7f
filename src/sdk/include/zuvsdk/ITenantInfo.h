#pragma once

namespace ZUVSDK {

// The tenant's configuration. Wide texts point into the record, valid until the field changes.
class ITenantInfo {
public:
    virtual const wchar_t* getSDKIdentity() = 0;
    virtual const wchar_t* getProjectName() = 0;
    virtual const wchar_t* getAppName() = 0;
    virtual const wchar_t* getTenantId() = 0;
    virtual const wchar_t* getFeedbackUrl() = 0;
    virtual int getProductType() = 0;
    virtual int getAppMode() = 0;
    virtual bool isAppModeSwitch() = 0;
    virtual bool isWindowTitle() = 0;
    virtual bool isDuration() = 0;
    virtual bool isConferenceId() = 0;
    virtual bool isLive() = 0;
    virtual bool isAutoLive() = 0;
    virtual bool isLinkSupported() = 0;
    virtual bool isCloudRecord() = 0;
    virtual bool isLocalRecord() = 0;
    virtual bool isInvite() = 0;
    virtual bool isShowLivestatus() = 0;
    virtual bool isMultiCamera() = 0;
    virtual bool isAuthorize() = 0;
    virtual bool isStopLiveBeforeSetHost() = 0;
    virtual bool isPublishLiveStream() = 0;
    virtual bool isLiveLayoutSwitch3() = 0;
    virtual bool isLiveLayoutSwitch1() = 0;
    virtual bool isLiveLayoutSwitch2() = 0;
    virtual int getLinkReqMax() = 0;
    virtual bool isFeedback() = 0;
    virtual bool isLiveMode() = 0;
    virtual bool isAutoAdjustMic() = 0;
    virtual int getMaxVideoNumPerPage() = 0;
    virtual int getMaxVideoNumInFloat() = 0;
    virtual bool isFhdVideo() = 0;
    virtual bool isFullscreenProjector() = 0;
    virtual bool is3d() = 0;
    virtual bool isD3drender() = 0;
    virtual bool isLiveLayout() = 0;
    virtual const wchar_t* getClrVideoBk() = 0;
    // The destructor pair stands here in the table; the two later switches were added after it.
    virtual ~ITenantInfo() = default;
    virtual bool isDeviceTestingOpen() = 0;
    virtual bool isShareAudio() = 0;
};

}  // namespace ZUVSDK
