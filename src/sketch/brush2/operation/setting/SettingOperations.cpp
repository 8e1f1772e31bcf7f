/*
 * Turns setting events into colour and size values and applies the colour to the pen or to the
 * selected shapes. A non-negative handle names a registered entry, whose value replaces the raw
 * one in the event.
 */
#include "brush2/operation/setting/SettingOperations.h"

#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/shape/Shape.h"
#include "common/BrushConfigNew.h"

namespace Brush2 {

// Gives -1, meaning no handle, for values that are not finite or too large to cast. Fractions are
// cut toward zero: 3.7 gives 3 and -0.5 gives 0.
int handleOf(float value)
{
    return std::isfinite(value) && value > -2e9f && value < 2e9f ? static_cast<int>(value) : -1;
}

SettingShapeColorOperation::SettingShapeColorOperation(BrushContext* context, ToolEvent* event, tagEventSource source)
    : Operation(context)
{
    m_color = event->getIntData1();
    m_colorHandle = event->getIntData2();
    // Only a handle of 0 means the selected shapes; an unreadable value gives -1 and so counts as
    // the pen colour.
    m_isPenColor = handleOf(event->getFloatData1()) != 0;
    if (m_colorHandle >= 0) m_color = static_cast<int>(BrushConfigNew::getInstance()->getColor(m_colorHandle).rgba());
    Scene* page = context->getScene();
    // Listeners hear of the colour on construction, before reExec applies it.
    if (BrushStateNotifyBiz* notifier = page ? page->getBrushStateNotifyBiz() : nullptr)
        notifier->onColorChanged(event->getContextId(), PROPERTY_NAME(2001), m_colorHandle, m_color, source);
}

void SettingShapeColorOperation::reExec()
{
    if (m_isPenColor) {
        if (BrushProperty* p = m_context->getProperty()) p->normalColor.handle = m_colorHandle;
        return;
    }
    // Shapes keep their colours with red in the lowest byte, as the pens do.
    HandleValue<unsigned int> colour{m_colorHandle, Color2(static_cast<unsigned>(m_color)).memRGBA()};
    for (const auto& shape : *m_context->getSelectionManager()->getSelectedShapes()) {
        if (!shape) continue;
        shape->updateColor(colour);
        shape->rebuild();
    }
}

// The event is copied, so the values can be worked out again without the caller's event.
SettingParamsOperation::SettingParamsOperation(BrushContext* context, ToolEvent* event, tagEventSource source)
    : Operation(context), m_toolEvent(*event), m_eventSource(source)
{
    updateNewSizeValue();
    updatenewColorValue();
}

void SettingParamsOperation::updateNewSizeValue()
{
    m_newSize.handle = handleOf(m_toolEvent.getFloatData1());
    // A raw size is divided by 1600, so 8 becomes 0.005; a registered size is taken as it stands.
    m_newSize.value = m_toolEvent.getFloatData2() / 1600;
    if (m_newSize.handle >= 0) m_newSize.value = BrushConfigNew::getInstance()->getRegisterSize(m_newSize.handle);
}

void SettingParamsOperation::updatenewColorValue()
{
    m_newColor.handle = handleOf(m_toolEvent.getFloatData1());
    m_newColor.value = static_cast<unsigned>(m_toolEvent.getIntData2());
    // The raw colour is kept unchanged unless a handle is given.
    if (m_newColor.handle >= 0)
        m_newColor.value = BrushConfigNew::getInstance()->getColor(m_newColor.handle).memRGBA();
}

}  // namespace Brush2
