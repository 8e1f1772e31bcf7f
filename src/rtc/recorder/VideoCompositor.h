#pragma once

#include "RecorderTypes.h"

#include <string>
#include <vector>

namespace zuv::recorder {

// The record layout JSON into a layout (timestamp 0); 0 or -1.
int ConvertJsonToLayout(RecordLayout* layout, const std::string& json_text);

// Paints the canvas black, draws every region's current frame into its rectangle and sets
// each region's label options. 0, -1 for a missing canvas or no regions, or a negative
// scaling code.
int LayoutRegions(CompBuffer* canvas, std::vector<RecordRegion>& regions);
int SetBlack(CompBuffer* canvas);

// A nickname as drawtext's text option value: drawn literally, whatever it holds. The
// result is escaped for drawtext's text expansion and for the option list; the filter
// graph level is added where a graph description is built (EscapeForGraph).
std::string EscapeDrawText(const std::string& nickname);
std::string EscapeForGraph(const std::string& filter_args);
std::string EscapeOptionValue(const std::string& value);

}  // namespace zuv::recorder
