#pragma once

#include "TrackList.h"

#include <zuvsdk/IParticipantInfo.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A text whose pointer, handed out by a getter, is not left dangling when another thread writes
// the field: the pointer stays valid through the next kKeptValues changes of the field (a caller
// reads or copies it long before). Only that many earlier values are kept, so a long meeting with
// many renames does not grow the record.
class StableText {
public:
    static constexpr std::size_t kKeptValues = 8;

    StableText();
    explicit StableText(std::wstring value);
    const wchar_t* c_str() const { return m_current->c_str(); }
    const std::wstring& value() const { return *m_current; }
    void set(std::wstring value);
    std::size_t keptValues() const { return m_retired.size(); }

private:
    std::unique_ptr<std::wstring> m_current;
    std::deque<std::unique_ptr<std::wstring>> m_retired;
};

// One participant or screen-cast stream. Written on the RTC callback queue, read on the UI thread:
// every field is guarded by the record's own lock.
class Participant : public ZUVSDK::IParticipantInfo {
public:
    Participant();
    Participant(std::wstring userId, std::wstring meetingUid, std::wstring userName, std::wstring avatarUrl);
    ~Participant() override;

    const wchar_t* getUserName() override;
    const wchar_t* getAvatarUrl() override;
    bool isCreator() override;
    bool isHost() override;
    const wchar_t* getUserId() override;
    const wchar_t* getMeetingUid() override;
    const wchar_t* getThirdPartyUid() override;
    const wchar_t* getParticipantId() override;
    bool isVideoOn() override;
    bool isVideoPublished() override;
    bool isAudioPublished() override;
    bool isSharingScreen() override;
    bool isAudioMuted() override;
    int getAudioState() override;
    bool isMyself() override;
    bool isHandUp() override;
    int getRole() override;
    bool isSipUser() override;
    bool isSpeaking() override;
    ZUVSDK::IList<ZUVSDK::ITrackInfo*>* getTrackList(ZUVSDK::TrackType type) override;
    const wchar_t* getScreenVideoTrack() override;
    int getUserType() override;
    int getReserved() override;
    bool isOnStage() override;
    bool isAuthorized() override;
    int getOsType() override;
    int getReward() override;
    const wchar_t* getTag() override;
    bool isWhiteMute() override;
    bool isBlackMute() override;
    bool isPhoneCall() override;
    int getClientType() override;
    int64_t getJoinTime() override;
    int getNetworkQuality() override;

    virtual void setAvatarUrl(std::wstring url);
    virtual void setParticipantId(std::wstring id);
    virtual void setAudioState(int state);
    virtual void setUserName(const wchar_t* name);
    virtual void setHost(bool host);
    virtual void setCreator(bool creator);
    virtual void setAudioMuted(bool muted);
    virtual void setVideoOn(std::string deviceId, bool on);
    virtual void setSpeaking(bool speaking);
    virtual void setSharingScreen(bool sharing);
    virtual void setHandUp(bool up);
    virtual void setRole(int role);
    virtual bool isVideoForced();
    virtual void setVideoForced(bool forced);
    virtual void setMyselfUid(const wchar_t* id);
    virtual void setScreenVideoTrack(std::wstring trackId);
    virtual void addCameraVideoTrack(std::string deviceId, std::wstring trackId);
    virtual void removeCameraVideoTrack(std::string deviceId, std::wstring trackId);
    virtual void addAudioTrack(std::wstring trackId);
    virtual void removeAudioTrack(std::wstring trackId);
    virtual int getVideoCount();

    void setThirdPartyUid(std::wstring uid);
    void setSipUser(bool sip);
    void removeVideoStatus(std::string& deviceId);

    // Fields the participants controller writes directly.
    void setLocalRecordPermission(bool on);
    bool localRecordPermission();
    void setCloudRecordPermission(bool on);
    bool cloudRecordPermission();
    void setOnStage(bool on);
    void setAuthorized(bool on);
    void setOsType(int type);
    void setReward(int reward);
    void setRoleText(std::string role);
    std::string roleText();
    void setTag(std::wstring tag);
    void setWhiteMute(bool on);
    void setBlackMute(bool on);
    void setJoinTime(int64_t time);
    void setVolume(int volume);
    int volume();
    void setPhoneCallStatus(int status);
    void setNetworkQuality(int quality);

    // Clears a departing user's record for reuse; identity texts stay.
    void resetForDeparture();

    std::wstring userIdCopy();
    std::wstring userNameCopy();

private:
    mutable std::mutex m_lock;
    StableText m_thirdPartyUid;
    StableText m_meetingUid;
    StableText m_userId;
    StableText m_participantId;
    StableText m_myselfUid;
    StableText m_userName;
    StableText m_avatarUrl;
    bool m_host = false;
    bool m_creator = false;
    bool m_audioOn = false;
    bool m_speaking = false;
    bool m_sharingScreen = false;
    bool m_handUp = false;
    bool m_videoForced = false;
    bool m_sipUser = false;
    bool m_localRecordPermission = false;
    bool m_cloudRecordPermission = false;
    int m_role = 5;
    int m_userType = 0;
    int m_audioState = 0;
    TrackList m_cameraTracks;
    TrackList m_audioTracks;
    TrackList m_otherTracks;
    StableText m_screenVideoTrack;
    bool m_videoPublished = false;
    bool m_audioPublished = false;
    bool m_onStage = true;
    bool m_authorized = true;
    int m_osType = 0;
    int m_reward = 0;
    std::string m_roleText;
    StableText m_tag;
    bool m_whiteMute = false;
    bool m_blackMute = false;
    int64_t m_joinTime = 0;
    int m_volume = 0;
    int m_phoneCallStatus = 0;
    int m_networkQuality = 0;
    int m_clientType = 0;
    std::mutex m_videoStateLock;
    std::map<std::string, bool> m_deviceVideoStates;
};
