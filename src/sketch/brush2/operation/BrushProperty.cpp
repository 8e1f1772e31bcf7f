/*
 * Copies a participant's drawing properties to and from their protobuf message. Two macro lists
 * pair each message field with its struct member, and both directions expand the same lists, so a
 * pair added there is both written and read. Writing sets every listed field, while reading
 * changes just the members whose field is present.
 */
#include "brush2/operation/BrushProperty.h"

#include "BrushView.pb.h"

namespace Brush2 {

namespace {

void put(BrushProto::Width* out, const HandleValue<float>& v)
{
    out->set_handle(v.handle);
    out->set_value(v.value);
}
void put(BrushProto::Color* out, const HandleValue<unsigned>& v)
{
    out->set_handle(v.handle);
    out->set_value(v.value);
}
// The caller passes the presence flag because an unset message field reads as a default instance,
// whose values would overwrite the member.
template <typename M>
void get(const M& in, bool has, HandleValue<float>& v)
{
    if (!has) return;
    v.handle = in.handle();
    v.value = in.value();
}
void getColor(const BrushProto::Color& in, bool has, HandleValue<unsigned>& v)
{
    if (!has) return;
    v.handle = in.handle();
    v.value = in.value();
}

}  // namespace

// First the protobuf accessor name, then the struct member. smileGap belongs here because it too
// is a float carried in a Width message.
#define BRUSH_WIDTHS(X)                                                                             \
    X(normalwidth, normalWidth)                                                                     \
    X(eraserwidth, eraserWidth)                                                                     \
    X(smilewidth, smileWidth) X(smilegap, smileGap) X(magicwidth, magicWidth) X(svgwidth, svgWidth) \
        X(dottlewidth, dottleWidth) X(dazzlingwidth, dazzlingWidth) X(artpenwidth, artPenWidth)     \
            X(artcrayonwidth, artCrayonWidth) X(artmarkerwidth, artMarkerWidth)                     \
                X(artc2h4width, artC2H4Width) X(straightlinewidth, straightLineWidth)
#define BRUSH_COLORS(X)                                                                           \
    X(normalcolor, normalColor)                                                                   \
    X(magicfgcolor, magicFgColor)                                                                 \
    X(magicbgcolor, magicBgColor) X(magicparticlecolor, magicParticleColor) X(svgcolor, svgColor) \
        X(dottlecolor, dottleColor) X(artpencolor, artPenColor) X(artcrayoncolor, artCrayonColor) \
            X(artmarkercolor, artMarkerColor) X(artc2h4color, artC2H4Color)                       \
                X(straightlinecolor, straightLineColor)

void BrushProperty::serialize(BrushProto::Property* out) const
{
// mutable_ creates the submessage and marks it present, so even a handle of -1 or a value of 0 is
// sent and replaces what the receiver had. The overloads of put() let one macro serve both lists.
#define W(field, member) put(out->mutable_##field(), member);
    BRUSH_WIDTHS(W)
    BRUSH_COLORS(W)
#undef W
    out->set_isartbrushvirtualwidth(isArtBrushVirtualWidth);
    BrushProto::TextMarkup* t = out->mutable_textmarker();
    t->set_fontsizef(fontSizeF);
    t->set_bold(bold);
    t->set_italic(italic);
    t->set_underline(underline);
    t->set_fontcolor(fontColor);
    t->set_backgroundcolor(backgroundColor);
    t->set_underlinecolor(underlineColor);
}

void BrushProperty::deserialize(const BrushProto::Property& in)
{
// Acts as a partial update: a message holding just normalcolor changes normalColor and leaves the
// widths and other colours as they were.
#define W(field, member) get(in.field(), in.has_##field(), member);
    BRUSH_WIDTHS(W)
#undef W
#define C(field, member) getColor(in.field(), in.has_##field(), member);
    BRUSH_COLORS(C)
#undef C
    if (in.has_isartbrushvirtualwidth()) isArtBrushVirtualWidth = in.isartbrushvirtualwidth();
    // Text settings travel as one block, with presence tested for the block and not for its
    // fields. A field unset inside it resets its member to the protobuf default, so a sender must
    // fill in all seven, as serialize() does.
    if (in.has_textmarker()) {
        const BrushProto::TextMarkup& t = in.textmarker();
        fontSizeF = t.fontsizef();
        bold = t.bold();
        italic = t.italic();
        underline = t.underline();
        fontColor = t.fontcolor();
        backgroundColor = t.backgroundcolor();
        underlineColor = t.underlinecolor();
    }
}

}  // namespace Brush2
