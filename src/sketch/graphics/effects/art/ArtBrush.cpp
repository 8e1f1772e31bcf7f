/*
 * Turns pointer samples into textured or plain pen strokes by filling the hook slots in opt with
 * one set of functions per pen mode. A caller picks the mode, then brackets the down, move and up
 * samples with the before and after calls; the samples go to the base pen as motion events. In the
 * C2H4 mode hbt_bindTextureColor maps each new quad and remembers the latest segment lengths, and
 * hbt_sufBindTextureColor uses them up to lay the tail band over the end of the stroke. The band
 * lengths come from the bound texture, so binding precedes setHBT.
 */
#include "graphics/effects/art/ArtBrush.h"

#include <cmath>

#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/world/Tex2d.h"

namespace VirtualPen {

using Brush::V3F_C4B_T2F_Quad;

// GLVirtualPen

void GLVirtualPen::beforeMotion()
{
    VirtualPen::beforeMotion();
    // hbt_sufBindTextureColor empties the queue but leaves tail_sum alone, and it may return
    // early, so both are reset here; otherwise lengths from the last stroke would count towards
    // the new tail.
    tail_segments.clear();
    tail_sum = 0;
}

void GLVirtualPen::afterMotion()
{
    VirtualPen::afterMotion();
}

void GLVirtualPen::setHBT(float a, float b, float c)
{
    if (!texture) return;  // no width to derive the bands from; the HBT hooks test for a texture
    // Neighbouring bands share their border, so the three cover u from 0 to 1 without a gap.
    head_start_u = 0;
    head_end_u = a;
    body_start_u = a;
    body_end_u = b;
    tail_start_u = b;
    tail_end_u = 1.0f;
    const auto w = static_cast<float>(texture->width);
    head_len = static_cast<int>(w * (a - 0));
    body_len = static_cast<int>(w * (b - a));
    tail_len = static_cast<int>(w * (1.0f - b));
    // Only the tail has an upper limit: a texture 200 wide with b = 0.8 offers about 40 pixels,
    // which a c of 20 cuts to 20.
    if (static_cast<float>(tail_len) > c) tail_len = static_cast<int>(c);
    // Head and body lengths serve as periods, so they must stay above zero: a texture 10 wide with
    // a = 0.08 gives 0.8, truncated to 0 and raised to 10. A tail of 0 is allowed, since the tail
    // mapping then goes straight to its end.
    if (head_len <= 0) head_len = 10;
    if (body_len <= 0) body_len = 10;
}

float GLVirtualPen::calc_tex_coord(float len, int period, float u0, float u1)
{
    if (period <= 0) return u0;
    // The remainder after whole periods, in float: a stroke longer than 2^31 pixels (a peer's
    // far points) overflowed the int it was counted in.
    const float whole = std::trunc(len);
    // The fraction cut off by trunc is added back: len 25.5 with period 10 leaves 5.5, so the
    // result lies 0.55 of the way from u0 to u1. An exact multiple of the period gives u0.
    const float rest = std::fmod(whole, static_cast<float>(period)) + (len - whole);
    return u0 + rest / static_cast<float>(period) * (u1 - u0);
}

void GLVirtualPen::hbt_bindTextureColor(V3F_C4B_T2F_Quad* quad)
{
    // Runs before the texture test so that a quad gets its colour even when no texture is bound.
    color_bindTextureColor(quad);
    if (!texture) return;
    const float len = assembly.getLineLen();
    const float s = assembly.getLastSegmentLen();
    // The line length already includes the newest segment, so this is where that segment starts.
    const float len0 = len - s;
    // The head band is crossed once and the body band then repeats. With head_len 16 and body_len
    // 50, a segment from 90 to 100 runs from 24/50 to 34/50 of the body band.
    auto u = [this](float at) {
        if (static_cast<float>(head_len) >= at) return calc_tex_coord(at, head_len, head_start_u, head_end_u);
        return calc_tex_coord(at - static_cast<float>(head_len), body_len, body_start_u, body_end_u);
    };
    const float uStart = u(len0), uEnd = u(len);
    quad->v[0].u = uStart;
    quad->v[0].v = 1.0f;
    quad->v[1].u = uStart;
    quad->v[1].v = 0.0f;
    quad->v[2].u = uEnd;
    quad->v[2].v = 1.0f;
    quad->v[3].u = uEnd;
    quad->v[3].v = 0.0f;
    // Segments that end within the head are not recorded, so the tail does not overwrite them on a
    // short stroke.
    if (len > static_cast<float>(head_len)) {
        tail_sum += s;
        // Drops the oldest lengths until the rest fit the tail, keeping tail_sum equal to the
        // queue's total. With tail_len 20, segments of 8, 8 and 8 make 24, so the first goes and
        // 16 remain. The new segment is pushed after the loop, so it stays even when it alone is
        // longer than the tail.
        while (!tail_segments.empty() && tail_sum > static_cast<float>(tail_len)) {
            tail_sum -= tail_segments.front();
            tail_segments.pop_front();
        }
        tail_segments.push_back(s);
    }
}

void GLVirtualPen::hbt_sufBindTextureColor()
{
    if (!texture || tail_segments.empty()) return;
    gfx::Shape2dComp* mesh = getShape2dComp();
    if (!mesh || !mesh->getVertex() || !mesh->getVertex()->getData()) return;
    gfx::PosTexColorVertex* v = mesh->getVertex()->getData();
    const int count = mesh->getVertexCount();
    float sum = 0;
    float prevU = tail_start_u;
    // Relies on the recorded segments being the last quads of the mesh, four vertices each, and
    // walks them from oldest to newest: 40 vertices and 3 segments give c = 28, 32 and 36.
    for (int n = static_cast<int>(tail_segments.size()); n >= 1; --n) {
        const int c = count - 4 * n;
        if (c < 0) continue;
        const float d = tail_segments.front();
        tail_segments.pop_front();
        sum += d;
        // calc_tex_coord would wrap to the start of the band at a full tail length, so the end is
        // pinned here. Shorter sums stop part way: 16 of 20 pixels is 0.8 of the band.
        const float e = sum >= static_cast<float>(tail_len)
                            ? tail_end_u
                            : calc_tex_coord(sum, tail_len, tail_start_u, tail_end_u);
        v[c].u = prevU;
        v[c].v = 1.0f;
        v[c + 1].u = prevU;
        v[c + 1].v = 0.0f;
        // The newer two corners are taken in the opposite order to the pen quad: v runs 1, 0, 0, 1
        // here and 1, 0, 1, 0 in hbt_bindTextureColor.
        v[c + 2].u = e;
        v[c + 2].v = 0.0f;
        v[c + 3].u = e;
        v[c + 3].v = 1.0f;
        prevU = e;
    }
}

// ArtBrush

ArtBrush::ArtBrush(gfx::World* w, int zOrder) : GLVirtualPen(w, zOrder)
{
    setConfig(1, static_cast<int>(0xff0000ffu));
    setConfig(3, static_cast<int>(0xff0000ffu));
    setConfig(2, 1);
    setConfig(0, 10);
    // Fills all the hooks used here, so the pen has a complete set before the first setPenMode.
    setMarker();
}

ArtBrush::~ArtBrush()
{
    // The world is used here, so it must still be alive when the brush is deleted.
    if (world) {
        world->getDB()->getShape2dTable()->deleteComp(entity);
        world->getDB()->getTransformTable()->deleteComp(entity);
        for (const std::string& path : m_loaded) world->unload(path);
    }
}

void ArtBrush::motion(int action, int id, float x, float y, float a, float b)
{
    effects::MotionEvent e;
    e.action = action;
    e.id = id;
    e.x = x;
    e.y = y;
    e.a = a;
    e.b = b;
    onMotion(e);
}

void ArtBrush::bindTexture(const char* path)
{
    gfx::Tex2d* tex = world ? world->loadTex(std::string(path), 0, 0, 0) : nullptr;
    // Only a successful load is noted, once per call, so choosing a textured mode twice leads to
    // two unloads in the destructor. A failed load binds null, and setHBT then does nothing.
    if (tex) m_loaded.emplace_back(path);
    setTexture(tex);
}

void ArtBrush::setPenMode(ArtBrushType mode, float width, int colour)
{
    // Marker and normal pens give up k pixels of width but keep at least 1. The constructor's
    // value of 1 makes k 0; a value of 3 makes it 4, so width 10 becomes 6 and width 4 becomes 1.
    const int k = 2 * getConfig(2) - 2;
    switch (mode) {
        case ART_C2H4:
            setC2H4();
            break;
        case ART_CRAYON:
            setCrayon();
            break;
        case ART_MARKER:
            setMarker();
            width = static_cast<float>(k) >= width ? 1.0f : width - static_cast<float>(k);
            break;
        default:
            setNormal();
            width = static_cast<float>(k) >= width ? 1.0f : width - static_cast<float>(k);
            break;
    }
    setColor(colour);
    setWidth(width);
}

void ArtBrush::setC2H4()
{
    // The hooks capture this, so they are valid only while this very object lives at its address.
    // Each mode replaces all six, leaving none from the mode before.
    opt.variable_width_func = [this](effects::MotionEvent e) { return velocity_variable_width_func(e); };
    opt.interpolation_func = [this](const EmitFunc& emit) { bezier_interpolation_func(emit); };
    opt.quad_func = [this] { return smooth_quad(); };
    opt.bindTextureColor = [this](V3F_C4B_T2F_Quad* q) { hbt_bindTextureColor(q); };
    opt.preBindTextureColor = [this] { popup_preBindTextureColor(); };
    opt.sufBindTextureColor = [this] { hbt_sufBindTextureColor(); };
    bindTexture(kC2H4Texture);
    setHBT(0.08f, 0.8f, 20);
    setFeature(0, 0);
    // The switch is read when the mode is set, so a later set_enable_virtual_width takes effect
    // only at the next setPenMode.
    setFeature(1, virtual_width_on ? 1 : 0);
    setConfig(4, 0);
    setRendererType(1);
}

void ArtBrush::setCrayon()
{
    opt.variable_width_func = [this](effects::MotionEvent e) { return velocity_variable_width_func(e); };
    opt.interpolation_func = [this](const EmitFunc& emit) { bezier_interpolation_func(emit); };
    opt.quad_func = [this] { return smooth_quad(); };
    opt.bindTextureColor = [this](V3F_C4B_T2F_Quad* q) { color_bindTextureColor(q); };
    opt.preBindTextureColor = [this] { none_preBindTextureColor(); };
    opt.sufBindTextureColor = [this] { none_sufBindTextureColor(); };
    bindTexture(kCrayonTexture);
    setFeature(0, 0);
    setFeature(1, virtual_width_on ? 1 : 0);
    setConfig(4, 0);
    setRendererType(3);
}

void ArtBrush::setMarker()
{
    // Binds no texture and leaves feature 1 and config 4 as the previous mode set them.
    opt.variable_width_func = [this](effects::MotionEvent e) { return none_variable_width_func(e); };
    opt.interpolation_func = [this](const EmitFunc& emit) { bezier_interpolation_func(emit); };
    opt.quad_func = [this] { return direction_smooth_quad(); };
    opt.bindTextureColor = [this](V3F_C4B_T2F_Quad* q) { color_bindTextureColor(q); };
    opt.preBindTextureColor = [this] { popup_preBindTextureColor(); };
    opt.sufBindTextureColor = [this] { anti_sufBindTextureColor(); };
    setFeature(0, 1);
    setRendererType(4);
}

void ArtBrush::setNormal()
{
    opt.variable_width_func = [this](effects::MotionEvent e) { return velocity_variable_width_func(e); };
    opt.interpolation_func = [this](const EmitFunc& emit) { bezier_interpolation_func(emit); };
    opt.quad_func = [this] { return smooth_quad(); };
    opt.bindTextureColor = [this](V3F_C4B_T2F_Quad* q) { color_bindTextureColor(q); };
    opt.preBindTextureColor = [this] { popup_preBindTextureColor(); };
    // Without the hbt hooks no segment lengths are recorded in this mode.
    opt.sufBindTextureColor = [this] { line_cap_sufBindTextureColor(); };
    setFeature(0, 1);
    setFeature(1, virtual_width_on ? 1 : 0);
    setConfig(4, 2);
    setRendererType(4);
}

}  // namespace VirtualPen
