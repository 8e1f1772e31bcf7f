#include "graphics/effects/brush/SmileBrush.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/world/Tex2d.h"
#include "icore/BrushLog.h"

namespace effects {

const char* const SMILE_PATH = "texture\\smile.png";

static_assert(SmileImplPartSprite::kMaxStampsPerStroke == gfx::PartSpriteComp::kMaxParts);

SmileImplPartSprite::SmileImplPartSprite(gfx::World* w, int z)
    : world(w),
      entities(w->getDB()->getEntityManager()),
      transforms(w->getDB()->getTransformTable()),
      partSprites(w->getDB()->getPartSpriteTable()),
      zOrder(z)
{
    texture = world->loadTex(std::string(SMILE_PATH), 0, 0, 0);
    // Without the picture there is nothing to stamp: the stroke is counted but not drawn.
    static bool logged = false;  // every stroke would say it again
    if (!texture && !std::exchange(logged, true))
        Brush2::BrushLog::w("SmileBrush", "no texture %s: smiles are left out", SMILE_PATH);
    entity = entities->newEntity();
    if (gfx::PartSpriteComp* comp = partSprites->newComp(entity)) {
        comp->setZOrder(static_cast<uint16_t>(zOrder));
        comp->setVisible(false);
        if (texture) {
            comp->setSprite(texture);
            comp->setBatchId(static_cast<uint16_t>(texture->id));
        }
        comp->setGravity({0.5f, 0.5f});
        comp->setStable(gfx::STABLE_NONE);
        comp->setColor(0xffffffffu);
        comp->setLayer(gfx::LAYER_FRONT);
    }
    if (gfx::Transform* t = transforms->newComp(entity)) {
        t->setPosition({0, 0});
        t->setRotation(0, {0, 0});
        t->setScale({1, 1}, {0, 0});
    }
}

SmileImplPartSprite::~SmileImplPartSprite()
{
    transforms->deleteComp(entity);
    partSprites->deleteComp(entity);
    entities->destroy(entity);
    if (texture) world->unload(std::string(SMILE_PATH));
}

void SmileImplPartSprite::setVisible(bool visible)
{
    if (gfx::PartSpriteComp* comp = partSprites->comp(entity)) comp->setVisible(visible);
}

void SmileImplPartSprite::moveTo(float x, float y)
{
    // A spacing below 1 would never reach the next point (sizes from a peer may be anything).
    stampStep = static_cast<int>(std::clamp<long long>(static_cast<long long>(stampGap) + stampSize, 1, INT_MAX));
    stampCount = 0;
    lastX = x;
    lastY = y;
    addSmile(x, y);
}

void SmileImplPartSprite::lineTo(float x, float y)
{
    const auto step = static_cast<float>(stampStep);
    int stamps = 0;
    for (float d = hypotf(x - lastX, y - lastY); d > step; d = hypotf(x - lastX, y - lastY)) {
        // A peer's move may span any distance, or lie where one step no longer moves a float:
        // past this many stamps the rest of the move is left out; past a stroke's, every move.
        if (stamps++ == kMaxStampsPerMove || stampCount >= kMaxStampsPerStroke) {
            lastX = x;
            lastY = y;
            break;
        }
        lastX += (x - lastX) * step / d;
        lastY += (y - lastY) * step / d;
        addSmile(lastX, lastY);
    }
}

void SmileImplPartSprite::close()
{
    if (gfx::PartSpriteComp* comp = partSprites->comp(entity)) comp->setStable(gfx::STABLE_DONE);
}

void SmileImplPartSprite::addSmile(float x, float y)
{
    const int k = stampCount % 3;
    gfx::PartSpriteComp* comp = partSprites->comp(entity);
    if (comp && texture) {
        const auto size = static_cast<float>(stampSize);
        comp->addPartSprite({x, y, size, size, k / 3.0f, 1, (k + 1) / 3.0f, 0});
        // In double and saturated: a peer's far point does not fit in an int, and in float its
        // box would round away to nothing.
        const double cx = x, cy = y, s = size;
        const geom::Rect box = gfx::saturatedBox(cx - s, cy - s, cx + s, cy + s);
        gfx::unionOf(dirtyBound, box.left, box.top, box.right, box.bottom);
        comp->setBound(dirtyBound);
    }
    ++stampCount;
}

}  // namespace effects
