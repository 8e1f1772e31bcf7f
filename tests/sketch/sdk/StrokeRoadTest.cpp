// A stroke drawn on a board through the library's own road: the builder installed at start-up,
// pointer events posted by the host, the render thread and llvmpipe; the stroke's pixels are read
// back from the board's world.
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "SdkFixture.h"
#include "sdk/BrushV2NetHelper.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/PageImages.h"
#include "brush2/shape/TextShape.h"
#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/engine/gfx/PickColor.h"
#include "graphics/engine/gfx/World.h"
#include "../support/HeadlessGl.h"

namespace {

struct Pixels {
    int status = -2, width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows lowest first, as the read-back delivers them
    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4; }
};

// The board comes from the library's host API; it is bound to a headless window on llvmpipe
// (a board window's own ARGB visual has no EGL configuration under Xvfb).
class StrokeRoadTest : public SdkFixture {
protected:
    static void SetUpTestSuite() { initWithShippedResources("stroke-road-resources"); }
    void SetUp() override
    {
        SdkFixture::SetUp();
        view = BrushV2View::create("road-uuid", nextBusinessId(), true, 1800, 1000);
        ASSERT_NE(view, nullptr);
        board = dynamic_cast<Brush2::BrushView*>(view->nativeView());
        ASSERT_NE(board, nullptr);
        window = std::make_unique<test::HeadlessWindow>(600, 400);
        Brush2::RenderThread::get()->postCreateEngine(board, window.get());
        Brush2::RenderThread::get()->waitUntilReady();
        ASSERT_TRUE(board->isBinding());
        bool bound = false;
        Brush2::RenderThread::get()->runAndWait([&] { bound = board->getWorld() && board->getWorld()->isBind(); });
        ASSERT_TRUE(bound) << "no GL surface on llvmpipe";
    }
    void TearDown() override
    {
        Brush2::RenderThread* rt = Brush2::RenderThread::get();
        if (board) {
            rt->postDestroyEngine(false);
            rt->waitUntilDestroy();
        }
        if (view) {
            EXPECT_TRUE(view->destroy());
        }
        SdkFixture::TearDown();
    }
    static void settle()
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        Brush2::RenderThread::get()->post([done] { done->set_value(); });
        ASSERT_EQ(ran.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    void motion(uint64_t type, float x, float y)
    {
        BrushMotionEvent e;
        e.eventType = type;
        e.x = x;
        e.y = y;
        e.pointId = 0;
        view->postMotionEvent(e);
    }
    // The whole main layer once a frame after the request has been drawn.
    Pixels readBack(int width, int height)
    {
        auto out = std::make_shared<Pixels>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        Brush2::RenderThread* rt = Brush2::RenderThread::get();
        rt->post([this, out, done, width, height] {
            auto* world = static_cast<gfx::World*>(board->getWorld());
            world->shotscreen(
                0, 0, width, height,
                [out, done](gfx::PickColorResult r) {
                    out->status = r.status;
                    if (r.status == 0) {
                        out->width = r.width;
                        out->height = r.height;
                        for (int row = 0; row < r.height; ++row) {
                            const auto* base = reinterpret_cast<const uint8_t*>(r.getRowBase(row));
                            out->rgba.insert(out->rgba.end(), base, base + r.width * 4);
                        }
                    }
                    *done = true;
                },
                gfx::LAYER_MAIN);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!*done && std::chrono::steady_clock::now() < deadline) {
            rt->wakeUp();
            rt->requestRender();
            QTest::qWait(5);
        }
        EXPECT_TRUE(*done) << "no read-back arrived";
        return *out;
    }

    std::shared_ptr<BrushV2View> view;
    std::unique_ptr<test::HeadlessWindow> window;
    Brush2::BrushView* board = nullptr;
};

}  // namespace

TEST_F(StrokeRoadTest, APenStrokeIsDrawnWhereThePointerWent)
{
    // Every board of the library draws with the library's own builder.
    EXPECT_NE(dynamic_cast<effects::BrushGraphicsBuilder*>(board->getGraphicsBuilder()), nullptr);
    view->postToolEvent(BrushToolEvent(1002));
    // A pen 12 pixels wide (1/50 of the 600-pixel view, in 1600ths) in an opaque blue.
    view->postToolEvent(BrushToolEvent(1045, 1001, 0, -1, 32, ""));
    view->postToolEvent(BrushToolEvent(1045, 2001, static_cast<int>(0xFFE04020u), -1, 0, ""));
    settle();

    // View pixels of the 600 x 400 window.
    motion(2001, 100, 150);
    for (int x = 120; x <= 500; x += 20) motion(2002, static_cast<float>(x), 150);
    motion(2003, 500, 150);
    settle();

    unsigned colour = 0;
    float width = 0;
    int strokes = 0;
    Brush2::RenderThread::get()->runAndWait([&] {
        for (auto& shape : *board->getCurScene()->getShapes())
            if (auto* line = dynamic_cast<Brush2::LineShape*>(shape.get())) {
                ++strokes;
                colour = line->getLineConfig().gradient.getColor(0);
                width = line->getLineConfig().width;
            }
    });
    ASSERT_EQ(strokes, 1);
    EXPECT_NEAR(width, 12.0f, 0.01f);
    const int r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF, a = colour >> 24 & 0xFF;
    ASSERT_EQ(a, 255) << "the pen draws opaque";

    const Pixels px = readBack(600, 400);
    ASSERT_EQ(px.status, 0);
    ASSERT_EQ(px.width, 600);
    ASSERT_EQ(px.height, 400);
    auto isInk = [&](int x, int y) {
        const uint8_t* p = px.at(x, y);
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3 && p[3] >= 250;
    };
    // The centre line in the pen colour from end to end, round caps just beyond the ends.
    for (int x = 100; x <= 500; x += 10) EXPECT_TRUE(isInk(x, 150)) << "centre line at x " << x;
    EXPECT_TRUE(isInk(100 - static_cast<int>(width / 2) + 1, 150)) << "start cap";
    EXPECT_TRUE(isInk(500 + static_cast<int>(width / 2) - 1, 150)) << "end cap";
    // Nothing far from it.
    const int clear = static_cast<int>(width) + 4;
    for (int x = 20; x < 600; x += 40) {
        EXPECT_FALSE(isInk(x, 150 - clear)) << x;
        EXPECT_FALSE(isInk(x, 150 + clear)) << x;
    }
    EXPECT_FALSE(isInk(60, 150));
    EXPECT_FALSE(isInk(560, 150));
}

// A text that arrives from a peer is laid out with the packaged font and drawn in its box.
TEST_F(StrokeRoadTest, ATextIsDrawnInItsBox)
{
    auto dark = [](const Pixels& px, const geom::Rect& inside) {
        int in = 0, out = 0;
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x) {
                const uint8_t* p = px.at(x, y);
                if (p[3] < 200 || p[0] > 80 || p[1] > 80 || p[2] > 80) continue;
                const bool within = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                ++(within ? in : out);
            }
        return std::make_pair(in, out);
    };
    const Pixels before = readBack(600, 400);
    ASSERT_EQ(before.status, 0);
    EXPECT_EQ(dark(before, {0, 0, 600, 400}).first, 0);

    std::shared_ptr<Brush2::TextShape> text;
    Brush2::RenderThread::get()->runAndWait([&] {
        Brush2::Scene* page = board->getCurScene();
        text = std::make_shared<Brush2::TextShape>(page->getLocalContext());
        text->init(Brush2::Point(100, 100));
        text->setMouseUp(true);
        page->addShape(text, true);
        const std::u16string words = u"HHHH";
        gfx::TextMarker m;
        m.text.setData(reinterpret_cast<const short*>(words.data()), static_cast<int>(words.size()));
        gfx::TextStyleField run;
        run.end = static_cast<int>(words.size()) - 1;
        run.markup.fontSizeF = 0.05f;
        run.markup.fontColor = static_cast<int>(0xFF000000u);
        m.styles.push_back(run);
        Brush2::Point lt(100, 100), rb(500, 300);
        text->remoteUpdateText(lt, rb, m);
    });
    const Pixels after = readBack(600, 400);
    ASSERT_EQ(after.status, 0);
    geom::Rect bound;
    int texts = 0;
    Brush2::RenderThread::get()->runAndWait([&] {
        auto* world = static_cast<gfx::World*>(board->getWorld());
        world->getDB()->getTextTable()->foreach([&](uint32_t, gfx::TextComp* c) {
            if (!c->getVisible()) return;
            ++texts;
            bound = c->getBound();
        });
    });
    ASSERT_EQ(texts, 1);
    const auto [in, out] = dark(after, bound);
    EXPECT_GT(in, 100) << "the glyphs' pixels";
    EXPECT_EQ(out, 0);
    Brush2::RenderThread::get()->runAndWait([&] { text.reset(); });
}

// The pointer marker's mesh as the hover shape makes it: the picture on a 30-pixel square.
TEST_F(StrokeRoadTest, AMeshDrawsItsPicture)
{
    effects::IGraphicsShape2d* mesh = nullptr;
    bool loaded = false;
    Brush2::RenderThread::get()->runAndWait([&] {
        auto* world = static_cast<gfx::World*>(board->getWorld());
        gfx::Tex2d* tex = world->loadTex("texture\\laser.png", 0, 0, 0);
        loaded = tex != nullptr;
        if (!loaded) return;
        mesh = board->getGraphicsBuilder()->newGraphicsShape2d();
        mesh->setVisible(true);
        mesh->setZOrder(65336);
        mesh->setLayer(1);
        mesh->setBlend(2);
        mesh->setType(5);
        mesh->clear();
        const float x = 300, y = 200, corners[4][4] = {
                                          {x - 15, y - 15, 0, 0}, {x + 15, y - 15, 1, 0}, {x + 15, y + 15, 1, 1}, {x - 15, y + 15, 0, 1}};
        for (const auto& c : corners) {
            gfx::PosTexColorVertex v;
            v.init(c[0], c[1], c[2], c[3], 0xFFFFFFFFu);
            mesh->addVertex(v);
        }
        mesh->setTex2d(tex);
        mesh->setStable();
    });
    ASSERT_TRUE(loaded);
    const Pixels px = readBack(600, 400);
    ASSERT_EQ(px.status, 0);
    // The picture's red centre, nothing beyond the square.
    const uint8_t* centre = px.at(300, 200);
    EXPECT_GT(centre[3], 100);
    EXPECT_GT(centre[0], 150);
    EXPECT_GT(centre[0], centre[1] + 50);
    for (const auto& [x, y] : {std::pair{320, 200}, std::pair{300, 220}, std::pair{270, 170}, std::pair{331, 231}})
        EXPECT_EQ(px.at(x, y)[3], 0) << x << "," << y;
    Brush2::RenderThread::get()->runAndWait([&] {
        delete mesh;
        board->getWorld()->unload("texture\\laser.png");
    });
}

// A mask layer a peer laid over the middle of the page hides it: the named picture is one we do not
// have, so the layer shows the shipped default picture, opaque, over its region and nowhere else.
TEST_F(StrokeRoadTest, AReceivedMaskLayerCoversItsRegion)
{
    int sceneId = 0;
    Brush2::RenderThread::get()->runAndWait([&] { sceneId = board->getCurScene()->getSceneId(); });
    auto* event = new Brush2::Shape2dEvent(Brush2::EventType(7100), false);
    event->setBusinessId(view->businessId());
    event->setContextId("peer-context");
    event->setSceneId(sceneId);
    Brush2::Shape2dInfo info;
    info.setStartX(0.25f);
    info.setStartY(0.25f);
    info.setEndX(0.75f);
    info.setEndY(0.75f);
    info.setName("a-picture-only-the-peer-has.png");
    event->addShape(info);
    board->triggerEventFromNet("peer", event, {});
    settle();
    int masks = 0;
    Brush2::RenderThread::get()->runAndWait([&] {
        for (auto& shape : *board->getCurScene()->getShapes())
            if (dynamic_cast<Brush2::ImageMaskLayerShape*>(shape.get())) ++masks;
    });
    ASSERT_EQ(masks, 1);

    const Pixels px = readBack(600, 400);
    ASSERT_EQ(px.status, 0);
    // The default picture is a light grey card.
    auto covered = [&](int x, int y) {
        const uint8_t* p = px.at(x, y);
        return p[3] >= 250 && p[0] > 180 && p[0] < 230 && std::abs(p[0] - p[1]) < 12;
    };
    EXPECT_TRUE(covered(300, 200)) << "the middle of the page shows through";
    int coveredAcross = 0;
    for (int x = 0; x < 600; x += 10) coveredAcross += covered(x, 200) ? 1 : 0;
    EXPECT_GT(coveredAcross, 5);
    EXPECT_LT(coveredAcross, 55) << "the layer covers more than its region";
    EXPECT_EQ(px.at(2, 2)[3], 0) << "the page's corner is covered";
}

namespace {

// Keeps every unit the boards send, in order.
class Capture : public BrushV2NetDelegate {
public:
    void send(const char*, const char* data, int size, int) override
    {
        std::lock_guard lock(mutex);
        units.emplace_back(data, static_cast<size_t>(size));
    }
    std::mutex mutex;
    std::vector<std::string> units;
};

}  // namespace

// Every unit a board sent, handed to a late joiner between the begin and end markers from a
// thread of its own as the meeting replays a class, shows what the same units show taken as they
// come, pixel for pixel, and the sender's board but for the rounding of the wire's fractions:
// strokes in two colours crossing each other, so the order they were drawn in shows too.
TEST_F(StrokeRoadTest, ALateJoinerGivenTheUnitsShowsTheSendersBoard)
{
    auto capture = std::make_shared<Capture>();
    BrushV2NetHelper::shareInstance()->setDelegate(capture);
    view->postToolEvent(BrushToolEvent(1002, 5));
    view->postToolEvent(BrushToolEvent(1045, 1001, 0, -1, 24, ""));
    for (int s = 0; s < 40; ++s) {
        view->postToolEvent(BrushToolEvent(1045, 2001, static_cast<int>(s % 2 ? 0xFFE04020u : 0xFF2040E0u), -1, 0, ""));
        const float x0 = 40.0f + static_cast<float>(s % 10) * 50, y0 = 60.0f + static_cast<float>(s / 10) * 70;
        motion(2001, x0, y0);
        for (int i = 1; i < 9; ++i)
            motion(2002, x0 + static_cast<float>(i) * 12, y0 + static_cast<float>(i % 2 ? i * 9 : -i * 3));
        motion(2003, x0 + 110, y0 + 40);
    }
    settle();
    const Pixels sender = readBack(600, 400);
    ASSERT_EQ(sender.status, 0);
    std::vector<std::string> units;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (units.size() < 40 * 11 + 2 && std::chrono::steady_clock::now() < deadline) {
        QTest::qWait(10);
        std::lock_guard lock(capture->mutex);
        units = capture->units;
    }
    BrushV2NetHelper::shareInstance()->setDelegate(nullptr);
    ASSERT_GE(units.size(), 40u * 11 + 2) << "the strokes and their colours were sent";

    // The board before goes; a joiner takes its whiteboard and is given the units.
    const int businessId = view->businessId();
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    auto join = [&](bool replay) {
        rt->postDestroyEngine(false);
        rt->waitUntilDestroy();
        EXPECT_TRUE(view->destroy());
        view = BrushV2View::create("joiner-uuid", businessId, true, 1800, 1000);
        board = view ? dynamic_cast<Brush2::BrushView*>(view->nativeView()) : nullptr;
        if (!board) {
            ADD_FAILURE() << "no joiner's board";
            return Pixels{};
        }
        window = std::make_unique<test::HeadlessWindow>(600, 400);
        rt->postCreateEngine(board, window.get());
        rt->waitUntilReady();
        if (replay) view->postToolEvent(BrushToolEvent(5003));
        std::thread host([&units] {
            for (const std::string& unit : units)
                SketchSdk::get()->recvData("sender-client", unit.data(), static_cast<int>(unit.size()));
        });
        host.join();
        if (replay) view->postToolEvent(BrushToolEvent(5004));
        settle();
        int strokes = 0;
        rt->runAndWait([&] {
            for (auto& shape : *board->getCurScene()->getShapes())
                if (dynamic_cast<Brush2::LineShape*>(shape.get())) ++strokes;
        });
        EXPECT_EQ(strokes, 40);
        return readBack(600, 400);
    };
    const Pixels live = join(false);
    const Pixels replayed = join(true);
    ASSERT_EQ(live.status, 0);
    ASSERT_EQ(replayed.status, 0);
    ASSERT_EQ(replayed.rgba.size(), sender.rgba.size());
    ASSERT_EQ(live.rgba.size(), sender.rgba.size());
    int differing = 0, offByMore = 0, inked = 0;
    for (size_t i = 0; i < sender.rgba.size(); ++i) {
        if (replayed.rgba[i] != live.rgba[i]) ++differing;
        if (std::abs(replayed.rgba[i] - sender.rgba[i]) > 1) ++offByMore;
        if (i % 4 == 3 && sender.rgba[i] != 0) ++inked;
    }
    EXPECT_GT(inked, 5000) << "the sender's board shows its strokes";
    EXPECT_EQ(differing, 0) << "values that differ between the replayed and the live joiner's board";
    EXPECT_EQ(offByMore, 0) << "values more than one step off the sender's board";
}
