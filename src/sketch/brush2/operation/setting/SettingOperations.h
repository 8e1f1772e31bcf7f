#pragma once

#include "brush2/property/BrushProperty.h"
#include "brush2/operation/OperationHistory.h"
#include "brush2/sm/core/State.h"
#include "icore/Event.h"

namespace Brush2 {

// A handle from a float field: truncated; not finite or out of range counts as none (-1).
int handleOf(float value);

// The shape-colour command: the normal pen's colour handle, or the line colour of the selected
// shapes. Never recorded.
class SettingShapeColorOperation : public Operation {
public:
    SettingShapeColorOperation(BrushContext* context, ToolEvent* event, tagEventSource source);
    void reExec() override;
    void unExec() override {}
    // Red in the highest byte.
    int getColor() const { return m_color; }

private:
    int m_color = 0;
    int m_colorHandle = -1;
    bool m_isPenColor = false;
};

// The setting command 1045 handed to the machine directly; the page applies 1045 itself.
class SettingParamsOperation : public Operation {
public:
    SettingParamsOperation(BrushContext* context, ToolEvent* event, tagEventSource source);
    void reExec() override { updateParams(); }
    void unExec() override {}
    void updateNewSizeValue();
    void updatenewColorValue();
    void updateParams() {}

private:
    ToolEvent m_toolEvent;
    tagEventSource m_eventSource;
    HandleValue<float> m_newSize;
    HandleValue<unsigned int> m_newColor;
};

}  // namespace Brush2
