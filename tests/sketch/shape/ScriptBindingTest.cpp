#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <lua5.3/lua.hpp>
#include <string>
#include <vector>

#include "ShapeFixture.h"
#include "Watchdog.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/shape/SvgLineShape.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/shape/addins/binluabind/ScriptBinding.h"
#include "brush2/shape/addins/binluabind/ScriptMarshal.h"
#include "brush2/shape/anchor/LuaAnchor.h"
#include "icore/BrushLog.h"

using namespace Brush2;

namespace {

// Collects whiteboard log lines, with their tags.
class Log : public AbsLogOut {
public:
    Log() { BrushLog::setLogOut(this); }
    ~Log() override { BrushLog::setLogOut(nullptr); }
    void print(int, const char* tag, const char* fmt, va_list args) override
    {
        char buf[1024];
        std::vsnprintf(buf, sizeof buf, fmt, args);
        lines.push_back(std::string(tag) + ": " + buf);
    }
    void setLogLevel(int) override {}
    int count(const std::string& tag) const
    {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(tag + ": ", 0) == 0;
        return n;
    }
    std::vector<std::string> lines;
};

// A state as an anchor gets it: the limited libraries, "log" and the three classes.
struct LuaState {
    LuaState()
    {
        h.Init();
        bin::CScriptExporterManager* m = bin::ScriptExporterManager();
        m->ExportModule("log", h);
        for (const char* c : {"ShapeWrapper", "LuaAnchorWrapper", "PointWrapper"}) m->ExportClass(c, h, nullptr);
    }
    lua_State* L() { return h.GetHandle(); }
    void setGlobal(const char* name, bin::IScriptObjectHost* object)
    {
        bin::PushObject(L(), object);
        lua_setglobal(L(), name);
    }
    std::string eval(const std::string& expr)
    {
        if (!h.ExecString(("__r = tostring(" + expr + ")").c_str())) return "<error>";
        lua_getglobal(L(), "__r");
        std::string out = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return out;
    }
    bin::CScriptHandle h;
};

// One class on a registered super class, one on a name nobody registered.
bin::CClassExporter childOfPoint("PointWrapper", "ChildOfPointWrapper", {});
bin::CClassExporter orphanClass("NoSuchWrapper", "OrphanWrapper", {});

}  // namespace

TEST(ScriptExporters, ModulesAndClassesFromLua)
{
    LuaState s;
    EXPECT_EQ(s.eval("exporterManager.exportClass('ShapeWrapper')"), "true");
    EXPECT_EQ(s.eval("exporterManager.exportClass('ShapeWrapper')"), "true");
    lua_getfield(s.L(), LUA_REGISTRYINDEX, "ShapeWrapper");
    lua_getglobal(s.L(), "bin_types");
    lua_getfield(s.L(), -1, "ShapeWrapper");
    EXPECT_TRUE(lua_rawequal(s.L(), -1, -3));
    lua_pop(s.L(), 3);
    EXPECT_EQ(s.eval("exporterManager.exportClass('log')"), "false");
    EXPECT_EQ(s.eval("exporterManager.exportModule('ShapeWrapper')"), "false");
    EXPECT_EQ(s.eval("exporterManager.exportModule('nothing')"), "false");
    EXPECT_EQ(s.eval("exporterManager.exportModule('log', {}) and 1"), "1");
    ASSERT_EQ(s.h.ExecString("t = {} exporterManager.exportModule('log', t)"), 1);
    EXPECT_EQ(s.eval("type(t.d) .. tostring(t.name) .. tostring(t.type) .. tostring(t.imported)"),
              "functionnilnilnil");
    EXPECT_EQ(s.eval("log.name .. log.type .. tostring(log.imported())"), "logmoduletrue");
    // A namespace table is made on demand; anything else in its place is an error.
    EXPECT_EQ(s.eval("exporterManager.exportClass('PointWrapper', 'geo') and bin_types.geo.PointWrapper.name"),
              "PointWrapper");
    Log log;
    EXPECT_EQ(s.eval("(function() bin_types.num = 5 return exporterManager.exportClass('PointWrapper', 'num') end)()"),
              "<error>");
    ASSERT_EQ(log.count("LuaError"), 1);
    EXPECT_NE(log.lines[0].find("namespace[num] must be a table"), std::string::npos);
    // The class table holds exactly its methods and the two binding functions.
    ASSERT_EQ(s.h.ExecString("fns = {} for k, v in pairs(bin_types.PointWrapper) do "
                             "if type(v) == 'function' then fns[#fns + 1] = k end end table.sort(fns) "
                             "fns = table.concat(fns, ',')"),
              1);
    EXPECT_EQ(s.eval("fns"), "__bin_gc,getX,getY,imported,setX,setY");
    EXPECT_EQ(s.eval("bin_types.PointWrapper.type"), "class");
}

TEST(ScriptExporters, AClassWithAnUnknownSuperClassIsAnErrorAndTheStateLives)
{
    LuaState s;
    EXPECT_EQ(s.eval("exporterManager.exportClass('ChildOfPointWrapper') and "
                     "rawequal(bin_types.ChildOfPointWrapper.super, bin_types.PointWrapper) and "
                     "type(bin_types.ChildOfPointWrapper.getX)"),
              "function");
    Log log;
    // Twice: a first failure must not leave a class that passes as made.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.eval("exporterManager.exportClass('OrphanWrapper')"), "false");
        EXPECT_EQ(s.eval("bin_types.OrphanWrapper"), "nil");
    }
    ASSERT_EQ(log.count("LuaError"), 2);
    EXPECT_NE(log.lines[0].find("OrphanWrapper: super class NoSuchWrapper is not registered"), std::string::npos);
    EXPECT_EQ(lua_getfield(s.L(), LUA_REGISTRYINDEX, "OrphanWrapper"), LUA_TNIL);
    lua_pop(s.L(), 1);
    EXPECT_EQ(s.eval("1 + 1"), "2");
}

TEST(ScriptProxies, OneProxyPerObjectAndDeadOnesAnswerNothing)
{
    test::Page page;
    LuaState s;
    auto shape = std::make_shared<Shape>(page.context());
    shape->addShape(std::make_shared<Shape>(page.context()), true);
    s.setGlobal("a", shape.get());
    s.setGlobal("b", shape.get());
    EXPECT_EQ(s.eval("rawequal(a, b)"), "true");
    EXPECT_EQ(s.eval("a.type .. a.name"), "objectShapeWrapper");
    EXPECT_EQ(s.eval("a:getChildShape(0) == a:getChildShape(0)"), "true");
    ASSERT_EQ(s.h.ExecString("a.mine = 42 child = a:getChildShape(0)"), 1);
    EXPECT_EQ(s.eval("a:imported()"), "true");

    // A second state gets nil for an object bound elsewhere.
    LuaState other;
    other.setGlobal("a", shape.get());
    EXPECT_EQ(other.eval("a"), "nil");

    shape.reset();  // the child goes with it
    EXPECT_EQ(s.eval("a:imported()"), "false");
    EXPECT_EQ(s.eval("child:imported()"), "false");
    EXPECT_EQ(s.eval("select('#', a:getChildShape(0))"), "0");
    EXPECT_EQ(s.eval("a.mine"), "42");
    EXPECT_EQ(s.h.ExecString("collectgarbage()"), 1);
}

TEST(ScriptProxies, ClosingTheStateLeavesLibraryObjectsUnbound)
{
    test::Page page;
    auto shape = std::make_shared<Shape>(page.context());
    {
        LuaState s;
        s.setGlobal("a", shape.get());
        EXPECT_TRUE(shape->GetScriptObject()->IsExported());
        // Scripts cannot reach the proxy's own metatable to take its finaliser away.
        EXPECT_EQ(s.eval("getmetatable(a)"), "false");
        EXPECT_EQ(s.h.ExecString("a.__gc = nil a.__index = nil"), 1);
        EXPECT_EQ(s.eval("a.name"), "ShapeWrapper");
    }
    EXPECT_FALSE(shape->GetScriptObject()->IsExported());
    LuaState again;
    again.setGlobal("a", shape.get());
    EXPECT_EQ(again.eval("a:imported()"), "true");
    // A copy starts without a proxy and gets its own.
    auto copy = shape->clone(page.context(), true);
    again.setGlobal("c", copy.get());
    EXPECT_EQ(again.eval("rawequal(a, c)"), "false");
}

namespace {

// An allocator that refuses once `left` more blocks have been given (-1: never).
long g_allocLeft = -1;

void* refusingAlloc(void*, void* block, size_t, size_t size)
{
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    if (g_allocLeft == 0) return nullptr;
    if (g_allocLeft > 0) --g_allocLeft;
    return std::realloc(block, size);
}

long g_refuseAfter = 0;

int pushWithRefusals(lua_State* L)
{
    g_allocLeft = g_refuseAfter;
    bin::PushObject(L, static_cast<Shape*>(lua_touserdata(L, 1)));
    g_allocLeft = -1;
    return 1;
}

}  // namespace

// A script's memory is bounded, so any allocation of making a proxy may be refused: the object
// then arrives as nil and stays unbound, and the half-made proxy, when collected, leaves the
// object's later proxy alone.
TEST(ScriptProxies, AProxyThatCannotBeMadeLeavesTheObjectUnbound)
{
    test::Page page;
    auto shape = std::make_shared<Shape>(page.context());
    for (g_refuseAfter = 0;; ++g_refuseAfter) {
        lua_State* L = lua_newstate(refusingAlloc, nullptr);
        ASSERT_TRUE(L);
        bin::ScriptExporterManager()->ExportClass("ShapeWrapper", L, nullptr);
        lua_pushcfunction(L, pushWithRefusals);
        lua_pushlightuserdata(L, shape.get());
        const int status = lua_pcall(L, 1, 1, 0);
        g_allocLeft = -1;
        EXPECT_EQ(status, LUA_OK) << g_refuseAfter;
        const bool made = status == LUA_OK && lua_type(L, -1) == LUA_TUSERDATA;
        EXPECT_EQ(shape->GetScriptObject()->IsExported(), made) << g_refuseAfter;
        lua_settop(L, 0);
        bin::PushObject(L, shape.get());
        lua_setglobal(L, "a");
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_TRUE(shape->GetScriptObject()->IsExported()) << g_refuseAfter;
        lua_close(L);
        EXPECT_FALSE(shape->GetScriptObject()->IsExported());
        if (made) break;
        ASSERT_LT(g_refuseAfter, 200);
    }
    EXPECT_GT(g_refuseAfter, 2);  // several steps could be refused
}

// Whatever a script writes into the class tables, its proxies keep our finaliser: closing the
// state unbinds the objects, and no finaliser of the script's runs (outside the budget) there.
TEST(ScriptProxies, ClassTablesCannotChangeTheFinaliser)
{
    const std::string spin = "function() while true do end end";
    const std::string scripts[] = {
        "for _, c in pairs(bin_types) do c.__bin_gc = nil end",
        "for _, c in pairs(bin_types) do c.__bin_gc = " + spin + " end",
        "for _, c in pairs(bin_types) do c.__gc = " + spin + " end",
    };
    for (const std::string& script : scripts) {
        test::Page page;
        auto shape = std::make_shared<Shape>(page.context());
        shape->addShape(std::make_shared<Shape>(page.context()), true);
        test::endsWithin20s(script, [&] {
            LuaState s;
            EXPECT_EQ(s.h.ExecString(script.c_str()), 1);
            s.setGlobal("a", shape.get());
            EXPECT_EQ(s.h.ExecString("c = a:getChildShape(0) collectgarbage()"), 1);
            EXPECT_TRUE(shape->getChildShapes()[0]->GetScriptObject()->IsExported());
        });
        EXPECT_FALSE(shape->GetScriptObject()->IsExported()) << script;
        EXPECT_FALSE(shape->getChildShapes()[0]->GetScriptObject()->IsExported()) << script;
    }
}

// Library code may hold an object's proxy; the hold ends when the object is unbound.
TEST(ScriptProxies, AHeldProxyIsLetGoWithItsObject)
{
    test::Page page;
    auto shape = std::make_shared<Shape>(page.context());
    bin::CScriptUserData held;
    EXPECT_EQ(shape->GetScriptObject()->GetUserData(held), 0);
    LuaState s;
    s.setGlobal("a", shape.get());
    ASSERT_EQ(shape->GetScriptObject()->GetUserData(held), 1);
    ASSERT_TRUE(held.IsReferd());
    EXPECT_EQ(s.eval("__bin_temp"), "nil");
    held.PrepareStack();
    lua_getglobal(s.L(), "a");
    EXPECT_TRUE(lua_rawequal(s.L(), -1, -2));
    lua_pop(s.L(), 3);
    shape.reset();
    EXPECT_FALSE(held.IsReferd());
    EXPECT_EQ(s.eval("a:imported()"), "false");
    // A state that closes unbinds the objects, which live on: their holds end with it.
    auto kept = std::make_shared<Shape>(page.context());
    {
        LuaState other;
        other.setGlobal("k", kept.get());
        ASSERT_EQ(kept->GetScriptObject()->GetUserData(held), 1);
    }
    EXPECT_FALSE(held.IsReferd());
    EXPECT_EQ(kept->GetScriptObject()->GetUserData(held), 0);
}

// A proxy of one class is no object of another: the method sees null and does nothing.
TEST(ScriptProxies, AWrongClassConvertsToNull)
{
    test::Page page;
    LuaState s;
    auto shape = std::make_shared<Shape>(page.context());
    shape->addShape(std::make_shared<Shape>(page.context()), true);
    ScriptPoint point(Point(3, 4));
    s.setGlobal("shape", shape.get());
    s.setGlobal("point", &point);
    lua_State* L = s.L();
    struct Case {
        const char* global;
        const char* wanted;
        bool found;
    } cases[] = {{"shape", "ShapeWrapper", true}, {"shape", "PointWrapper", false},
                 {"point", "PointWrapper", true}, {"point", "ShapeWrapper", false},
                 {"point", "LuaAnchorWrapper", false}, {"bin_types", "ShapeWrapper", false}};
    for (const Case& c : cases) {
        lua_getglobal(L, c.global);
        EXPECT_EQ(bin::ToObject(L, -1, c.wanted) != nullptr, c.found) << c.global << " as " << c.wanted;
        lua_pop(L, 1);
    }
    lua_pushlightuserdata(L, &point);
    EXPECT_EQ(bin::ToObject(L, -1, "PointWrapper"), nullptr);
    lua_pop(L, 1);
    // Point methods called on a shape, and shape methods on a point, answer nothing.
    EXPECT_EQ(s.eval("select('#', bin_types.PointWrapper.getX(shape))"), "0");
    EXPECT_EQ(s.eval("select('#', bin_types.ShapeWrapper.getChildShape(point, 0))"), "0");
    EXPECT_EQ(s.eval("point:getX() + point:getY()"), "7.0");
    // Numbers that are not numbers count as 0; 0.1 is kept as a 32-bit float.
    EXPECT_EQ(s.eval("(function() point:setX('abc') point:setY(0.1) return point:getX() end)()"), "0.0");
    EXPECT_FLOAT_EQ(point.get()->y, 0.1f);
    EXPECT_NE(s.eval("point:getY() == 0.1"), "true");
}

TEST(ScriptProxies, MappedPointsBelongToTheScript)
{
    test::Page page;
    LuaState s;
    auto shape = std::make_shared<Shape>(page.context());
    ScriptPoint point(Point(5, 6));
    s.setGlobal("shape", shape.get());
    s.setGlobal("point", &point);
    Log log;
    ASSERT_EQ(s.h.ExecString("for i = 1, 500 do shape:inverseMapPoint(point) end keep = shape:inverseMapPoint(point)"),
              1);
    EXPECT_EQ(log.count("--------------"), 2 * 501);
    ASSERT_EQ(s.h.ExecString("collectgarbage() collectgarbage()"), 1);
    // Only the kept result is left among the script-owned objects.
    bin::CScriptExporterManager::CheckObjectsTable(s.L(), true);
    int left = 0;
    for (lua_pushnil(s.L()); lua_next(s.L(), -2); lua_pop(s.L(), 1)) left += lua_type(s.L(), -1) == LUA_TUSERDATA;
    lua_pop(s.L(), 1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(s.eval("keep:getX() .. ',' .. keep:getY()"), "5.0,6.0");
}

namespace {

// A custom shape whose anchors carry the given scripts, in a temporary shape library.
struct CustomShape {
    explicit CustomShape(const std::vector<std::string>& scripts)
    {
        char pattern[] = "/tmp/zuv-lua-XXXXXX";
        root = mkdtemp(pattern);
        mkdir((root + "/shape").c_str(), 0700);
        mkdir((root + "/shape/s").c_str(), 0700);
        std::ofstream(root + "/shape/s/shape.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
               "<path d=\"M0 0 L100 100\"/></svg>";
        std::string xml = "<extension><anchors>";
        for (const std::string& s : scripts)
            xml += "<a x=\"5000\" y=\"5000\"><callback><![CDATA[" + s + "]]></callback></a>";
        std::ofstream(root + "/shape/s/extension.xml") << xml + "</anchors></extension>";
        BrushFileManager::getInstance()->setResourceRoot(root);
        std::string folder = root + "/shape/s";
        shape = ShapeParser(page.context(), folder).parseShape(Point(0, 0)).parseLua().getShape();
        if (shape) shape->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(200, 200));
    }
    ~CustomShape()
    {
        shape.reset();
        BrushFileManager::getInstance()->setResourceRoot("");
        std::string cmd = "rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0) std::perror("rm");
    }
    SvgLineShape* line() { return static_cast<SvgLineShape*>(shape->getChildShapes()[0]->getChildShapes()[0].get()); }
    LuaAnchor* anchor(int type) { return dynamic_cast<LuaAnchor*>(shape->getAnchor(type)); }
    std::string root;
    test::Page page;
    std::shared_ptr<SvgShape> shape;
};

const char* kFollow = R"(
local a = bin_types.LuaAnchorWrapper.getCurrentAnchor()
local s = a:getShape()
local o = s:inverseMapPoint(a:getTempPoint())
a:setOriginPoint(o)
s:getChildShape(0):getChildShape(0):updatePointAt(o, 1)
)";

}  // namespace

// The script keeps its handle under the pointer and drags the stroke's end along.
TEST(ScriptAnchors, AScriptMovesLinePointsAndTheHandle)
{
    CustomShape c({kFollow, "bin_types.LuaAnchorWrapper.getCurrentAnchor():getOriginPoint():setX(0.25)"});
    ASSERT_NE(c.shape, nullptr);
    LuaAnchor* first = c.anchor(12);
    ASSERT_NE(first, nullptr);
    first->moveTo(Point(150, 50), c.page.context());
    EXPECT_NEAR(first->getCenterPoint().x, 150, 1e-2);
    EXPECT_NEAR(first->getCenterPoint().y, 50, 1e-2);
    EXPECT_NEAR(c.line()->getPointAt(1)->point.x, 0.75f, 1e-4);
    EXPECT_NEAR(c.line()->getPointAt(1)->point.y, 0.25f, 1e-4);
    // The second anchor's state gets its own anchor, not the first one (nor the shape it holds).
    LuaAnchor* second = c.anchor(13);
    second->moveTo(Point(10, 10), c.page.context());
    EXPECT_FLOAT_EQ(second->getOrigin().x, 0.25f);
    EXPECT_NEAR(second->getCenterPoint().x, 50, 1e-2);  // back at its resting place
    EXPECT_EQ(c.anchor(12)->getOrigin().x, first->getOrigin().x);
}

// Bad indices, wrong objects and missing points end the script with a logged error; nothing changes.
TEST(ScriptAnchors, BadArgumentsEndTheScriptAndChangeNothing)
{
    const std::string head = "local a = bin_types.LuaAnchorWrapper.getCurrentAnchor() local s = a:getShape() ";
    const std::string scripts[] = {
        head + "s:getChildShape(0):getChildShape(0):updatePointAt(a:getOriginPoint(), 2)",
        head + "s:getChildShape(0):getChildShape(0):updatePointAt(a:getOriginPoint(), -1)",
        head + "s:getChildShape(0):getChildShape(0):changeToNormalPoint(7)",
        head + "s:getChildShape(0):updatePointAt(a:getOriginPoint(), 0)",
        head + "s:changeToNormalPoint(0)",
        head + "s:getChildShape(1)",
        head + "s:getChildShape('x'):getChildShape(5)",
        head + "s:getChildShape(0):getChildShape(0):updatePointAt(nil, 0)",
        head + "a:setOriginPoint(s)",
        "this is not lua",
        "while true do end",
    };
    for (const std::string& script : scripts) {
        CustomShape c({script});
        ASSERT_NE(c.shape, nullptr);
        const LinePoint before = *c.line()->getPointAt(1);
        Log log;
        c.anchor(12)->moveTo(Point(150, 50), c.page.context());
        EXPECT_EQ(log.count("LuaError"), 1) << script;
        EXPECT_EQ(c.line()->getPointAt(1)->point.x, before.point.x) << script;
        EXPECT_EQ(c.line()->getPointAt(1)->pointType, before.pointType) << script;
        EXPECT_FLOAT_EQ(c.anchor(12)->getOrigin().x, 0.5f) << script;
    }
}

TEST(ScriptAnchors, LogAndNormalPoints)
{
    CustomShape c({"log.d(42) log.d({}) log.d('hi') "
                   "bin_types.LuaAnchorWrapper.getCurrentAnchor():getShape():getChildShape(0):getChildShape(0)"
                   ":changeToNormalPoint(0)"});
    ASSERT_NE(c.shape, nullptr);
    Log log;
    c.anchor(12)->moveTo(Point(150, 50), c.page.context());
    std::vector<std::string> printed;
    for (const auto& l : log.lines)
        if (l.rfind("Lua::print: ", 0) == 0) printed.push_back(l.substr(12));
    EXPECT_EQ(printed, (std::vector<std::string>{"42", "", "hi"}));
    EXPECT_EQ(c.line()->getPointAt(0)->pointType, 1);
    // A copied shape keeps scripts that run in states of their own.
    auto copy = std::dynamic_pointer_cast<SvgShape>(c.shape->clone(c.page.context(), true));
    ASSERT_NE(copy, nullptr);
    auto* anchor = dynamic_cast<LuaAnchor*>(copy->getAnchor(12));
    ASSERT_NE(anchor, nullptr);
    EXPECT_NE(anchor->getScriptHandle().GetHandle(), c.anchor(12)->getScriptHandle().GetHandle());
    EXPECT_TRUE(anchor->invokeLuaCallback(copy.get()));
}

// Plain values from Lua: what converts and what is stored; nothing is pushed either way.
TEST(ScriptMarshal, PlainValuesFromLua)
{
    LuaState s;
    lua_State* L = s.L();
    struct Case {
        const char* lua;
        int intOk, intValue;
        int numberOk;
        double number;
        int textOk;
        const char* text;
    } cases[] = {
        {"7", 1, 7, 1, 7, 1, "7"},
        {"'7'", 1, 7, 1, 7, 1, "7"},
        {"2.5", 1, 0, 1, 2.5, 1, "2.5"},
        {"'0x10'", 1, 16, 1, 16, 1, "0x10"},
        {"2^32 + 3", 1, 3, 1, 4294967299.0, 1, "4294967299.0"},
        {"true", 0, -1, 0, -1, 0, "-"},
        {"nil", 0, -1, 0, -1, 0, "-"},
        {"'a\\0b'", 0, -1, 0, -1, 1, "a"},
        {"{}", 0, -1, 0, -1, 0, "-"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.lua).c_str()), 0) << c.lua;
        const int top = lua_gettop(L);
        int i = -1;
        double d = -1;
        std::string text = "-";
        EXPECT_EQ(bin::TFmLua<int>::Make(L, -1, i), c.intOk) << c.lua;
        EXPECT_EQ(i, c.intValue) << c.lua;
        EXPECT_EQ(bin::TFmLua<double>::Make(L, -1, d), c.numberOk) << c.lua;
        EXPECT_DOUBLE_EQ(d, c.number) << c.lua;
        EXPECT_EQ(bin::TFmLua<std::string>::Make(L, -1, text), c.textOk) << c.lua;
        EXPECT_EQ(text, c.text) << c.lua;
        EXPECT_EQ(lua_gettop(L), top) << c.lua;
        lua_settop(L, 0);
    }
    EXPECT_EQ(bin::ArgOr<int>(L, 1, 42), 42);  // an absent argument keeps the fallback
}

// Values to Lua: one value each; a pinned table of another state pushes nothing.
TEST(ScriptMarshal, ValuesToLuaAndPinnedReferences)
{
    LuaState s, other;
    lua_State* L = s.L();
    EXPECT_EQ(bin::TToLua<bool>::Make(true, L), 1);
    EXPECT_EQ(bin::TToLua<int>::Make(-3, L), 1);
    EXPECT_EQ(bin::TToLua<double>::Make(0.5, L), 1);
    EXPECT_EQ(bin::TToLua<bin::SVoidType>::Make({}, L), 1);
    ASSERT_EQ(lua_gettop(L), 4);
    EXPECT_TRUE(lua_toboolean(L, 1));
    EXPECT_TRUE(lua_isinteger(L, 2));
    EXPECT_EQ(lua_tointeger(L, 2), -3);
    EXPECT_FALSE(lua_isinteger(L, 3));
    EXPECT_TRUE(lua_isnil(L, 4));
    lua_settop(L, 0);

    bin::CScriptTable mine, theirs, none;
    ASSERT_TRUE(s.h.NewTable(mine));
    ASSERT_TRUE(other.h.NewTable(theirs));
    EXPECT_EQ(bin::SetField(mine, "k", 5), 1);
    EXPECT_EQ(bin::SetField(none, "k", 5), 0);
    EXPECT_EQ(bin::TToLua<bin::CScriptTable>::Make(mine, L), 1);
    lua_getfield(L, -1, "k");
    EXPECT_EQ(lua_tointeger(L, -1), 5);
    lua_settop(L, 0);
    EXPECT_EQ(bin::TToLua<bin::CScriptTable>::Make(theirs, L), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(bin::TToLua<bin::CScriptTable>::Make(none, L), 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // A table converts into a reference (unlinked); a number does not and leaves it unreferenced.
    bin::CScriptTable got;
    lua_newtable(L);
    EXPECT_EQ(bin::TFmLua<bin::CScriptTable>::Make(L, -1, got), 1);
    EXPECT_TRUE(got.IsReferd());
    lua_pushinteger(L, 1);
    EXPECT_EQ(bin::TFmLua<bin::CScriptTable>::Make(L, -1, got), 0);
    EXPECT_FALSE(got.IsReferd());
    lua_settop(L, 0);
}

// Object pointers: any userdata converts, but only to an object of the wanted class.
TEST(ScriptMarshal, ObjectPointersCheckTheirClass)
{
    test::Page page;
    LuaState s;
    lua_State* L = s.L();
    auto shape = std::make_shared<Shape>(page.context());
    ScriptPoint point(Point(1, 2));
    EXPECT_EQ(bin::TToLua<Shape*>::Make(shape.get(), L), 1);
    EXPECT_EQ(bin::TToLua<ScriptPoint*>::Make(&point, L), 1);
    EXPECT_EQ(bin::TToLua<Shape*>::Make(nullptr, L), 1);
    Shape* asShape = shape.get();
    ScriptPoint* asPoint = &point;
    EXPECT_EQ(bin::TFmLua<Shape*>::Make(L, 1, asShape), 1);
    EXPECT_EQ(asShape, shape.get());
    EXPECT_EQ(bin::TFmLua<ScriptPoint*>::Make(L, 1, asPoint), 1);
    EXPECT_EQ(asPoint, nullptr);  // a shape's proxy is no point
    EXPECT_EQ(bin::TFmLua<Shape*>::Make(L, 2, asShape), 1);
    EXPECT_EQ(asShape, nullptr);
    EXPECT_EQ(bin::TFmLua<Shape*>::Make(L, 3, asShape), 0);  // nil
    EXPECT_EQ(lua_gettop(L), 3);
    lua_settop(L, 0);
}
