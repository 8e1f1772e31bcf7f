/*
 * Steps the particle simulators once per frame and turns their live particles into batched quads.
 * ParticleSimulateSystem::update initialises and warms up a new simulator, advances it, copies its
 * bound to the component and reports the finished ones in a second pass. ParticleRenderFeature
 * fetches the tables in beginFrame, and extract and draw work from those pointers, so beginFrame
 * has to come first. ParticleDrawer gives the batch its vertices by asking the simulator for
 * quads.
 */
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

#include <algorithm>

#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/ShareContext.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

namespace gfx {

namespace {
// 1/30 s as a float.
constexpr float kWarmupStep = 0.0333333351f;
}  // namespace

void ParticleComp::reset()
{
    DrawComp::reset();
    // Only the link is dropped: the simulator is not deleted here, and once unlinked
    // ~ParticleTable no longer reaches it.
    m_simulator = nullptr;
    m_name.clear();
}

void ParticleComp::setTex2d(Tex2d* tex)
{
    m_tex2d = tex;
    // A negative id would wrap to a huge unsigned number, so it becomes kNoTexture. A null texture
    // leaves the earlier id in place.
    if (tex) setTexId(tex->id < 0 ? kNoTexture : static_cast<uint32_t>(tex->id));
}

void ParticleComp::initialize()
{
    if (!m_simulator) return;
    if (!m_simulator->isInited()) m_simulator->initialize();
    // Simulator and WarmupController are unrelated types, so a dynamic_cast looks for the second
    // on the concrete object and gives null when it is not offered.
    auto* warm = dynamic_cast<particle::WarmupController*>(m_simulator);
    // The warm-up runs again on a repeated call, which is why update calls this only while
    // isInited() is false.
    if (warm && warm->warmTime() > 0) warmup(m_simulator, warm->warmTime());
}

void ParticleComp::warmup(particle::Simulator* simulator, float seconds)
{
    if (!simulator) return;
    // The time is rounded up to whole steps: 0.05 s leaves about 0.017 after the first step and so
    // runs a second, 0.067 s in all.
    for (float left = seconds; left > 0; left -= kWarmupStep) simulator->simulate(kWarmupStep);
}

void ParticleComp::stop()
{
    if (auto* c = dynamic_cast<particle::Controller*>(m_simulator)) c->stop();
}

void ParticleComp::start()
{
    if (auto* c = dynamic_cast<particle::Controller*>(m_simulator)) c->start();
}

void ParticleComp::prewarm(float seconds)
{
    if (auto* w = dynamic_cast<particle::WarmupController*>(m_simulator)) w->prewarm(seconds);
}

float ParticleComp::warmTime()
{
    auto* w = dynamic_cast<particle::WarmupController*>(m_simulator);
    return w ? w->warmTime() : 0.0f;
}

ParticleTable::~ParticleTable()
{
    foreach([](uint32_t, ParticleComp* c) { delete c->getSimulator(); });
}

ParticleTable* newParticleSystemTable(int capacity)
{
    return new ParticleTable(static_cast<uint16_t>(capacity));
}

void ParticleSimulateSystem::update(World* world, DB* db, float dt)
{
    m_table = db ? db->getParticleSystemTable() : nullptr;
    if (!m_table) return;
    m_completed.clear();
    for (uint32_t i = 0; i < m_table->count(); ++i) {
        ParticleComp* c = m_table->at(i);
        particle::Simulator* sim = c ? c->getSimulator() : nullptr;
        // Effects set the simulator right after the component; until then there is nothing to step.
        if (!sim) continue;
        if (!c->isInited()) c->initialize();
        sim->simulate(dt);
        c->setBound(sim->getBound());
        if (sim->isComplete()) m_completed.push_back(c->getEntity());
    }
    // A callback may delete any component, its own included: each is found again by entity.
    for (uint32_t entity : m_completed) {
        ParticleComp* c = m_table->comp(entity);
        if (!c || !c->getSimulator()) continue;
        const geom::Rect& b = c->getBound();
        // Marked before notifyCompleted, whose callback may delete the component.
        if (world)
            world->unionDirty(static_cast<unsigned>(b.left), static_cast<unsigned>(b.top),
                              static_cast<unsigned>(b.right - b.left), static_cast<unsigned>(b.bottom - b.top));
        c->getSimulator()->notifyCompleted();
    }
}

uint32_t ParticleDrawer::vertexCount()
{
    auto* comp = static_cast<ParticleComp*>(m_comp);
    particle::Simulator* sim = comp ? comp->getSimulator() : nullptr;
    if (!sim) return 0;
    return 4 * std::min(sim->size(), m_maxQuads);
}

uint32_t ParticleDrawer::fill(TempBuffer* buffer, uint32_t first)
{
    const uint32_t count = vertexCount();
    // Both first and count are in vertices, like the capacity they are compared with. A system
    // that does not fit whole writes nothing.
    if (count == 0 || !buffer || !buffer->data() || first + count > buffer->capacity()) return 0;
    auto* comp = static_cast<ParticleComp*>(m_comp);
    auto* out = reinterpret_cast<PosTexColorVertex*>(buffer->data()) + first;
    const int written = comp->getSimulator()->visualize(out, comp->getTex2d(), count / 4);
    // visualize counts quads but the result is in vertices: 10 quads return 40.
    return written > 0 ? static_cast<uint32_t>(written) * 4 : 0;
}

ParticleRenderFeature::ParticleRenderFeature(RenderSystem* system) : RenderFeature(system), m_context(new Context())
{
    // Six indices make one quad of two triangles, so 6000 shared indices cap a system at 1000
    // quads.
    const uint32_t quads = system->getShareContext()->sharedIndexBuffer().count / 6;
    m_context->batch = system->newBatchContext(new ParticleDrawer(quads));
}

ParticleRenderFeature::~ParticleRenderFeature()
{
    delete m_context->batch;
    delete m_context;
}

void ParticleRenderFeature::beginFrame(World* world)
{
    // Without a world or DB the pointers become null, so extract and draw return early instead of
    // using the last frame's tables.
    DB* db = world ? world->getDB() : nullptr;
    m_context->particles = db ? db->getParticleSystemTable() : nullptr;
    m_context->transforms = db ? db->getTransformTable() : nullptr;
    m_context->effects = db ? db->getVideoEffectTable() : nullptr;
}

void ParticleRenderFeature::extract(View* view)
{
    if (!m_context->particles) return;
    const uint64_t base = SortObject::base(getFeatureId());
    m_context->particles->foreach([&](uint32_t i, ParticleComp* c) {
        if (c->getVisible()) view->add(c->sortKey(), base + i);
    });
}

void ParticleRenderFeature::draw(const std::vector<SortObject>& objects, int begin, int end)
{
    // Cleared first so that lastDrawn() gives 0 when there is no table.
    m_lastDrawn = 0;
    if (!m_context->particles) return;
    batch_helper2<ParticleTable, ParticleComp>(m_context->particles, m_context->transforms, m_context->effects,
                                               m_context->batch, objects, begin, end);
    RenderSystem* rs = getRenderSystem();
    m_lastDrawn = m_context->batch->draw(
        [rs](BatchGroup& g) { rs->drawMesh(&g.mesh, g.condition.transform, g.condition.videoEffect); });
}

void ParticleRenderFeature::endFrame()
{
    m_context->batch->swap();
}

}  // namespace gfx
