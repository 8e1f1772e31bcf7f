/*
 * Draws one stroke as two path effects fed with the same points: a wide blurred glow and a
 * narrower core. Nothing is built until the first down event, when init() creates both from the
 * constructor's values. Moves then extend them and an up closes them, so every other entry point
 * has to cope with the two still being null.
 */
#include <algorithm>
#include <cmath>

#include "graphics/effects/brush/MagicBrush.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/World.h"

namespace effects::magicbrush {

LightPath::LightPath(gfx::World* w, int bg, int fg, float wd, unsigned bgC, unsigned fgC)
    : world(w), bgZOrder(bg), fgZOrder(fg), width(wd), bgColor(bgC), fgColor(fgC)
{
}

LightPath::~LightPath()
{
    // Both are still null if no down ever came, and deleting null does nothing.
    delete glow;
    delete core;
}

void LightPath::init()
{
    // A later down reuses the same two effects, so width, colours and z orders are fixed by the
    // first one.
    if (inited) return;
    inited = true;
    PathConfig g;
    g.stepLength = 5.0f;
    g.blend = 2;
    g.gradient.reset();
    g.gradient.addItem(PercentValue(1.0f, bgColor));
    g.width = width + 2.0f;
    g.zOrder = bgZOrder;
    g.roundCap = true;
    g.capFringe = false;
    g.joinFringe = false;
    g.videoEffect = true;
    // The blur grows with the line, never below 3 (a peer's far-out width held like a coordinate).
    const int blur = gfx::saturateCoordinate(std::max(3.0f, width / 4.0f));
    // The int conversion drops the fraction: width 8 gives 3 by the minimum, width 50 gives 12.
    g.videoEffectFloat = blur;
    g.videoEffectInt = blur;

    PathConfig c;
    c.stepLength = 5.0f;
    c.blend = 13;
    c.gradient.reset();
    c.gradient.addItem(PercentValue(1.0f, fgColor));
    // For a width of 10 the core is 4 wide and the glow 12, which leaves 4 of glow on each side.
    c.width = static_cast<float>(width / 2.5);
    c.zOrder = fgZOrder;
    c.roundCap = true;
    c.capFringe = true;
    c.joinFringe = true;
    c.videoEffect = false;

    glow = new PathEffects(world, g);
    core = new PathEffects(world, c);
    core->setVisible(true);
}

void LightPath::onMotionEvent(effects::MotionEvent& event)
{
    // Truncated in float: through an int, a peer's point past 2^31 would land at -2^31.
    const float x = std::trunc(event.x);
    const float y = std::trunc(event.y);
    const auto t = static_cast<int>(event.a);
    switch (event.action) {
        case 1:
            init();
            glow->moveTo(x, y, t);
            core->moveTo(x, y, t);
            break;
        case 3:
            if (!glow) break;  // a move before any down
            glow->cubicTo(x, y, t);
            core->cubicTo(x, y, t);
            break;
        case 2:
            close();
            break;
        default:
            break;
    }
}

void LightPath::close()
{
    if (glow) glow->close();
    if (core) core->close();
}

void LightPath::setVisible(bool visible)
{
    if (glow) glow->setVisible(visible);
    if (core) core->setVisible(visible);
}

}  // namespace effects::magicbrush
