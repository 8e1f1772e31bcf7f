// The region screenshot used as a person does: the pointer and keys go through the X test
// extension onto real panels over a real X display; a window of a known colour comes from a
// helper process (this binary started again), since the tool leaves its own process's windows out.
#include <SnipManager.h>
#include <SnipScreen.h>
#include <SnipViews.h>
#include <gtest/gtest.h>
#include "platform/system/NotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <functional>
#include <optional>

namespace {

const QColor kWindowColour(20, 200, 40);
const QSize kWindowSize(400, 300);

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

class Person {
public:
    Person() : m_display(XOpenDisplay(nullptr)) {}
    ~Person()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    void moveTo(QPoint p)
    {
        XTestFakeMotionEvent(m_display, -1, p.x(), p.y(), CurrentTime);
        settle();
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(m_display, 1, down, CurrentTime);
        settle();
    }
    void click(QPoint p)
    {
        moveTo(p);
        button(true);
        button(false);
    }
    // Asks the window manager for another desktop, as a pager does.
    void switchDesktop(long desktop)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = DefaultRootWindow(m_display);
        e.xclient.message_type = XInternAtom(m_display, "_NET_CURRENT_DESKTOP", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = desktop;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        settle();
    }
    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        settle();
    }

private:
    void settle()
    {
        XSync(m_display, False);
        // Let the panels see each step before the next one.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Display* m_display;
};

class SnipTool : public testing::Test {
protected:
    void SetUp() override
    {
        m_token = zuv::platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(SnipManager::kNotifyCaptureEnd),
            [this](const QString&, const QVariantMap& info) { m_ended = info; });
        m_helper.start(QApplication::applicationFilePath(), {QStringLiteral("--colour-window")});
        ASSERT_TRUE(m_helper.waitForStarted());
        ASSERT_TRUE(waitFor([this] { return helperWindow().has_value(); })) << "no helper window";
        m_window = *helperWindow();
    }
    void TearDown() override
    {
        SnipManager::sharedInstance()->endCapture();
        zuv::platform::NotificationCenter::defaultCenter().removeObserver(m_token);
        m_helper.kill();
        m_helper.waitForFinished();
    }
    static std::optional<QRect> helperWindow()
    {
        for (const SnipUtil::WindowInfo& w : SnipScreen::windowList())
            if (w.bounds.size().toSize() == kWindowSize) return w.bounds.toRect();
        return std::nullopt;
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
        }));
        m_person.moveTo(m_window.center());
        SnipManager::sharedInstance()->startCapture();
        ASSERT_TRUE(waitFor([] {
            auto& c = SnipManager::sharedInstance()->controllers();
            return !c.empty() && c.front()->window()->isVisible();
        }));
        m_person.moveTo(m_window.center() + QPoint(1, 1));
    }
    SnipWindowController* panel() { return SnipManager::sharedInstance()->controllers().front().get(); }
    QPoint toolCentre(int tag)
    {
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
    start();
    m_person.click(m_window.center());
    ASSERT_EQ(panel()->selection().state(), SnipSelection::Selected);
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
    start();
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
    start();
    const QPoint from = m_window.topLeft() + QPoint(50, 40);
    m_person.moveTo(from);
    m_person.button(true);
    m_person.moveTo(from + QPoint(60, 30));
    m_person.moveTo(from + QPoint(120, 70));
    m_person.button(false);
    ASSERT_EQ(panel()->selection().state(), SnipSelection::Selected);
    // The union of the 1 x 1 rectangles at both ends.
    EXPECT_EQ(panel()->selection().outputRect(), QRect(from, QSize(121, 71)));
    m_person.click(toolCentre(1));
    EXPECT_EQ(delivered().size(), QSize(121, 71));
}

TEST_F(SnipTool, EscapeDeliversNothingAndLeavesTheClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    start();
    m_person.click(m_window.center());
    m_person.key(XK_Escape);
    ASSERT_TRUE(waitFor([this] { return m_ended.has_value(); }));
    EXPECT_FALSE(m_ended->contains(QStringLiteral("image")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(SnipManager::sharedInstance()->isWorking());
}

TEST_F(SnipTool, ADesktopSwitchCancels)
{
    start();
    m_person.click(m_window.center());
    m_person.switchDesktop(1);
    ASSERT_TRUE(waitFor([this] { return m_ended.has_value(); }));
    EXPECT_FALSE(m_ended->contains(QStringLiteral("image")));
    EXPECT_FALSE(SnipManager::sharedInstance()->isWorking());
    m_person.switchDesktop(0);
}

TEST_F(SnipTool, AnnotationsAreDrawnIntoThePicture)
{
    struct Case {
        int tag;
        bool typed;
    };
    for (const Case c : {Case{2, false}, Case{4, false}, Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.tag);
        start();
        m_person.click(m_window.center());
        m_person.click(toolCentre(c.tag));
        ASSERT_EQ(panel()->selection().state(), SnipSelection::Annotating);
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
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--colour-window") {
        // Above the windows other tests open on the shared display.
        QWidget w(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        w.setWindowTitle(QStringLiteral("colour"));
        w.setAutoFillBackground(true);
        QPalette p = w.palette();
        p.setColor(QPalette::Window, kWindowColour);
        w.setPalette(p);
        w.setFixedSize(kWindowSize);
        w.move(300, 200);
        w.show();
        return app.exec();
    }
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
