// The share frame: bracket drawing, and following a real window under Xvfb with the conference
// behind fakes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "AppData.h"
#include "ConferenceFakes.h"
#include "MeetingShareManager.h"
#include "ShareFrameWidget.h"
#include "ShareSelectDialog.h"
#include "native/MacWindowPicker.h"
#include "native/MeetingShareManagerMac.h"
#include "native/ShareToolbarVC.h"
#include "util/Singleton.h"

using namespace conference_test;

namespace {

struct RecordingShare : FakeShare {
    explicit RecordingShare(CallLog& log) : FakeShare(log), calls(log) {}
    CallLog& calls;
    ZUVSDK::SDKError pauseCurrentSharing() override
    {
        calls.add("pause");
        status = 7;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError resumeCurrentSharing() override
    {
        calls.add("resume");
        status = 8;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError stopShare() override
    {
        calls.add("stop");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError startAppShare(void* w) override
    {
        calls.add("switch(" + std::to_string(reinterpret_cast<quintptr>(w)) + ")");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError startMonitorShare(int screen, const wchar_t*) override
    {
        calls.add("screen(" + std::to_string(screen) + ")");
        return ZUVSDK::SDKERR_SUCCESS;
    }
};

struct Toasts : ToastManager {
    QStringList texts;
    void showToast(int type, const QString& text, QPoint, int) override
    {
        if (type == 6) texts << text;
    }
};

QImage drawn(ShareFrameWidget& frame)
{
    QImage image(frame.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Points of a 1920x1080 frame on an arm or not.
struct ArmCase {
    int x, y;
    bool painted;
};
constexpr ArmCase kArmCases[] = {
    {2, 70, true},     {70, 2, true},     {1917, 70, true},  {1850, 2, true},
    {2, 1010, true},   {70, 1077, true},  {1917, 1010, true}, {1850, 1077, true},
    {2, 150, false},   {150, 2, false},   {960, 2, false},   {2, 540, false},
    {960, 540, false}, {8, 70, false},    {1911, 70, false}, {1770, 1077, false},
};

TEST(ShareFrameDrawing, EightArmsOnTheEdges)
{
    ShareFrameWidget frame;
    frame.resize(1920, 1080);
    QImage image = drawn(frame);
    const QRgb green = qRgb(52, 199, 36);
    for (const auto& c : kArmCases) {
        const QRgb p = image.pixel(c.x, c.y);
        if (c.painted)
            EXPECT_EQ(p | 0xff000000u, green) << c.x << "," << c.y;
        else
            EXPECT_EQ(qAlpha(p), 0) << c.x << "," << c.y;
    }
    frame.updateShareStatus(true);
    image = drawn(frame);
    EXPECT_EQ(image.pixel(2, 70) | 0xff000000u, qRgb(255, 136, 0));
}

// The window is only its arms: the screen between them stays visible without a compositor too.
TEST(ShareFrameDrawing, TheWindowIsShapedToItsArms)
{
    ShareFrameWidget frame;
    frame.resize(1920, 1080);
    QResizeEvent resized(frame.size(), QSize());
    QCoreApplication::sendEvent(&frame, &resized);
    for (const auto& c : kArmCases) EXPECT_EQ(frame.mask().contains(QPoint(c.x, c.y)), c.painted) << c.x << "," << c.y;
}

class ShareFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        meeting.share = &share;
        meeting.participants = &participants;
        participants.selfId = L"me";
        participants.add(L"me", L"Me");
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = &meeting;
        ConferenceManager::getInstance()->init(param, engine);
        ConferenceManager::getInstance()->reInit();
        ToastManager::setInstance(&toasts);
        MeetingShareManagerMac::resumeShare(true);  // no hand pause left from before
        log.take();
        share.status = 2;

        helper.start(QStringLiteral(ZUV_TEST_WINDOW_HELPER), {"Shared", "Editor", "cc3333", "400", "300", "normal"});
        ASSERT_TRUE(helper.waitForStarted() && helper.waitForReadyRead(5000));
        window = helper.readLine().trimmed().mid(6).toUInt();
        ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
        info.type = 1;
        info.id = window;
        info.rect = MacWindowPicker::getWindowBounds(window);
        frame = new ShareFrameWidget;
        frame->setShareInfo();
    }
    void TearDown() override
    {
        delete frame.data();
        helper.kill();
        helper.waitForFinished();
        ToastManager::setInstance(nullptr);
        ZUVSDK::tagInitParam param;
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }
    void send(const char* line)
    {
        helper.write(line);
        helper.write("\n");
        helper.waitForBytesWritten();
    }
    bool step(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                frame->onWindowsMonitorTimer();
                return done();
            },
            30000);
    }

    CallLog log;
    RecordingShare share{log};
    FakeParticipants participants{log};
    FakeMeeting meeting;
    Toasts toasts;
    QProcess helper;
    std::uint32_t window = 0;
    QPointer<ShareFrameWidget> frame;
};

TEST_F(ShareFrameTest, SitsOnTheWindowAndLetsTheMouseThrough)
{
    EXPECT_EQ(frame->geometry(), MacWindowPicker::getWindowBounds(window));
    EXPECT_EQ(frame->sharedWindow(), window);
    frame->show();
    EXPECT_TRUE(frame->windowHandle()->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(frame->monitorTimer()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->monitorTimer()->isActive(); }, 30000));
    EXPECT_EQ(frame->monitorTimer()->interval(), 2000);
    frame->hide();
    EXPECT_FALSE(frame->monitorTimer()->isActive());
}

TEST_F(ShareFrameTest, AFrameHiddenAtOnceIsNeverWatched)
{
    frame->show();
    frame->hide();
    EXPECT_FALSE(QTest::qWaitFor([&] { return frame->monitorTimer()->isActive(); }, 1000));
}

TEST_F(ShareFrameTest, FollowsMovesAndSizes)
{
    send("move 300 200");
    EXPECT_TRUE(step([&] { return frame->geometry().topLeft() == MacWindowPicker::getWindowBounds(window).topLeft() &&
                                  frame->x() != 0; }));
    send("size 500 350");
    EXPECT_TRUE(step([&] { return frame->size() == QSize(500, 350); }));
}

// The share starts a while after its window was listed for the choice: the frame goes where the
// window stands then, not where it stood in the list. The list is made stale here rather than the
// window moved, so no window manager's handling of a move decides the test.
TEST_F(ShareFrameTest, PlacedWhereTheWindowStandsNotWhereItWasListed)
{
    const QRect stands = MacWindowPicker::getWindowBounds(window);
    ASSERT_FALSE(stands.isEmpty());
    QRect& listed = Singleton<AppData>::instance()->shareSource.rect;
    listed = stands.translated(140, 90);
    frame->setShareInfo();
    EXPECT_EQ(frame->geometry(), stands);
    EXPECT_NE(frame->geometry().topLeft(), listed.topLeft());
}

TEST_F(ShareFrameTest, IconifiedPausesAndReturnResumesButNotAfterAHandPause)
{
    send("iconify");
    EXPECT_TRUE(step([&] { return log.has("pause"); }));
    EXPECT_FALSE(MeetingShareManagerMac::pausedByUser());
    send("restore");
    EXPECT_TRUE(step([&] { return log.has("resume"); }));

    log.take();
    MeetingShareManagerMac::pauseShare(true);
    // The watch looks while the window is off the screen and again once it is back.
    send("iconify");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MacWindowPicker::isWindowOnScreen(window); }, 30000));
    frame->onWindowsMonitorTimer();
    send("restore");
    ASSERT_TRUE(QTest::qWaitFor([&] { return MacWindowPicker::isWindowOnScreen(window); }, 30000));
    frame->onWindowsMonitorTimer();
    EXPECT_EQ(log.take(), std::vector<std::string>{"pause"});
}

TEST_F(ShareFrameTest, AClosedWindowStopsTheShareWithAToast)
{
    helper.kill();
    helper.waitForFinished();
    EXPECT_TRUE(step([&] { return log.has("stop"); }));
    EXPECT_TRUE(toasts.texts.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toasts.texts.isEmpty(); }, 30000));
    EXPECT_EQ(toasts.texts.first(), "Unable to capture the window, the sharing will be stopped");
}

// With the border off the frame never shows: its watch runs all the same from the share's start,
// stops the share of the window that closed, and goes with the share.
TEST_F(ShareFrameTest, AnUnshownFrameStillStopsTheShareOfAClosedWindow)
{
    frame->watchUnshown(true);
    EXPECT_FALSE(frame->isVisible());
    helper.kill();
    helper.waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.has("stop"); }, 30000));
    frame->watchUnshown(false);
    EXPECT_FALSE(frame->monitorTimer()->isActive());
}

// A window inside a program's window (a class's tool window, a native child of the class window)
// is followed through the window that holds it: the frame goes around it and the share runs on;
// minimised with its window, it pauses, and does not move onto the program chosen for an earlier
// share, whose window is still open.
TEST_F(ShareFrameTest, AWindowInsideAProgramsWindowIsFollowedThroughItsHolder)
{
    QProcess wps;
    wps.start(QStringLiteral(ZUV_TEST_WINDOW_HELPER), {"Earlier", "WPS Office", "3333cc", "400", "300", "normal"});
    ASSERT_TRUE(wps.waitForStarted() && wps.waitForReadyRead(5000));
    MacWindowPicker::bringWidToFront(wps.readLine().trimmed().mid(6).toUInt());  // chosen in the selection before
    QWidget holder;
    holder.setWindowTitle("Class");
    holder.resize(500, 400);
    auto* tool = new QWidget(&holder);
    tool->setAttribute(Qt::WA_NativeWindow);
    tool->setGeometry(60, 40, 300, 200);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    const auto inside = std::uint32_t(tool->winId());
    ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
    info.id = inside;
    info.rect = QRect();
    frame->setShareInfo();
    log.take();
    EXPECT_TRUE(step([&] { return frame->geometry() == QRect(tool->mapToGlobal(QPoint(0, 0)), tool->size()); }))
        << "the frame is at " << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
    frame->onWindowsMonitorTimer();
    EXPECT_EQ(log.take(), std::vector<std::string>{}) << "the share of a shown window was paused or switched";
    EXPECT_EQ(frame->sharedWindow(), inside);

    holder.showMinimized();
    EXPECT_TRUE(step([&] { return log.has("pause"); }));
    EXPECT_EQ(frame->sharedWindow(), inside);
    EXPECT_EQ(log.take(), std::vector<std::string>{"pause"}) << "the share moved to another program's window";
    wps.kill();
    wps.waitForFinished();
}

// The share moves to another window of the program when its window leaves the screen: the native
// toolbar, which checks the shared window before it resumes a hand pause, follows it there.
TEST_F(ShareFrameTest, AShareMovedToAnotherWindowTakesTheToolbarAlong)
{
    QProcess wps;
    wps.start(QStringLiteral(ZUV_TEST_WINDOW_HELPER), {"Document", "WPS Office", "3333cc", "400", "300", "normal"});
    ASSERT_TRUE(wps.waitForStarted() && wps.waitForReadyRead(5000));
    const auto first = wps.readLine().trimmed().mid(6).toUInt();
    MacWindowPicker::bringWidToFront(first);  // the shared window's program
    ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
    info.id = first;
    info.rect = MacWindowPicker::getWindowBounds(first);
    frame->setShareInfo();
    ShareToolbarVC* toolbar = MacShareManager::shareInstance()->shareToolbarVC();
    ASSERT_EQ(toolbar->shareWid, first);
    wps.write("twin\n");
    ASSERT_TRUE(wps.waitForBytesWritten() && wps.waitForReadyRead(5000));
    const auto second = wps.readLine().trimmed().mid(5).toUInt();
    ASSERT_NE(second, 0u);
    log.take();
    wps.write("iconify\n");
    wps.waitForBytesWritten();
    const std::string moved = "switch(" + std::to_string(second) + ")";
    EXPECT_TRUE(step([&] { return log.has(moved); }));
    EXPECT_EQ(frame->sharedWindow(), second);
    EXPECT_EQ(toolbar->shareWid, second);
    wps.kill();
    wps.waitForFinished();
}

// A window confirmed in the selection while a window is shared: the share, the frame, its watch and
// the native toolbar all go to it, so the earlier window leaving the screen or closing touches the
// share no more. A screen confirmed then is refused with a word, and the record keeps the window.
TEST_F(ShareFrameTest, ASourcePickedWhileSharingIsFollowedOrRefused)
{
    QProcess other;
    other.start(QStringLiteral(ZUV_TEST_WINDOW_HELPER), {"Picked", "Viewer", "33cc33", "400", "300", "normal"});
    ASSERT_TRUE(other.waitForStarted() && other.waitForReadyRead(5000));
    const auto picked = other.readLine().trimmed().mid(6).toUInt();
    ConferenceManager::getInstance()->getMyselfInfo();  // learns the own user id
    share.sharer = L"me";
    LeftPanelViewPrivate data;
    data.m_pShareFrame = frame.data();
    MeetingShareManager manager;
    manager.init(nullptr, &data);
    manager.onShareStatusChanged(2);
    ShareSelectDialog dialog;
    QObject::connect(&dialog, &ShareSelectDialog::sgnShareBegined, &manager, &MeetingShareManager::onSelfShareStarted);
    const auto confirm = [&](int type, quint64 id, const QString& screenName, const QRect& rect) {
        dialog.clearItems();
        dialog.onSourceItemAdd(type, id, "Source", screenName, rect, QString(), QString());
        dialog.on_btnShareSelected_clicked();
    };
    log.take();
    confirm(1, picked, QString(), MacWindowPicker::getWindowBounds(picked));
    EXPECT_EQ(log.take(), std::vector<std::string>{"switch(" + std::to_string(picked) + ")"});
    EXPECT_EQ(frame->sharedWindow(), picked);
    EXPECT_EQ(MacShareManager::shareInstance()->shareToolbarVC()->shareWid, picked);

    send("iconify");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MacWindowPicker::isWindowOnScreen(window); }, 30000));
    frame->onWindowsMonitorTimer();
    helper.kill();
    helper.waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MacWindowPicker::isWindowValid(window); }, 30000));
    frame->onWindowsMonitorTimer();
    EXPECT_EQ(log.take(), std::vector<std::string>{}) << "the earlier window paused or stopped the share";

    QScreen* screen = QGuiApplication::primaryScreen();
    confirm(2, 0, screen->name(), screen->geometry());
    EXPECT_EQ(log.take(), std::vector<std::string>{});
    const ShareSourceInfo& record = Singleton<AppData>::instance()->shareSource;
    EXPECT_EQ(record.type, 1);
    EXPECT_EQ(record.id, picked);
    EXPECT_EQ(frame->sharedWindow(), picked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.texts.isEmpty(); }, 5000));
    EXPECT_EQ(toasts.texts,
              QStringList{"While sharing, you can switch only to another window. Stop the current share first."});
    manager.onShareStatusChanged(3);
    share.sharer.clear();
    other.kill();
    other.waitForFinished();
}

TEST_F(ShareFrameTest, AScreenShareNeverWatches)
{
    ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
    info.type = 2;
    info.rect = QRect(0, 0, 1920, 1080);
    frame->setShareInfo();
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 1920, 1080));
    frame->show();
    QTest::qWait(500);
    EXPECT_FALSE(frame->monitorTimer()->isActive());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
