// Batching, 2-D shape components, blend states and scissors, without a GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/ShareContext.h"
#include "graphics/engine/gfx/Transform.h"

using namespace gfx;

namespace {

// A 2-D shape table with one batch context, run frame by frame as the feature does.
struct Page {
    ShareContext share;
    Shape2dTable shapes{64};
    TransformTable transforms{64};
    VideoEffectTable effects{64};
    BatchContext2 context{new Share2BatchDrawer(), MeshRender::makeLayout(), &share, nullptr};

    Shape2dComp* add(uint32_t entity, int vertices, uint16_t batchId = 0, Stable stable = STABLE_NONE)
    {
        Shape2dComp* c = shapes.newComp(entity);
        PosTexColorVertex v{};
        v.init(1, 2, -2, -2, 0xFF0000FFu);
        for (int i = 0; i < vertices; ++i) c->addVertex(v);
        c->setBatchId(batchId);
        c->setStable(stable);
        c->setVisible(true);
        return c;
    }
    // Draws the given entities in this order; returns the number of batches.
    int frame(const std::vector<uint32_t>& entities)
    {
        std::vector<SortObject> objects;
        for (uint32_t e : entities) {
            uint32_t index = 0;
            shapes.foreach([&](uint32_t j, Shape2dComp* c) {
                if (c->getEntity() == e) index = j;
            });
            Shape2dComp* c = shapes.at(index);
            objects.push_back({c->sortKey(), index});
        }
        batch_helper2<Shape2dTable, Shape2dComp>(&shapes, &transforms, &effects, &context, objects, 0,
                                                 static_cast<int>(objects.size()));
        const int n = context.draw([](BatchGroup&) {});
        context.swap();
        share.recyclePool();
        return n;
    }
    // Batches and draws the given table positions in order, leaving the drawn groups to `then`.
    void drawOnly(const std::vector<uint32_t>& positions, const std::function<void(BatchContext2&)>& then)
    {
        std::vector<SortObject> objects;
        for (uint32_t j : positions) objects.push_back({shapes.at(j)->sortKey(), j});
        batch_helper2<Shape2dTable, Shape2dComp>(&shapes, &transforms, &effects, &context, objects, 0,
                                                 static_cast<int>(objects.size()));
        context.draw([](BatchGroup&) {});
        then(context);
        share.recyclePool();
    }
};

}  // namespace

TEST(Batching, GroupsFollowConditionsAndTheVertexLimit)
{
    struct Case {
        std::vector<int> vertices;
        std::vector<uint16_t> batchIds;
        int batches;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{4, 4, 4}, {1, 2, 1}, 3},           // X, Y, X: never reordered
        {{4, 4, 4}, {1, 1, 1}, 1},
        {{20000, 20000}, {0, 0}, 2},         // 40000 is over the limit
        {{16000, 16000}, {0, 0}, 1},         // 32000 stays below it
        {{0, 4}, {0, 0}, 1},                 // an empty component adds nothing
    };
    for (const Case& c : cases) {
        Page page;
        std::vector<uint32_t> ids;
        for (size_t i = 0; i < c.vertices.size(); ++i) {
            page.add(static_cast<uint32_t>(i + 1), c.vertices[i], c.batchIds[i]);
            ids.push_back(static_cast<uint32_t>(i + 1));
        }
        EXPECT_EQ(page.frame(ids), c.batches) << c.vertices.size() << " components";
    }
}

TEST(Batching, SettledStrokeIsBuiltOnceThenReused)
{
    Page page;
    Shape2dComp* a = page.add(7, 8, 0, STABLE_DONE);
    Shape2dComp* b = page.add(9, 4, 0, STABLE_DONE);
    g_State.resetBatchCounters();
    EXPECT_EQ(page.frame({7, 9}), 1);
    EXPECT_EQ(g_State.cachedBatchesReused, 0);
    EXPECT_EQ(g_State.uploadedVertices, 12);
    EXPECT_EQ(a->getStable(), STABLE_CACHED);
    EXPECT_EQ(b->getStable(), STABLE_CACHED);

    for (int frame = 0; frame < 3; ++frame) {
        g_State.resetBatchCounters();
        EXPECT_EQ(page.frame({7, 9}), 1);
        EXPECT_EQ(g_State.cachedBatchesReused, 1);
        EXPECT_EQ(g_State.uploadedVertices, 0);
    }
    // The same entities in another order are another batch.
    g_State.resetBatchCounters();
    page.frame({9, 7});
    EXPECT_EQ(g_State.cachedBatchesReused, 0);
    EXPECT_EQ(g_State.uploadedVertices, 12);
}

// A finished stroke keeps only its own vertices once it ends (set finished) and once built; one
// still drawn keeps its room to grow; an edit after that grows it again with what it held.
TEST(Batching, AFinishedStrokeGivesBackItsSpareRoomWhenBuilt)
{
    Page page;
    Shape2dComp* done = page.add(7, 200, 0, STABLE_DONE);
    Shape2dComp* drawing = page.add(9, 200, 1, STABLE_NONE);
    EXPECT_EQ(done->getVertex()->getCap(), 200u);
    EXPECT_EQ(drawing->getVertex()->getCap(), 256u);
    page.frame({7, 9});
    EXPECT_EQ(done->getVertex()->getCap(), 200u);
    EXPECT_EQ(drawing->getVertex()->getCap(), 256u);

    PosTexColorVertex v{};
    v.init(5, 6, -2, -2, 0xFF00FF00u);
    done->addVertex(v);
    EXPECT_EQ(done->getVertexCount(), 201);
    EXPECT_EQ(done->getVertex()->getCap(), 256u);
    EXPECT_EQ(done->getVertex()->getData()[199].x, 1.0f);
    EXPECT_EQ(done->getVertex()->getData()[200].x, 5.0f);
    g_State.resetBatchCounters();
    page.frame({7, 9});
    EXPECT_EQ(g_State.uploadedVertices, 401);
    EXPECT_EQ(done->getVertex()->getCap(), 201u);
}

TEST(Batching, EqualHashOfOtherEntitiesIsRebuilt)
{
    // CRC is linear: (a, b) and (c, d) collide when d = b ^ crc(a) ^ crc(c).
    auto crcOf = [](uint32_t id) {
        const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
        return crc32(0, bytes, 4);
    };
    const uint32_t a = 1, b = 2, c = 3;
    const uint32_t d = b ^ crcOf(a) ^ crcOf(c);
    Page page;
    page.add(a, 4, 0, STABLE_DONE);
    page.add(b, 4, 0, STABLE_DONE);
    page.add(c, 4, 0, STABLE_CACHED);
    page.add(d, 4, 0, STABLE_CACHED);
    page.frame({a, b});
    g_State.resetBatchCounters();
    page.frame({c, d});
    EXPECT_EQ(g_State.cachedBatchesReused, 0);
    EXPECT_EQ(g_State.uploadedVertices, 8);
}

// A redraw in slices over several frames holds the groups of its slices while it runs, so that
// its restart (each step of a zoom) finds them, and its last slice lets every group go: the
// picture holds what they drew, and a kept group is a second copy of its shapes' vertices.
TEST(Batching, ARedrawInSlicesHoldsItsSlicesUntilItsLastOne)
{
    Page page;
    for (uint32_t e = 1; e <= 5; ++e) page.add(e, 4, 0, STABLE_CACHED);
    page.context.releaseHeld();  // the first slice
    page.drawOnly({0, 1}, [](BatchContext2& c) { c.holdDrawn(); });
    ASSERT_EQ(page.context.heldCount(), 1u);
    g_State.resetBatchCounters();
    page.context.releaseHeld();  // started again: the slice drawn is found
    page.drawOnly({0, 1}, [](BatchContext2& c) { c.holdDrawn(); });
    EXPECT_EQ(g_State.cachedBatchesReused, 1);
    EXPECT_EQ(g_State.uploadedVertices, 0);
    EXPECT_EQ(page.context.heldCount(), 1u);
    page.drawOnly({2, 3, 4}, [](BatchContext2& c) { c.dropAll(); });  // the last
    EXPECT_EQ(page.context.heldCount(), 0u);
    EXPECT_EQ(page.context.cachedCount(), 0u);
    EXPECT_EQ(page.share.pooled(), 2u);  // both buffers handed back
    // A held slice whose stroke changed goes like a cached one.
    page.drawOnly({0, 1}, [](BatchContext2& c) { c.holdDrawn(); });
    page.context.dropCached({1});
    EXPECT_EQ(page.context.heldCount(), 0u);
}

// Quads 2 x 2 with their left edges at `xs`, then `loose` vertices that make no whole quad.
Shape2dComp* addQuads(Page& page, uint32_t entity, const std::vector<float>& xs, int loose = 0,
                      Stable stable = STABLE_CACHED)
{
    Shape2dComp* c = page.shapes.newComp(entity);
    for (float x : xs) {
        const float qx[4] = {x, x + 2, x + 2, x}, qy[4] = {0, 0, 2, 2};
        for (int k = 0; k < 4; ++k) {
            PosTexColorVertex v{};
            v.init(qx[k], qy[k], -2, -2, 0xFF0000FFu);
            c->addVertex(v);
        }
    }
    PosTexColorVertex v{};
    v.init(0, 0, -2, -2, 0xFF0000FFu);
    for (int k = 0; k < loose; ++k) c->addVertex(v);
    c->setStable(stable);
    c->setVisible(true);
    return c;
}

// Drawn again inside a rectangle, a group holds only the quads whose bound, through the
// transform and the camera, reaches into it a pixel around; a shape not of whole quads, the one
// after it (off the quad step), and one whose placement cannot be taken back stay whole.
TEST(Batching, AGroupDrawnInsideARectangleHoldsOnlyTheQuadsReachingIt)
{
    struct Shape {
        std::vector<float> xs;
        int loose = 0;
    };
    struct Case {
        const char* name;
        std::vector<Shape> shapes;  // one group: no transform, or all the same one
        std::function<void(Transform*)> place;
        float cameraX;
        uint32_t vertices;
    };
    auto moved = [](Transform* t) { t->setPosition({10, 0}); };
    auto mirrored = [](Transform* t) { t->setScale({-1, 1}, {21, 1}); };
    auto flat = [](Transform* t) { t->setScale({0, 0}, {0, 0}); };
    // The rectangle spans x 10 .. 14: quads from x 7 to 15 reach it a pixel around.
    const Case cases[] = {
        {"the reaching quads, apart in the list", {{{0, 11, 30, 12, 7.5f, 16.5f, 6.5f, 14.5f}}}, {}, 0, 16},
        {"whole past a shape not of whole quads, until the step is regained",
         {{{11}, 2}, {{0, 11}}, {{0}, 2}, {{0, 11}}}, {}, 0, 6 + 8 + 6 + 4},
        {"moved by its transform", {{{0, 30}}}, moved, 0, 4},
        {"mirrored by its transform", {{{0, 30}}}, mirrored, 0, 4},
        {"placed by the camera", {{{0, 30}}}, {}, -20, 4},
        {"a placement that cannot be taken back", {{{0, 30}}}, flat, 0, 8},
        {"nothing reaching", {{{0, 30}}}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        std::vector<uint32_t> positions;
        for (size_t k = 0; k < c.shapes.size(); ++k) {
            const auto entity = static_cast<uint32_t>(k + 1);
            addQuads(page, entity, c.shapes[k].xs, c.shapes[k].loose);
            if (c.place) c.place(page.transforms.newComp(entity));
            positions.push_back(static_cast<uint32_t>(k));
        }
        QuadCull cull{{10, 0, 14, 4}};
        cull.camera[3][0] = c.cameraX;
        page.context.cullQuads(&cull);
        g_State.resetBatchCounters();
        page.drawOnly(positions, [&](BatchContext2&) {});
        page.context.cullQuads(nullptr);
        EXPECT_EQ(g_State.batchesFlushed, 1);
        EXPECT_EQ(g_State.uploadedVertices, static_cast<int>(c.vertices));
    }
}

// A group built from a part of its quads shows its shapes only inside its rectangle: it is not
// taken from the cache in place of a whole one, nor kept in the cache to be found later.
TEST(Batching, AGroupOfAPartOfItsQuadsStaysOutOfTheCache)
{
    Page page;
    addQuads(page, 1, {0, 11, 30});
    page.drawOnly({0}, [](BatchContext2& c) { c.swap(); });
    ASSERT_EQ(page.context.cachedCount(), 1u);
    const QuadCull cull{{10, 0, 14, 4}};
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept with the cache" : "made the cache");
        page.context.cullQuads(&cull);
        g_State.resetBatchCounters();
        page.drawOnly({0}, [&](BatchContext2& c) {
            if (!keep) return c.swap();
            c.holdDrawn();
            c.releaseHeld();
        });
        page.context.cullQuads(nullptr);
        EXPECT_EQ(g_State.cachedBatchesReused, 0);
        EXPECT_EQ(g_State.uploadedVertices, 4);
        EXPECT_EQ(page.context.cachedCount(), keep ? 1u : 0u);
        // A whole draw takes only a whole group from the cache.
        g_State.resetBatchCounters();
        page.drawOnly({0}, [](BatchContext2& c) { c.swap(); });
        EXPECT_EQ(g_State.uploadedVertices, keep ? 0 : 12);
    }
}

TEST(Batching, Crc32MatchesTheZlibValues)
{
    const char text[] = "123456789";
    EXPECT_EQ(crc32(0, text, 9), 0xCBF43926u);
    EXPECT_EQ(crc32(crc32(0, text, 4), text + 4, 5), 0xCBF43926u);
    EXPECT_EQ(crc32(5, nullptr, 3), 0u);
}

TEST(Batching, DynamicBufferReturnsToThePoolAFrameAfterUse)
{
    Page page;
    page.add(1, 4);
    std::vector<SortObject> objects{{0, 0}};
    batch_helper2<Shape2dTable, Shape2dComp>(&page.shapes, &page.transforms, &page.effects, &page.context,
                                             objects, 0, 1);
    page.context.draw([](BatchGroup&) {});
    page.context.swap();  // frame N: the group moves to the cache
    EXPECT_EQ(page.share.pooled(), 0u);
    EXPECT_EQ(page.context.cachedCount(), 1u);
    page.context.swap();  // frame N + 1: not taken over, its buffer goes back
    EXPECT_EQ(page.share.pooled(), 1u);
    EXPECT_EQ(page.context.cachedCount(), 0u);
}

// A batch keeps no CPU copy once uploaded; one kept until its shapes change (the settled
// picture's) has a buffer of its own size and takes no much larger one from the pool.
TEST(Batching, BuffersHoldNoCopyAndKeptOnesTheirOwnSize)
{
    Page page;
    BatchContext2 kept{new Share2BatchDrawer(), MeshRender::makeLayout(), &page.share, nullptr};
    kept.exactBuffers();
    page.add(1, 100, 0, STABLE_DONE);
    auto build = [&](BatchContext2& context) {
        std::vector<SortObject> objects{{0, 0}};
        batch_helper2<Shape2dTable, Shape2dComp>(&page.shapes, &page.transforms, &page.effects, &context, objects,
                                                 0, 1);
        ASSERT_EQ(context.buildList().size(), 1u);
        ASSERT_NE(context.buildList()[0].buffer, nullptr);
    };
    build(page.context);
    EXPECT_EQ(page.context.buildList()[0].buffer->capacity(), 128u);
    EXPECT_FALSE(page.context.buildList()[0].buffer->hasStaging());
    page.context.draw([](BatchGroup&) {});
    page.context.swap();
    page.context.swap();  // its 128-vertex buffer goes back to the pool
    ASSERT_EQ(page.share.pooled(), 1u);

    page.shapes.at(0)->setStable(STABLE_DONE);
    page.shapes.at(0)->removeVertex(12);  // 88 vertices: the pooled buffer is a sixth too large
    build(kept);
    EXPECT_EQ(kept.buildList()[0].buffer->capacity(), 88u);
    EXPECT_FALSE(kept.buildList()[0].buffer->hasStaging());
    EXPECT_EQ(page.share.pooled(), 1u);
    kept.draw([](BatchGroup&) {});
    kept.swap();
}

// Batches filled one after another share one CPU copy; a buffer filled while another holds it
// gets a block of its own, so neither writes over the other.
TEST(Batching, BuffersFilledOneAfterAnotherShareOneCopy)
{
    ShareContext share;
    const rkit::VertexLayout layout = MeshRender::makeLayout();
    // The larger first, so the copy it borrows holds the smaller one's fill after it, whatever the allocator.
    TempBuffer* a = share.alloc(layout, 256, true);
    TempBuffer* b = share.alloc(layout, 64, true);
    ASSERT_NE(a->data(), nullptr);
    std::memset(a->data(), 0xA5, 256 * layout.getStride());
    ASSERT_NE(b->data(), nullptr);
    EXPECT_NE(b->data(), a->data());
    std::memset(b->data(), 0x5A, 64 * layout.getStride());
    EXPECT_EQ(a->data()[256 * layout.getStride() - 1], 0xA5);
    uint8_t* first = a->data();
    a->releaseStaging();
    b->releaseStaging();
    EXPECT_EQ(b->data(), first);  // taken back: the next fill borrows it again
    b->releaseStaging();
    EXPECT_FALSE(b->hasStaging());
    share.release(a);
    share.release(b);
    share.recyclePool();
}

TEST(Shape2d, VertexArrayGrowthAndLimits)
{
    Shape2dTable table(4);
    Shape2dComp* c = table.newComp(1);
    EXPECT_EQ(c->getVertexCount(), 0);
    PosTexColorVertex v{};
    c->addVertex(v);
    EXPECT_EQ(c->getVertex()->getCap(), 64u);
    for (int i = 1; i < 65; ++i) c->addVertex(v);
    EXPECT_EQ(c->getVertex()->getCap(), 128u);
    for (int i = 65; i < 1025; ++i) c->addVertex(v);
    EXPECT_EQ(c->getVertex()->getCap(), 2048u);
    EXPECT_EQ(c->getVertexCount(), 1025);

    // A growth without memory leaves the component as it was.
    for (int i = 1025; i < 2048; ++i) c->addVertex(v);
    Shape2dComp::s_failNextGrowth = true;
    c->addVertex(v);
    EXPECT_EQ(c->getVertexCount(), 2048);
    EXPECT_EQ(c->getVertex()->getCap(), 2048u);

    for (int i = 2048; i < 40000; ++i) c->addVertex(v);
    EXPECT_EQ(c->getVertexCount(), Shape2dComp::kMaxVertices);
    EXPECT_TRUE(c->isMaxCount());
    EXPECT_FALSE(c->isBigMesh());

    c->removeVertex(-3);
    EXPECT_EQ(c->getVertexCount(), Shape2dComp::kMaxVertices);
    c->removeVertex(Shape2dComp::kMaxVertices - 4);
    EXPECT_EQ(c->getVertexCount(), 4);
    c->removeVertex(10);
    EXPECT_EQ(c->getVertexCount(), 0);
    EXPECT_EQ(align_16(0), 0u);
    EXPECT_EQ(align_16(1025), 2048u);
}

// A finished stroke keeps its vertices packed and gives them back bit for bit: to a batch (any
// run of them), to a change, which unpacks them first, and to its positions' readers. More looks
// than a byte names stay as they are.
TEST(Shape2d, AFinishedShapeKeepsItsVerticesPackedAndGivesThemBackExactly)
{
    const float negativeZero = -0.0f, nan = std::nanf("7");
    struct Case {
        const char* name;
        uint32_t count, looks;
        bool packed;
    };
    const Case cases[] = {
        {"one look", 400, 1, true},
        {"a fringe's two looks", 400, 2, true},
        {"256 looks", 1024, 256, true},
        {"257 looks", 1028, 257, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape2dTable table(4);
        Shape2dComp* shape = table.newComp(1);
        std::vector<PosTexColorVertex> want(c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            const uint32_t look = (i * 7) % c.looks;
            // The first look's coordinates are a -0 and a NaN, which must come back as they were.
            want[i].init(static_cast<float>(i) * 0.37f, -static_cast<float>(i) / 3.0f,
                         look == 0 ? negativeZero : static_cast<float>(look), look == 0 ? nan : 0.5f,
                         0xFF000000u | look);
            shape->addVertex(want[i]);
        }
        shape->setStable(STABLE_DONE);
        EXPECT_EQ(shape->positions().stride == 2, c.packed);  // two words apart while packed
        // A run from the middle, as a group drawn inside a rectangle takes it.
        ShareContext share;
        TempBuffer* buffer = share.alloc(MeshRender::makeLayout(), c.count, true);
        ASSERT_NE(buffer->data(), nullptr);
        const uint32_t first = c.count / 3, count = c.count / 2;
        ASSERT_EQ(shape->fillRun(buffer, 0, first, count), count);
        EXPECT_EQ(std::memcmp(buffer->data(), &want[first], count * sizeof(PosTexColorVertex)), 0);
        share.release(buffer);
        const Shape2dComp::Positions at = shape->positions();
        ASSERT_NE(at.xy, nullptr);
        EXPECT_EQ(at.x(c.count - 1), want.back().x);
        EXPECT_EQ(at.y(c.count - 1), want.back().y);
        // Grown again (a brush's later edit): the vertices before stay, the new one follows.
        PosTexColorVertex more{};
        more.init(1, 2, 3, 4, 5);
        shape->addVertex(more);
        want.push_back(more);
        EXPECT_EQ(shape->positions().stride, 5u);
        ASSERT_EQ(shape->getVertexCount(), static_cast<int>(c.count + 1));
        EXPECT_EQ(std::memcmp(shape->getVertex()->getData(), want.data(), want.size() * sizeof(PosTexColorVertex)), 0);
    }
}

TEST(MeshRender, BlendTable)
{
    EXPECT_EQ(getBlendMode(0), 0u);
    EXPECT_EQ(getBlendMode(13), getBlendMode(6));
    EXPECT_EQ(getBlendMode(14), getBlendMode(6));
    EXPECT_EQ(getBlendMode(15), getBlendMode(2));
    EXPECT_EQ(getBlendMode(1000), getBlendMode(2));
    EXPECT_EQ(getBlendMode(-1), getBlendMode(2));
    EXPECT_EQ(getBlendMode(3) & rkit::STATE_BLEND_EQUATION_MASK, rkit::STATE_BLEND_EQ_MIN);
    EXPECT_EQ(getBlendMode(4) & rkit::STATE_BLEND_EQUATION_MASK, rkit::STATE_BLEND_EQ_MAX);
    EXPECT_EQ(getBlendMode(8) & rkit::STATE_BLEND_EQUATION_MASK, rkit::STATE_BLEND_EQ_SUB);
    EXPECT_NE(getBlendMode(9), getBlendMode(11));
}

TEST(MeshRender, ScissorFromTheTransformedBound)
{
    Mesh mesh;
    mesh.bound = {10, 20, 50, 60};
    const geom::Rect none{INT_MAX, INT_MAX, 0, 0};
    glm::mat4 shift(1.0f);
    shift[3][0] = -30, shift[3][1] = -40;
    geom::Rect s = MeshRender::getScissor(mesh, shift, none);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.right, 20);
    EXPECT_EQ(s.bottom, 20);
    s = MeshRender::getScissor(mesh, glm::mat4(1.0f), {1, 2, 3, 4});
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.bottom, 4);
}

TEST(Batching, VideoEffectsAndTransformsCompareByValue)
{
    Page page;
    for (uint32_t e = 1; e <= 4; ++e) page.add(e, 4);
    for (uint32_t e = 1; e <= 2; ++e) page.effects.newComp(e);  // equal defaults
    page.transforms.newComp(3)->setPosition({5, 5});
    page.transforms.newComp(4)->setPosition({5, 5});
    EXPECT_EQ(page.frame({1, 2, 3, 4}), 2);
    page.effects.comp(2)->taps = 6;
    page.transforms.comp(4)->setPosition({5, 6});
    EXPECT_EQ(page.frame({1, 2, 3, 4}), 4);
    // Scaled about another pivot, one matrix would place the other shape elsewhere.
    page.transforms.comp(4)->setPosition({5, 5});
    for (uint32_t e = 3; e <= 4; ++e) page.transforms.comp(e)->setScale({2, 2}, {1, 1});
    EXPECT_EQ(page.frame({1, 2, 3, 4}), 3);
    page.transforms.comp(4)->setScale({2, 2}, {3, 3});
    EXPECT_EQ(page.frame({1, 2, 3, 4}), 4);
}

TEST(Shape2d, ATextureIdPastSixteenBitsStaysWhole)
{
    // A texture's id went into 16 bits: an id of 70000 named texture 4464, and one of 65535
    // named none.
    for (const int id : {3, 65535, 70000}) {
        gfx::Tex2d tex;
        tex.id = id;
        gfx::Shape2dComp c;
        c.setTex2d(&tex);
        EXPECT_EQ(c.getTexId(), static_cast<uint32_t>(id));
        const gfx::BatchCondition condition(0, gfx::LAYER_FRONT, gfx::BLEND_ALPHA, c.getTexId(), 0, gfx::STABLE_NONE,
                                            nullptr, nullptr);
        EXPECT_EQ(condition.texId, static_cast<uint32_t>(id));
    }
}

// The kept draw order against a stable sort of each frame's list, through the changes a page
// makes from frame to frame; lists that differ by a few objects are mended, not sorted whole.
TEST(DrawOrder, KeptOrderIsTheStableSortOfEveryFrame)
{
    // Two features' objects in rising ids, keys from a few z orders and batch ids: many ties.
    std::vector<SortObject> list;
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (uint32_t i = 0; i < 300; ++i)
        list.push_back({static_cast<uint64_t>(1 + next() % 3) << 48 | next() % 4, SortObject::base(i < 40 ? 2 : 5) + i * 2});
    auto keyOf = [](uint16_t z, uint16_t batch) { return static_cast<uint64_t>(z) << 48 | batch; };
    auto find = [&](uint64_t id) {
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k].id == id) return k;
        return list.size();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool sortedWhole;
    };
    const Step steps[] = {
        {"first frame", [] {}, true},
        {"the same list", [] {}, false},
        {"one hidden in the middle", [&] { list.erase(list.begin() + 150); }, false},
        {"shown again", [&] { list.insert(list.begin() + 150, {keyOf(2, 1), SortObject::base(5) + 300}); }, false},
        {"one added last, drawn first", [&] { list.push_back({keyOf(0, 0), SortObject::base(5) + 1000}); }, false},
        {"one raised above all", [&] { list[find(SortObject::base(2) + 10)].key = keyOf(4, 0); }, false},
        {"one lowered to tie with earlier ones", [&] { list[find(SortObject::base(5) + 500)].key = keyOf(1, 0); }, false},
        {"a feature's objects gone", [&] { list.erase(list.begin(), list.begin() + 40); }, false},
        {"every key changed", [&] { for (SortObject& so : list) so.key = keyOf(1 + so.id % 2, 0); }, true},
        {"extracted out of id order", [&] { std::swap(list.front(), list.back()); }, true},
        {"in order again", [&] { std::swap(list.front(), list.back()); }, true},
        {"empty", [&] { list.clear(); }, true},
        {"empty again", [] {}, false},
    };
    DrawOrder order;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        std::vector<SortObject> expected = list;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const SortObject& a, const SortObject& b) { return a.key < b.key; });
        std::vector<SortObject> extracted = list;
        const int sorts = order.sorts();
        const std::vector<SortObject>& got = order.sort(extracted);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].id, expected[k].id) << "at " << k;
            ASSERT_EQ(got[k].key, expected[k].key) << "at " << k;
        }
        EXPECT_EQ(order.sorts() - sorts, step.sortedWhole ? 1 : 0);
    }
}

// The engine counts its temporary buffers and their bytes; a buffer made and given up leaves both
// as they were, pooled or not.
TEST(Batching, TemporaryBufferCountersReturnToTheirValues)
{
    const rkit::VertexLayout layout = MeshRender::makeLayout();
    for (bool recyclable : {false, true}) {
        ShareContext share;
        const int alive = g_State.tempBuffersAlive, bytes = g_State.tempBufferBytes;
        TempBuffer* buffer = share.alloc(layout, 100, recyclable);
        EXPECT_EQ(g_State.tempBuffersAlive, alive + 1) << recyclable;
        EXPECT_EQ(g_State.tempBufferBytes, bytes + static_cast<int>(buffer->capacity() * layout.getStride()))
            << recyclable;
        share.release(buffer);
        share.recyclePool();
        share.recyclePool();
        EXPECT_EQ(g_State.tempBuffersAlive, alive) << recyclable;
        EXPECT_EQ(g_State.tempBufferBytes, bytes) << recyclable;
    }
}
