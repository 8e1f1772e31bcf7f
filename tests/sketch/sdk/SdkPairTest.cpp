/*
 * Checks how the library records the one current pair of view and window, and when it lets either
 * go. bindWindow records the pair, unbindWindow separates the two but keeps the record, and
 * deleting a member of the pair clears it. A view that is still bound outside the recorded pair
 * refuses deletion until its window is unbound.
 */
#include "SdkFixture.h"
#include "sdk/BrushV2Window.h"

namespace {

// The library object is shared by all tests in the process, so a pair left recorded by one test
// would be seen by the next; each test that binds one also deletes its view.
class SdkPairTest : public SdkFixture {
protected:
    SketchSdk* sdk = SketchSdk::get();
    // Qt hides a widget when its parent changes, so show() has to follow setParent(). The parent
    // then owns the window and deletes it in TearDown.
    BrushV2Window* placed(const QRect& frame)
    {
        BrushV2Window* w = sdk->newBrushWindow(frame);
        w->setParent(parent.get());
        w->show();
        return w;
    }
};

TEST_F(SdkPairTest, TeardownInTheHostsOrder)
{
    auto view = sdk->newBrushView("me", nextBusinessId(), true, 1800, 1000);
    ASSERT_NE(view, nullptr);
    BrushV2Window* window = placed(QRect(0, 0, 400, 300));
    ASSERT_TRUE(sdk->bindWindow(view, window));
    EXPECT_EQ(sdk->getBindView(), view);
    EXPECT_EQ(sdk->getBindWindow(), window);
    EXPECT_FALSE(sdk->bindWindow(view, window));  // refused: the pair stays
    EXPECT_EQ(sdk->getBindView(), view);
    sdk->unbindWindow(window);
    EXPECT_EQ(sdk->getBindView(), view);  // unbinding leaves the pair recorded
    // Clears the record, yet the window object still exists: destory() is called on it below.
    sdk->deleteBrushWindow(window);
    EXPECT_EQ(sdk->getBindWindow(), nullptr);
    EXPECT_EQ(sdk->getBindView(), nullptr);
    window->destory();
    EXPECT_TRUE(sdk->deleteBrushView(view));
    EXPECT_TRUE(view->isDestroyed());
}

TEST_F(SdkPairTest, DeletingTheCurrentViewUnbindsItFirst)
{
    auto view = sdk->newBrushView("me", nextBusinessId(), true, 1800, 1000);
    BrushV2Window* window = placed(QRect(0, 0, 400, 300));
    ASSERT_TRUE(sdk->bindWindow(view, window));
    EXPECT_TRUE(sdk->deleteBrushView(view));
    EXPECT_FALSE(window->isBindView());
    EXPECT_EQ(sdk->getBindView(), nullptr);
}

TEST_F(SdkPairTest, DeletingAnotherViewOrWindowKeepsTheBoundPair)
{
    auto current = sdk->newBrushView("me", nextBusinessId(), true, 1800, 1000);
    auto spare = sdk->newBrushView("me", nextBusinessId(), true, 1800, 1000);
    BrushV2Window* window = placed(QRect(0, 0, 400, 300));
    BrushV2Window* other = placed(QRect(0, 0, 100, 100));
    ASSERT_TRUE(sdk->bindWindow(current, window));
    EXPECT_TRUE(sdk->deleteBrushView(spare));
    sdk->deleteBrushWindow(other);
    EXPECT_EQ(sdk->getBindView(), current);
    EXPECT_EQ(sdk->getBindWindow(), window);
    EXPECT_TRUE(window->isBindView());
    EXPECT_TRUE(sdk->deleteBrushView(current));
}

TEST_F(SdkPairTest, AViewBoundElsewhereIsNotDestroyed)
{
    auto current = sdk->newBrushView("me", nextBusinessId(), true, 1800, 1000);
    auto elsewhere = sdk->newBrushView("me", nextBusinessId(), true, 1800, 1000);
    BrushV2Window* w1 = placed(QRect(0, 0, 100, 100));
    BrushV2Window* w2 = placed(QRect(0, 0, 100, 100));
    // Bound by the host itself, not as the current pair; no other window binds meanwhile.
    ASSERT_TRUE(w2->bindView(elsewhere));
    // Both current and w1 are free; the bind is refused because another view is bound at the time,
    // and nothing is recorded.
    EXPECT_FALSE(sdk->bindWindow(current, w1));
    EXPECT_EQ(sdk->getBindView(), nullptr);
    EXPECT_FALSE(sdk->deleteBrushView(elsewhere));
    EXPECT_FALSE(elsewhere->isDestroyed());
    // Works on a window that was never part of the recorded pair, and frees its view for deletion.
    sdk->unbindWindow(w2);
    EXPECT_TRUE(sdk->deleteBrushView(elsewhere));
    EXPECT_TRUE(sdk->deleteBrushView(current));
}

TEST_F(SdkPairTest, ConfigAndRecvBeforeAnyWhiteboard)
{
    ASSERT_NE(sdk->getConfig(), nullptr);
    EXPECT_EQ(*sdk->getConfig()->rootResDir, ZUV_SOURCE_DIR "/resources/sketchsdk_runtime");
    const char junk[] = "not an event";
    // The size counts the closing zero byte, 13 in all. Data that is no event must be ignored,
    // with or without a board to receive it.
    sdk->recvData("peer", junk, sizeof junk);
    EXPECT_EQ(sdk->getBindView(), nullptr);
}

}  // namespace
