/*
 * Pairs a manager with a video container that keeps no element list of its own, so element
 * lifetimes are decided outside these classes. An application gets the container from the manager
 * and then makes its render elements through it.
 */
#pragma once

#include <zuvsdk/ICustomizedUIMgr.h>

#include <memory>

namespace ZUVSDK {

// Stateless: render elements are made and destroyed by the workflow.
class CustomizedVideoContainerImpl : public ICustomizedVideoContainer {
public:
    SDKError setEvent(ICustomizedVideoContainerEvent* listener) override;
    SDKError createVideoElement(IVideoRenderElement** out, VideoRenderElementType type, void* parent) override;
    SDKError destroyVideoElement(IVideoRenderElement* element) override;
    SDKError destroyAllVideoElement() override;
    SDKError show() override;
    SDKError hide() override;
    IList<IVideoRenderElement*>* getVideoElementList() override;
    void setUseD3DRender(bool use) override;
};

// Owns the one video container for its whole life.
class CustomizedUIMgrImpl : public ICustomizedUIMgr {
public:
    CustomizedUIMgrImpl();
    SDKError setEvent(ICustomizedUIMgrEvent* listener) override;
    SDKError createVideoContainer(ICustomizedVideoContainer** out) override;
    SDKError destroyVideoContainer(ICustomizedVideoContainer* container) override;
    SDKError destroyAllVideoContainer() override;

private:
    // Freed together with the manager, so pointers given out by createVideoContainer end with it.
    std::unique_ptr<CustomizedVideoContainerImpl> m_container;
};

}  // namespace ZUVSDK
