/*
 * Copies the engine's description of a user or of the joined channel into the fixed-size records
 * handed on to the adapter side. Texts go through one of two put overloads into char arrays, while
 * flags and numbers are assigned directly. Nothing is kept between calls and no lock is taken, so
 * source and record must stay unchanged by others during a fill.
 */
#include "ZuvRtcEngine.h"

namespace zuv::rtc::engine {

namespace {
// N is deduced from the record's array, so a plain pointer does not compile here. An absent text
// is copied as an empty one; the record cannot tell the two apart.
template <std::size_t N>
void put(char (&field)[N], const std::optional<std::string>& text)
{
    copyText(field, text ? std::string_view(*text) : std::string_view());
}
template <std::size_t N>
void put(char (&field)[N], const std::string& text)
{
    copyText(field, std::string_view(text));
}
}  // namespace

void fullfillUserInfo(zuv::rtc::UserInfo& r, const ZUVRTCUserInfo& u)
{
    put(r.participantId, u.participantId);
    put(r.userId, u.userId);
    put(r.role, u.role);
    put(r.nickName, u.nickName);
    put(r.handUp, u.handUp);
    put(r.deviceType, u.deviceType);
    put(r.extension, u.extension);
    put(r.extraInfo, u.extraInfo);
    r.audioPermission = u.audioPermission;
    r.videoPermission = u.videoPermission;
    r.freeLayoutPermission = u.freeLayoutPermission;
    r.localRecordPermission = u.localRecordPermission;
    r.cloudRecordPermission = u.cloudRecordPermission;
    r.joinTime = u.joinTime;
    r.onStage = u.onStage;
}

void fillChannelInfo(zuv::rtc::ChannelInfo& r, const ZUVRTCChannelInfo& c)
{
    put(r.channelId, c.channelId);
    put(r.conferenceId, c.conferenceId);
    r.forceAudioMuted = c.forceAudioMuted;
    r.allowUnmuteBySelf = c.allowUnmuteBySelf;
    put(r.owner, c.owner);
    r.isRecording = c.isRecording;
    r.isCloudRecording = c.isCloudRecording;
    r.isLocalRecording = c.isLocalRecording;
    put(r.cloudRecordingId, c.cloudRecordingId);
    put(r.localRecordPermission, c.localRecordPermission);
    r.isLiveCasting = c.isLiveCasting;
    r.isLocked = c.isLocked;
    put(r.createTime, c.createTime);
    put(r.extension, c.extension);
    put(r.roomMode, c.roomMode);
    r.isStage = c.isStage;
    r.linkNum = static_cast<int32_t>(static_cast<uint32_t>(c.linkNum));  // low 32 bits
    r.isMulticamera = c.isMulticamera;
    // Signed on both sides, so the default -1 stays -1.
    r.iGroupId = static_cast<int32_t>(c.iGroupId);
    // Cut like linkNum: 4294967299 (2^32 + 3) would arrive as 3.
    r.discussionStatus = static_cast<int32_t>(static_cast<uint32_t>(c.discussionStatus));
}

}  // namespace zuv::rtc::engine
