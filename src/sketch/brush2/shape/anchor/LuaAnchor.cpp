/*
 * Runs an anchor's Lua script and gives it functions to read and change the anchor, its owner
 * shape and points. invokeLuaCallback creates the Lua state on first use, marks this anchor as the
 * current one and executes the script, which can start from getCurrentAnchor to reach the rest.
 * The binding functions fetch their objects from the Lua stack, return no value when the object
 * they are called on is missing, and raise a Lua error for a missing point argument or an index
 * out of range. The current anchor is one pointer shared by all anchors.
 */
#include "brush2/shape/anchor/LuaAnchor.h"

#include <lua5.3/lua.hpp>

#include "brush2/shape/Shape2D.h"
#include "brush2/shape/SvgLineShape.h"
#include "brush2/shape/addins/binluabind/ScriptMarshal.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {

LuaAnchor* g_currentAnchor = nullptr;

// Turns an origin in the owner's frame into a canvas point. A null owner, or one that is not a
// Shape2D, makes the cast null, and the origin comes back unchanged.
Point canvasPoint(Shape* owner, const Point& origin)
{
    auto* frame = dynamic_cast<Shape2D*>(owner);
    return frame ? frame->getAnchorPoint(origin.x, origin.y) : origin;
}

// Arguments from scripts: a number that is not one counts as 0, a text that is not one as "".
double numberArg(lua_State* L, int index) { return bin::ArgOr<double>(L, index, 0.0); }

// Lua's own conversion decides: 2.0 and "2" give 2, while 2.5 has no integer form and gives 0.
lua_Integer integerArg(lua_State* L, int index)
{
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    return isInteger ? value : 0;
}

// The exporters below and prepareState share these names; a class must be exported into a state
// under the name it was registered with.
const char* kShapeClass = Shape::kScriptClass;
const char* kAnchorClass = LuaAnchor::kScriptClass;
const char* kPointClass = ScriptPoint::kScriptClass;

template <class T>
T* objectArg(lua_State* L, int index)
{
    // Starts as null, so an argument that Make does not fill in reaches the callers as null, which
    // they test for.
    T* object = nullptr;
    bin::TFmLua<T*>::Make(L, index, object);
    return object;
}
Shape* shapeArg(lua_State* L, int index) { return objectArg<Shape>(L, index); }
LuaAnchor* anchorArg(lua_State* L, int index) { return objectArg<LuaAnchor>(L, index); }
ScriptPoint* pointArg(lua_State* L, int index) { return objectArg<ScriptPoint>(L, index); }

// Errors are raised only with plain values alive (the raise unwinds past this frame).
int logD(lua_State* L)
{
    const char* text = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER ? lua_tostring(L, 1) : "";
    // The text is passed as an argument of "%s", so a percent sign in it is printed and not read
    // as a format.
    BrushLog::d("Lua::print", "%s", text ? text : "");
    lua_pushnil(L);
    return 1;
}

int anchorCurrent(lua_State* L) { return bin::TToLua<LuaAnchor*>::Make(LuaAnchor::getCurrentAnchor(), L); }

int anchorShape(lua_State* L)
{
    LuaAnchor* anchor = anchorArg(L, 1);
    return anchor ? bin::PushObject(L, anchor->getOwner()) : 0;
}

int anchorOrigin(lua_State* L)
{
    LuaAnchor* anchor = anchorArg(L, 1);
    return anchor ? bin::PushObject(L, &anchor->originForScript()) : 0;
}

int anchorSetOrigin(lua_State* L)
{
    LuaAnchor* anchor = anchorArg(L, 1);
    if (!anchor) return 0;
    ScriptPoint* point = pointArg(L, 2);
    if (!point) return luaL_error(L, "setOriginPoint: a point is expected");
    anchor->setOriginPoint(*point->get());
    lua_pushnil(L);
    return 1;
}

int anchorTemp(lua_State* L)
{
    LuaAnchor* anchor = anchorArg(L, 1);
    return anchor ? bin::PushObject(L, &anchor->tempForScript()) : 0;
}

int pointGetX(lua_State* L)
{
    ScriptPoint* point = pointArg(L, 1);
    if (!point) return 0;
    lua_pushnumber(L, point->get()->x);
    return 1;
}

int pointGetY(lua_State* L)
{
    ScriptPoint* point = pointArg(L, 1);
    if (!point) return 0;
    lua_pushnumber(L, point->get()->y);
    return 1;
}

int pointSetX(lua_State* L)
{
    ScriptPoint* point = pointArg(L, 1);
    if (!point) return 0;
    point->get()->x = static_cast<float>(numberArg(L, 2));
    lua_pushnil(L);
    return 1;
}

int pointSetY(lua_State* L)
{
    ScriptPoint* point = pointArg(L, 1);
    if (!point) return 0;
    point->get()->y = static_cast<float>(numberArg(L, 2));
    lua_pushnil(L);
    return 1;
}

int shapeChild(lua_State* L)
{
    Shape* shape = shapeArg(L, 1);
    if (!shape) return 0;
    const lua_Integer index = integerArg(L, 2);
    // Indexes start at 0: with 3 children, 0 to 2 pass and 3 raises. A shape without children
    // refuses even 0. The test uses the full lua_Integer, so a huge index is refused before the
    // cast could cut it down.
    if (index < 0 || index >= shape->getChildCount())
        return luaL_error(L, "getChildShape: index %d outside 0..%d", static_cast<int>(index), shape->getChildCount() - 1);
    return bin::PushObject(L, shape->getChildShapes()[static_cast<size_t>(index)].get());
}

// The SVG line a point method is called on, with a checked index; raises otherwise.
SvgLineShape* lineAt(lua_State* L, const char* what, int indexArg, int* index)
{
    Shape* shape = shapeArg(L, 1);
    if (!shape) return nullptr;
    auto* line = dynamic_cast<SvgLineShape*>(shape);
    if (!line) {
        luaL_error(L, "%s: the shape is not an SVG line", what);
        // luaL_error does not return, so this line is there for the compiler.
        return nullptr;
    }
    const lua_Integer i = integerArg(L, indexArg);
    if (i < 0 || i >= line->getPointCount()) {
        luaL_error(L, "%s: point %d outside 0..%d", what, static_cast<int>(i), line->getPointCount() - 1);
        return nullptr;
    }
    *index = static_cast<int>(i);
    return line;
}

int shapeUpdatePoint(lua_State* L)
{
    int index = 0;
    // The index is the third argument here, after the point; changeToNormalPoint takes it as the
    // second.
    SvgLineShape* line = lineAt(L, "updatePointAt", 3, &index);
    if (!line) return 0;
    ScriptPoint* point = pointArg(L, 2);
    if (!point) return luaL_error(L, "updatePointAt: a point is expected");
    line->updatePointAt(point->get(), index);
    lua_pushnil(L);
    return 1;
}

int shapeNormalPoint(lua_State* L)
{
    int index = 0;
    SvgLineShape* line = lineAt(L, "changeToNormalPoint", 2, &index);
    if (!line) return 0;
    line->getPointAt(index)->pointType = 1;
    lua_pushnil(L);
    return 1;
}

// The result belongs to the script: Lua collects it like any value.
int shapeInverseMap(lua_State* L)
{
    Shape* shape = shapeArg(L, 1);
    if (!shape) return 0;
    ScriptPoint* point = pointArg(L, 2);
    if (!point) return luaL_error(L, "inverseMapPoint: a point is expected");
    const Point p = *point->get();
    const Point local = shape->inverseMapPoint(&p);
    BrushLog::d("--------------", "point.x=%f, point.y=%f", p.x, p.y);
    BrushLog::d("--------------", "x=%f, y=%f", local.x, local.y);
    auto* result = new ScriptPoint(Point(local.x, local.y, 0));
    // Marks the new point as Lua's to delete. The points handed out by the anchor getters are not
    // marked here, since the anchor provides them.
    result->GetScriptObject()->SetDelByScr(true);
    if (!bin::AddScriptObject(result, L)) {
        // Lua did not take the point, so it is still ours to free; the script gets nil as the
        // single result.
        delete result;
        lua_pushnil(L);
    }
    return 1;
}

bin::CModuleExporter logModule("log", {{"d", logD}});
bin::CClassExporter anchorClass(nullptr, kAnchorClass,
                                {{"getCurrentAnchor", anchorCurrent},
                                 {"getShape", anchorShape},
                                 {"getOriginPoint", anchorOrigin},
                                 {"setOriginPoint", anchorSetOrigin},
                                 {"getLastPoint", anchorOrigin},
                                 {"getTempPoint", anchorTemp}});
bin::CClassExporter pointClass(nullptr, kPointClass,
                               {{"getX", pointGetX}, {"setX", pointSetX}, {"getY", pointGetY}, {"setY", pointSetY}});
bin::CClassExporter shapeClass(nullptr, kShapeClass,
                               {{"getChildShape", shapeChild},
                                {"updatePointAt", shapeUpdatePoint},
                                {"changeToNormalPoint", shapeNormalPoint},
                                {"inverseMapPoint", shapeInverseMap}});

}  // namespace

// Returns a reference to the slot, so a caller can read the exporter or put another in its place.
// The slot holds just an address, which is valid to take even before shapeClass itself is
// constructed. The two functions below work the same way.
bin::IScriptExporter*& Shape::ClassExporter()
{
    static bin::IScriptExporter* slot = &shapeClass;
    return slot;
}

bin::IScriptExporter*& ScriptPoint::ClassExporter()
{
    static bin::IScriptExporter* slot = &pointClass;
    return slot;
}

bin::IScriptExporter*& LuaAnchor::ClassExporter()
{
    static bin::IScriptExporter* slot = &anchorClass;
    return slot;
}

LuaAnchor* LuaAnchor::getCurrentAnchor() { return g_currentAnchor; }
void LuaAnchor::setCurrentAnchor(LuaAnchor* anchor) { g_currentAnchor = anchor; }

// The origin is kept as given, while the centre and m_temp both start at its canvas place. m_temp
// needs its own initializer because a virtual call from the base constructor would not reach this
// class's setCenterPoint.
LuaAnchor::LuaAnchor(BrushContext* context, Shape* owner, int type, Point origin, std::string script,
                     AnchorCallback callback)
    : PointAnchor(context, owner, type, canvasPoint(owner, origin), callback),
      m_origin(origin),
      m_temp(canvasPoint(owner, origin)),
      m_script(std::move(script))
{
    m_classType = 3;
}

// Copies the origin, temp point and script but not the Lua handle, so the copy creates its own
// state when its script first runs.
LuaAnchor::LuaAnchor(const LuaAnchor& source, Shape* owner, BrushContext* context)
    : PointAnchor(source, owner, context, true),
      m_origin(source.m_origin),
      m_temp(source.m_temp),
      m_script(source.m_script)
{
}

LuaAnchor::~LuaAnchor()
{
    // Without this, getCurrentAnchor would go on returning a destroyed anchor. If another anchor
    // is current, its mark is left alone.
    if (g_currentAnchor == this) g_currentAnchor = nullptr;
    m_handle.Release();  // unbinds every object handed to this anchor's scripts
}

Anchor* LuaAnchor::clone(BrushContext* context, Shape* newOwner)
{
    return new LuaAnchor(*this, newOwner, context);
}

// Keeps m_temp equal to the centre after each move, replacing whatever it held before.
void LuaAnchor::setCenterPoint(Point centre)
{
    PointAnchor::setCenterPoint(centre);
    m_temp = centre;
}

// Creates the state and exports the log module and three classes into it once; later calls find
// the handle set and return at once. Returns false if the state cannot be created.
bool LuaAnchor::prepareState()
{
    if (!m_handle.IsNull()) return true;
    if (!m_handle.Init()) return false;
    bin::CScriptExporterManager* manager = bin::ScriptExporterManager();
    manager->ExportModule("log", m_handle);
    manager->ExportClass(kShapeClass, m_handle, nullptr);
    manager->ExportClass(kAnchorClass, m_handle, nullptr);
    manager->ExportClass(kPointClass, m_handle, nullptr);
    return true;
}

// Returns true when the script ran or there is none to run; an anchor with an empty script never
// gets a state through this path. The shape argument is unused, as a script reaches its shape
// through the current anchor.
bool LuaAnchor::invokeLuaCallback(Shape*)
{
    if (m_script.empty()) return true;
    if (!prepareState()) {
        BrushLog::e("LuaError", "LuaAnchor::invokeLuaCallback no script state");
        return false;
    }
    // Must come before the script runs, or getCurrentAnchor would return the anchor of an earlier
    // run. The mark stays set after the script ends.
    setCurrentAnchor(this);
    return m_handle.ExecString(m_script.c_str()) == 1;
}

}  // namespace Brush2
