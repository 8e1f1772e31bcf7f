// The region screenshot over two screens, on an X server of this test's own: changing the screens
// of the shared display would disturb the other tests. The server has one root of 1600 x 600 split
// into two screens of 800 x 600 (RandR monitors), so Qt sees two QScreens on one root window, and a
// window manager of its own.
#include "SnipPerson.h"

#include <PrivateXServer.h>
#include <RandrMonitors.h>
#include <SnipManager.h>
#include <SnipViews.h>
#include <gtest/gtest.h>
#include "platform/system/NotificationCenter.h"

#include <QScreen>
#include <cstdio>

namespace {

using namespace sniptest;

const QRect kLeft(0, 0, 800, 600), kRight(800, 0, 800, 600);

using zuv::test::removeMonitor;
using zuv::test::setMonitor;

class SnipTwoScreens : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }));
        m_token = zuv::platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(SnipManager::kNotifyCaptureEnd),
            [this](const QString&, const QVariantMap& info) { m_ended = info; });
        ASSERT_TRUE(startColourWindow(m_helper, QPoint(1000, 150)));
        // A program of its own, started while the run starts others: it is waited for as the
        // snip tool's test waits for it.
        ASSERT_TRUE(waitFor([this] { return colourWindow(m_helper).has_value(); }, 60000))
            << "no helper window; " << colourWindowReport(m_helper);
        m_window = *colourWindow(m_helper);
        ASSERT_TRUE(kRight.contains(m_window)) << "the helper window is not on the second screen";
        // It has drawn itself.
        ASSERT_TRUE(waitFor([this] {
            return near(SnipScreen::grab(screen(1)).pixelColor(m_window.center() - kRight.topLeft()),
                        kWindowColour);
        }));
    }
    void TearDown() override
    {
        SnipManager::sharedInstance()->endCapture();
        zuv::platform::NotificationCenter::defaultCenter().removeObserver(m_token);
        m_helper.kill();
        m_helper.waitForFinished();
    }
    static QScreen* screen(int i) { return QGuiApplication::screens().value(i); }
    void start(QPoint pointer)
    {
        m_ended.reset();
        m_person.moveTo(pointer);
        SnipManager::sharedInstance()->startCapture();
        ASSERT_TRUE(waitFor([] {
            for (const auto& c : SnipManager::sharedInstance()->controllers())
                if (!c->window()->isVisible()) return false;
            return !SnipManager::sharedInstance()->controllers().empty();
        }));
        m_person.moveTo(pointer + QPoint(1, 1));
    }
    SnipWindowController* panel(std::size_t i)
    {
        const auto& c = SnipManager::sharedInstance()->controllers();
        return i < c.size() ? c[i].get() : nullptr;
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

TEST_F(SnipTwoScreens, OnePanelCoversEachScreen)
{
    start(kLeft.center());
    ASSERT_EQ(SnipManager::sharedInstance()->controllers().size(), 2u);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        SnipWindow* w = panel(i)->window();
        EXPECT_EQ(w->screen(), screen(i));
        EXPECT_EQ(w->frameGeometry(), i == 0 ? kLeft : kRight);
        EXPECT_EQ(panel(i)->displayFrame().size(), QSizeF(800, 600));
    }
}

TEST_F(SnipTwoScreens, TheHighlightMovesToTheSecondScreen)
{
    start(kLeft.center());
    // The desktop under the pointer: the whole first screen is the candidate, the second shows none.
    EXPECT_TRUE(panel(0)->view()->showsImage());
    EXPECT_EQ(panel(0)->view()->drawingRect(), QRectF(0, 0, 800, 600));
    EXPECT_FALSE(panel(1)->view()->showsImage());

    m_person.moveTo(m_window.center());
    m_person.moveTo(m_window.center() + QPoint(2, 2));
    ASSERT_TRUE(waitFor([this] { return panel(1)->view()->showsImage(); }));
    EXPECT_EQ(panel(1)->view()->drawingRect(), QRectF(m_window.translated(-kRight.topLeft())));
    EXPECT_FALSE(panel(0)->view()->showsImage());

    // A click there takes the window, on that screen's picture.
    m_person.click(m_window.center());
    EXPECT_EQ(panel(1)->selection().state(), SnipSelection::Selected);
    EXPECT_EQ(panel(0)->selection().state(), SnipSelection::Hovering);
    EXPECT_EQ(panel(1)->selection().outputRect(), m_window.translated(-kRight.topLeft()));
}

TEST_F(SnipTwoScreens, ADragOnTheSecondScreenTakesThatScreensPixels)
{
    start(kRight.center());
    // Across the helper window's left edge: desktop on the left, the window on the right.
    const QPoint from = m_window.topLeft() + QPoint(-30, 40);
    m_person.drag(from, from + QPoint(120, 70));
    ASSERT_EQ(panel(1)->selection().state(), SnipSelection::Selected);
    EXPECT_EQ(panel(0)->selection().state(), SnipSelection::Hovering);
    // In the second screen's own coordinates.
    EXPECT_EQ(panel(1)->selection().outputRect(), QRect(from - kRight.topLeft(), QSize(121, 71)));
    ImageButton* ok = panel(1)->view()->toolContainer()->button(1);
    m_person.click(ok->mapToGlobal(ok->rect().center()));
    const QImage image = delivered();
    ASSERT_EQ(image.size(), QSize(121, 71));
    EXPECT_FALSE(near(image.pixelColor(10, 35), kWindowColour));
    EXPECT_TRUE(near(image.pixelColor(60, 35), kWindowColour));
    EXPECT_TRUE(near(image.pixelColor(118, 68), kWindowColour));
}

TEST_F(SnipTwoScreens, AScreenRemovedOrAddedCancels)
{
    struct Case {
        const char* what;
        std::function<void(Display*)> change;
        std::size_t screensAfter;
    };
    const Case cases[] = {
        {"removed", [](Display* d) { removeMonitor(d, "right"); }, 1},
        {"added", [](Display* d) { setMonitor(d, "right", kRight, false); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(kLeft.center());
        m_person.click(kLeft.center());
        ASSERT_EQ(panel(0)->selection().state(), SnipSelection::Selected);
        c.change(m_person.display());
        ASSERT_TRUE(waitFor([this] { return m_ended.has_value(); }));
        EXPECT_FALSE(m_ended->contains(QStringLiteral("image")));
        EXPECT_FALSE(SnipManager::sharedInstance()->isWorking());
        EXPECT_TRUE(waitFor([&] { return std::size_t(QGuiApplication::screens().size()) == c.screensAfter; }));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (isColourWindowRun(argc, argv)) return runColourWindow(argc, argv);
    zuv::test::PrivateXServer server({"-screen", "0", "1600x600x24"});
    if (server.display().empty()) {
        std::fprintf(stderr, "no private X server (Xvfb)\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return 1;
        setMonitor(d, "left", kLeft, true);
        setMonitor(d, "right", kRight, false);
        XCloseDisplay(d);
    }
    // The window list comes from the window manager.
    if (!server.startWindowManager()) {
        std::fprintf(stderr, "no window manager on the private X server\n");
        return 1;
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
