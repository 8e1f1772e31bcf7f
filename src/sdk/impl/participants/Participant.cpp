#include "Participant.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>

StableText::StableText() : m_current(std::make_unique<std::wstring>()) {}
StableText::StableText(std::wstring value) : m_current(std::make_unique<std::wstring>(std::move(value))) {}

void StableText::set(std::wstring value)
{
    if (*m_current == value)
        return;
    m_retired.push_back(std::move(m_current));
    if (m_retired.size() > kKeptValues)
        m_retired.pop_front();
    m_current = std::make_unique<std::wstring>(std::move(value));
}

Participant::Participant() = default;

Participant::Participant(std::wstring userId, std::wstring meetingUid, std::wstring userName, std::wstring avatarUrl)
{
    m_userId.set(std::move(userId));
    m_meetingUid.set(std::move(meetingUid));
    m_userName.set(std::move(userName));
    m_avatarUrl.set(std::move(avatarUrl));
}

Participant::~Participant() = default;

#define GUARD std::lock_guard<std::mutex> guard(m_lock)

const wchar_t* Participant::getUserName() { GUARD; return m_userName.c_str(); }
const wchar_t* Participant::getAvatarUrl() { GUARD; return m_avatarUrl.c_str(); }
bool Participant::isCreator() { GUARD; return m_creator; }
bool Participant::isHost() { GUARD; return m_host; }
const wchar_t* Participant::getUserId() { GUARD; return m_userId.c_str(); }
const wchar_t* Participant::getMeetingUid() { GUARD; return m_meetingUid.c_str(); }
const wchar_t* Participant::getThirdPartyUid() { GUARD; return m_thirdPartyUid.c_str(); }
const wchar_t* Participant::getParticipantId() { GUARD; return m_participantId.c_str(); }

bool Participant::isVideoOn()
{
    // Asked on every repaint of the roster: no log line here.
    std::lock_guard<std::mutex> guard(m_videoStateLock);
    bool on = false;
    for (const auto& [device, state] : m_deviceVideoStates)
        on = on || state;
    return on;
}

bool Participant::isVideoPublished() { GUARD; return m_videoPublished; }
bool Participant::isAudioPublished() { GUARD; return m_audioPublished; }
bool Participant::isSharingScreen() { GUARD; return m_sharingScreen; }
bool Participant::isAudioMuted() { GUARD; return !m_audioOn; }
int Participant::getAudioState() { GUARD; return m_audioState; }
bool Participant::isMyself() { GUARD; return m_userId.value() == m_myselfUid.value(); }
bool Participant::isHandUp() { GUARD; return m_handUp; }
int Participant::getRole() { GUARD; return m_role; }
bool Participant::isSipUser() { GUARD; return m_sipUser; }
bool Participant::isSpeaking() { GUARD; return m_speaking; }

ZUVSDK::IList<ZUVSDK::ITrackInfo*>* Participant::getTrackList(ZUVSDK::TrackType type)
{
    if (type == ZUVSDK::TRACK_CAMERA)
        return &m_cameraTracks;
    if (type == ZUVSDK::TRACK_AUDIO)
        return &m_audioTracks;
    return &m_otherTracks;
}

const wchar_t* Participant::getScreenVideoTrack() { GUARD; return m_screenVideoTrack.c_str(); }
int Participant::getUserType() { GUARD; return m_userType; }
int Participant::getReserved() { return 0; }
bool Participant::isOnStage() { GUARD; return m_host || m_onStage; }
bool Participant::isAuthorized() { GUARD; return m_authorized; }
int Participant::getOsType() { GUARD; return m_osType; }
int Participant::getReward() { GUARD; return m_reward; }
const wchar_t* Participant::getTag() { GUARD; return m_tag.c_str(); }
bool Participant::isWhiteMute() { GUARD; return m_whiteMute; }
bool Participant::isBlackMute() { GUARD; return m_blackMute; }
bool Participant::isPhoneCall() { GUARD; return m_phoneCallStatus == 1; }
int Participant::getClientType() { GUARD; return m_clientType; }
int64_t Participant::getJoinTime() { GUARD; return m_joinTime; }
int Participant::getNetworkQuality() { GUARD; return m_networkQuality; }

void Participant::setAvatarUrl(std::wstring url) { GUARD; m_avatarUrl.set(std::move(url)); }
void Participant::setParticipantId(std::wstring id) { GUARD; m_participantId.set(std::move(id)); }
void Participant::setAudioState(int state) { GUARD; m_audioState = state; }
void Participant::setUserName(const wchar_t* name) { GUARD; m_userName.set(name ? name : L""); }
void Participant::setHost(bool host) { GUARD; m_host = host; }
void Participant::setCreator(bool creator) { GUARD; m_creator = creator; }

void Participant::setAudioMuted(bool muted)
{
    GUARD;
    m_audioOn = !muted;
    if (muted) {
        m_speaking = false;
        m_volume = 0;
    }
}

void Participant::setVideoOn(std::string deviceId, bool on)
{
    DbgPrint("[%s]:uid:%s, devId:%s, on:%d", "setVideoOn", util::unicode_to_utf8(userIdCopy().c_str()).c_str(),
             deviceId.c_str(), on ? 1 : 0);
    std::lock_guard<std::mutex> guard(m_videoStateLock);
    m_deviceVideoStates[deviceId] = on;
}

void Participant::setSpeaking(bool speaking) { GUARD; m_speaking = speaking; }
void Participant::setSharingScreen(bool sharing) { GUARD; m_sharingScreen = sharing; }
void Participant::setHandUp(bool up) { GUARD; m_handUp = up; }
void Participant::setRole(int role) { GUARD; m_role = role; }
bool Participant::isVideoForced() { GUARD; return m_videoForced; }
void Participant::setVideoForced(bool forced) { GUARD; m_videoForced = forced; }

void Participant::setMyselfUid(const wchar_t* id)
{
    GUARD;
    m_myselfUid.set(id ? id : L"");
    if (m_userId.value() == m_myselfUid.value()) {
        m_videoPublished = true;
        m_audioPublished = true;
    }
}

void Participant::setScreenVideoTrack(std::wstring trackId) { GUARD; m_screenVideoTrack.set(std::move(trackId)); }

void Participant::addCameraVideoTrack(std::string deviceId, std::wstring trackId)
{
    {
        GUARD;
        m_videoPublished = true;
    }
    setVideoOn(deviceId, true);
    m_cameraTracks.add(std::move(trackId), util::utf8_to_unicode(deviceId.c_str()));
}

void Participant::removeCameraVideoTrack(std::string deviceId, std::wstring trackId)
{
    removeVideoStatus(deviceId);
    m_cameraTracks.remove(std::move(trackId));
    bool published = m_cameraTracks.count() > 0;
    GUARD;
    m_videoPublished = published;
}

void Participant::addAudioTrack(std::wstring trackId)
{
    {
        GUARD;
        m_audioPublished = true;
    }
    m_audioTracks.add(std::move(trackId), L"0");
}

void Participant::removeAudioTrack(std::wstring trackId)
{
    m_audioTracks.remove(std::move(trackId));
    bool published = m_audioTracks.count() > 0;
    GUARD;
    m_audioPublished = published;
    if (!published)
        m_audioOn = false;
}

int Participant::getVideoCount() { return m_cameraTracks.count(); }

void Participant::setThirdPartyUid(std::wstring uid) { GUARD; m_thirdPartyUid.set(std::move(uid)); }

void Participant::setSipUser(bool sip)
{
    GUARD;
    m_sipUser = sip;
    m_userType = 2;
}

void Participant::removeVideoStatus(std::string& deviceId)
{
    std::lock_guard<std::mutex> guard(m_videoStateLock);
    m_deviceVideoStates.erase(deviceId);
}

void Participant::setLocalRecordPermission(bool on) { GUARD; m_localRecordPermission = on; }
bool Participant::localRecordPermission() { GUARD; return m_localRecordPermission; }
void Participant::setCloudRecordPermission(bool on) { GUARD; m_cloudRecordPermission = on; }
bool Participant::cloudRecordPermission() { GUARD; return m_cloudRecordPermission; }
void Participant::setOnStage(bool on) { GUARD; m_onStage = on; }
void Participant::setAuthorized(bool on) { GUARD; m_authorized = on; }
void Participant::setOsType(int type) { GUARD; m_osType = type; }
void Participant::setReward(int reward) { GUARD; m_reward = reward; }
void Participant::setRoleText(std::string role) { GUARD; m_roleText = std::move(role); }
std::string Participant::roleText() { GUARD; return m_roleText; }
void Participant::setTag(std::wstring tag) { GUARD; m_tag.set(std::move(tag)); }
void Participant::setWhiteMute(bool on) { GUARD; m_whiteMute = on; }
void Participant::setBlackMute(bool on) { GUARD; m_blackMute = on; }
void Participant::setJoinTime(int64_t time) { GUARD; m_joinTime = time; }
void Participant::setVolume(int volume) { GUARD; m_volume = volume; }
int Participant::volume() { GUARD; return m_volume; }
void Participant::setPhoneCallStatus(int status) { GUARD; m_phoneCallStatus = status; }
void Participant::setNetworkQuality(int quality) { GUARD; m_networkQuality = quality; }

void Participant::resetForDeparture()
{
    m_cameraTracks.clear();
    m_audioTracks.clear();
    m_otherTracks.clear();
    {
        std::lock_guard<std::mutex> guard(m_videoStateLock);
        m_deviceVideoStates.clear();
    }
    GUARD;
    m_userName.set(L"");
    m_avatarUrl.set(L"");
    m_screenVideoTrack.set(L"");
    m_tag.set(L"");
    m_roleText.clear();
    m_host = m_creator = m_audioOn = m_speaking = m_sharingScreen = m_handUp = false;
    m_videoForced = m_sipUser = m_localRecordPermission = m_cloudRecordPermission = false;
    m_videoPublished = m_audioPublished = false;
    m_whiteMute = m_blackMute = false;
    m_onStage = true;
    m_authorized = true;
    m_role = 5;
    m_userType = 0;
    m_audioState = 0;
    m_osType = 0;
    m_reward = 0;
    m_joinTime = 0;
    m_volume = 0;
}

std::wstring Participant::userIdCopy() { GUARD; return m_userId.value(); }
std::wstring Participant::userNameCopy() { GUARD; return m_userName.value(); }
