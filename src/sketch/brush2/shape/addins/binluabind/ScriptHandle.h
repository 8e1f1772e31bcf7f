#pragma once

struct lua_State;

namespace bin {

class INonCopyable {
public:
    INonCopyable() = default;
    INonCopyable(const INonCopyable&) = delete;
    INonCopyable& operator=(const INonCopyable&) = delete;
};

// Leaves the Lua stack as it found it.
struct SCheckLuaStack {
    explicit SCheckLuaStack(lua_State* L);
    ~SCheckLuaStack();
    lua_State* m_pLua;
    int m_top;
};

struct SDBLinkNode {
    SDBLinkNode* pPre = nullptr;
    SDBLinkNode* pNxt = nullptr;
    void LinkAfter(SDBLinkNode* node);
    void Unlink();
};

struct SScriptHandleRefNode : SDBLinkNode {
    SScriptHandleRefNode* (*unLinker)(SScriptHandleRefNode*) = nullptr;
};

class CScriptTable;
class CScriptUserData;

// A Lua value kept alive from library code: pinned in the state's references table.
class IScriptADBase : public INonCopyable {
public:
    struct SRefNode : SScriptHandleRefNode {
        SRefNode() { unLinker = &SRefNode::UnLinker; }
        lua_State* pLua = nullptr;
        int nRef = -2;  // LUA_NOREF
        static SScriptHandleRefNode* UnLinker(SScriptHandleRefNode* node);
        void UnRef()
        {
            if (unLinker) unLinker(this);
        }
        bool IsReferd() const { return pLua && nRef != -2; }
    };

    virtual ~IScriptADBase() { UnRef(); }
    bool IsReferd() const { return m_node.IsReferd(); }
    lua_State* GetHandle() const { return m_node.pLua; }
    void UnRef() { m_node.UnRef(); }
    // Pushes the references table and the value (two values).
    int PrepareStack();
    int Set(const char* key, int value);
    int Get(const char* key, CScriptTable& out);
    int Get(const char* key, CScriptUserData& out);
    int Get(int index, CScriptTable& out);
    int Get(int index, CScriptUserData& out);
    // Links `v` behind this value, so it joins whatever chain this value is in.
    int PostFmLua(int ok, IScriptADBase& v);
    void InvlRetVal(IScriptADBase& v) { v.UnRef(); }

    // Pins the value at `index`; false when it is not of this reference's kind.
    virtual bool Pin(lua_State* L, int index) = 0;

protected:
    bool PinValue(lua_State* L, int index);
    template <class K>
    int GetField(K key, IScriptADBase& out);

    friend class CScriptHandle;
    SRefNode m_node;
};

class CScriptTable : public IScriptADBase {
public:
    ~CScriptTable() override { UnRef(); }
    bool Pin(lua_State* L, int index) override;
};

// A pinned object proxy (only a live proxy of the binding converts).
class CScriptUserData : public IScriptADBase {
public:
    ~CScriptUserData() override { UnRef(); }
    bool Pin(lua_State* L, int index) override;
};

// Writes one script error line through the whiteboard log (tag "LuaError").
void LOG_MESSAGE(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One Lua state for scripts that come with custom shapes, i.e. from other people: only the base
// library (without dofile and loadfile, and load for text only), table, string, math and
// coroutine; every run has an instruction budget, so a looping script ends with an error.
class CScriptHandle : public INonCopyable {
public:
    static constexpr int kInstructionBudget = 10'000'000;

    CScriptHandle() = default;
    ~CScriptHandle() { Release(); }
    int Init();
    int Init(lua_State* L, bool owner);
    void Release();
    bool IsNull() const { return m_pLua == nullptr; }
    lua_State* GetHandle() const { return m_pLua; }
    // Runs a source text; 1 on success, 0 on a compile or run error (logged).
    int ExecString(const char* code);
    // Run a text chunk or file and keep its results in `ret` ("n" and 1..n); 0 on an error.
    int ExecString(const char* code, CScriptTable& ret);
    int Exec(const char* path, CScriptTable& ret);
    int NewTable(CScriptTable& t);
    int NewTable(const char* name, CScriptTable& t);
    int Get(const char* name, CScriptTable& out) { return GetGlobal(name, out); }
    int Get(const char* name, CScriptUserData& out) { return GetGlobal(name, out); }
    // An unreferenced table removes the global; 0 for a table of another state.
    int Set(const char* name, CScriptTable& t);
    int PostFmLua(int ok, IScriptADBase& v);
    void InvlRetVal(IScriptADBase& v) { v.UnRef(); }

private:
    bool m_owner = true;
    lua_State* m_pLua = nullptr;
    SScriptHandleRefNode m_head;

    int GetGlobal(const char* name, IScriptADBase& out);
    // Loads and runs with the instruction budget; on failure the error is left on the stack.
    int Run(bool isFile, const char* source, int results);
    int CollectResults(int base, CScriptTable& ret);
};

}  // namespace bin
