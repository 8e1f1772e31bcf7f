#include <QTest>
#include <QStringList>
#include <QTextEdit>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <string>

#include "SdkFixture.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/TextShape.h"
#include "BrushShape.pb.h"
#include "sdk/BrushV2RichEditImpl.h"
#include "sdk/BrushV2Window.h"

// A text typed into the library's own editor overlay, through the real bridge between the
// render thread and the main thread, ends up in the text shape on the page.

namespace {

class TextEditRoadTest : public SdkFixture {
protected:
    static void SetUpTestSuite() { initWithShippedResources("text-road-resources"); }
    void SetUp() override
    {
        SdkFixture::SetUp();
        view = RecordingView::make(nextBusinessId());
        ASSERT_NE(view, nullptr);
        window = new BrushV2Window(QRect(0, 0, 400, 300), parent.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(window->bindView(view));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->nativeView()->isBinding(); }, 10000));
        board = dynamic_cast<Brush2::BrushView*>(view->nativeView());
        ASSERT_NE(board, nullptr);
        overlay = window->defaultRichEdit();
        view->postToolEvent(BrushToolEvent(1056, 1));  // text tool, a click places the text
    }
    void TearDown() override
    {
        window->unbindView();
        window->destory();
        EXPECT_TRUE(view->destroy());
        SdkFixture::TearDown();
    }
    // Runs on the render thread and waits for it.
    static void onRender(std::function<void()> fn)
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        Brush2::RenderThread::get()->post([done, fn] {
            fn();
            done->set_value();
        });
        ASSERT_EQ(ran.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    // The texts on the page, in page order.
    std::vector<std::u16string> texts()
    {
        std::vector<std::u16string> out;
        onRender([&] {
            for (const auto& shape : *board->getCurScene()->getShapes()) {
                auto* text = dynamic_cast<Brush2::TextShape*>(shape.get());
                if (!text) continue;
                const gfx::B16String& s = text->getTextMarkerPtr()->text;
                out.emplace_back(reinterpret_cast<const char16_t*>(s.data()), static_cast<size_t>(s.size()));
            }
        });
        return out;
    }
    std::string dump()
    {
        QStringList out;
        for (const std::u16string& t : texts()) out << QString::fromStdU16String(t);
        return out.isEmpty() ? std::string("no text on the page") : out.join('|').toStdString();
    }
    // Waits until everything queued between the two threads has run: the render thread twice,
    // with the main queue drained in between.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            onRender([] {});
            QApplication::processEvents();
        }
    }
    // The centre of the first text's box, in window points (the backing scale is 2), and the
    // box's size in view pixels.
    QPointF firstTextCentre(QSizeF* sizeInPixels)
    {
        QPointF centre;
        onRender([&] {
            for (const auto& shape : *board->getCurScene()->getShapes()) {
                if (!dynamic_cast<Brush2::TextShape*>(shape.get())) continue;
                Brush2::Point a, b;
                shape->getBounds(&a, &b);
                Brush2::BrushCanvas* canvas = board->getCurScene()->getCanvas();
                float x0, y0, x1, y1;
                canvas->canvasToView(a.x, a.y, &x0, &y0);
                canvas->canvasToView(b.x, b.y, &x1, &y1);
                centre = QPointF((x0 + x1) / 4, (y0 + y1) / 4);
                *sizeInPixels = QSizeF(std::fabs(x1 - x0), std::fabs(y1 - y0));
                return;
            }
        });
        return centre;
    }
    void typeAt(QPoint at, const QString& typed)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isShowing(); }, 10000));
        overlay->getCurrentTextView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(overlay->getCurrentTextView(), typed);
    }

    std::shared_ptr<RecordingView> view;
    BrushV2Window* window = nullptr;
    Brush2::BrushView* board = nullptr;
    std::shared_ptr<BrushV2RichEditImpl> overlay;
};

TEST_F(TextEditRoadTest, TypedTextIsCommittedIntoTheShape)
{
    typeAt(QPoint(100, 100), "hello");
    view->postToolEvent(BrushToolEvent(6033, -1));  // close with commit
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isShowing(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts() == std::vector<std::u16string>{u"hello"}; }, 10000))
        << dump();

    // A second text; leaving the tool commits it too, and the first stays as it was.
    typeAt(QPoint(250, 200), "world");
    view->postToolEvent(BrushToolEvent(1002));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isShowing(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts() == std::vector<std::u16string>{u"hello", u"world"}; }, 10000))
        << dump();
}

TEST_F(TextEditRoadTest, APressOnACommittedTextOpensItAgain)
{
    typeAt(QPoint(100, 100), "hello");
    view->postToolEvent(BrushToolEvent(6033, -1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isShowing(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts() == std::vector<std::u16string>{u"hello"}; }, 10000))
        << dump();
    settle();

    // The laid-out text has a box a press can land in.
    QSizeF size;
    const QPointF centre = firstTextCentre(&size);
    EXPECT_GT(size.width(), 20) << size.width() << " x " << size.height();
    EXPECT_GT(size.height(), 10) << size.width() << " x " << size.height();
    typeAt(centre.toPoint(), " again");
    EXPECT_EQ(overlay->getCurrentTextView()->toPlainText(), "hello again");
    view->postToolEvent(BrushToolEvent(6033, -1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isShowing(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts() == std::vector<std::u16string>{u"hello again"}; }, 10000))
        << dump();
}

TEST_F(TextEditRoadTest, ClosingWithoutCommitKeepsNothingTyped)
{
    typeAt(QPoint(100, 100), "gone");
    view->postToolEvent(BrushToolEvent(6033, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isShowing(); }, 10000));
    settle();
    for (const std::u16string& t : texts()) EXPECT_NE(t, u"gone");
}

TEST_F(TextEditRoadTest, ALoneSurrogateInTheEditorStillSaves)
{
    // Half of a pair, as a paste of another widget's cut-off text hands it over.
    typeAt(QPoint(100, 100), "a");
    overlay->getCurrentTextView()->insertPlainText(QString(QChar(0xD83D)) + "b");
    view->postToolEvent(BrushToolEvent(6033, -1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isShowing(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts() == std::vector<std::u16string>{u"a\xD83D" "b"}; }, 10000))
        << dump();

    std::string saved;
    bool wrote = false;
    onRender([&] {
        for (const auto& shape : *board->getCurScene()->getShapes()) {
            if (!dynamic_cast<Brush2::TextShape*>(shape.get())) continue;
            BrushProto::Shape out;
            try {
                wrote = shape->serialize(out);
            } catch (const std::exception&) {
            }
            saved = out.GetExtension(BrushProto::textShape).textmarker().text();
        }
    });
    EXPECT_TRUE(wrote);
    EXPECT_EQ(saved, "a\xEF\xBF\xBD" "b");
}

}  // namespace
