#include "brush2/sm/states/freeline/FreeLineState.h"

#include "BrushState.pb.h"
#include "icore/BrushLog.h"

namespace Brush2 {

FreeLineState::FreeLineState(StatePool* pool, const std::string& contextId) : State(pool)
{
    ToolEvent tool(EventType(1002), 0, 0, 0, 0, "", nullptr);
    tool.setContextId(contextId.c_str());
    setInStateEvent(&tool);
}

bool FreeLineState::serialize(BrushProto::State& out)
{
    State::serialize(out);
    out.MutableExtension(BrushProto::freelineState)->set_linetype(m_lineType);
    return true;
}

bool FreeLineState::deserialize(BrushContext* context, const BrushProto::State& in)
{
    State::deserialize(context, in);
    if (in.HasExtension(BrushProto::freelineState)) {
        const int type = in.GetExtension(BrushProto::freelineState).linetype();
        m_lineType = type >= 6 ? LINE_NORMAL : type;
    }
    return true;
}

State* FreeLineState::triggerEvent(BrushContext*, State*, Event* event)
{
    if (!event || event->getEventType() != 1002) return this;
    auto* tool = dynamic_cast<ToolEvent*>(event);
    if (!tool) {
        m_lineType = LINE_NORMAL;
        return this;
    }
    const int v = tool->getIntData1();
    if (v >= 0 && v <= 5) {
        m_lineType = v;
    } else {
        m_lineType = LINE_NORMAL;
        BrushLog::e("FreeLineState", "FreeLineState::triggerEvent error lineType = %d, recover LINE_NORMAL",
                    v);
    }
    return this;
}

}  // namespace Brush2
