#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtc/sdk/base/Stream.h"
#include "rtc/sioclient/sio_message.h"

namespace zuv::rtc::conference {

struct IceServer {
    std::vector<std::string> urls;
    std::string username;
    std::string password;
};

class ParticipantObserver {
public:
    virtual void ParticipantDidLeave() {}
    virtual void ParticipantDidNickNameUpdate() {}
    virtual void ParticipantDidRoleUpdate() {}
    virtual void ParticipantDidHandLyUpdate() {}
    virtual void ParticipantDidExtensionUpdate(const std::string&) {}
    virtual void ParticipantDidPermissionUpdate(const std::string&) {}
    virtual void ParticipantDidExtraInfoUpdate(const std::string&) {}
    virtual void ParticipantDidPropertyUpdate(const std::string&, const std::string&) {}
    virtual ~ParticipantObserver() = default;
};

// Everything the server says about one participant, as the constructor takes it.
struct ParticipantFields {
    std::string id, role, user, user_id, nickname, update_by, handl, device_type;
    bool publish_audio = false, publish_video = false, subscribe_audio = false, subscribe_video = false;
    std::string extension;
    bool free_layout = false;
    std::string extra_info;
    bool record_local = false, record_server = false;
    std::uint64_t create_time = 0;
    std::int32_t network_status = 0;
    std::string p_extension;
};

// One person in the room. Readers get copies taken under a lock that is never held while
// observers run, so an observer may read the participant it is told about.
class Participant {
public:
    explicit Participant(ParticipantFields fields);
    virtual ~Participant() = default;

    std::string Id() const { return fields_.id; }  // never changes
    ParticipantFields Fields() const;
    std::string Role() const { return Fields().role; }
    std::string Nickname() const { return Fields().nickname; }
    std::string Extension() const { return Fields().extension; }
    std::uint64_t CreateTime() const { return fields_.create_time; }
    std::int32_t NetworkStatus() const { return network_status_; }
    void SetNetworkStatus(std::int32_t status) { network_status_ = status; }

    void AddObserver(ParticipantObserver& observer);
    void RemoveObserver(ParticipantObserver& observer);
    void TriggerOnParticipantLeft();
    // Applies the server's participant update and tells the observers what it changed.
    void TriggerOnParticipantUpdate(const sio::message::ptr& update);

private:
    mutable std::mutex fields_mutex_;  // held only while a field is replaced or copied
    ParticipantFields fields_;
    std::atomic<std::int32_t> network_status_;
    std::mutex observer_mutex_;
    std::vector<ParticipantObserver*> observers_;
};

class ConferenceRecord {
public:
    ConferenceRecord(std::string id, std::string owner, std::string type)
        : id_(std::move(id)), owner_(std::move(owner)), type_(std::move(type))
    {
    }
    virtual ~ConferenceRecord() = default;
    const std::string& Id() const { return id_; }
    const std::string& Owner() const { return owner_; }
    const std::string& Type() const { return type_; }
    std::string Reason() const;
    void SetReason(const std::string& reason);

private:
    const std::string id_, owner_, type_;
    mutable std::mutex reason_mutex_;
    std::string reason_;
};

struct NetworkStatusInfo {
    std::string participant_id;
    std::int32_t network_status = 0;
};

// Room-level settings of the joined room; plain values copied as a whole.
struct RoomSettings {
    std::string id, owner, mode, local_record_permission, record_permission, create_time, conf_id;
    bool audio_muted = false, allow_unmute_by_self = false, in_livecast = false, locked = false;
    bool if_stage = false, if_publish_multi_stream = false, if_multi_cameras = false;
    std::string extension;
    std::int64_t link_num = 0;
    std::string discussion_status;
    std::int32_t discussion_gid = 0, discussion_board_id = 0;
    std::vector<std::string> roles;
    std::vector<IceServer> ice_servers;
};

// The client's picture of the joined room.
class ConferenceInfo {
public:
    virtual ~ConferenceInfo() = default;

    RoomSettings Settings() const;
    void SetSettings(const RoomSettings& settings);
    // Applies the body of the server's room update; "id", "owner" and the lists stay.
    void ApplyConferenceUpdate(const sio::message::ptr& update);

    std::shared_ptr<Participant> Myself() const;
    void SetMyself(std::shared_ptr<Participant> myself);

    std::vector<std::shared_ptr<Participant>> Participants() const;
    std::shared_ptr<Participant> ParticipantById(const std::string& id) const;
    bool HasParticipant(const std::string& id) const;
    bool InsertParticipant(std::shared_ptr<Participant> participant);
    void RemoveParticipantById(const std::string& id);
    void TriggerOnParticipantLeft(const std::string& id);
    void ApplyParticipantUpdate(const std::string& id, const sio::message::ptr& update);
    void ApplyNetworkStatus(const NetworkStatusInfo& info);
    void SortParticipantsByCreateTime();

    std::vector<std::shared_ptr<base::RemoteStream>> RemoteStreams() const;
    std::shared_ptr<base::RemoteStream> StreamById(const std::string& id) const;
    // Returns the stored stream: the new one, or the known one refreshed from it.
    std::shared_ptr<base::RemoteStream> AddOrUpdateStream(std::shared_ptr<base::RemoteStream> stream,
                                                          bool& updated);
    void RemoveStreamById(const std::string& id);
    void TriggerOnStreamEnded(const std::string& id);
    void NotifyStreamMuteState(const std::string& id, base::TrackKind kind, bool muted);
    std::string RemoteStreamOrigin(const std::string& id) const;

    std::vector<std::shared_ptr<ConferenceRecord>> Records() const;
    bool HasRecord(const ConferenceRecord& record) const;
    bool InsertRecord(std::shared_ptr<ConferenceRecord> record);
    // An empty type takes the first record with that id, whatever its type.
    std::shared_ptr<ConferenceRecord> RecordForId(const std::string& id, const std::string& type = {}) const;
    void TriggerOnRecordLeft(const std::string& id, const std::string& type = {});
    bool IsCloudRecording() const;
    bool IsLocalRecording() const;

    // Each id as the JSON text of the server's element.
    std::vector<std::string> WhiteboardStreamIds() const;
    void SetWhiteboardStreamIds(std::vector<std::string> ids);

private:
    mutable std::mutex settings_mutex_;
    RoomSettings settings_;
    mutable std::mutex participants_mutex_;
    std::vector<std::shared_ptr<Participant>> participants_;
    std::shared_ptr<Participant> myself_;
    mutable std::mutex remote_streams_mutex_;
    std::vector<std::shared_ptr<base::RemoteStream>> remote_streams_;
    mutable std::mutex records_mutex_;
    std::vector<std::shared_ptr<ConferenceRecord>> records_;
    mutable std::mutex whiteboard_stream_ids_mutex_;
    std::vector<std::string> whiteboard_stream_ids_;
};

// Readers of the server's objects; false (and nothing built) for an object that is unusable.
bool ReadParticipant(const sio::message::ptr& object, std::shared_ptr<Participant>& out);
bool ReadConferenceRecord(const sio::message::ptr& object, std::shared_ptr<ConferenceRecord>& out);

// Stream type codes kept per stream id.
enum StreamTypeCode : int { kForwardStream = 1, kScreenStream = 2, kMixedStream = 3 };
struct ParsedStream {
    std::shared_ptr<base::RemoteStream> stream;  // a RemoteMixedStream for kMixedStream
    int type_code = kForwardStream;
};
// Builds the stream of one description; false (logged) for a description to ignore.
bool ParseStreamDescription(const sio::message::ptr& description, ParsedStream& out);
std::unordered_map<std::string, std::string> AttributesFromStreamInfo(const sio::message::ptr& info);

// Reads the room information of a login reply (join) or a "conferenceInfo" reply into `info`.
// Each stream description goes to `on_stream`; ICE servers, when the room names them, go to
// `ice_servers` (set to true in `has_ice_servers`). False when the room (or, on join, the local
// participant) could not be read: its lists were then not read either.
bool ParseRoomInformation(const sio::message::ptr& reply, ConferenceInfo& info, bool join,
                          const std::function<void(const sio::message::ptr&)>& on_stream,
                          std::vector<IceServer>& ice_servers, bool& has_ice_servers);

// Any message as the styled JSON text of its value (a text as a JSON string).
std::string MessageToJsonText(const sio::message::ptr& message);
// RFC 4648 with padding; the lenient decoder skips foreign characters and missing padding.
std::string EncodeBase64(const std::string& bytes);
std::string DecodeBase64Lenient(const std::string& text);

}  // namespace zuv::rtc::conference
