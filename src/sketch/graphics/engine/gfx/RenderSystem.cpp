#include "graphics/engine/gfx/RenderSystem.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "graphics/engine/asset/TextureManager.h"
#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/VideoEffect.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/gfx/ShareContext.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/rkit/rkit.h"

namespace gfx {

RenderFeature::RenderFeature(RenderSystem* system) : m_system(system), m_featureId(system->addRenderFeature(this)) {}

namespace {

class RenderSystemImpl : public RenderSystem {
public:
    RenderSystemImpl(asset::TextureManager* textures, bool capture)
        : m_share(new ShareContext()),
          m_layers(new LayerManager(m_share, capture)),
          m_pick(new PickColorSystem(m_layers)),
          m_textures(textures),
          m_mesh(new MeshRender("vs_mesh", "fs_mesh")),
          m_blur(new videoeffect::GaussianBlur(m_layers, m_share))
    {
        m_mesh->setLayerManager(m_layers);
        m_mesh->setVideoEffect(m_blur);
    }
    // The drawable kinds in the order their ids are handed out.
    void createFeatures(TextLayoutManager* text)
    {
        new TextFeature(this, text);
        new SpriteRenderFeature(this);
        new MeshRenderFeature(this);
        new ParticleRenderFeature(this);
        new PartSpriteFeature(this);
        new Shape2dRenderFeature(this);
    }
    ~RenderSystemImpl() override
    {
        m_layers->releaseLayer(m_ink);
        for (size_t i = m_features.size(); i-- > 0;) delete m_features[i];
        delete m_blur;
        delete m_mesh;
        delete m_share;
        delete m_pick;
        delete m_layers;
    }
    uint16_t getRealTexId(int id) override { return m_textures ? m_textures->getRealTexId(id) : 0xFFFF; }
    uint16_t getRealTexId(Tex2d* tex) override { return m_textures ? m_textures->getRealTexId(tex) : 0xFFFF; }
    LayerManager* getLayerManager() override { return m_layers; }
    PickColorSystem* getPickColorSystem() override { return m_pick; }
    ShareContext* getShareContext() override { return m_share; }
    MeshRender* getMeshRender() override { return m_mesh; }
    void drawMesh(const Mesh* mesh, const Transform* transform, const VideoEffectComp* effect) override
    {
        if (!mesh || mesh->vertexCount == 0) return;
        videoeffect::BlurFboRes* res = effect && m_world ? m_world->getBlurRes() : nullptr;
        if (effect && res)
            m_mesh->drawBlur(mesh, transform, effect, res);
        else
            m_mesh->drawNormal(mesh, transform);
    }
    videoeffect::GaussianBlur* getBlur() override { return m_blur; }
    void setSettledInk(bool on) override
    {
        m_inkOn = on;
        m_inkCount = 0;
    }
    int settledRedraws() const override { return m_inkRedraws; }
    int settledAppends() const override { return m_inkAppends; }
    int settledCount() const override { return m_inkCount; }
    BatchContext2* newBatchContext(Drawer* drawer) override
    {
        return new BatchContext2(drawer, m_mesh->getDecl(), m_share, m_textures);
    }
    RenderFeature* getFeature(int id) override
    {
        return id >= 0 && static_cast<size_t>(id) < m_features.size() ? m_features[static_cast<size_t>(id)] : nullptr;
    }
    int addRenderFeature(RenderFeature* feature) override
    {
        m_features.push_back(feature);
        return static_cast<int>(m_features.size()) - 1;
    }
    void beginFrame(World* world) override
    {
        m_world = world;
        m_mesh->beginFrame(world);
        for (RenderFeature* f : m_features) f->beginFrame(world);
    }
    void update(float) override
    {
        for (RenderFeature* f : m_features) f->extract(&m_view);
        std::vector<SortObject>& list = m_view.objects();
        std::stable_sort(list.begin(), list.end(),
                         [](const SortObject& a, const SortObject& b) { return a.key < b.key; });
        const int n = static_cast<int>(list.size());
        for (int begin = drawSettledInk(list); begin < n;) {
            const uint32_t feature = list[begin].feature();
            int end = begin + 1;
            while (end < n && list[end].feature() == feature) ++end;
            if (feature < m_features.size()) m_features[feature]->draw(list, begin, end);
            begin = end;
        }
        list.clear();
        m_pick->update();
    }
    void endFrame(int frameNumber) override
    {
        m_share->recyclePool();
        for (RenderFeature* f : m_features) f->endFrame();
        m_mesh->endFrame();
        m_pick->endFrame(static_cast<uint32_t>(frameNumber));
    }

private:
    // The frame's leading run of settled objects comes from the settled picture: drawn anew when
    // what it shows changed (or the view, the layer), drawn on when objects were only added on
    // top, then laid onto the cleared front layer. Returns where the objects drawn live begin.
    int drawSettledInk(const std::vector<SortObject>& list)
    {
        Layer* front = m_inkOn && m_world ? m_world->getFrontLayer() : nullptr;
        if (!front || front->getType() != Layer::OFFSCREEN) {
            m_inkCount = 0;
            return 0;
        }
        const geom::SizeI size = front->getFrameSize();
        if (!m_ink || m_ink->getFrameSize().width != size.width || m_ink->getFrameSize().height != size.height) {
            m_layers->releaseLayer(m_ink);
            m_ink = m_layers->newLayer(Layer::OFFSCREEN, nullptr, static_cast<uint16_t>(size.width),
                                       static_cast<uint16_t>(size.height), "SettledInkLayer");
            m_inkCount = 0;
        }
        // What every object is seen through: the layer, its projection and the camera.
        struct {
            const void* layer;
            float projection[16];
            float camera[16];
        } view{front, {}, {}};
        std::memcpy(view.projection, front->projection(), sizeof(view.projection));
        if (MainCamera* camera = m_world->getCamera()) {
            const glm::mat4 model = camera->getModelMat();
            std::memcpy(view.camera, glm::value_ptr(model), sizeof(view.camera));
        }
        uint32_t crc = crc32(0, &view, sizeof(view));
        uint32_t crcBefore = m_inkCount == 0 ? crc : ~m_inkCrc;
        const int n = static_cast<int>(list.size());
        int count = 0;
        while (count < n) {
            RenderFeature* f = getFeature(static_cast<int>(list[static_cast<size_t>(count)].feature()));
            if (!f || !f->settled(list[static_cast<size_t>(count)], crc)) break;
            if (++count == m_inkCount) crcBefore = crc;
        }
        if (count == 0) {
            m_inkCount = 0;
            return 0;
        }
        const bool same = m_inkCount > 0 && m_inkCount <= count && crcBefore == m_inkCrc;
        if (!same || count > m_inkCount) {
            const int from = same ? m_inkCount : 0;
            if (same)
                ++m_inkAppends;
            else {
                ++m_inkRedraws;
                m_layers->cleanLayer(m_ink, 0, 1.0f, 0);
            }
            m_ink->setViewProject(nullptr, front->projection());
            m_mesh->setFrontTarget(m_ink);
            for (int begin = from; begin < count;) {
                const uint32_t feature = list[static_cast<size_t>(begin)].feature();
                int end = begin + 1;
                while (end < count && list[static_cast<size_t>(end)].feature() == feature) ++end;
                m_features[feature]->drawSettled(list, begin, end, same);
                begin = end;
            }
            m_mesh->setFrontTarget(nullptr);
        }
        m_inkCount = count;
        m_inkCrc = crc;
        m_layers->copyLayer(m_ink, front);
        return count;
    }

    ShareContext* m_share;
    LayerManager* m_layers;
    PickColorSystem* m_pick;
    asset::TextureManager* m_textures;
    MeshRender* m_mesh;
    videoeffect::GaussianBlur* m_blur;
    std::vector<RenderFeature*> m_features;
    View m_view;
    World* m_world = nullptr;
    Layer* m_ink = nullptr;
    bool m_inkOn = true;
    int m_inkCount = 0;
    uint32_t m_inkCrc = 0;
    int m_inkRedraws = 0, m_inkAppends = 0;
};

}  // namespace

RenderSystem* RenderSystem::newRenderSystem(asset::TextureManager* textures, bool capture, TextLayoutManager* text)
{
    auto* system = new RenderSystemImpl(textures, capture);
    system->createFeatures(text);
    return system;
}

}  // namespace gfx
