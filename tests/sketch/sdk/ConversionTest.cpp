/*
 * Checks the conversions between the drawing core and the Qt side: pixels and points, packed
 * colours, wide strings and text markers. The core counts in pixels and packs a colour into an
 * integer, while the overlay uses points and QColor. Text runs are followed in both directions,
 * from coreMarker to the overlay and from a BrushV2TextMarker back. The expected numbers hold for
 * a screen scale factor of 2, which the first test asserts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "icore/TextMarker.h"
#include "sdk/BrushEvent.h"
#include "sdk/BrushV2RichEditBridge.h"
#include "sdk/BrushV2Utils.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2ViewCallbacks.h"
#include "sdk/ScreenUtil.h"

namespace {

gfx::B16String utf16(const QString& s)
{
    // The size counts UTF-16 units and not characters, which is what the core string is given as
    // its length.
    return gfx::B16String(reinterpret_cast<const short*>(s.utf16()), static_cast<int>(s.size()));
}

TEST(ScreenUtilTest, ConvertsByTheBackingScale)
{
    ASSERT_FLOAT_EQ(ScreenUtil::getScreenScaleFactor(), 2.0f);
    // 10.7 points are 21.4 pixels and lose the fraction; the way back, 21 / 2, keeps its half.
    EXPECT_EQ(ScreenUtil::toPx(10.7f), 21);
    EXPECT_FLOAT_EQ(ScreenUtil::toPt(21), 10.5f);
}

TEST(ScreenUtilTest, PixelDensityIsFiniteWithoutAPhysicalWidth)
{
    const float density = BrushV2View::screenPixelDensity();
    // The density depends on the screen, so it is held to a plausible range and not to a value. A
    // screen reporting a physical width of 0 must not lead to a division by zero.
    EXPECT_TRUE(std::isfinite(density));
    EXPECT_GT(density, 0.0f);
    EXPECT_LT(density, 2000.0f);
}

TEST(ScreenUtilTest, LooksTheMachineUp)
{
    // An unlisted name such as aarch64 and an empty one get the same 458.
    const struct {
        const char* machine;
        int dpi;
    } rows[] = {{"x86_64", 264}, {"i386", 264}, {"iPad1,1", 132}, {"iPhone13,1", 476},
                {"iPhone9,2", 401}, {"aarch64", 458}, {"", 458}};
    for (const auto& row : rows) EXPECT_EQ(ScreenUtil::dpiForMachine(row.machine), row.dpi) << row.machine;
    EXPECT_EQ(ScreenUtil::GetDPI(), 264);
}

TEST(BrushV2UtilsTest, PacksColours)
{
    // Red sits in the lowest byte, then green, blue and alpha, so opaque red is 0xFF0000FF.
    // Channels are truncated: half red is 127.5 and becomes 0x7F. A transparent white keeps its
    // colour bits, while an invalid QColor packs to 0.
    const struct {
        QColor color;
        uint32_t packed;
    } rows[] = {{QColor::fromRgbF(1, 1, 1, 1), 0xFFFFFFFF},
                {QColor::fromRgbF(1, 0, 0, 1), 0xFF0000FF},
                {QColor::fromRgbF(0.5f, 0, 0, 1), 0xFF00007F},
                {QColor::fromHsvF(0, 0, 1, 1), 0xFFFFFFFF},
                {QColor::fromRgbF(1, 1, 1, 0), 0x00FFFFFF},
                {QColor(), 0}};  // no colour given
    for (const auto& row : rows) EXPECT_EQ(BrushV2Utils::serializeColorToUint(row.color), row.packed);
    const QColor c = BrushV2Utils::serializeUintToColor(0x80FF0000);
    EXPECT_FLOAT_EQ(c.redF(), 0.0f);
    EXPECT_FLOAT_EQ(c.greenF(), 0.0f);
    EXPECT_FLOAT_EQ(c.blueF(), 1.0f);
    // The alpha byte 0x80 is 128 of 255. The tolerance leaves room for the 16-bit channels in
    // which QColor stores it.
    EXPECT_NEAR(c.alphaF(), 128.0 / 255.0, 1e-4);
}

TEST(BrushV2UtilsTest, WideStrings)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QByteArray wide = BrushV2Utils::getWCharFromString(emoji);
    // This character lies outside the 16-bit range and takes two UTF-16 units. Each unit is
    // widened to four bytes, which makes eight; the second argument of the way back is this byte
    // count.
    ASSERT_EQ(wide.size(), 8);
    EXPECT_EQ(BrushV2Utils::getStringFromWChar(reinterpret_cast<const uint32_t*>(wide.constData()), 8), emoji);
    // QString treats null and empty as equal in a comparison, so this does not settle which of
    // them comes back.
    EXPECT_EQ(BrushV2Utils::getStringFromWChar(nullptr, 0), QString(""));
    // Trailing bytes of a partial unit are ignored; units keep only their low 16 bits.
    const uint32_t units[] = {0x10041, 0x42};
    // Seven bytes hold one whole unit, 0x10041, and its low 16 bits are 0x41, the letter A.
    EXPECT_EQ(BrushV2Utils::getStringFromWChar(units, 7), QString("A"));
}

TEST(ValueObjectTest, Defaults)
{
    BrushToolEvent tool(1001, 1, 2, 0.5f, 0.25f, "");
    EXPECT_EQ(tool.eventType, 1001u);
    EXPECT_EQ(tool.intData2, 2);
    EXPECT_TRUE(tool.additional.empty());
    BrushShape2dEvent insert(1040);
    // Constructing with an event code gives an empty list, while the default constructor gives no
    // list, so users must check has_value first.
    ASSERT_TRUE(insert.shapes.has_value());
    EXPECT_TRUE(insert.shapes->empty());
    EXPECT_FALSE(BrushShape2dEvent().shapes.has_value());
    BrushShape2dInfo info(BrushRect{1, 2, 3, 4}, "http://x/a.png");
    EXPECT_EQ(info.eventType, 0u);
    EXPECT_TRUE(info.path.empty() && info.name.empty());
    EXPECT_FALSE(info.selected || info.enableRotate || info.userDefined);
    EXPECT_EQ(info.imageAlignType, 0u);
    BrushV2TextStyle style;
    EXPECT_EQ(style.start, 0);
    EXPECT_TRUE(style.family.isNull());
    // An invalid QColor stands for a colour that was not given, which differs from black.
    EXPECT_FALSE(style.fontColor.isValid() || style.backgroudColor.isValid());
    EXPECT_FALSE(style.isBold || style.isStrikeThroud || style.isBackgroud);
    BrushV2TextMarker marker;
    EXPECT_EQ(marker.scale, 0);
    EXPECT_TRUE(marker.text.isNull());
    EXPECT_EQ(marker.styles, nullptr);
    BrushResultValue result;
    EXPECT_FALSE(result.userData.has_value());
}

// Builds a core marker whose runs share one pixel size and one colour and leave the family unset.
// The start and end values are stored as passed, with no check against the text.
gfx::TextMarker coreMarker(const QString& text, std::initializer_list<std::pair<int, int>> runs, float size)
{
    gfx::TextMarker marker;
    marker.scale = 1.5f;
    marker.padding = 4;
    marker.text = utf16(text);
    for (auto [start, end] : runs) {
        gfx::TextStyleField run;
        run.start = start;
        run.end = end;
        run.markup.fontSizeF = size;
        run.markup.fontColor = static_cast<int>(0x80FF0000u);
        marker.styles.push_back(run);
    }
    return marker;
}

TEST(TextStyleConversionTest, CoreRunsReachTheOverlayInPoints)
{
    auto overlay = MacRichEditBridge::toOverlayMarker(coreMarker("hello", {{1, 5}, {2, 2}}, 24.9f));
    EXPECT_EQ(overlay->text, QString("hello"));
    EXPECT_DOUBLE_EQ(overlay->scale, 1.5);
    ASSERT_EQ(overlay->styles->size(), 2u);
    const BrushV2TextStyle& first = *overlay->styles->at(0);
    EXPECT_EQ(first.start, 1);
    EXPECT_EQ(first.end, 5);
    EXPECT_DOUBLE_EQ(first.fontSize, 12.0);  // 24 whole pixels at scale 2
    EXPECT_TRUE(first.family.isNull());
    EXPECT_FLOAT_EQ(first.fontColor.blueF(), 1.0f);
    EXPECT_EQ(MacRichEditBridge::toOverlayMarker(coreMarker("", {}, 0))->text, QString(""));
}

TEST(TextStyleConversionTest, OverlayRunsReturnCountedFromOne)
{
    BrushV2TextMarker marker;
    marker.scale = 3;
    marker.padding = 7;
    marker.text = "hello";
    marker.styles = std::make_shared<std::vector<std::shared_ptr<BrushV2TextStyle>>>();
    const struct {
        double points;
        float pixels;
    } sizes[] = {{12, 24}, {12.6, 25}};
    for (const auto& s : sizes) {
        auto run = std::make_shared<BrushV2TextStyle>();
        run->start = 0;
        run->end = 4;
        run->fontSize = s.points;
        run->fontColor = QColor::fromRgbF(1, 0, 0, 1);
        run->isUnderline = true;
        run->underlineColor = QColor::fromRgbF(0, 0, 1, 1);
        run->strikeThroudColor = QColor::fromRgbF(0, 1, 0, 1);  // line off: colour not taken
        marker.styles->push_back(run);
    }
    gfx::TextMarker core = MacRichEditBridge::fromOverlayMarker(&marker);
    // The overlay marker carries scale 3 and padding 7, so the 1 and 20 expected here show that
    // neither is taken over.
    EXPECT_FLOAT_EQ(core.scale, 1.0f);
    EXPECT_FLOAT_EQ(core.padding, 20.0f);
    EXPECT_EQ(core.text.size(), 5);
    ASSERT_EQ(core.styles.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const gfx::TextStyleField& run = core.styles[static_cast<unsigned>(i)];
        // The overlay run from 0 to 4 becomes 1 to 5, since the core counts characters from one.
        EXPECT_EQ(run.start, 1);
        EXPECT_EQ(run.end, 5);
        // 12.6 points are 25.2 pixels and are cut to 25.
        EXPECT_FLOAT_EQ(run.markup.fontSizeF, sizes[i].pixels);
        EXPECT_STREQ(run.markup.family.c_str(), "");
        EXPECT_EQ(static_cast<uint32_t>(run.markup.fontColor), 0xFF0000FFu);
        EXPECT_EQ(static_cast<uint32_t>(run.markup.underlineColor), 0xFFFF0000u);
        EXPECT_EQ(run.markup.strikethroughColor, 0);
    }
    // A single space counts as no text: the result has neither text nor runs, although the marker
    // still holds the two styles from above.
    marker.text = " ";
    gfx::TextMarker blank = MacRichEditBridge::fromOverlayMarker(&marker);
    EXPECT_EQ(blank.text.size(), 0);
    EXPECT_EQ(blank.styles.size(), 0);
    EXPECT_EQ(MacRichEditBridge::fromOverlayMarker(nullptr).styles.size(), 0);
}

TEST(TextStyleConversionTest, EditedFrameReturnsInPixels)
{
    // 50.4 * 2 = 100.8 gives 100, so coordinates are cut and not rounded.
    EXPECT_EQ(MacRichEditBridge::toPixels(QRectF(50.4, 25.2, 100, 40), 2.0f), QRect(100, 50, 200, 80));
}

TEST(TextStyleConversionTest, NotificationsKeepTheCoreRuns)
{
    // Here the size passes through unscaled. Cutting it to whole pixels, as toOverlayMarker does,
    // would turn 0.02 into 0. The run from 3 to 9 is kept even though the text is empty.
    auto marker = BrushV2ShapeCallbackImpl::toTextMarker(coreMarker("", {{1, 1}, {3, 9}}, 0.02f));
    EXPECT_EQ(marker->text, QString(""));
    ASSERT_EQ(marker->styles->size(), 2u);
    EXPECT_EQ(marker->styles->at(1)->start, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(marker->styles->at(1)->fontSize), 0.02f);
    EXPECT_EQ(BrushV2ShapeCallbackImpl::toTextMarker(coreMarker("x", {}, 0))->styles->size(), 0u);
}

}  // namespace
