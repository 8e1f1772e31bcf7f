// The region screenshot used as a person does: the pointer and keys go through the X test
// extension onto real panels over a real X display; a window of a known colour comes from a
// helper process (this binary started again), since the tool leaves its own process's windows out.
#include "SnipPerson.h"

#include <PrivateXServer.h>
#include <SnipManager.h>
#include <gtest/gtest.h>
#include "platform/system/NotificationCenter.h"

#include <QClipboard>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace sniptest;

class SnipTool : public testing::Test {
protected:
    void SetUp() override
    {
        m_token = zuv::platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(SnipManager::kNotifyCaptureEnd),
            [this](const QString&, const QVariantMap& info) { m_ended = info; });
        ASSERT_TRUE(startColourWindow(m_helper, QPoint(300, 200)));
        // A process start: on a loaded machine the first one takes well over the usual wait.
        ASSERT_TRUE(waitFor([this] { return colourWindow(m_helper).has_value(); }, 60000))
            << "no helper window; " << colourWindowReport(m_helper);
        m_window = *colourWindow(m_helper);
    }
    void TearDown() override
    {
        SnipManager::sharedInstance()->endCapture();
        zuv::platform::NotificationCenter::defaultCenter().removeObserver(m_token);
        m_helper.kill();
        m_helper.waitForFinished();
    }
    void start()
    {
        m_ended.reset();
        // The last capture's panels are gone and the window has drawn itself again.
        ASSERT_TRUE(waitFor([this] {
            const QImage screen = SnipScreen::grab(QApplication::primaryScreen());
            for (QPoint p : {m_window.topLeft() + QPoint(2, 2), m_window.center(),
                             m_window.bottomRight() - QPoint(2, 2)})
                if (!near(screen.pixelColor(p), kWindowColour)) return false;
            return true;
        })) << "the helper window is not on the screen";
        m_person.moveTo(m_window.center());
        SnipManager::sharedInstance()->startCapture();
        ASSERT_TRUE(waitFor([] {
            auto& c = SnipManager::sharedInstance()->controllers();
            return !c.empty() && c.front()->window()->isVisible();
        })) << "no panel shown";
        m_person.moveTo(m_window.center() + QPoint(1, 1));
    }
    // The first screen's panel; none once the capture ended (a failure then, not a crash).
    SnipWindowController* panel()
    {
        auto& c = SnipManager::sharedInstance()->controllers();
        return c.empty() ? nullptr : c.front().get();
    }
    int state() { return panel() ? panel()->selection().state() : -1; }
    QPoint toolCentre(int tag)
    {
        if (!panel()) {
            ADD_FAILURE() << "the capture ended before tool " << tag << " was clicked";
            return {};
        }
        ImageButton* b = panel()->view()->toolContainer()->button(tag);
        return b->mapToGlobal(b->rect().center());
    }
    QImage delivered()
    {
        EXPECT_TRUE(waitFor([this] { return m_ended.has_value(); }));
        return m_ended ? m_ended->value(QStringLiteral("image")).value<QImage>() : QImage();
    }

    Person m_person;
    QProcess m_helper;
    QRect m_window;
    std::optional<QVariantMap> m_ended;
    int m_token = 0;
};

int redPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > c.green() + 60;
        }
    return n;
}

TEST_F(SnipTool, AClickSelectsTheWindowAndOkPutsItsPictureOnTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    m_person.click(m_window.center());
    ASSERT_EQ(state(), SnipSelection::Selected);
    m_person.click(toolCentre(1));
    const QImage image = delivered();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), kWindowSize);
    for (QPoint p : {QPoint(5, 5), QPoint(200, 150), QPoint(394, 294)})
        EXPECT_TRUE(near(image.pixelColor(p), kWindowColour)) << p.x() << "," << p.y();
    const QImage pasted = QApplication::clipboard()->image();
    EXPECT_EQ(pasted.size(), kWindowSize);
    EXPECT_TRUE(near(pasted.pixelColor(200, 150), kWindowColour));
    EXPECT_FALSE(SnipManager::sharedInstance()->isWorking());
}

TEST_F(SnipTool, ADoubleClickDeliversTheWindowAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    m_person.moveTo(m_window.center());
    m_person.button(true);
    m_person.button(false);
    m_person.button(true);
    m_person.button(false);
    const QImage image = delivered();
    EXPECT_EQ(image.size(), kWindowSize);
}

TEST_F(SnipTool, ADragSelectsARectangle)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QPoint from = m_window.topLeft() + QPoint(50, 40);
    m_person.moveTo(from);
    m_person.button(true);
    m_person.moveTo(from + QPoint(60, 30));
    m_person.moveTo(from + QPoint(120, 70));
    m_person.button(false);
    ASSERT_EQ(state(), SnipSelection::Selected);
    // The union of the 1 x 1 rectangles at both ends.
    EXPECT_EQ(panel()->selection().outputRect(), QRect(from, QSize(121, 71)));
    m_person.click(toolCentre(1));
    EXPECT_EQ(delivered().size(), QSize(121, 71));
}

TEST_F(SnipTool, EscapeDeliversNothingAndLeavesTheClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    ASSERT_NO_FATAL_FAILURE(start());
    m_person.click(m_window.center());
    m_person.key(XK_Escape);
    ASSERT_TRUE(waitFor([this] { return m_ended.has_value(); }));
    EXPECT_FALSE(m_ended->contains(QStringLiteral("image")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(SnipManager::sharedInstance()->isWorking());
}

TEST_F(SnipTool, ADesktopSwitchCancels)
{
    ASSERT_NO_FATAL_FAILURE(start());
    m_person.click(m_window.center());
    m_person.switchDesktop(1);
    ASSERT_TRUE(waitFor([this] { return m_ended.has_value(); }));
    EXPECT_FALSE(m_ended->contains(QStringLiteral("image")));
    EXPECT_FALSE(SnipManager::sharedInstance()->isWorking());
    m_person.switchDesktop(0);
}

// A meeting's end closes every visible window, the panels among them: the capture ends as
// cancelled and the next one opens its panels again.
TEST_F(SnipTool, ClosingThePanelsCancelsAndLetsTheNextCaptureStart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    m_person.click(m_window.center());
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) windows << w;
    ASSERT_FALSE(windows.isEmpty());
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible()) w->close();
    ASSERT_TRUE(waitFor([this] { return m_ended.has_value(); }));
    EXPECT_FALSE(m_ended->contains(QStringLiteral("image")));
    EXPECT_FALSE(SnipManager::sharedInstance()->isWorking());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(state(), SnipSelection::Hovering);
}

TEST_F(SnipTool, AnnotationsAreDrawnIntoThePicture)
{
    struct Case {
        int tag;
        bool typed;
    };
    for (const Case c : {Case{2, false}, Case{4, false}, Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_NO_FATAL_FAILURE(start());
        m_person.click(m_window.center());
        m_person.click(toolCentre(c.tag));
        ASSERT_EQ(state(), SnipSelection::Annotating);
        const QPoint at = m_window.topLeft() + QPoint(100, 100);
        if (c.typed) {
            m_person.click(at);
            for (KeySym k : {XK_W, XK_W, XK_W, XK_W}) m_person.key(k);
        } else {
            m_person.moveTo(at);
            m_person.button(true);
            m_person.moveTo(at + QPoint(40, 20));
            m_person.moveTo(at + QPoint(80, 60));
            m_person.button(false);
        }
        // OK also commits the text being typed.
        m_person.click(toolCentre(1));
        const QImage image = delivered();
        ASSERT_EQ(image.size(), kWindowSize);
        EXPECT_GT(redPixels(image), 20);
        EXPECT_TRUE(near(image.pixelColor(60, 60), kWindowColour));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (isColourWindowRun(argc, argv)) return runColourWindow(argc, argv);
    // A screen of its own: its panels cover the whole screen above every window while the pointer
    // and keys go to them, which the other tests' windows must not meet.
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) {
        std::fprintf(stderr, "no private X server with a window manager (Xvfb, openbox)\n");
        return 1;
    }
    setenv("DISPLAY", screen.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
