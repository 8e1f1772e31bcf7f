/*
 * Runs a frame from drawable components to pixels. Between beginFrame and endFrame, update lets
 * the features extract sort objects into the view, puts them in draw order, lets the settled ink
 * take the leading ones and passes the rest back to their features in runs. Read-backs are issued
 * after those draws and answered at the end of a frame. DrawOrder keeps its lists between frames
 * so that a small change is merged in rather than sorted again.
 */
#include "graphics/engine/gfx/RenderSystem.h"

#include <algorithm>
#include <cstring>

#include "graphics/engine/asset/TextureManager.h"
#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/SettledInk.h"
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

// The id is the feature's index in the system's list, which is how update finds it again from a
// sort object. The derived part is not built yet at this point, so registering may only store the
// pointer.
RenderFeature::RenderFeature(RenderSystem* system) : m_system(system), m_featureId(system->addRenderFeature(this)) {}

// Stops at the first object that does not qualify, so the count returned equals the entries
// appended and the run has no gaps. The vertices field stays 0 here.
int RenderFeature::settledRun(const std::vector<SortObject>& objects, int begin, int end, std::vector<SettledLook>& out)
{
    int i = begin;
    for (SettledLook l; i < end; ++i) {
        const SortObject& so = objects[static_cast<size_t>(i)];
        if (so.feature() != static_cast<uint32_t>(m_featureId) || !settled(so, l.look, l.entity)) break;
        out.push_back(l);
    }
    return i - begin;
}

namespace {

// Ids break ties between equal keys, which makes a plain sort give the same order as a stable one
// when ids rise.
bool drawsBefore(const SortObject& a, const SortObject& b)
{
    return a.key < b.key || (a.key == b.key && a.id < b.id);
}

}  // namespace

// Mends m_sorted to match the new list. On false m_sorted is untouched and the caller sorts anew.
bool DrawOrder::update(const std::vector<SortObject>& list)
{
    // Both lists rise by id: one walk finds what went, came or moved to another key.
    const size_t limit = list.size() / 4 + 16;
    m_gone.clear();
    m_came.clear();
    size_t i = 0, j = 0;
    while (i < m_extracted.size() || j < list.size()) {
        // A moved object counts twice, as gone and as come. With 1000 objects the limit is 1000 /
        // 4 + 16 = 266, so 133 moves still pass.
        if (m_gone.size() + m_came.size() > limit) return false;
        if (i < m_extracted.size() && j < list.size() && m_extracted[i].id == list[j].id) {
            if (m_extracted[i].key != list[j].key) {
                m_gone.push_back(m_extracted[i]);
                m_came.push_back(list[j]);
            }
            ++i, ++j;
        } else if (j == list.size() || (i < m_extracted.size() && m_extracted[i].id < list[j].id)) {
            // An id the new list has skipped has left the frame; in the other branch the id is
            // new.
            m_gone.push_back(m_extracted[i++]);
        } else {
            m_came.push_back(list[j++]);
        }
    }
    std::sort(m_gone.begin(), m_gone.end(), drawsBefore);
    std::sort(m_came.begin(), m_came.end(), drawsBefore);
    // With keys 5, 7, 9 for ids 1, 2, 3, moving id 1 to key 8 drops it at the front and puts it
    // back before id 3, giving 2, 1, 3. Since m_gone is in the same order as m_sorted, one cursor
    // is enough.
    size_t g = 0, c = 0;
    m_merged.clear();
    m_merged.reserve(list.size());
    for (const SortObject& so : m_sorted) {
        if (g < m_gone.size() && m_gone[g].id == so.id && m_gone[g].key == so.key) {
            ++g;
            continue;
        }
        while (c < m_came.size() && drawsBefore(m_came[c], so)) m_merged.push_back(m_came[c++]);
        m_merged.push_back(so);
    }
    m_merged.insert(m_merged.end(), m_came.begin() + static_cast<std::ptrdiff_t>(c), m_came.end());
    if (g != m_gone.size() || m_merged.size() != list.size()) return false;  // not what was kept
    m_sorted.swap(m_merged);
    return true;
}

const std::vector<SortObject>& DrawOrder::sort(std::vector<SortObject>& list)
{
    // Extracted in rising ids (the features in turn, each in table order), the order by key and
    // then id is the stable one, and a kept order can be mended; otherwise it is sorted anew.
    bool rising = true;
    for (size_t k = 1; rising && k < list.size(); ++k) rising = list[k - 1].id < list[k].id;
    if (!rising) {
        // m_extracted is not refreshed on this path, so the next frame must not be compared with
        // it.
        m_kept = false;
        m_sorted = list;
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const SortObject& a, const SortObject& b) { return a.key < b.key; });
        ++m_sorts;
        return m_sorted;
    }
    // Comparing bytes works because a SortObject is two 64-bit numbers with no padding between
    // them.
    const bool same = m_kept && list.size() == m_extracted.size() &&
                      (list.empty() || std::memcmp(list.data(), m_extracted.data(), list.size() * sizeof(SortObject)) == 0);
    if (!same && !(m_kept && update(list))) {
        m_sorted = list;
        std::sort(m_sorted.begin(), m_sorted.end(), drawsBefore);
        ++m_sorts;
    }
    // The caller gets the older list back in exchange, so the storage is reused, and must clear it
    // before extracting again.
    m_extracted.swap(list);
    m_kept = true;
    return m_sorted;
}

namespace {

// The warm-up's target, in pixels a side: its size builds nothing of its own.
constexpr uint16_t kWarmTarget = 3;

// Owns the share context, layers, read-backs, mesh renderer, blur and features; the texture
// manager and the world are only borrowed.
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
        // No pointer is kept here because the base constructor adds each feature to m_features,
        // from which the destructor deletes it. At equal keys a lower id draws first, so changing
        // this order changes what lies on top.
        new TextFeature(this, text);
        new SpriteRenderFeature(this);
        new MeshRenderFeature(this);
        new ParticleRenderFeature(this);
        new PartSpriteFeature(this);
        new Shape2dRenderFeature(this);
    }
    ~RenderSystemImpl() override
    {
        // The ink is a member and outlives this body, but it works with the layers and mesh
        // renderer deleted below, so it lets go first.
        m_ink.release();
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
    void drawMesh(const Mesh* mesh, const Transform* transform, const VideoEffectComp* effect) override
    {
        if (!mesh || mesh->vertexCount == 0) return;
        // An effect needs the blur targets of the world given to beginFrame; without them the mesh
        // is drawn plainly.
        videoeffect::BlurFboRes* res = effect && m_world ? m_world->getBlurRes() : nullptr;
        if (effect && res)
            m_mesh->drawBlur(mesh, transform, effect, res);
        else
            m_mesh->drawNormal(mesh, transform);
    }
    videoeffect::GaussianBlur* getBlur() override { return m_blur; }
    void setSettledInk(bool on) override { m_ink.setOn(on); }
    void setSolidMeshes(bool on) override { m_mesh->setSolid(on); }
    int solidDraws() const override { return m_mesh->solidDraws(); }
    int settledRedraws() const override { return m_ink.redraws(); }
    int settledAppends() const override { return m_ink.appends(); }
    int settledPartials() const override { return m_ink.partials(); }
    int settledCount() const override { return m_ink.count(); }
    int settledInterims() const override { return m_ink.interims(); }
    int settledSlices() const override { return m_ink.slices(); }
    bool settledBusy() const override { return m_ink.busy(); }
    void setSettledSliceVertices(uint32_t vertices) override { m_ink.setSliceVertices(vertices); }
    Layer* settledPicture() override { return m_ink.picture(); }
    geom::PointI settledPictureAt() const override { return m_ink.shownAt(); }
    void setSettledMargin(int texels) override { m_ink.setMargin(texels); }
    bool copySettled(bool clean) override
    {
        // Asked before the copy draws on the front layer, so it tells how the layer stood until
        // then.
        const bool cleaned = clean && m_ink.picture() && m_ink.firstOnFront();
        m_ink.copyToFront(clean);
        return cleaned;
    }
    int warmUp(int width, int height) override
    {
        if (m_warmed) return 0;
        // Set before any work, so a later call returns 0 even if this one made no draws.
        m_warmed = true;
        std::vector<rkit::WarmDraw> draws = m_layers->warmDraws(width, height);
        // A pen stroke: untextured (the solid program), premultiplied, onto the front layer or
        // into the picture.
        draws.push_back(m_mesh->warmDraw(BLEND_PREMULTIPLIED, m_share->sharedIndexBuffer().handle));
        m_warmedDraws = static_cast<int>(
            rkit::warmUp(draws.data(), static_cast<uint32_t>(draws.size()), kWarmTarget, kWarmTarget));
        return m_warmedDraws;
    }
    int warmedDraws() const override { return m_warmedDraws; }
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
        m_ink.beginFrame();
        m_mesh->beginFrame(world);
        for (RenderFeature* f : m_features) f->beginFrame(world);
    }
    void update(float) override
    {
        for (RenderFeature* f : m_features) f->extract(&m_view);
        const std::vector<SortObject>& list = m_order.sort(m_view.objects());
        const int n = static_cast<int>(list.size());
        // A read-back waiting for this frame gets the exact picture.
        for (int begin = m_ink.draw(m_world, list, m_pick->pending() != 0); begin < n;) {
            // The loop begins at the first object the settled ink did not take. Features 1, 1, 5,
            // 1 give three calls, [0, 2), [2, 3) and [3, 4): runs are never joined across another
            // feature, which would break the draw order.
            const uint32_t feature = list[begin].feature();
            int end = begin + 1;
            while (end < n && list[end].feature() == feature) ++end;
            if (feature < m_features.size()) m_features[feature]->draw(list, begin, end);
            begin = end;
        }
        // After the swap in sort this may hold an older frame's objects, which would otherwise be
        // drawn again.
        m_view.objects().clear();
        // Screenshots asked for after this frame are held while slices remain. The update that
        // follows comes after the draws, so its read-backs see this frame's pixels.
        m_pick->holdShots(m_ink.busy());
        m_pick->update();
    }
    void endFrame(int frameNumber) override
    {
        m_share->recyclePool();
        for (RenderFeature* f : m_features) f->endFrame();
        m_mesh->endFrame();
        // Pixel callbacks run last, once the features and the mesh renderer have ended the frame.
        m_pick->endFrame(static_cast<uint32_t>(frameNumber));
    }

private:
    ShareContext* m_share;
    LayerManager* m_layers;
    PickColorSystem* m_pick;
    asset::TextureManager* m_textures;
    MeshRender* m_mesh;
    videoeffect::GaussianBlur* m_blur;
    std::vector<RenderFeature*> m_features;
    View m_view;
    DrawOrder m_order;
    World* m_world = nullptr;
    bool m_warmed = false;
    int m_warmedDraws = 0;
    // Declared after m_layers and m_mesh because its initializer reads both, and members are
    // initialized in declaration order.
    SettledInk m_ink{m_layers, m_mesh, [this](uint32_t id) { return getFeature(static_cast<int>(id)); }};
};

}  // namespace

RenderSystem* RenderSystem::newRenderSystem(asset::TextureManager* textures, bool capture, TextLayoutManager* text)
{
    // Features call back into the system from their constructors, so they are made once it is
    // complete. The caller owns the result.
    auto* system = new RenderSystemImpl(textures, capture);
    system->createFeatures(text);
    return system;
}

}  // namespace gfx
