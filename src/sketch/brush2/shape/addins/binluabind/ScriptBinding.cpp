#include "brush2/shape/addins/binluabind/ScriptBinding.h"

#include <cassert>
#include <cstring>
#include <new>
#include <lua5.3/lua.hpp>

namespace bin {

const char* const SCRIPT_TYPES = "__bin_types";
const char* const SCRIPT_REFS = "__bin_refs";
const char* const SCRIPT_OWN_OBJECTS = "__bin_own_objects";
const char* const SCRIPT_USE_OBJECTS = "__bin_use_objects";

namespace {

const char* kObjTable = "__bin_objtable";

// Pushes the registry table `name`, creating it when missing.
void registryTable(lua_State* L, const char* name)
{
    if (lua_getfield(L, LUA_REGISTRYINDEX, name) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 0);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, name);
    }
}

// The proxy block at `index`, or null when the value is not one of our proxies: a full userdata
// of a proxy's size whose metatable is its own per-object table.
SScriptProxy* proxyAt(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(SScriptProxy)) return nullptr;
    index = lua_absindex(L, index);
    SCheckLuaStack guard(L);
    if (!lua_getmetatable(L, index)) return nullptr;
    lua_getfield(L, -1, kObjTable);
    if (!lua_rawequal(L, -1, -2)) return nullptr;
    auto* block = static_cast<SScriptProxy*>(lua_touserdata(L, index));
    return (block->nMark & 1) ? block : nullptr;
}

// Sets the table on top as the metatable of the value at `index` and pops it. A class table is
// the scripts' to write (through "bin_types"), and Lua marks a value for finalising when its
// metatable holds "__gc" at that moment: a script's "__gc" there would run as a finaliser, with
// the instruction budget off. It is taken away first.
void setMetatableWithoutFinaliser(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    lua_pushliteral(L, "__gc");
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_setmetatable(L, index);
}

// Reading a proxy's field: the script's own fields first, then the class (methods, name).
int proxyIndex(lua_State* L)
{
    lua_getuservalue(L, 1);
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushvalue(L, 2);
        if (lua_rawget(L, -2) != LUA_TNIL) return 1;
    }
    if (lua_type(L, lua_upvalueindex(1)) != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    return 1;
}

int proxyNewIndex(lua_State* L)
{
    lua_getuservalue(L, 1);
    if (lua_type(L, -1) != LUA_TTABLE) return 0;
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

}  // namespace

CScriptExporterManager* ScriptExporterManager()
{
    static CScriptExporterManager manager;
    return &manager;
}

int CScriptExporterManager::RegisterExporter(IScriptExporter* exporter)
{
    if (!exporter) return 0;
    const SExporterInfo info = exporter->GetInfo();
    const bool added = m_exporters.emplace(info.pszName, exporter).second;
    assert(added && "ScriptBase [RegisterExporter] : Exporter conflict");
    (void)added;  // a duplicate keeps the first exporter
    return 1;
}

IScriptExporter* CScriptExporterManager::Find(const char* name) const
{
    if (!name) return nullptr;
    auto it = m_exporters.find(name);
    return it == m_exporters.end() ? nullptr : it->second;
}

int CScriptExporterManager::ExportModule(const char* name, lua_State* L)
{
    IScriptExporter* e = Find(name);
    if (!L || !e || e->GetInfo().eET != SExporterInfo::EET_MODULE) return 0;
    return e->Export(L);
}

int CScriptExporterManager::ExportModuleTo(const char* name, lua_State* L, int tableIndex)
{
    IScriptExporter* e = Find(name);
    if (!L || !e || e->GetInfo().eET != SExporterInfo::EET_MODULE) return 0;
    return static_cast<CModuleExporter*>(e)->ExportTo(L, tableIndex);
}

int CScriptExporterManager::ExportClass(const char* name, lua_State* L, const char* ns)
{
    IScriptExporter* e = Find(name);
    if (!L || !e || e->GetInfo().eET != SExporterInfo::EET_CLASS) return 0;
    return static_cast<CClassExporter*>(e)->Export(L, ns);
}

int CScriptExporterManager::CheckTypesTable(lua_State* L)
{
    if (lua_getfield(L, LUA_REGISTRYINDEX, SCRIPT_TYPES) == LUA_TNIL) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 0);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, SCRIPT_TYPES);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "bin_types");
    }
    return 1;
}

int CScriptExporterManager::CheckRefsTable(lua_State* L)
{
    registryTable(L, SCRIPT_REFS);
    return 1;
}

int CScriptExporterManager::CheckObjectsTable(lua_State* L, bool weak)
{
    const char* name = weak ? SCRIPT_OWN_OBJECTS : SCRIPT_USE_OBJECTS;
    if (lua_getfield(L, LUA_REGISTRYINDEX, name) == LUA_TTABLE) return 1;
    lua_pop(L, 1);
    lua_createtable(L, 0, 0);
    if (weak) {
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
    return 1;
}

CModuleExporter::CModuleExporter(const char* name, std::vector<SModuleFunction> functions)
    : m_pszModuleName(name), m_functions(std::move(functions))
{
    assert(m_pszModuleName);
    ScriptExporterManager()->RegisterExporter(this);
}

int CModuleExporter::__Imported(lua_State* L)
{
    lua_pushboolean(L, 1);
    return 1;
}

// Our own form of luaL_pushmodule (not exported by the system Lua): the loaded entry if it is a
// table, else the global of that name, created when missing and recorded as loaded.
int CModuleExporter::Export(lua_State* L)
{
    if (m_functions.empty()) return 1;
    SCheckLuaStack guard(L);
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    if (lua_getfield(L, -1, m_pszModuleName) != LUA_TTABLE) {
        lua_pop(L, 1);
        const int type = lua_getglobal(L, m_pszModuleName);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            lua_createtable(L, 0, 10);
            lua_pushvalue(L, -1);
            lua_setglobal(L, m_pszModuleName);
        } else if (type != LUA_TTABLE) {
            return luaL_error(L, "name conflict for module '%s'", m_pszModuleName);
        }
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, m_pszModuleName);
    }
    for (const SModuleFunction& f : m_functions) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, -2, f.name);
    }
    lua_pushstring(L, m_pszModuleName);
    lua_setfield(L, -2, "name");
    lua_pushliteral(L, "module");
    lua_setfield(L, -2, "type");
    lua_pushcfunction(L, __Imported);
    lua_setfield(L, -2, "imported");
    return 1;
}

int CModuleExporter::ExportTo(lua_State* L, int index)
{
    if (m_functions.empty()) return 1;
    if (lua_type(L, index) != LUA_TTABLE) return 0;
    index = lua_absindex(L, index);
    SCheckLuaStack guard(L);
    for (const SModuleFunction& f : m_functions) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, index, f.name);
    }
    return 1;
}

CClassExporter::CClassExporter(const char* super, const char* name, std::vector<SClassFunction> functions)
    : m_pszSuperName(super), m_pszClassName(name), m_functions(std::move(functions))
{
    assert(m_pszClassName);
    ScriptExporterManager()->RegisterExporter(this);
}

int CClassExporter::Export(lua_State* L, const char* ns)
{
    SCheckLuaStack guard(L);
    if (luaL_newmetatable(L, m_pszClassName)) {
        lua_pushstring(L, m_pszClassName);
        lua_setfield(L, -2, "name");
        lua_pushliteral(L, "class");
        lua_setfield(L, -2, "type");
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, __GC);
        lua_setfield(L, -2, "__bin_gc");
        lua_pushcfunction(L, __Imported);
        lua_setfield(L, -2, "imported");
        if (m_pszSuperName) {
            ScriptExporterManager()->ExportClass(m_pszSuperName, L, ns);
            if (lua_getfield(L, LUA_REGISTRYINDEX, m_pszSuperName) != LUA_TTABLE) {
                // A half-made class would pass as whole on the next export: take it back.
                lua_pushnil(L);
                lua_setfield(L, LUA_REGISTRYINDEX, m_pszClassName);
                LOG_MESSAGE("class %s: super class %s is not registered", m_pszClassName, m_pszSuperName);
                return 0;
            }
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, "super");
            setMetatableWithoutFinaliser(L, -2);
        }
        for (const SClassFunction& f : m_functions) {
            lua_pushcfunction(L, f.func);
            lua_setfield(L, -2, f.name);
        }
    }
    const int meta = lua_gettop(L);
    CScriptExporterManager::CheckTypesTable(L);
    if (ns) {
        const int type = lua_getfield(L, -1, ns);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            lua_createtable(L, 0, 0);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, ns);
        } else if (type != LUA_TTABLE) {
            return luaL_error(L, "namespace[%s] must be a table", ns);
        }
    }
    lua_pushvalue(L, meta);
    lua_setfield(L, -2, m_pszClassName);
    return 1;
}

int CClassExporter::__GC(lua_State* L)
{
    SScriptProxy* proxy = proxyAt(L, 1);
    if (!proxy || !proxy->objRef.pObject) return 0;
    if (proxy->objRef.pObject->GetDelByScr()) {
        proxy->objRef.pObject->ReleaseByScr();
        assert(!proxy->objRef.pObject);
    } else {
        proxy->objRef.Unlink();
    }
    return 0;
}

int CClassExporter::__Imported(lua_State* L)
{
    SScriptProxy* proxy = proxyAt(L, 1);
    lua_pushboolean(L, proxy && proxy->objRef.pObject);
    return 1;
}

void SScriptObjectRef::SideUnlink()
{
    if (pLua && nRef != LUA_NOREF) {
        SCheckLuaStack guard(pLua);
        CScriptExporterManager::CheckObjectsTable(pLua, pObject && pObject->IsWeaked());
        luaL_unref(pLua, -1, nRef);
    }
    pObject = nullptr;
    pLua = nullptr;
    nRef = LUA_NOREF;
}

void SScriptObjectRef::Unlink()
{
    SScriptObject* object = pObject;
    SideUnlink();
    if (object) object->SideUnlink();
}

void SScriptObjectRef::OnChangeWeakedTo(bool weak)
{
    if (!pObject || weak == pObject->IsWeaked()) return;
    assert(pLua && nRef != LUA_NOREF);
    SCheckLuaStack guard(pLua);
    CScriptExporterManager::CheckObjectsTable(pLua, !weak);
    const int from = lua_gettop(pLua);
    lua_rawgeti(pLua, from, nRef);
    CScriptExporterManager::CheckObjectsTable(pLua, weak);
    lua_insert(pLua, -2);
    const int key = luaL_ref(pLua, -2);
    luaL_unref(pLua, from, nRef);
    nRef = key;
}

void SScriptObject::Attach(IScriptObjectHost* object, SScriptObjectRef* ref)
{
    assert(!m_pObjRef && !m_pThis);
    m_pObjRef = ref;
    m_pThis = object;
    m_pExporter = object->GetExporter();
    assert(m_pExporter);
    InitScript();
}

bool SScriptObject::InitScript()
{
    ReleaseScript();
    if (m_pObjRef && m_pObjRef->pLua) m_script.Init(m_pObjRef->pLua, false);
    return true;
}

void SScriptObject::ReleaseScript()
{
    m_script.Release();
}

void SScriptObject::SetDelByScr(bool byScript)
{
    if (m_pObjRef) m_pObjRef->OnChangeWeakedTo(byScript);
    m_bDelByScr = byScript;
}

void SScriptObject::ReleaseByScr()
{
    if (m_bDelByScr && m_pThis) delete m_pThis;  // the destructor cuts the link
}

int SScriptObject::GetUserData(lua_State* L)
{
    if (m_pObjRef && m_pObjRef->pLua == L) {
        CScriptExporterManager::CheckObjectsTable(L, IsWeaked());
        lua_rawgeti(L, -1, m_pObjRef->nRef);
        lua_copy(L, -1, -2);
        lua_pop(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// The proxy is pinned straight from the object table: going through a global ("__bin_temp")
// would run whatever metatable a script gave the globals.
int SScriptObject::GetUserData(CScriptUserData& out)
{
    out.UnRef();
    lua_State* L = m_script.GetHandle();
    if (!L || !m_pObjRef) return 0;
    SCheckLuaStack guard(L);
    CScriptExporterManager::CheckObjectsTable(L, IsWeaked());
    lua_rawgeti(L, -1, m_pObjRef->nRef);
    m_script.PostFmLua(out.Pin(L, -1), out);
    return 1;
}

void SScriptObject::Unlink()
{
    if (m_pObjRef) m_pObjRef->Unlink();
    assert(!m_pObjRef);
}

void SScriptObject::SideUnlink()
{
    ReleaseScript();
    m_pObjRef = nullptr;
    m_pThis = nullptr;
    m_pExporter = nullptr;
    m_bDelByScr = false;
}

namespace {

// Makes the proxy of the object given as light userdata 1 and returns it. Any allocation here may
// raise (a script's memory is bounded), so the block points to the object only once nothing more
// can fail: a half-made proxy finalises as a dead one.
int makeProxy(lua_State* L)
{
    auto* object = static_cast<IScriptObjectHost*>(lua_touserdata(L, 1));
    SScriptObject* side = object->GetScriptObject();
    IScriptExporter* exporter = object->GetExporter();
    auto* proxy = new (lua_newuserdata(L, sizeof(SScriptProxy))) SScriptProxy;  // plain fields only
    const int ud = lua_gettop(L);
    proxy->nMark = 1;

    // The proxy's own metatable stays out of the scripts' reach (a script could otherwise take
    // away "__gc" and leave the object bound to freed memory), and its finaliser is ours, never
    // the script-writable class table's "__bin_gc"; fields a script stores on a proxy go to its
    // user value.
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "object");
    lua_setfield(L, -2, "type");
    lua_setuservalue(L, ud);
    lua_createtable(L, 0, 6);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, kObjTable);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pushcfunction(L, proxyNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_getfield(L, LUA_REGISTRYINDEX, exporter->GetInfo().pszName);
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, proxyIndex, 1);
    lua_setfield(L, -3, "__index");
    if (lua_type(L, -1) == LUA_TTABLE)
        setMetatableWithoutFinaliser(L, -2);
    else
        lua_pop(L, 1);  // class not exported here: the proxy still finalises itself
    lua_pushcfunction(L, CClassExporter::__GC);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, ud);

    CScriptExporterManager::CheckObjectsTable(L, side->IsWeaked());
    lua_pushvalue(L, ud);
    const int key = luaL_ref(L, -2);
    lua_pop(L, 1);
    proxy->objRef.pObject = side;
    proxy->objRef.pLua = L;
    proxy->objRef.nRef = key;
    side->Attach(object, &proxy->objRef);
    return 1;
}

}  // namespace

int AddScriptObject(IScriptObjectHost* object, lua_State* L)
{
    SScriptObject* side = object->GetScriptObject();
    IScriptExporter* exporter = object->GetExporter();
    if (!side || !exporter || exporter->GetInfo().eET != SExporterInfo::EET_CLASS) return 0;
    lua_pushcfunction(L, makeProxy);
    lua_pushlightuserdata(L, object);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

int PushObject(lua_State* L, IScriptObjectHost* object)
{
    if (!object || !object->GetScriptObject()) {
        lua_pushnil(L);
    } else if (object->GetScriptObject()->IsExported()) {
        object->GetScriptObject()->GetUserData(L);
    } else if (!AddScriptObject(object, L)) {
        lua_pushnil(L);
    }
    return 1;
}

bool IsLiveProxy(lua_State* L, int index)
{
    SScriptProxy* proxy = proxyAt(L, index);
    return proxy && proxy->nMark == 1 && proxy->objRef.pObject;
}

IScriptObjectHost* ToObject(lua_State* L, int index, const char* className)
{
    SScriptProxy* proxy = proxyAt(L, index);
    if (!proxy || !proxy->objRef.pObject || !className) return nullptr;
    index = lua_absindex(L, index);
    SCheckLuaStack guard(L);
    // The class metatable sits behind the per-object table; walk "super" up to the wanted class.
    lua_getmetatable(L, index);
    if (!lua_getmetatable(L, -1)) return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, className);
    const int wanted = lua_gettop(L);
    if (lua_type(L, wanted) != LUA_TTABLE) return nullptr;
    lua_pushvalue(L, wanted - 1);
    for (int depth = 0; depth < 64 && lua_type(L, -1) == LUA_TTABLE; ++depth) {
        if (lua_rawequal(L, -1, wanted)) return proxy->objRef.pObject->GetObject();
        lua_pushliteral(L, "super");
        lua_rawget(L, -2);
    }
    return nullptr;
}

namespace {

// Argument text or "" (a missing or non-text argument has a defined value).
const char* textArg(lua_State* L, int index)
{
    const char* s = lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
    return s ? s : "";
}

int exportClassFromLua(lua_State* L)
{
    const char* name = textArg(L, 1);
    const char* ns = textArg(L, 2);
    lua_pushboolean(L, ScriptExporterManager()->ExportClass(name, L, *ns ? ns : nullptr) != 0);
    return 1;
}

int exportModuleFromLua(lua_State* L)
{
    const char* name = textArg(L, 1);
    const int ok = lua_type(L, 2) == LUA_TTABLE ? ScriptExporterManager()->ExportModuleTo(name, L, 2)
                                                : ScriptExporterManager()->ExportModule(name, L);
    lua_pushboolean(L, ok != 0);
    return 1;
}

CModuleExporter exporterManagerModule("exporterManager",
                                      {{"exportModule", exportModuleFromLua}, {"exportClass", exportClassFromLua}});

}  // namespace

}  // namespace bin
