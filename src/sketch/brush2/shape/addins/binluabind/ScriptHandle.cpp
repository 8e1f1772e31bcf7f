#include "brush2/shape/addins/binluabind/ScriptHandle.h"
#include "brush2/shape/addins/binluabind/ScriptMarshal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <lua5.3/lua.hpp>

#include "brush2/shape/addins/binluabind/ScriptBinding.h"
#include "icore/BrushLog.h"

namespace bin {

namespace {

const char* kBudgetKey = "__bin_budget";

constexpr int kBudgetStep = 1000;

void budgetHook(lua_State* L, lua_Debug*);

// The budget is spent: from now on every instruction raises again, in the coroutine that ran out
// and in the main thread, so a script that catches the error (pcall, xpcall and its handler, a
// coroutine) runs one instruction before the next, and the run ends whatever it catches.
int budgetUsedUp(lua_State* L)
{
    lua_pushinteger(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kBudgetKey);
    lua_sethook(L, budgetHook, LUA_MASKCOUNT, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    if (main && main != L) lua_sethook(main, budgetHook, LUA_MASKCOUNT, 1);
    return luaL_error(L, "instruction budget used up");
}

// Counts instructions in steps of kBudgetStep.
void budgetHook(lua_State* L, lua_Debug*)
{
    const int count = lua_gethookcount(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kBudgetKey);
    const lua_Integer left = lua_tointeger(L, -1) - count;
    lua_pop(L, 1);
    if (left < 0) {
        budgetUsedUp(L);
        return;
    }
    lua_pushinteger(L, left);
    lua_setfield(L, LUA_REGISTRYINDEX, kBudgetKey);
    // A coroutine kept from a spent run of before counts in steps again.
    if (count != kBudgetStep) lua_sethook(L, budgetHook, LUA_MASKCOUNT, kBudgetStep);
}

// The memory of a state made by Init(): bounded while a script runs, so a script cannot take the
// whole machine (a long string.rep, a doubling string); library code outside runs is not refused.
constexpr size_t kMemoryWhileRunning = size_t(64) << 20;

struct StateMemory {
    size_t used = 0;
    int running = 0;
};

void* limitedAlloc(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* memory = static_cast<StateMemory*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        memory->used -= old;
        return nullptr;
    }
    if (memory->running && nsize > old && memory->used - old + nsize > kMemoryWhileRunning) return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (block) memory->used = memory->used - old + nsize;
    return block;
}

StateMemory* stateMemory(lua_State* L)
{
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == limitedAlloc ? static_cast<StateMemory*>(ud) : nullptr;
}

// Takes `steps` from the budget for a library loop that runs no instructions (the hook never
// sees it) while a script runs; raises when they are more than is left.
void chargeBudget(lua_State* L, lua_Unsigned steps)
{
    const StateMemory* memory = stateMemory(L);
    if (!memory || !memory->running) return;  // library code, outside a script's run
    lua_getfield(L, LUA_REGISTRYINDEX, kBudgetKey);
    const lua_Integer left = lua_tointeger(L, -1);
    lua_pop(L, 1);
    if (left < 0 || steps > static_cast<lua_Unsigned>(left)) budgetUsedUp(L);
    lua_pushinteger(L, left - static_cast<lua_Integer>(steps));
    lua_setfield(L, LUA_REGISTRYINDEX, kBudgetKey);
}

// Calls the library function kept as upvalue 1 with the arguments as they are.
int callOriginal(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// string.rep of an empty text with an empty separator loops n times in Lua 5.3 whatever n is;
// the result is "" at once. A long result is bounded by the state's memory while a script runs.
int repBounded(lua_State* L)
{
    size_t len = 0, sepLen = 0;
    luaL_checklstring(L, 1, &len);
    luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &sepLen);
    if (len == 0 && sepLen == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    return callOriginal(L);
}

// table.move walks its whole range, holes too: each element is a step of the budget.
int moveCharged(lua_State* L)
{
    const lua_Integer first = luaL_checkinteger(L, 2), last = luaL_checkinteger(L, 3);
    if (last >= first) {
        const lua_Unsigned count = static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first) + 1;
        chargeBudget(L, count == 0 ? ~lua_Unsigned(0) : count);  // 0: the whole integer range
    }
    return callOriginal(L);
}

// table.insert and table.remove shift every element up to the length, which a "__len" of the
// script's may make as large as it likes.
int shiftCharged(lua_State* L)
{
    if (luaL_getmetafield(L, 1, "__len") != LUA_TNIL) {
        lua_pop(L, 1);
        const lua_Integer n = luaL_len(L, 1);
        if (n > 0) chargeBudget(L, static_cast<lua_Unsigned>(n));
    }
    return callOriginal(L);
}

int panicLogged(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    Brush2::BrushLog::e("LuaError", "unprotected error: %s", message ? message : "(no text)");
    return 0;
}

bool budgetSpent(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kBudgetKey);
    const bool spent = lua_tointeger(L, -1) < 0;
    lua_pop(L, 1);
    return spent;
}

// Lua calls xpcall's message handler where the error is raised; the budget's error is raised in
// the count hook, where hooks are off, so a handler that loops would never end. Once the budget
// is spent the handler is passed over and the error goes on as it is.
int handlerWithinBudget(lua_State* L)
{
    if (budgetSpent(L)) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int finishXpcall(lua_State* L, int, lua_KContext) { return lua_gettop(L); }

// xpcall(f, handler, ...) of the base library with the handler wrapped; a continuation keeps it
// as yieldable as the original.
int xpcallWithinBudget(lua_State* L)
{
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, handlerWithinBudget, 1);
    lua_replace(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, finishXpcall);
    return finishXpcall(L, LUA_OK, 0);
}

// setmetatable without finalisers: Lua runs a __gc with the hooks off (in a collection step or
// when the state closes), so a looping one would never meet the budget.
int setMetatableWithoutGc(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finaliser = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finaliser) return luaL_error(L, "a metatable with __gc is not allowed");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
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
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, setMetatableWithoutGc, 1);
    lua_setglobal(L, "setmetatable");
    lua_getglobal(L, "xpcall");
    lua_pushcclosure(L, xpcallWithinBudget, 1);
    lua_setglobal(L, "xpcall");
    const struct {
        const char* table;
        const char* name;
        lua_CFunction bounded;
    } wrapped[] = {{LUA_STRLIBNAME, "rep", repBounded},
                   {LUA_TABLIBNAME, "move", moveCharged},
                   {LUA_TABLIBNAME, "insert", shiftCharged},
                   {LUA_TABLIBNAME, "remove", shiftCharged}};
    for (const auto& w : wrapped) {
        lua_getglobal(L, w.table);
        lua_getfield(L, -1, w.name);
        lua_pushcclosure(L, w.bounded, 1);
        lua_setfield(L, -2, w.name);
        lua_pop(L, 1);
    }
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
    auto* memory = new StateMemory;
    lua_State* L = lua_newstate(limitedAlloc, memory);
    if (!L) {
        delete memory;
        return 0;
    }
    lua_atpanic(L, panicLogged);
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
    for (SDBLinkNode* node = m_head.pNxt; node;) {
        SDBLinkNode* next = node->pNxt;
        auto* ref = static_cast<SScriptHandleRefNode*>(node);
        if (ref->unLinker) ref->unLinker(ref);
        node = next;
    }
    m_head.pNxt = nullptr;
    if (m_pLua && m_owner) {
        StateMemory* memory = stateMemory(m_pLua);
        lua_close(m_pLua);
        delete memory;
    }
    m_pLua = nullptr;
    m_owner = true;
}

int CScriptHandle::Run(bool isFile, const char* source, int results)
{
    lua_pushinteger(m_pLua, kInstructionBudget);
    lua_setfield(m_pLua, LUA_REGISTRYINDEX, kBudgetKey);
    StateMemory* memory = stateMemory(m_pLua);
    if (memory) ++memory->running;
    // Text chunks only: a precompiled chunk could break the virtual machine.
    int status = isFile ? luaL_loadfilex(m_pLua, source, "t")
                        : luaL_loadbufferx(m_pLua, source, std::strlen(source), "script", "t");
    if (status == LUA_OK) {
        lua_sethook(m_pLua, budgetHook, LUA_MASKCOUNT, kBudgetStep);
        status = lua_pcall(m_pLua, 0, results, 0);
        lua_sethook(m_pLua, nullptr, 0, 0);
    }
    if (memory) --memory->running;
    return status == LUA_OK;
}

namespace {
const char* errorText(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    return message ? message : "(error value without text)";
}
}  // namespace

int CScriptHandle::ExecString(const char* code)
{
    if (!m_pLua || !code) return 0;
    SCheckLuaStack guard(m_pLua);
    if (!Run(false, code, 0)) {
        LOG_MESSAGE("%s", errorText(m_pLua));
        return 0;
    }
    return 1;
}

int CScriptHandle::ExecString(const char* code, CScriptTable& ret)
{
    if (!m_pLua || !code) return 0;
    SCheckLuaStack guard(m_pLua);
    const int base = lua_gettop(m_pLua);
    if (!Run(false, code, LUA_MULTRET)) {
        LOG_MESSAGE("[ERROR] Exec String : %s", errorText(m_pLua));
        return 0;
    }
    return CollectResults(base, ret);
}

int CScriptHandle::Exec(const char* path, CScriptTable& ret)
{
    if (!m_pLua || !path) return 0;
    SCheckLuaStack guard(m_pLua);
    const int base = lua_gettop(m_pLua);
    if (!Run(true, path, LUA_MULTRET)) {
        LOG_MESSAGE("[ERROR] Exec File[%s] : %s", path, errorText(m_pLua));
        return 0;
    }
    return CollectResults(base, ret);
}

int CScriptHandle::CollectResults(int base, CScriptTable& ret)
{
    const int n = lua_gettop(m_pLua) - base;
    if (n == 0) {
        if (ret.IsReferd()) ret.Set("n", 0);
        return 1;
    }
    SCheckLuaStack guard(m_pLua);
    if (!ret.IsReferd() && !NewTable(ret)) return 0;
    if (ret.GetHandle() != m_pLua) return 0;
    ret.PrepareStack();
    lua_pushliteral(m_pLua, "n");
    lua_pushinteger(m_pLua, n);
    lua_rawset(m_pLua, -3);
    for (int j = 1; j <= n; ++j) {
        lua_pushvalue(m_pLua, base + j);
        lua_rawseti(m_pLua, -2, j);
    }
    return 1;
}

int CScriptHandle::NewTable(CScriptTable& t)
{
    t.UnRef();
    if (!m_pLua) return 0;
    SCheckLuaStack guard(m_pLua);
    lua_createtable(m_pLua, 0, 0);
    return PostFmLua(t.Pin(m_pLua, -1), t);
}

int CScriptHandle::NewTable(const char* name, CScriptTable& t)
{
    if (NewTable(t) && !Set(name, t)) t.UnRef();
    return t.IsReferd();
}

int CScriptHandle::GetGlobal(const char* name, IScriptADBase& out)
{
    out.UnRef();
    if (!m_pLua || !name) return 0;
    SCheckLuaStack guard(m_pLua);
    lua_getglobal(m_pLua, name);
    return PostFmLua(out.Pin(m_pLua, -1), out);
}

int CScriptHandle::Set(const char* name, CScriptTable& t)
{
    if (!m_pLua || !name) return 0;
    SCheckLuaStack guard(m_pLua);
    if (!TToLua<CScriptTable>::Make(t, m_pLua)) return 0;
    lua_setglobal(m_pLua, name);
    return 1;
}

int CScriptHandle::PostFmLua(int ok, IScriptADBase& v)
{
    if (ok)
        v.m_node.LinkAfter(&m_head);
    else
        v.UnRef();
    return ok;
}

void SDBLinkNode::LinkAfter(SDBLinkNode* node)
{
    Unlink();
    pPre = node;
    pNxt = node->pNxt;
    if (pNxt) pNxt->pPre = this;
    node->pNxt = this;
}

void SDBLinkNode::Unlink()
{
    if (pPre) pPre->pNxt = pNxt;
    if (pNxt) pNxt->pPre = pPre;
    pPre = pNxt = nullptr;
}

SScriptHandleRefNode* IScriptADBase::SRefNode::UnLinker(SScriptHandleRefNode* node)
{
    auto* ref = static_cast<SRefNode*>(node);
    ref->Unlink();
    if (ref->IsReferd()) {
        SCheckLuaStack guard(ref->pLua);
        CScriptExporterManager::CheckRefsTable(ref->pLua);
        luaL_unref(ref->pLua, -1, ref->nRef);
    }
    ref->pLua = nullptr;
    ref->nRef = LUA_NOREF;
    return node;
}

bool IScriptADBase::PinValue(lua_State* L, int index)
{
    UnRef();
    index = lua_absindex(L, index);
    SCheckLuaStack guard(L);
    CScriptExporterManager::CheckRefsTable(L);
    lua_pushvalue(L, index);
    m_node.nRef = luaL_ref(L, -2);
    m_node.pLua = L;
    return true;
}

bool CScriptTable::Pin(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE && PinValue(L, index); }

bool CScriptUserData::Pin(lua_State* L, int index) { return IsLiveProxy(L, index) && PinValue(L, index); }

int IScriptADBase::PrepareStack()
{
    CScriptExporterManager::CheckRefsTable(m_node.pLua);
    lua_rawgeti(m_node.pLua, -1, m_node.nRef);
    return 1;
}

int IScriptADBase::Set(const char* key, int value) { return SetField(*this, key, value); }

int IScriptADBase::PostFmLua(int ok, IScriptADBase& v)
{
    if (ok)
        v.m_node.LinkAfter(&m_node);
    else
        v.UnRef();
    return ok;
}

template <class K>
int IScriptADBase::GetField(K key, IScriptADBase& out)
{
    out.UnRef();
    if (!IsReferd()) return 0;
    lua_State* L = m_node.pLua;
    SCheckLuaStack guard(L);
    PrepareStack();
    if constexpr (std::is_same_v<K, int>) {
        lua_rawgeti(L, -1, key);
    } else {
        if (!key) return 0;
        // Raw read: a script's metamethod must not run (or raise) inside library code.
        lua_pushstring(L, key);
        lua_rawget(L, -2);
    }
    return PostFmLua(out.Pin(L, -1), out);
}

int IScriptADBase::Get(const char* key, CScriptTable& out) { return GetField(key, out); }
int IScriptADBase::Get(const char* key, CScriptUserData& out) { return GetField(key, out); }
int IScriptADBase::Get(int index, CScriptTable& out) { return GetField(index, out); }
int IScriptADBase::Get(int index, CScriptUserData& out) { return GetField(index, out); }

}  // namespace bin
