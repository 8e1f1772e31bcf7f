#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/webrtc/VideoRecordingTap.h"

namespace zuv::recorder {

// Puts the WebRTC layer's video taps into the recorder: every sender and receiver registers
// for key-frame requests under its stream id and hands its H.264 frames over while a
// recording runs. Two taps may carry one stream (it is subscribed twice): the recording
// follows whichever of them is there. The RTC SDK installs one with setVideoTapObserver; a tap's track is
// named as the engine named it (RecorderApi::NameVideoTracks), else by its track id.
class RecorderVideoTaps final : public webrtc::VideoTapObserver {
public:
    using StreamIdOf = std::function<std::string(const webrtc::VideoStreamTap&)>;
    explicit RecorderVideoTaps(StreamIdOf streamIdOf = {});

    // A receiver's id is cut before its first '-'; a sender without an id is "00".
    static std::string RecorderId(webrtc::VideoStreamTap::Direction direction, const std::string& streamId);
    // The id a tap's frames are filed under.
    std::string IdOf(const webrtc::VideoStreamTap& tap) const;
    // The id the stream itself carries (empty: nothing of it is recorded).
    std::string RawId(const webrtc::VideoStreamTap& tap) const;

    void onTapAdded(webrtc::VideoStreamTap& tap) override;
    // A tap that records its stream only while no other tap carries it (the camera's own
    // encoder while its send stream is gone); removed with onTapRemoved.
    void AddStandIn(webrtc::VideoStreamTap& tap);
    // Whether the tap's frames are the ones recorded for its id.
    bool Holds(const webrtc::VideoStreamTap& tap);
    // The clock that tells a quiet tap (tests drive it).
    void SetClock(std::function<std::chrono::steady_clock::time_point()> now);
    void onTapRemoved(webrtc::VideoStreamTap& tap) override;
    void onTapFrame(webrtc::VideoStreamTap& tap, const webrtc::EncodedImage& image) override;

private:
    struct Entry {
        std::string id;
        bool recorded = false;  // holds its id: its frames are the recorded ones
        bool standIn = false;
        bool awaitingKey = false;  // taken over: its pictures are kept from a key frame on
        std::chrono::steady_clock::time_point heldSince, lastFrame;
        bool codecLogged = false;
        bool nullLogged = false;
    };
    using Clock = std::chrono::steady_clock;
    // m_mutex held by all of these. Of the taps that carry one id, one holds it; when it goes,
    // follows another id or goes quiet, the id is handed to one of the others.
    void Register(webrtc::VideoStreamTap& tap, Entry& entry, const std::string& id);
    void Hold(webrtc::VideoStreamTap& tap, Entry& entry, bool handedOver);
    // Whether the tap holds its id, taking it from a holder that went quiet (or from the stand-in).
    bool TakeOver(webrtc::VideoStreamTap& tap, Entry& entry, Clock::time_point now);
    void Release(webrtc::VideoStreamTap& tap, Entry& entry);
    void HandOn(const std::string& id);
    Entry* Holder(const std::string& id, const webrtc::VideoStreamTap** tap);

    StreamIdOf m_streamIdOf;
    std::mutex m_mutex;
    std::map<const webrtc::VideoStreamTap*, Entry> m_entries;
    std::function<Clock::time_point()> m_now;
};

}  // namespace zuv::recorder
