// The engine's table-level pieces, without a GPU.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>

#include <glm/glm.hpp>

#include "brush2/io/FileReaderWriter.h"
#include "graphics/engine/asset/AssetFiles.h"
#include "graphics/engine/asset/ImageScale.h"
#include "graphics/engine/asset/ShaderManager.h"
#include "graphics/engine/gfx/Entity.h"
#include "graphics/engine/gfx/Gctx.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/ShareContext.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/rkit/Image.h"
#include "icore/BrushLog.h"

using namespace gfx;

// An id packs a slot index in its low 24 bits and a generation in the 8 bits above. Destroying an
// entity raises its index's generation, so an old id held elsewhere stops being alive even after
// the index is handed out again.
TEST(EntityManager, IdsGenerationsAndReuse)
{
    EntityManager m;
    EXPECT_EQ(m.newEntity(), 0u);
    EXPECT_EQ(m.newEntity(), 1u);
    EXPECT_EQ(m.newEntity(), 2u);
    m.destroy(0);
    m.destroy(1);
    EXPECT_FALSE(m.alive(0));
    // Oldest freed index first, before any new index.
    const uint32_t a = m.newEntity();
    // Index 0 in its second generation: 1 << 24 is 16777216, so the reused id differs from the
    // first id 0 although the slot is the same.
    EXPECT_EQ(a, (1u << 24) | 0u);
    EXPECT_TRUE(m.alive(a));
    EXPECT_EQ(m.newEntity(), (1u << 24) | 1u);
    EXPECT_EQ(m.newEntity(), 3u);
    EXPECT_FALSE(m.alive(kInvalidEntity));
    EXPECT_FALSE(m.alive(99));
}

TEST(EntityManager, GenerationWrapsAndASecondDestroyIsIgnored)
{
    EntityManager m;
    uint32_t id = m.newEntity();
    // With one entity alive at a time the only freed index is 0, so each round reuses it and
    // raises its generation by one. The generation has 8 bits, so round 256 brings it back to 0.
    for (int i = 0; i < 256; ++i) {
        m.destroy(id);
        id = m.newEntity();
    }
    EXPECT_EQ(id, 0u);  // 256 destructions: generation back to 0
    m.destroy(id);
    m.destroy(id);  // no longer alive: must not queue the index again
    const uint32_t first = m.newEntity();
    const uint32_t second = m.newEntity();
    // Only the index bits are compared. Had the second destroy queued index 0 again, both calls
    // would return it and two live entities would share one slot.
    EXPECT_NE(first & 0xFFFFFFu, second & 0xFFFFFFu);
    EXPECT_TRUE(m.alive(first));
    EXPECT_TRUE(m.alive(second));
}

TEST(FastMap, RemovalInsideAClusterKeepsTheRestFindable)
{
    FastMapImpl map;
    // Keys that all start probing at one slot form one cluster.
    std::vector<uint32_t> cluster;
    // Masking with the slot count minus one picks a slot the way a modulo would, which holds for a
    // power-of-two count.
    const uint32_t mask = map.slotCount() - 1;
    const uint32_t home = FastMapImpl::mix(7) & mask;
    // The upper bound on k ends the search even if too few colliding keys exist; the assertion
    // after it then reports that instead of looping on.
    for (uint32_t k = 0; cluster.size() < 4 && k < 50000000; ++k)
        if ((FastMapImpl::mix(k) & mask) == home) cluster.push_back(k);
    ASSERT_EQ(cluster.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(map.insert(cluster[i], i));
    EXPECT_FALSE(map.insert(cluster[0], 9));  // present
    // kAbsent is what find answers for a missing key, so it cannot be stored as a value: such an
    // entry would look the same as none.
    EXPECT_FALSE(map.insert(12345, FastMap::kAbsent));
    // The second key inserted goes, not the last. The two behind it were placed by probing past
    // its slot, so a removal that merely emptied the slot would end their lookups too early.
    ASSERT_TRUE(map.removeByKey(cluster[1]));
    EXPECT_EQ(map.find(cluster[1]), FastMap::kAbsent);
    EXPECT_EQ(map.find(cluster[0]), 0u);
    EXPECT_EQ(map.find(cluster[2]), 2u);
    EXPECT_EQ(map.find(cluster[3]), 3u);
    EXPECT_FALSE(map.removeByKey(cluster[1]));
}

TEST(FastMap, GrowsPastAnyFixedSizeAndKeepsEveryEntry)
{
    // Far past the 10240 entries a fixed map held, with removals on the way.
    FastMapImpl map;
    const uint32_t n = 70000;
    // The largest key is 69999 * 7919 = 554322081, which fits in 32 bits, so no product wraps and
    // all keys are distinct.
    for (uint32_t k = 0; k < n; ++k) ASSERT_TRUE(map.insert(k * 7919u, k));
    // At most three quarters of the slots may be filled: 70000 entries need at least 93334 slots.
    EXPECT_GE(map.slotCount() * 3u, n * 4u);
    for (uint32_t k = 0; k < n; k += 3) ASSERT_TRUE(map.removeByKey(k * 7919u));
    for (uint32_t k = 0; k < n; ++k)
        ASSERT_EQ(map.find(k * 7919u), k % 3 == 0 ? FastMap::kAbsent : k) << k;
    // 0xABCDEF is 11259375, no multiple of 7919, so this key was never inserted. The lookup must
    // still come to an end in a map full of entries and removals.
    EXPECT_EQ(map.find(0xABCDEFu), FastMap::kAbsent);
    map.reset();
    EXPECT_EQ(map.size(), 0u);
    // 7919 is the key of k = 1, which the removals above spared, so only the reset can have taken
    // it out.
    EXPECT_EQ(map.find(7919u), FastMap::kAbsent);
}

TEST(EntityManager, IndicesStopBeforeTheyWouldAliasGenerations)
{
    EntityManager m;
    // Each index up to the limit is used once. One more index would need a bit of the generation
    // field, so the manager answers kInvalidEntity instead.
    for (uint32_t i = 0; i < EntityManager::kMaxEntities; ++i) ASSERT_NE(m.newEntity(), kInvalidEntity);
    EXPECT_EQ(m.newEntity(), kInvalidEntity);
    m.destroy(5);
    EXPECT_EQ(m.newEntity(), 1u << 24 | 5u);  // freed ones are still handed out
}

namespace {
// A component that makes its lifecycle visible: value shows whether a row was reset or moved with
// its data, and the static counter adds up destroy calls over all instances and tables.
struct Counted : Comp {
    int value = 0;
    static int destroyed;
    void reset() override
    {
        Comp::reset();
        value = 0;
    }
    void destroy() override { ++destroyed; }
};
int Counted::destroyed = 0;
}  // namespace

TEST(Table, SwapRemoveGrowthAndFullMap)
{
    Table<Counted> t(1024);
    // Rows 0, 1 and 2 now belong to entities 10, 11 and 12, so the deletion of 11 below leaves a
    // hole in the middle.
    for (uint32_t e = 10; e < 13; ++e) t.newComp(e)->value = static_cast<int>(e);
    EXPECT_EQ(t.newComp(11)->value, 11);  // existing one, unchanged
    t.deleteComp(11);
    EXPECT_EQ(t.count(), 2u);
    EXPECT_EQ(t.at(1)->getEntity(), 12u);  // the last moved into the hole
    // Finding 12 by its id shows that the id map was updated along with the move. With the old row
    // number left in it, this lookup would go past the two live rows.
    EXPECT_EQ(t.comp(12)->value, 12);
    EXPECT_EQ(t.comp(11), nullptr);
    // One call for the deleted component; moving the last row into the hole does not count as a
    // destruction.
    EXPECT_EQ(Counted::destroyed, 1);
    t.deleteComp(10);
    t.deleteComp(12);
    EXPECT_EQ(t.count(), 0u);
    t.deleteComp(12);  // nothing left

    Table<Counted> growing(1024);
    for (uint32_t e = 0; e < 1025; ++e) ASSERT_NE(growing.newComp(e), nullptr);
    // The 1025th component does not fit in 1024 rows, and the storage grows by 64 rows to 1088
    // rather than doubling.
    EXPECT_EQ(growing.storageSize(), 1088u);

    // Past the old fixed 10240: every component is found again, also after swap-removes.
    Table<Counted> large(1024);
    for (uint32_t e = 0; e < 30000; ++e) ASSERT_NE(large.newComp(e), nullptr) << e;
    EXPECT_FALSE(large.isFull());
    // Each deletion moves the last row into the hole, so rows change places thousands of times.
    // The odd entities checked below are found only if the map followed each move.
    for (uint32_t e = 0; e < 30000; e += 2) large.deleteComp(e);
    EXPECT_EQ(large.count(), 15000u);
    for (uint32_t e = 1; e < 30000; e += 2) ASSERT_EQ(large.comp(e)->getEntity(), e);
    EXPECT_EQ(large.newComp(kInvalidEntity), nullptr);
}

TEST(Camera, ProjectionModelAndScissor)
{
    MainCamera camera;
    camera.setViewPort(800, 600);
    // The projection turns pixels with the origin at the top left and y downwards into clip space,
    // where y points up: (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1).
    const glm::mat4& p = camera.getProjection();
    const glm::vec4 topLeft = p * glm::vec4(0, 0, 0, 1);
    const glm::vec4 bottomRight = p * glm::vec4(800, 600, 0, 1);
    EXPECT_FLOAT_EQ(topLeft.x, -1);
    EXPECT_FLOAT_EQ(topLeft.y, 1);
    EXPECT_FLOAT_EQ(bottomRight.x, 1);
    EXPECT_FLOAT_EQ(bottomRight.y, -1);

    camera.scale(2, 2, 100, 100);
    // The pivot is the one point that scaling must leave in place: 100 * 2 minus an offset of 100
    // is 100 again.
    const glm::vec4 pivot = camera.getModelMat() * glm::vec4(100, 100, 0, 1);
    EXPECT_FLOAT_EQ(pivot.x, 100);
    EXPECT_FLOAT_EQ(pivot.y, 100);

    camera.resetModel();
    camera.translate(10, 20);
    // A copy, not a reference, so it stays comparable if the camera rebuilds its matrix. The call
    // also brings the matrix up to date before the rebuild count is read, so the next call has
    // nothing left to do.
    const glm::mat4 moved = camera.getModelMat();
    const int rebuilds = camera.rebuilds();
    EXPECT_EQ(camera.getModelMat(), moved);
    EXPECT_EQ(camera.rebuilds(), rebuilds);  // cached
    // glm stores columns first, so [3] is the translation column and [3][0] its x.
    EXPECT_FLOAT_EQ(moved[3][0], 10);
    EXPECT_FLOAT_EQ(moved[3][1], 20);

    camera.postTranslate(5, 0);
    camera.postTranslate(5, 0);
    // postTranslate adds to the offset that is there, 10 + 5 + 5 = 20, whereas translate below
    // replaces it: (0, 0) leads straight back to the identity.
    EXPECT_FLOAT_EQ(camera.getModelMat()[3][0], 20);
    camera.translate(0, 0);
    EXPECT_EQ(camera.getModelMat(), glm::mat4(1.0f));

    camera.resetScissor();
    // The reset scissor is inverted, with left and top at the largest int and right and bottom at
    // 0, so it encloses nothing.
    EXPECT_EQ(camera.getScissor().left, 2147483647);
    EXPECT_EQ(camera.getScissor().top, 2147483647);
    EXPECT_EQ(camera.getScissor().right, 0);
    EXPECT_EQ(camera.getScissor().bottom, 0);
}

TEST(Transform, ScaleByIsASumAndRotationStaysOut)
{
    Transform t;
    // The amounts are added to the scale of 1, giving 1.5; a product would give 0.5.
    t.scaleBy(0.5f, 0.5f, {3, 4});
    EXPECT_EQ(t.getScale(), glm::vec2(1.5f, 1.5f));
    Transform r;
    r.setPosition({7, 9});
    // The angle and its pivot are stored, but getTransform leaves them out: the matrix expected
    // below holds the translation alone.
    r.setRotation(1.0f, {50, 50});
    const glm::mat4 m = r.getTransform();
    glm::mat4 expected(1.0f);
    expected[3] = glm::vec4(7, 9, 0, 1);
    EXPECT_EQ(m, expected);
    r.reset();
    EXPECT_EQ(r.getTransform(), glm::mat4(1.0f));
}

TEST(FrameTime, WindowOfAHundredSamples)
{
    SampleData s;
    s.pushSample(16);
    // The sum is divided by the full window of 100 from the first sample on, so a single 16 gives
    // 0.16. The average is a true one only once 100 samples are in.
    EXPECT_FLOAT_EQ(s.average, 0.16f);
    for (int i = 1; i < 100; ++i) s.pushSample(16);
    EXPECT_FLOAT_EQ(s.average, 16);
    EXPECT_FLOAT_EQ(s.min, 16);
    s.pushSample(26);  // replaces the oldest
    // 99 samples of 16 and one of 26 add up to 1610, and 1610 / 100 is 16.1.
    EXPECT_FLOAT_EQ(s.average, 16.1f);
    EXPECT_FLOAT_EQ(s.max, 26);
}

TEST(ViewCounter, TwoHundredFiftySixIdsAFrame)
{
    // The counter is one instance shared by the whole process. It is reset first, so ids taken
    // elsewhere do not shift the numbers, and again at the end.
    ViewCounter& c = ViewCounter::instance();
    c.reset();
    EXPECT_EQ(c.req(), 0);
    EXPECT_EQ(c.req(), 1);
    for (int i = 2; i < 256; ++i) c.req();
    // Ids 0 to 255 are taken by now; request 257 gets 0xFFFF, which marks that none is left until
    // the next reset.
    EXPECT_EQ(c.req(), 0xFFFF);
    c.reset();
    EXPECT_EQ(c.req(), 0);
    c.reset();
}

TEST(ShareContext, PoolReuseAgeingAndUnpooled)
{
    rkit::VertexLayout a, b;
    a.begin().add(rkit::Attrib::Position, 2, rkit::AttribType::Float).end();
    b.begin().add(rkit::Attrib::Position, 3, rkit::AttribType::Float).end();
    ShareContext share;
    EXPECT_EQ(share.sharedIndexBuffer().count, 600006u);
    TempBuffer* first = share.alloc(a, 100, true);
    // A pooled buffer is larger than asked for, 128 for 100 vertices, which is why the request for
    // 120 below can get the same buffer back.
    EXPECT_EQ(first->capacity(), 128u);
    share.release(first);
    share.recyclePool();  // the next frame
    EXPECT_EQ(share.alloc(a, 120, true), first);
    // The small size would fit into the first buffer, but that one is in use and has another
    // vertex layout.
    TempBuffer* other = share.alloc(b, 10, true);
    EXPECT_NE(other, first);
    share.release(first);
    share.release(other);
    share.recyclePool();
    EXPECT_EQ(share.pooled(), 2u);
    share.recyclePool();  // second end of frame after release: freed
    EXPECT_EQ(share.pooled(), 0u);
    TempBuffer* once = share.alloc(a, 1, false);
    // An unpooled buffer has exactly the capacity asked for and does not enter the pool on
    // release.
    EXPECT_EQ(once->capacity(), 1u);
    share.release(once);  // destroyed at once (ASan sees a leak otherwise)
    EXPECT_EQ(share.pooled(), 0u);
}

TEST(ImageScale, BoundsDecimationAndEdges)
{
    // 2 x 2 to 1 x 1: the top-left pixel.
    const uint8_t four[4] = {10, 20, 30, 40};
    uint8_t one = 0;
    asset::imageBilinear(&one, 1, 1, four, 2, 2, 1);
    EXPECT_EQ(one, 10);

    // Upscaling a 2 x 2 source reads the last row and column, never past them (ASan).
    std::vector<uint8_t> src = {0, 100, 100, 200};
    std::vector<uint8_t> big(16);
    asset::imageBilinear(big.data(), 4, 4, src.data(), 2, 2, 1);
    // Index 15 is the last row and column, index 3 the end of the first row. Both equal a source
    // edge pixel exactly, so nothing from beyond the edge is mixed in.
    EXPECT_EQ(big[15], 200);
    EXPECT_EQ(big[3], 100);

    rkit::ImageContainer* wide = rkit::imageAlloc(rkit::TextureFormat::RGBA8, 3840, 2160);
    ASSERT_NE(wide, nullptr);
    std::memset(wide->data, 0x7F, wide->size);
    rkit::ImageContainer* scaled = asset::ImageScale::imageScale(wide, 1920, 1080);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width, 1920u);
    EXPECT_EQ(scaled->height, 1080u);
    // The last byte of the last pixel, so the scaling has filled the image to its very end.
    EXPECT_EQ(scaled->data[4 * 1920 * 1080 - 1], 0x7F);

    // Integer decimation keeps each block's top-left pixel.
    asset::imageScale1(scaled, 960, 960);
    // The target is a 960 x 960 box: the width needs a factor of 2, and the same factor takes the
    // height from 1080 to 540. The image is changed in place, its size field included.
    EXPECT_EQ(scaled->width, 960u);
    EXPECT_EQ(scaled->height, 540u);
    EXPECT_EQ(scaled->size, 960u * 540u * 4u);
    rkit::imageFree(scaled);

    EXPECT_EQ(asset::ImageScale::imageScale(4, 4, src.data(), 4, 2), nullptr);  // a side unchanged
}

namespace {

// A reader whose reads stop short of the size it reports.
class ShortReader : public asset::FileReaderI {
public:
    // With zeros set, reads deliver the claimed size in full and content is ignored. Otherwise
    // they stop at the end of content, however much is claimed.
    explicit ShortReader(std::string content, int64_t claimed, bool zeros = false)
        : m_content(std::move(content)), m_claimed(claimed), m_zeros(zeros)
    {
    }
    bool open(const char* path, asset::Error* err) override
    {
        if (std::strcmp(path, "missing") == 0) {
            err->setError(-3, "FileReader: Failed to open file.");
            return false;
        }
        m_pos = 0;
        return true;
    }
    void close() override {}
    int read(void* data, int size, asset::Error* err) override
    {
        if (m_zeros) {
            // As many zero bytes as the claimed size holds.
            const int n = static_cast<int>(std::min<int64_t>(size, m_claimed - m_pos));
            if (n <= 0) return 0;
            std::memset(data, 0, static_cast<size_t>(n));
            m_pos += n;
            return n;
        }
        const int n = std::min<int>(size, static_cast<int>(m_content.size()) - static_cast<int>(m_pos));
        if (n <= 0) {
            // Running out of content counts as an error here, while the zero-filled branch ends
            // with a plain 0.
            err->setError(-1, "end");
            return 0;
        }
        std::memcpy(data, m_content.data() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    long long seek(long long offset, asset::Whence::Enum whence) override
    {
        // Kept so that a test can see which origin the bridge passed on, not just where the
        // position ended up.
        lastWhence = whence;
        if (whence == asset::Whence::End)
            m_pos = m_claimed + offset;
        else if (whence == asset::Whence::Current)
            m_pos += offset;
        else
            m_pos = offset;
        return m_pos;
    }
    asset::Whence::Enum lastWhence = asset::Whence::Begin;

private:
    std::string m_content;
    int64_t m_claimed;
    bool m_zeros;
    int64_t m_pos = 0;
};

}  // namespace

TEST(AssetFiles, WholeFileLoads)
{
    auto exact = std::make_shared<ShortReader>("", 0);
    asset::setFileReader(exact);
    const rkit::Memory* empty = asset::loadMem("empty");
    ASSERT_NE(empty, nullptr);
    // loadMem adds a zero byte after the content, so an empty file gives one byte, while load
    // below reports the content's own size of 0.
    EXPECT_EQ(empty->size, 1u);
    EXPECT_EQ(empty->data[0], 0);
    rkit::release(empty);
    // Starts at a value no empty file has, so the 0 expected below must have been written by load.
    uint32_t size = 99;
    void* buffer = asset::load("empty", &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    asset::unload(buffer);
    EXPECT_EQ(asset::load("missing"), nullptr);
    const rkit::Memory* again = asset::loadMem("empty");  // the bridge still works after a miss
    EXPECT_NE(again, nullptr);
    rkit::release(again);

    asset::setFileReader(std::make_shared<ShortReader>("abc", 10));  // claims 10, delivers 3
    EXPECT_EQ(asset::loadMem("short"), nullptr);
    EXPECT_EQ(asset::load("short"), nullptr);
    // The reads would succeed to the last byte, so the null below comes from the size and not from
    // a short read.
    asset::setFileReader(std::make_shared<ShortReader>("", 257ll * 1024 * 1024, true));  // reads in full
    EXPECT_EQ(asset::load("huge"), nullptr);

    auto seeker = std::make_shared<ShortReader>("0123456789", 10);
    asset::setFileReader(seeker);
    const std::shared_ptr<asset::BridgeFileReader> bridge = asset::getFileReader();
    asset::Error err;
    ASSERT_TRUE(bridge->open("x", &err));
    // Origin 3 is none of the known ones. Counting from the end would give 10 + 4 = 14; from the
    // current position it would also be 4, so the recorded origin is checked as well.
    EXPECT_EQ(bridge->seek(4, 3), 4);  // an unknown origin seeks from the start
    EXPECT_EQ(seeker->lastWhence, asset::Whence::Begin);
    bridge->close();
    EXPECT_FALSE(bridge->open("missing", &err));
    EXPECT_EQ(err.get(), -3);
}

// The library started again with another resource root (terminal, then initSdk installing a new
// reader): the engine's loads read through the new reader, not the one it replaced.
TEST(AssetFiles, LoadsFollowTheInstalledReader)
{
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "asset_reader_roots";
    for (const char* root : {"first", "second"}) {
        std::filesystem::create_directories(base / root);
        // Each root holds a file of the same name whose content is the root's name, so the text
        // loaded tells which reader served it. The temporary stream closes, and so flushes, at the
        // end of the statement.
        std::ofstream(base / root / "shader.bin", std::ios::binary) << root;
    }
    asset::setFileReader(nullptr);  // no bridge set directly: the installed reader is used
    const auto loaded = [] {
        uint32_t size = 0;
        void* data = asset::load("shader.bin", &size);
        const std::string text = data ? std::string(static_cast<const char*>(data), size) : "(null)";
        asset::unload(data);
        return text;
    };
    for (const char* root : {"first", "second"}) {
        asset::setGlobalFileReader(std::make_shared<Brush2::iOSFileReaderImpl>((base / root).string()));
        EXPECT_EQ(loaded(), root);
    }
    asset::setGlobalFileReader(nullptr);
    std::filesystem::remove_all(base);
}

namespace {
struct LogLines : Brush2::AbsLogOut {
    std::vector<std::string> lines;
    void print(int, const char*, const char* fmt, va_list args) override
    {
        // vsnprintf cuts a longer message to 255 characters and ends it with a zero.
        char line[256];
        std::vsnprintf(line, sizeof(line), fmt, args);
        lines.emplace_back(line);
    }
    void setLogLevel(int) override {}
};
}  // namespace

TEST(ImageParse, AHeaderAboveThePixelBoundIsRefusedBeforeDecoding)
{
    // A PNG signature and header claiming 9000 x 8000 pixels (72 Mpixel), nothing after it.
    const uint8_t header[] = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0,    0,    0x23, 0x28, 0,    0,    0x1F, 0x40, 8, 6, 0, 0, 0, 0xE6, 0xB1, 0x30, 0xAB, 0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    LogLines log;
    Brush2::BrushLog::setLogOut(&log);
    EXPECT_EQ(rkit::imageParse(header, sizeof(header)), nullptr);
    // The log holds a pointer to a local object, so it is detached before the assertions, which
    // may leave the function early.
    Brush2::BrushLog::setLogOut(nullptr);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "png: 9000x8000 refused");
    EXPECT_EQ(rkit::imageParse("not a picture", 13), nullptr);
}

namespace {

// Runs `refused` in a forked child with 64 MiB of address space beyond what it holds: the child
// ends normally, and with 0 when `refused` held.
void expectRefusedWithLittleMemory(const std::function<bool()>& refused)
{
    const pid_t child = fork();
    // ASSERT macros return from the enclosing function, so this helper has to return void.
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        // The first number in statm is the total size of the address space in pages; times the
        // page size it is what the child already holds.
        statm >> pages;
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64ul << 20);
        const rlimit r{limit, limit};
        // Set after the fork, so the limit binds the child alone and the remaining tests keep
        // their memory.
        setrlimit(RLIMIT_AS, &r);
        // _exit skips exit handlers and the flushing of inherited stream buffers, which belong to
        // the parent's test run.
        _exit(refused() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A write through a null block would end the child by a signal, which this tells apart from a
    // refusal that merely failed.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

// A picture within the pixel bound whose memory cannot be had is refused, not written through
// a null image. Not under the sanitizers, whose allocator never answers null.
TEST(ImageParse, AJpegWhosePixelsFindNoMemoryIsRefused)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator ends the process instead";
#endif
    std::ifstream in(ZUV_SOURCE_DIR "/resources/skins/0.jpg", std::ios::binary);
    std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(jpeg.size(), 200u);
    // The baseline frame header: its height and width become 8192 (64 Mpixel, 256 MB of pixels).
    size_t at = 2;
    while (at + 4 < jpeg.size() && jpeg[at + 1] != 0xC0) at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    // The walk starts behind the two-byte start marker and hops over whole segments: 2 marker
    // bytes plus a length that counts its own two bytes. At the frame header, bytes 5 to 8 from
    // its start are height and width, so they must lie inside the file.
    ASSERT_LT(at + 9, jpeg.size());
    // Both are big-endian 16-bit numbers: 0x2000 is 8192. At 4 bytes a pixel, 8192 * 8192 needs
    // 256 MiB, four times the room the child gets.
    const unsigned char size[4] = {0x20, 0x00, 0x20, 0x00};
    std::memcpy(&jpeg[at + 5], size, 4);
    // Room for the decoder, none for the pixels.
    expectRefusedWithLittleMemory([&] { return rkit::imageParse(jpeg.data(), jpeg.size()) == nullptr; });
}

// A whole-file load that finds no memory for the file answers null instead of writing through
// a missing block. Not under the sanitizers, whose allocator never answers null.
TEST(AssetFiles, AFileThatFindsNoMemoryLoadsAsNothing)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator ends the process instead";
#endif
    // 200 MiB of zeros that read in full, so a null can come neither from a short read nor from a
    // read error, and the 64 MiB of room cannot hold them.
    asset::setFileReader(std::make_shared<ShortReader>("", 200ll * 1024 * 1024, true));
    // Room to go on, none for the file.
    expectRefusedWithLittleMemory([] { return asset::loadMem("big") == nullptr; });
    // The reader is shared state and would otherwise serve the loads of later tests.
    asset::setFileReader(nullptr);
}

TEST(ShaderPaths, PerBackEndAndTheBackslashFolderResolves)
{
    EXPECT_EQ(asset::shaderPath(rkit::RendererType::OpenGL, "vs_mix"), "shaders\\glsl\\vs_mix.bin");
    EXPECT_EQ(asset::shaderPath(rkit::RendererType::OpenGLES, "fs_mix"), "shaders/essl/fs_mix.bin");
    // The OpenGL paths below contain backslashes, so opening them works only if the reader takes a
    // backslash as a folder separator on this platform too.
    Brush2::iOSFileReaderImpl reader(ZUV_SOURCE_DIR "/resources/sketchsdk_runtime");
    asset::Error err;
    for (const char* name : {"vs_mix", "fs_mix", "fs_mix_win7", "vs_mesh", "fs_mesh", "vs_mesh_solid", "fs_mesh_solid"}) {
        const std::string path = asset::shaderPath(rkit::RendererType::OpenGL, name);
        ASSERT_TRUE(reader.open(path.c_str(), &err)) << path;
        char magic[4] = {};
        ASSERT_EQ(reader.read(magic, 4, &err), 4);
        EXPECT_TRUE(std::memcmp(magic, "VSH\n", 4) == 0 || std::memcmp(magic, "FSH\n", 4) == 0) << path;
        reader.close();
    }
    // One step into shaders and two back leads above the reader's root; the open must fail with
    // the reader's error code.
    EXPECT_FALSE(reader.open("shaders\\..\\..\\etc\\passwd", &err));
    EXPECT_EQ(err.get(), -3);
}

TEST(WorldUnbound, TablesColoursDirtyAndReadBacks)
{
    World* world = World::newWorld();
    world->setBackgroundColor(0x11223344);
    // The bytes are stored in reverse order. Reversing twice restores them, so setting the value
    // just read gives the original colour again.
    EXPECT_EQ(world->getBackgroundColor(), 0x44332211u);
    world->setBackgroundColor(world->getBackgroundColor());
    EXPECT_EQ(world->getBackgroundColor(), 0x11223344u);

    world->unionDirty(10, 10, 5, 5);
    // The arguments are position and size, the stored rectangle has edges: 10 + 5 is 15.
    EXPECT_EQ(world->getDirty().right, 15);
    world->unionDirty(0, 0, 1, 1);
    EXPECT_EQ(world->getDirty().left, 0);
    // The union only grows: the small rectangle at the origin pulls left to 0, while the far edges
    // stay at 15.
    EXPECT_EQ(world->getDirty().bottom, 15);
    world->unionDirty(3, 3, 0, 4);
    EXPECT_EQ(world->getDirty().right, 15);

    // Neither 0 nor -1, so the value below proves that the callback ran before pickColor returned.
    int status = 7;
    world->pickColor(0, 0, 4, 4, [&](PickColorResult r) { status = r.status; }, LAYER_FRONT);
    EXPECT_EQ(status, -1);  // at once, unbound

    const uint32_t id = world->newEntity();
    world->getDB()->getTransformTable()->newComp(id)->moveBy(1, 2);
    world->destroyEntity(id);
    EXPECT_FALSE(world->aliveEntity(id));
    // Destroying an entity retires its id but does not touch the tables; a component goes only
    // when it is deleted from its own table.
    EXPECT_NE(world->getDB()->getTransformTable()->comp(id), nullptr);  // components stay
    EXPECT_EQ(world->loadTex("texture\\x.png", 0, 0, 0), nullptr);
    delete world;
}
