#pragma once

// The render element the UI drives: a wide-text front of one video canvas, which it owns.

#include <zuvsdk/IVideoRenderElement.h>

#include <QString>
#include <memory>
#include <vector>

#include "VideoCanvas.h"

namespace zuv::rtc::canvas {

class VideoRenderElement final : public ZUVSDK::INormalVideoRenderElement {
public:
    explicit VideoRenderElement(ZUVSDK::VideoRenderElementType type) : m_type(type) {}
    ~VideoRenderElement() override;

    void setCanvas(std::unique_ptr<ZUVRTCVideoCanvas> canvas) { m_canvas = std::move(canvas); }
    ZUVRTCVideoCanvas* canvas() const { return m_canvas.get(); }

    ZUVSDK::VideoRenderElementType getType() override { return m_type; }
    const wchar_t* getCurrentRenderUserId() override;
    const wchar_t* getCurrentRenderStreamId() override;
    void setUserName(const wchar_t* name) override;
    void setIsSelf(bool self) override;
    void setMicMute(bool muted) override;
    void setAudioVolume(int level) override;
    void setFrameDropEnabled(bool) override {}
    void setHostIdentify(bool host) override;
    void updateReward(bool show, int count) override;
    void setIsSharing(bool sharing, const wchar_t* name) override;
    void showAvatar(bool show) override;
    void updateShareStatus(bool paused) override;
    void setHandup(bool raised) override;
    void subscribe(const wchar_t* userId, const wchar_t* streamId) override;
    void unsubscribe(const wchar_t* streamId) override;

private:
    ZUVSDK::VideoRenderElementType m_type;
    QString m_userId, m_streamId;
    std::wstring m_userIdOut, m_streamIdOut;
    std::unique_ptr<ZUVRTCVideoCanvas> m_canvas;
};

// The canvases that live, in creation order.
class ZUVRTCCanvasManager {
public:
    static ZUVRTCCanvasManager* shareInstance();
    void add(ZUVRTCVideoCanvas* canvas);
    void remove(ZUVRTCVideoCanvas* canvas);
    std::vector<ZUVRTCVideoCanvas*> canvasArray() const;

private:
    mutable std::mutex m_mutex;
    std::vector<ZUVRTCVideoCanvas*> m_canvases;
};

// Puts the canvases behind the adapter's createVideoRender / destroyVideoRender.
void installVideoCanvases();
// Puts the settings dialog's camera preview view in place; installVideoCanvases does it too.
void installCameraTestView();

}  // namespace zuv::rtc::canvas
