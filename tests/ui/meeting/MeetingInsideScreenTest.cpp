// Windows dragged off the screens come back, on an X server of this test's own whose one root of
// 3200 x 900 is split into two screens of 1600 x 900 (RandR monitors), without a window manager, so
// that windows stand exactly where they are put.
#include <PrivateXServer.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "AppData.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "util/Singleton.h"
#include "util/Utils.h"

// Last: its macros clash with Qt's names.
#include <X11/extensions/Xrandr.h>

namespace {

const QRect kLeft(0, 0, 1600, 900), kRight(1600, 0, 1600, 900);

void setMonitor(Display* d, const char* name, QRect r, bool withOutput)
{
    const Window root = DefaultRootWindow(d);
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    XRRMonitorInfo* m = XRRAllocateMonitor(d, withOutput && res && res->noutput > 0 ? 1 : 0);
    m->name = XInternAtom(d, name, False);
    m->primary = withOutput;
    m->x = r.x();
    m->y = r.y();
    m->width = r.width();
    m->height = r.height();
    m->mwidth = r.width() / 4;
    m->mheight = r.height() / 4;
    if (m->noutput) m->outputs[0] = res->outputs[0];
    XRRSetMonitor(d, root, m);
    XSync(d, False);
    XRRFreeMonitors(m);
    if (res) XRRFreeScreenResources(res);
}

bool placedAt(QWidget& w, QPoint p)
{
    return QTest::qWaitFor([&] { return w.frameGeometry().topLeft() == p; }, 3000);
}

}  // namespace

TEST(InsideScreen, AWindowOffTheScreensComesBackOntoTheNearestWholly)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, 3000));
    QWidget w(nullptr, Qt::FramelessWindowHint);
    w.resize(300, 200);
    w.move(100, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const struct {
        QPoint at, back;
    } rows[] = {
        {{100, 100}, {100, 100}},    // inside: stays
        {{-200, 100}, {0, 100}},     // off the left edge
        {{1500, 100}, {1600, 100}},  // across both, centre on the right one
        {{3000, 800}, {2899, 699}},  // off the right screen's corner
        {{5000, 5000}, {2899, 699}}, // off every screen: the nearest
        {{-900, -900}, {0, 0}},
    };
    for (const auto& r : rows) {
        w.move(r.at);
        ASSERT_TRUE(placedAt(w, r.at)) << r.at.x() << "," << r.at.y();
        checkInsideScreen(&w);
        EXPECT_TRUE(placedAt(w, r.back)) << r.at.x() << "," << r.at.y() << " -> " << w.frameGeometry().x() << ","
                                         << w.frameGeometry().y();
    }
    // A child asks for its window.
    auto* child = new QWidget(&w);
    w.move(-200, 100);
    ASSERT_TRUE(placedAt(w, {-200, 100}));
    checkInsideScreen(child);
    EXPECT_TRUE(placedAt(w, {0, 100}));
    checkInsideScreen(nullptr);
}

TEST(InsideScreen, TheHostsWindowComesBackWhenItsLiveStreamStarts)
{
    FakeMeetingServices::State st;
    st.meHost = true;
    MeetingMainWindow window(std::make_unique<FakeMeetingServices>(&st));
    window.resize(600, 400);
    window.show();
    window.onSlotMeetingStatusChanged(3, {}, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(2600, 300);
    ASSERT_TRUE(placedAt(window, {2600, 300}));
    window.onLiveStreamStatusChanged(0);
    QTest::qWait(100);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(2600, 300)) << "not streaming: left where it was";
    window.onLiveStreamStatusChanged(1);
    const QRect g = window.frameGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return kRight.contains(window.frameGeometry()); }, 3000))
        << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    window.onLiveStreamStatusChanged(0);
}

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer server({"-screen", "0", "3200x900x24"});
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
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
