/*
 * Fills a participant's pens with starting values and carries them to and from the protobuf
 * record. Two macro lists pair each record field with its member, and both directions expand the
 * same lists, so writing and reading cannot drift apart. Reading is the guarded direction: widths
 * and the font size are checked before they replace what is held, while colours and flags are
 * taken as they come.
 */
#include "brush2/property/BrushProperty.h"

#include <cmath>

#include "BrushView.pb.h"
#include "common/BrushConfigNew.h"

namespace Brush2 {

void BrushProperty::toProtoWidth(BrushProto::Width* out, const HandleValue<float>& v)
{
    if (!out) return;
    out->set_handle(v.handle);
    out->set_value(v.value);
}

void BrushProperty::toProtoColor(BrushProto::Color* out, const HandleValue<unsigned>& v)
{
    if (!out) return;
    out->set_handle(v.handle);
    out->set_value(v.value);
}

void BrushProperty::fromProtoWidth(const BrushProto::Width* in, HandleValue<float>& v)
{
    // Copies without a range check; deserialize tests the result before it lets it reach a pen.
    if (!in) return;
    v.handle = in->handle();
    v.value = in->value();
}

void BrushProperty::fromProtoColor(const BrushProto::Color* in, HandleValue<unsigned>& v)
{
    if (!in) return;
    v.handle = in->handle();
    v.value = in->value();
}

bool BrushProperty::isUsableWidth(float width)
{
    // Zero is accepted. The finite test is needed for positive infinity, which would pass width >=
    // 0; NaN fails both tests.
    return std::isfinite(width) && width >= 0;
}

BrushProperty::BrushProperty()
{
    BrushConfigNew* config = BrushConfigNew::getInstance();
    auto size = [&](int handle) { return HandleValue<float>{handle, config->getRegisterSize(handle)}; };
    auto colour = [&](int handle) {
        return HandleValue<unsigned>{handle, config->getColor(handle).memRGBA()};
    };
    // The normal pen must be set first, because the straight-line and SVG pens copy it just below.
    // They are copies, so a later change to the normal pen does not reach them.
    normalWidth = size(0);
    normalColor = colour(0);
    straightLineWidth = svgWidth = normalWidth;
    straightLineColor = svgColor = normalColor;
    dazzlingWidth = size(1);
    eraserWidth = size(10);
    magicWidth = size(3);
    magicBgColor = colour(7);
    magicFgColor = colour(6);
    magicParticleColor = colour(12);
    smileWidth = size(6);
    // These two are free values: handle -1 with the colour and width given directly, not looked up
    // in the config.
    dottleColor = {-1, 0xFF3F47F5u};
    dottleWidth = {-1, 0.0010375f};
    // Like the normal pen, this one comes before the lines that copy it to the crayon, marker and
    // C2H4 pens.
    artPenWidth = size(2);
    artPenColor = colour(0);
    artCrayonWidth = artMarkerWidth = artC2H4Width = artPenWidth;
    artCrayonColor = artMarkerColor = artC2H4Color = artPenColor;
}

// The first name is the protobuf field and must match its generated accessors; the second is the
// member. A width added here is both written and read, while one left out is silently lost on the
// way.
#define BRUSH_WIDTHS(X)                                                                               \
    X(normalwidth, normalWidth)                                                                       \
    X(eraserwidth, eraserWidth)                                                                       \
    X(smilewidth, smileWidth)                                                                         \
    X(smilegap, smileGap) X(magicwidth, magicWidth) X(svgwidth, svgWidth) X(dottlewidth, dottleWidth) \
        X(dazzlingwidth, dazzlingWidth) X(artpenwidth, artPenWidth) X(artcrayonwidth, artCrayonWidth) \
            X(artmarkerwidth, artMarkerWidth) X(artc2h4width, artC2H4Width)                           \
                X(straightlinewidth, straightLineWidth)
// Kept apart from the widths because colours use another message type and are read without a
// check.
#define BRUSH_COLORS(X)                                                                                 \
    X(normalcolor, normalColor)                                                                         \
    X(magicfgcolor, magicFgColor)                                                                       \
    X(magicbgcolor, magicBgColor)                                                                       \
    X(magicparticlecolor, magicParticleColor) X(svgcolor, svgColor) X(dottlecolor, dottleColor)         \
        X(artpencolor, artPenColor) X(artcrayoncolor, artCrayonColor) X(artmarkercolor, artMarkerColor) \
            X(artc2h4color, artC2H4Color) X(straightlinecolor, straightLineColor)

void BrushProperty::serialize(BrushProto::Property* out) const
{
    if (!out) return;
// Each entry becomes one call: X(svgwidth, svgWidth) gives toProtoWidth(out->mutable_svgwidth(),
// svgWidth). The mutable accessor also marks the field as present, which the has_ tests in
// deserialize rely on for the straight-line pen.
#define W(field, member) toProtoWidth(out->mutable_##field(), member);
    BRUSH_WIDTHS(W)
#undef W
#define W(field, member) toProtoColor(out->mutable_##field(), member);
    BRUSH_COLORS(W)
#undef W
    out->set_isartbrushvirtualwidth(isArtBrushVirtualWidth);
    // Asking for the mutable message marks it present even if every value in it is a default, so a
    // reader takes the text settings from any record written here.
    BrushProto::TextMarkup* t = out->mutable_textmarker();
    t->set_family(family);
    t->set_fontsizef(fontSizeF);
    t->set_bold(bold);
    t->set_italic(italic);
    t->set_background(background);
    t->set_underline(underline);
    t->set_overline(overline);
    t->set_strikethrough(strikethrough);
    t->set_fontcolor(fontColor);
    t->set_backgroundcolor(backgroundColor);
    t->set_underlinecolor(underlineColor);
    t->set_overlinecolor(overlineColor);
    t->set_strikethroughcolor(strikethroughColor);
}

void BrushProperty::deserialize(const BrushProto::Property& in)
{
    // Older records carry no straight-line pen: it keeps what it held. The rest is taken as
    // written, an absent one as the empty record; a width that is negative or not finite (a
    // late joiner's snapshot comes from another participant) is refused as the settings command
    // refuses it, and the pen keeps its own.
    const HandleValue<float> straightWidth = straightLineWidth;
    const HandleValue<unsigned> straightColor = straightLineColor;
// The field is read into a copy so that handle and value are accepted or refused together. A
// record with handle 3 and value -0.5 leaves both parts of the pen as they were; assigning
// directly would leave the new handle beside a bad width.
#define W(field, member)                                         \
    {                                                            \
        HandleValue<float> stored = member;                      \
        fromProtoWidth(&in.field(), stored);                     \
        if (isUsableWidth(stored.value)) member = stored;        \
    }
    BRUSH_WIDTHS(W)
#undef W
#define C(field, member) fromProtoColor(&in.field(), member);
    BRUSH_COLORS(C)
#undef C
    if (!in.has_straightlinewidth()) straightLineWidth = straightWidth;
    // The list above has already overwritten this colour with the empty record, so the value saved
    // at the top is put back.
    if (!in.has_straightlinecolor()) straightLineColor = straightColor;
    isArtBrushVirtualWidth = in.isartbrushvirtualwidth();
    // Without this message all text settings stay as they are. With it each one is replaced,
    // except that an unusable font size, say NaN, leaves the held one in place.
    if (in.has_textmarker()) {
        const BrushProto::TextMarkup& t = in.textmarker();
        family = t.family();
        if (isUsableWidth(t.fontsizef())) fontSizeF = t.fontsizef();
        bold = t.bold();
        italic = t.italic();
        background = t.background();
        underline = t.underline();
        overline = t.overline();
        strikethrough = t.strikethrough();
        fontColor = t.fontcolor();
        backgroundColor = t.backgroundcolor();
        underlineColor = t.underlinecolor();
        overlineColor = t.overlinecolor();
        strikethroughColor = t.strikethroughcolor();
    }
}

}  // namespace Brush2
