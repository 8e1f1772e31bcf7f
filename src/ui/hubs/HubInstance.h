#pragma once

#include <atomic>

// The slot through which a UI hub of a later layer is installed. Reading and installing are safe
// from any thread; the hub itself decides on which thread it works.
template <typename T>
class HubInstance {
public:
    static T* get() { return s_hub.load(std::memory_order_acquire); }
    static void set(T* hub) { s_hub.store(hub, std::memory_order_release); }

private:
    static inline std::atomic<T*> s_hub{nullptr};
};
