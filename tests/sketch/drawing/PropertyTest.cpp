/*
 * Checks the pen settings: their defaults, their way through a stored record and back, and how
 * unusable widths are refused by the settings command and by the record alike. Most tests write a
 * property into a record, alter the record where needed, and read it into a second property whose
 * defaults differ from the written values. A field that was not carried over then shows as a
 * default. The last test pins the defaults of the view-wide settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../brush2/TwoBoards.h"
#include "BrushView.pb.h"
#include "brush2/Scene.h"
#include "brush2/property/BrushProperty.h"
#include "common/BrushConfigNew.h"

using namespace Brush2;

namespace {
// Compares exactly, handle and value both, so a setting that took over just one of the two counts
// as changed. A NaN value is never the same as anything, itself included.
bool same(const HandleValue<float>& a, const HandleValue<float>& b)
{
    return a.handle == b.handle && a.value == b.value;
}
bool same(const HandleValue<unsigned>& a, const HandleValue<unsigned>& b)
{
    return a.handle == b.handle && a.value == b.value;
}
}  // namespace

TEST(BrushProperty, DefaultsResolveTheirHandlesAndCopiesStandApart)
{
    BrushConfigNew* config = BrushConfigNew::getInstance();
    BrushProperty p;
    EXPECT_EQ(p.normalWidth.handle, 0);
    // A handle of 0 or more is an entry of the configuration, and the property holds the looked-up
    // value next to it; smileGap below has -1 instead.
    EXPECT_FLOAT_EQ(p.normalWidth.value, config->getRegisterSize(0));
    EXPECT_EQ(p.normalColor.value, config->getColor(0).memRGBA());
    EXPECT_EQ(p.eraserWidth.handle, 10);
    EXPECT_EQ(p.magicParticleColor.handle, 12);
    EXPECT_EQ(p.smileGap.handle, -1);
    EXPECT_EQ(p.dottleColor.value, 0xFF3F47F5u);
    EXPECT_TRUE(same(p.straightLineWidth, p.normalWidth) && same(p.svgColor, p.normalColor));
    EXPECT_TRUE(same(p.artC2H4Width, p.artPenWidth) && same(p.artMarkerColor, p.artPenColor));
    EXPECT_TRUE(p.isArtBrushVirtualWidth);
    // The straight-line width started out equal to the normal one but is a separate copy, so this
    // change must not reach it.
    p.normalWidth = {-1, 0.5f};
    EXPECT_FALSE(same(p.straightLineWidth, p.normalWidth));
}

TEST(BrushProperty, RecordRoundTripAndOlderRecords)
{
    BrushProperty p;
    p.normalWidth = {-1, 0.25f};
    p.straightLineColor = {-1, 0x01020304u};
    // The default is true, so reading false back proves that the field was really stored and read.
    p.isArtBrushVirtualWidth = false;
    p.bold = true;
    BrushProto::Property record;
    p.serialize(&record);
    // A null record has to be accepted without a crash.
    p.serialize(nullptr);
    BrushProperty q;
    q.deserialize(record);
    EXPECT_TRUE(same(q.normalWidth, p.normalWidth));
    EXPECT_TRUE(same(q.straightLineColor, p.straightLineColor));
    EXPECT_TRUE(same(q.dottleWidth, p.dottleWidth));
    EXPECT_FALSE(q.isArtBrushVirtualWidth);
    EXPECT_TRUE(q.bold);

    // A record without straight-line pen or text style: those keep what they held; an absent
    // normal width reads as the empty record.
    BrushProto::Property old;
    // This is the one field the record holds. The straight-line width keeps the 0.75 set below and
    // the font size its default 0.016875, while the absent normal width is overwritten with handle
    // 0 and value 0.
    old.mutable_eraserwidth()->set_value(0.1f);
    BrushProperty r;
    r.straightLineWidth = {-1, 0.75f};
    r.deserialize(old);
    EXPECT_FLOAT_EQ(r.straightLineWidth.value, 0.75f);
    EXPECT_FLOAT_EQ(r.fontSizeF, 0.016875f);
    EXPECT_TRUE(same(r.normalWidth, HandleValue<float>{0, 0}));
    EXPECT_FLOAT_EQ(r.eraserWidth.value, 0.1f);
}

// The text style for new texts crosses the record whole: family, the six flags and five colours.
TEST(BrushProperty, TextStyleRoundTripsWhole)
{
    BrushProperty p;
    p.family = "Noto Sans";
    p.fontSizeF = 0.02f;
    // Three flags are set and the other three left off, and the five colours all differ, so a
    // field stored in the place of another is noticed.
    p.background = p.overline = p.strikethrough = true;
    p.fontColor = 1, p.backgroundColor = 2, p.underlineColor = 3, p.overlineColor = 4, p.strikethroughColor = 5;
    BrushProto::Property record;
    p.serialize(&record);
    // The size is written in the float field, and the integer one stays unset.
    EXPECT_FALSE(record.textmarker().has_fontsizei());
    BrushProperty q;
    q.deserialize(record);
    EXPECT_EQ(q.family, "Noto Sans");
    EXPECT_FLOAT_EQ(q.fontSizeF, 0.02f);
    EXPECT_TRUE(q.background && q.overline && q.strikethrough);
    EXPECT_FALSE(q.bold || q.italic || q.underline);
    EXPECT_EQ(std::vector<int>({q.fontColor, q.backgroundColor, q.underlineColor, q.overlineColor, q.strikethroughColor}),
              std::vector<int>({1, 2, 3, 4, 5}));
    // Within a present style an absent field reads as empty, 0 or false.
    BrushProto::Property sparse;
    // Unlike a record with no text style at all, a style that is present replaces everything: q
    // still holds a family, overline and colour 5 from above, and all of them must go.
    sparse.mutable_textmarker()->set_fontsizef(0.01f);
    q.deserialize(sparse);
    EXPECT_EQ(q.family, "");
    EXPECT_FALSE(q.overline);
    EXPECT_EQ(q.strikethroughColor, 0);
}

// A width setting that is negative or not finite is refused and the pen keeps its width.
TEST(BrushProperty, SettingRefusesUnusableWidths)
{
    test::Boards boards(false, false);
    BrushView& v = *boards.a;
    test::onRender([&] {
        Scene* page = v.getPage(1);
        // The property belongs to the same context id that the events carry below, so a setting
        // sent for that id shows up here.
        BrushProperty* p = v.getContextProperty("uuid-A");
        // Sends the width as a settings event from the network, the way a peer's command reaches
        // the page.
        auto set = [&](int code, float f2) {
            ToolEvent e(TOOL_SET_PARAMS, code, 0, -1, f2, nullptr, nullptr);
            e.setContextId("uuid-A");
            page->handleEvent(&e, EVENT_SOURCE_NET);
        };
        set(1001, 16);
        set(4004, 32);
        // The usable widths were set first, so a refusal shows as an unchanged pen: 16 was stored
        // as 0.01 and 32 as 0.02, a division by 1600, and both must survive each bad value.
        for (float bad :
             {-16.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            SCOPED_TRACE(bad);
            set(1001, bad);
            set(4004, bad);
            EXPECT_FLOAT_EQ(p->normalWidth.value, 0.01f);
            EXPECT_FLOAT_EQ(p->fontSizeF, 0.02f);
        }
        set(1006, 0);  // zero is a width
        EXPECT_FLOAT_EQ(p->eraserWidth.value, 0);
    });
}

// A stored record (a late joiner's snapshot is another participant's) whose widths or font size
// are negative or not finite leaves the pen as it was, as the settings command does; the usable
// fields beside them are taken.
TEST(BrushProperty, RecordRefusesUnusableWidths)
{
    for (float bad : {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        BrushProperty p;
        p.normalWidth = {-1, 0.25f};
        p.smileGap = {-1, 0.125f};
        p.straightLineWidth = {-1, 0.75f};
        p.fontSizeF = 0.02f;
        BrushProto::Property record;
        p.serialize(&record);
        // The record is spoiled after serialize, so the bad numbers are sure to be in it whatever
        // the writing side does with them.
        record.mutable_normalwidth()->set_value(bad);
        record.mutable_smilegap()->set_value(bad);
        record.mutable_straightlinewidth()->set_value(bad);
        record.mutable_textmarker()->set_fontsizef(bad);
        record.mutable_eraserwidth()->set_value(0.05f);
        BrushProperty q;
        // The defaults are copied before reading. The record's normal width has handle -1 and the
        // default has 0, so taking the handle while refusing the value would also fail the
        // comparison.
        const BrushProperty before = q;
        q.deserialize(record);
        EXPECT_TRUE(same(q.normalWidth, before.normalWidth));
        EXPECT_TRUE(same(q.smileGap, before.smileGap));
        EXPECT_TRUE(same(q.straightLineWidth, before.straightLineWidth));
        EXPECT_FLOAT_EQ(q.fontSizeF, before.fontSizeF);
        // The eraser width is usable and must get through although its neighbours were refused, so
        // one bad field does not discard the record.
        EXPECT_FLOAT_EQ(q.eraserWidth.value, 0.05f);
    }
}

// The view-wide switches start at their documented values.
TEST(GlobalProperty, Defaults)
{
    const BrushGlobalProperty g;
    EXPECT_FLOAT_EQ(g.minScale, 0.3334f);
    EXPECT_FLOAT_EQ(g.maxScale, 3.0f);
    // A squared distance, so it stands for a move of 5.
    EXPECT_FLOAT_EQ(g.minMoveDistanceSquared, 25.0f);
    EXPECT_FLOAT_EQ(g.textPadding, 0.00833125f);
    EXPECT_FLOAT_EQ(g.copyOffsetRatio, 1.0f / 96);
    EXPECT_EQ(g.backgroundColor, 0);
    EXPECT_EQ(g.moveShapeViewPadding, 4);
    EXPECT_EQ(g.eraserIcon, "texture\\cursor-eraser-large.png");
    const bool on[] = {g.widthRelativeToCreateScale, g.showShapeOuter, g.eraserHover, g.enableUndo};
    for (bool b : on) EXPECT_TRUE(b);
    const bool off[] = {g.enableShape2dShadow, g.shape2dInBgLayer, g.enableDraw,          g.enableTranslate,
                        g.enableScale,         g.enableRotate,     g.enableMultiFinger,   g.netSendMoveNotDown,
                        g.saveEventHistory,    g.isShapeInsideTheView};
    for (bool b : off) EXPECT_FALSE(b);
}
