#pragma once

#include "VideoCodec.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zuv::webrtc {

// What a local recorder sees of one video sender or receiver: its encoded frames as they
// pass, the track they belong to, and a way to ask for a key frame.
class VideoStreamTap {
public:
    enum class Direction { Send, Receive };
    virtual ~VideoStreamTap() = default;
    virtual Direction direction() const = 0;
    // The track's id (a remote track's id follows the remote description).
    virtual std::string trackId() const = 0;
    // "H264", "VP8".
    virtual std::string codecName() const = 0;
    // Sender: the encoder's next picture is an IDR. Receiver: asks the remote sender (PLI).
    // Any thread.
    virtual void requestKeyFrame() = 0;
    // A sender's simulcast streams: only the highest (spatialIndex layerCount() - 1) is the
    // picture a recording keeps. Called where onTapFrame is.
    virtual int layerCount() const { return 1; }
};

// Installed by the RTC SDK. onTapFrame: a sender's encoded image after the send stream
// took it (the sender's encoder queue), a receiver's access unit before it is decoded (the
// pipeline's receive thread). A tap is only used between its added and removed calls.
class VideoTapObserver {
public:
    virtual ~VideoTapObserver() = default;
    virtual void onTapAdded(VideoStreamTap& tap) = 0;
    virtual void onTapRemoved(VideoStreamTap& tap) = 0;
    virtual void onTapFrame(VideoStreamTap& tap, const EncodedImage& image) = 0;
};

namespace detail {
inline std::mutex& tapMutex()
{
    static std::mutex mutex;
    return mutex;
}
inline std::shared_ptr<VideoTapObserver>& tapObserver()
{
    static std::shared_ptr<VideoTapObserver> observer;
    return observer;
}
}  // namespace detail

// Taps added before the observer is set are not announced to it.
inline void setVideoTapObserver(std::shared_ptr<VideoTapObserver> observer)
{
    std::lock_guard lock(detail::tapMutex());
    detail::tapObserver() = std::move(observer);
}

inline std::shared_ptr<VideoTapObserver> videoTapObserver()
{
    std::lock_guard lock(detail::tapMutex());
    return detail::tapObserver();
}

namespace internal {

// The tap a send or receive stream carries; the stream says what its track and codec are.
class VideoTapPoint final : public VideoStreamTap {
public:
    VideoTapPoint(Direction direction, std::function<std::string()> trackId, std::function<std::string()> codec,
                  std::function<void()> requestKeyFrame, std::function<int()> layers = {})
        : m_direction(direction), m_trackId(std::move(trackId)), m_codec(std::move(codec)),
          m_requestKeyFrame(std::move(requestKeyFrame)), m_layers(std::move(layers))
    {
    }
    ~VideoTapPoint() override { remove(); }

    void add()
    {
        std::lock_guard lock(m_mutex);
        if (m_observer) return;
        m_observer = videoTapObserver();
        if (m_observer) m_observer->onTapAdded(*this);
    }
    void remove()
    {
        std::lock_guard lock(m_mutex);
        if (m_observer) m_observer->onTapRemoved(*this);
        m_observer.reset();
    }
    // A received image has no size of its own: the stream passes its decoded size.
    void frame(const EncodedImage& image, int width = 0, int height = 0)
    {
        std::lock_guard lock(m_mutex);
        if (!m_observer) return;
        if (image.width == 0 && width > 0) {
            EncodedImage sized = image;
            sized.width = width;
            sized.height = height;
            m_observer->onTapFrame(*this, sized);
        } else {
            m_observer->onTapFrame(*this, image);
        }
    }

    Direction direction() const override { return m_direction; }
    std::string trackId() const override { return m_trackId ? m_trackId() : std::string(); }
    std::string codecName() const override { return m_codec ? m_codec() : std::string(); }
    void requestKeyFrame() override
    {
        if (m_requestKeyFrame) m_requestKeyFrame();
    }
    int layerCount() const override { return m_layers ? m_layers() : 1; }

private:
    const Direction m_direction;
    std::function<std::string()> m_trackId;
    std::function<std::string()> m_codec;
    std::function<void()> m_requestKeyFrame;
    std::function<int()> m_layers;
    std::mutex m_mutex;  // an observer call never meets the removal
    std::shared_ptr<VideoTapObserver> m_observer;
};

}  // namespace internal
}  // namespace zuv::webrtc
