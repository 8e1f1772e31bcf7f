/*
 * Defines the event base's virtual destructor out of line, anchoring its vtable here.
 */
#include "sdk/BrushEvent.h"

BrushEvent::~BrushEvent() = default;
