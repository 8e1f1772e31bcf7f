#pragma once

#include <string>

namespace BrushProto {
class Property;
class Width;
class Color;
}  // namespace BrushProto

namespace Brush2 {

// A pen size or colour: a registered handle (-1 for a free value) and the value itself.
template <typename T>
struct HandleValue {
    int handle = -1;
    T value{};
};

// Drawing properties of one participant, shared by its contexts on every page. Values are
// resolved when stored: a handle's registered size or colour at that moment.
struct BrushProperty {
    BrushProperty();

    HandleValue<float> normalWidth, eraserWidth, smileWidth, magicWidth, svgWidth, dottleWidth, dazzlingWidth,
        artPenWidth, artCrayonWidth, artMarkerWidth, artC2H4Width, straightLineWidth, smileGap;
    HandleValue<unsigned> normalColor, magicFgColor, magicBgColor, magicParticleColor, svgColor, dottleColor,
        artPenColor, artCrayonColor, artMarkerColor, artC2H4Color, straightLineColor;
    bool isArtBrushVirtualWidth = true;
    std::string family;
    float fontSizeF = 0.016875f;
    bool bold = false, italic = false, background = false, underline = false, overline = false,
         strikethrough = false;
    int fontColor = static_cast<int>(0xFF000000u), backgroundColor = static_cast<int>(0xFF000000u),
        underlineColor = static_cast<int>(0xFF000000u), overlineColor = static_cast<int>(0xFF000000u),
        strikethroughColor = static_cast<int>(0xFF000000u);

    void serialize(BrushProto::Property* out) const;
    void deserialize(const BrushProto::Property& in);

    // The one way widths and colours cross the schema, unchanged; a null message is ignored.
    static void toProtoWidth(BrushProto::Width* out, const HandleValue<float>& v);
    static void toProtoColor(BrushProto::Color* out, const HandleValue<unsigned>& v);
    static void fromProtoWidth(const BrushProto::Width* in, HandleValue<float>& v);
    static void fromProtoColor(const BrushProto::Color* in, HandleValue<unsigned>& v);
    // A width from a command or a peer: negative or not finite would poison every later stroke.
    static bool isUsableWidth(float width);
};

// The switches that hold for a whole view, whoever draws; one per view, never saved. Readers
// decide what each means.
struct BrushGlobalProperty {
    virtual ~BrushGlobalProperty() = default;

    float minScale = 0.3334f;
    float maxScale = 3.0f;
    // Moves of two-dimensional shapes drag translucent stand-ins until the release.
    bool enableShape2dShadow = false;
    float minMoveDistanceSquared = 25.0f;
    bool shape2dInBgLayer = false;
    int backgroundColor = 0;
    bool widthRelativeToCreateScale = true;
    float textPadding = 0.00833125f;
    bool enableDraw = false;
    bool enableTranslate = false;
    bool enableScale = false;
    bool enableRotate = false;
    bool enableMultiFinger = false;
    // A copied shape lands this fraction of the canvas width right and down of its source.
    float copyOffsetRatio = 1.0f / 96;
    // Off: a shape's frame and handles are hidden while it is being changed.
    bool showShapeOuter = true;
    bool eraserHover = true;
    bool netSendMoveNotDown = false;
    bool saveEventHistory = false;
    bool enableUndo = true;
    std::string eraserIcon = "texture\\cursor-eraser-large.png";
    bool isShapeInsideTheView = false;
    int moveShapeViewPadding = 4;
};

}  // namespace Brush2
