#include "icore/ChangeJournal.h"

#include <mutex>

namespace Draw2d::ChangeJournal {
namespace {
constexpr uint64_t kKept = 8192;

struct Ring {
    std::mutex mutex;
    uint64_t next = 0;
    const void* items[kKept] = {};
};

// Shapes on every thread note changes until the process ends: never destroyed.
Ring& ring()
{
    static Ring* r = new Ring;
    return *r;
}
}  // namespace

void note(const void* object)
{
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    r.items[r.next % kKept] = object;
    ++r.next;
}

uint64_t position()
{
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    return r.next;
}

bool readSince(uint64_t& from, std::vector<const void*>& out)
{
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    const bool complete = from <= r.next && r.next - from <= kKept;
    if (complete)
        for (uint64_t i = from; i < r.next; ++i) out.push_back(r.items[i % kKept]);
    from = r.next;
    return complete;
}

}  // namespace Draw2d::ChangeJournal
