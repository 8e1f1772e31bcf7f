#pragma once

// A video tile as the UI drives it: the SDK hands these out through createVideoRender. Texts are
// zero-terminated wide strings; returned ones stay valid until the same getter runs again, the ids
// change or the element is destroyed. Slot order is fixed.

#include "ZuvSdkDef.h"

namespace ZUVSDK {

class IVideoRenderElement {
public:
    virtual VideoRenderElementType getType() = 0;
    virtual const wchar_t* getCurrentRenderUserId() = 0;
    virtual const wchar_t* getCurrentRenderStreamId() = 0;
    virtual void setUserName(const wchar_t* name) = 0;
    virtual void setIsSelf(bool self) = 0;
    virtual void setMicMute(bool muted) = 0;
    virtual void setAudioVolume(int level) = 0;
    virtual void setFrameDropEnabled(bool enabled) = 0;
    virtual void setHostIdentify(bool host) = 0;
    virtual void updateReward(bool show, int count) = 0;
    virtual void setIsSharing(bool sharing, const wchar_t* name) = 0;
    virtual void showAvatar(bool show) = 0;
    virtual void updateShareStatus(bool paused) = 0;
    virtual void setHandup(bool raised) = 0;
    virtual ~IVideoRenderElement() = default;
};

class INormalVideoRenderElement : public IVideoRenderElement {
public:
    virtual void subscribe(const wchar_t* userId, const wchar_t* streamId) = 0;
    virtual void unsubscribe(const wchar_t* streamId) = 0;
};

class IActiveVideoRenderElement : public IVideoRenderElement {};

}  // namespace ZUVSDK
