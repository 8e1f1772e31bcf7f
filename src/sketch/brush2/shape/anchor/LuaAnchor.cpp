#include "brush2/shape/anchor/LuaAnchor.h"

#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
Point canvasPoint(Shape* owner, const Point& origin)
{
    auto* frame = dynamic_cast<Shape2D*>(owner);
    return frame ? frame->getAnchorPoint(origin.x, origin.y) : origin;
}
}  // namespace

LuaAnchor::LuaAnchor(BrushContext* context, Shape* owner, int type, Point origin, std::string script,
                     AnchorCallback callback)
    : PointAnchor(context, owner, type, canvasPoint(owner, origin), callback),
      m_origin(origin),
      m_script(std::move(script))
{
    m_classType = 3;
}

LuaAnchor::LuaAnchor(const LuaAnchor& source, Shape* owner, BrushContext* context)
    : PointAnchor(source, owner, context, true), m_origin(source.m_origin), m_script(source.m_script)
{
}

Anchor* LuaAnchor::clone(BrushContext* context, Shape* newOwner)
{
    return new LuaAnchor(*this, newOwner, context);
}

bool LuaAnchor::invokeLuaCallback(Shape*)
{
    if (m_script.empty()) return true;
    if (m_handle.IsNull() && !m_handle.Init()) {
        BrushLog::e("LuaError", "LuaAnchor::invokeLuaCallback no script state");
        return false;
    }
    return m_handle.ExecString(m_script.c_str()) == 1;
}

}  // namespace Brush2
