/*
 * Keeps the display awake through blocking D-Bus calls and turns display events into
 * NotificationCenter posts. Inhibiting leaves no record here: the caller keeps the cookie and
 * hands it back to release the inhibition. Watching is event-driven: watchDisplays queues its
 * setup onto the application's thread, where it hooks up removed screens, logind's sleep signal
 * and a polled power level. The signal and the poll post the same notification. The screen and
 * logind paths fall silent once g_closing is set during teardown.
 */
#include "DisplayPower.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QVariantMap>
#include <atomic>

#include "system/NotificationCenter.h"

namespace zuv::platform {

namespace {
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
// Bounds how long Inhibit or UnInhibit can hold the calling thread; QtDBus would otherwise wait
// for its own, much longer default.
constexpr int kCallTimeoutMs = 3000;
// DPMS tells no changes: its level is read this often.
constexpr int kPowerPollMs = 2000;

// Set when the application starts tearing down: its screens then go away without any display
// having been unplugged.
std::atomic<bool> g_closing{false};

// logind's announcement of a sleep, received on the application's thread.
class SleepAnnouncement : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void prepareForSleep(bool sleeping)
    {
        if (!sleeping || g_closing) return;
        qInfo("display sleep: the system goes to sleep");
        NotificationCenter::defaultCenter().post(kScreensDidSleepNotification);
    }
};

bool serviceAvailable(QDBusConnection& bus)
{
    if (!bus.isConnected()) return false;
    auto* iface = bus.interface();
    // A failed query leaves value() at false, so an error reads as "not available". A service that
    // could be started on demand but is not running counts as absent too.
    return iface && iface->isServiceRegistered(kService).value();
}
}  // namespace

std::uint32_t DisplayPower::preventDisplaySleep(const QString& application, const QString& reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!serviceAvailable(bus)) {
        qInfo("display sleep: no screen saver service on the session bus, nothing inhibited");
        return 0;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << application << reason;
    QDBusReply<uint> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // Invalid covers an error, a timeout and also an answer whose argument is not a uint32; all of
    // them end as cookie 0.
    if (!reply.isValid()) {
        qWarning("display sleep: Inhibit failed: %s", qPrintable(reply.error().message()));
        return 0;
    }
    return reply.value();
}

bool DisplayPower::allowDisplaySleep(std::uint32_t cookie)
{
    // 0 is what preventDisplaySleep returns when nothing was inhibited, so its result can be
    // passed here unchecked.
    if (cookie == 0) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
    call << uint(cookie);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // UnInhibit returns no value, so the message type is the only sign of success; an error or a
    // timeout arrives as another type.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DisplayPower::watchDisplays()
{
    static std::atomic<bool> started{false};
    QCoreApplication* app = QCoreApplication::instance();
    // The order matters: without an application the exchange is not reached, so a later call can
    // still start the watch. The exchange lets one of several concurrent callers through.
    if (!app || started.exchange(true)) return;
    QMetaObject::invokeMethod(
        app,
        [app] {
            // A post routine is a plain function that can capture nothing, hence the flag at file
            // scope.
            qAddPostRoutine([] { g_closing = true; });
            if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
                QObject::connect(gui, &QGuiApplication::screenRemoved, app, [](QScreen* screen) {
                    if (g_closing || QCoreApplication::closingDown()) return;
                    simulateDisplayRemoved(screen ? screen->name() : QString());
                });
            }
            if (!followSystemSleep()) qInfo("display sleep: no system bus, a sleeping machine is not followed");
            // Not the screen saver's ActiveChanged: locking the screen by hand sends it too.
            new DisplaySleepWatch(&DisplaySleepWatch::x11PowerLevel, kPowerPollMs, app);
        },
        Qt::QueuedConnection);
}

bool DisplayPower::followSystemSleep(bool onSessionBus)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Once per bus: a second follower would tell every sleep twice.
    static QPointer<SleepAnnouncement> followers[2];
    // Slot 0 is the system bus, slot 1 the session bus. The QPointer turns null when the
    // application deletes its child receiver, so a later application can be followed anew.
    QPointer<SleepAnnouncement>& follower = followers[onSessionBus ? 1 : 0];
    if (follower) return true;
    QDBusConnection bus = onSessionBus ? QDBusConnection::sessionBus() : QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    // Needs the application's thread, since a QObject cannot have a parent living in another one.
    auto* receiver = new SleepAnnouncement(app);
    if (!bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                     "PrepareForSleep", receiver, SLOT(prepareForSleep(bool)))) {
        delete receiver;
        return false;
    }
    // Stored only after a successful connect, so a failed attempt can be repeated by calling
    // again.
    follower = receiver;
    return true;
}

// Real removals pass through here as well, from the screenRemoved handler.
void DisplayPower::simulateDisplayRemoved(const QString& name)
{
    NotificationCenter::defaultCenter().post(kDisplayRemovedNotification, QVariantMap{{"name", name}});
}

void DisplayPower::simulateScreensDidSleep()
{
    NotificationCenter::defaultCenter().post(kScreensDidSleepNotification);
}

DisplaySleepWatch::DisplaySleepWatch(Reader reader, int intervalMs, QObject* parent)
    : QObject(parent), m_reader(std::move(reader)), m_timer(this)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DisplaySleepWatch::poll);
    m_timer.start();
}

void DisplaySleepWatch::poll()
{
    const DisplayPowerLevel level = m_reader ? m_reader() : DisplayPowerLevel::Unknown;
    if (level == DisplayPowerLevel::Unknown) return;
    // Only the step from On to Asleep posts: On, Unknown, Asleep, Asleep posts once, because
    // Unknown returned above without touching m_last. A first reading of Asleep posts nothing, as
    // m_last starts as Unknown.
    const bool fellAsleep = m_last == DisplayPowerLevel::On && level == DisplayPowerLevel::Asleep;
    m_last = level;
    if (fellAsleep) NotificationCenter::defaultCenter().post(kScreensDidSleepNotification);
}

}  // namespace zuv::platform

#include "DisplayPower.moc"
