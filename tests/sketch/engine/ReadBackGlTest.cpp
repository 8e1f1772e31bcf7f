// Batched read-backs of layer rectangles on llvmpipe.
#include <gtest/gtest.h>

#include <atomic>

#include "../support/EngineFixture.h"
#include "graphics/engine/gfx/Shape2d.h"

using test::EngineGl;
using test::onRender;

namespace {

struct Answer {
    gfx::PickColorResult result;
    std::vector<uint8_t> lowestRow;  // the request's first row through getRowBase
    std::vector<uint8_t> topRow;
};

// Draws frames until the condition holds.
bool pump(const std::function<bool()>& done)
{
    Brush2::RenderThread* rt = Brush2::RenderThread::get();
    return test::eventually([&] {
        rt->wakeUp();
        rt->requestRender();
        bool d = false;
        onRender([&] { d = done(); });
        return d;
    });
}

gfx::PickColorCallback into(std::vector<Answer>& answers)
{
    return [&answers](gfx::PickColorResult r) {
        Answer a;
        a.result = r;
        if (r.status == 0) {
            a.lowestRow.assign(r.getRowBase(0), r.getRowBase(0) + r.getRowBytes());
            a.topRow.assign(r.getRowBase(r.height - 1), r.getRowBase(r.height - 1) + r.getRowBytes());
        }
        answers.push_back(a);
    };
}

void addRed(gfx::World* world, float x, float y, float w, float h)
{
    gfx::Shape2dComp* c = world->getDB()->getShape2dTable()->newComp(world->newEntity());
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        gfx::PosTexColorVertex v{};
        v.init(xs[i], ys[i], -2, -2, 0xFF0000FFu);
        c->addVertex(v);
    }
    c->setVisible(true);
}

}  // namespace

TEST_F(EngineGl, RequestsOfAFrameShareOneReadBackWithTheirOwnRows)
{
    test::HeadlessWindow& window = makeWindow(100, 100);
    bind(window);
    std::vector<Answer> answers;
    bool asked = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!asked) {
            asked = true;
            addRed(world, 90, 90, 10, 5);  // the upper half of the second rectangle
            world->pickColor(0, 0, 10, 10, into(answers), gfx::LAYER_FRONT);
            world->pickColor(90, 90, 10, 10, into(answers), gfx::LAYER_FRONT);
            // Refused at once: zero width, negative x, one pixel past the right or bottom edge.
            world->pickColor(0, 0, 0, 5, into(answers), gfx::LAYER_FRONT);
            world->pickColor(-1, 0, 5, 5, into(answers), gfx::LAYER_FRONT);
            world->pickColor(91, 0, 10, 5, into(answers), gfx::LAYER_FRONT);
            world->pickColor(0, 91, 5, 10, into(answers), gfx::LAYER_FRONT);
            EXPECT_EQ(answers.size(), 4u);
        }
        world->updateFrame();
    };
    ASSERT_TRUE(pump([&] { return answers.size() == 6; }));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(answers[i].result.status, 1);
    const gfx::PickColorResult& a = answers[4].result;
    const gfx::PickColorResult& b = answers[5].result;
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(a.bufferWidth, 100);
    EXPECT_EQ(a.bufferHeight, 100);
    EXPECT_EQ(b.xOffset, 90);
    EXPECT_EQ(b.getRowBase(0), b.pixels + (static_cast<size_t>(b.yOffset) * 100 + 90) * 4);
    // The second request's lowest row (y 99) is not red, its top row (y 90) is.
    EXPECT_EQ(answers[5].lowestRow[0], 0);
    EXPECT_EQ(answers[5].topRow[0], 0xFF);
    EXPECT_EQ(answers[4].topRow[0], 0);
}

TEST_F(EngineGl, ReadBackBatchesFollowFrameBuffersScreenshotsAndOverrun)
{
    test::HeadlessWindow& window = makeWindow(32, 32);
    bind(window);
    std::vector<Answer> answers;
    bool asked = false;
    view->onUpdate = [&](gfx::IWorld*) {
        if (!asked) {
            asked = true;
            // Alternating frame buffers: a batch per change, so each buffer is one pixel.
            for (int i = 0; i < 8; ++i)
                world->pickColor(i, i, 1, 1, into(answers), i % 2 ? gfx::LAYER_BACK : gfx::LAYER_FRONT);
            // A screenshot is read alone; a later request does not join it.
            world->shotscreen(20, 20, 2, 2, into(answers), gfx::LAYER_FRONT);
            world->pickColor(25, 25, 1, 1, into(answers), gfx::LAYER_FRONT);
        }
        world->updateFrame();
    };
    ASSERT_TRUE(pump([&] { return answers.size() == 10; }));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(answers[i].result.status, 0);
        EXPECT_EQ(answers[i].result.bufferWidth, 1) << i;
    }
    // More than six batches between two updates, a screenshot alone (2 x 2) and one after it.
    EXPECT_EQ(answers[8].result.bufferWidth, 2);
    EXPECT_EQ(answers[9].result.bufferWidth, 1);
}

TEST_F(EngineGl, CancelDeliversNothingAndAMissingBufferAnswersOne)
{
    test::HeadlessWindow& window = makeWindow(32, 32);
    bind(window);
    std::vector<Answer> answers, later;
    int step = 0;
    view->onUpdate = [&](gfx::IWorld*) {
        gfx::PickColorSystem* pick = world->getRenderSystem()->getPickColorSystem();
        if (step == 0) {
            world->pickColor(0, 0, 4, 4, into(answers), gfx::LAYER_FRONT);
            world->shotscreen(0, 0, 4, 4, into(answers), gfx::LAYER_FRONT);
            pick->cancel();
            gfx::PickColorSystem::s_failNextBuffer = true;
            world->shotscreen(0, 0, 4, 4, into(later), gfx::LAYER_FRONT);
            EXPECT_EQ(later.size(), 1u);  // answered within the call
            world->pickColor(1, 1, 2, 2, into(later), gfx::LAYER_FRONT);
        }
        ++step;
        world->updateFrame();
    };
    ASSERT_TRUE(pump([&] { return later.size() == 2 && step > 6; }));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(later[0].result.status, 1);
    EXPECT_EQ(later[1].result.status, 0);
}
