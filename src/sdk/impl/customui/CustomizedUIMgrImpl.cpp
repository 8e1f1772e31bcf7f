/*
 * Backs the custom UI interfaces with one container object and passes the making and destroying of
 * single render elements on to the workflow port. The container's other calls have no effect:
 * those with a result code report success, and the element list is null.
 */
#include "CustomizedUIMgrImpl.h"

#include "../meeting/MeetingWorkflowPort.h"

namespace ZUVSDK {

SDKError CustomizedVideoContainerImpl::setEvent(ICustomizedVideoContainerEvent*) { return SDKERR_SUCCESS; }

SDKError CustomizedVideoContainerImpl::createVideoElement(IVideoRenderElement** out, VideoRenderElementType type, void* parent)
{
    return MeetingWorkflowPort::instance()->createVideoRenderView(out, type, parent);
}

SDKError CustomizedVideoContainerImpl::destroyVideoElement(IVideoRenderElement* element)
{
    return MeetingWorkflowPort::instance()->destroyVideoElement(element);
}

SDKError CustomizedVideoContainerImpl::destroyAllVideoElement() { return SDKERR_SUCCESS; }
SDKError CustomizedVideoContainerImpl::show() { return SDKERR_SUCCESS; }
SDKError CustomizedVideoContainerImpl::hide() { return SDKERR_SUCCESS; }
IList<IVideoRenderElement*>* CustomizedVideoContainerImpl::getVideoElementList() { return nullptr; }
void CustomizedVideoContainerImpl::setUseD3DRender(bool) {}

CustomizedUIMgrImpl::CustomizedUIMgrImpl() : m_container(std::make_unique<CustomizedVideoContainerImpl>()) {}

SDKError CustomizedUIMgrImpl::setEvent(ICustomizedUIMgrEvent*) { return SDKERR_SUCCESS; }

// Hands out a borrowed pointer to the same container on each call. It stays valid until the
// manager is destroyed, and the caller must not delete it. With a null out the call still succeeds
// and writes nothing.
SDKError CustomizedUIMgrImpl::createVideoContainer(ICustomizedVideoContainer** out)
{
    if (out)
        *out = m_container.get();
    return SDKERR_SUCCESS;
}

SDKError CustomizedUIMgrImpl::destroyVideoContainer(ICustomizedVideoContainer*) { return SDKERR_SUCCESS; }
SDKError CustomizedUIMgrImpl::destroyAllVideoContainer() { return SDKERR_SUCCESS; }

}  // namespace ZUVSDK
