#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "graphics/engine/gfx/PickColor.h"
#include "graphics/world/Geometry.h"
#include "graphics/world/Tex2d.h"

namespace asset {
class TextureManager;
}

namespace gfx {

class World;
class Layer;
class LayerManager;
class ShareContext;
class RenderSystem;
class MeshRender;
class BatchContext2;
class Drawer;
class Transform;
class VideoEffectComp;
class TextLayoutManager;
struct Mesh;
namespace videoeffect {
class GaussianBlur;
}

// One drawable of the frame: key = DrawComp::sortKey (z order, at the top z order the order it
// was given, batch id in the low 16 bits); id = feature id << 32 | position (positions are
// 32-bit: a table holds more than 65535 components on a large page).
struct SortObject {
    uint64_t key = 0;
    uint64_t id = 0;
    uint32_t position() const { return static_cast<uint32_t>(id & 0xFFFFFFFFu); }
    uint32_t feature() const { return static_cast<uint32_t>(id >> 32); }
    static uint64_t base(int feature) { return static_cast<uint64_t>(static_cast<uint32_t>(feature)) << 32; }
};

// A settled object as its picture shows it: its entity and a CRC of what it looks like, and the
// vertices drawing it costs (what a redraw in slices counts).
struct SettledLook {
    uint32_t entity = 0, look = 0, vertices = 0;
    bool operator==(const SettledLook& o) const { return entity == o.entity && look == o.look; }
};

// How settled objects go into their picture: drawn anew, drawn on over what it holds, drawn
// again inside a rectangle of it (those batches are not kept), or drawn anew a slice at a time
// over several frames: the first slice (of a start or a restart), one after it, the last one
// (whose frame keeps the batches of every slice and drops the rest).
enum SettledDraw : int {
    SETTLED_ANEW = 0,
    SETTLED_ON = 1,
    SETTLED_PART = 2,
    SETTLED_SLICE_FIRST = 3,
    SETTLED_SLICE = 4,
    SETTLED_SLICE_LAST = 5
};

// The frame's list of sort objects.
class View {
public:
    View() { m_objects.reserve(1024); }
    void add(uint64_t key, uint64_t id) { m_objects.push_back({key, id}); }
    std::vector<SortObject>& objects() { return m_objects; }

private:
    std::vector<SortObject> m_objects;
};

// The frame's draw order: its sort objects by key and, among equal keys, as they were extracted
// (the features in turn, each in table order), as a stable sort gives. Kept between frames: a
// list extracted as the frame before is in the same order without sorting, and one that differs
// by a few objects has those taken out and merged in again.
class DrawOrder {
public:
    const std::vector<SortObject>& sort(std::vector<SortObject>& extracted);
    // Lists sorted whole so far.
    int sorts() const { return m_sorts; }

private:
    bool update(const std::vector<SortObject>& extracted);
    std::vector<SortObject> m_extracted, m_sorted, m_gone, m_came, m_merged;
    bool m_kept = false;
    int m_sorts = 0;
};

// Base of every drawable kind's feature; registers itself with the render system.
class RenderFeature {
public:
    explicit RenderFeature(RenderSystem* system);
    virtual ~RenderFeature() = default;
    virtual void extract(View* view) = 0;
    virtual void beginFrame(World* world) = 0;
    virtual void draw(const std::vector<SortObject>& objects, int begin, int end) = 0;
    virtual void endFrame() {}
    // Whether the object belongs to the settled ink (drawn once into a picture of its own and
    // kept while it stays the same); when it does, a CRC of what it looks like and its entity.
    virtual bool settled(const SortObject&, uint32_t& look, uint32_t& entity)
    {
        (void)look, (void)entity;
        return false;
    }
    // The settled objects from `begin` on, up to `end` or the first that is not settled or not
    // this feature's: each one's entity and look appended to `out`; returns how many.
    virtual int settledRun(const std::vector<SortObject>& objects, int begin, int end, std::vector<SettledLook>& out);
    // The pixels a settled object covers through the camera; false when not known.
    virtual bool settledBound(const SortObject&, const glm::mat4&, geom::Rect&) { return false; }
    // Draws settled objects [begin, end) into the settled ink's picture; with `area` (drawn
    // again inside it, under its scissor) what does not reach into it may be left out.
    virtual void drawSettled(const std::vector<SortObject>&, int, int, SettledDraw, const geom::Rect* area)
    {
        (void)area;
    }
    virtual const char* getName() = 0;
    int getFeatureId() const { return m_featureId; }
    RenderSystem* getRenderSystem() const { return m_system; }

private:
    RenderSystem* m_system;
    int m_featureId;
};

// Asynchronous read-backs of layer rectangles. Requests on one frame buffer between two updates
// share one read-back of their bounding rectangle (a screenshot is read alone and at once);
// results reach the callbacks at the end of a later frame, on the render thread, in order.
class PickColorSystem {
public:
    explicit PickColorSystem(LayerManager* layers) : m_layers(layers) {}
    ~PickColorSystem();
    PickColorSystem(const PickColorSystem&) = delete;
    PickColorSystem& operator=(const PickColorSystem&) = delete;
    void pickColor(World* world, int x, int y, int width, int height, PickColorCallback callback, int layerType,
                   bool shot);
    // Issues the read-backs of every pending batch.
    void update();
    void endFrame(uint32_t frameNumber);
    // Drops every batch without calling back; the kit is told to leave their buffers alone.
    void cancel();
    size_t pending() const { return m_pending.size(); }
    // Whether a read-back of the layer is asked and not yet made from a frame's draws.
    bool reads(const Layer* layer) const;
    size_t waiting() const { return m_waiting.size(); }
    // While set, a screenshot waits for the next frame's draws instead of being read at once
    // (the frame shown is not yet the exact one).
    void holdShots(bool hold) { m_holdShots = hold; }
    // Test hook: the next batch's buffer cannot be had.
    static bool s_failNextBuffer;

private:
    struct Request {
        int x = 0, y = 0, width = 0, height = 0;
        PickColorCallback callback;
    };
    struct Batch {
        uint16_t frameBuffer = 0xFFFF;
        int minX = 0x7FFFFFFF, maxX = 0, minY = 0x7FFFFFFF, maxY = 0;
        uint32_t readyFrame = 0;
        bool shot = false;
        std::vector<uint8_t> buffer;
        std::vector<Request> requests;
    };
    static void answer(Batch& batch, int status);
    LayerManager* m_layers;
    // Both grow as needed: an eraser drag across layers and a few screenshots in one frame make
    // many batches, and a buffer the kit still writes must never be dropped or reused.
    std::vector<Batch*> m_pending;
    std::deque<Batch*> m_waiting;
    bool m_holdShots = false;
};

class RenderSystem {
public:
    // The text feature draws through the engine's text layout manager; without one it draws nothing.
    static RenderSystem* newRenderSystem(asset::TextureManager* textures, bool capture,
                                         TextLayoutManager* text = nullptr);
    virtual ~RenderSystem() = default;
    virtual uint16_t getRealTexId(int id) = 0;
    virtual uint16_t getRealTexId(Tex2d* tex) = 0;
    virtual LayerManager* getLayerManager() = 0;
    virtual PickColorSystem* getPickColorSystem() = 0;
    virtual ShareContext* getShareContext() = 0;
    virtual int addRenderFeature(RenderFeature* feature) = 0;
    virtual void beginFrame(World* world) = 0;
    virtual void update(float seconds) = 0;
    virtual void endFrame(int frameNumber) = 0;
    // Drawing through the mesh renderer; an empty mesh draws nothing.
    virtual void drawMesh(const Mesh* mesh, const Transform* transform, const VideoEffectComp* videoEffect) = 0;
    // A batch context over the mesh vertex layout; it owns the drawer.
    virtual BatchContext2* newBatchContext(Drawer* drawer) = 0;
    virtual RenderFeature* getFeature(int id) = 0;
    virtual videoeffect::GaussianBlur* getBlur() = 0;
    // Settled ink kept in a picture of its own (on by default; off, every object is drawn each
    // frame). Only where the front layer is cleared to transparent, so the picture is exact.
    virtual void setSettledInk(bool on) = 0;
    // Off, untextured batches are drawn with the mesh program too; and how many were drawn with
    // the solid one (test hooks).
    virtual void setSolidMeshes(bool on) = 0;
    virtual int solidDraws() const = 0;
    // Times the settled picture was drawn anew, drawn on (objects added over it), and drawn
    // again in a rectangle of it.
    virtual int settledRedraws() const = 0;
    virtual int settledAppends() const = 0;
    virtual int settledPartials() const = 0;
    // Objects taken from the settled picture in the last frame.
    virtual int settledCount() const = 0;
    // Frames that showed the settled picture mapped to a new camera while the picture for it was
    // drawn in slices, and the slices drawn; whether slices remain (the frames must go on); the
    // vertices a slice holds at least.
    virtual int settledInterims() const = 0;
    virtual int settledSlices() const = 0;
    virtual bool settledBusy() const = 0;
    virtual void setSettledSliceVertices(uint32_t vertices) = 0;
    // The settled picture this frame's front layer begins with (null when none); `copySettled`
    // lays it onto the front layer, before everything drawn live, once the frame needs the layer.
    // `clean`: the front layer is cleared to transparent in the picture's view, when nothing was
    // drawn on it before; true when it did so.
    virtual Layer* settledPicture() = 0;
    // The front layer's top-left texel in that picture (which is larger by a margin on every side).
    virtual geom::PointI settledPictureAt() const = 0;
    // The margin drawn beyond the window on every side of the picture, in texels.
    virtual void setSettledMargin(int texels) = 0;
    virtual bool copySettled(bool clean) = 0;
    // Once per binding, after its first frame: draws once with what a pen stroke, the settled
    // picture's copies and the composition draw with, for layers of this size, into a target of
    // a few pixels nobody shows (rkit::warmUp), so that the driver builds their shaders then and
    // not inside the first stroke or zoom. Returns the draws made; later calls make none.
    virtual int warmUp(int width, int height) = 0;
    // The warm-up's draws since the binding.
    virtual int warmedDraws() const = 0;
};

}  // namespace gfx
