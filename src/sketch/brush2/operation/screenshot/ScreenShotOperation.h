#pragma once

#include <functional>
#include <string>

#include "brush2/operation/OperationHistory.h"
#include "icore/Event.h"

namespace Brush2 {

// Renders one page to a PNG file and tells the command's result callback how it went.
class ScreenShotOperation : public Operation {
public:
    explicit ScreenShotOperation(BrushContext* context) : Operation(context) {}
    void setToolEvent(ToolEvent* event);
    void exec() override;
    void reExec() override {}
    void unExec() override {}
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

private:
    std::string m_path;
    std::function<void(BrushResult*)> m_callback;
    int m_pageNo = 0;
    int m_type = 0;
    int m_width = 0, m_height = 0;
};

}  // namespace Brush2
