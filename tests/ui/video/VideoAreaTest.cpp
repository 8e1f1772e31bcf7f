/*
 * Checks the arithmetic behind the video area as plain functions and values, without widgets. The
 * first group covers where the strip, the active video and the operating area lie in a panel and
 * how pages are counted and turned. The layer tests cover the list of floating camera windows: its
 * limit, its ids and the JSON form of a window's layout. The last group checks planPageFill(),
 * which turns a registry snapshot and a page position into the slots to show.
 */
#include <gtest/gtest.h>

#include "GalleryFill.h"
#include "LayerList.h"
#include "MeetingVideoManagerEx.h"
#include "VideoAreaGeometry.h"

namespace {

using namespace videoarea;

const QRect kPanel(0, 0, 1280, 720);

TEST(VideoAreaTest, StripHeightFollowsWidthAndFallsBackOnFlatPanels)
{
    struct Case {
        int w, h;
        float s;
        int expected;
    };
    // The heights fit a part that grows with the width plus 20 per unit of scale: width 1280 gives
    // 78 + 20 = 98, or 78 + 40 = 118 at scale 2, and 1920 gives 117 + 20 = 137. At 1920x400 the
    // panel is too flat for 137 and gets 98.
    const Case cases[] = {{1280, 720, 1, 98}, {1920, 1080, 1, 137}, {1000, 720, 1, 80},
                          {1920, 400, 1, 98}, {1280, 720, 2, 118}};
    for (const Case& c : cases) EXPECT_EQ(stripHeight(c.w, c.h, c.s), c.expected) << c.w << "x" << c.h;
}

TEST(VideoAreaTest, ViewsByLayoutAndRoomMode)
{
    struct Case {
        bool teaching;
        int layout;
        bool strip;
        int entries;
        QRect gallery, active;
        bool floating;
    };
    // Where there is an active video it ends at y 664, which leaves 56 px at the bottom. A strip
    // on top takes 98 of that (98 + 566 = 664) and a side gallery takes 158 of the width (1122 +
    // 158 = 1280). Without a strip, two entries start the video at y 16 and a single one at 0. In
    // the teaching rows the strip stays on top for both layouts.
    const Case cases[] = {
        {false, 2, true, 3, QRect(1122, 0, 158, 720), QRect(0, 0, 1122, 664), false},
        {false, 1, true, 3, QRect(0, 0, 1280, 98), QRect(0, 98, 1280, 566), false},
        {false, 1, false, 2, QRect(), QRect(0, 16, 1280, 648), false},
        {false, 1, false, 1, QRect(), QRect(0, 0, 1280, 664), false},
        {false, 0, true, 3, kPanel, QRect(), false},
        {false, 3, true, 3, QRect(), QRect(0, 0, 1280, 664), true},
        {true, 2, true, 3, QRect(0, 0, 1280, 98), QRect(), false},
        {true, 0, true, 3, QRect(0, 0, 1280, 98), QRect(), false},
    };
    for (const Case& c : cases) {
        ViewsInput in;
        in.panel = kPanel;
        in.teaching = c.teaching;
        in.layout = c.layout;
        in.showGallery = c.strip;
        in.registryCount = c.entries;
        const ViewsRect out = viewsRect(in);
        // Compared exactly, so "no gallery" has to be a default QRect, while the active area below
        // only has to be empty.
        EXPECT_EQ(out.gallery, c.gallery) << c.teaching << c.layout << c.strip;
        EXPECT_EQ(out.floating, c.floating);
        if (c.active.isNull())
            EXPECT_TRUE(out.active.isEmpty()) << c.layout;
        else
            EXPECT_EQ(out.active, c.active) << c.teaching << c.layout << c.strip;
    }
}

TEST(VideoAreaTest, OperateAreaLeavesRoomForStripBarAndRightEdge)
{
    // 1280 - 50 leaves a width of 1230, and the height runs from the strip's 98 down to 664.
    EXPECT_EQ(operateArea(kPanel, 1, true, 20, false, 50), QRect(0, 98, 1230, 566));
    const QRect collapsed = operateArea(kPanel, 1, false, 20, true, 50);
    EXPECT_EQ(collapsed.top(), 20);
    // QRect::right() is left + width - 1, so a width of 1230 gives 1229; bottom() is one less than
    // the edge in the same way.
    EXPECT_EQ(collapsed.right(), 1229);
    EXPECT_EQ(collapsed.bottom(), 694);
}

TEST(VideoAreaTest, PageCountsAndClamping)
{
    struct Case {
        int count, perPage;
        bool share;
        int pages;
    };
    // An empty registry still has one page. A viewed share needs room too, so 18 videos that just
    // fill two pages of 9 then need a third. With one slot per page the share changes nothing: 5
    // videos stay 5 pages.
    const Case cases[] = {{20, 9, false, 3}, {18, 9, false, 2}, {0, 9, false, 1}, {18, 9, true, 3},
                          {5, 1, true, 5},   {5, 1, false, 5},  {0, 1, true, 1}};
    for (const Case& c : cases) {
        Paging p;
        calculatePageData(p, c.count, c.perPage, c.share);
        EXPECT_EQ(p.totalPages, c.pages) << c.count << "/" << c.perPage << " share " << c.share;
    }
    Paging p;
    // 10 videos at 9 per page need only 2 pages, so a user on page 3 is moved to the new last
    // page.
    p.totalPages = 3;
    p.currentPage = 3;
    calculatePageData(p, 10, 9, false);
    EXPECT_EQ(p.totalPages, 2);
    EXPECT_EQ(p.currentPage, 2);
    Paging untouched;
    untouched.currentPage = 4;
    // A page size of 0 can't be divided by; the call must leave the paging as it was.
    calculatePageData(untouched, 10, 0, false);
    EXPECT_EQ(untouched.currentPage, 4);
}

TEST(VideoAreaTest, PageMoves)
{
    // One page back from position 13 would be 4, but page 1 has to begin at 0.
    Paging p{3, 2, 13, 17};
    calculateCurrentPageNo(p, PreviousPage, 20, 9);
    EXPECT_EQ(p.currentPage, 1);
    EXPECT_EQ(p.beginPos, 0);
    p = Paging{3, 3, 18, 19};
    calculateCurrentPageNo(p, PreviousPage, 20, 9);
    EXPECT_EQ(p.currentPage, 2);
    EXPECT_EQ(p.beginPos, 9);
    p = Paging{3, 3, 18, 19};
    // On the last page the number stays at 3, while the begin position still moves to one past the
    // end position, 19 + 1 = 20.
    calculateCurrentPageNo(p, NextPage, 20, 9);
    EXPECT_EQ(p.currentPage, 3);
    EXPECT_EQ(p.beginPos, 20);
    // Position 18 lies past the last of 18 videos (0 to 17), so staying on the current page steps
    // back to 9, which is page 2.
    p = Paging{2, 1, 18, 17};
    calculateCurrentPageNo(p, CurrentPage, 18, 9);
    EXPECT_EQ(p.beginPos, 9);
    EXPECT_EQ(p.currentPage, 2);
}

// The constructor takes the device id before the user id, the reverse of this helper and of
// layerWidgetId().
LayerView view(const QString& uid, const QString& did)
{
    return LayerView(layerWidgetId(uid, did), did, uid, LayerLayout{});
}

TEST(LayerListTest, UniqueIdsCaseRulesAndRemoval)
{
    LayerList list;
    EXPECT_TRUE(list.insertLayerItem(view("u1", "d2")));
    EXPECT_FALSE(list.insertLayerItem(view("u1", "d2")));
    EXPECT_EQ(list.getLayerItemCount(), 1);
    EXPECT_TRUE(list.isInLayerList("U1", "D2"));
    LayerView out;
    // Looking up by user alone is case-sensitive, unlike the lookup by user and device above and
    // the update by widget id below.
    EXPECT_FALSE(list.isInLayerList("U1", out));
    EXPECT_TRUE(list.isInLayerList("u1", out));
    EXPECT_EQ(out.widgetId, "u1_d2");
    LayerLayout moved;
    moved.left = 0.5f;
    list.updateLayout("U1_D2", moved);
    EXPECT_FLOAT_EQ(list.items()[0].layout.left, 0.5f);
    list.removeLayerItemById("u1_d2");
    EXPECT_EQ(list.getLayerItemCount(), 0);
}

TEST(LayerListTest, LocalLimitOfSixWithOneNoticeASecond)
{
    LayerList list;
    bool notify = false;
    for (int i = 0; i < 6; ++i) {
        // acceptLocal() only asks whether another window fits; the count grows through
        // insertLayerItem().
        ASSERT_TRUE(list.acceptLocal(1000, notify));
        list.insertLayerItem(view(QString("u%1").arg(i), "0"));
    }
    EXPECT_FALSE(list.acceptLocal(10'000, notify));
    EXPECT_TRUE(notify);
    EXPECT_FALSE(list.acceptLocal(10'500, notify));
    EXPECT_FALSE(notify);
    // The refusal at 10'500 gave no notice and must not restart the second: 11'100 is 1100 ms
    // after the last notice but only 600 ms after that refusal.
    EXPECT_FALSE(list.acceptLocal(11'100, notify));
    EXPECT_TRUE(notify);
}

TEST(LayerListTest, ReceivedWindowsOnlyFromTheHostAndWithinTheLimit)
{
    LayerList list;
    EXPECT_FALSE(list.insertReceived(view("u1", "0"), false));
    EXPECT_EQ(list.getLayerItemCount(), 0);
    // The second argument says whether the window comes from the host; even the host's seventh
    // window is refused.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(list.insertReceived(view(QString("u%1").arg(i), "0"), true));
    EXPECT_FALSE(list.insertReceived(view("u9", "0"), true));
    EXPECT_EQ(list.getLayerItemCount(), 6);
}

TEST(LayerListTest, WidgetIdsSplitByTheKnownUser)
{
    struct Case {
        QString widgetId;
        QStringList known;
        QString uid, device;
    };
    // Both ids may contain underscores, so the known users decide where to cut. When "team" and
    // "team_a" both fit, the longer one wins. With no known user the cut is at the last
    // underscore, which gives "stranger_x" and "1".
    const Case cases[] = {
        {"u1_2", {"u1"}, "u1", "2"},
        {"u1_usb_cam_0", {"u1", "u2"}, "u1", "usb_cam_0"},
        {"team_a_cam_1", {"team", "team_a"}, "team_a", "cam_1"},
        {"stranger_x_1", {"u1"}, "stranger_x", "1"},
    };
    for (const Case& c : cases) {
        QString uid, device;
        ASSERT_TRUE(splitLayerWidgetId(c.widgetId, c.known, uid, device)) << c.widgetId.toStdString();
        EXPECT_EQ(uid, c.uid) << c.widgetId.toStdString();
        EXPECT_EQ(device, c.device) << c.widgetId.toStdString();
    }
    QString uid, device;
    EXPECT_FALSE(splitLayerWidgetId("nounderscore", {}, uid, device));
}

// Exact comparison of floats works here because the values used, such as 0.25 and 0.125, have
// exact binary forms. A field added to LayerLayout needs a line here and a case in the round-trip
// test, or its loss goes unnoticed.
bool sameLayout(const LayerLayout& a, const LayerLayout& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height && a.z == b.z &&
           a.movable == b.movable && a.scalable == b.scalable && a.hidden == b.hidden &&
           a.actionBarVisible == b.actionBarVisible && a.layerName == b.layerName;
}

// Each field set away from its default comes back from the window's JSON: a restored camera
// window keeps its flags and layer.
TEST(LayerListTest, LayoutRoundTripsEveryField)
{
    struct Case {
        const char* field;
        std::function<void(LayerLayout&)> set;
    };
    const Case cases[] = {
        {"left", [](LayerLayout& l) { l.left = 0.25f; }},
        {"top", [](LayerLayout& l) { l.top = 0.5f; }},
        {"width", [](LayerLayout& l) { l.width = 0.75f; }},
        {"height", [](LayerLayout& l) { l.height = 0.125f; }},
        {"z", [](LayerLayout& l) { l.z = 7; }},
        {"movable", [](LayerLayout& l) { l.movable = true; }},
        {"scalable", [](LayerLayout& l) { l.scalable = true; }},
        {"hidden", [](LayerLayout& l) { l.hidden = true; }},
        {"actionBarVisible", [](LayerLayout& l) { l.actionBarVisible = false; }},
        {"layerName", [](LayerLayout& l) { l.layerName = "layer_video_id"; }},
    };
    // Collects the changes of every case, so that after the single fields the fully changed layout
    // is tested as well.
    LayerLayout all;
    for (const Case& c : cases) {
        LayerLayout l;
        c.set(l);
        c.set(all);
        EXPECT_TRUE(sameLayout(layerLayoutFromJson(layerLayoutToJson(l)), l)) << c.field;
    }
    EXPECT_TRUE(sameLayout(layerLayoutFromJson(layerLayoutToJson(all)), all));
    // A record from before the flags were written keeps the defaults.
    EXPECT_TRUE(sameLayout(layerLayoutFromJson(QJsonObject{}), LayerLayout{}));
}

}  // namespace

namespace {

FillInput registryOf(int n, int perPage)
{
    FillInput in;
    for (int k = 0; k < n; ++k) in.registry.append(FillVideo{QString("u%1").arg(k), "0"});
    in.perPage = perPage;
    return in;
}

QList<int> indices(const FillPlan& plan)
{
    QList<int> out;
    for (const FillSlot& s : plan.entries) out << s.index;
    return out;
}

TEST(GalleryFillTest, PagesFromTheBeginPositionAndStopAtTheEnd)
{
    // 12 videos at 9 per page: the first page holds 0 to 8, the second starts at 9 and ends at 11
    // with 3 views.
    FillInput in = registryOf(12, 9);
    EXPECT_EQ(indices(planPageFill(in, 0)), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    in.beginPos = 9;
    const FillPlan last = planPageFill(in, 8);
    EXPECT_EQ(indices(last), QList<int>({9, 10, 11}));
    EXPECT_EQ(last.viewsInPage, 3);
    EXPECT_EQ(last.endPos, 11);
    const FillPlan empty = planPageFill(registryOf(0, 9), 0);
    EXPECT_EQ(empty.viewsInPage, 0);
    EXPECT_TRUE(empty.entries.isEmpty());
}

TEST(GalleryFillTest, ViewedShareTakesTheFirstSlotWithoutAdvancing)
{
    FillInput in = registryOf(12, 4);
    in.hasShare = true;
    in.share = FillVideo{"sharer", "screen"};
    in.viewingShare = in.shareShown = true;
    // Index -1 stands for the share. It uses one of the 4 slots, so three videos follow and the
    // next page begins at 3, not 4.
    EXPECT_EQ(indices(planPageFill(in, 0)), QList<int>({-1, 0, 1, 2}));
    in.beginPos = 3;
    EXPECT_EQ(indices(planPageFill(in, 2)), QList<int>({-1, 3, 4, 5}));
}

TEST(GalleryFillTest, StageAndLayerRulesOfTheClass)
{
    FillInput in = registryOf(5, 9);
    in.registry[1].onStage = false;
    in.registry[2].inLayer = true;
    in.registry[2].layerTileAlive = true;
    in.registry[3].inLayer = true;
    in.registry[3].layerTileAlive = true;
    in.registry[3].layerTileInLayer = false;
    // Meeting mode: off-stage users are shown; a layered video gets no tile while its window waits.
    FillPlan meeting = planPageFill(in, 0);
    EXPECT_EQ(indices(meeting), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(meeting.entries[2].kind, FillSlot::HeldForLayer);
    in.teaching = true;
    const FillPlan teaching = planPageFill(in, 0);
    EXPECT_EQ(indices(teaching), QList<int>({0, 2, 3, 4}));
    // With off-stage u1 skipped, slot 1 holds u2, which was slot 2 in the meeting plan.
    EXPECT_EQ(teaching.entries[1].kind, FillSlot::Layered);
    EXPECT_TRUE(teaching.needReLayer);
    EXPECT_EQ(teaching.viewsInPage, 4);
    // teaching stays set: the floating class layout overrides the layer handling and gives plain
    // attached tiles.
    in.classFloat = true;
    const FillPlan floating = planPageFill(in, 0);
    for (const FillSlot& s : floating.entries) EXPECT_EQ(s.kind, FillSlot::Attach);
    EXPECT_FALSE(floating.needReLayer);
}

}  // namespace
