#include "RecorderVideoTaps.h"

#include <algorithm>

#include "Recorder.h"
#include "RecorderApi.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::recorder {

using webrtc::VideoStreamTap;

RecorderVideoTaps::RecorderVideoTaps(StreamIdOf streamIdOf) : m_streamIdOf(std::move(streamIdOf)) {}

std::string RecorderVideoTaps::RawId(const VideoStreamTap& tap) const
{
    return m_streamIdOf ? m_streamIdOf(tap) : tap.trackId();
}

std::string RecorderVideoTaps::IdOf(const VideoStreamTap& tap) const
{
    if (m_streamIdOf) return RecorderId(tap.direction(), m_streamIdOf(tap));
    // The main stream and the record layout name the stream, the media layer its track.
    const std::string track = tap.trackId();
    std::string named = RecorderApi::VideoTrackName(track);
    return named.empty() ? RecorderId(tap.direction(), track) : named;
}

std::string RecorderVideoTaps::RecorderId(VideoStreamTap::Direction direction, const std::string& streamId)
{
    if (direction == VideoStreamTap::Direction::Send) return streamId.empty() ? std::string("00") : streamId;
    return streamId.substr(0, streamId.find('-'));
}

void RecorderVideoTaps::Register(VideoStreamTap& tap, Entry& entry, const std::string& id)
{
    Recorder* recorder = Recorder::GetInstance();
    if (!entry.id.empty()) {
        recorder->RemoveObserver(&tap);
        if (entry.recorded) recorder->RemoveRecordedStream(entry.id);
    }
    const bool removing = entry.id.empty() == false && id.empty();
    entry.id = id;
    entry.recorded = false;
    if (id.empty()) {
        if (!removing) ZUV_RTC_LOG(Error, "RecorderVideoTaps: observered recorded stream id is null");
        return;
    }
    RecorderObserver observer;
    observer.type = tap.direction() == VideoStreamTap::Direction::Send ? 0 : 1;
    observer.stream_id = id;
    observer.handle = &tap;
    observer.request_key_frame = [&tap] { tap.requestKeyFrame(); };
    recorder->AddObserver(std::move(observer));
    entry.recorded = recorder->AddRecordedStream(id);
    if (!entry.recorded)
        ZUV_RTC_LOG(Warning, "RecorderVideoTaps: a second stream with id " << id << " is not recorded");
}

void RecorderVideoTaps::onTapAdded(VideoStreamTap& tap)
{
    const std::string id = IdOf(tap);
    std::lock_guard lock(m_mutex);
    Register(tap, m_entries[&tap], id);
}

void RecorderVideoTaps::onTapRemoved(VideoStreamTap& tap)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(&tap);
    if (it == m_entries.end()) return;
    if (it->second.id.empty()) ZUV_RTC_LOG(Error, "RecorderVideoTaps: Removed recorded stream id is null");
    Register(tap, it->second, std::string());
    m_entries.erase(it);
}

void RecorderVideoTaps::onTapFrame(VideoStreamTap& tap, const webrtc::EncodedImage& image)
{
    // A remote track takes its id from the remote description, which may come after the
    // stream: the registration follows the id.
    const std::string current = IdOf(tap);
    std::string id;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(&tap);
        if (it == m_entries.end()) return;
        if (it->second.id != current) Register(tap, it->second, current);
        // A stream without an id (a sender's stands in as "00") is not recorded.
        if (RawId(tap).empty()) {
            if (!it->second.nullLogged && Recorder::GetInstance()->IsRecording()) {
                ZUV_RTC_LOG(Error, "RecorderVideoTaps: " << (tap.direction() == VideoStreamTap::Direction::Send
                                                                 ? "recorded stream id is null"
                                                                 : "added recorded stream id is null"));
                it->second.nullLogged = true;
            }
            return;
        }
        if (!it->second.recorded) return;
        // Of a sender's simulcast streams only the largest is recorded: one stream, one size.
        if (tap.direction() == VideoStreamTap::Direction::Send &&
            image.spatialIndex != std::max(tap.layerCount(), 1) - 1)
            return;
        if (tap.codecName() != "H264" && tap.codecName() != "VP8") {
            // H.264 and VP8 are stored as they come and converted.
            if (!it->second.codecLogged)
                ZUV_RTC_LOG(Warning, "RecorderVideoTaps: stream " << it->second.id << " sends " << tap.codecName()
                                                                  << ", not recorded");
            it->second.codecLogged = true;
            return;
        }
        id = it->second.id;
    }
    Recorder* recorder = Recorder::GetInstance();
    if (!recorder->IsRecording()) return;
    RecordedImage recorded{image.data.data(), image.data.size(), image.frameType == webrtc::VideoFrameType::Key,
                           static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)};
    recorder->AddEncodedFrame(recorded, id);
}

}  // namespace zuv::recorder
