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

private:
    bool m_owner = true;
    lua_State* m_pLua = nullptr;
};

}  // namespace bin
