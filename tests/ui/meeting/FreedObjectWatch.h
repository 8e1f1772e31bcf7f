#pragma once

#include <cstddef>

// Keeps one object's memory after its deletion, filled with a mark, so a test can tell whether
// anything wrote to the object after it went: a write after free that no sanitizer of this
// program's run would report. The test program's global operator delete holds the watched block
// back until `release`. One object at a time; main thread.
namespace freed_watch {

void watch(const void* object, std::size_t size);
// Whether the watched object was deleted and its memory still holds the mark everywhere.
bool untouched();
bool deleted();
// Frees the kept memory and ends the watch.
void release();

}  // namespace freed_watch
