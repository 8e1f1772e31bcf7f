#pragma once

#include <string>

namespace BrushProto {
class Property;
}

namespace Brush2 {

// A pen size or colour: a registered handle (-1 for a free value) and the value itself.
template <typename T>
struct HandleValue {
    int handle = -1;
    T value{};
};

// Drawing properties of one participant, shared by its contexts on every page.
struct BrushProperty {
    HandleValue<float> normalWidth, eraserWidth, smileWidth, magicWidth, svgWidth, dottleWidth, dazzlingWidth,
        artPenWidth, artCrayonWidth, artMarkerWidth, artC2H4Width, straightLineWidth, smileGap;
    HandleValue<unsigned> normalColor, magicFgColor, magicBgColor, magicParticleColor, svgColor, dottleColor,
        artPenColor, artCrayonColor, artMarkerColor, artC2H4Color, straightLineColor;
    bool isArtBrushVirtualWidth = false;
    float fontSizeF = 0;
    bool bold = false, italic = false, underline = false;
    int fontColor = 0, backgroundColor = 0, underlineColor = 0;

    void serialize(BrushProto::Property* out) const;
    void deserialize(const BrushProto::Property& in);
};

// View-wide switches and limits, one per view.
struct BrushGlobalProperty {
    bool EnableDraw = false, EnableTranslate = false, EnableScale = false, EnableRotate = false,
         EnableMultiFinger = false;
    float minMoveDistanceSquared = 25.0f;
    bool eraserFollowsHover = true;
    std::string eraserCursorIcon = "texture\\cursor-eraser-large.png";
    bool netSendMoveNotDown = false;
    bool saveEventHistory = false;
    bool undoEnabled = true;
    bool keepShapesInView = false;
    int moveMargin = 4;
    float minScale = 0.3334f;
    float maxScale = 3.0f;
    bool shape2dInBackgroundLayer = false;
    unsigned backgroundColor = 0;
    bool widthFollowsScale = true;
    // Off: a shape's frame and handles are hidden while it is being changed.
    bool showShapeFrame = true;
};

}  // namespace Brush2
