// The window and screen sources on a real X server (Xvfb with a window manager), with test
// windows from the helper program and one of this process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <memory>
#include <set>

#include "BundleInfo.h"
#include "native/MacWindowPicker.h"
#include "rtcadapter/manager/ZUVRTCPrivacyManager.h"

namespace {

// Waits for the window manager's doing (a map, a raise), however long a loaded one takes.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    // Events are handled before each check: the helper's output and the own widget's changes
    // arrive through the event loop, so a plain sleep would wait in vain.
    for (QDeadlineTimer until(ms); !until.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
        QThread::msleep(30);
    }
    // One last look counts a condition that came true during the final sleep, and gives a single
    // check when ms is 0.
    return done();
}

// Owns one running helper, whose window lives as long as this object. The id stays 0 until open()
// has read it.
struct TestWindow {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::uint32_t id = 0;
    ~TestWindow()
    {
        // The helper keeps running until killed, and a QProcess should not be destroyed while its
        // child still runs, hence the wait after the kill.
        process->kill();
        process->waitForFinished();
    }
};

// Returns null when the helper does not start or its first line is not the ready line; the
// half-made TestWindow then ends its process on the way out. On success the window is already
// mapped, since the helper prints that line on a MapNotify.
std::unique_ptr<TestWindow> open(const QStringList& args)
{
    auto w = std::make_unique<TestWindow>();
    w->process->start(QStringLiteral(ZUV_TEST_WINDOW_HELPER), args);
    if (!w->process->waitForStarted()) return nullptr;
    // The result can be ignored: with nothing to read after a timeout, readLine() gives an empty
    // line, which fails the prefix test below.
    waitFor([&] { return w->process->canReadLine(); });
    const QByteArray line = w->process->readLine().trimmed();
    if (!line.startsWith("ready ")) return nullptr;
    // The prefix is six characters long, so "ready 4194305" leaves 4194305.
    w->id = line.mid(6).toUInt();
    return w;
}

// The offered windows among this test's own (other tests may show windows on the same server).
std::vector<std::string> offeredNames()
{
    // Names that must not be offered belong here too: if Small, Panel, Ghost or Own were listed,
    // they would pass this filter and break the expected list.
    static const std::set<std::string> ours{"Alpha", "Painter", "Small", "Panel", "Ghost", "Square", "Own", "Meeting"};
    std::vector<MacAppWindowSource> sources;
    MacWindowPicker::enumerateApp(sources);
    std::vector<std::string> names;
    for (const auto& s : sources) {
        if (ours.count(s.name)) names.push_back(s.name);
    }
    return names;
}

// The windows are opened once and shared by the tests, which address them by position: 0 Alpha, 1
// Painter, 2 Small, 3 Panel, 4 Ghost, 5 Square, 6 Meeting. A window added in between shifts these
// numbers.
class WindowPickerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
        // The order of these calls sets the stacking the first test expects: open() returns after
        // the window is mapped, so each later one comes up above it.
        s_windows.push_back(open({"Alpha", "Editor", "ff0000", "400", "300", "normal"}));
        s_windows.push_back(open({"-", "Painter", "00ff00", "300", "250", "normal"}));
        // One pixel lower than Square's 100 x 100, so the two stand on either side of the size
        // limit.
        s_windows.push_back(open({"Small", "Tiny", "0000ff", "100", "99", "normal"}));
        s_windows.push_back(open({"Panel", "Dock", "ffff00", "300", "300", "dock"}));
        // The trailing "0" is the opacity: the window is mapped but fully transparent.
        s_windows.push_back(open({"Ghost", "Ghost", "ff00ff", "300", "300", "normal", "0"}));
        // Less than 200 high, so the helper paints no noise on it and its picture is a single
        // colour; the thumbnail test relies on that.
        s_windows.push_back(open({"Square", "Square", "00ffff", "100", "100", "normal"}));
        s_windows.push_back(open({"Meeting", "ZUVMeeting", "ff8800", "320", "240", "frameless"}));
        s_own = new QWidget;
        s_own->setWindowTitle("Own");
        s_own->resize(300, 300);
        s_own->show();
        waitFor([] { return s_own->isVisible() && MacWindowPicker::selfWindowId() != 0; });
    }
    static void TearDownTestSuite()
    {
        s_windows.clear();
        // Runs while main's QApplication still exists, as a widget must. Without a display the
        // pointer is null and the delete does nothing.
        delete s_own;
    }
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        // A helper that failed to open left a null entry. Failing here keeps the test body from
        // running and dereferencing it.
        for (const auto& w : s_windows) ASSERT_TRUE(w);
    }
    static inline std::vector<std::unique_ptr<TestWindow>> s_windows;
    static inline QWidget* s_own = nullptr;
};

// Small, Panel, Ghost and this process's own window are left out of the expected list. The test
// has to run before the next one, which raises Alpha and so changes the order.
TEST_F(WindowPickerTest, OffersOnlyQualifyingWindowsFrontToBack)
{
    // Newest on top: a frameless window of another program (another client's meeting window), the
    // square, the title-less painter (under its owner name), then Alpha.
    EXPECT_EQ(offeredNames(), (std::vector<std::string>{"Meeting", "Square", "Painter", "Alpha"}));
}

TEST_F(WindowPickerTest, NextPossibleWindowNeedsASharedWindowOfTheNamedApplication)
{
    // Zero means that no window was found; it is expected both before and right after Alpha is
    // raised.
    EXPECT_EQ(MacWindowPicker::getNextPossibleWid(s_windows[0]->id), 0u);
    MacWindowPicker::bringWidToFront(s_windows[0]->id);
    EXPECT_EQ(MacWindowPicker::getNextPossibleWid(s_windows[0]->id), 0u);
    // A second later the window manager raises it.
    EXPECT_TRUE(waitFor([] { return !offeredNames().empty() && offeredNames().front() == "Alpha"; }));
}

TEST_F(WindowPickerTest, ThumbnailsShowTheWindowsAndStayPrivate)
{
    // A window first redirected for capture paints itself again on its exposure.
    QString thumb;
    // Each round asks for a new thumbnail, since an early one may be the placeholder, whose name
    // lacks the prefix.
    waitFor([&] {
        thumb = MacWindowPicker::getThumbForWindow(s_windows[1]->id);
        return QFileInfo(thumb).fileName().startsWith("thumb_");
    });
    ASSERT_TRUE(QFileInfo(thumb).fileName().startsWith("thumb_")) << thumb.toStdString();
    const QImage image(thumb, "JPEG");
    ASSERT_EQ(image.size(), QSize(300, 250));
    // The noisy strip covers the lowest 40 of 250 rows, from y 210 on, so y 100 lies in the plain
    // green. The margins allow for JPEG loss.
    const QColor centre = image.pixelColor(150, 100);
    EXPECT_LT(centre.red(), 30);
    EXPECT_GT(centre.green(), 220);
    EXPECT_LT(centre.blue(), 30);
    // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others, so neither may
    // have any access.
    EXPECT_EQ(QFileInfo(thumb).permissions() & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(MacWindowPicker::captureFolder()) & 0x0077, 0);
    EXPECT_EQ(QFileInfo(MacWindowPicker::captureFolder()).absoluteFilePath(),
              QFileInfo(BundleInfo::appdataFolder() + "/windowcapture").absoluteFilePath());
    // A plain window is taken as blank: the placeholder stands for it.
    EXPECT_EQ(MacWindowPicker::getThumbForWindow(s_windows[5]->id), MacWindowPicker::placeholderImage());

    MacWindowPicker::clearCaptureFolder();
    EXPECT_TRUE(QDir(MacWindowPicker::captureFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(WindowPickerTest, ScreensIconsBoundsAndOwnWindow)
{
    const QString desktop = MacWindowPicker::getScreenCapture(0);
    // The size is that of the X server's screen, so the test needs a server started with 1920 x
    // 1080 and a single screen; indices 1 and -1 then name none and give an empty path.
    EXPECT_EQ(QImage(desktop, "JPEG").size(), QSize(1920, 1080));
    EXPECT_EQ(MacWindowPicker::getScreenCapture(1), "");
    EXPECT_EQ(MacWindowPicker::getScreenCapture(-1), "");

    EXPECT_TRUE(QFileInfo(MacWindowPicker::getAppIconForPid(int(s_windows[0]->process->processId())))
                    .fileName()
                    .startsWith("icon_"));
    EXPECT_EQ(MacWindowPicker::getAppIconForPid(999999), "");

    const QRect bounds = MacWindowPicker::getWindowBounds(s_windows[0]->id);
    EXPECT_EQ(bounds.size(), QSize(400, 300));
    // 12345 stands for an id that no window has.
    EXPECT_TRUE(MacWindowPicker::getWindowBounds(12345).isEmpty());
    EXPECT_FALSE(MacWindowPicker::isWindowOnScreen(12345));
    EXPECT_TRUE(MacWindowPicker::isWindowOnScreen(s_windows[0]->id));
    EXPECT_TRUE(MacWindowPicker::isWindowValid(s_windows[0]->id));
    EXPECT_FALSE(MacWindowPicker::isWindowValid(12345));

    EXPECT_EQ(MacWindowPicker::selfWindowId(), std::uint32_t(s_own->window()->winId()));
}

// The capture's name is made from the user's folder: a "%1" in it stays as it is.
TEST_F(WindowPickerTest, ACaptureLandsInAFolderWhosePathHoldsAPlaceholder)
{
    const QByteArray kept = qgetenv("XDG_DATA_HOME");
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // If the path went through chained QString::arg calls, the "%1" in the folder would be taken
    // for a place marker and replaced.
    const QString home = root.path() + "/data%1 %2";
    qputenv("XDG_DATA_HOME", home.toUtf8());
    const QString desktop = MacWindowPicker::getScreenCapture(0);
    const QString folder = MacWindowPicker::captureFolder();
    // The picture is read before the folder is cleared, and the folder is cleared while the
    // variable still points into the temporary directory. The checks come after the variable is
    // restored, so they work on kept values.
    const QSize taken = QImage(desktop, "JPEG").size();
    MacWindowPicker::clearCaptureFolder();
    qputenv("XDG_DATA_HOME", kept);
    EXPECT_TRUE(folder.startsWith(home)) << folder.toStdString();
    EXPECT_EQ(desktop.toStdString(), (folder + "/desktop_0").toStdString());
    EXPECT_EQ(taken, QSize(1920, 1080));
}

TEST_F(WindowPickerTest, PermissionIsGrantedUnlessACheckRefuses)
{
    EXPECT_TRUE(MacWindowPicker::hasPermission());
    MacWindowPicker::setPermissionCheck([] { return false; });
    EXPECT_FALSE(MacWindowPicker::hasPermission());
    // The check outlives the test, so it is removed again; otherwise the next test would get its
    // refusal instead of the privacy manager's answer.
    MacWindowPicker::setPermissionCheck(nullptr);
}

// A system that asks for screen-recording consent: a window it hides from us means no consent yet.
struct ConsentPlatform : zuv::rtc::adapter::PrivacyPlatform {
    std::vector<WindowInfo> windows;
    // Alerts and settings requests share one list, so a test can check their order as well as
    // their number.
    std::vector<std::string> shown;
    bool hasScreenRecordingPermissionModel() override { return true; }
    std::vector<WindowInfo> onScreenWindows() override { return windows; }
    void showAlert(const std::string& title, const std::string&) override { shown.push_back("alert " + title); }
    void openSettings(const std::string& anchor) override { shown.push_back("settings " + anchor); }
};

TEST_F(WindowPickerTest, PermissionAsksThePrivacyCheckOfTheSystem)
{
    auto platform = std::make_shared<ConsentPlatform>();
    zuv::rtc::adapter::ZUVRTCPrivacyManager::setPlatform(platform);
    // The second entry has no name either, yet it does not count as hidden: it differs from the
    // one added below by its 1 in place of 0.
    platform->windows = {{"Terminal", 0, 10, "term"}, {"", 1, 11, "shared"}};
    EXPECT_TRUE(MacWindowPicker::hasPermission());
    EXPECT_TRUE(platform->shown.empty());

    platform->windows.push_back({"", 0, 12, "hidden"});
    EXPECT_FALSE(MacWindowPicker::hasPermission());
    // The refusal shows the alert first and then opens the settings, each once; the granted call
    // before it added nothing.
    EXPECT_EQ(platform->shown,
              (std::vector<std::string>{"alert RequestScreenRecordingTitle", "settings Privacy_ScreenCapture"}));
    // The platform is shared by the whole process, so it is taken out again for whatever runs
    // later.
    zuv::rtc::adapter::ZUVRTCPrivacyManager::setPlatform(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the suite shows its widget and outlive the suite's teardown, which deletes
    // it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
