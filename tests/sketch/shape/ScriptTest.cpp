/*
 * Runs Lua scripts through a script handle and checks what they can reach, how long and how much
 * memory they can use, and how their results come back to C++. Every test creates its own handle
 * and must call Init before anything else; ExecString and Exec then return 1 for success and 0 for
 * failure. Tests that expect failures install a TagLog first and read the error text from it. The
 * small helpers read globals and table entries as strings straight from the Lua state and pop what
 * was pushed, so tests can compare the stack height before and after.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <lua5.3/lua.hpp>
#include <string>
#include <vector>

#include "Watchdog.h"
#include "brush2/shape/addins/binluabind/ScriptHandle.h"
#include "icore/BrushLog.h"

namespace {

// Collects the whiteboard log lines of one tag.
class TagLog : public Brush2::AbsLogOut {
public:
    // Construction installs this object as the log output and destruction resets the output to
    // null, not to an earlier one, so two must not overlap. The tests declare it before the
    // handle: locals are destroyed in reverse order, so the log outlives the Lua state.
    explicit TagLog(std::string tag) : tag(std::move(tag)) { Brush2::BrushLog::setLogOut(this); }
    ~TagLog() override { Brush2::BrushLog::setLogOut(nullptr); }
    void print(int, const char* t, const char* fmt, va_list args) override
    {
        // Longer messages are cut to 1023 characters, which suits the searches for a prefix or a
        // short phrase.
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
    // Any value becomes text here, so a missing global reads as "nil". luaL_tolstring pushes the
    // string above the value, hence two pops; the copy is taken first because the characters
    // belong to Lua.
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
    // rep gives "aaa", floor gives the integer 2 rather than 2.0, and the packed table has length
    // 2: "aaa22".
    EXPECT_EQ(h.ExecString("r = string.rep('a', 3) .. math.floor(2.5) .. #table.pack(1, 2)"), 1);
    EXPECT_EQ(global(h, "r"), "aaa22");
    // load takes text, never a precompiled chunk.
    EXPECT_EQ(h.ExecString("f = load('return 7'); t = f(); b, e = load(string.dump(f))"), 1);
    EXPECT_EQ(global(h, "t"), "7");
    // load reports a refusal by returning nil and a message instead of raising, so the run above
    // still succeeds.
    EXPECT_EQ(global(h, "b"), "nil");
}

TEST(Script, EndlessLoopEndsWithALoggedError)
{
    TagLog log("LuaError");
    bin::CScriptHandle h;
    ASSERT_EQ(h.Init(), 1);
    const int top = lua_gettop(h.GetHandle());
    EXPECT_EQ(h.ExecString("while true do end"), 0);
    // A coroutine runs on its own Lua thread, so this ends only if the budget also covers threads
    // that the script creates.
    EXPECT_EQ(h.ExecString("coroutine.wrap(function() while true do end end)()"), 0);
    // Fails while parsing, before anything runs, yet must be logged like the two runtime errors:
    // three failures, three lines.
    EXPECT_EQ(h.ExecString("this is not lua"), 0);
    EXPECT_EQ(lua_gettop(h.GetHandle()), top);  // the stack as it was
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].find("instruction budget"), std::string::npos);
    EXPECT_EQ(h.ExecString("ok = 1"), 1);  // the state is still usable
}

// A script that catches the budget's error must still end: the run fails with that error, and
// a finaliser (which Lua runs with the hooks off) is refused.
TEST(Script, TheBudgetEndsARunWhateverTheScriptCatches)
{
    TagLog log("LuaError");
    bin::CScriptHandle h;
    ASSERT_EQ(h.Init(), 1);
    const char* spin = "function() while true do end end";
    // Each pair is a script and a phrase that its logged error must contain.
    const std::string scripts[][2] = {
        {"pcall(" + std::string(spin) + ")", "instruction budget"},  // caught last: still no success
        {"while true do pcall(" + std::string(spin) + ") end", "instruction budget"},
        {"while true do xpcall(" + std::string(spin) + ", function(e) return e end) end", "instruction budget"},
        {"while true do xpcall(" + std::string(spin) + ", " + spin + ") end", "instruction budget"},
        {"pcall(function() while true do pcall(" + std::string(spin) + ") end end) while true do end",
         "instruction budget"},
        {"coroutine.wrap(function() while true do pcall(" + std::string(spin) + ") end end)()",
         "instruction budget"},
        {"while true do pcall(coroutine.wrap(function() while true do pcall(" + std::string(spin) +
             ") end end)) end",
         "instruction budget"},
        {"while true do pcall(coroutine.resume, coroutine.create(" + std::string(spin) + ")) end",
         "instruction budget"},
        {"setmetatable({}, {__gc = " + std::string(spin) + "}) collectgarbage()", "__gc"},
    };
    for (const auto& [script, error] : scripts) {
        log.lines.clear();
        // Neither success nor failure, so a result that was never assigned can't pass for either.
        int result = -1;
        test::endsWithin20s(script, [&] { result = h.ExecString(script.c_str()); });
        EXPECT_EQ(result, 0) << script;
        // Exactly one line per run: errors that the script caught itself along the way must not be
        // logged as well.
        ASSERT_EQ(log.lines.size(), 1u) << script;
        EXPECT_NE(log.lines[0].find(error), std::string::npos) << script << ": " << log.lines[0];
    }
    // A later run has its whole budget again; other metatables, xpcall's handler and a yield
    // inside xpcall work as before.
    EXPECT_EQ(h.ExecString("local n = 0 for i = 1, 2000000 do n = n + 1 end "
                           "t = setmetatable({}, {__index = function() return 5 end}) r = t.x "
                           "ok, e = xpcall(function() error('x', 0) end, function(m) return m .. '!' end) "
                           "co = coroutine.wrap(function() return xpcall(function() coroutine.yield(1) "
                           "return 2 end, print) end) y = co() .. select(2, co())"),
              1);
    // The pieces are 5 from __index, false from xpcall, "x!" from its handler (level 0 adds no
    // position to the message), and "12": 1 is yielded first, then the resumed xpcall returns true
    // and 2, of which select takes the 2.
    EXPECT_EQ(global(h, "r") + global(h, "ok") + global(h, "e") + global(h, "y"), "5falsex!12");
}

// Library functions that loop in C run no instructions the budget counts, and one call can ask
// for any amount of memory: they end within the budget, and a script's memory is bounded.
TEST(Script, LibraryLoopsAndAllocationsEndWithinTheBudget)
{
    TagLog log("LuaError");
    bin::CScriptHandle h;
    ASSERT_EQ(h.Init(), 1);
    // Claims a length near the integer maximum, so shifting elements would take almost 2^63 steps.
    // The minus one keeps length plus one, the slot an insert needs, from overflowing.
    const char* hugeLen = "setmetatable({}, {__len = function() return math.maxinteger - 1 end})";
    // An empty second string means the script must succeed and log nothing. The memory cases ask
    // for 1 GiB in one call and for up to 2^40 bytes by doubling.
    const std::string scripts[][2] = {
        {"r = string.rep('', math.maxinteger) .. string.rep('', 1 << 40, '')", ""},  // "" at once
        {"table.move({}, 1, math.maxinteger, 1)", "instruction budget"},
        {"for i = 1, 100 do pcall(table.move, {}, 1, 1 << 50, 1) end", "instruction budget"},
        {"table.insert(" + std::string(hugeLen) + ", 1, 0)", "instruction budget"},
        {"table.remove(" + std::string(hugeLen) + ", 1)", "instruction budget"},
        {"s = string.rep('x', 1 << 30)", "not enough memory"},
        {"local s = 'x' for i = 1, 40 do s = s .. s end", "not enough memory"},
    };
    for (const auto& [script, error] : scripts) {
        log.lines.clear();
        int result = -1;
        test::endsWithin20s(script, [&] { result = h.ExecString(script.c_str()); });
        EXPECT_EQ(result, error.empty() ? 1 : 0) << script;
        ASSERT_EQ(log.lines.size(), error.empty() ? 0u : 1u) << script;
        if (!error.empty()) {
            EXPECT_NE(log.lines[0].find(error), std::string::npos) << script << ": " << log.lines[0];
        }
    }
    EXPECT_EQ(global(h, "r"), "");
    // Within bounds they work as before, and the refused memory is given back.
    EXPECT_EQ(h.ExecString("t = {1, 2, 3} table.insert(t, 4) table.move(t, 1, 4, 2) table.remove(t, 1) "
                           "r = table.concat(t) .. #string.rep('ab', 1000, ',') .. #string.rep('x', 1 << 24)"),
              1);
    // insert gives 1,2,3,4; move shifts it to 1,1,2,3,4; remove restores 1,2,3,4. Then 1000 times
    // "ab" with 999 commas is 2999 characters, and 1 << 24 is 16777216, so a string of 16 MiB must
    // still fit the memory bound.
    EXPECT_EQ(global(h, "r"), "1234299916777216");
}

namespace {

// Relies on PrepareStack leaving the table on top. The four pops take the string, the field's
// value and two slots from PrepareStack; the stack checks in the tests depend on that count.
std::string field(bin::CScriptTable& t, const char* key)
{
    lua_State* L = t.GetHandle();
    t.PrepareStack();
    lua_getfield(L, -1, key);
    std::string out = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 4);
    return out;
}

std::string entry(bin::CScriptTable& t, int index)
{
    lua_State* L = t.GetHandle();
    t.PrepareStack();
    // Raw access by integer position, so no metamethod of the table can run here.
    lua_rawgeti(L, -1, index);
    std::string out = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 4);
    return out;
}

}  // namespace

TEST(Script, ResultsComeBackInATable)
{
    bin::CScriptHandle h;
    ASSERT_EQ(h.Init(), 1);
    const int top = lua_gettop(h.GetHandle());
    bin::CScriptTable ret;
    ASSERT_EQ(h.ExecString("return 1, 'two', true", ret), 1);
    ASSERT_TRUE(ret.IsReferd());
    EXPECT_EQ(field(ret, "n"), "3");
    EXPECT_EQ(entry(ret, 1) + entry(ret, 2) + entry(ret, 3), "1twotrue");
    bin::CScriptTable gap;
    ASSERT_EQ(h.ExecString("return 1, nil, 3", gap), 1);
    // The count must come from "n": with a nil in the middle, Lua's length operator may stop at
    // the gap.
    EXPECT_EQ(field(gap, "n") + entry(gap, 2) + entry(gap, 3), "3nil3");
    // Nothing returned: an unreferenced table stays so, a referenced one keeps its fields.
    bin::CScriptTable none;
    ASSERT_EQ(h.ExecString("x = 1", none), 1);
    EXPECT_FALSE(none.IsReferd());
    ASSERT_EQ(h.ExecString("x = 2", ret), 1);
    // A run without results sets n to 0 but doesn't clear old entries, so entry 2 is still there;
    // read only up to n.
    EXPECT_EQ(field(ret, "n") + entry(ret, 2), "0two");
    EXPECT_EQ(lua_gettop(h.GetHandle()), top);
}

TEST(Script, GlobalsAndNestedTables)
{
    bin::CScriptHandle h;
    ASSERT_EQ(h.Init(), 1);
    const int top = lua_gettop(h.GetHandle());
    ASSERT_EQ(h.ExecString("cfg = {inner = {7}, list = {{1}}, num = 5} "
                           "setmetatable(cfg, {__index = function() error('no') end, "
                           "__newindex = function() error('no') end})"),
              1);
    bin::CScriptTable cfg, inner, first, missing, number;
    EXPECT_EQ(h.Get("cfg", cfg), 1);
    EXPECT_EQ(h.Get("nothing", missing), 0);
    // The key exists but holds a number, so the read fails and the target stays unreferenced.
    EXPECT_EQ(cfg.Get("num", number), 0);
    EXPECT_FALSE(number.IsReferd());
    // A script's metamethods never run inside library reads and writes.
    EXPECT_EQ(cfg.Get("absent", missing), 0);
    // Both metamethods of cfg raise an error, so the absent read and this write succeed as
    // expected only by going round them.
    EXPECT_EQ(cfg.Set("count", 9), 1);
    EXPECT_EQ(cfg.Get("inner", inner), 1);
    EXPECT_EQ(entry(inner, 1), "7");
    bin::CScriptTable list;
    ASSERT_EQ(cfg.Get("list", list), 1);
    EXPECT_EQ(list.Get(1, first), 1);
    // Another test sets x on its own handle; a new state must not see it.
    EXPECT_EQ(global(h, "x"), "nil");
    bin::CScriptTable made;
    EXPECT_EQ(h.NewTable("made", made), 1);
    EXPECT_EQ(h.ExecString("assert(type(made) == 'table')"), 1);
    bin::CScriptTable empty;
    // Storing an unreferenced table writes nil, which removes the global.
    EXPECT_EQ(h.Set("made", empty), 1);
    EXPECT_EQ(global(h, "made"), "nil");
    // A global table is no proxy.
    bin::CScriptUserData proxy;
    EXPECT_EQ(h.Get("cfg", proxy), 0);
    EXPECT_EQ(lua_gettop(h.GetHandle()), top);
    // Releasing the handle lets go of every value taken through it, directly or not.
    h.Release();
    for (bin::CScriptTable* t : {&cfg, &inner, &first, &list, &made}) EXPECT_FALSE(t->IsReferd());
}

TEST(Script, FilesRunAsTextWithTheBudget)
{
    TagLog log("LuaError");
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/zuv-script-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string good = std::string(dir) + "/good.lua", bad = std::string(dir) + "/bad.lua",
                      loop = std::string(dir) + "/loop.lua", binary = std::string(dir) + "/binary.luac";
    // The temporary stream closes at the end of its statement, so the file is complete before a
    // script run opens it.
    std::ofstream(good) << "return 40 + 2";
    std::ofstream(bad) << "return (";
    std::ofstream(loop) << "while true do end";
    {
        bin::CScriptHandle h;
        ASSERT_EQ(h.Init(), 1);
        lua_State* L = h.GetHandle();
        // Builds a precompiled chunk by calling string.dump from C. The stack holds the function,
        // the string table and dump, so index -3 is the function to pass.
        luaL_loadstring(L, "return 1");
        lua_getglobal(L, "string");
        lua_getfield(L, -1, "dump");
        lua_pushvalue(L, -3);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* bytes = lua_tolstring(L, -1, &len);
        // Bytecode can contain zero bytes, so the explicit length is needed, and the write must
        // come before the stack is cleared because Lua owns the buffer.
        std::ofstream(binary, std::ios::binary).write(bytes, static_cast<std::streamsize>(len));
        lua_settop(L, 0);

        bin::CScriptTable ret;
        ASSERT_EQ(h.Exec(good.c_str(), ret), 1);
        EXPECT_EQ(entry(ret, 1), "42");
        // A syntax error, an endless loop, bytecode and a missing file must all fail alike, with
        // one logged line naming the path.
        for (const std::string& path : {bad, loop, binary, std::string(dir) + "/missing.lua"}) {
            log.lines.clear();
            EXPECT_EQ(h.Exec(path.c_str(), ret), 0) << path;
            ASSERT_EQ(log.lines.size(), 1u) << path;
            // rfind from position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(log.lines[0].rfind("[ERROR] Exec File[" + path + "] : ", 0), 0u) << log.lines[0];
        }
        EXPECT_EQ(h.ExecString("return (", ret), 0);
        EXPECT_EQ(log.lines.back().rfind("[ERROR] Exec String : ", 0), 0u);
    }
    std::string cmd = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}
