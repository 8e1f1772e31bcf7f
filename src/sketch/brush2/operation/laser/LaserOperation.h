#pragma once

#include "brush2/operation/OperationHistory.h"
#include "icore/Event.h"

namespace effects {
class ILaserBase;
class ZOrderManager;
}  // namespace effects

namespace Brush2 {

// Drives the view's laser-pointer effects from a context's pointer events; nothing to undo.
class LaserOperation : public Operation {
public:
    explicit LaserOperation(BrushContext* context);
    ~LaserOperation() override;
    void exec() override {}
    void reExec() override {}
    void unExec() override {}
    // Picks the kind by the code: 1037 ice snow, 1038 rainbow, 1039 peach blossom, else none.
    void handleToolEvent(ToolEvent* event);
    void handleMotionEvent(MotionEvent* event);
    effects::ILaserBase* getSelected() const { return m_selected; }

private:
    effects::ZOrderManager* m_zOrderManager;
    effects::ILaserBase* m_iceSnow = nullptr;
    effects::ILaserBase* m_peachBlossom = nullptr;
    effects::ILaserBase* m_rainbow = nullptr;
    effects::ILaserBase* m_selected = nullptr;
};

}  // namespace Brush2
