#pragma once

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rtc/sdk/conference/ConferenceInfo.h"

namespace zuv::rtc::api {

class ZRTCStream;
class ZRTCRemoteStream;
class ZRTCConferenceParticipant;
class ParticipantObserverObjcImpl;

// A parsed JSON payload; none when the text did not parse.
using ZRTCJson = std::optional<Json::Value>;

// Changes of one participant. Called on the conference client's event thread; the participant
// can be read from inside (its record is copied before anyone is told).
class ZRTCConferenceParticipantDelegate {
public:
    virtual ~ZRTCConferenceParticipantDelegate() = default;
    virtual void participantDidLeave(std::shared_ptr<ZRTCConferenceParticipant> /*participant*/) {}
    virtual void participantDidNickNameUpdate(std::shared_ptr<ZRTCConferenceParticipant> /*participant*/) {}
    virtual void participantDidRoleUpdate(std::shared_ptr<ZRTCConferenceParticipant> /*participant*/) {}
    virtual void participantDidHandLyUpdate(std::shared_ptr<ZRTCConferenceParticipant> /*participant*/) {}
    virtual void participantDidExtensionUpdate(std::shared_ptr<ZRTCConferenceParticipant> /*participant*/,
                                               const ZRTCJson& /*updateExtension*/)
    {
    }
    virtual void participantDidExtraInfoUpdate(std::shared_ptr<ZRTCConferenceParticipant> /*participant*/,
                                               const ZRTCJson& /*updateExtraInfo*/)
    {
    }
    virtual void participantDidPermissionUpdate(std::shared_ptr<ZRTCConferenceParticipant> /*participant*/,
                                                const ZRTCJson& /*updatePermission*/)
    {
    }
};

// A live read-only view of one participant record. Always shared-owned.
class ZRTCConferenceParticipant : public std::enable_shared_from_this<ZRTCConferenceParticipant> {
public:
    explicit ZRTCConferenceParticipant(std::shared_ptr<conference::Participant> native);
    ~ZRTCConferenceParticipant();
    static std::shared_ptr<ZRTCConferenceParticipant> initWithNativeParticipant(
        std::shared_ptr<conference::Participant> native);

    std::string participantId() const;
    std::string userId() const;
    std::string role() const;
    std::string nickName() const;
    std::string handL() const;
    std::string updateBy() const;
    std::string extension() const;
    std::string extraInfo() const;
    std::string deviceType() const;
    bool hasPublishAudioPermission() const;
    bool hasPublishVideoPermission() const;
    bool freeLayout() const;
    std::int64_t createTime() const;
    std::int64_t networkStatus() const;
    std::shared_ptr<conference::Participant> nativeParticipant() const { return native_; }

    void setDelegate(std::shared_ptr<ZRTCConferenceParticipantDelegate> delegate);
    std::shared_ptr<ZRTCConferenceParticipantDelegate> delegate() const { return delegate_.lock(); }

private:
    using Bridge =
        std::unique_ptr<ParticipantObserverObjcImpl, std::function<void(ParticipantObserverObjcImpl*)>>;
    std::shared_ptr<conference::Participant> native_;
    Bridge bridge_;
    std::weak_ptr<ZRTCConferenceParticipantDelegate> delegate_;
    std::mutex delegate_mutex_;
};

struct ZRTCConferenceRecord {
    std::string Id;
    std::string owner;
    std::string type;  // "server": made by the server; anything else: a local recording
    std::string reason;
};

struct ZRTCConferenceIceServer {
    std::vector<std::string> urls;
    std::string username;
    std::string password;
};

struct ZRTCConferenceNetworkStatusInfo {
    std::string pid;
    std::int64_t networkStatus = 0;
};

struct ZRTCConferenceResource {
    std::optional<std::string> category, no, userId, deviceType, role;
    std::optional<std::string> assignMode = std::string("manual");
    std::int64_t status = 0;  // 0 available, 1 assigned, -1 anything else

    static std::int64_t statusWithValue(const std::optional<std::string>& value);
};

struct ZRTCConferenceExtSessionInfo {
    std::optional<std::string> streamFromId;
    std::optional<std::string> direction;
    std::optional<std::string> trackId;
};

// An error of the conference connection, as the delegate hears it.
struct ZRTCConferenceError {
    std::int64_t code = 0;
    std::string message;
};

// A live read-only view of the room record: every read asks the record again, lists and
// participant objects are made anew on each read.
class ZRTCConferenceInfo {
public:
    explicit ZRTCConferenceInfo(std::shared_ptr<const conference::ConferenceInfo> native);
    static std::shared_ptr<ZRTCConferenceInfo> initWithNativeInfo(
        std::shared_ptr<const conference::ConferenceInfo> native);

    std::string conferenceId() const;
    std::string confID() const;
    std::string owner() const;
    std::vector<std::shared_ptr<ZRTCConferenceParticipant>> participants() const;
    std::shared_ptr<ZRTCConferenceParticipant> myself() const;  // null before the own participant is known
    // Mixed remote streams come as ZRTCRemoteMixedStream.
    std::vector<std::shared_ptr<ZRTCRemoteStream>> remoteStreams() const;
    std::vector<ZRTCConferenceRecord> records() const;
    std::vector<Json::Value> roles() const;
    bool forceAudioMuted() const;
    bool allowUnmuteBySelf() const;
    bool isLocked() const;
    bool isRecording() const;
    bool isLocalRecording() const;
    bool isCloudRecording() const;
    bool isInLivecasting() const;
    std::string createTime() const;
    bool ifStage() const;
    std::string extension() const;
    std::int64_t linkNum() const;
    std::vector<std::string> whiteboardStreamIds() const;
    bool IfMultiCameras() const;
    bool IfPublishMultiStream() const;
    std::vector<ZRTCConferenceIceServer> iceServers() const;
    std::string mode() const;
    std::string LocalRecordPermission() const;
    std::string discussionStatus() const;
    std::int64_t discussionGID() const;
    std::int64_t discussionBoardId() const;
    std::shared_ptr<const conference::ConferenceInfo> nativeInfo() const { return native_; }

private:
    std::shared_ptr<const conference::ConferenceInfo> native_;
};

}  // namespace zuv::rtc::api
