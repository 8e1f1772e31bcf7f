#include "brush2/shape/anchor/PointAnchor.h"

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "common/BrushConfigNew.h"
#include "graphics/world/World.h"

namespace Brush2 {

PointAnchor::PointAnchor(BrushContext* context, Shape* owner, int type, Point point, AnchorCallback callback)
    : Anchor(context, owner, type, point, callback), RectShape(context)
{
    init(point, point);
    m_classType = 1;
    m_shapeType = SHAPE_ANCHOR_RECT;
    setCenterPoint(point);
    m_needsRebuild = false;
    m_pathConfig.roundCap = false;
    m_pathConfig.capFringe = false;
    m_pathConfig.joinFringe = true;
    m_pathConfig.videoEffect = false;
    m_pathConfig.fringeWidth = 1.0f;
    m_pathConfig.blend = 2;
    setAnchorColor(-1);
    Scene* scene = context ? context->getScene() : nullptr;
    if (scene)
        m_pathConfig.zOrder =
            scene->getZOrderManager()->getLevel(effects::LEVEL_LASER) + (type == ANCHOR_ROTATE ? 2 : 1);
}

PointAnchor::PointAnchor(const PointAnchor& source, Shape* owner, BrushContext* context, bool deep)
    : Anchor(source), RectShape(source, context, deep)
{
    m_owner = owner;
    m_anchorContext = context;
}

Anchor* PointAnchor::clone(BrushContext* context, Shape* newOwner)
{
    return new PointAnchor(*this, newOwner, context, true);
}

Point PointAnchor::getCenterPoint()
{
    return RectShape::getCenterPoint();
}

void PointAnchor::setCenterPoint(Point centre)
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    const float scale = scene ? scene->getCanvas()->getScaleX() : 1.0f;
    m_createCanvasScaleX = scale;
    geometryChanged();
    BrushGlobalProperty* global = globalProperty();
    const float k = (global ? global->widthRelativeToCreateScale : true) && scale != 0 ? scale : 1.0f;
    const float h = getAnchorWidth() / 2 / k;
    // The turn is cleared with the matrix: kept, the next placement added to it, and moveAnchorTo
    // read the bare square as turned (at 90 or 270 degrees it stayed one unit wide, off its centre).
    resetMat();
    moveAnchorTo(ANCHOR_TOP_LEFT, Point(centre.x - h, centre.y - h));
    moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(centre.x + h, centre.y + h));
}

void PointAnchor::placeAt(Point centre, float degrees)
{
    setCenterPoint(centre);
    rotate(degrees);
}

void PointAnchor::getTargetBounds(Point* first, Point* second)
{
    if (m_owner) m_owner->getBounds(first, second);
}

void PointAnchor::setSelected(bool selected)
{
    RectShape::setSelected(selected);
    if (!selected) return;
    BrushGlobalProperty* global = globalProperty();
    if (global && !global->widthRelativeToCreateScale) return;
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    if (!scene || m_createCanvasScaleX == scene->getCanvas()->getScaleX()) return;
    if (auto* owner = dynamic_cast<Shape2D*>(m_owner))
        placeAt(owner->getAnchorPoint(m_anchorType), owner->getRotate());
}

float PointAnchor::getLineWidth(bool)
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    if (!scene) return 0;
    return BrushConfigNew::getInstance()->getSizePx(scene->getCanvas()->getScaleX(), 0.00125f,
                                                    scene->getCanvas()->getViewWidth());
}

void PointAnchor::setAnchorColor(int colour)
{
    m_pathConfig.gradient.reset();
    m_pathConfig.gradient.addItem(effects::PercentValue(0, static_cast<unsigned int>(colour)));
}

void PointAnchor::onDraw()
{
    if (!m_needsRebuild) return;
    m_needsRebuild = false;
    BrushContext* local = m_context ? m_context->getLocalContext() : nullptr;
    if (!m_owner || !local || !local->isInSelection(m_owner)) return;
    effects::IBrushGraphicsBuilder* b = builder();
    if (!b) return;
    gfx::IWorld* world = b->getWorld();
    if (!m_pathConfig.texture && world) {
        const char* name =
            m_anchorType == ANCHOR_ROTATE ? "texture\\anchor_rotation.png" : "texture\\anchor_scale.png";
        world->loadTex(name, 0, 0, 0);
        m_pathConfig.texture = world->getTex(name);
    }
    if (!m_pathEffects) {
        m_pathConfig.width = getLineWidth();
        m_pathEffects = b->newPathEffects(m_pathConfig);
    }
    if (!m_pathEffects) return;
    m_pathEffects->clear();
    if (m_isChanging && !m_isCreating && !showsFrames()) return;
    float vx, vy;
    if (!toView(getCenterPoint(), vx, vy)) return;
    Draw2d::Matrix m;
    m.preRotate(m_degrees);
    m.preTranslate(vx, vy);
    const float c[4][2] = {{-16, -16}, {16, -16}, {16, 16}, {-16, 16}};
    float v[4][2];
    for (int i = 0; i < 4; ++i) m.mapPoint(c[i][0], c[i][1], v[i][0], v[i][1]);
    m_pathEffects->rect2(v[0][0], v[0][1], v[1][0], v[1][1], v[2][0], v[2][1], v[3][0], v[3][1]);
    m_pathEffects->close();
}

HidePointAnchor::HidePointAnchor(BrushContext* context, Shape* owner, int type, Point point,
                                 AnchorCallback callback)
    : PointAnchor(context, owner, type, point, callback)
{
    m_classType = 2;
}

HidePointAnchor::HidePointAnchor(const PointAnchor& source, Shape* owner, BrushContext* context)
    : PointAnchor(source, owner, context, true)
{
    m_classType = 2;
}

Anchor* HidePointAnchor::clone(BrushContext* context, Shape* newOwner)
{
    return new HidePointAnchor(*this, newOwner, context);
}

}  // namespace Brush2
