#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "brush2/shape/addins/binluabind/ScriptHandle.h"

struct lua_State;
using lua_CFunction = int (*)(lua_State*);

namespace bin {

extern const char* const SCRIPT_TYPES;        // "__bin_types"
extern const char* const SCRIPT_REFS;         // "__bin_refs"
extern const char* const SCRIPT_OWN_OBJECTS;  // "__bin_own_objects" (weak values)
extern const char* const SCRIPT_USE_OBJECTS;  // "__bin_use_objects"

struct SExporterInfo {
    enum { EET_MODULE = 0, EET_CLASS = 2, EET_NONE = 3 };
    const char* pszName = nullptr;
    int eET = EET_NONE;
};

class IScriptExporter {
public:
    virtual ~IScriptExporter() = default;
    virtual int Export(lua_State* L) = 0;
    virtual SExporterInfo GetInfo() const = 0;
};

struct SModuleFunction {
    const char* name;
    lua_CFunction func;
};
using SClassFunction = SModuleFunction;

// A table of functions published under a name; registers itself when constructed.
class CModuleExporter : public IScriptExporter {
public:
    CModuleExporter(const char* name, std::vector<SModuleFunction> functions);
    int Export(lua_State* L) override;
    // Puts the functions into the table at `index`, without the module fields.
    int ExportTo(lua_State* L, int index);
    SExporterInfo GetInfo() const override { return {m_pszModuleName, SExporterInfo::EET_MODULE}; }
    const char* GetModuleName() const { return m_pszModuleName; }
    static int __Imported(lua_State* L);

private:
    const char* m_pszModuleName;
    std::vector<SModuleFunction> m_functions;
};

// A class metatable published under a name (with an optional super class); registers itself.
class CClassExporter : public IScriptExporter {
public:
    CClassExporter(const char* super, const char* name, std::vector<SClassFunction> functions);
    int Export(lua_State* L) override { return Export(L, nullptr); }
    int Export(lua_State* L, const char* ns);
    SExporterInfo GetInfo() const override { return {m_pszClassName, SExporterInfo::EET_CLASS}; }
    const char* GetClassName() const { return m_pszClassName; }
    static int __GC(lua_State* L);
    static int __Imported(lua_State* L);

private:
    const char* m_pszSuperName;
    const char* m_pszClassName;
    std::vector<SClassFunction> m_functions;
};

class CScriptExporterManager {
public:
    int RegisterExporter(IScriptExporter* exporter);
    int ExportModule(const char* name, lua_State* L);
    int ExportModule(const char* name, CScriptHandle& h) { return h.IsNull() ? 0 : ExportModule(name, h.GetHandle()); }
    int ExportModuleTo(const char* name, lua_State* L, int tableIndex);
    int ExportClass(const char* name, lua_State* L, const char* ns);
    int ExportClass(const char* name, CScriptHandle& h, const char* ns)
    {
        return h.IsNull() ? 0 : ExportClass(name, h.GetHandle(), ns);
    }
    static int CheckTypesTable(lua_State* L);
    static int CheckRefsTable(lua_State* L);
    static int CheckObjectsTable(lua_State* L, bool weak);
    IScriptExporter* Find(const char* name) const;

private:
    std::unordered_map<std::string, IScriptExporter*> m_exporters;
};

CScriptExporterManager* ScriptExporterManager();

class SScriptObject;

// The Lua side of a link between a library object and its proxy.
struct SScriptObjectRef : INonCopyable {
    SScriptObject* pObject = nullptr;
    lua_State* pLua = nullptr;
    int nRef = -2;  // LUA_NOREF
    void SideUnlink();
    void Unlink();
    void OnChangeWeakedTo(bool weak);
};

// The block of a proxy userdata.
struct SScriptProxy {
    int nMark = 0;
    SScriptObjectRef objRef;
};

class IScriptObjectHost;

// The object side, embedded in every object that may be handed to Lua. Copies start unbound.
class SScriptObject {
public:
    SScriptObject() = default;
    SScriptObject(const SScriptObject&) {}
    SScriptObject& operator=(const SScriptObject&) { return *this; }
    ~SScriptObject() { Unlink(); }  // m_script goes after the link

    void Attach(IScriptObjectHost* object, SScriptObjectRef* ref);
    // Script-owned objects are deleted when their proxy is collected.
    void SetDelByScr(bool byScript);
    bool GetDelByScr() const { return m_bDelByScr; }
    bool IsWeaked() const { return m_bDelByScr; }
    bool IsExported() const { return m_pObjRef != nullptr; }
    void ReleaseByScr();
    int GetUserData(lua_State* L);
    // Makes `out` a reference to the proxy, taken through the borrowed handle, so it is let go
    // when the object is unbound; 0 (and `out` unreferenced) while unbound.
    int GetUserData(CScriptUserData& out);
    // Borrows a handle on the proxy's state (released first); always true.
    bool InitScript();
    // Lets the borrowed handle go, and every reference taken through it.
    void ReleaseScript();
    void Unlink();
    void SideUnlink();
    IScriptObjectHost* GetObject() const { return m_pThis; }
    lua_State* GetState() const { return m_pObjRef ? m_pObjRef->pLua : nullptr; }

private:
    IScriptObjectHost* m_pThis = nullptr;
    IScriptExporter* m_pExporter = nullptr;
    bool m_bDelByScr = false;
    SScriptObjectRef* m_pObjRef = nullptr;
    CScriptHandle m_script;  // borrowed on the proxy's state while bound
};

// What every exportable library class offers: its object side and the Lua class it shows as.
class IScriptObjectHost {
public:
    virtual ~IScriptObjectHost() = default;
    virtual SScriptObject* GetScriptObject() = 0;
    virtual IScriptExporter* GetExporter() const = 0;
};

// Whether the value at `index` is a proxy of the binding whose object is still there.
bool IsLiveProxy(lua_State* L, int index);

// Makes a new proxy for an unbound object and leaves it pushed; 0 (nothing pushed) on failure.
int AddScriptObject(IScriptObjectHost* object, lua_State* L);
// Pushes the object's proxy (nil for null, or when it is bound to another state).
int PushObject(lua_State* L, IScriptObjectHost* object);
// The object of a live proxy at `index` whose class is `className` or derives from it through
// "super"; null for anything else (not a proxy, a dead proxy, a proxy of another class).
IScriptObjectHost* ToObject(lua_State* L, int index, const char* className);

}  // namespace bin
