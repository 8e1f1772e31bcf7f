#pragma once

#include <string>

#include "brush2/shape/addins/binluabind/ScriptHandle.h"
#include "brush2/shape/anchor/PointAnchor.h"

namespace Brush2 {

// A point as anchor scripts see it ("PointWrapper"): either a point the library keeps (an
// anchor's origin or temporary point) or a value of its own that the script owns.
class ScriptPoint : public bin::IScriptObjectHost {
public:
    static constexpr const char* kScriptClass = "PointWrapper";
    explicit ScriptPoint(Point* target) : m_point(target) {}
    explicit ScriptPoint(Point value) : m_value(value), m_point(&m_value) {}
    ScriptPoint(const ScriptPoint&) = delete;
    ScriptPoint& operator=(const ScriptPoint&) = delete;
    Point* get() const { return m_point; }
    bin::SScriptObject* GetScriptObject() override { return &m_scriptObject; }
    bin::IScriptExporter* GetExporter() const override { return ClassExporter(); }
    static bin::IScriptExporter*& ClassExporter();

private:
    bin::SScriptObject m_scriptObject;
    Point m_value;
    Point* m_point;
};

// A custom anchor of a custom shape: a handle at a point of the owner's unit square that
// carries the script its description gives.
class LuaAnchor : public PointAnchor {
public:
    static constexpr const char* kScriptClass = "LuaAnchorWrapper";
    LuaAnchor(BrushContext* context, Shape* owner, int type, Point origin, std::string script,
              AnchorCallback callback);
    LuaAnchor(const LuaAnchor& source, Shape* owner, BrushContext* context);
    ~LuaAnchor() override;
    Anchor* clone(BrushContext* context, Shape* newOwner) override;
    std::shared_ptr<Shape> clone(BrushContext*, bool) override { return nullptr; }
    const Point* getOriginPoint() const override { return &m_origin; }
    Point getOrigin() const { return m_origin; }
    const std::string& getScript() const { return m_script; }
    void setOriginPoint(const Point& p) { m_origin = p; }
    Point* getOriginPointPtr() { return &m_origin; }
    Point* getTempPoint() { return &m_temp; }
    void setCenterPoint(Point centre) override;
    // Runs the anchor's script for its shape; false when it could not run.
    bool invokeLuaCallback(Shape* shape);
    bin::CScriptHandle& getScriptHandle() { return m_handle; }

    static LuaAnchor* getCurrentAnchor();
    static void setCurrentAnchor(LuaAnchor* anchor);
    bin::IScriptExporter* GetExporter() const override { return ClassExporter(); }
    static bin::IScriptExporter*& ClassExporter();
    ScriptPoint& originForScript() { return m_originForScript; }
    ScriptPoint& tempForScript() { return m_tempForScript; }

private:
    Point m_origin;
    Point m_temp;
    std::string m_script;
    ScriptPoint m_originForScript{&m_origin};
    ScriptPoint m_tempForScript{&m_temp};
    bin::CScriptHandle m_handle;  // one limited state per anchor, made on the first run

    bool prepareState();
};

}  // namespace Brush2
