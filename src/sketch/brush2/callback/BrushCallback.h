#pragma once

namespace Brush2 {

// The host's page data callback: answers of data queries (1022) with their text. Slot order is
// fixed.
class BrushCallback {
public:
    virtual ~BrushCallback() = default;
    virtual void onDataResult(int eventCode, const char* text) = 0;
};

}  // namespace Brush2
