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
    // Follows the page the event came on. The effects made for another page go: they hold that
    // page's levels, and the page may since have been deleted.
    void setContext(BrushContext* context) override;
    effects::ILaserBase* getSelected() const { return m_selected; }

private:
    effects::ILaserBase* effectFor(int code);
    void releaseEffects();

    effects::ZOrderManager* m_zOrderManager;
    int m_pageId;
    int m_kind = 0;
    effects::ILaserBase* m_iceSnow = nullptr;
    effects::ILaserBase* m_peachBlossom = nullptr;
    effects::ILaserBase* m_rainbow = nullptr;
    effects::ILaserBase* m_selected = nullptr;
};

}  // namespace Brush2
