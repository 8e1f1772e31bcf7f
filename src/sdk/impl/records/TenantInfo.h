/*
 * Keeps a tenant's switches, limits and texts as public fields with defaults and shows them to
 * users of ITenantInfo through getters. Loading code writes the fields directly, while the getters
 * only read: they take no lock and compute nothing. The text getters return c_str() of the member,
 * so such a pointer lasts only until that string is next assigned or the record is destroyed.
 * applyLiveMode() overwrites six switches in place, so it and any other writer of the same fields
 * follow the rule that the last write wins.
 */
#pragma once

#include <zuvsdk/ITenantInfo.h>

#include <string>
#include <vector>

namespace ZUVSDK {

// Class-mode switches of the tenant configuration ("mode_config"."class").
struct ClassConfig {
    // Both switches stay off until something sets them; TenantInfo embeds this struct and answers
    // isAuthorize() and isPublishLiveStream() from it.
    bool if_authorize = false;
    bool if_publish_live_stream = false;
};

// Video codec selections passed to the RTC adapter's codec configuration ("code_config").
struct CodecConfig {
    // Not a member of TenantInfo, so copying a TenantInfo does not carry the codec selections
    // along.
    int vEnc = 0;
    int vDec = 0;
};

// "other_config" of the item configuration.
struct OtherConfig {
    std::vector<std::string> rawAudioEnabledDevices;
    // AudioSettingContext::isBackgroundNoiseSuppressEnabled() returns this flag, so noise
    // suppression is reported as on until a configuration turns it off.
    bool AINR = true;   // AI noise reduction
    bool AIVAD = true;  // AI voice-activity detection
};

// The tenant's configuration: item configuration ("function_config"), application configuration and
// the login answer fill it; a live-mode start overrides a few switches. Plain copyable data, guarded by
// its owner (the workflow's record lock). Members are named after their configuration keys.
class TenantInfo : public ITenantInfo {
public:
    TenantInfo() = default;
    // Each string is duplicated, so a pointer taken from a getter of the source still points into
    // the source, not into the copy.
    TenantInfo(const TenantInfo&) = default;
    // Replaces every field, including live_mode and multi_camera, which do not come from the
    // tenant configuration; a caller that wants to keep those must save them first.
    TenantInfo& operator=(const TenantInfo&) = default;
    ~TenantInfo() override = default;

    // Switches a live broadcast start applies: live on, auto-live off, live status shown,
    // live-layout switches false, false, true.
    void applyLiveMode();

    // This one has no getter in the class, so it can be read only through the concrete type, not
    // through ITenantInfo.
    bool tenant_info_received = false;
    std::wstring sdk_identity;
    std::wstring project_name;
    std::wstring app_name;
    std::wstring tenant_id;
    int max_num = 16;
    int product_type = 0;
    // Starts at the same value as MeetingData::app_mode, where 1 is a meeting and 2 a class.
    int app_mode = 1;
    bool if_app_mode_switch = true;
    std::wstring feedback_url;
    bool if_live = true;
    bool if_cloud_record = false;
    bool if_show_cloud_record = true;
    bool if_conference_id = true;
    bool if_invite = true;
    bool if_auto_live = false;
    bool if_link_supported = false;
    bool if_show_livestatus = true;
    bool if_enable_single_pc = false;
    bool if_feedback = false;
    bool if_stop_live_before_set_host = false;
    int link_req_max = 100;
    bool if_device_testing_open = false;
    ClassConfig class_config;
    bool if_local_record = true;
    bool if_window_title = true;
    bool if_share_audio = true;
    // Independent of applyLiveMode(): setting this flag changes no other switch, and applying the
    // live switches does not set it.
    bool live_mode = false;  // from the start parameters
    bool if_duration = true;
    bool multi_camera = false;  // from the joined channel
    bool if_check_sink = false;
    bool if_auto_adjust_mic = true;
    bool if_howling_detect = false;
    bool if_d3drender = true;
    bool if_fhd_video = false;
    bool if_fullscreen_projector = false;
    bool if_3d = false;
    // While this is empty the getter returns a pointer to an empty string, not null, so callers
    // test the first character instead of the pointer.
    std::wstring clr_video_bk;
    // applyLiveMode() leaves this switch alone and changes only the three numbered ones below.
    bool if_live_layout = false;
    bool live_layout_switch1 = true;
    bool live_layout_switch2 = true;
    bool live_layout_switch3 = true;
    int max_video_num_per_page = 9;
    int max_video_num_in_float = 4;

    // ITenantInfo
    const wchar_t* getSDKIdentity() override { return sdk_identity.c_str(); }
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
    // The getters for the layout switches are declared in the order 3, 1, 2; each still reads the
    // field with its own number.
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

// On a record with default values only live_layout_switch1 and live_layout_switch2 change, from
// true to false; the other four assignments matter when a configuration has moved those fields,
// for example if_live to false. The former values are not kept, so going back means loading the
// configuration again. Calling it twice gives the same result as once.
inline void TenantInfo::applyLiveMode()
{
    if_live = true;
    if_auto_live = false;
    if_show_livestatus = true;
    live_layout_switch1 = false;
    live_layout_switch2 = false;
    live_layout_switch3 = true;
}

}  // namespace ZUVSDK
