// Finding the program's widgets by name through its automation probe, and clicking them.

#include "RoadDriver.h"

#include <QJsonDocument>
#include <QLocalSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zuv::road {

namespace {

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

QRect onScreen(const QJsonObject& w)
{
    // Qt's places are in device-independent pixels; the X server's in device pixels.
    const double dpr = w.value("dpr").toDouble(1.0);
    return QRect(int(std::lround(w.value("x").toDouble() * dpr)), int(std::lround(w.value("y").toDouble() * dpr)),
                 int(std::lround(w.value("width").toDouble() * dpr)),
                 int(std::lround(w.value("height").toDouble() * dpr)));
}

// Whether the program has the widget's window where the X server has it.
bool windowSettled(Desk& desk, const QJsonObject& w)
{
    const double dpr = w.value("dpr").toDouble(1.0);
    const QPoint origin(int(std::lround(w.value("windowX").toDouble() * dpr)),
                        int(std::lround(w.value("windowY").toDouble() * dpr)));
    return origin == desk.geometry(w.value("window").toString().toULong()).topLeft();
}

}  // namespace

QJsonArray Client::widgets(const QString& selector, bool hiddenToo, const QString& program) const
{
    QJsonObject request{{"find", selector}};
    if (hiddenToo) request["all"] = true;
    return askProbe(probeSocket(program), request).value("widgets").toArray();
}

QJsonArray Client::namedWidgets() const
{
    return askProbe(probeSocket(), QJsonObject{{"list", true}}).value("widgets").toArray();
}

QJsonObject Client::census() const
{
    return askProbe(probeSocket(), QJsonObject{{"census", true}}).value("census").toObject();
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

bool Client::takesKeys(const QString& selector, int ms) const
{
    return waitUntil([&] { return widgetState(selector).value("focusWithin").toBool(); }, ms);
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

bool Client::uncovered(unsigned long window, int ms, const QString& program) const
{
    return waitUntil([&] {
        for (const QJsonValue& cover : widgets("ZUVLoadingWidget", false, program))
            if (cover.toObject().value("window").toString().toULong() == window) return false;
        return true;
    }, ms);
}

bool Client::clickWidget(Desk& desk, const QString& selector, int ms, const QString& program)
{
    QJsonObject widget;
    const std::optional<QRect> rect = widgetRect(selector, ms, &widget, program);
    if (!rect) return false;
    // A person brings a covered window to the front before clicking into it; pop-ups are in front.
    const unsigned long window = widget.value("window").toString().toULong();
    if (!widget.value("popup").toBool()) desk.activate(window);
    uncovered(window, ms, program);
    // A window just moved reports its old place until the program hears of the move, and a click
    // there lands on whatever lay under the old place: the widget is taken again until its window
    // stands where the X server has it (or, should that never be told, clicked where it was seen).
    QRect at = *rect;
    const bool settled = waitUntil([&] {
        QJsonObject w;
        const std::optional<QRect> now = widgetRect(selector, 1000, &w, program);
        if (!now || w.value("window").toString().toULong() != window) return false;
        at = *now;
        return windowSettled(desk, w);
    }, std::min(ms, 10000), 100);
    if (!settled)
        std::fprintf(stderr, "road: %s clicked where it was seen; its window never stood where the X server has it\n",
                     qPrintable(selector));
    desk.click(at.center().x(), at.center().y());
    return true;
}

bool Client::openSettings(Desk& desk, const QString& pageButton, const QString& shown)
{
    desk.activate(meetingWindow(desk));
    for (int attempt = 0; attempt < 3 && !widgetRect(shown, 0); ++attempt) {
        if (!widgetRect(pageButton, 0)) {
            if (!widgetRect("MoreToolPanel", 500)) clickWidget(desk, "BottomBar/toolButtonMore");
            if (clickWidget(desk, "MoreToolPanel/@Settings", 5000)) widgetRect(pageButton, 10000);
        }
        if (clickWidget(desk, pageButton, 5000)) widgetRect(shown, 10000);
    }
    return widgetRect(shown, 0).has_value();
}

std::optional<QRect> settledRect(Desk& desk, Client& c, const QString& selector, unsigned long window, int ms)
{
    std::optional<QRect> rect;
    const bool settled = waitUntil([&] {
        QJsonObject w;
        rect = c.widgetRect(selector, 1000, &w);
        return rect && w.value("window").toString().toULong() == window && windowSettled(desk, w);
    }, ms, 200);
    return settled ? rect : std::nullopt;
}

}  // namespace zuv::road
