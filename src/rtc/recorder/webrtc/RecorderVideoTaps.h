#pragma once

#include "platform/webrtc/VideoRecordingTap.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace zuv::recorder {

// Puts the WebRTC layer's video taps into the recorder: every sender and receiver registers
// for key-frame requests under its stream id and hands its H.264 frames over while a
// recording runs. The RTC SDK installs one with setVideoTapObserver; a tap's track is named
// as the engine named it (RecorderApi::NameVideoTracks), else by its track id.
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
    void onTapRemoved(webrtc::VideoStreamTap& tap) override;
    void onTapFrame(webrtc::VideoStreamTap& tap, const webrtc::EncodedImage& image) override;

private:
    struct Entry {
        std::string id;
        bool recorded = false;
        bool codecLogged = false;
        bool nullLogged = false;
    };
    void Register(webrtc::VideoStreamTap& tap, Entry& entry, const std::string& id);  // m_mutex held

    StreamIdOf m_streamIdOf;
    std::mutex m_mutex;
    std::map<const webrtc::VideoStreamTap*, Entry> m_entries;
};

}  // namespace zuv::recorder
