#include "RecorderVideoTaps.h"

#include <algorithm>

#include "Recorder.h"
#include "RecorderApi.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::recorder {

using webrtc::VideoStreamTap;

RecorderVideoTaps::RecorderVideoTaps(StreamIdOf streamIdOf)
    : m_streamIdOf(std::move(streamIdOf)), m_now(Clock::now)
{
}

void RecorderVideoTaps::SetClock(std::function<Clock::time_point()> now)
{
    std::lock_guard lock(m_mutex);
    m_now = std::move(now);
}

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

namespace {
// A holder that handed over no picture for this long has lost its stream (a subscription that went
// while its tap stayed, a send stream that no longer sends): another tap that carries it takes over.
constexpr auto kQuietFor = std::chrono::seconds(1);
}  // namespace

void RecorderVideoTaps::Hold(VideoStreamTap& tap, Entry& entry, bool handedOver)
{
    // Only the tap that holds an id answers the recorder's key-frame requests for it.
    RecorderObserver observer;
    observer.type = tap.direction() == VideoStreamTap::Direction::Send ? 0 : 1;
    observer.stream_id = entry.id;
    observer.handle = &tap;
    observer.request_key_frame = [&tap] { tap.requestKeyFrame(); };
    Recorder::GetInstance()->AddObserver(std::move(observer));
    entry.recorded = true;
    entry.heldSince = m_now();
    // Taken over mid-stream, its pictures refer to what its own decoder or encoder saw: they are
    // kept from its next key frame on, which it is asked for.
    entry.awaitingKey = handedOver;
    if (handedOver) tap.requestKeyFrame();
}

bool RecorderVideoTaps::TakeOver(VideoStreamTap& tap, Entry& entry, Clock::time_point now)
{
    if (entry.recorded || entry.id.empty()) return entry.recorded;
    const VideoStreamTap* heldBy = nullptr;
    Entry* holder = Holder(entry.id, &heldBy);
    if (!holder) return false;  // the recorder refused the id: not the taps' to hand over
    const bool quiet = now - std::max(holder->lastFrame, holder->heldSince) > kQuietFor;
    // A tap that carries the stream is preferred to the camera's stand-in.
    if (!quiet && !(holder->standIn && !entry.standIn)) return false;
    Release(const_cast<VideoStreamTap&>(*heldBy), *holder);
    Hold(tap, entry, true);
    ZUV_RTC_LOG(Info, "RecorderVideoTaps: stream " << entry.id << " is recorded from another tap"
                                                   << (quiet ? ", the one before went quiet" : ""));
    return true;
}

void RecorderVideoTaps::Release(VideoStreamTap& tap, Entry& entry)
{
    Recorder::GetInstance()->RemoveObserver(&tap);
    entry.recorded = false;
}

RecorderVideoTaps::Entry* RecorderVideoTaps::Holder(const std::string& id, const VideoStreamTap** tap)
{
    for (auto& [t, e] : m_entries)
        if (e.recorded && e.id == id) {
            if (tap) *tap = t;
            return &e;
        }
    return nullptr;
}

void RecorderVideoTaps::HandOn(const std::string& id)
{
    // The stream goes on in another subscription (a second subscription of a remote stream,
    // the camera's own stand-in for a send stream): the recording follows it there. A tap that
    // carries the stream is preferred to a stand-in.
    std::pair<const VideoStreamTap* const, Entry>* next = nullptr;
    for (auto& item : m_entries) {
        if (item.second.id != id || item.second.recorded) continue;
        if (!next || (next->second.standIn && !item.second.standIn)) next = &item;
    }
    if (!next || !Recorder::GetInstance()->AddRecordedStream(id)) return;
    Hold(const_cast<VideoStreamTap&>(*next->first), next->second, true);
    ZUV_RTC_LOG(Info, "RecorderVideoTaps: stream " << id << " is recorded from its other tap");
}

void RecorderVideoTaps::Register(VideoStreamTap& tap, Entry& entry, const std::string& id)
{
    Recorder* recorder = Recorder::GetInstance();
    const bool removing = entry.id.empty() == false && id.empty();
    const std::string old = entry.id;
    if (entry.recorded) {
        Release(tap, entry);
        recorder->RemoveRecordedStream(old);
    }
    entry.id = id;
    if (!old.empty() && old != id) HandOn(old);
    if (id.empty()) {
        if (!removing) ZUV_RTC_LOG(Error, "RecorderVideoTaps: observered recorded stream id is null");
        return;
    }
    const VideoStreamTap* heldBy = nullptr;
    if (Entry* holder = Holder(id, &heldBy)) {
        // A stand-in gives its id up to a tap that carries the stream.
        if (holder->standIn && !entry.standIn) {
            Release(const_cast<VideoStreamTap&>(*heldBy), *holder);
            Hold(tap, entry, true);
            return;
        }
        ZUV_RTC_LOG(Warning, "RecorderVideoTaps: a second stream with id "
                                 << id << " is not recorded while the first comes");
        return;
    }
    if (recorder->AddRecordedStream(id))
        Hold(tap, entry, false);
    else
        ZUV_RTC_LOG(Warning, "RecorderVideoTaps: a second stream with id " << id << " is not recorded");
}

void RecorderVideoTaps::onTapAdded(VideoStreamTap& tap)
{
    const std::string id = IdOf(tap);
    std::lock_guard lock(m_mutex);
    Register(tap, m_entries[&tap], id);
}

void RecorderVideoTaps::AddStandIn(VideoStreamTap& tap)
{
    const std::string id = IdOf(tap);
    std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[&tap];
    entry.standIn = true;
    Register(tap, entry, id);
}

bool RecorderVideoTaps::Holds(const VideoStreamTap& tap)
{
    const std::string current = IdOf(tap);
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(&tap);
    if (it == m_entries.end()) return false;
    if (it->second.id != current) Register(const_cast<VideoStreamTap&>(tap), it->second, current);
    return TakeOver(const_cast<VideoStreamTap&>(tap), it->second, m_now());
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
                ZUV_RTC_LOG(Error,
                            "RecorderVideoTaps: " << (tap.direction() == VideoStreamTap::Direction::Send
                                                          ? "recorded stream id is null"
                                                          : "added recorded stream id is null"));
                it->second.nullLogged = true;
            }
            return;
        }
        const Clock::time_point now = m_now();
        it->second.lastFrame = now;
        if (!TakeOver(tap, it->second, now)) return;
        // Of a sender's simulcast streams only the largest is recorded: one stream, one size.
        if (tap.direction() == VideoStreamTap::Direction::Send &&
            image.spatialIndex != std::max(tap.layerCount(), 1) - 1)
            return;
        if (it->second.awaitingKey) {
            if (image.frameType != webrtc::VideoFrameType::Key) return;
            it->second.awaitingKey = false;
        }
        if (tap.codecName() != "H264" && tap.codecName() != "VP8") {
            // H.264 and VP8 are stored as they come and converted.
            if (!it->second.codecLogged)
                ZUV_RTC_LOG(Warning, "RecorderVideoTaps: stream " << it->second.id << " sends "
                                                                  << tap.codecName() << ", not recorded");
            it->second.codecLogged = true;
            return;
        }
        id = it->second.id;
    }
    Recorder* recorder = Recorder::GetInstance();
    if (!recorder->IsRecording()) return;
    RecordedImage recorded{image.data.data(), image.data.size(),
                           image.frameType == webrtc::VideoFrameType::Key,
                           static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)};
    recorder->AddEncodedFrame(recorded, id);
}

}  // namespace zuv::recorder
