#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ConferenceHandleClient.h"
#include "ConferenceHandles.h"
#include "ConferenceInfo.h"
#include "ConferencePeerConnectionChannel.h"
#include "ConferenceSocketSignalingChannel.h"
#include "MediaHealth.h"
#include "RemoteMixedStream.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ObserverList.h"
#include "platform/dispatch/SerialQueue.h"

namespace zuv::rtc::conference {

struct ConferenceClientConfiguration {
    std::vector<IceServer> ice_servers;
    std::int32_t candidate_network_policy = 1;
    bool disable_ipv6 = true;
    bool disable_ipv6_on_wifi = true;
    std::int32_t max_ipv6_networks = 5;
};

// One track of a session as the server announced it.
struct TrackRecord {
    std::string owner, transport_id, track_id;
    std::int32_t track_kind = 0;  // 1 audio, 2 video, 3 both, 4 other, 0 not given
    std::string direction;        // "in": published by this client; "out": received
    std::string audio_source = "mic", video_source = "camera";
    std::string audio_ssrc, video_ssrc;
    std::string audio_status = "active", video_status = "inactive";
    std::string stream_from_id, reason;
    std::vector<std::pair<std::int64_t, std::int64_t>> subscribe_resolutions;
    // The participant the speaker table holds the audio ssrc under (empty: not in the table).
    std::string speaker_id;
};

// One shared resource of the room.
struct ConferenceResource {
    std::string no, category, status, userId, deviceType, role, assignMode;
};
using ResourceMap = std::unordered_map<std::string, std::shared_ptr<ConferenceResource>>;

// What the application hears of its conference. Operations run on the thread named in the
// client's comments. Once RemoveObserver returns the observer is not called again, so its owner
// may delete it then (but not from inside its own call).
class ConferenceClientObserver {
public:
    virtual void OnStreamAdded(std::shared_ptr<base::RemoteStream>) {}
    virtual void OnStreamAdded(std::shared_ptr<RemoteMixedStream>) {}
    virtual void OnStreamRemoved(const std::string& /*stream_id*/) {}
    virtual void OnMessageReceived(const std::string& /*message*/, const std::string& /*from*/,
                                   const std::string& /*to*/)
    {
    }
    virtual void OnParticipantJoined(std::shared_ptr<Participant>) {}
    virtual void OnParticipantLeft(const std::string& /*participant_id*/) {}
    virtual void OnServerDisconnected(const base::Exception&) {}
    virtual void OnConferenceUpdate(const std::string&) {}
    virtual void OnRequestOpenDevice(const std::string&) {}
    virtual void OnControlledMute(const std::string&) {}
    virtual void OnRelogin(const std::string&) {}
    virtual void OnServerReconnect(const base::Exception&) {}
    virtual void OnTrackAdded(std::shared_ptr<TrackRecord>) {}
    virtual void OnTrackRemoved(const std::string& /*transport_id*/, const std::string& /*track_id*/) {}
    virtual void OnRecordAdded(std::shared_ptr<ConferenceRecord>) {}
    virtual void OnRecordLeft(std::shared_ptr<ConferenceRecord>) {}
    virtual void OnPcChannelError(const std::string& /*session_id*/, const std::string& /*stream_id*/,
                                  std::shared_ptr<base::Exception>)
    {
    }
    virtual void OnFreeLayout(const std::string&) {}
    virtual void OnBlackboardSnap(const std::string&) {}
    virtual void OnLiveChanged(const std::string& /*source_id*/, const std::string& /*live_id*/,
                               const std::string& /*status*/, const std::string& /*reason*/)
    {
    }
    virtual void OnLogCommand(const std::string&) {}
    virtual void OnLink(const std::string&) {}
    virtual void OnUnLink(const std::string&) {}
    virtual void OnConferenceError(const std::string& /*session_id*/, const std::string& /*stream_id*/,
                                   std::shared_ptr<base::Exception>)
    {
    }
    virtual void OnWhiteboardStreams(const std::string&) {}
    virtual void OnResetChatroom(const std::string&) {}
    virtual void OnNetworkStatus(const std::vector<std::shared_ptr<NetworkStatusInfo>>&) {}
    virtual void OnLinkStatus(const std::string&) {}
    virtual void OnBanLive(const std::string&) {}
    virtual void OnResourceUpdated(std::shared_ptr<ConferenceResource>,
                                   const std::vector<std::string>& /*changed*/)
    {
    }
    virtual void OnGroupMessage(const std::string& /*type*/, const std::string& /*message*/) {}
    virtual ~ConferenceClientObserver() = default;
};

// One conference session of the local user: login, room model, sessions and notifications.
// Posted notifications and callbacks run on the queue "ConferenceClientEventQueue"; direct ones
// on the signaling channel's thread, outside the list's lock (an observer may add or remove
// observers from inside a notification; removal waits for a call running elsewhere). Always owned
// by a shared pointer.
class ConferenceClient : public ConferenceSocketSignalingChannelObserver,
                         public ConferencePeerConnectionChannelObserver,
                         public ConferenceHandleClient,
                         public std::enable_shared_from_this<ConferenceClient> {
public:
    using JoinSuccess = std::function<void(std::shared_ptr<ConferenceInfo>)>;
    using Failure = std::function<void(std::unique_ptr<base::Exception>)>;

    // `channel`, `clock` and `make_peer_connection` are for tests: a channel of the test's own,
    // virtual time and the sessions' peer connections.
    static std::shared_ptr<ConferenceClient> Create(
        const ConferenceClientConfiguration& configuration,
        std::shared_ptr<ConferenceSocketSignalingChannel> channel = {},
        zuv::platform::Clock* clock = nullptr, PeerConnectionMaker make_peer_connection = {});
    ~ConferenceClient() override;

    void AddObserver(ConferenceClientObserver& observer);
    void RemoveObserver(ConferenceClientObserver& observer);
    void AddStreamUpdateObserver(ConferenceStreamUpdateObserver& observer) override;
    void RemoveStreamUpdateObserver(ConferenceStreamUpdateObserver& observer) override;
    // Releases the event queue; nothing is posted afterwards.
    void ClearEventQueueTask();
    std::shared_ptr<zuv::platform::SerialQueue> EventQueue() const override;

    void Join(const std::string& token, const std::string& participant_info, JoinSuccess on_success,
              Failure on_failure);
    void Leave(std::function<void()> on_success, Failure on_failure);
    void LeaveForWebRTC(bool leave, const std::string& session_id, std::function<void()> on_success,
                        Failure on_failure);

    // Room-information request, synchronised into the current room model.
    void GetConferenceInfo(JoinSuccess on_success, Failure on_failure);
    void Send(const std::string& message, const std::string& receiver, std::function<void()> on_success,
              Failure on_failure);
    void UpdateConference(const std::string& json, std::function<void(const std::string&)> on_success,
                          Failure on_failure);
    void UpdateParticipant(const std::string& json, std::function<void(const std::string&)> on_success,
                           Failure on_failure);
    void ParticipantControl(const std::string& json, std::function<void(const std::string&)> on_success,
                            Failure on_failure);
    void SendFreeLayout(const std::string& json, std::function<void()> on_success, Failure on_failure);
    // Starts a recording; success carries the recording's id.
    void Record(const std::string& json, std::function<void(const std::string&)> on_success,
                Failure on_failure);
    void UnRecord(const std::string& json, std::function<void()> on_success, Failure on_failure);
    void DropPartitipant(const std::string& json, std::function<void(const std::string&)> on_success,
                         Failure on_failure);
    void CloseConference(std::function<void(const std::string&)> on_success, Failure on_failure);
    void StreamControl(const std::string& json, std::function<void()> on_success, Failure on_failure);
    // Starts or stops live streaming; the room's live flag follows a successful "start".
    void LiveControl(const std::string& json, std::function<void()> on_success, Failure on_failure);
    void getFreeLayouts(const std::string& version, std::function<void(const std::string&)> on_success,
                        Failure on_failure);
    void getBlackboardSnap(const std::string& snap_id, const std::string& layout_id,
                           std::function<void(const std::string&)> on_success, Failure on_failure);

    // A request of the caller's own naming, sent as it is (an empty text sends no argument).
    void SendCommonCommand(const std::string& name, const std::string& json,
                           std::function<void(const std::string&)> on_success, Failure on_failure);
    // Fetches one category of the room's resources and replaces it in the table.
    void SyncResources(const std::string& category, std::function<void(ResourceMap)> on_success,
                       Failure on_failure);
    std::shared_ptr<ConferenceResource> Resource(const std::string& category, const std::string& no) const;

    // One session per call; success once the server announced the stream's track in it.
    void Publish(const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                 const std::vector<base::PublishOptions>& options,
                 std::function<void(std::shared_ptr<ConferencePublication>)> on_success, Failure on_failure);
    void Subscribe(const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                   const std::vector<base::SubscribeOptions>& options,
                   std::function<void(std::shared_ptr<ConferenceSubscription>)> on_success,
                   Failure on_failure);
    // Restarts ICE on a session of either kind.
    void IceRestart(const std::string& session_id, std::function<void(const std::string&)> on_success,
                    Failure on_failure);
    // Asks for another resolution of one stream received in a subscribe session.
    void UpdateSubscribeInfo(const std::string& session_id, const std::string& stream_id, std::uint64_t width,
                             std::uint64_t height, std::function<void(const std::string&)> on_success,
                             Failure on_failure);
    // Several streams on one connection: streams join and leave a session of their own kind; an
    // addition succeeds once the server announced the last added stream's track in the session.
    void AddPublishStream(const std::string& session_id,
                          const std::vector<std::shared_ptr<base::LocalStream>>& streams,
                          const std::vector<base::PublishOptions>& options,
                          std::function<void(const std::string&)> on_success, Failure on_failure);
    void RemovePublishStream(const std::string& session_id, const std::vector<std::string>& stream_ids,
                             std::function<void(const std::string&)> on_success, Failure on_failure);
    void AddSubscribeStream(const std::string& session_id,
                            const std::vector<std::shared_ptr<base::RemoteStream>>& streams,
                            const std::vector<base::SubscribeOptions>& options,
                            std::function<void(const std::string&)> on_success, Failure on_failure);
    void RemoveSubscribeStream(const std::string& session_id, const std::vector<std::string>& stream_ids,
                               std::function<void(const std::string&)> on_success, Failure on_failure);
    base::ChannelConfiguration MakeChannelConfiguration() const;
    base::ChannelConfiguration MakeSubscribeChannelConfiguration(const base::SubscribeOptions& options) const;
    std::shared_ptr<base::RemoteStream> RemoteStreamById(const std::string& id) const;
    std::vector<std::shared_ptr<TrackRecord>> TrackRecords() const;
    // The "bitrate" text of a subscription update for a multiplier.
    static std::string BitrateMultiplierText(double multiplier);
    // "active" or "inactive" as the health checks see the received ssrc; read on the event queue.
    std::string TrackStatusBySsrc(const std::string& ssrc) const;
    // The ssrcs the health checks keep, as "<table> <ssrc>" sorted; read on the event queue.
    std::vector<std::string> KeptSsrcs() const;

    // Confirms an operation on a session: checks the track records every 100 ms, 31 times.
    void CheckPccOperationSuccess(const std::string& session_id, const std::string& stream_id,
                                  const std::string& message, const std::string& operation,
                                  std::function<void(const std::string&)> on_success, Failure on_failure);
    // Takes a failed session out of the client and tells the observers once per channel.
    void NotifyPccError(const std::string& session_id, const std::string& stream_id,
                        const std::string& pcc_uid, std::shared_ptr<base::Exception> exception,
                        bool force_report);
    // Checks between confirmations, and how many a confirmation makes.
    static constexpr std::chrono::milliseconds kConfirmationInterval{100};
    static constexpr int kConfirmationChecks = 31;
    static constexpr std::chrono::milliseconds kStatisticsTick{1000};

    std::shared_ptr<ConferenceInfo> CurrentConferenceInfo() const;
    bool IsConnected() const { return signaling_channel_connected_; }
    bool IsReconnecting() const { return server_reconnecting_; }
    std::vector<IceServer> IceServers() const;

    // Connection test of every server operation; posts 3001 to on_failure when offline.
    bool CheckSignalingChannelOnline(const Failure& on_failure);
    // Control requests carry a JSON object; anything else is refused before it is sent.
    bool CheckJsonObject(const std::string& json, const Failure& on_failure);
    std::shared_ptr<ConferencePeerConnectionChannel> GetConferencePeerConnectionChannel(
        const std::string& session_id, const std::string& pcc_uid = {}) const;

    // ConferenceHandleClient.
    void Mute(const std::string& session_id, const std::string& stream_id, base::TrackKind kind,
              Done on_success, Failed on_failure) override;
    void Unmute(const std::string& session_id, const std::string& stream_id, base::TrackKind kind,
                Done on_success, Failed on_failure) override;
    void GetConnectionStats(const std::string& session_id,
                            std::function<void(std::shared_ptr<base::ConnectionStats>)> on_success,
                            Failed on_failure) override;
    void GetStats(const std::string& session_id,
                  std::function<void(std::shared_ptr<const zuv::webrtc::RtcStatsReport>)> on_success,
                  Failed on_failure) override;
    void UpdateSubscription(const std::string& subscription_id, const std::string& stream_id,
                            const SubscriptionUpdateOptions& options, Done on_success,
                            Failed on_failure) override;
    void UnPublish(const std::string& publication_id, Done on_success, Failed on_failure) override;
    void UnSubscribe(const std::string& subscription_id, Done on_success, Failed on_failure) override;

    // Signaling-channel observer.
    void OnUserJoined(ConstMessage user) override;
    void OnUserLeft(ConstMessage user) override;
    void OnUserUpdated(ConstMessage update) override;
    void OnStreamAdded(ConstMessage stream) override;
    void OnStreamRemoved(ConstMessage stream) override;
    void OnStreamUpdated(ConstMessage stream) override;
    void OnServerDisconnected(ConstMessage state) override;
    void OnCustomMessage(const std::string& from, const std::string& message, const std::string& to) override;
    void OnSignalingMessage(ConstMessage message) override;
    void OnStreamError(ConstMessage stream) override;
    void OnStreamId(const std::string& id, const std::string& label) override;
    void OnSubscriptionId(const std::string& subscription_id, const std::string& stream_id) override;
    void OnConferenceUpdate(ConstMessage update) override;
    void OnRequestOpenDevice(ConstMessage request) override;
    void OnControlledMute(ConstMessage control) override;
    void OnRelogin(ConstMessage result, ConstMessage error) override;
    void OnServerReconnect(ConstMessage state) override;
    void OnRecordAdded(ConstMessage record) override;
    void OnRecordRemoved(ConstMessage record) override;
    void OnFreeLayout(const std::string& json) override;
    void OnBlackboardSnap(const std::string& json) override;
    void OnLiveEvent(const std::string& source_id, const std::string& live_id, const std::string& status,
                     const std::string& reason) override;
    void OnLogCommand(const std::string& json) override;
    void OnLink(const std::string& json) override;
    void OnUnLink(const std::string& json) override;
    void OnWhiteboardStreams(const std::string& json) override;
    void OnResetChatroom(const std::string& json) override;
    void OnNetworkStatus(const std::string& json) override;
    void OnLinkStatus(const std::string& json) override;
    void OnBanLive(const std::string& json) override;
    void OnResourceUpdated(ConstMessage resource) override;
    void OnGroupMessage(const std::string& kind, ConstMessage data) override;

    // Peer-connection channel observer.
    void OnStreamError(std::shared_ptr<base::Stream> stream, std::shared_ptr<base::Exception> exception,
                       const std::string& session_id, const std::string& pcc_uid) override;

    // How long a login may take before it fails with 3009.
    static constexpr std::chrono::milliseconds kLoginTimeout{20000};

private:
    ConferenceClient(const ConferenceClientConfiguration& configuration,
                     std::shared_ptr<ConferenceSocketSignalingChannel> channel, zuv::platform::Clock* clock,
                     PeerConnectionMaker make_peer_connection);

    static std::shared_ptr<ConferenceClient> Started(std::shared_ptr<ConferenceClient> client);
    bool Post(std::function<void()> task);
    void PostDelayed(std::chrono::milliseconds delay, std::function<void()> task);
    // Direct notification: the observers called outside the list's lock.
    void NotifyDirect(const std::function<void(ConferenceClientObserver&)>& call);
    // Posted notification: one task per observer, in registration order; an observer removed
    // before its task runs is not called.
    void NotifyPosted(const std::function<void(ConferenceClientObserver&)>& call);
    void PostFailure(const Failure& on_failure, std::int32_t code, const std::string& text);
    // Callbacks handed to the signaling channel, moved onto the event queue.
    Failure Posted(Failure on_failure);
    std::function<void(sio::message::ptr)> PostedText(std::function<void(const std::string&)> on_success);
    template <typename... A>
    std::function<void(A...)> WrapOnEventQueue(std::function<void(A...)> callback);

    void OnLoginSucceeded(int index, sio::message::ptr reply, JoinSuccess on_success);
    void OnLoginFailed(int index, std::unique_ptr<base::Exception> exception);
    void OnLoginWatchdog(int index);
    std::int32_t CurrentLoginIndex();
    void DropSessions(bool clear_subscribe_labels);

    void ParseConferenceInfo(const sio::message::ptr& reply, const std::shared_ptr<ConferenceInfo>& info,
                             bool join);
    void ParseStreamInfo(const sio::message::ptr& description, const std::shared_ptr<ConferenceInfo>& room,
                         bool joining);
    // Feeds what changed between the current room and a fresh room-information reply
    // through the ordinary handlers, so observers hear each change once.
    void SyncConferenceInfo(const sio::message::ptr& reply, const std::shared_ptr<ConferenceInfo>& fresh);
    void HandleUserJoined(const sio::message::ptr& user);
    void HandleUserLeft(const sio::message::ptr& user);
    void TriggerOnUserUpdate(const sio::message::ptr& update);
    void TriggerOnStreamRemoved(const sio::message::ptr& message);
    void TriggerOnStreamUpdated(const sio::message::ptr& message);
    void TriggerOnRecordAdd(const sio::message::ptr& message);
    // A local and a server recording may share an id: a known type names which one ended.
    void TriggerOnRecordLeft(const sio::message::ptr& message, const std::string& type = {});
    void NotifyStreamMuteState(const std::string& stream_id, base::TrackKind kind, bool muted);
    void MuteOrUnmute(const std::string& session_id, const std::string& stream_id, base::TrackKind kind,
                      bool mute, Done on_success, Failed on_failure);
    void NotifyTrackInfo(std::shared_ptr<TrackRecord> record, const std::string& session_type);
    void CheckPccOnce(std::shared_ptr<int> count, const std::string& session_id, const std::string& stream_id,
                      const std::string& message, const std::string& operation,
                      std::function<void(const std::string&)> on_success, Failure on_failure);
    // Drops a session's track records; returns them.
    std::vector<std::shared_ptr<TrackRecord>> EraseTrackRecordsOf(const std::string& session_id);
    // Drops the health states of an ended session and the statuses of its received ssrcs; on
    // the event queue, or through the Later form from any thread.
    void ForgetSessionHealth(const std::string& session_id);
    void ForgetSessionHealthLater(std::vector<std::string> session_ids);
    // Whether a received track of the session still has its health state under this ssrc.
    bool ReceivesSsrc(const std::string& session_id, const std::string& ssrc) const;
    // Statistics every second: publish sessions every 2nd tick, subscribe sessions every 5th.
    void StatisticsTick();
    void OnPublishStats(const std::shared_ptr<ConferencePeerConnectionChannel>& pc,
                        const zuv::webrtc::RtcStatsReport& report);
    void OnSubscribeStats(const std::shared_ptr<ConferencePeerConnectionChannel>& pc,
                          const zuv::webrtc::RtcStatsReport& report);
    void HandleHealthVerdict(const HealthVerdict& verdict,
                             const std::shared_ptr<ConferencePeerConnectionChannel>& pc,
                             const std::string& stream_id);
    // The received stream's statistics line, or what its health check found instead.
    static void LogSubscribeSample(const zuv::webrtc::RtcStatsReport& report, const zuv::webrtc::RtcStats& s,
                                   const HealthVerdict& verdict, const std::string& session_id,
                                   const std::string& ssrc, bool audio);
    void NotifyConferenceError(const std::string& session_id, const std::string& stream_id,
                               std::shared_ptr<base::Exception> exception);
    // A publish or subscribe attempt that failed gives back its connection: its channel leaves
    // its list and closes, on the event queue (the channel may be reporting under its own lock).
    void EndFailedAttempt(std::weak_ptr<ConferencePeerConnectionChannel> channel);
    // Takes the channel out of whichever list holds it; true when one did.
    bool TakeOutChannel(const std::shared_ptr<ConferencePeerConnectionChannel>& channel);
    // Ends a session of the given kind only: an id of the other kind is refused.
    void EndSession(bool publish, const std::string& session_id, Done on_success, Failed on_failure);
    // The channel of a session of the given kind, or none.
    std::shared_ptr<ConferencePeerConnectionChannel> SessionChannel(bool publish,
                                                                    const std::string& session_id) const;
    // Whether the channel is still one of the client's sessions of the given kind.
    bool HoldsChannel(bool publish, const std::shared_ptr<ConferencePeerConnectionChannel>& channel) const;
    // Checks shared by the additions and removals of streams; the channel when they pass.
    std::shared_ptr<ConferencePeerConnectionChannel> StreamChangeChannel(bool publish,
                                                                         const std::string& session_id,
                                                                         bool list_empty,
                                                                         const char* empty_text,
                                                                         const Failure& on_failure);
    void ConfirmAddition(const std::string& session_id, const std::string& last_id,
                         const std::string& message, const char* operation,
                         std::function<void(const std::string&)> on_confirmed, Failure on_failure);

    ConferenceClientConfiguration configuration_;
    mutable std::mutex configuration_mutex_;  // ICE servers replaced by the room's
    zuv::platform::Clock* clock_;
    PeerConnectionMaker make_peer_connection_;
    mutable std::mutex event_queue_mutex_;
    std::shared_ptr<zuv::platform::SerialQueue> event_queue_;
    std::shared_ptr<ConferenceSocketSignalingChannel> signaling_channel_;

    zuv::platform::ObserverList<ConferenceClientObserver> observers_;
    std::atomic<bool> signaling_channel_connected_{false};
    std::atomic<bool> server_reconnecting_{false};

    mutable std::mutex publish_pcs_mutex_;
    std::unordered_map<std::string, std::string> publish_id_label_map_;
    std::vector<std::shared_ptr<ConferencePeerConnectionChannel>> publish_pcs_;
    mutable std::mutex subscribe_pcs_mutex_;
    std::unordered_map<std::string, std::string> subscribe_id_label_map_;
    std::vector<std::shared_ptr<ConferencePeerConnectionChannel>> subscribe_pcs_;

    mutable std::mutex stream_tables_mutex_;
    std::unordered_map<std::string, std::shared_ptr<base::RemoteStream>> remote_stream_map_;
    std::unordered_map<std::string, int> remote_stream_type_map_;

    mutable std::mutex conference_info_mutex_;
    std::shared_ptr<ConferenceInfo> current_conference_info_;

    // Health states and track statuses: touched only on the event queue.
    std::map<std::int64_t, std::shared_ptr<PublishHealth>> publish_audio_health_, publish_video_health_;
    std::map<std::string, std::shared_ptr<SubscribeHealth>> subscribe_audio_health_, subscribe_video_health_;
    std::map<std::string, std::string> track_status_by_ssrc_;
    std::int32_t stats_tick_count_ = 0;

    mutable std::mutex resource_mutex_;
    std::unordered_map<std::string, ResourceMap> resources_;

    mutable std::mutex track_records_mutex_;
    std::vector<std::shared_ptr<TrackRecord>> track_records_;

    zuv::platform::ObserverList<ConferenceStreamUpdateObserver> stream_update_observers_;

    std::mutex login_mutex_;  // login_index_, login_map_, join_failure_callback_
    std::int32_t login_index_ = 0;
    std::map<std::int32_t, bool> login_map_;
    Failure join_failure_callback_;
    std::int32_t failed_login_index_ = 0;  // highest attempt already reported as failed
};

}  // namespace zuv::rtc::conference
