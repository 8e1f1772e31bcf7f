/*
 * Takes a screenshot request apart and has the view write the page as a PNG. setToolEvent must
 * come before exec, which uses the stored path, page, size and callback.
 */
#include "brush2/operation/screenshot/ScreenShotOperation.h"

#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
// Truncated toward zero; not finite or out of range counts as 0 (the view's size then).
int pixels(float value)
{
    // The range is checked before the cast, because converting a float that does not fit an int is
    // undefined. 1280.9 becomes 1280 and 0.7 becomes 0.
    return std::isfinite(value) && value > -1e9f && value < 1e9f ? static_cast<int>(value) : 0;
}
}  // namespace

void ScreenShotOperation::setToolEvent(ToolEvent* event)
{
    m_path = event->getAdditional() ? event->getAdditional() : "";
    m_callback = event->getResultCallback();
    m_pageNo = event->getIntData1();
    m_type = event->getIntData2();
    m_width = pixels(event->getFloatData1());
    m_height = pixels(event->getFloatData2());
    // One unusable side replaces both: 800 by 0 takes the view's full size, not 800 by the view's
    // height.
    if (m_width <= 0 || m_height <= 0) {
        m_width = static_cast<int>(m_context->getViewWidth());
        m_height = static_cast<int>(m_context->getViewHeight());
    }
}

void ScreenShotOperation::exec()
{
    Scene* page = m_context->getScene();
    auto* view = page ? dynamic_cast<BrushView*>(page->getBrushView()) : nullptr;
    if (!page || !page->getWorld() || !view) {
        // Without a page, world or view the callback is called at once with a default result.
        BrushResult result;
        BrushLog::w("ScreenShotOperation", "ScreenShotOperation::exec error world == null");
        if (m_callback) m_callback(&result);
        return;
    }
    BrushLog::w("ScreenShotOperation", "ScreenShotOperation::exec pageNo = %d", m_pageNo);
    std::function<void(bool, std::string)> done;
    if (m_callback)
        done = [callback = m_callback](bool ok, std::string) {
            BrushResult result;
            result.intData1 = ok ? 1 : 0;
            BrushLog::w("ScreenShotOperation", "ScreenShotOperation::exec callback start");
            callback(&result);
            BrushLog::w("ScreenShotOperation", "ScreenShotOperation::exec callback end");
        };
    view->savePng(m_pageNo, m_type, m_path, m_width, m_height, std::move(done));
}

}  // namespace Brush2
