// The share selection dialog under Xvfb: screens, windows found by the worker, markers, confirming.
// The server is one of the test's own, so it may split its root into two screens.
#include <PrivateXServer.h>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QCheckBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <zuvsdk/ISettingService.h>

#include "AppData.h"
#include "ConferenceManager.h"
#include "LayoutRows.h"
#include "ShareSelectDialog.h"
#include "labels/AutoElideLabel.h"
#include "native/MacWindowPicker.h"
#include "settings/OtherSettingContexts.h"
#include "util/Singleton.h"
#include "window/CompositorWatch.h"

// Last: Xlib's macros would clash with the names above.
#include <RandrMonitors.h>

namespace {

zuv::test::PrivateXServer* g_server = nullptr;
constexpr QSize kRoot(1920, 1080);

// The private server's root split into two screens side by side for as long as it lives, then
// one screen over the whole root again.
class TwoScreens {
public:
    TwoScreens() : m_display(XOpenDisplay(g_server->display().c_str()))
    {
        if (!m_display) return;
        zuv::test::setMonitor(m_display, "left", QRect(0, 0, kRoot.width() / 2, kRoot.height()), true);
        zuv::test::setMonitor(m_display, "right", QRect(kRoot.width() / 2, 0, kRoot.width() / 2, kRoot.height()),
                              false);
        m_ready = QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, 20000);
    }
    ~TwoScreens()
    {
        if (!m_display) return;
        zuv::test::removeMonitor(m_display, "right");
        zuv::test::removeMonitor(m_display, "left");
        XCloseDisplay(m_display);
        const bool restored = QTest::qWaitFor(
            [] {
                const auto screens = QGuiApplication::screens();
                return screens.size() == 1 && screens[0]->geometry().size() == kRoot;
            },
            20000);
        if (!restored) {
            ADD_FAILURE() << "the private server's one screen did not come back";
            for (QScreen* screen : QGuiApplication::screens())
                ADD_FAILURE() << qPrintable(screen->name()) << " " << screen->geometry().width() << "x"
                              << screen->geometry().height();
        }
    }
    bool ready() const { return m_ready; }

private:
    Display* m_display;
    bool m_ready = false;
};

class TestSettings : public ZUVSDK::ISettingService {
public:
    ZUVSDK::CGeneralSettingContext general;
    ZUVSDK::SDKError showSettingDlg(ZUVSDK::tagShowSettingDlgParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError hideSettingDlg() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IGeneralSettingContext* getGeneralSettings() override { return &general; }
    ZUVSDK::IParticipantSettingContext* getParticipantSettings() override { return nullptr; }
    ZUVSDK::IAudioSettingContext* getAudioSettings() override { return nullptr; }
    ZUVSDK::IVideoSettingContext* getVideoSettings() override { return nullptr; }
    ZUVSDK::IRecordingSettingContext* getRecordingSettings() override { return nullptr; }
    ZUVSDK::IAccessibilitySettingContext* getAccessibilitySettings() override { return nullptr; }
    ZUVSDK::IChatSettingContext* getChatSettings() override { return nullptr; }
};

struct TestWindow {
    QProcess process;
    std::uint32_t id = 0;
    ~TestWindow()
    {
        process.kill();
        process.waitForFinished();
    }
};

std::unique_ptr<TestWindow> openWindow(const QString& title)
{
    auto w = std::make_unique<TestWindow>();
    w->process.start(QStringLiteral(ZUV_TEST_WINDOW_HELPER), {title, "Tester", "3366cc", "320", "240", "normal"});
    if (!w->process.waitForStarted() || !w->process.waitForReadyRead(5000)) return nullptr;
    const QByteArray line = w->process.readLine().trimmed();
    if (!line.startsWith("ready ")) return nullptr;
    w->id = line.mid(6).toUInt();
    return w;
}

QStringList names(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (auto* item = qobject_cast<ShareListItem*>(list->itemWidget(list->item(i))))
            out << item->lbName->toolTip();
    }
    return out;
}

class ShareSelectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.settingService = &settings;
        ConferenceManager::getInstance()->init(param, engine);
        Singleton<AppData>::instance()->shareSource = ShareSourceInfo{};
    }
    void TearDown() override
    {
        ZUVSDK::tagInitParam param;
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }
    TestSettings settings;
};

TEST_F(ShareSelectDialogTest, ScreensOnlyWithMarkersWhenWindowsAreNotAllowed)
{
    settings.general.enableShareApplication(false);
    ShareSelectDialog dialog;
    dialog.updateItemList();
    dialog.show();
    EXPECT_EQ(dialog.worker(), nullptr);
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(dialog.listWidget->count(), screens.size());
    EXPECT_EQ(names(dialog.listWidget).first(), "screen 1");
    EXPECT_EQ(dialog.listWidget->currentRow(), 0);
    EXPECT_EQ(dialog.listWidget->item(0)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(dialog.listWidget->item(0)->data(Qt::UserRole + 2).toRect(), screens[0]->geometry());

    // Each source shows, in a cell of its item's full size.
    QTest::qWait(1);
    for (int i = 0; i < dialog.listWidget->count(); ++i) {
        QWidget* shown = dialog.listWidget->itemWidget(dialog.listWidget->item(i));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->size(), QSize(180, 146)) << "item " << i;
        EXPECT_TRUE(shown->isVisible()) << "item " << i;
    }
    // The screen's picture fills its label as the layout sizes it, not the label's first size.
    auto* first = qobject_cast<ShareListItem*>(dialog.listWidget->itemWidget(dialog.listWidget->item(0)));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->lbThumbnail->pixmap().isNull(); }, 10000));
    const QSize picture = first->lbThumbnail->pixmap().size(), room = first->lbThumbnail->size();
    EXPECT_TRUE(picture.width() == room.width() || picture.height() == room.height())
        << picture.width() << "x" << picture.height() << " in " << room.width() << "x" << room.height();

    // One screen needs no telling apart: its marker would only cover the meeting's title.
    EXPECT_TRUE(dialog.findChildren<ScreenMarkDlg*>().isEmpty());
}

// Two screens: a marker on each, "1" and "2" at 15 px from its screen's top-left corner, gone when
// the dialog hides.
TEST_F(ShareSelectDialogTest, EachOfTwoScreensIsMarkedWhileTheDialogShows)
{
    TwoScreens two;
    ASSERT_TRUE(two.ready());
    settings.general.enableShareApplication(false);
    ShareSelectDialog dialog;
    dialog.updateItemList();
    dialog.show();
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(dialog.listWidget->count(), 2);
    const auto made = dialog.findChildren<ScreenMarkDlg*>();
    ASSERT_EQ(made.size(), 2);
    std::vector<QPointer<ScreenMarkDlg>> markers(made.begin(), made.end());
    for (int i = 0; i < 2; ++i) {
        QPointer<ScreenMarkDlg>& marker = markers[i];
        EXPECT_EQ(marker->findChild<QLabel*>("lbCtlText")->text(), QString::number(i + 1));
        // The marker closes itself after 10 s: it is looked at only while it lives.
        const QPoint corner = screens[i]->geometry().topLeft() + QPoint(15, 15);
        EXPECT_TRUE(QTest::qWaitFor([&] { return marker && marker->pos() == corner; }, 30000))
            << i << ": " << (marker ? marker->pos().x() : -1) << "," << (marker ? marker->pos().y() : -1);
        ASSERT_TRUE(marker);
        EXPECT_TRUE(marker->isVisible());
    }
    dialog.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return markers[0].isNull() && markers[1].isNull(); }, 30000));
}

// Under a compositor the marker's box is its own painting: the translucent window gets no
// background from Qt nor from its look there, and without it only the digit showed.
TEST_F(ShareSelectDialogTest, TheScreenMarkerShowsItsBoxUnderACompositor)
{
    zuv::platform::CompositorWatch* watch = zuv::platform::CompositorWatch::instance();
    ASSERT_FALSE(watch->isRunning());
    ASSERT_TRUE(g_server->startClient({"xcompmgr"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->isRunning(); }, 20000)) << "xcompmgr's start was not seen";
    TwoScreens two;
    ASSERT_TRUE(two.ready());
    settings.general.enableShareApplication(false);
    {
        ShareSelectDialog dialog;
        dialog.updateItemList();
        dialog.show();
        const auto markers = dialog.findChildren<ScreenMarkDlg*>();
        ASSERT_FALSE(markers.isEmpty());
        QPointer<ScreenMarkDlg> marker = markers[0];
        ASSERT_TRUE(QTest::qWaitForWindowExposed(marker, 5000));
        // Left of the digit, inside the box's rounded corners; xcompmgr's own root is grey.
        const QColor box = marker->palette().color(QPalette::Window);
        QRgb seen = 0;
        const bool shown = QTest::qWaitFor(
            [&] {
                if (!marker) return false;
                const QPoint at = marker->mapToGlobal(QPoint(4, marker->height() / 2));
                seen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
                return std::abs(qRed(seen) - box.red()) < 12 && std::abs(qGreen(seen) - box.green()) < 12 &&
                       std::abs(qBlue(seen) - box.blue()) < 12;
            },
            8000);
        EXPECT_TRUE(shown) << "the marker shows " << qPrintable(QColor(seen).name()) << ", not its box's "
                           << qPrintable(box.name());
    }
    ASSERT_TRUE(g_server->stopLastClient());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch->isRunning(); }, 20000));
}

// The share manager rebuilds the list by name, knowing the dialog only as a widget: the call
// must reach it, or the picker opens empty and nothing can be shared.
TEST_F(ShareSelectDialogTest, TheListIsRebuiltWhenAskedByName)
{
    settings.general.enableShareApplication(false);
    ShareSelectDialog dialog;
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "updateItemList"));
    EXPECT_EQ(dialog.listWidget->count(), QGuiApplication::screens().size());
    EXPECT_EQ(dialog.listWidget->currentRow(), 0);
}

TEST_F(ShareSelectDialogTest, TheRowsCarryTheirNames)
{
    ShareSelectDialog dialog;
    const std::vector<std::pair<const char*, QStringList>> rows = {
        {"verticalLayout_2", {"frame_share_source"}},
        {"verticalLayout", {"verticalLayout_3", "HLine", "horizontalLayout_3"}},
        {"verticalLayout_3", {"listWidget"}},
        {"horizontalLayout_3", {"horizontalLayout", "btnShareSelected"}},
        {"horizontalLayout", {"checkBoxSharePCSound"}},
    };
    for (const auto& [name, children] : rows) EXPECT_EQ(layoutRow(dialog, name), children) << name;
    ShareListItem item;
    for (const auto& [name, children] : std::vector<std::pair<const char*, QStringList>>{
             {"verticalLayout_3", {"verticalLayout_2", "horizontalLayout"}},
             {"verticalLayout_2", {"lbThumbnail"}},
             {"horizontalLayout", {"lbName", "lbIcon"}}})
        EXPECT_EQ(layoutRow(item, name), children) << name;
}

TEST_F(ShareSelectDialogTest, WindowsArriveFromTheWorkerAndConfirmingWritesTheChoice)
{
    auto window = openWindow("Shared Notes");
    ASSERT_TRUE(window);
    settings.general.enableShareApplication(true);
    ShareSelectDialog dialog;
    dialog.updateItemList();
    WindowSourceThread* worker = dialog.worker();
    ASSERT_NE(worker, nullptr);
    // A second rebuild while the worker runs starts no second worker.
    dialog.updateItemList();
    EXPECT_EQ(dialog.worker(), worker);
    // The worker grabs a thumbnail of every window on the display: other tests' windows too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(dialog.listWidget).contains("Shared Notes"); }, 30000));

    const int row = int(names(dialog.listWidget).indexOf("Shared Notes"));
    QListWidgetItem* item = dialog.listWidget->item(row);
    EXPECT_EQ(item->data(Qt::UserRole).toInt(), 1);
    // The frame places a widget with the bounds: Qt's pixels also on a scaled desktop (the
    // helper's window is 320 x 240 of the X server's).
    const QRect bounds = item->data(Qt::UserRole + 2).toRect();
    EXPECT_EQ(bounds.size(), QSize(320, 240) / qApp->devicePixelRatio());
    EXPECT_EQ(bounds, MacWindowPicker::getWindowBounds(std::uint32_t(window->id)));
    dialog.listWidget->setCurrentItem(item);
    QSignalSpy begun(&dialog, &ShareSelectDialog::sgnShareBegined);
    dialog.btnShareSelected->click();
    EXPECT_EQ(begun.count(), 1);
    const ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.id, window->id);
    EXPECT_FALSE(info.shareComputerSound);
    EXPECT_FALSE(dialog.isVisible());
}

// A rebuild clears the list while the worker's windows may be on their way or still to be found:
// afterwards every window is listed, and once.
TEST_F(ShareSelectDialogTest, ARebuildListsEachWindowOnceWhereverTheWorkerStands)
{
    std::vector<std::unique_ptr<TestWindow>> windows;
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        titles << QStringLiteral("Rebuilt %1").arg(i);
        windows.push_back(openWindow(titles.back()));
        ASSERT_TRUE(windows.back());
    }
    settings.general.enableShareApplication(true);
    const auto listedOnce = [&](ShareSelectDialog& dialog) {
        const QStringList listed = names(dialog.listWidget);
        for (const QString& t : titles)
            if (listed.count(t) != 1) return false;
        return true;
    };
    const auto settle = [&](ShareSelectDialog& dialog) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return listedOnce(dialog); }, 30000))
            << names(dialog.listWidget).join(", ").toStdString();
        // Whatever is still queued or found by a second run arrives too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.worker()->isFinished(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(listedOnce(dialog)) << names(dialog.listWidget).join(", ").toStdString();
    };
    {
        SCOPED_TRACE("the run finished, its windows not yet handed over");
        ShareSelectDialog dialog;
        dialog.updateItemList();
        dialog.worker()->wait();
        dialog.updateItemList();
        settle(dialog);
    }
    {
        SCOPED_TRACE("the run still finding windows, some already listed");
        ShareSelectDialog dialog;
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        // Holds the worker at its first window until the list is rebuilt.
        QObject::connect(&dialog, &ShareSelectDialog::sgnAddSourceItem, &dialog, [&] {
            if (held.exchange(true)) return;
            while (!release) std::this_thread::yield();
        }, Qt::DirectConnection);
        dialog.updateItemList();
        const int sources = dialog.listWidget->count();
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, 30000));
        // Its first window reaches the list before the rebuild.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.listWidget->count() > sources; }, 5000));
        ASSERT_TRUE(dialog.worker()->isRunning());
        dialog.updateItemList();
        release = true;
        settle(dialog);
    }
}

TEST_F(ShareSelectDialogTest, ConfirmingAScreenWithComputerSound)
{
    ShareSelectDialog dialog;
    dialog.updateItemList();
    dialog.show();
    dialog.checkBoxSharePCSound->setChecked(true);
    QSignalSpy begun(&dialog, &ShareSelectDialog::sgnShareBegined);
    // A double click confirms the item.
    emit dialog.listWidget->itemDoubleClicked(dialog.listWidget->item(0));
    EXPECT_EQ(begun.count(), 1);
    const ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
    EXPECT_EQ(info.type, 2);
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(info.rect, QGuiApplication::screens()[0]->geometry());
    EXPECT_TRUE(info.shareComputerSound);
}

TEST_F(ShareSelectDialogTest, ClosingWithoutAShareEmptiesTheCaptures)
{
    ShareSelectDialog dialog;
    dialog.updateItemList();
    dialog.show();
    EXPECT_FALSE(QDir(MacWindowPicker::captureFolder()).entryList(QDir::Files).isEmpty());
    dialog.close();
    EXPECT_TRUE(QDir(MacWindowPicker::captureFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(ShareSelectDialogTest, DestroyingTheDialogWhileTheWorkerRunsIsSafe)
{
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (int i = 0; i < 4; ++i) windows.push_back(openWindow(QStringLiteral("Window %1").arg(i)));
    settings.general.enableShareApplication(true);
    for (int round = 0; round < 5; ++round) {
        auto dialog = std::make_unique<ShareSelectDialog>();
        dialog->updateItemList();
        ASSERT_TRUE(dialog->worker()->isRunning() || dialog->worker()->isFinished());
        dialog.reset();
        QCoreApplication::processEvents();
    }
}

// The worker's look-ups open and close X connections while the main thread opens its own for the
// screen captures: many at once on several threads must not corrupt the process.
TEST_F(ShareSelectDialogTest, PickerLookUpsOnSeveralThreadsAtOnce)
{
    auto window = openWindow("Busy Window");
    ASSERT_TRUE(window);
    std::atomic<int> valid{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 150; ++i) {
                if (MacWindowPicker::isWindowValid(window->id)) ++valid;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(valid.load(), 4 * 150);
}

}  // namespace

int main(int argc, char** argv)
{
    // A screen of its own: the window manager places the screen markers where they are asked, but
    // not while the windows of the tests beside it crowd the shared display.
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) {
        std::fprintf(stderr, "no private X server with a window manager (Xvfb, openbox)\n");
        return 1;
    }
    g_server = &screen;
    setenv("DISPLAY", screen.display().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
