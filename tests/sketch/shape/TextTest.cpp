#include <gtest/gtest.h>

#include <string>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "brush2/shape/TextShape.h"
#include "brush2/shape/factory/ShapeFactory.h"

using namespace Brush2;

namespace {

gfx::TextMarker marker(const std::u16string& text, float size)
{
    gfx::TextMarker m;
    m.text.setData(reinterpret_cast<const short*>(text.data()), static_cast<int>(text.size()));
    gfx::TextStyleField run;
    run.start = 0;
    run.end = static_cast<int>(text.size()) - 1;
    run.markup.fontSizeF = size;
    run.markup.bold = true;
    run.markup.family = "Noto Sans";
    m.styles.push_back(run);
    return m;
}

}  // namespace

TEST(Text, BoxStartsOneUnitWideAndSizesFollowTheView)
{
    test::Page page;  // view 1000 wide
    TextShape text(page.context());
    text.init(Point(200, 40));
    Point a, b;
    text.getBounds(&a, &b);
    EXPECT_FLOAT_EQ(a.x, 200);
    EXPECT_FLOAT_EQ(b.y, 41);
    Point lt(0, 0), rb(300, 100);
    text.remoteUpdateText(lt, rb, marker(u"hi", 0.02f));
    EXPECT_FLOAT_EQ(text.getTextMarker(true).styles[0].markup.fontSizeF, 32);  // on a 1600-pixel reference
    EXPECT_FLOAT_EQ(text.getTextMarker(false).styles[0].markup.fontSizeF,
                    20);  // whole view pixels for the editor
}

// UTF-16 text with a character outside the basic plane and two runs survives the record.
TEST(Text, RecordKeepsUtf16TextAndRuns)
{
    test::Page page;
    TextShape text(page.context());
    const std::u16string words = u"h\u00e9llo \U0001F600!";
    gfx::TextMarker m = marker(words, 0.03f);
    gfx::TextStyleField second = m.styles[0];
    second.start = 6;
    second.markup.italic = true;
    m.styles.push_back(second);
    Point lt(10, 10), rb(200, 60);
    text.remoteUpdateText(lt, rb, m);
    BrushProto::Shape rec;
    text.serialize(rec);
    EXPECT_EQ(rec.GetExtension(BrushProto::textShape).textmarker().text(), "h\xc3\xa9llo \xf0\x9f\x98\x80!");
    auto back =
        std::dynamic_pointer_cast<TextShape>(ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    const gfx::TextMarker& got = *back->getTextMarkerPtr();
    EXPECT_EQ(got.text.size(), 9);  // the emoji is two UTF-16 units
    ASSERT_EQ(got.styles.size(), 2);
    EXPECT_TRUE(got.styles[1].markup.italic);
    EXPECT_EQ(std::string(got.styles[0].markup.family.c_str()), "Noto Sans");
    EXPECT_FLOAT_EQ(got.styles[0].markup.fontSizeF, 0.03f);
}

// The editor bridge holds view, page and shape id; a shape removed meanwhile gets nothing.
TEST(Text, EditedTextFindsNoShapeOnceItIsRemoved)
{
    test::ViewPage page(301);
    test::onRender([&] {
        auto text = std::make_shared<TextShape>(page.context());
        text->init(Point(10, 10));
        page.scene()->addShape(text, false);
        const TextEditTarget target = TextEditTarget::of(*text);
        EXPECT_TRUE(target.apply(0, 0, 100, 50, marker(u"first", 20)));
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 5);
        page.scene()->removeShape(text);
        EXPECT_FALSE(target.apply(0, 0, 100, 50, marker(u"second", 20)));
        EXPECT_EQ(text->getTextMarkerPtr()->text.size(), 5);
    });
}
