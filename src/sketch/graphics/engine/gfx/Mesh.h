#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "graphics/IGraphicsShape2d.h"
#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/rkit/rkit.h"
#include "graphics/world/Tex2d.h"

namespace gfx {

class Transform;
class TransformTable;
class Layer;
class LayerManager;
class World;
namespace videoeffect {
class GaussianBlur;
class BlurFboRes;
}  // namespace videoeffect

static_assert(sizeof(PosTexColorVertex) == 20, "batch buffers hold 20-byte vertices");

// One draw record.
struct Mesh {
    uint16_t vertexBuffer = 0xFFFF;
    uint16_t indexBuffer = 0xFFFF;
    uint16_t texture = 0xFFFF;
    int type = 0;
    LayerType layer = LAYER_MAIN;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    uint16_t depth = 0;
    Blend blend = BLEND_ALPHA;
    geom::Rect bound;
    // Every vertex untextured: fs_mesh would give each fragment its colour alone, which the solid
    // program gives with one interpolated value fewer.
    bool untextured = false;
    // Handles invalid and the bound ready for union.
    void reset();
};

// Kit state bits of a blend mode: 13 and 14 as 6, anything else unknown as 2.
uint64_t getBlendMode(int blend);

// A blur on an entity's drawing; two effects are equal with equal strength and taps.
class VideoEffectComp : public Comp {
public:
    void reset() override
    {
        strength = 2.0f;
        taps = 4;
    }
    bool operator==(const VideoEffectComp& o) const { return strength == o.strength && taps == o.taps; }
    bool operator!=(const VideoEffectComp& o) const { return !(*this == o); }
    float strength = 2.0f;
    int taps = 4;
};
using VideoEffectTable = Table<VideoEffectComp>;
VideoEffectTable* newVideoEffectTable(uint16_t capacity);

// A drawable bringing its own kit buffers.
class MeshComp : public DrawComp {
public:
    MeshComp() { MeshComp::reset(); }
    void reset() override;
    uint16_t vertexBuffer = 0xFFFF;
    uint16_t indexBuffer = 0xFFFF;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    Tex2d* getTex2d() const { return m_tex2d; }
    void setTex2d(Tex2d* tex) { m_tex2d = tex; }

private:
    Tex2d* m_tex2d = nullptr;
};
using MeshTable = Table<MeshComp>;
MeshTable* newMeshTable(uint16_t capacity);

// Renders one draw record into its layer through the kit.
class Render {
public:
    virtual ~Render() = default;
    virtual void setVideoEffect(videoeffect::GaussianBlur* blur) = 0;
    virtual void setLayerManager(LayerManager* layers) = 0;
    virtual void beginFrame(World* world) = 0;
    virtual void endFrame() = 0;
};

class MeshRender : public Render {
public:
    MeshRender(const char* vertexProgram, const char* fragmentProgram);
    ~MeshRender() override;
    MeshRender(const MeshRender&) = delete;
    MeshRender& operator=(const MeshRender&) = delete;
    void setVideoEffect(videoeffect::GaussianBlur* blur) override { m_blur = blur; }
    void setLayerManager(LayerManager* layers) override { m_layers = layers; }
    void beginFrame(World* world) override { m_world = world; }
    void endFrame() override {}
    const rkit::VertexLayout& getDecl() const { return m_layout; }
    void drawNormal(const Mesh* mesh, const Transform* transform);
    // While set, front-layer meshes go into this layer instead (the settled ink's picture).
    void setFrontTarget(Layer* layer) { m_frontTarget = layer; }
    // Into the blur's scene layer without blending, blurred, then composited onto the mesh's layer.
    void drawBlur(const Mesh* mesh, const Transform* transform, const VideoEffectComp* effect,
                  videoeffect::BlurFboRes* res);
    // The camera's scissor when it has one, else the bound's corners through the matrix,
    // truncated and clamped at 0.
    static geom::Rect getScissor(const Mesh& mesh, const glm::mat4& matrix, const geom::Rect& cameraScissor);
    static rkit::VertexLayout makeLayout();
    // A warm-up draw (rkit::warmUp) of an untextured mesh in the blend mode, with the program a
    // batch of them is drawn with.
    rkit::WarmDraw warmDraw(Blend blend, rkit::IndexBufferHandle indices) const;
    // The program a mesh is drawn with (`withType`: its mode set, not the blur's scene pass).
    rkit::ProgramHandle programFor(const Mesh& mesh, bool withType) const;
    // Off, every mesh is drawn with the mesh program (test hooks, for the pixel comparisons).
    void setSolid(bool on) { m_solidOn = on; }
    int solidDraws() const { return m_solidDraws; }

private:
    glm::mat4 modelOf(const Transform* transform);
    // Sets up and submits one draw into target; the scissor it used, empty when none.
    geom::Rect submit(const Mesh* mesh, const Transform* transform, Layer* target, uint64_t state,
                      uint32_t samplerFlags, bool withType);
    videoeffect::GaussianBlur* m_blur = nullptr;
    LayerManager* m_layers = nullptr;
    rkit::ProgramHandle m_program;
    // For meshes whose every vertex is untextured; the mesh program where it could not be had.
    rkit::ProgramHandle m_solid;
    bool m_solidOn = true;
    int m_solidDraws = 0;
    rkit::UniformHandle m_texColor, m_type;
    rkit::VertexLayout m_layout;
    World* m_world = nullptr;
    Layer* m_frontTarget = nullptr;
};

// Mesh components, one draw each.
class MeshRenderFeature : public RenderFeature {
public:
    explicit MeshRenderFeature(RenderSystem* system) : RenderFeature(system) {}
    void extract(View* view) override;
    void beginFrame(World* world) override;
    void draw(const std::vector<SortObject>& objects, int begin, int end) override;
    const char* getName() override { return "MeshRenderFeature"; }

private:
    MeshTable* m_meshes = nullptr;
    TransformTable* m_transforms = nullptr;
    VideoEffectTable* m_effects = nullptr;
};

}  // namespace gfx
