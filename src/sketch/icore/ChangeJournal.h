#pragma once

#include <cstdint>
#include <vector>

namespace Draw2d {

// Objects whose geometry changed (matrices, stroke points, widths), newest last, for readers
// that keep derived geometry such as a page's cached shape bounds. Only the most recent changes
// are kept; the noted pointers are compared by readers, never followed.
namespace ChangeJournal {

void note(const void* object);
// Where a new reader starts: only later changes are handed to it.
uint64_t position();
// Hands the objects noted since `from` and moves `from` to now. False when more changes came
// than are kept: the reader must take every object as changed.
bool readSince(uint64_t& from, std::vector<const void*>& out);

}  // namespace ChangeJournal
}  // namespace Draw2d
