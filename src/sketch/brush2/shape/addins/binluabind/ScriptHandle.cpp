#include "brush2/shape/addins/binluabind/ScriptHandle.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <lua5.3/lua.hpp>

#include "brush2/shape/addins/binluabind/ScriptBinding.h"
#include "icore/BrushLog.h"

namespace bin {

namespace {

const char* kBudgetKey = "__bin_budget";

// Counts instructions in steps of 1000; past the budget the run raises an error.
void budgetHook(lua_State* L, lua_Debug*)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kBudgetKey);
    lua_Integer left = lua_tointeger(L, -1) - 1000;
    lua_pop(L, 1);
    lua_pushinteger(L, left);
    lua_setfield(L, LUA_REGISTRYINDEX, kBudgetKey);
    if (left < 0) luaL_error(L, "instruction budget used up");
}

// load() for text chunks only: a binary chunk or a reader function from a script is refused.
int loadText(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushnil(L);
        lua_pushliteral(L, "only text chunks may be loaded");
        return 2;
    }
    size_t len = 0;
    const char* s = lua_tolstring(L, 1, &len);
    const char* name = luaL_optstring(L, 2, "=(load)");
    if (luaL_loadbufferx(L, s, len, name, "t") != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (!lua_isnone(L, 4)) {  // the environment given
        lua_pushvalue(L, 4);
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    return 1;
}

void openLimited(lua_State* L)
{
    luaL_requiref(L, "_G", luaopen_base, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_COLIBNAME, luaopen_coroutine, 1);
    lua_pop(L, 1);
    for (const char* name : {"dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, loadText);
    lua_setglobal(L, "load");
}

}  // namespace

SCheckLuaStack::SCheckLuaStack(lua_State* L) : m_pLua(L), m_top(L ? lua_gettop(L) : -1) {}

SCheckLuaStack::~SCheckLuaStack()
{
    if (m_pLua) lua_settop(m_pLua, m_top);
    m_pLua = nullptr;
    m_top = -1;
}

void LOG_MESSAGE(const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    Brush2::BrushLog::e("LuaError", "%s", buf);
}

int CScriptHandle::Init()
{
    if (m_pLua) return 0;
    lua_State* L = luaL_newstate();
    if (!L) return 0;
    openLimited(L);
    m_pLua = L;
    m_owner = true;
    ScriptExporterManager()->ExportModule("exporterManager", *this);
    return 1;
}

int CScriptHandle::Init(lua_State* L, bool owner)
{
    Release();
    m_pLua = L;
    m_owner = owner;
    return 1;
}

void CScriptHandle::Release()
{
    if (m_pLua && m_owner) lua_close(m_pLua);
    m_pLua = nullptr;
    m_owner = true;
}

int CScriptHandle::ExecString(const char* code)
{
    if (!m_pLua || !code) return 0;
    SCheckLuaStack guard(m_pLua);
    lua_pushinteger(m_pLua, kInstructionBudget);
    lua_setfield(m_pLua, LUA_REGISTRYINDEX, kBudgetKey);
    lua_sethook(m_pLua, budgetHook, LUA_MASKCOUNT, 1000);
    int status = luaL_loadbufferx(m_pLua, code, std::strlen(code), "script", "t");
    if (status == LUA_OK) status = lua_pcall(m_pLua, 0, 0, 0);
    lua_sethook(m_pLua, nullptr, 0, 0);
    if (status != LUA_OK) {
        const char* message = lua_tostring(m_pLua, -1);
        LOG_MESSAGE("%s", message ? message : "script error");
        return 0;
    }
    return 1;
}

}  // namespace bin
