/*
 * Checks the pixel geometry and slot bookkeeping of the video layouts without real video widgets.
 * A typical test attaches fake tiles to a layout, hands it an area through onSizeChanged, and
 * compares the rectangles that arrive in the tiles with worked-out numbers. Attaching comes before
 * the resize, so the resize places the full set. The remaining tests cover detached and destroyed
 * tiles, the per-mode page sizes of the layout manager, and the 16:9 content rectangle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VideoFakes.h"
#include "VideoLayouts.h"

namespace {

// Owns the tiles while a layout holds raw pointers to them. Through unique_ptr a tile keeps its
// address when the vector grows. Declared after the layout in these tests, it is destroyed first,
// so layouts must survive tiles that vanish while attached.
struct Tiles {
    std::vector<std::unique_ptr<FakeTile>> tiles;
    void attach(VideoViewLayout& layout, int n)
    {
        for (int i = 0; i < n; ++i) {
            tiles.push_back(std::make_unique<FakeTile>());
            layout.attachViewToElement(QString("u%1").arg(i), tiles.back().get(), "d");
        }
    }
    QList<QRect> rects() const
    {
        QList<QRect> out;
        for (const auto& t : tiles) out << t->pos;
        return out;
    }
};

}  // namespace

TEST(GridLayout, ColumnsAndRowsFollowTheTileCount)
{
    // Columns are the square root of the count rounded up, and rows are the count divided by
    // columns, rounded up: 17 tiles give 5 columns, then 17 / 5 = 3.4 makes 4 rows. The counts sit
    // on and just past the squares, where a column is added.
    const struct {
        int views, columns, rows;
    } table[] = {{1, 1, 1},  {2, 2, 1},  {4, 2, 2},  {5, 3, 2},  {9, 3, 3},
                 {10, 4, 3}, {16, 4, 4}, {17, 5, 4}, {25, 5, 5}, {26, 6, 5},
                 {36, 6, 6}, {37, 7, 6}, {49, 7, 7}, {50, 8, 7}, {64, 8, 8}};
    for (const auto& row : table) {
        GridLayout grid(1.0f, 64);
        Tiles tiles;
        tiles.attach(grid, row.views);
        EXPECT_EQ(grid.columns(), row.columns) << row.views;
        EXPECT_EQ(grid.rows(), row.rows) << row.views;
    }
}

TEST(GridLayout, FourTilesInA1280By720Area)
{
    GridLayout grid(1.0f, 9);
    Tiles tiles;
    tiles.attach(grid, 4);
    grid.onSizeChanged(QRect(0, 0, 1280, 720));
    // Margins and gaps are 8, so a tile is (1280 - 3 * 8) / 2 = 628 wide and (720 - 3 * 8) / 2 =
    // 348 high. The second column starts at 8 + 628 + 8 = 644, the second row at 8 + 348 + 8 =
    // 364.
    EXPECT_EQ(tiles.rects(), (QList<QRect>{QRect(8, 8, 628, 348), QRect(644, 8, 628, 348),
                                           QRect(8, 364, 628, 348), QRect(644, 364, 628, 348)}));
}

TEST(GridLayout, NoViewsPlacesNothingAndAnEmptyAreaIsOnlyStored)
{
    GridLayout grid(1.0f, 9);
    EXPECT_EQ(grid.columns(), 2);
    EXPECT_EQ(grid.rows(), 0);
    grid.onSizeChanged(QRect(0, 0, 1280, 720));
    EXPECT_TRUE(grid.elements().isEmpty());

    Tiles tiles;
    tiles.attach(grid, 1);
    // Counted after attaching, so that only moves caused by the resize can make a difference.
    const int moves = tiles.tiles[0]->moves;
    grid.onSizeChanged(QRect(0, 0, 0, 0));
    EXPECT_EQ(grid.area(), QRect(0, 0, 0, 0));
    EXPECT_EQ(tiles.tiles[0]->moves, moves);
}

TEST(StripLayouts, TopStripAndRightColumnShrinkTilesToFit)
{
    ListOnTopLayout top(1.0f, 8);
    Tiles a;
    a.attach(top, 3);
    top.onSizeChanged(QRect(0, 0, 1000, 200));
    // The row is centred: three tiles of 103 and two gaps of 16 take 341, and (1000 - 341) / 2
    // gives 329 after truncation.
    EXPECT_EQ(a.rects(),
              (QList<QRect>{QRect(329, 0, 103, 57), QRect(448, 0, 103, 57), QRect(567, 0, 103, 57)}));

    ListOnRightLayout right(1.0f, 6);
    Tiles b;
    b.attach(right, 3);
    right.onSizeChanged(QRect(0, 0, 300, 800));
    // Here the centring is vertical: three tiles of 116 and two gaps of 8 take 364, leaving (800 -
    // 364) / 2 = 218 above.
    EXPECT_EQ(b.rects(),
              (QList<QRect>{QRect(8, 218, 206, 116), QRect(8, 342, 206, 116), QRect(8, 466, 206, 116)}));
}

TEST(StripLayouts, StripsPlaceEvenInAnEmptyArea)
{
    ListOnTopLayout top(1.0f, 8);
    Tiles a;
    a.attach(top, 1);
    const int moves = a.tiles[0]->moves;
    // Unlike the grid, a strip has no early exit for an empty area.
    top.onSizeChanged(QRect());
    EXPECT_GT(a.tiles[0]->moves, moves);
}

TEST(FloatLayout, FirstTileLeavesRoomForThePageButtonWithSeveralPages)
{
    // The offset depends on there being more than one page, not on how many: 2 and 5 pages both
    // start at 32.
    for (const auto& [pages, top] : {std::pair{1, 8}, std::pair{2, 32}, std::pair{5, 32}}) {
        FloatLayout layout(1.0f, 4);
        layout.setPageCount(pages);
        Tiles tiles;
        tiles.attach(layout, 2);
        layout.onSizeChanged(QRect(0, 0, 226, 400));
        EXPECT_EQ(tiles.tiles[0]->pos, QRect(8, top, 210, 118)) << pages;
        EXPECT_EQ(tiles.tiles[1]->pos, QRect(8, top + 130, 210, 118)) << pages;
    }
}

TEST(VideoViewLayout, DetachByUserKeepsSlotsWhileFullDetachRemovesThem)
{
    ListOnTopLayout top(1.0f, 8);
    Tiles tiles;
    tiles.attach(top, 3);
    top.onSizeChanged(QRect(0, 0, 1000, 200));
    // The one-argument form empties the slot but keeps it, so the neighbour stays at x 448 instead
    // of being recentred.
    top.detachViewToElement("u0");
    EXPECT_EQ(top.elements().size(), 3);
    EXPECT_FALSE(top.elements()[0].hasView());
    EXPECT_EQ(top.elements()[1].rect.x(), 448);

    top.detachViewToElement("u1", nullptr, "d");
    EXPECT_EQ(top.elements().size(), 2);
    // Two slots remain but only u2 has a view, since the slot of u0 is still there, empty.
    EXPECT_EQ(top.getViewCount(), 1);
}

TEST(VideoViewLayout, DestroyedTileFreesItsSlot)
{
    VideoViewLayout base;
    // The empty slot added first is the one the attach below fills, hence index 0.
    base.addRenderElement(IVideoElement());
    auto tile = std::make_unique<FakeTile>();
    base.attachViewToElement("a", tile.get(), "d");
    EXPECT_TRUE(base.elements()[0].hasView());
    tile.reset();
    EXPECT_FALSE(base.elements()[0].hasView());
    base.updateElementsRect();  // must not touch the destroyed tile
}

TEST(MeetingLayoutManager, ModesPerPageAndUnknownMode)
{
    MeetingLayoutManager manager(1.0f, 16);
    const struct {
        int mode, perPage;
    } table[] = {{LayoutGrid, 16}, {LayoutListOnTop, 8}, {LayoutListOnRight, 6}, {LayoutFloat, 4}};
    for (const auto& row : table) {
        ASSERT_NE(manager.getLayoutByMode(row.mode), nullptr);
        EXPECT_EQ(manager.getLayoutByMode(row.mode)->getMaxViewsPerPage(), row.perPage);
    }
    EXPECT_EQ(manager.getLayoutByMode(7), nullptr);
    // An unknown mode must be ignored here, as there is no layout to change.
    manager.SetMaxViewsPerPage(7, 3);
    // Zero and negative sizes are raised to 1, so a page holds at least one tile.
    for (int n : {0, -3}) {
        manager.SetMaxViewsPerPage(LayoutGrid, n);
        EXPECT_EQ(manager.getLayoutByMode(LayoutGrid)->getMaxViewsPerPage(), 1);
    }
    manager.loadLayout();  // afresh, with the configured page size
    EXPECT_EQ(manager.getLayoutByMode(LayoutGrid)->getMaxViewsPerPage(), 16);
}

TEST(MeetingContentRect, SixteenByNineInsideTheWindow)
{
    const struct {
        int w, h;
        bool ratio;
        // 1600 wide needs 1600 * 9 / 16 = 900 of height, so a 1000 high window leaves bands of 50.
        // An excess of a single pixel, as in 1601 x 900, is not trimmed, and without the ratio
        // flag the whole window is used.
        QRect expected;
    } table[] = {
        {1600, 1000, true, QRect(0, 50, 1600, 900)}, {2000, 900, true, QRect(200, 0, 1600, 900)},
        {1600, 900, true, QRect(0, 0, 1600, 900)},   {1601, 900, true, QRect(0, 0, 1601, 900)},
        {1600, 901, true, QRect(0, 0, 1600, 901)},   {1600, 1000, false, QRect(0, 0, 1600, 1000)},
    };
    for (const auto& row : table)
        EXPECT_EQ(meetingContentRect(row.w, row.h, row.ratio), row.expected) << row.w << "x" << row.h;
}
