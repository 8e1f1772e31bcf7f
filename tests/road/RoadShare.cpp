// Sharing on the road (RoadShare.h).

#include "RoadShare.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace zuv::road {

namespace {

// What the sharer's program said of his share's start (the picker's choice on to the publication).
std::string shareLog(const Client& c)
{
    QStringList said;
    // Subdirectories are searched too. Lines keep their order within one log, but the logs follow
    // each other as the iterator finds them, so the joined text is not sorted by time.
    QDirIterator it(c.root() + "/home/.local/share/ZUVMeeting/log/webrtc", {"*.log"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A log that cannot be opened is passed over: this text only adds to a failure's message
        // and must not stop it.
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
            if (line.contains("publishScreen") || line.contains("publishApp") || line.contains("startShare") ||
                line.contains("screen sharing"))
                said << line;
    }
    return said.isEmpty() ? "nothing of a share in the sharer's log" : said.join('\n').toStdString();
}

// The names of the picker's items as shown.
std::string pickerItems(const Client& who)
{
    QStringList names;
    // An item without a text still gives an empty name, so the list shows as many entries as the
    // picker has items.
    for (const QJsonValue& v : who.widgets("ShareSelectDialog/ShareListItem/lbName"))
        names << v.toObject().value("text").toString();
    return "items [" + names.join(", ").toStdString() + "]";
}

// Where the X server has a client's window against where the program put it: a click lands where
// the program believes its widget is only once both agree.
bool standsWhereShown(Pair& m, const QJsonObject& window)
{
    // A field missing from the JSON reads as 0, so a window not yet described gives an empty
    // rectangle here.
    const QRect shown(window.value("x").toInt(), window.value("y").toInt(), window.value("width").toInt(),
                      window.value("height").toInt());
    // Position and size must match to the pixel; while the window manager is still moving or
    // resizing the window this is false, and the caller polls again.
    return m.desk.geometry(window.value("window").toString().toULong()) == shown;
}

}  // namespace

std::string compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

::testing::AssertionResult missed(Pair& m, Artifacts& artifacts, const QString& step, const std::string& awaited,
                                  const std::string& seen)
{
    artifacts.save(m.desk.grab(m.desk.screen()), "failed-" + step, "screen");
    m.shoot(artifacts, "failed-" + step);
    return ::testing::AssertionFailure() << step.toStdString() << ": awaited " << awaited << "; seen " << seen;
}

::testing::AssertionResult awaits(Pair& m, Artifacts& artifacts, const QString& step, const std::string& awaited,
                                  const std::function<bool()>& done, const std::function<std::string()>& seen, int ms)
{
    if (waitUntil(done, ms)) return ::testing::AssertionSuccess();
    // seen() is called only on failure, and before missed takes its pictures, so the text tells
    // the state just after the wait ran out.
    return missed(m, artifacts, step, awaited, seen());
}

QString screenStatus(const Pair& m)
{
    // The first stream whose video source has "screen" in it decides, and later ones are not
    // looked at. A stream without video gives an empty source and is passed over.
    for (const QJsonValue& s : m.room().value("streams").toArray()) {
        const QJsonObject video = s.toObject().value("media").toObject().value("video").toObject();
        if (video.value("source").toString().contains("screen")) return video.value("status").toString();
    }
    // An empty status never equals "active", so a caller polling for that keeps waiting while
    // nobody shares.
    return {};
}

::testing::AssertionResult shareFromPicker(Pair& m, Client& who, Artifacts& artifacts, const QString& item)
{
    constexpr int kStepMs = 60000;
    if (!who.clickWidget(m.desk, "BottomBar/toolButtonShare", kStepMs))
        return missed(m, artifacts, "share-button", "Share on the bar of " + who.name().toStdString(),
                      compact(who.widgetState("BottomBar/toolButtonShare")));
    // A failure from here already has its message and pictures, so it is handed on as it is.
    if (const auto ok = shareInPicker(m, who, artifacts, item); !ok) return ok;
    // A closed picker does not prove that a share runs; only the room's own status does.
    return awaits(
        m, artifacts, "screen-in-room", "the share of " + who.name().toStdString() + " active in the room",
        [&] { return screenStatus(m) == "active"; },
        [&] { return compact(m.room()) + "\nthe sharer's program:\n" + shareLog(who); });
}

::testing::AssertionResult shareInPicker(Pair& m, Client& who, Artifacts& artifacts, const QString& item)
{
    constexpr int kStepMs = 60000;
    QJsonObject picker;
    // widgetRect must come first in the condition: it fills `picker`, which standsWhereShown then
    // reads. It is given no waiting time of its own because awaits does the polling. The failure
    // text uses the same `picker`, as the last pass left it.
    if (const auto ok = awaits(
            m, artifacts, "picker", "the picker shown where it was placed",
            [&] { return who.widgetRect("ShareSelectDialog", 0, &picker).has_value() && standsWhereShown(m, picker); },
            [&] {
                const unsigned long id = picker.value("window").toString().toULong();
                // Without a window id the empty rectangle prints as "0,0 0x0".
                const QRect at = id ? m.desk.geometry(id) : QRect();
                return compact(who.widgetState("ShareSelectDialog")) + ", on the X server at " + std::to_string(at.x()) +
                       "," + std::to_string(at.y()) + " " + std::to_string(at.width()) + "x" +
                       std::to_string(at.height());
            });
        !ok)
        return ok;
    // By its name: the picker also lists every other program's windows, in no fixed order.
    if (!who.clickWidget(m.desk, "ShareSelectDialog/ShareListItem/lbName@" + item, kStepMs))
        return missed(m, artifacts, "picker-item", "the item \"" + item.toStdString() + "\" in the picker",
                      pickerItems(who));
    if (!who.clickWidget(m.desk, "ShareSelectDialog/btnShareSelected", kStepMs))
        return missed(m, artifacts, "start-share", "Start Share in the picker",
                      compact(who.widgetState("ShareSelectDialog")));
    // This tells only that the dialog has gone. A caller using shareInPicker by itself has to
    // check the room for the share, as shareFromPicker does.
    if (const auto ok = awaits(
            m, artifacts, "picker-closed", "the picker gone after Start Share",
            [&] { return !who.widgetRect("ShareSelectDialog", 0); },
            [&] { return compact(who.widgetState("ShareSelectDialog")) + ", " + pickerItems(who); });
        !ok)
        return ok;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult clickOnToolbar(Pair& m, Client& who, Artifacts& artifacts, const QString& button)
{
    constexpr int kStepMs = 60000;
    QJsonObject found;
    const std::optional<QRect> bar = who.widgetRect("ShareToolbarVC/infoContainer", kStepMs, &found);
    if (!bar)
        return missed(m, artifacts, "no-toolbar", "the share toolbar of " + who.name().toStdString(),
                      compact(who.widgetState("ShareToolbarVC/infoContainer")));
    // In front of the others, and the pointer comes onto it from outside.
    m.desk.activate(found.value("window").toString().toULong());
    // Two moves make the pointer cross the bar's edge: with its top at 100 and a height of 50, it
    // goes to y 60 first and then to 124.
    m.desk.pointerTo(bar->center().x(), bar->top() - 40);
    m.desk.pointerTo(bar->center().x(), bar->center().y());
    if (who.clickWidget(m.desk, "ShareToolbarVC/" + button, kStepMs)) return ::testing::AssertionSuccess();
    return missed(m, artifacts, "no-" + button, button.toStdString() + " on the toolbar",
                  "toolbar " + compact(found) + ", buttons " + compact(who.widgetState("ShareToolbarVC/btnContainer")));
}

double partIn(const QImage& look, const QColor& colour)
{
    // `all` counts the pixels looked at, not those in the picture: 100 by 50 gives 50 * 25 = 1250.
    int in = 0, all = 0;
    for (int y = 0; y < look.height(); y += 2)
        for (int x = 0; x < look.width(); x += 2, ++all) {
            // The bounds are strict: for "2e8b57", whose red is 46, a red from 23 to 69 passes.
            // All three channels must pass for the pixel to count.
            const QRgb p = look.pixel(x, y);
            in += std::abs(qRed(p) - colour.red()) < 24 && std::abs(qGreen(p) - colour.green()) < 24 &&
                  std::abs(qBlue(p) - colour.blue()) < 24;
        }
    // A null or empty picture gives 0, not a division by zero, so a grab without pixels reads as
    // the colour being absent.
    return all ? double(in) / all : 0.0;
}

// `rgb` comes without its "#", which is added here for QColor; the program gets it bare. The
// constructor blocks until the program has printed a line, has ended or has run out of time, so
// ready() is settled once it returns.
TestWindow::TestWindow(const QString& program, const QString& title, const QString& rgb, int width, int height)
    : m_colour(QColor::fromString("#" + rgb))
{
    m_process.start(program, {title, "road", rgb, QString::number(width), QString::number(height), "normal"});
    QByteArray said;
    if (m_process.waitForStarted(30000))
        waitUntil([&] {
            m_process.waitForReadyRead(100);
            // Output may come in pieces, so it is gathered until a newline ends the first line. A
            // program that ends early stops the wait too.
            said += m_process.readAllStandardOutput();
            return said.contains('\n') || m_process.state() != QProcess::Running;
        }, 30000);
    m_ready = said.startsWith("ready");
    if (!m_ready)
        std::cerr << "the test window says: " << said.toStdString() << m_process.readAllStandardError().toStdString();
}

// The two waits follow each other, so this can take up to two minutes before it gives false.
bool TestWindow::placeAt(Desk& desk, int x, int y)
{
    Desk::Window window;
    if (!m_ready || !waitUntil([&] {
            const auto list = desk.windowsOf(pid());
            if (!list.empty()) window = list.front();
            return !list.empty();
        }, 60000))
        return false;
    desk.moveTo(window.id, x, y);
    // The geometry is asked for anew on each pass, since the move may not have happened yet. Half
    // is enough because the strip at the foot is not in the colour; another window covering more
    // than that keeps this false.
    return waitUntil([&] { return partIn(desk.grab(desk.geometry(window.id)), m_colour) > 0.5; }, 60000);
}

TestWindow::~TestWindow()
{
    // Killed, not asked to close, and then waited for, so that the program does not outlive its
    // QProcess.
    m_process.kill();
    m_process.waitForFinished(5000);
}

}  // namespace zuv::road
