#pragma once

#include "NegotiatedCodec.h"
#include "ReceiveStreams.h"
#include "SendStreams.h"
#include "Tracks.h"
#include "platform/webrtc/RtpTransceiver.h"

#include <gst/gst.h>
#ifndef GST_USE_UNSTABLE_API
#define GST_USE_UNSTABLE_API
#endif
#include <gst/webrtc/webrtc.h>

#include <memory>
#include <mutex>

namespace zuv::webrtc::internal {

class GstPeerConnection;
class GstRtpTransceiver;

// Sender and receiver are views on their transceiver; any thread.
class GstRtpSender final : public RtpSender {
public:
    explicit GstRtpSender(std::weak_ptr<GstRtpTransceiver> owner) : m_owner(std::move(owner)) {}
    std::shared_ptr<MediaStreamTrack> track() const override;
    bool setTrack(std::shared_ptr<MediaStreamTrack> track) override;
    MediaKind mediaType() const override;
    std::string id() const override;
    std::uint32_t ssrc() const override;
    std::vector<std::string> streamIds() const override;
    RtpParameters getParameters() const override;
    RtcError setParameters(const RtpParameters& parameters) override;

private:
    std::weak_ptr<GstRtpTransceiver> m_owner;
};

class GstRtpReceiver final : public RtpReceiver {
public:
    explicit GstRtpReceiver(std::weak_ptr<GstRtpTransceiver> owner) : m_owner(std::move(owner)) {}
    std::shared_ptr<MediaStreamTrack> track() const override;
    MediaKind mediaType() const override;
    std::string id() const override;
    std::vector<std::string> streamIds() const override;
    std::vector<std::shared_ptr<MediaStream>> streams() const override;
    std::optional<std::uint32_t> ssrc() const override;

private:
    std::weak_ptr<GstRtpTransceiver> m_owner;
};

// One transceiver of webrtcbin with the branches we attach to it: appsrc -> payloader
// -> webrtcbin on the send side, webrtcbin -> depayloader -> appsink on the receive side.
// State is guarded by m_mutex; pipeline changes come from the signaling queue, except
// the receive branch, which pad-added builds on a streaming thread.
class GstRtpTransceiver final : public RtpTransceiver, public std::enable_shared_from_this<GstRtpTransceiver> {
public:
    GstRtpTransceiver(std::weak_ptr<GstPeerConnection> pc, MediaKind kind, int index,
                      GstWebRTCRTPTransceiver* transceiver);
    ~GstRtpTransceiver() override;
    void createViews();

    MediaKind mediaType() const override { return m_kind; }
    std::optional<std::string> mid() const override;
    std::optional<int> mlineIndex() const override;
    std::shared_ptr<RtpSender> sender() const override { return m_sender; }
    std::shared_ptr<RtpReceiver> receiver() const override { return m_receiver; }
    bool stopped() const override;
    TransceiverDirection direction() const override;
    std::optional<TransceiverDirection> currentDirection() const override;
    RtcError setDirection(TransceiverDirection direction) override;
    void stop() override;

    // Internal, used by the connection and the views.
    mutable std::mutex m_mutex;
    std::weak_ptr<GstPeerConnection> m_pc;
    const MediaKind m_kind;
    const int m_index;
    GstWebRTCRTPTransceiver* m_gst;  // owned reference
    GstPad* m_sinkPad = nullptr;     // requested webrtcbin sink pad, owned reference
    TransceiverDirection m_direction = TransceiverDirection::SendRecv;
    std::optional<TransceiverDirection> m_currentDirection;
    bool m_stopped = false;
    std::optional<std::string> m_mid;
    std::string m_plannedMid;  // the mid our offer will give it
    bool m_adopted = false;    // made for an m-line of a remote offer
    std::optional<int> m_mline;
    std::uint32_t m_ssrc;
    std::vector<std::string> m_streamIds;
    std::shared_ptr<MediaStreamTrack> m_track;
    RtpParameters m_parameters;

    // Send branch.
    GstElement* m_appsrc = nullptr;
    GstElement* m_payloader = nullptr;
    GstElement* m_capsfilter = nullptr;
    NegotiatedCodec m_sendCodec;
    std::shared_ptr<AudioSendStream> m_audioSend;
    std::shared_ptr<VideoSendStream> m_videoSend;

    // Receive side.
    std::shared_ptr<RemoteAudioTrack> m_remoteAudio;
    std::shared_ptr<RemoteVideoTrack> m_remoteVideo;
    std::shared_ptr<ReceiveStream> m_receiveStream;
    std::string m_receiveCodec;
    std::vector<std::string> m_remoteStreamIds;
    std::vector<std::shared_ptr<MediaStream>> m_remoteStreams;
    std::uint32_t m_remoteSsrc = 0;
    std::vector<std::uint32_t> m_remoteSsrcs;  // all the remote description gives this mid
    bool m_remoteSending = false;
    // Counters survive a rebuilt send branch.
    std::uint64_t m_framesEncodedBefore = 0;

    std::shared_ptr<MediaStreamTrack> remoteTrack() const;
    bool sendsNow() const;  // direction allows sending and we are not stopped
    void applySending();    // m_mutex held

private:
    std::shared_ptr<GstRtpSender> m_sender;
    std::shared_ptr<GstRtpReceiver> m_receiver;
};

}  // namespace zuv::webrtc::internal
