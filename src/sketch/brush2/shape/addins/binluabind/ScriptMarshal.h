#pragma once

#include <lua5.3/lua.hpp>

#include <cstdint>
#include <string>
#include <type_traits>

#include "brush2/shape/addins/binluabind/ScriptBinding.h"

namespace bin {

// The result of a function that returns nothing.
struct SVoidType {};

// Lua value at an index -> library value: 1 on success, 0 when it does not convert; pushes
// nothing. TToLua pushes exactly one value and returns 1, or pushes nothing and returns 0.
template <class T, class = void>
struct TFmLua;
template <class T, class = void>
struct TToLua;

template <>
struct TToLua<bool> {
    static int Make(bool v, lua_State* L)
    {
        lua_pushboolean(L, v ? 1 : 0);
        return 1;
    }
};

template <>
struct TFmLua<int> {
    // A number without an exact integer value reads as 0.
    static int Make(lua_State* L, int index, int& out)
    {
        if (!lua_isnumber(L, index)) return 0;
        out = static_cast<int>(static_cast<uint32_t>(lua_tointegerx(L, index, nullptr)));
        return 1;
    }
};
template <>
struct TToLua<int> {
    static int Make(int v, lua_State* L)
    {
        lua_pushinteger(L, v);
        return 1;
    }
};

template <>
struct TFmLua<double> {
    static int Make(lua_State* L, int index, double& out)
    {
        if (!lua_isnumber(L, index)) return 0;
        out = lua_tonumberx(L, index, nullptr);
        return 1;
    }
};
template <>
struct TToLua<double> {
    static int Make(double v, lua_State* L)
    {
        lua_pushnumber(L, v);
        return 1;
    }
};

// Valid while the value stays on the stack; a number is turned into a string in place.
template <>
struct TFmLua<const char*> {
    static int Make(lua_State* L, int index, const char*& out)
    {
        if (!lua_isstring(L, index)) return 0;
        out = lua_tolstring(L, index, nullptr);
        return out ? 1 : 0;
    }
};
// The text up to its first zero byte.
template <>
struct TFmLua<std::string> {
    static int Make(lua_State* L, int index, std::string& out)
    {
        const char* text = nullptr;
        if (!TFmLua<const char*>::Make(L, index, text)) return 0;
        out = text;
        return 1;
    }
};

template <>
struct TToLua<SVoidType> {
    static int Make(SVoidType, lua_State* L)
    {
        lua_pushnil(L);
        return 1;
    }
};

// Pinned values: the reference is not linked into any chain by the conversion.
template <class R>
struct TFmLua<R, std::enable_if_t<std::is_base_of_v<IScriptADBase, R>>> {
    static int Make(lua_State* L, int index, R& out)
    {
        out.UnRef();
        return out.Pin(L, index) ? 1 : 0;
    }
};
template <class R>
struct TToLua<R, std::enable_if_t<std::is_base_of_v<IScriptADBase, R>>> {
    // Nil for an unreferenced value; nothing for a value of another state.
    static int Make(R& v, lua_State* L)
    {
        if (!v.IsReferd()) {
            lua_pushnil(L);
            return 1;
        }
        if (v.GetHandle() != L) return 0;
        v.PrepareStack();
        lua_remove(L, -2);
        return 1;
    }
};

// Objects of exportable classes (each names its Lua class in kScriptClass). Any userdata
// converts; the object is null unless the proxy is alive and of that class or one derived from
// it, so a script cannot pass one class's object as another's.
template <class T>
struct TFmLua<T*, std::enable_if_t<std::is_base_of_v<IScriptObjectHost, T>>> {
    static int Make(lua_State* L, int index, T*& out)
    {
        out = nullptr;
        if (!lua_isuserdata(L, index) || !lua_touserdata(L, index)) return 0;
        out = dynamic_cast<T*>(ToObject(L, index, T::kScriptClass));
        return 1;
    }
};
template <class T>
struct TToLua<T*, std::enable_if_t<std::is_base_of_v<IScriptObjectHost, T>>> {
    static int Make(T* object, lua_State* L) { return PushObject(L, object); }
};

// A library value read from the stack, or `fallback` when it does not convert.
template <class T>
T ArgOr(lua_State* L, int index, T fallback)
{
    T value = fallback;
    return TFmLua<T>::Make(L, index, value) ? value : fallback;
}

// Sets field `key` of a referenced table or proxy to what TToLua pushes for `value`; raw, so
// no script metamethod runs outside a protected call. 0 when unreferenced or the push fails.
template <class V>
int SetField(IScriptADBase& target, const char* key, V&& value)
{
    lua_State* L = target.GetHandle();
    if (!target.IsReferd() || !key) return 0;
    SCheckLuaStack guard(L);
    target.PrepareStack();
    lua_pushstring(L, key);
    if (!TToLua<std::decay_t<V>>::Make(value, L)) return 0;
    lua_rawset(L, -3);
    return 1;
}

}  // namespace bin
