/*
 * Holds, without owning it, the store that recording rows go to.
 */
#include "RecordStore.h"

#include <atomic>

namespace {
std::atomic<RecordStore*> g_store{nullptr};
}

void RecordStore::install(RecordStore* store) { g_store = store; }

RecordStore* RecordStore::installed() { return g_store; }
