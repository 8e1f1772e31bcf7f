/*
 * Lists the windows of other programs on the X display and writes thumbnails, screen captures and
 * icons as files into a private folder, handing their paths back. Methods that ask the X server
 * open a connection of their own through openDisplay and fall back to an empty, false or
 * placeholder result when there is none. What lasts between calls is the last enumerated list, the
 * installed permission check, and the pid recorded by bringWidToFront, which getNextPossibleWid
 * needs to find a replacement window.
 */
#include "MacWindowPicker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include "ui/util/NativePixels.h"

#include <unistd.h>

#include <mutex>

#include "BundleInfo.h"
#include "platform/screen/DesktopFrame.h"
#include "platform/screen/ScreenList.h"
#include "platform/screen/WindowList.h"
#include "platform/screen/X11Display.h"
#include "platform/screen/X11ImageGrabber.h"
#include "rtcadapter/manager/ZUVRTCPrivacyManager.h"

namespace screen = zuv::platform::screen;

#define WP_LOG(...) \
    qDebug("(%s:%d %s): %s", "MacWindowPicker.cpp", __LINE__, __func__, qPrintable(QString::asprintf(__VA_ARGS__)))

namespace {

std::mutex g_permissionMutex;
std::function<bool()> g_permissionCheck;

// Gives the caller a connection it owns, or null when DISPLAY is unset or empty; callers must test
// for null before using it.
std::unique_ptr<screen::X11Display> openDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    return screen::X11Display::open();
}

bool isWindowServer(const std::string& owner)
{
    return owner == "Window Server" || owner == "WindowServer" || owner == "WindowManager";
}

QImage imageOf(const screen::DesktopFrame& frame)
{
    QImage image(frame.pixels.data(), frame.width, frame.height, frame.stride, QImage::Format_RGB32);
    return image.copy();
}

// Proves that a window can be captured, and fills frame for callers that want the pixels. At four
// bytes per RGB32 pixel a stride of 4 holds a single pixel, so a one-pixel-wide result counts as a
// failure.
bool captureWindow(screen::X11Display& x11, std::uint64_t id, screen::DesktopFrame& frame)
{
    screen::redirectWindow(x11, id);
    return screen::grabWindowImage(x11, id, frame) && frame.width > 0 && frame.height > 0 && frame.stride != 4;
}

// The tests every offered window passes, apart from the own-process and size tests.
bool qualifies(const screen::StackedWindow& w)
{
    return w.id != 0 && !isWindowServer(w.ownerName) && !(w.title.empty() && w.ownerName.empty()) &&
           w.normalLayer && w.visible;
}

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return data;
}

// The name has no extension: kind "thumb" and number 42 give "thumb_42" in the capture folder, and
// a second capture with the same pair overwrites the first. The path is returned even when the
// file could not be opened.
QString writeCapture(const QString& kind, qint64 number, const QByteArray& data)
{
    const QString folder = MacWindowPicker::captureFolder();
    // All at once: a "%1" in the user's folder must not take the number.
    const QString path = QStringLiteral("%1/%2_%3").arg(folder, kind, QString::number(number));
    QFile file(path);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate, owner)) {
        // The permissions passed to open apply only when the file is created; this call also
        // covers one left by an earlier capture.
        file.setPermissions(owner);
        file.write(data);
    }
    return path;
}

}  // namespace

MacWindowPicker* MacWindowPicker::getInstance()
{
    static MacWindowPicker instance;
    return &instance;
}

void MacWindowPicker::enumerateApp()
{
    const int own = int(getpid());
    WP_LOG("current pid:%d", own);
    m_sources.clear();
    auto x11 = openDisplay();
    if (!x11) return;
    for (const auto& w : screen::listStackedWindows(*x11)) {
        if (!qualifies(w) || w.pid == own || w.width < 100 || w.height < 100) continue;
        screen::DesktopFrame frame;
        // The grabbed pixels are thrown away; the capture only proves that the window can be
        // shared, so one that cannot be grabbed is not offered.
        if (!captureWindow(*x11, w.id, frame)) continue;
        WP_LOG("enumerated window==== id:%lu title:%s owner:%s pid:%d bounds:%d,%d %dx%d",
               static_cast<unsigned long>(w.id), w.title.c_str(), w.ownerName.c_str(), w.pid, w.x, w.y, w.width,
               w.height);
        MacAppWindowSource source;
        source.windowId = std::uint32_t(w.id);
        source.name = w.title.empty() ? w.ownerName : w.title;
        source.bounds[0] = float(w.x);
        source.bounds[1] = float(w.y);
        source.bounds[2] = float(w.width);
        source.bounds[3] = float(w.height);
        source.pid = w.pid;
        WP_LOG("add windowID:%u title:%s pid:%d", source.windowId, w.ownerName.c_str(), w.pid);
        m_sources.push_back(std::move(source));
    }
}

// Refreshes the singleton's own list and appends a copy to out without clearing it, so a caller
// that reuses the vector keeps its old entries as well.
void MacWindowPicker::enumerateApp(std::vector<MacAppWindowSource>& out)
{
    MacWindowPicker* self = getInstance();
    self->enumerateApp();
    out.insert(out.end(), self->m_sources.begin(), self->m_sources.end());
}

QRect MacWindowPicker::toWidgetGeometry(const QRect& native)
{
    const QRectF r = fromNativePixels(QRectF(native));
    // Position and size are rounded separately, so the size does not depend on where the window
    // stands: left 10.4 and width 100.4 give 10 and 100, where rounding both edges (10 and 111)
    // would give 101.
    return QRect(r.topLeft().toPoint(), QSize(qRound(r.width()), qRound(r.height())));
}

// Looks among the listed windows first and asks for the geometry of a nested window only after
// that. A window found neither way gives a null QRect of width 0, which the toolbar reads as a
// window it cannot resume into.
QRect MacWindowPicker::getWindowBounds(std::uint32_t windowId)
{
    auto x11 = openDisplay();
    if (!x11) return QRect();
    for (const auto& w : screen::listStackedWindows(*x11)) {
        if (w.id == windowId) return toWidgetGeometry(QRect(w.x, w.y, w.width, w.height));
    }
    // A window inside a program's window (a class's tool window): where it is on the screen.
    if (screen::topLevelOf(*x11, windowId) != 0)
        if (const auto g = screen::windowGeometry(*x11, windowId))
            return toWidgetGeometry(QRect(g->x, g->y, g->width, g->height));
    return QRect();
}

bool MacWindowPicker::isWindowOnScreen(std::uint32_t windowId)
{
    auto x11 = openDisplay();
    if (!x11) return false;
    const auto stacked = screen::listStackedWindows(*x11);
    for (const auto& w : stacked) {
        if (w.id == windowId) return w.visible && w.onCurrentDesktop;
    }
    // A window inside a program's window is on the screen while it is shown there and the
    // window that holds it is.
    const std::uint64_t holder = screen::topLevelOf(*x11, windowId);
    // A holder equal to the window itself means a top-level window that the list above did not
    // contain, so there is no outer window to judge it by.
    if (holder == 0 || holder == windowId) return false;
    const auto g = screen::windowGeometry(*x11, windowId);
    if (!g || !g->viewable) return false;
    for (const auto& w : stacked) {
        if (w.id == holder) return w.visible && w.onCurrentDesktop;
    }
    return false;
}

bool MacWindowPicker::isWindowValid(std::uint32_t windowId)
{
    auto x11 = openDisplay();
    return x11 && windowId != 0 && screen::windowGeometry(*x11, windowId).has_value();
}

// Finds another window of the recorded program to go on sharing, or 0. It depends on an earlier
// bringWidToFront that found its window, since that sets m_sharedOwnerPid. With pid 300 recorded,
// a windowId owned by pid 400 ends the search at once, while one that has left the list together
// with its holder lets it go on by pid alone.
std::uint32_t MacWindowPicker::getNextPossibleWid(std::uint32_t windowId)
{
    MacWindowPicker* self = getInstance();
    if (self->m_sharedOwnerPid <= 0) return 0;
    auto x11 = openDisplay();
    if (!x11) return 0;
    const auto stacked = screen::listStackedWindows(*x11);
    // The recorded program is that of the window last chosen in the selection; a share begun since
    // without it (a tool's window) belongs to another program, and moving there would show a window
    // the user did not pick for this share.
    const std::uint64_t holder = screen::topLevelOf(*x11, windowId);
    for (const auto& w : stacked) {
        if ((w.id == windowId || (holder != 0 && w.id == holder)) && w.pid != self->m_sharedOwnerPid) return 0;
    }
    for (const auto& w : stacked) {
        if (w.id == windowId || w.pid != self->m_sharedOwnerPid || w.id == 0) continue;
        if (!w.onCurrentDesktop || w.ownerName != "WPS Office") continue;
        if (!w.normalLayer || !w.visible || w.width < 100 || w.height < 100) continue;
        screen::DesktopFrame frame;
        if (!captureWindow(*x11, w.id, frame)) continue;
        WP_LOG("find backup window==== %lu", static_cast<unsigned long>(w.id));
        return std::uint32_t(w.id);
    }
    return 0;
}

// Records the owner's pid at once and raises the window later. An id that is not listed changes
// nothing, so the pid of an earlier window stays recorded.
void MacWindowPicker::bringWidToFront(std::uint32_t windowId)
{
    auto x11 = openDisplay();
    if (!x11) return;
    for (const auto& w : screen::listStackedWindows(*x11)) {
        if (w.id != windowId) continue;
        getInstance()->m_sharedOwnerPid = w.pid;
        // On the main thread, a second later, whoever asked.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [windowId] {
            QTimer::singleShot(1000, QCoreApplication::instance(), [windowId] {
                // The connection opened above is gone by the time the timer fires, so the window
                // is activated over a new one.
                if (auto display = openDisplay()) screen::activateWindow(*display, windowId);
            });
        });
        return;
    }
}

QString MacWindowPicker::getThumbForWindow(std::uint32_t windowId)
{
    auto x11 = openDisplay();
    screen::DesktopFrame frame;
    if (x11 && captureWindow(*x11, windowId, frame)) {
        // The limit is in bytes of the encoded JPEG: 10239 bytes still give the placeholder, 10240
        // are written to the folder.
        const QByteArray jpeg = encode(imageOf(frame), "JPEG");
        // Smaller than that is a blank window: the placeholder stands for it.
        if (jpeg.size() > 10239) return writeCapture(QStringLiteral("thumb"), windowId, jpeg);
    }
    return placeholderImage();
}

QString MacWindowPicker::getScreenCapture(int screenIndex)
{
    auto x11 = openDisplay();
    if (!x11 || screenIndex < 0) return QString();
    const auto displays = screen::listDisplays(*x11);
    if (screenIndex >= int(displays.size())) return QString();
    const auto& d = displays[std::size_t(screenIndex)];
    screen::RootImageGrabber grabber(*x11);
    screen::DesktopFrame frame;
    QByteArray jpeg;
    // A failed grab leaves jpeg empty; the file is still written and its path returned, so a path
    // alone does not prove a picture.
    if (grabber.grab(d.x, d.y, d.width, d.height, frame)) jpeg = encode(imageOf(frame), "JPEG");
    return writeCapture(QStringLiteral("desktop"), screenIndex, jpeg);
}

// Takes the icon of the first listed window of the process that has one. An empty string means
// that there is no display or no listed window of this pid, while a process with windows but no
// icon gets a transparent 32 x 32 file.
QString MacWindowPicker::getAppIconForPid(std::int32_t pid)
{
    auto x11 = openDisplay();
    if (!x11 || pid <= 0) return QString();
    bool running = false;
    for (const auto& w : screen::listStackedWindows(*x11)) {
        if (w.pid != pid) continue;
        running = true;
        const auto icon = screen::windowIcon(*x11, w.id);
        if (!icon) continue;
        QImage image(icon->width, icon->height, QImage::Format_ARGB32);
        for (int y = 0; y < icon->height; ++y) {
            for (int x = 0; x < icon->width; ++x)
                image.setPixel(x, y, icon->argb[std::size_t(y) * std::size_t(icon->width) + std::size_t(x)]);
        }
        return writeCapture(QStringLiteral("icon"), pid, encode(image, "PNG"));
    }
    // A running application without an icon of its own still gets a (blank) icon file.
    if (!running) return QString();
    QImage blank(32, 32, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return writeCapture(QStringLiteral("icon"), pid, encode(blank, "PNG"));
}

bool MacWindowPicker::hasPermission()
{
    std::function<bool()> check;
    {
        std::lock_guard lock(g_permissionMutex);
        // Copied under the lock and called after it is released, so a slow check does not hold up
        // setPermissionCheck, and a check that calls it does not deadlock.
        check = g_permissionCheck;
    }
    // The RTC side's check asks the system, and explains a refusal, where screen recording needs consent.
    return check ? check() : zuv::rtc::adapter::ZUVRTCPrivacyManager::hasScreenRecordingPrivacy();
}

void MacWindowPicker::setPermissionCheck(std::function<bool()> check)
{
    std::lock_guard lock(g_permissionMutex);
    g_permissionCheck = std::move(check);
}

// Goes through the whole list without stopping, so of several capturable windows of this process
// the last listed one is returned; 0 means none.
std::uint32_t MacWindowPicker::selfWindowId()
{
    auto x11 = openDisplay();
    if (!x11) return 0;
    const int own = int(getpid());
    std::uint32_t result = 0;
    for (const auto& w : screen::listStackedWindows(*x11)) {
        if (!qualifies(w) || w.pid != own) continue;
        screen::DesktopFrame frame;
        screen::redirectWindow(*x11, w.id);
        if (!screen::grabWindowImage(*x11, w.id, frame) || frame.width == 0 || frame.height == 0) continue;
        result = std::uint32_t(w.id);
    }
    return result;
}

QString MacWindowPicker::captureFolder()
{
    const QString folder = BundleInfo::appdataFolder() + QStringLiteral("/windowcapture");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

void MacWindowPicker::clearCaptureFolder()
{
    // The path is built here and not taken from captureFolder, which would create the folder only
    // to empty it. Hidden and special files are listed too; subfolders stay.
    QDir folder(BundleInfo::appdataFolder() + QStringLiteral("/windowcapture"));
    if (!folder.exists()) return;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) folder.remove(name);
}

QString MacWindowPicker::placeholderImage()
{
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/images/application_capture.png");
    return QFile::exists(path) ? QDir::cleanPath(path) : QString();
}
