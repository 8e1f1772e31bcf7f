#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "graphics/world/Tex2d.h"

namespace gfx {

class World;

// One particle system on an entity: its simulator (owned by the effect that made it) and its
// texture. Emission control and warm-up reach the simulator when it offers them.
class ParticleComp : public DrawComp, public particle::Controller, public particle::WarmupController {
public:
    ParticleComp() { ParticleComp::reset(); }
    // The texture and colour stay.
    void reset() override;

    void setSimulator(particle::Simulator* simulator) { m_simulator = simulator; }
    particle::Simulator* getSimulator() const { return m_simulator; }
    // The texture id follows a texture that is set.
    void setTex2d(Tex2d* tex);
    Tex2d* getTex2d() const { return m_tex2d; }
    void setColor(uint32_t color) { m_color = color; }
    uint32_t getColor() const { return m_color; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // Initialises the simulator if it is not yet, then runs its warm-up time.
    void initialize();
    // Steps of 1/30 s until the time is used up; they count toward the system's duration.
    static void warmup(particle::Simulator* simulator, float seconds);
    bool isInited() const { return m_simulator && m_simulator->isInited(); }
    // Without a simulator there is nothing to step.
    bool busy() const { return m_simulator && m_simulator->busy(); }

    void stop() override;
    void start() override;
    void prewarm(float seconds) override;
    float warmTime() override;

private:
    Tex2d* m_tex2d = nullptr;
    uint32_t m_color = 0xFFFFFFFFu;
    particle::Simulator* m_simulator = nullptr;
    std::string m_name;
};

// Deletes the simulators of the components still present when it goes.
class ParticleTable : public Table<ParticleComp> {
public:
    explicit ParticleTable(uint16_t capacity) : Table<ParticleComp>(capacity) {}
    ~ParticleTable() override;
};
ParticleTable* newParticleSystemTable(int capacity);

// Steps every particle system once per frame and reports the finished ones.
class ParticleSimulateSystem {
public:
    static ParticleSimulateSystem* newSimulationSystem() { return new ParticleSimulateSystem(); }
    void initialize() {}
    // A finished system's last bound joins the world's dirty area and its completion callback
    // runs, every frame until its owner removes it; the callbacks run after every system was
    // stepped, so they may delete components.
    void update(World* world, DB* db, float dt);

private:
    ParticleTable* m_table = nullptr;
    std::vector<uint32_t> m_completed;
};

class ParticleDrawer : public Drawer {
public:
    explicit ParticleDrawer(uint32_t maxQuads) : m_maxQuads(maxQuads) {}
    // Four per live particle, at most as many quads as the shared index buffer turns into
    // triangles: indices past its end would be read otherwise.
    uint32_t vertexCount() override;
    uint32_t fill(TempBuffer* buffer, uint32_t first) override;

private:
    uint32_t m_maxQuads;
};

class ParticleRenderFeature : public RenderFeature {
public:
    explicit ParticleRenderFeature(RenderSystem* system);
    ~ParticleRenderFeature() override;
    void extract(View* view) override;
    void beginFrame(World* world) override;
    void draw(const std::vector<SortObject>& objects, int begin, int end) override;
    void endFrame() override;
    const char* getName() override { return "ParticleRenderFeature"; }
    // The number of batch groups the last draw drew.
    int lastDrawn() const { return m_lastDrawn; }

private:
    struct Context {
        BatchContext2* batch = nullptr;
        ParticleTable* particles = nullptr;
        TransformTable* transforms = nullptr;
        VideoEffectTable* effects = nullptr;
    };
    Context* m_context;
    int m_lastDrawn = 0;
};

}  // namespace gfx
