#pragma once

#include <memory>
#include <string>

#include "rtc/sioclient/sio_message.h"

namespace zuv::rtc::conference {

using ConstMessage = std::shared_ptr<const sio::message>;

// What the conference client hears from its signaling channel. Called on the socket.io event
// thread or the channel's queue, one call at a time, never under the channel's locks.
class ConferenceSocketSignalingChannelObserver {
public:
    virtual ~ConferenceSocketSignalingChannelObserver() = default;
    virtual void OnUserJoined(ConstMessage user) = 0;
    virtual void OnUserLeft(ConstMessage user) = 0;
    virtual void OnUserUpdated(ConstMessage update) = 0;
    virtual void OnStreamAdded(ConstMessage stream) = 0;
    virtual void OnStreamRemoved(ConstMessage stream) = 0;
    virtual void OnStreamUpdated(ConstMessage stream) = 0;
    virtual void OnServerDisconnected(ConstMessage state) = 0;
    virtual void OnCustomMessage(const std::string& from, const std::string& message,
                                 const std::string& to) = 0;
    virtual void OnSignalingMessage(ConstMessage message) = 0;
    virtual void OnStreamError(ConstMessage stream) = 0;
    virtual void OnStreamId(const std::string& id, const std::string& label) = 0;
    virtual void OnSubscriptionId(const std::string& subscription_id, const std::string& stream_id) = 0;
    virtual void OnConferenceUpdate(ConstMessage update) = 0;
    virtual void OnRequestOpenDevice(ConstMessage request) = 0;
    virtual void OnControlledMute(ConstMessage control) = 0;
    virtual void OnRelogin(ConstMessage result, ConstMessage error) = 0;
    virtual void OnServerReconnect(ConstMessage state) = 0;
    virtual void OnRecordAdded(ConstMessage record) = 0;
    virtual void OnRecordRemoved(ConstMessage record) = 0;
    virtual void OnFreeLayout(const std::string& json) = 0;
    virtual void OnBlackboardSnap(const std::string& json) = 0;
    virtual void OnLiveEvent(const std::string& source_id, const std::string& live_id,
                             const std::string& status, const std::string& reason) = 0;
    virtual void OnLogCommand(const std::string& json) = 0;
    virtual void OnLink(const std::string& json) = 0;
    virtual void OnUnLink(const std::string& json) = 0;
    virtual void OnWhiteboardStreams(const std::string& json) = 0;
    virtual void OnResetChatroom(const std::string& json) = 0;
    virtual void OnNetworkStatus(const std::string& json) = 0;
    virtual void OnLinkStatus(const std::string& json) = 0;
    virtual void OnBanLive(const std::string& json) = 0;
    virtual void OnResourceUpdated(ConstMessage resource) = 0;
    virtual void OnGroupMessage(const std::string& kind, ConstMessage data) = 0;
};

}  // namespace zuv::rtc::conference
