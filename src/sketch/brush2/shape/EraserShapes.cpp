/*
 * Draws the pixel eraser's stroke and the cursor that marks the eraser. The stroke first turns its
 * new points into view rectangles for a particle effect, then lets LineShape draw the line itself.
 * The cursor works on request: setPoint and rebuild only raise m_needsRebuild, and the next onDraw
 * builds the marker and lowers it. Its texture and path object are created on first use and kept
 * for later passes.
 */
#include "brush2/shape/EraserShapes.h"

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/biz/Effect.h"
#include "graphics/effects/misc/IEraserEffect.h"
#include "graphics/engine/gfx/World.h"

namespace Brush2 {

namespace {
// The last particle position, shared by every free eraser; render thread only.
int g_lastX = -1, g_lastY = -1;
}  // namespace

// A null context is accepted: the width then stays a default HandleValue and the step falls back
// to a fixed density.
FreeEraserShape::FreeEraserShape(BrushContext* context, PointF first, bool effectEnabled)
    : LineShape(context), m_effectEnabled(effectEnabled)
{
    BrushProperty* p = context ? context->getProperty() : nullptr;
    init(-1, p ? p->eraserWidth : HandleValue<float>{}, HandleValue<unsigned int>{}, 1);
    moveTo(first);
    m_shapeType = SHAPE_ERASER_LINE;
    m_lineConfig.blend = 9;
    m_lineConfig.capFringe = false;
    m_lineConfig.videoEffect = false;
    // One millimetre in device pixels, by the density of the screen the view is on.
    Scene* scene = context ? context->getScene() : nullptr;
    auto* view = scene ? dynamic_cast<BrushView*>(scene->getSceneCallback()) : nullptr;
    // An inch is 25.4 mm, so 254 PPI gives a step of 10 pixels; without a view, 118 / 25.4 gives
    // about 4.65.
    m_lineConfig.stepLength = (view ? view->getDevicePPI() : 118.0f) / 25.4f;
}

// The outputs are written only once the point has passed the view and repeat checks, so after
// false a caller must not read them.
bool FreeEraserShape::calcEraserEffect(const PointF& p, int& x, int& y, int& w, int& h)
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    if (!scene) return false;
    const int vw = static_cast<int>(scene->getCanvas()->getViewWidth());
    const int vh = static_cast<int>(scene->getCanvas()->getViewHeight());
    if (p.x < 0 || p.y < 0 || p.x > vw || p.y > vh) return false;
    // Compared as whole pixels: 10.2 and 10.9 count as the same place. As the position is shared,
    // a new stroke starting on the last pixel of the previous one emits nothing there.
    if (static_cast<int>(p.x) == g_lastX && static_cast<int>(p.y) == g_lastY) return false;
    g_lastX = static_cast<int>(p.x);
    g_lastY = static_cast<int>(p.y);
    // Saturated: a peer's width past the int range would give a rectangle nothing reads back.
    w = h = gfx::saturateCoordinate(getLineWidth(true));
    x = static_cast<int>(p.x - w / 2.0f);
    y = static_cast<int>(p.y - h / 2.0f);
    // Cuts off the part outside the view so that only existing pixels are asked for. With a width
    // of 40 at p.x = 10, x is -10, so w becomes 30 and x becomes 0.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // The far edges are cut after the near ones, as x is then final. In a view 100 wide, p.x = 95
    // with a width of 40 gives x = 75 and w = 25.
    if (x + w > vw) w = vw - x;
    if (y + h > vh) h = vh - y;
    // The effect reads the pixels of that rectangle back and emits particles in their colour.
    Effect* holder = scene->getEffects();
    if (!holder || !holder->getEraserEffect()) return false;
    holder->getEraserEffect()->eraserEffect(x, y, w, h, 8);
    return true;
}

void FreeEraserShape::onDraw()
{
    const int n = static_cast<int>(m_points.size());
    // m_effectCount only tells whether points have arrived since the last pass; the loop itself
    // starts from the inherited m_handedCount.
    if (m_effectEnabled && m_effectCount < n) {
        for (int i = m_handedCount; i < n; ++i) {
            float vx = 0, vy = 0;
            // calcEraserEffect compares with the view size, so the stored local point must be
            // converted first.
            localToView(m_points[static_cast<size_t>(i)], vx, vy);
            int x, y, w, h;
            // Called for the particles alone: the rectangle and the result are dropped, and a
            // rejected point does not stop the later ones.
            calcEraserEffect(PointF{vx, vy, 0}, x, y, w, h);
        }
        m_effectCount = n;
    }
    LineShape::onDraw();
}

EraserCycleShape::EraserCycleShape(BrushContext* context, HandleValue<float> width, int zOrder, bool useIcon)
    : Shape2D(context), m_useIcon(useIcon)
{
    m_shapeType = SHAPE_GROUP;
    m_width = width;
    m_color = HandleValue<unsigned int>{-1, 0xFFFFFFFFu};
    // Nothing is drawn until a position arrives through setPoint or a rebuild is asked for.
    m_needsRebuild = false;
    setEnableClean(false);
    Scene* scene = context ? context->getScene() : nullptr;
    m_sceneId = scene ? scene->getSceneId() : 0;
    m_pathConfig.gradient.reset();
    m_pathConfig.gradient.addItem(effects::PercentValue(0, 0xFFFFFFFFu));
    m_pathConfig.capFringe = false;
    m_pathConfig.joinFringe = false;
    // A placeholder: the first onDraw replaces it with the real line width before the path object
    // is made.
    m_pathConfig.width = 1.0f;
    m_pathConfig.zOrder = zOrder;
    setZIndex(zOrder);
}

EraserCycleShape::~EraserCycleShape()
{
    // Every eraser use makes a cursor: one registration each would pile up on the page.
    if (m_iconView) m_iconView->unload(m_sceneId, m_iconPath);
}

void EraserCycleShape::setPoint(float x, float y)
{
    m_x = x;
    m_y = y;
    m_needsRebuild = true;
}

void EraserCycleShape::rebuild()
{
    Shape2D::rebuild();
    // Raised after the base call, so the next pass redraws whatever the base did to the flag.
    m_needsRebuild = true;
}

void EraserCycleShape::destory()
{
    Shape2D::destory();
    // Keeps onDraw idle until setPoint or rebuild raises the flag again.
    m_needsRebuild = false;
}

void EraserCycleShape::onDraw()
{
    if (!m_needsRebuild) return;
    m_needsRebuild = false;
    effects::IBrushGraphicsBuilder* b = builder();
    if (!b) return;
    Scene* scene = m_context->getScene();
    auto* view = dynamic_cast<BrushView*>(scene->getSceneCallback());
    if (!m_pathConfig.texture && m_useIcon) {
        BrushGlobalProperty* global = globalProperty();
        const std::string icon = global ? global->eraserIcon : "texture\\cursor-eraser-large.png";
        if (view) {
            if (!m_iconView) {
                view->load(m_sceneId, icon, 0, 0, 0);
                m_iconView = view;
                // Remembered because the global icon setting may change later; the lookup and the
                // unload must name the path that was loaded.
                m_iconPath = icon;
            }
            m_pathConfig.texture = view->getTex(m_sceneId, m_iconPath);
        }
        // No texture means a circle from now on: the icon is not tried again, and getUseIcon
        // reports false.
        if (!m_pathConfig.texture) m_useIcon = false;
    }
    // Made once, after the texture is settled, because the config passed in carries it. The width
    // is read only here, so later passes reuse it.
    if (!m_pathEffects) {
        m_pathConfig.width = getLineWidth(true);
        m_pathEffects = b->newPathEffects(m_pathConfig);
        if (!m_pathEffects) return;
        m_pathEffects->setVisible(true);
    }
    m_pathEffects->clear();
    const float width = m_pathConfig.width;
    float x = 0, y = 0;
    toView(getAnchorPoint(m_x, m_y), x, y);
    if (m_useIcon) {
        // Keeps the icon taller than wide: a width of 48 gives half sizes of 24 and about 35, a
        // rectangle of 48 by 70 centred on the pointer.
        const float hw = width / 2, hh = width / 2 * 1.45833f;
        m_pathEffects->rect2(x - hw, y - hh, x + hw, y - hh, x + hw, y + hh, x - hw, y + hh);
    } else {
        // Saturated: a far pointer keeps its side, and the circle's points never overflow.
        m_pathEffects->circle(gfx::saturateCoordinate(x), gfx::saturateCoordinate(y),
                              gfx::saturateCoordinate(width / 2), 1.0f);
    }
    m_pathEffects->close();
}

}  // namespace Brush2
