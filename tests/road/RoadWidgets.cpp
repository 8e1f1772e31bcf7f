// Finding the program's widgets by name through its automation probe, and clicking them.

#include "RoadDriver.h"

#include <QJsonDocument>
#include <QLocalSocket>

#include <chrono>
#include <cmath>
#include <iostream>

namespace zuv::road {

namespace {

// Long enough for a window manager on a loaded machine to map and place a window.
constexpr int kPlacedMs = 10000;

// One request, one answer line; empty when the program does not answer (not started, busy, gone).
QJsonObject askProbe(const QString& socketPath, const QJsonObject& request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000)) return {};
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
    if (!socket.waitForBytesWritten(2000)) return {};
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(5000)) return {};
        reply += socket.readAll();
    }
    return QJsonDocument::fromJson(reply.left(reply.indexOf('\n'))).object();
}

// Qt's places are in device-independent pixels; the X server's in device pixels.
int devicePixels(const QJsonObject& w, const char* key)
{
    return int(std::lround(w.value(key).toDouble() * w.value("dpr").toDouble(1.0)));
}

QRect onScreen(const QJsonObject& w)
{
    return QRect(devicePixels(w, "x"), devicePixels(w, "y"), devicePixels(w, "width"), devicePixels(w, "height"));
}

// Whether the widget's window shows where the program has put it: a window just shown is not yet
// mapped, and one just moved is still at its old place, until its window manager gets to it.
bool placedAsShown(const Desk& desk, const QJsonObject& w)
{
    if (!w.value("exposed").toBool()) return false;
    const QRect frame = desk.geometry(w.value("window").toString().toULong());
    return frame.isValid() && frame.topLeft() == QPoint(devicePixels(w, "windowX"), devicePixels(w, "windowY"));
}

}  // namespace

QJsonArray Client::widgets(const QString& selector, bool hiddenToo, const QString& program) const
{
    QJsonObject request{{"find", selector}};
    if (hiddenToo) request["all"] = true;
    return askProbe(probeSocket(program), request).value("widgets").toArray();
}

QJsonObject Client::widgetState(const QString& selector) const
{
    const QJsonArray all = widgets(selector, true);
    for (const QJsonValue& v : all)
        if (v.toObject().value("visible").toBool()) return v.toObject();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}

std::optional<QRect> Client::widgetRect(const QString& selector, int ms, QJsonObject* found, const QString& program)
{
    std::optional<QRect> rect;
    waitUntil([&] {
        for (const QJsonValue& v : widgets(selector, false, program)) {
            const QRect r = onScreen(v.toObject());
            if (v.toObject().value("visible").toBool() && r.width() > 0 && r.height() > 0) {
                rect = r;
                if (found) *found = v.toObject();
                return true;
            }
        }
        return false;
    }, ms);
    return rect;
}

bool Client::closeMenus(Desk& desk)
{
    auto shown = [&] { return !askProbe(probeSocket(QString()), {{"menus", true}}).value("widgets").toArray().isEmpty(); };
    for (int attempt = 0; attempt < 3 && shown(); ++attempt) {
        desk.key("Escape");  // a menu holds the keyboard: the key goes to it
        waitUntil([&] { return !shown(); }, 5000);
    }
    return !shown();
}

bool Client::clickWidget(Desk& desk, const QString& selector, int ms, const QString& program)
{
    QJsonObject widget;
    std::optional<QRect> rect = widgetRect(selector, ms, &widget, program);
    if (!rect) return false;
    // A person brings a covered window to the front before clicking into it; pop-ups are in front.
    if (!widget.value("popup").toBool()) desk.activate(widget.value("window").toString().toULong());
    // A person clicks what the screen shows: the place is read again once the window is there.
    const auto asked = std::chrono::steady_clock::now();
    const bool placed = waitUntil(
        [&] { return (rect = widgetRect(selector, 0, &widget, program)) && placedAsShown(desk, widget); }, kPlacedMs);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    if (!placed || waited.count() >= 200) {
        const QRect frame = desk.geometry(widget.value("window").toString().toULong());
        std::cerr << "clickWidget " << selector.toStdString() << ": its window " << (placed ? "took " : "not placed in ")
                  << waited.count() << " ms to show where the program put it (exposed "
                  << widget.value("exposed").toBool() << ", program " << widget.value("windowX").toInt() << ","
                  << widget.value("windowY").toInt() << ", X server " << frame.x() << "," << frame.y() << ")" << std::endl;
    }
    if (!placed) return false;
    desk.click(rect->center().x(), rect->center().y());
    return true;
}

}  // namespace zuv::road
