#pragma once

namespace Brush2 {

// Adds this library's rows to the state table and makes the view build real state managers,
// the view-wide hook machine and gesture recognizers. Safe to call more than once.
void installDrawingStates();

}  // namespace Brush2
