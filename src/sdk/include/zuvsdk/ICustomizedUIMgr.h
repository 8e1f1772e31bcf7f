#pragma once

#include <zuvsdk/IList.h>
#include <zuvsdk/ZuvSdkDef.h>

namespace ZUVSDK {

// Render elements are defined by the RTC adapter's video canvas layer.
class IVideoRenderElement;

class ICustomizedUIMgrEvent {
protected:
    ~ICustomizedUIMgrEvent() = default;
};

class ICustomizedVideoContainerEvent {
protected:
    ~ICustomizedVideoContainerEvent() = default;
};

class ICustomizedVideoContainer {
public:
    virtual SDKError setEvent(ICustomizedVideoContainerEvent* listener) = 0;
    virtual SDKError createVideoElement(IVideoRenderElement** out, VideoRenderElementType type, void* parent) = 0;
    virtual SDKError destroyVideoElement(IVideoRenderElement* element) = 0;
    virtual SDKError destroyAllVideoElement() = 0;
    virtual SDKError show() = 0;
    virtual SDKError hide() = 0;
    virtual IList<IVideoRenderElement*>* getVideoElementList() = 0;
    virtual void setUseD3DRender(bool use) = 0;
    virtual ~ICustomizedVideoContainer() = default;
};

class ICustomizedUIMgr {
public:
    virtual SDKError setEvent(ICustomizedUIMgrEvent* listener) = 0;
    virtual SDKError createVideoContainer(ICustomizedVideoContainer** out) = 0;
    virtual SDKError destroyVideoContainer(ICustomizedVideoContainer* container) = 0;
    virtual SDKError destroyAllVideoContainer() = 0;
    virtual ~ICustomizedUIMgr() = default;
};

}  // namespace ZUVSDK
