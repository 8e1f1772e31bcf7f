/*
 * Turns settings events into changes, one event type code per state. Each triggerEvent narrows the
 * event to a ToolEvent, ignores a null or a different code, and returns `current` whatever
 * happened. Shape colour and params changes are pushed to the context as operations that carry
 * m_eventSource, while the colour and size tables are written at once to the BrushConfigNew
 * singleton and need no context.
 */
#include "brush2/sm/states/setting/SettingStates.h"

#include <cmath>
#include <memory>

#include "brush2/BrushContext.h"
#include "brush2/operation/setting/SettingOperations.h"
#include "brush2/sm/states/StateEvents.h"
#include "common/BrushConfigNew.h"

namespace Brush2 {

State* SettingShapeColorState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (context && tool && tool->getEventType() == 1024)
        context->pushOperation(std::make_shared<SettingShapeColorOperation>(context, tool, m_eventSource));
    return current;
}

State* SettingParamsState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (context && tool && tool->getEventType() == 1045)
        context->pushOperation(std::make_shared<SettingParamsOperation>(context, tool, m_eventSource));
    return current;
}

State* SettingColorTableState::triggerEvent(BrushContext*, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!tool || tool->getEventType() != 1034) return current;
    // Unsigned, so that shifting right by 24 brings in zeros; a signed value with its top bit set
    // could give a negative first channel.
    const unsigned x2 = static_cast<unsigned>(tool->getIntData2());
    // Maps each byte from 0..255 to 0..1, highest byte first: 0xFF800040 gives 1.0, about 0.502,
    // 0.0 and about 0.251.
    const Color2 colour((x2 >> 24) / 255.0f, ((x2 >> 16) & 255) / 255.0f, ((x2 >> 8) & 255) / 255.0f,
                        (x2 & 255) / 255.0f);
    BrushConfigNew::getInstance()->registerColor(tool->getIntData1(), colour);
    return current;
}

State* SettingSizeTableState::triggerEvent(BrushContext*, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!tool || tool->getEventType() != 1035) return current;
    // A negative or not finite size would poison every stroke drawn with the handle.
    if (!BrushProperty::isUsableWidth(tool->getFloatData1())) {
        BrushLog::w(NAME, "SettingSizeTableState::triggerEvent refused size for handle %d", tool->getIntData1());
        // Leaves before registerSize, so a refused event changes nothing in the table.
        return current;
    }
    BrushConfigNew::getInstance()->registerSize(tool->getIntData1(), tool->getFloatData1());
    return current;
}

State* SettingShape2dShadowState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!context || !tool || tool->getEventType() != 1041) return current;
    // Any non-zero value, negative ones included, turns the flag on; without a global property the
    // event has no effect.
    if (BrushGlobalProperty* global = context->getGlobalProperty()) global->enableShape2dShadow = tool->getIntData1() != 0;
    return current;
}

}  // namespace Brush2
