#pragma once

#include <deque>
#include <string>
#include <vector>

#include "graphics/effects/art/IArtBrush.h"
#include "graphics/effects/art/VirtualPen.h"

namespace VirtualPen {

// A virtual pen that maps its texture along the stroke in three bands: head, body and tail.
class GLVirtualPen : public VirtualPen {
public:
    GLVirtualPen(gfx::World* world, int zOrder) : VirtualPen(world, zOrder) {}
    void beforeMotion() override;
    void afterMotion() override;
    void draw(float) override {}

    // Band u ranges [0, headEnd], [headEnd, bodyEnd], [bodyEnd, 1] and their lengths in pixels
    // from the bound texture's width; without a texture nothing is set up.
    void setHBT(float headEnd, float bodyEnd, float maxTail);
    void hbt_bindTextureColor(Brush::V3F_C4B_T2F_Quad* quad);
    // Re-maps the last segments of a finished stroke onto the tail band.
    void hbt_sufBindTextureColor();
    static float calc_tex_coord(float len, int period, float u0, float u1);

    int getHeadLen() const { return head_len; }
    int getBodyLen() const { return body_len; }
    int getTailLen() const { return tail_len; }
    const std::deque<float>& getTailSegments() const { return tail_segments; }

protected:
    std::deque<float> tail_segments;
    float tail_sum = 0;
    float head_start_u = 0, head_end_u = 0;
    float tail_start_u = 0, tail_end_u = 0;
    float body_start_u = 0, body_end_u = 0;
    int head_len = 0, body_len = 0, tail_len = 0;
};

// The art line's pen in one of four modes: normal, marker, crayon and the textured C2H4 pen.
class ArtBrush : public GLVirtualPen, public IArtBrush {
public:
    static constexpr const char* kC2H4Texture = "texture\\pen1.png";
    static constexpr const char* kCrayonTexture = "texture\\pen5.png";

    ArtBrush(gfx::World* world, int zOrder);
    ~ArtBrush() override;

    void draw(float) override {}
    void setPenMode(ArtBrushType mode, float width, int colour) override;
    void set_enable_virtual_width(bool on) override { virtual_width_on = on; }
    void onBeforeMotion() override { beforeMotion(); }
    void onMotionDown(int id, float x, float y, float a, float b) override { motion(1, id, x, y, a, b); }
    void onMotionMove(int id, float x, float y, float a, float b) override { motion(3, id, x, y, a, b); }
    void onMotionUp(int id, float x, float y, float a, float b) override { motion(2, id, x, y, a, b); }
    void onAfterMotion() override { afterMotion(); }
    void setVisible(bool visible) override { setCompVisible(visible); }

    void setC2H4();
    void setCrayon();
    void setMarker();
    void setNormal();

private:
    void motion(int action, int id, float x, float y, float a, float b);
    // Loads the texture (one use per load, given back when the brush goes) and binds it.
    void bindTexture(const char* path);

    bool virtual_width_on = true;
    std::vector<std::string> m_loaded;
};

}  // namespace VirtualPen
