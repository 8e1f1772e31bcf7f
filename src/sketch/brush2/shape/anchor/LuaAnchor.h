#pragma once

#include <string>

#include "brush2/shape/addins/binluabind/ScriptHandle.h"
#include "brush2/shape/anchor/PointAnchor.h"

namespace Brush2 {

// A custom anchor of a custom shape: a handle at a point of the owner's unit square that
// carries the script its description gives.
class LuaAnchor : public PointAnchor {
public:
    LuaAnchor(BrushContext* context, Shape* owner, int type, Point origin, std::string script,
              AnchorCallback callback);
    LuaAnchor(const LuaAnchor& source, Shape* owner, BrushContext* context);
    Anchor* clone(BrushContext* context, Shape* newOwner) override;
    std::shared_ptr<Shape> clone(BrushContext*, bool) override { return nullptr; }
    const Point* getOriginPoint() const override { return &m_origin; }
    Point getOrigin() const { return m_origin; }
    const std::string& getScript() const { return m_script; }
    // Runs the anchor's script for its shape; false when it could not run.
    bool invokeLuaCallback(Shape* shape);

private:
    Point m_origin;
    std::string m_script;
    bin::CScriptHandle m_handle;  // one limited state per anchor, made on the first run
};

}  // namespace Brush2
