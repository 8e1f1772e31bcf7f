/*
 * Declares a pen whose drawing stages can be swapped, together with the state that lives between
 * two samples. Assembly_context keeps short histories of motions, raw points and virtual points,
 * and Assembly_opt holds the functions that lead from one to the next. Points and quads travel
 * between the stages as pointers borrowed from two ObjectPools, and the pen takes them back after
 * use. The two temp structs carry edges and the nib angle along a stroke and are reset at its
 * start. A subclass has to supply draw, and the functions in opt are empty until someone sets
 * them.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "graphics/effects/art/MotionEvent.h"
#include "graphics/effects/art/PenGeometry.h"
#include "graphics/effects/art/PenWidthUtil.h"

namespace gfx {
class World;
class Shape2dComp;
class Tex2d;
}  // namespace gfx

namespace VirtualPen {

// The latest n values, oldest first.
template <typename T>
class StreamSampler {
public:
    // n must be at least 1, because a full sampler writes to data[capacity - 1].
    explicit StreamSampler(int n) : capacity(n), data(new T[static_cast<size_t>(n)]) {}
    ~StreamSampler() { delete[] data; }
    StreamSampler(const StreamSampler&) = delete;
    StreamSampler& operator=(const StreamSampler&) = delete;

    // When full, the oldest value is dropped: 1 to 5 plus a 6 becomes 2 to 6. The value must not
    // be a reference into this sampler, since the shift would change it before it is stored.
    void addData(const T& value)
    {
        if (size < capacity) {
            data[size++] = value;
            return;
        }
        for (int i = 1; i < capacity; ++i) data[i - 1] = data[i];
        data[capacity - 1] = value;
    }
    // k = 0 is the newest; valid until the next addData or clean.
    T* getPrevData(int k) { return k >= 0 && k < size ? &data[size - 1 - k] : nullptr; }
    int getSize() const { return size; }
    // Old values stay in the array, but getPrevData returns null for them until they are
    // overwritten.
    void clean() { size = 0; }
    // Mean position of the oldest min(n, size) entries; the other fields 0.
    T getAverage(int n) const
    {
        // Counts from the oldest end: for 2, 4, 6, 8 and n = 3 the mean is 4. T needs += and /=
        // just where this is called, so a sampler of VirtualPoint compiles without them.
        T out;
        const int m = n < size ? n : size;
        if (m <= 0) return out;
        for (int i = 0; i < m; ++i) out += data[i];
        out /= m;
        return out;
    }

private:
    int size = 0;
    int capacity;
    T* data;
};

// A free list of at most `capacity` idle objects.
template <typename T>
class ObjectPool {
public:
    static ObjectPool* New(int capacity) { return new ObjectPool(capacity); }
    ~ObjectPool()
    {
        // Frees idle objects alone; one still lent out belongs to whoever holds it.
        for (int i = 0; i < top; ++i) delete items[i];
        std::free(items);
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    // A reused object comes back with its old contents, so the caller must set the fields it
    // relies on.
    T* obtain()
    {
        if (top > 0) return items[--top];
        return new T();
    }
    // Takes ownership and deletes the object when the list is full. Handing in the same object
    // twice would later lend it to two holders at once.
    void recycle(T* object)
    {
        if (!object) return;
        if (top < capacity) {
            items[top++] = object;
            return;
        }
        delete object;
    }
    int idle() const { return top; }

private:
    // The list holds bare pointers, which need no construction, so it comes from malloc and has to
    // be released with free.
    explicit ObjectPool(int n)
        : items(static_cast<T**>(std::malloc(sizeof(T*) * static_cast<size_t>(n)))), capacity(n)
    {
    }
    T** items;
    int capacity;
    int top = 0;
};

struct VirtualPoint {
    Brush::Vec2 pos;
    // 1 is the down, 2 the up and 3 a point made by interpolation.
    int action = 0;
    float width = 0;
    // Distance from the previous virtual point, filled in by addVirtualPoint; a raw point has 0.
    float segLen = 0;
};

// Histories and lengths of the current stroke.
class Assembly_context {
public:
    Assembly_context();
    ~Assembly_context();
    // Not copyable, because the destructor deletes the three samplers.
    Assembly_context(const Assembly_context&) = delete;
    Assembly_context& operator=(const Assembly_context&) = delete;

    void addMotion(const effects::MotionEvent& event) { motions->addData(event); }
    effects::MotionEvent* getPrevMotion(int k) { return motions->getPrevData(k); }
    int getMotionCount() const { return motions->getSize(); }
    // Takes the oldest n motions in the history, not the newest.
    effects::MotionEvent getAverageMotion(int n) const { return motions->getAverage(n); }
    void addRawVirtualPoint(const VirtualPoint& point) { rawPoints->addData(point); }
    VirtualPoint* getRawVirtualPoint(int k) { return rawPoints->getPrevData(k); }
    void addVirtualPoint(VirtualPoint point);
    VirtualPoint* getPrevVirtualPoint(int k) { return virtualPoints->getPrevData(k); }
    // Counts the virtual points of the whole stroke, beyond the five kept, so a test for 2 is true
    // for one point per stroke.
    int getPassVirtualPointCount() const { return passCount; }
    float getLineLen() const { return lineLen; }
    float getLastSegmentLen() const { return lastSegmentLen; }
    void reset();

private:
    float lineLen = 0;
    float lastSegmentLen = 0;
    StreamSampler<effects::MotionEvent>* motions;
    StreamSampler<VirtualPoint>* virtualPoints;
    StreamSampler<VirtualPoint>* rawPoints;
    int passCount = 0;
};

using EmitFunc = std::function<void(VirtualPoint)>;

// The six replaceable steps of the pipeline; an empty one does nothing.
struct Assembly_opt {
    // Has to return a point from pointPool, since the pen recycles it there. Null skips the
    // sample.
    std::function<VirtualPoint*(effects::MotionEvent)> variable_width_func;
    // May call emit as often as it likes, or not at all, for one raw point.
    std::function<void(EmitFunc)> interpolation_func;
    // Has to return a quad from quadPool, or null when there is nothing to draw for the point.
    std::function<Brush::V3F_C4B_T2F_Quad*()> quad_func;
    std::function<void(Brush::V3F_C4B_T2F_Quad*)> bindTextureColor;
    std::function<void()> preBindTextureColor;
    // Run by afterMotion, once the points of the event are in the mesh.
    std::function<void()> sufBindTextureColor;
};

// End corners of the last quad, where the next one starts. The flags tell whether the vectors hold
// values of this stroke; reset clears the flags alone.
struct Smooth_temp_data {
    Brush::Vec2 prevEnd1, prevEnd2;
    Brush::Vec2 prevBandEnd1, prevBandEnd2;
    bool hasPrev = false;
    // Kept apart from hasPrev, because band corners exist only when features[0] is on.
    bool hasPrevBand = false;
    bool startBandDone = false;
    void reset() { hasPrev = hasPrevBand = startBandDone = false; }
};

// The nib angle of direction_smooth_quad, valid while fixed is true.
struct Direction_smooth_temp_data {
    Brush::Vec2 nibDirection;
    Brush::Vec2 nibSide;
    bool fixed = false;
    void reset() { fixed = false; }
};

// Turns the pointer samples of one stroke into quads of one mesh while it is drawn: samples
// are averaged into raw points with widths, interpolated into evenly spaced virtual points,
// and each virtual point becomes a quad (with caps and an anti-aliasing band) in the mesh.
class VirtualPen {
public:
    VirtualPen(gfx::World* world, int zOrder);
    virtual ~VirtualPen();
    // Not copyable, because the destructor deletes the pools and the mesh entity.
    VirtualPen(const VirtualPen&) = delete;
    VirtualPen& operator=(const VirtualPen&) = delete;

    virtual void beforeMotion() {}
    virtual void onMotion(effects::MotionEvent& event);
    virtual void afterMotion();
    virtual void updateViewSize(float width, float height, float scale);
    virtual void draw(float) = 0;

    void setConfig(int index, int value);
    int getConfig(int index) const;
    void setFeature(int index, int value);
    int getFeature(int index) const { return index >= 0 && index <= 4 ? features[index] : -1; }
    void setWidth(float width);
    // Also sets the outer band colour configs[3] to 0, so another band colour has to be set after
    // this call.
    void setColor(int colour)
    {
        configs[1] = colour;
        configs[3] = 0;
    }
    void setMinPointDistance(int d) { configs[10] = d; }

    // Width functions.
    VirtualPoint* none_variable_width_func(effects::MotionEvent event);
    VirtualPoint* velocity_variable_width_func(effects::MotionEvent event);
    // Interpolation functions.
    void none_interpolation_func(const EmitFunc& emit);
    void linear_interpolation_func(const EmitFunc& emit);
    void bezier_interpolation_func(const EmitFunc& emit);
    // Quad builders.
    Brush::V3F_C4B_T2F_Quad* smooth_quad();
    Brush::V3F_C4B_T2F_Quad* direction_smooth_quad();
    Brush::V3F_C4B_T2F_Quad* tile_quad();
    // Colour hooks.
    void color_bindTextureColor(Brush::V3F_C4B_T2F_Quad* quad);
    void none_preBindTextureColor() {}
    void popup_preBindTextureColor();
    void none_sufBindTextureColor() {}
    void line_cap_sufBindTextureColor();
    void anti_sufBindTextureColor();

    void insert_line_cap(float radius, Brush::Vec2& center, Brush::Vec2& direction);
    static void anti_alias_shade_box(Brush::V3F_C4B_T2F& vertex, const Brush::Vec2& position,
                                     Brush::Color4B colour);

    // The mesh.
    gfx::Shape2dComp* getShape2dComp() const;
    void setTexture(gfx::Tex2d* tex);
    gfx::Tex2d* getTexture() const { return texture; }
    void setRendererType(int type);
    void setCompVisible(bool visible);
    int getVertexCount() const;
    void addVertex(Brush::V3F_C4B_T2F& vertex, gfx::Shape2dComp* mesh);
    void addQuad(Brush::V3F_C4B_T2F_Quad* quad);

    Assembly_context& getAssembly() { return assembly; }
    Assembly_opt& getOpt() { return opt; }
    gfx::World* getWorld() const { return world; }
    uint32_t getEntity() const { return entity; }

protected:
    void stream_input_point(effects::MotionEvent event);
    // A quad from the pool with defined texture coordinates and colours (a recycled one keeps
    // those of its last use otherwise).
    Brush::V3F_C4B_T2F_Quad* takeQuad();
    // Appends the quad (a, b, c, d) straight to the mesh.
    void appendQuad(const Brush::Vec2& a, Brush::Color4B ca, const Brush::Vec2& b, Brush::Color4B cb,
                    const Brush::Vec2& c, Brush::Color4B cc, const Brush::Vec2& d, Brush::Color4B cd);
    Brush::Color4B bandColor() const;

    Assembly_context assembly;
    Assembly_opt opt;
    // Both pools are owned by the pen and deleted in its destructor.
    ObjectPool<VirtualPoint>* pointPool;
    ObjectPool<Brush::V3F_C4B_T2F_Quad>* quadPool;
    float viewWidth = 0, viewHeight = 0, viewScale = 0;
    // Index 0 turns the band on, 1 the varying width, and 4 changes the colour from bandColor.
    int features[5] = {};
    // Index 0 is the width, 1 the colour, 2 the band width, 3 the outer band colour, 4 the start
    // cap when it is 2, 7 the linear step, 8 half the tile side and 9 the width mode.
    int configs[11] = {};
    PenWidthUtil widthUtil;
    Smooth_temp_data smoothTemp;
    Direction_smooth_temp_data directionSmoothTemp;
    // Number of vertices in the temporary end cap or end band, for popup_preBindTextureColor to
    // remove.
    int suffixVertexCount = 0;
    gfx::World* world = nullptr;
    // This value means that there is no entity; getShape2dComp and destoryShape2dComp test for it.
    uint32_t entity = 0xFFFFFFFFu;
    // Borrowed: the pen does not delete it.
    gfx::Tex2d* texture = nullptr;

private:
    void initShape2dComp(gfx::World* world, int zOrder);
    void destoryShape2dComp();
};

}  // namespace VirtualPen
