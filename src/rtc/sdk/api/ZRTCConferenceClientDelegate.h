#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZRTCConferenceInfo.h"

namespace zuv::rtc::api {

class ZRTCConferenceClient;
class ZRTCRemoteStream;

// The delegate's messages, in the order the bridges send them.
enum class ZRTCConferenceClientMessage {
    kDidAddStream,
    kDidRemovedStream,
    kDidReceiveMessage,
    kDidAddParticipant,
    kDidLeftParticipant,
    kDidDisconnect,
    kDidConferenceUpdate,
    kDidRequestOpenDevice,
    kDidControlledMute,
    kDidRelogin,
    kDidReconnectServer,
    kDidTrackAdded,
    kDidTrackRemoved,
    kDidRecordAdd,
    kDidRecordLeft,
    kDidPcChannelError,
    kDidFreeLayout,
    kDidGetBlackboardSnap,
    kDidLiveChanged,
    kDidLogCommand,
    kDidLink,
    kDidUnLink,
    kDidConferenceError,
    kDidWhiteboardStreamsUpdate,
    kDidResetChatroom,
    kDidNetworkStatus,
    kOnLinkStatus,
    kDidBanLive,
    kDidResourceUpdated,
    kDidGroupMessageReceived,
    kDidSpeecherChanged,
    kDidEnableSpeecherAlert,
    kDidUpdateSpeecher,
    kDidDisableSpeecherAlert,
};
inline constexpr int kZRTCConferenceClientMessageCount = 34;

// What happens in the conference. Every message is optional (empty by default). Conference
// messages run on "ConferenceClientEventQueue" while the core holds its observer mutex, speaker
// messages on the speech-excitation thread: a handler must not set the client's delegate or
// release the client on that thread; hop to a queue of its own first. The client argument is
// null once the client is gone.
class ZRTCConferenceClientDelegate {
public:
    virtual ~ZRTCConferenceClientDelegate() = default;

    // Whether the delegate takes a message; a delegate that does not is never sent it (and a
    // payload only some messages need is then not even parsed). All by default.
    virtual bool respondsTo(ZRTCConferenceClientMessage /*message*/) const { return true; }

    using Client = std::shared_ptr<ZRTCConferenceClient>;

    virtual void conferenceClientDidAddStream(Client, std::shared_ptr<ZRTCRemoteStream> /*stream*/) {}
    virtual void conferenceClientDidRemovedStream(Client, const std::string& /*streamId*/) {}
    virtual void conferenceClientDidReceiveMessage(Client, const std::string& /*message*/,
                                                   const std::string& /*from*/, const std::string& /*to*/)
    {
    }
    virtual void conferenceClientDidAddParticipant(Client, std::shared_ptr<ZRTCConferenceParticipant>) {}
    virtual void conferenceClientDidLeftParticipant(Client, const std::string& /*participantId*/) {}
    virtual void conferenceClientDidDisconnect(Client, const ZRTCConferenceError& /*error*/) {}
    virtual void conferenceClientDidConferenceUpdate(Client, const ZRTCJson&) {}
    virtual void conferenceClientDidRequestOpenDevice(Client, const ZRTCJson&) {}
    virtual void conferenceClientDidControlledMute(Client, const ZRTCJson&) {}
    virtual void conferenceClientDidRelogin(Client, const ZRTCJson& /*errorInfo*/) {}
    virtual void conferenceClientDidReconnectServer(Client, const ZRTCConferenceError& /*error*/) {}
    virtual void conferenceClientDidTrackAdded(Client, const ZRTCConferenceExtSessionInfo&) {}
    virtual void conferenceClientDidTrackRemoved(Client, const ZRTCConferenceExtSessionInfo&) {}
    virtual void conferenceClientDidRecordAdd(Client, const ZRTCConferenceRecord&) {}
    virtual void conferenceClientDidRecordLeft(Client, const ZRTCConferenceRecord&) {}
    virtual void conferenceClientDidPcChannelError(Client, const std::string& /*sessionId*/,
                                                   const std::string& /*streamId*/, std::int32_t /*type*/)
    {
    }
    virtual void conferenceClientDidFreeLayout(Client, const std::string&) {}
    virtual void conferenceClientDidGetBlackboardSnap(Client, const std::string&) {}
    virtual void conferenceClientDidLiveChanged(Client, const std::string& /*sourceID*/,
                                                const std::string& /*liveID*/, const std::string& /*status*/,
                                                const std::string& /*reason*/)
    {
    }
    virtual void conferenceClientDidLogCommand(Client, const std::string&) {}
    virtual void conferenceClientDidLink(Client, const std::string&) {}
    virtual void conferenceClientDidUnLink(Client, const std::string&) {}
    virtual void conferenceClientDidConferenceError(Client, const std::string& /*sessionId*/,
                                                    const std::string& /*streamId*/, std::int32_t /*type*/)
    {
    }
    // An array, or none.
    virtual void conferenceClientDidWhiteboardStreamsUpdate(Client, const ZRTCJson&) {}
    virtual void conferenceClientDidResetChatroom(Client, const std::string&) {}
    virtual void conferenceClientDidNetworkStatus(Client, const std::vector<ZRTCConferenceNetworkStatusInfo>&)
    {
    }
    virtual void conferenceClientOnLinkStatus(Client, const std::string&) {}
    // An object, or none.
    virtual void conferenceClientDidBanLive(Client, const ZRTCJson&) {}
    virtual void conferenceClientDidResourceUpdated(Client, const ZRTCConferenceResource&,
                                                    const std::vector<std::string>& /*updateFields*/)
    {
    }
    // The data first, then the group event type.
    virtual void conferenceClientDidGroupMessageReceived(Client, const std::string& /*data*/,
                                                         const std::string& /*type*/)
    {
    }

    virtual void conferenceClientDidSpeecherChanged(Client, const std::string& /*participantId*/) {}
    virtual void conferenceClientDidEnableSpeecherAlert(Client, const std::string& /*participantId*/,
                                                        std::int64_t /*volume*/)
    {
    }
    virtual void conferenceClientDidUpdateSpeecher(Client, const std::string& /*participantId*/,
                                                   std::int64_t /*volume*/)
    {
    }
    virtual void conferenceClientDidDisableSpeecherAlert(Client, const std::string& /*participantId*/) {}
};

}  // namespace zuv::rtc::api
