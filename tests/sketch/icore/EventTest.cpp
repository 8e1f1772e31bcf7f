/*
 * Covers the value semantics of the event model: strings, lists, frames and the event kinds built
 * from them. Most tests copy an object, then change or destroy the source and read the copy, so
 * any shared buffer shows up as wrong text or a use after free. Events are copied through the base
 * class with obtain, which must return the derived kind with all its lists.
 */
#include <gtest/gtest.h>

#include <memory>

#include "icore/Event.h"

using namespace Brush2;

// Three routes lead to the empty state: an empty literal, a null pointer and a zero length with a
// non-null source. In each, data() still returns a readable terminated string, so callers need no
// null check.
TEST(EventString, EmptyFormsHoldNoBufferAndReadAsEmptyText) {
    EventString fromEmpty("");
    EventString fromNull(static_cast<const char*>(nullptr));
    EventString zeroLength;
    zeroLength.setData("abc", 0);
    for (const EventString* s : {&fromEmpty, &fromNull, &zeroLength}) {
        EXPECT_TRUE(s->empty());
        EXPECT_EQ(s->size(), 0);
        ASSERT_NE(s->data(), nullptr);
        EXPECT_STREQ(s->data(), "");
    }
}

// The pair "ab" and "abc" shares its first two bytes, so a comparison that looked at the shorter
// length alone would wrongly pass it.
TEST(EventString, ComparesByLengthAndBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {{"", "", true}, {"ab", "ac", false}, {"ab", "ab", true}, {"ab", "abc", false}};
    for (const auto& c : cases) EXPECT_EQ(EventString(c.a) == EventString(c.b), c.equal) << c.a << "/" << c.b;
}

TEST(EventString, KeepsEmbeddedZeroBytesAndCopiesDeeply) {
    const char bytes[] = {'a', 0, 'b'};
    EventString s;
    // The explicit length keeps all three bytes; a strlen-style copy would stop at the zero and
    // hold just "a".
    s.setData(bytes, 3);
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(std::string(s.data(), 3), std::string(bytes, 3));
    auto copy = std::make_unique<EventString>(s);
    s = "other";
    EXPECT_EQ(std::string(copy->data(), 3), std::string(bytes, 3));
    s = s;  // self assignment keeps the text
    EXPECT_STREQ(s.c_str(), "other");
    // The source lies inside the string's own buffer, so the bytes must be copied before that
    // buffer is released or overwritten. From "other", offset 1 and length 3 give "the".
    s.setData(s.data() + 1, 3);  // from its own bytes
    EXPECT_STREQ(s.c_str(), "the");
}

// Removing the last element, by pop_back_n or clear, returns the list to size 0, and after the pop
// the buffer pointer is null again.
TEST(BVector, EmptiedListHoldsNoBufferAndCopiesAreIndependent) {
    BVector<ShapeFrame> list;
    list.clear();  // on an empty list: nothing
    list.push_back(ShapeFrame("a"));
    list.pop_back_n(1);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.buffer(), nullptr);

    list.push_back(ShapeFrame("a"));
    list.push_back(ShapeFrame("b"));
    BVector<ShapeFrame> copy(list);
    // Both the edit and the clear act on the original after the copy was made, so "a" and "b"
    // survive only if the copy owns its own elements.
    list.at(0).setShapeId("changed");
    list.clear();
    ASSERT_EQ(copy.size(), 2);
    EXPECT_STREQ(copy[0].getShapeId(), "a");
    EXPECT_STREQ(copy[1].getShapeId(), "b");
    // Self assignment must not free the elements before reading them.
    copy = copy;
    EXPECT_EQ(copy.size(), 2);
}

// resize creates slots without elements, so a slot has to be filled with set_data before at() may
// be used on it. Here slot 1 is filled and slot 0 stays null, which the destructor has to cope
// with.
TEST(BVector, ResizeLeavesNullSlotsThatSetDataFills) {
    BVector<Shape2dInfo> list;
    list.resize(0);
    EXPECT_EQ(list.buffer(), nullptr);
    list.resize(2);
    list.set_data(1, Shape2dInfo(0, 0, 1, 1, "n", "p", 0, false, false, false, IMAGE_ALIGN_STRETCH));
    EXPECT_STREQ(list.at(1).getName(), "n");
    // Reserved and never filled: the slots go with the list (an ASan run with detect_leaks=1 sees it).
    BVector<Shape2dInfo> reserved;
    reserved.resize(3);
    EXPECT_NE(reserved.buffer(), nullptr);
}

// Defaults matter to code that sets only some fields: the two integers of a tool event start at
// -1, not 0, and a plain event starts with both its send and save flags on. Null name and path
// arguments read back as empty text.
TEST(Event, DefaultsOfTheKinds) {
    ShapeFrame frame;
    EXPECT_TRUE(frame.getVisible());
    EXPECT_EQ(frame.getType(), 0);
    EXPECT_STREQ(frame.getShapeId(), "");
    ToolEvent tool;
    EXPECT_EQ(tool.getIntData1(), -1);
    EXPECT_EQ(tool.getIntData2(), -1);
    EXPECT_FALSE(tool.getResultCallback());
    EXPECT_EQ(DragEvent().getEventType(), LOCAL_DRAG_SHAPES);
    Event plain;
    EXPECT_EQ(plain.getVersion(), 3);
    EXPECT_TRUE(plain.getIsSend());
    EXPECT_TRUE(plain.getIsSave());
    Shape2dInfo info(1, 2, 3, 4, nullptr, nullptr, 0, true, true, false, IMAGE_ALIGN_REPEAT);
    EXPECT_STREQ(info.getName(), "");
    EXPECT_STREQ(info.getUrl(), "");
}

TEST(Event, ObtainOfAMotionEventCopiesFramesAndChildren) {
    auto source = std::make_unique<MotionEvent>(MOTION_MOVE, 1.5f, 2.5f, 7, 16, 0.5f);
    source->setContextId("ctx");
    // The child is added before the parent goes into the event, because addShape stores a copy and
    // later changes to this local would not reach it.
    ShapeFrame parent("p");
    parent.addShape(ShapeFrame("child"));
    source->addShape(parent);
    source->addShape(ShapeFrame("second"));
    source->addShape2(ShapeFrame("pressed"));

    // obtain returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<Event> copy(source->obtain());
    // Destroying the source first makes the checks below depend on the copy's own frames, nested
    // children and second frame list.
    source.reset();
    auto* motion = dynamic_cast<MotionEvent*>(copy.get());
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->getEventType(), MOTION_MOVE);
    EXPECT_STREQ(motion->getContextId(), "ctx");
    EXPECT_EQ(motion->getPointId(), 7);
    EXPECT_EQ(motion->getDt(), 16);
    ASSERT_EQ(motion->getShape().size(), 2);
    ASSERT_EQ(motion->getShape()[0].getShapes().size(), 1);
    EXPECT_STREQ(motion->getShape()[0].getShapes()[0].getShapeId(), "child");
    EXPECT_STREQ(motion->getShape2()[0].getShapeId(), "pressed");
}

TEST(Event, ObtainKeepsTheKindOfEveryEvent) {
    KeyEvent key(KEY_CLEAR);
    std::unique_ptr<Event> keyCopy(key.obtain());
    EXPECT_EQ(keyCopy->getEventType(), KEY_CLEAR);

    Shape2dEvent pictures(IMAGE_INFO, true);
    Shape2dInfo info(0, 0, 1, 1, "name", "/p.png", 0, false, false, false, IMAGE_ALIGN_STRETCH);
    info.setUrl("http://x/p.png");
    pictures.addShape(info);
    std::unique_ptr<Event> picCopy(pictures.obtain());
    // The cast from the base pointer fails if obtain sliced the event down to its base class.
    auto* shape2d = dynamic_cast<Shape2dEvent*>(picCopy.get());
    ASSERT_NE(shape2d, nullptr);
    EXPECT_EQ(shape2d->getEventType(), IMAGE_INFO);
    EXPECT_TRUE(shape2d->getBackground());
    ASSERT_EQ(shape2d->size(), 1);
    EXPECT_STREQ(shape2d->getShapes()[0].getUrl(), "http://x/p.png");

    TextEvent text(TEXT_UPDATE);
    text.textData.data = "hello";
    // The initializer fills the nested markup first, so 27 is the fontSizeI checked on the copy,
    // followed by the run's two positions, 1 and 5.
    text.styles.push_back(TextStyleEvent{{"Sans", 27, 0.016875f}, 1, 5});
    std::unique_ptr<Event> textCopy(text.obtain());
    auto* t = dynamic_cast<TextEvent*>(textCopy.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textData.data, "hello");
    ASSERT_EQ(t->styles.size(), 1u);
    EXPECT_EQ(t->styles[0].markup.fontSizeI, 27);
}

// The copy carries the callback itself, so invoking it through the copy raises the counter
// captured by the original's lambda. The null result is fine here because the lambda ignores its
// argument.
TEST(Event, CopiedToolEventCallsTheSameCallback) {
    int calls = 0;
    ToolEvent tool(TOOL_GET_PROPERTY, 1001, 0, 0, 0, "a", nullptr);
    tool.setResultCallback([&calls](BrushResult*) { ++calls; });
    std::unique_ptr<Event> copy(tool.obtain());
    auto* copied = dynamic_cast<ToolEvent*>(copy.get());
    ASSERT_NE(copied, nullptr);
    copied->getResultCallback()(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_STREQ(copied->getAdditional2(), "");
}
