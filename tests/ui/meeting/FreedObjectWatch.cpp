#include "FreedObjectWatch.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char kMark = 0xA5;
const void* g_watched = nullptr;
std::size_t g_size = 0;
void* g_kept = nullptr;

}  // namespace

namespace freed_watch {

void watch(const void* object, std::size_t size)
{
    g_watched = object;
    g_size = size;
}

bool deleted()
{
    return g_kept != nullptr;
}

bool untouched()
{
    if (!g_kept) return false;
    const auto* bytes = static_cast<const unsigned char*>(g_kept);
    for (std::size_t i = 0; i < g_size; ++i)
        if (bytes[i] != kMark) return false;
    return true;
}

void release()
{
    std::free(g_kept);
    g_kept = nullptr;
    g_watched = nullptr;
    g_size = 0;
}

}  // namespace freed_watch

// The program's own allocation functions: the plain ones, as the library's, with the watched block
// kept back on its deletion.
void* operator new(std::size_t size)
{
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    if (p && p == g_watched && !g_kept) {
        std::memset(p, kMark, g_size);
        g_kept = p;
        return;
    }
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
