#pragma once

#include <zuvsdk/ITenantInfo.h>

#include <string>
#include <vector>

namespace ZUVSDK {

struct ClassConfig {
    bool if_authorize = false;
    bool if_publish_live_stream = false;
};

struct CodecConfig {
    int vEnc = 0;
    int vDec = 0;
};

struct OtherConfig {
    std::vector<std::string> rawAudioEnabledDevices;
    bool AINR = true;
    bool AIVAD = true;
};

// The tenant's configuration, filled at login and overlaid from the item configuration file when a
// meeting starts. Owned by the meeting workflow, which guards it with its record lock.
class TenantInfo : public ITenantInfo {
public:
    std::wstring app_id;  // set by the SDK authorisation
    bool tenant_info_loaded = false;
    std::wstring tenant_id;
    int max_num = 16;
    int product_type = 0;
    int app_mode = 1;
    std::wstring project_name;
    std::wstring app_name;
    std::wstring feedback_url;
    bool if_feedback = false;
    bool if_invite = true;
    bool if_conference_id = true;
    bool if_cloud_record = false;
    bool if_show_cloud_record = true;
    bool if_local_record = true;
    bool if_live = true;
    bool if_auto_live = false;
    bool if_show_livestatus = true;
    bool if_stop_live_before_set_host = false;
    bool if_link_supported = false;
    int link_req_max = 100;
    bool if_enable_single_pc = false;
    bool if_app_mode_switch = true;
    ClassConfig class_config;
    bool if_duration = true;
    bool if_check_sink = false;
    bool if_device_testing_open = false;
    bool if_window_title = true;
    bool if_share_audio = true;
    bool if_auto_adjust_mic = true;
    bool if_howling_detect = false;
    bool if_d3drender = true;
    bool if_fhd_video = false;
    bool if_fullscreen_projector = false;
    int max_video_num_per_page = 9;
    int max_video_num_in_float = 4;
    bool if_3d = false;
    std::wstring clr_video_bk;
    bool if_live_layout = false;
    // Set only by the meeting workflow.
    bool multi_camera = false;
    bool live_mode = false;
    bool live_layout_switch1 = true;
    bool live_layout_switch2 = true;
    bool live_layout_switch3 = true;

    const wchar_t* getSDKIdentity() override { return app_id.c_str(); }
    const wchar_t* getProjectName() override { return project_name.c_str(); }
    const wchar_t* getAppName() override { return app_name.c_str(); }
    const wchar_t* getTenantId() override { return tenant_id.c_str(); }
    const wchar_t* getFeedbackUrl() override { return feedback_url.c_str(); }
    int getProductType() override { return product_type; }
    int getAppMode() override { return app_mode; }
    bool isAppModeSwitch() override { return if_app_mode_switch; }
    bool isWindowTitle() override { return if_window_title; }
    bool isDuration() override { return if_duration; }
    bool isConferenceId() override { return if_conference_id; }
    bool isLive() override { return if_live; }
    bool isAutoLive() override { return if_auto_live; }
    bool isLinkSupported() override { return if_link_supported; }
    bool isCloudRecord() override { return if_cloud_record; }
    bool isLocalRecord() override { return if_local_record; }
    bool isInvite() override { return if_invite; }
    bool isShowLivestatus() override { return if_show_livestatus; }
    bool isMultiCamera() override { return multi_camera; }
    bool isAuthorize() override { return class_config.if_authorize; }
    bool isStopLiveBeforeSetHost() override { return if_stop_live_before_set_host; }
    bool isPublishLiveStream() override { return class_config.if_publish_live_stream; }
    bool isLiveLayoutSwitch3() override { return live_layout_switch3; }
    bool isLiveLayoutSwitch1() override { return live_layout_switch1; }
    bool isLiveLayoutSwitch2() override { return live_layout_switch2; }
    int getLinkReqMax() override { return link_req_max; }
    bool isFeedback() override { return if_feedback; }
    bool isLiveMode() override { return live_mode; }
    bool isAutoAdjustMic() override { return if_auto_adjust_mic; }
    int getMaxVideoNumPerPage() override { return max_video_num_per_page; }
    int getMaxVideoNumInFloat() override { return max_video_num_in_float; }
    bool isFhdVideo() override { return if_fhd_video; }
    bool isFullscreenProjector() override { return if_fullscreen_projector; }
    bool is3d() override { return if_3d; }
    bool isD3drender() override { return if_d3drender; }
    bool isLiveLayout() override { return if_live_layout; }
    const wchar_t* getClrVideoBk() override { return clr_video_bk.c_str(); }
    bool isDeviceTestingOpen() override { return if_device_testing_open; }
    bool isShareAudio() override { return if_share_audio; }
};

}  // namespace ZUVSDK
