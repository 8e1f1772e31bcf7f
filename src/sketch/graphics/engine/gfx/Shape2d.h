#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/DrawComp.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/PackedVertices.h"
#include "graphics/world/Tex2d.h"

namespace gfx {

// Smallest power of two at or above n; 0 for 0.
uint32_t align_16(uint32_t n);

// A growable vertex array that reports a failed growth instead of throwing.
template <typename T>
class TinyVector {
public:
    TinyVector() = default;
    ~TinyVector()
    {
        std::free(m_data);
        m_cap = m_size = 0;
    }
    TinyVector(const TinyVector&) = delete;
    TinyVector& operator=(const TinyVector&) = delete;
    // False, and the array unchanged, when the memory cannot be had.
    bool resize(uint32_t n)
    {
        if (n <= m_cap) {
            m_size = n;
            return true;
        }
        T* fresh = static_cast<T*>(std::malloc(static_cast<size_t>(n) * sizeof(T)));
        if (!fresh) return false;
        if (m_size) std::memcpy(fresh, m_data, static_cast<size_t>(m_size) * sizeof(T));
        std::free(m_data);
        m_data = fresh;
        m_size = m_cap = n;
        return true;
    }
    // Grows by the growth step when full; false, and nothing added, without memory.
    bool push_back(const T& value)
    {
        if (m_size == m_cap) {
            const uint32_t cap = m_cap + m_growth;
            T* fresh = static_cast<T*>(std::realloc(m_data, static_cast<size_t>(cap) * sizeof(T)));
            if (!fresh) return false;
            m_data = fresh;
            m_cap = cap;
        }
        m_data[m_size++] = value;
        return true;
    }
    // Gives back the room beyond the first `n` elements; the array stays as it was when the
    // memory cannot be moved.
    void shrinkTo(uint32_t n)
    {
        if (n == 0 || n >= m_cap) return;
        T* fresh = static_cast<T*>(std::realloc(m_data, static_cast<size_t>(n) * sizeof(T)));
        if (!fresh) return;
        m_data = fresh;
        m_cap = n;
        m_size = std::min(m_size, n);
    }
    // Frees the array: empty, with no room.
    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_cap = m_size = 0;
    }
    void clear() { m_size = 0; }
    uint32_t getSize() const { return m_size; }
    T* getData() { return m_data; }
    const T* getData() const { return m_data; }
    uint32_t getCap() const { return m_cap; }
    uint32_t size() const { return m_size; }

private:
    uint32_t m_growth = 1024;
    T* m_data = nullptr;
    uint32_t m_cap = 0;
    uint32_t m_size = 0;
};

// A free-form list of textured, coloured vertices, four per quad.
class Shape2dComp : public DrawComp {
public:
    static constexpr int kMaxVertices = 32764;
    Shape2dComp() = default;
    void reset() override;
    void destroy() override;
    void addVertex(const PosTexColorVertex& vertex);
    void removeVertex(int n);
    // Room for n vertices in one growth (at most a full mesh), for vertices known to come.
    void reserve(uint32_t n);
    void clear();
    void freeNoUsedVector();
    // Finished (STABLE_DONE): the array gives back its room for growth now, while it is still
    // the newest block (a page of finished strokes then leaves no holes between their arrays).
    void setStable(Stable s);
    // The vertices as an array to read or change in place (a packed shape is unpacked first).
    TinyVector<PosTexColorVertex>* getVertex();
    int getVertexCount() const { return m_vertexCount; }
    // The vertices' positions, packed or not: x of vertex i at xy[i * stride], y after it.
    struct Positions {
        const float* xy = nullptr;
        uint32_t stride = 0;
        float x(uint32_t i) const { return xy[i * stride]; }
        float y(uint32_t i) const { return xy[i * stride + 1]; }
    };
    // Two words apart while packed, five in the array.
    Positions positions() const;
    bool isMaxCount() const { return m_vertexCount > 32763; }
    bool isBigMesh() const { return m_vertexCount > 0x7FFF; }
    // Whether every vertex is untextured (read from the packed looks when it is packed).
    bool untextured() const;
    uint32_t fill(TempBuffer* buffer, uint32_t offset);
    // Vertices [first, first + count) at offset, as `fill` copies them all.
    uint32_t fillRun(TempBuffer* buffer, uint32_t offset, uint32_t first, uint32_t count);
    void setTex2d(Tex2d* tex);
    Tex2d* getTex2d() const { return m_tex2d; }
    void setColor(uint32_t color)
    {
        m_color = color;
        touch();
    }
    uint32_t getColor() const { return m_color; }

    // Test hook: the next growth fails as if the memory were gone.
    static bool s_failNextGrowth;
    // Arrays that shapes grew out of and still hold (a batch built earlier may read them).
    static int retiredArrays() { return s_retired.load(std::memory_order_relaxed); }

private:
    void changed();
    void giveBackRoom();
    // Moves the vertices to an array of `cap`; false, and the shape as it was, without memory.
    bool grow(uint32_t cap);
    // Back to an array before a change; false, and the shape as it was, without memory.
    bool unpack();
    void freePacked();
    Tex2d* m_tex2d = nullptr;
    uint32_t m_color = 0;
    int m_vertexCount = 0;
    TinyVector<PosTexColorVertex>* m_vertex = nullptr;
    TinyVector<PosTexColorVertex>* m_retired = nullptr;
    // A finished shape's vertices once built (m_vertex then holds none): it is read again only
    // when the picture is drawn again there, and by bounds and hit areas.
    PackedVertices* m_packed = nullptr;
    static inline std::atomic<int> s_retired{0};
};

// Frees the vertex arrays of the components still alive when it goes.
class Shape2dTable : public Table<Shape2dComp> {
public:
    explicit Shape2dTable(uint16_t capacity) : Table<Shape2dComp>(capacity) {}
    ~Shape2dTable() override
    {
        foreach([](uint32_t, Shape2dComp* c) { c->destroy(); });
    }
};
Shape2dTable* newShape2dTable(uint16_t capacity);

class Share2BatchDrawer : public Drawer {
public:
    bool isBigMesh() override;
    uint32_t vertexCount() override;
    uint32_t fill(TempBuffer* buffer, uint32_t offset) override;
    // Each quad's bound against the rectangle a pixel around, taken back through the transform
    // and the camera into the shape's own space.
    bool quadsReaching(const QuadCull& cull, uint32_t comp, std::vector<VertexRun>& runs) override;
    uint32_t fillRun(TempBuffer* buffer, uint32_t offset, uint32_t first, uint32_t count) override;
    bool untextured() override;
};

// Extracts, batches and draws every 2-D shape of the world.
class Shape2dRenderFeature : public RenderFeature {
public:
    explicit Shape2dRenderFeature(RenderSystem* system);
    ~Shape2dRenderFeature() override;
    void extract(View* view) override;
    void beginFrame(World* world) override;
    void draw(const std::vector<SortObject>& objects, int begin, int end) override;
    void endFrame() override;
    bool settled(const SortObject& object, uint32_t& look, uint32_t& entity) override;
    // From the looks kept by table position, each worked out again only when its shape, its
    // transform or the tables changed.
    int settledRun(const std::vector<SortObject>& objects, int begin, int end, std::vector<SettledLook>& out) override;
    bool settledBound(const SortObject& object, const glm::mat4& camera, geom::Rect& out) override;
    // Drawn again inside `area`, only the quads reaching into it are built.
    void drawSettled(const std::vector<SortObject>& objects, int begin, int end, SettledDraw mode,
                     const geom::Rect* area) override;
    const char* getName() override { return "Shape2dRenderFeature"; }
    int lastDrawn() const { return m_lastDrawn; }

private:
    // What `settled` answered for the shape at a table position, as it was then.
    struct Look {
        uint32_t entity = kInvalidEntity;
        bool settled = false;
        uint32_t crc = 0;
        uint64_t revision = 0, key = 0;
    };
    // Forgets the looks a change outside the shapes' own stamps may have made stale: another
    // world or table, a transform stamped since the last frame, a transform or an effect that
    // came or went.
    void checkLooks();

    World* m_world = nullptr;
    Shape2dTable* m_shapes = nullptr;
    TransformTable* m_transforms = nullptr;
    VideoEffectTable* m_effects = nullptr;
    BatchContext2* m_context;
    // The settled picture's batches: kept between its redraws, which then upload only what changed.
    BatchContext2* m_settled;
    bool m_settledDrawn = false;
    SettledDraw m_settledMode = SETTLED_ANEW;
    int m_lastDrawn = 0;
    std::vector<Look> m_looks;
    const void* m_lookTables[3] = {};
    uint64_t m_transformsSeen = 0, m_transformsDeleted = 0, m_effectsAdded = 0, m_effectsDeleted = 0;
};

}  // namespace gfx
