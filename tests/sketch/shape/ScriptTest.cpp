#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <lua5.3/lua.hpp>
#include <string>
#include <vector>

#include "brush2/shape/addins/binluabind/ScriptHandle.h"
#include "icore/BrushLog.h"

namespace {

// Collects the whiteboard log lines of one tag.
class TagLog : public Brush2::AbsLogOut {
public:
    explicit TagLog(std::string tag) : tag(std::move(tag)) { Brush2::BrushLog::setLogOut(this); }
    ~TagLog() override { Brush2::BrushLog::setLogOut(nullptr); }
    void print(int, const char* t, const char* fmt, va_list args) override
    {
        char buf[1024];
        std::vsnprintf(buf, sizeof buf, fmt, args);
        if (tag == t) lines.push_back(buf);
    }
    void setLogLevel(int) override {}
    std::string tag;
    std::vector<std::string> lines;
};

std::string global(bin::CScriptHandle& h, const char* name)
{
    lua_State* L = h.GetHandle();
    lua_getglobal(L, name);
    std::string out = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 2);
    return out;
}

}  // namespace

// Scripts come with shapes that others send: no files, no processes, no modules.
TEST(Script, OnlyTheLimitedLibrariesExist)
{
    bin::CScriptHandle h;
    ASSERT_EQ(h.Init(), 1);
    for (const char* name : {"io", "os", "require", "dofile", "loadfile", "package", "debug", "utf8"})
        EXPECT_EQ(global(h, name), "nil") << name;
    for (const char* name : {"table", "string", "math", "coroutine", "pairs", "load"})
        EXPECT_NE(global(h, name), "nil") << name;
    EXPECT_EQ(h.ExecString("r = string.rep('a', 3) .. math.floor(2.5) .. #table.pack(1, 2)"), 1);
    EXPECT_EQ(global(h, "r"), "aaa22");
    // load takes text, never a precompiled chunk.
    EXPECT_EQ(h.ExecString("f = load('return 7'); t = f(); b, e = load(string.dump(f))"), 1);
    EXPECT_EQ(global(h, "t"), "7");
    EXPECT_EQ(global(h, "b"), "nil");
}

TEST(Script, EndlessLoopEndsWithALoggedError)
{
    TagLog log("LuaError");
    bin::CScriptHandle h;
    ASSERT_EQ(h.Init(), 1);
    const int top = lua_gettop(h.GetHandle());
    EXPECT_EQ(h.ExecString("while true do end"), 0);
    EXPECT_EQ(h.ExecString("coroutine.wrap(function() while true do end end)()"), 0);
    EXPECT_EQ(h.ExecString("this is not lua"), 0);
    EXPECT_EQ(lua_gettop(h.GetHandle()), top);  // the stack as it was
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].find("instruction budget"), std::string::npos);
    EXPECT_EQ(h.ExecString("ok = 1"), 1);  // the state is still usable
}
