#pragma once

namespace Brush2 {

// The host's mask-layer notifications. Slot order is fixed.
class BrushMaskLayerEventCallback {
public:
    virtual ~BrushMaskLayerEventCallback() = default;
    virtual void onShowMaskLayer(int pageNo) = 0;
};

}  // namespace Brush2
