// A class with a shared whiteboard: the board holds a snapshot the whiteboard library wrote before
// the class began; Alice hosts, Bob joins, and both boards show the snapshot's line. Alice draws
// a stroke with the mouse on her board and Bob's board gets it. Bob leaves and joins again: his
// board is restored from the snapshot and the batches sent after it. Each board's content is the
// library's own read-back of its lines, which the program marks with time marks
// ("board-lines <lines> <points>"). A page of 20 000 strokes, loaded from a snapshot on both boards,
// still takes a stroke drawn after them on both. Screenshots go to <build>/test-artifacts/road_board_shared/.

#include "RoadDriver.h"
#include "ScriptedPeer.h"

#include "BrushEvent.pb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;

QJsonObject json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The last "board-lines" mark of a client at or after `sinceMs`: "<lines> <points>", or "".
QString boardLines(const Client& c, qint64 sinceMs)
{
    QFile in(c.marksFile());
    if (!in.open(QIODevice::ReadOnly)) return {};
    QString last;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 4 && f[1] == "board-lines" && f[0].toLongLong() >= sinceMs)
            last = QString::fromLatin1(f[2] + ' ' + f[3]);
    }
    return last;
}
int linesOf(const QString& mark) { return mark.section(' ', 0, 0).toInt(); }

// The last "board-texts" mark of a client at or after `sinceMs`: "<texts> <characters> <glyphs>
// <hash>", or "".
QString boardTexts(const Client& c, qint64 sinceMs)
{
    QFile in(c.marksFile());
    if (!in.open(QIODevice::ReadOnly)) return {};
    QString last;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 6 && f[1] == "board-texts" && f[0].toLongLong() >= sinceMs)
            last = QString::fromLatin1(f[2] + ' ' + f[3] + ' ' + f[4] + ' ' + f[5]);
    }
    return last;
}

// The library's snapshot writer, run by the small whiteboard host: `bulk` short strokes posted
// through the host along the page's top, then one stroke, saved as the meeting's snapshot file.
// Returns the host's read-back of that board, or "" on failure.
QString writeSnapshot(const QString& path, int bulk = 0)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(ZUV_TESTBIN "/sketch_test_host", {"server", ZUV_SOURCE_DIR "/resources/sketchsdk_runtime"});
    if (!host.waitForStarted(10000)) return {};
    auto expect = [&](const QByteArray& prefix) -> QByteArray {
        QByteArray found;
        waitUntil([&] {
            host.waitForReadyRead(100);
            while (host.canReadLine()) {
                const QByteArray line = host.readLine().trimmed();
                if (line.startsWith(prefix)) found = line.mid(prefix.size()) + ' ';
            }
            return !found.isEmpty() || host.state() != QProcess::Running;
        }, 150000, 10);
        return found.trimmed();
    };
    QByteArray lines;
    if (!expect("PORT ").isEmpty() && (bulk == 0 || [&] {
            host.write("strokes " + QByteArray::number(bulk) + "\n");
            return expect("STROKES ") == QByteArray::number(bulk);
        }())) {
        host.write("stroke 300 200\n");
        expect("OK");
        host.write("savezip " + path.toUtf8() + "\n");
        if (expect("ZIPPED ") == "1") {
            host.write("lines\n");
            lines = expect("LINES ");
        }
    }
    host.write("quit\n");
    if (!host.waitForFinished(20000)) host.kill();
    const QJsonArray data = QJsonDocument::fromJson(lines).object().value("data").toArray();
    int points = 0;
    for (const QJsonValue& l : data) points += l.toArray().size() / 2;
    return data.isEmpty() ? QString() : QString("%1 %2").arg(data.size()).arg(points);
}

// A unit of the board as a peer's client makes it: `type` on the page with the library's id
// `sceneId`, in the name of the scripted peer's own board (its user, as the service names it).
BrushProto::Event unitOn(int businessId, int sceneId, int type)
{
    BrushProto::Event unit;
    unit.set_eventtype(type);
    unit.set_businessid(businessId);
    unit.set_contextid("upeer");
    unit.set_sceneid(sceneId);
    return unit;
}
// A page unit: add (1027) or delete (1028) page `pageNo`.
BrushProto::Event pageUnit(int businessId, int sceneId, int type, int pageNo)
{
    BrushProto::Event unit = unitOn(businessId, sceneId, type);
    unit.MutableExtension(BrushProto::toolEvent)->set_intdata1(pageNo);
    return unit;
}
// A peer's pointer unit: down (2001), move (2002) or up (2003) at (x, y) of the page's canvas,
// `dt` milliseconds after the one before.
BrushProto::Event pointerUnit(int businessId, int sceneId, int type, float x, float y, int dt)
{
    BrushProto::Event unit = unitOn(businessId, sceneId, type);
    BrushProto::MotionEvent* motion = unit.MutableExtension(BrushProto::motionEvent);
    motion->set_x(x);
    motion->set_y(y);
    motion->set_dt(dt);
    motion->set_pressure(1.0f);
    return unit;
}
// A peer's picture `name` at `url`, in the part of the page from (x, y) to (x + 0.05, y + 0.05).
BrushProto::Event pictureUnit(int businessId, int sceneId, const QString& name, const QString& url, float x, float y)
{
    BrushProto::Event unit = unitOn(businessId, sceneId, 7101);
    BrushProto::Shape2dInfo* shape = unit.MutableExtension(BrushProto::shape2dEvent)->add_shapes();
    shape->set_name(name.toStdString());
    shape->set_url(url.toStdString());
    shape->set_startx(x);
    shape->set_starty(y);
    shape->set_endx(x + 0.05f);
    shape->set_endy(y + 0.05f);
    return unit;
}
// The batch item that carries a unit, as a client's board hands it to the meeting.
QJsonObject itemOf(const QString& clientId, const BrushProto::Event& unit)
{
    const std::string bytes = unit.SerializeAsString();
    return {{"size", qint64(bytes.size())}, {"clientId", clientId}, {"eType", unit.eventtype()},
            {"data", QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64())}};
}

// A shape of a board as its "board-shapes" mark tells it: the page's shapes other than lines, and
// its selected lines, with their turn (degrees), centre and, while selected, turn handle, in the
// board surface's points.
struct BoardShape {
    QString id;
    int type = 0;
    double degrees = 0;
    QPointF centre;
    bool selected = false;
    std::optional<QPointF> handle;
};
// The last "board-shapes" mark of a client at or after `sinceMs`; none when there is no such mark.
std::optional<std::vector<BoardShape>> boardShapes(const Client& c, qint64 sinceMs)
{
    QFile in(c.marksFile());
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<QByteArray> last;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 3 && f[1] == "board-shapes" && f[0].toLongLong() >= sinceMs) last = f[2];
    }
    if (!last) return std::nullopt;
    std::vector<BoardShape> shapes;
    if (*last == "-") return shapes;
    for (const QByteArray& one : last->split(';')) {
        const QList<QByteArray> v = one.split(',');
        if (v.size() < 6) continue;
        BoardShape s{QString::fromUtf8(v[0]), v[1].toInt(), v[2].toDouble(), QPointF(v[3].toDouble(), v[4].toDouble()),
                     v[5] == "1", std::nullopt};
        if (v.size() >= 8) s.handle = QPointF(v[6].toDouble(), v[7].toDouble());
        shapes.push_back(s);
    }
    return shapes;
}
QString describe(const std::optional<std::vector<BoardShape>>& shapes)
{
    if (!shapes) return "no mark";
    QStringList out;
    for (const BoardShape& s : *shapes)
        out << QString("%1 type %2 turned %3 at (%4, %5)%6")
                   .arg(s.id).arg(s.type).arg(s.degrees).arg(s.centre.x()).arg(s.centre.y())
                   .arg(s.selected ? " selected" : "");
    return out.isEmpty() ? "none" : out.join("; ");
}

class Board : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{QStringLiteral("road_board_shared/") +
                        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    Client a{"wa", service};
    Client b{"wb", service};

    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b}) {
            if (!c->running()) continue;
            const unsigned long front = c->meetingWindow(desk) ? c->meetingWindow(desk) : c->homeWindow(desk);
            if (front) desk.activate(front);
            artifacts.save(c->screenshot(desk), step, c->name());
        }
    }
    // Joins by number and waits for the meeting window; "" when in.
    QString join(Client& c, const QString& number)
    {
        const QString why = c.joinByNumber(desk, number, kStepMs);
        if (!why.isEmpty()) return why;
        const QString outcome = c.joinOutcome(kStepMs * 2);
        if (!outcome.startsWith("You are in the meeting")) return "join: " + outcome;
        if (!waitUntil([&] { return c.meetingWindow(desk) != 0 && c.homeWindow(desk) == 0; }, kStepMs))
            return "no meeting window";
        return {};
    }
    // Both programs started, their home windows side by side, and both people signed in.
    void startAndSignIn()
    {
        const QString why = zuv::road::startAndSignIn(desk, a, b, kStartMs, kStepMs);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    // Both signed in and in a class booked for Alice, whose board is hers to draw on; their
    // meeting windows side by side.
    void bothInClass(const QString& name, unsigned long* aliceWindow, unsigned long* bobWindow,
                     QString* classNumber = nullptr)
    {
        ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
        startAndSignIn();
        if (HasFatalFailure()) return;
        const QString number = bookClass(name);
        ASSERT_FALSE(number.isEmpty());
        if (classNumber) *classNumber = number;
        ASSERT_EQ(join(a, number), "");
        *aliceWindow = a.meetingWindow(desk);
        desk.moveTo(*aliceWindow, 0, 0);
        ASSERT_TRUE(waitUntil([&] { return boardsEnabled(a) > 0; }, kStepMs)) << "Alice's board never became drawable";
        ASSERT_EQ(join(b, number), "");
        *bobWindow = b.meetingWindow(desk);
        desk.moveTo(*bobWindow, 960, 324);
    }
    // A class booked for Alice; its number ("" when the service refused).
    QString bookClass(const QString& name)
    {
        const QJsonObject conference = json(service.controlPost(
            "/meeting/conferences",
            QJsonDocument(QJsonObject{{"host_uid", "ualice"}, {"name", name}, {"app_mode", 2}}).toJson().toStdString()));
        return conference.value("conference_id").toString();
    }
    // The class's board snapshot stored at the service before anybody comes.
    bool storeSnapshot(const QString& number, const QString& snapId, const QString& file)
    {
        const QJsonObject snap{{"roomId", "room-" + number}, {"conferenceId", number}, {"snapId", snapId},
                               {"path", file}, {"lastDataID", 0}};
        return json(service.controlPost("/conference/room/snap", QJsonDocument(snap).toJson().toStdString()))
            .value("ok").toBool();
    }
    // Pixels of the ink's colour in the middle half of a window's board, and the white ones there.
    std::pair<int, int> inkIn(unsigned long window, const std::function<bool(const QColor&)>& isInk)
    {
        desk.activate(window);
        const QRect g = desk.geometry(window);
        const QImage board = desk.grab(QRect(g.x() + g.width() / 4, g.y() + g.height() / 4, g.width() / 2, g.height() / 2));
        int near = 0, white = 0;
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x) {
                const QColor c = board.pixelColor(x, y);
                near += isInk(c);
                white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
            }
        return {near, white};
    }
    // Pixels of the ink's colour on a window's board around `at` (parts of the board's width and
    // height, where a text box was clicked), and the box they fill, in parts of the board.
    std::pair<int, QRectF> textInk(unsigned long window, const QRect& board, const QPointF& at,
                                   const std::function<bool(const QColor&)>& isInk)
    {
        desk.activate(window);
        // A line up and half a line left of `at` (where a click puts a text) to the word's end.
        const QRect area(board.x() + int(board.width() * (at.x() - 0.06)),
                         board.y() + int(board.height() * (at.y() - 0.09)), int(board.width() * 0.36),
                         int(board.height() * 0.17));
        const QImage look = desk.grab(area);
        int n = 0;
        int left = look.width(), top = look.height(), right = -1, bottom = -1;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x)
                if (isInk(look.pixelColor(x, y))) {
                    ++n;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (n == 0) return {0, QRectF()};
        const auto fx = [&](int x) { return double(area.x() + x - board.x()) / board.width(); };
        const auto fy = [&](int y) { return double(area.y() + y - board.y()) / board.height(); };
        return {n, QRectF(QPointF(fx(left), fy(top)), QPointF(fx(right + 1), fy(bottom + 1)))};
    }
    // Pixels that are not the board's white on a window's board around `at` (parts of the board),
    // where a click with the text tool opens a text a line up and half a line left of it.
    int marksNear(unsigned long window, const QRect& board, const QPointF& at)
    {
        desk.activate(window);
        const QImage look = desk.grab(QRect(board.x() + int(board.width() * (at.x() - 0.06)),
                                            board.y() + int(board.height() * (at.y() - 0.1)), int(board.width() * 0.12),
                                            int(board.height() * 0.13)));
        int n = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) {
                const QColor c = look.pixelColor(x, y);
                n += c.red() < 230 || c.green() < 230 || c.blue() < 230;
            }
        return n;
    }
    // A stroke across the board of a window, `row` tenths of its height down the middle.
    void strokeAcross(unsigned long window, int row)
    {
        // A busy desk may not have placed the window, or laid its board out, when the board is enabled;
        // and the meeting's loading cover stays over the board a moment after the join, taking the press.
        for (Client* c : {&a, &b})
            if (c->meetingWindow(desk) == window) {
                settledRect(desk, *c, "BoardSurface", window, kStepMs);
                c->uncovered(window, kStepMs);
            }
        desk.activate(window);
        const QRect f = desk.geometry(window);
        std::vector<QPoint> stroke;
        for (int i = 0; i <= 20; ++i) stroke.emplace_back(f.x() + f.width() / 3 + i * 12, f.y() + f.height() * row / 10);
        desk.drag(stroke);
    }
    // Opens a side bar button's settings panel the way a person does (the pointer rests on the
    // button), then clicks `choice` in it.
    bool choose(Client& c, const QString& button, const QString& panel, const QString& choice)
    {
        const std::optional<QRect> at = c.widgetRect("SideBar/" + button, kStepMs);
        if (!at) return false;
        desk.activate(c.meetingWindow(desk));
        desk.pointerTo(at->center().x(), at->center().y());
        return c.widgetRect(panel, kStepMs).has_value() && c.clickWidget(desk, panel + "/" + choice, kStepMs);
    }

    // The first packet of the room's board as the service holds it (its item's board id goes to
    // `clientId`): it names the board and the page it was drawn on. False when there is none.
    bool firstPacket(const QString& roomId, QString* clientId, BrushProto::Event* unit)
    {
        QJsonObject item;
        for (const QJsonValue& m :
             json(service.controlGet("/conference/room/layouts?roomId=" + roomId.toStdString())).value("result").toArray())
            if (m.toObject().value("id") == "main-big-blackboard")
                item = m.toObject().value("data").toObject().value("items").toArray().first().toObject();
        *clientId = item.value("clientId").toString();
        return unit->ParseFromString(QByteArray::fromBase64(item.value("data").toString().toLatin1()).toStdString());
    }
    // A stroke across Alice's board, `row` tenths down, that both boards hold: the lines mark
    // ("<lines> <points>") both show, or "" when they do not agree within a step.
    QString drawnOnBoth(unsigned long aliceWindow, int row, int lines, std::string* seen)
    {
        const qint64 since = nowMs();
        strokeAcross(aliceWindow, row);
        QString drawn;
        waitUntil([&] {
            drawn = boardLines(a, since);
            *seen = ("Alice's board " + drawn + ", Bob's " + boardLines(b, since)).toStdString();
            return linesOf(drawn) == lines && boardLines(b, since) == drawn;
        }, kStepMs);
        return linesOf(drawn) == lines && boardLines(b, since) == drawn ? drawn : QString();
    }

    // Alice's participant list ("Roster" on her bar), opened when it is not; 0 when it did not open.
    unsigned long aliceList()
    {
        const auto shown = [&] { return a.windowTitled(desk, "Participants").id; };
        if (!shown()) a.clickWidget(desk, "BottomBar/toolButtonMember", kStepMs);
        waitUntil([&] { return shown() != 0; }, kStepMs);
        return shown();
    }
    // Alice gives Bob the right to draw from her participant list (the pen on his row): he is told,
    // his side bar shows and his board takes his pointer.
    QString letBobDraw()
    {
        const unsigned long list = aliceList();
        if (!list) return "Alice's participant list did not open";
        desk.activate(list);
        if (!a.clickWidget(desk, "RosterListView/@Bob/authorizeBtn", kStepMs)) return "no pen on Bob's row";
        // He is told, and his side bar shows (his board takes his pointer in the same step).
        if (!b.widgetRect("CommonToastWidget/@can use brush", kStepMs)) return "Bob is not told he may draw";
        if (!waitUntil([&] { return b.widgetState("SideBar").value("visible").toBool(); }, kStepMs))
            return "Bob's side bar did not show";
        // His window grew by it: all of it on the screen, its right edge at the screen's.
        const unsigned long window = b.meetingWindow(desk);
        const QRect g = desk.geometry(window);
        if (g.right() > desk.screen().right()) desk.moveTo(window, desk.screen().right() + 1 - g.width(), g.y());
        if (!waitUntil([&] { return desk.geometry(window).right() <= desk.screen().right(); }, kStepMs))
            return "Bob's window does not fit on the screen";
        desk.close(list);
        if (!waitUntil([&] { return a.windowTitled(desk, "Participants").id == 0; }, kStepMs))
            return "Alice's participant list did not close";
        return {};
    }
    // Bob leaves by closing his meeting window and joins the class again; his new window.
    unsigned long bobRejoins(const QString& number, unsigned long bobWindow)
    {
        if (!leaveByClosing(desk, b, bobWindow, kStepMs)) return 0;
        if (!join(b, number).isEmpty()) return 0;
        const unsigned long again = b.meetingWindow(desk);
        desk.moveTo(again, 960, 324);
        return again;
    }

    // Times the board was made drawable after its history (the toolbar's line in the UI log,
    // which the meeting's log service writes beside the engine's).
    int boardsEnabled(const Client& c)
    {
        int n = 0;
        QDirIterator it(c.root() + "/home/.local/share/ZUVMeeting/log/webrtc", {"*.log"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) n += f.readAll().count("set brush enabled:1.");
        }
        return n;
    }
};

TEST_F(Board, StrokeReachesTheOtherBoardAndARejoinRestoresIt)
{
    ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
    QTemporaryDir dir;
    const QString snapFile = dir.filePath("board.zip");
    const QString snapLines = writeSnapshot(snapFile);
    ASSERT_EQ(linesOf(snapLines), 1) << "the library wrote no snapshot with the stroke";

    startAndSignIn();
    if (HasFatalFailure()) return;

    // The class is booked for Alice; its board's snapshot is stored before anybody comes.
    const QString number = bookClass("Drawing class");
    ASSERT_FALSE(number.isEmpty());
    const QString roomId = "room-" + number;
    ASSERT_TRUE(storeSnapshot(number, "snap-1", snapFile));

    // Alice comes in: her board loads the snapshot and becomes hers to draw on.
    ASSERT_EQ(join(a, number), "");
    const unsigned long aliceWindow = a.meetingWindow(desk);
    desk.moveTo(aliceWindow, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return boardLines(a, 0) == snapLines; }, kStepMs))
        << "Alice's board: " << boardLines(a, 0).toStdString() << "\n" << a.log().toStdString();
    ASSERT_TRUE(waitUntil([&] { return boardsEnabled(a) > 0; }, kStepMs)) << "Alice's board never became drawable";

    // Bob comes in and sees the same.
    ASSERT_EQ(join(b, number), "");
    const unsigned long bobWindow = b.meetingWindow(desk);
    desk.moveTo(bobWindow, 960, 324);
    EXPECT_TRUE(waitUntil([&] { return boardLines(b, 0) == snapLines; }, kStepMs))
        << "Bob's board: " << boardLines(b, 0).toStdString();
    shoot("both-in");

    // Alice draws a stroke across the middle of her board.
    desk.activate(aliceWindow);
    const QRect f = desk.geometry(aliceWindow);
    std::vector<QPoint> stroke;
    for (int i = 0; i <= 20; ++i) stroke.emplace_back(f.x() + f.width() / 3 + i * 12, f.y() + f.height() / 2 + i * 4);
    const qint64 drawn = nowMs();
    desk.drag(stroke);
    // Her board marks its lines a moment after the stroke's first packet: on a loaded machine the
    // stroke may still be drawn then, and a later mark holds all of it. Bob's board is compared
    // with her latest.
    QString aliceHas;
    ASSERT_TRUE(waitUntil([&] { return linesOf(aliceHas = boardLines(a, drawn)) == 2; }, kStepMs))
        << "Alice's board after her stroke: " << aliceHas.toStdString();
    QString bobHas;
    EXPECT_TRUE(waitUntil([&] {
        return linesOf(bobHas = boardLines(b, drawn)) == 2 && bobHas == (aliceHas = boardLines(a, drawn));
    }, kStepMs))
        << "Bob's board: " << bobHas.toStdString() << ", Alice's: " << aliceHas.toStdString();
    // And both boards draw them: the pen's red on the board's white, in each window.
    const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 140 && c.blue() < 140; };
    std::pair<int, int> aliceInk, bobInk;
    EXPECT_TRUE(waitUntil([&] { return (aliceInk = inkIn(aliceWindow, red)).first > 100; }, kStepMs))
        << "Alice's board shows " << aliceInk.first << " ink pixels, " << aliceInk.second << " white";
    EXPECT_TRUE(waitUntil([&] { return (bobInk = inkIn(bobWindow, red)).first > 100; }, kStepMs))
        << "Bob's board shows " << bobInk.first << " ink pixels, " << bobInk.second << " white";
    EXPECT_GT(bobInk.second, bobInk.first * 10) << "the board is not white under the ink";
    shoot("alice-drew");

    // The service holds the snapshot and the batches after it.
    const QJsonObject stored = json(service.controlGet("/conference/room/layouts?roomId=" + roomId.toStdString()));
    QJsonObject board;
    for (const QJsonValue& m : stored.value("result").toArray())
        if (m.toObject().value("id") == "main-big-blackboard") board = m.toObject();
    EXPECT_EQ(board.value("snapId").toString(), "snap-1");
    EXPECT_FALSE(board.value("data").toObject().value("items").toArray().isEmpty());
    EXPECT_GT(board.value("data").toObject().value("lastDataID").toInt(), 0);

    // Bob leaves by closing his meeting window and confirming.
    ASSERT_TRUE(leaveByClosing(desk, b, bobWindow, kStepMs)) << "Bob's home window did not come back";
    auto connected = [&] {
        for (const QJsonValue& r : QJsonDocument::fromJson(QByteArray::fromStdString(service.controlGet("/conference/rooms"))).array())
            if (r.toObject().value("id").toString() == roomId) return r.toObject().value("connected").toArray().size();
        return qsizetype(-1);
    };
    ASSERT_TRUE(waitUntil([&] { return connected() == 1; }, kStepMs)) << service.controlGet("/conference/rooms");

    // He joins again: the snapshot and Alice's stroke after it are back on his board.
    const qint64 rejoined = nowMs();
    ASSERT_EQ(join(b, number), "");
    desk.moveTo(b.meetingWindow(desk), 960, 324);
    EXPECT_TRUE(waitUntil([&] { return (bobHas = boardLines(b, rejoined)) == (aliceHas = boardLines(a, drawn)); }, kStepMs))
        << "Bob's board after joining again: " << bobHas.toStdString() << ", Alice's: " << aliceHas.toStdString();
    shoot("bob-back");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// A page as a long class leaves it: the snapshot holds 20 000 strokes and one more, both boards
// load all of them, and a stroke Alice then draws with the mouse shows on both boards.
TEST_F(Board, AStrokeAfterTwentyThousandShowsOnBothBoards)
{
    ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
    QTemporaryDir dir;
    const QString snapFile = dir.filePath("full.zip");
    const QString snapLines = writeSnapshot(snapFile, 20000);
    ASSERT_EQ(linesOf(snapLines), 20001) << "the library wrote no snapshot of the full page";

    startAndSignIn();
    if (HasFatalFailure()) return;
    const QString number = bookClass("Long class");
    ASSERT_FALSE(number.isEmpty());
    ASSERT_TRUE(storeSnapshot(number, "snap-full", snapFile));
    // Alice's board loads all of it and becomes hers to draw on.
    ASSERT_EQ(join(a, number), "");
    const unsigned long aliceWindow = a.meetingWindow(desk);
    desk.moveTo(aliceWindow, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return boardLines(a, 0) == snapLines; }, kStepMs * 2))
        << "Alice's board: " << boardLines(a, 0).toStdString();
    ASSERT_TRUE(waitUntil([&] { return boardsEnabled(a) > 0; }, kStepMs)) << "Alice's board never became drawable";
    ASSERT_EQ(join(b, number), "");
    const unsigned long bobWindow = b.meetingWindow(desk);
    desk.moveTo(bobWindow, 960, 324);
    ASSERT_TRUE(waitUntil([&] { return boardLines(b, 0) == snapLines; }, kStepMs))
        << "Bob's board: " << boardLines(b, 0).toStdString();
    shoot("full-page");

    // The snapshot's last stroke, in the middle of each board, is drawn there once the page is
    // (the meeting windows as they are now: the first may have been made anew).
    const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 140 && c.blue() < 140; };
    int aliceBefore = 0, bobBefore = 0;
    EXPECT_TRUE(waitUntil([&] { return (aliceBefore = inkIn(a.meetingWindow(desk), red).first) > 50; }, kStepMs))
        << "Alice's board does not show the page's last stroke: " << aliceBefore << " ink pixels";
    EXPECT_TRUE(waitUntil([&] { return (bobBefore = inkIn(b.meetingWindow(desk), red).first) > 50; }, kStepMs))
        << "Bob's board does not show the page's last stroke: " << bobBefore << " ink pixels";
    const qint64 drawn = nowMs();
    strokeAcross(aliceWindow, 5);
    QString aliceHas, bobHas;
    EXPECT_TRUE(waitUntil([&] {
        aliceHas = boardLines(a, drawn);
        bobHas = boardLines(b, drawn);
        return linesOf(aliceHas) == 20002 && bobHas == aliceHas;
    }, kStepMs)) << "Alice's board " << aliceHas.toStdString() << ", Bob's " << bobHas.toStdString();
    int aliceInk = 0, bobInk = 0;
    EXPECT_TRUE(waitUntil([&] { return (aliceInk = inkIn(a.meetingWindow(desk), red).first) > aliceBefore + 100; }, kStepMs))
        << "Alice's board shows " << aliceInk << " ink pixels, " << aliceBefore << " before her stroke";
    EXPECT_TRUE(waitUntil([&] { return (bobInk = inkIn(b.meetingWindow(desk), red).first) > bobBefore + 100; }, kStepMs))
        << "Bob's board shows " << bobInk << " ink pixels, " << bobBefore << " before Alice's stroke";
    shoot("stroke-after-full-page");
    // Still there once finished and settled (a stroke can show while drawn and go after).
    EXPECT_GT(inkIn(a.meetingWindow(desk), red).first, aliceBefore + 100) << "Alice's stroke went from her board";
    EXPECT_GT(inkIn(b.meetingWindow(desk), red).first, bobBefore + 100) << "Alice's stroke went from Bob's board";
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// The teacher's side bar tools, each seen on both boards: a pen of another colour and width, the
// eraser, a text box in the font panel's colour and size, and clearing the board after its question.
TEST_F(Board, TheSideBarsToolsChangeBothBoards)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    bothInClass("Tools class", &aliceWindow, &bobWindow);
    if (HasFatalFailure()) return;

    // The same lines on both boards, once both marked them after `since`; how many.
    auto sameOnBoth = [&](qint64 since, int lines, QString* seen) {
        const bool same = waitUntil([&] {
            const QString alice = boardLines(a, since), bob = boardLines(b, since);
            *seen = "Alice's board " + alice + ", Bob's " + bob;
            return !alice.isEmpty() && alice == bob && (lines < 0 || linesOf(alice) == lines);
        }, kStepMs);
        return same;
    };
    QString seen;

    // A blue pen, the widest: Bob's board shows the blue line too.
    const auto blue = [](const QColor& c) { return c.blue() > 180 && c.red() < 140 && c.green() < 140; };
    ASSERT_TRUE(choose(a, "toolButtonPen", "PenSettingsPanel", "penColor_2736FF")) << "no blue in the pen's panel";
    ASSERT_TRUE(choose(a, "toolButtonPen", "PenSettingsPanel", "penWidth_16")) << "no widest pen in the panel";
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonPen").value("checked").toBool(); }, kStepMs));
    qint64 since = nowMs();
    strokeAcross(aliceWindow, 5);
    ASSERT_TRUE(sameOnBoth(since, 1, &seen)) << seen.toStdString();
    std::pair<int, int> aliceBlue, bobBlue;
    EXPECT_TRUE(waitUntil([&] { return (aliceBlue = inkIn(aliceWindow, blue)).first > 400; }, kStepMs))
        << "Alice's board shows " << aliceBlue.first << " blue pixels";
    EXPECT_TRUE(waitUntil([&] { return (bobBlue = inkIn(bobWindow, blue)).first > 400; }, kStepMs))
        << "Bob's board shows " << bobBlue.first << " blue pixels";
    shoot("blue-pen");

    // A second line, then the big eraser across both: what is left is the same on both boards,
    // and less blue shows.
    since = nowMs();
    strokeAcross(aliceWindow, 6);
    ASSERT_TRUE(sameOnBoth(since, 2, &seen)) << seen.toStdString();
    // The marks come from the library's model; the second line's pixels may follow a moment later.
    int blueBefore = 0;
    EXPECT_TRUE(waitUntil([&] { return (blueBefore = inkIn(bobWindow, blue).first) > bobBlue.first * 3 / 2; }, kStepMs))
        << "Bob's board shows " << blueBefore << " blue pixels for two lines, " << bobBlue.first << " for one";
    ASSERT_TRUE(choose(a, "toolButtonEraser", "BrushDeletePanel", "toolButtonBigEraser")) << "no big eraser";
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonEraser").value("checked").toBool(); }, kStepMs));
    since = nowMs();
    {
        desk.activate(aliceWindow);
        const QRect f = desk.geometry(aliceWindow);
        // At a hand's pace (a point every 3 px): a loaded machine merges pointer moves.
        std::vector<QPoint> rub;
        for (int i = 0; i <= 70; ++i) rub.emplace_back(f.x() + f.width() / 3 + 120, f.y() + f.height() * 4 / 10 + i * f.height() / 240);
        desk.drag(rub, 25);
    }
    EXPECT_TRUE(sameOnBoth(since, -1, &seen)) << seen.toStdString();
    int blueAfter = 0;
    EXPECT_TRUE(waitUntil([&] { return (blueAfter = inkIn(bobWindow, blue).first) < blueBefore; }, kStepMs))
        << "Bob's board kept " << blueAfter << " of " << blueBefore << " blue pixels after the eraser";
    shoot("erased");

    // A text box in the font panel's pink at its largest size: a click on Alice's board opens
    // the editor there, the word typed goes into it, and a click elsewhere on the board ends it.
    // Both boards then draw the word in pink at the same place of the board.
    const auto pink = [](const QColor& c) {
        return c.red() > 200 && c.green() < 110 && c.blue() > 120 && c.blue() < 230;
    };
    ASSERT_TRUE(choose(a, "toolButtonText", "FontSettingsPanel", "fontColor_FF1CB1")) << "no pink in the font panel";
    ASSERT_TRUE(choose(a, "toolButtonText", "FontSettingsPanel", "fontSize_50")) << "no largest size in the font panel";
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonText").value("checked").toBool(); }, kStepMs));
    const std::optional<QRect> aliceBoard = a.widgetRect("BoardSurface", kStepMs);
    const std::optional<QRect> bobBoard = b.widgetRect("BoardSurface", kStepMs);
    ASSERT_TRUE(aliceBoard && bobBoard) << "a board surface is not shown";
    // Above the lines, where Bob's board is on the screen and no window of Alice's lies over it:
    // where the word goes, as parts of the board.
    const QPointF at(0.45, 0.3);
    const QPoint press(aliceBoard->x() + int(aliceBoard->width() * at.x()),
                       aliceBoard->y() + int(aliceBoard->height() * at.y()));
    EXPECT_EQ(textInk(aliceWindow, *aliceBoard, at, pink).first, 0) << "pink on Alice's board before the text";
    desk.activate(aliceWindow);
    desk.click(press.x(), press.y());
    // A click places the text a line up and half a line left of the pointer: the editor lies
    // there, no more than a few lines away.
    std::optional<QRect> editor;
    ASSERT_TRUE(editor = a.widgetRect("brushRichEditor", kStepMs)) << "no text editor after the click";
    EXPECT_TRUE(editor->left() <= press.x() && editor->top() <= press.y() && press.x() - editor->left() < 120 &&
                press.y() - editor->top() < 120)
        << "the editor lies at " << editor->x() << "," << editor->y() << " for a click at " << press.x() << ","
        << press.y();
    ASSERT_TRUE(a.takesKeys("brushRichEditor", kStepMs)) << "the text editor does not get the keys";
    desk.type("Hello");
    EXPECT_TRUE(a.widgetRect("brushRichEditor/@Hello", kStepMs)) << "the editor does not hold the typed word";
    shoot("typing");
    desk.activate(aliceWindow);
    desk.click(aliceBoard->x() + aliceBoard->width() * 3 / 4, aliceBoard->y() + aliceBoard->height() * 4 / 5);
    // The same word at the same place and size of both boards (in parts of each board), once
    // Alice's editor has gone from over it.
    std::pair<int, QRectF> aliceText, bobText;
    const auto near = [](double u, double v) { return std::abs(u - v) < 0.02; };
    const auto same = [&](const QRectF& u, const QRectF& v) {
        return near(u.left(), v.left()) && near(u.top(), v.top()) && near(u.right(), v.right()) &&
               near(u.bottom(), v.bottom());
    };
    const auto box = [](const QRectF& r) {
        return QString("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()).toStdString();
    };
    EXPECT_TRUE(waitUntil([&] {
        aliceText = textInk(aliceWindow, *aliceBoard, at, pink);
        bobText = textInk(bobWindow, *bobBoard, at, pink);
        return aliceText.first > 80 && bobText.first > 80 && same(aliceText.second, bobText.second);
    }, kStepMs)) << "where Alice wrote, her board shows " << aliceText.first << " pink pixels at "
                 << box(aliceText.second) << ", Bob's " << bobText.first << " at " << box(bobText.second);
    // And where her editor was: the word begins at its corner, inside its border.
    const QPointF word(aliceBoard->x() + aliceText.second.left() * aliceBoard->width(),
                       aliceBoard->y() + aliceText.second.top() * aliceBoard->height());
    EXPECT_TRUE(std::abs(word.x() - editor->left()) < 25 && std::abs(word.y() - editor->top()) < 25)
        << "the word begins at " << word.x() << "," << word.y() << ", the editor was at " << editor->x() << ","
        << editor->y();
    shoot("text");

    // Clearing asks first; once confirmed, both boards are empty.
    ASSERT_TRUE(choose(a, "toolButtonEraser", "BrushDeletePanel", "toolButtonClear")) << "no clear in the eraser's panel";
    ASSERT_TRUE(a.widgetRect("BrushClearPromptDlg", kStepMs)) << "clearing asked nothing";
    since = nowMs();
    ASSERT_TRUE(a.clickWidget(desk, "BrushClearPromptDlg/pushButtonYes"));
    EXPECT_TRUE(sameOnBoth(since, 0, &seen)) << seen.toStdString();
    EXPECT_TRUE(waitUntil([&] { return inkIn(bobWindow, blue).first < 50 && inkIn(aliceWindow, blue).first < 50; }, kStepMs))
        << "blue left after clearing: Alice " << inkIn(aliceWindow, blue).first << ", Bob " << inkIn(bobWindow, blue).first;
    EXPECT_TRUE(waitUntil([&] {
        return textInk(aliceWindow, *aliceBoard, at, pink).first < 20 &&
               textInk(bobWindow, *bobBoard, at, pink).first < 20;
    }, kStepMs)) << "the text is left after clearing";
    shoot("cleared");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// The text tool as the class begins, with the board's own font colour (the red the toolbar sets
// after the history, as the text button's mark shows it): a word typed on Alice's board is red on
// both boards, not black, and the click that ends it leaves no empty text behind. Nor does a text
// opened and left empty when she takes the pen.
TEST_F(Board, ATextTakesTheBoardsRedAndAnEmptyOneLeavesNoFrame)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    bothInClass("Text class", &aliceWindow, &bobWindow);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonText", kStepMs));
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonText").value("checked").toBool(); }, kStepMs));
    const std::optional<QRect> aliceBoard = a.widgetRect("BoardSurface", kStepMs);
    const std::optional<QRect> bobBoard = b.widgetRect("BoardSurface", kStepMs);
    ASSERT_TRUE(aliceBoard && bobBoard) << "a board surface is not shown";
    const auto pressAt = [&](const QPointF& at) {
        desk.activate(aliceWindow);
        desk.click(aliceBoard->x() + int(aliceBoard->width() * at.x()), aliceBoard->y() + int(aliceBoard->height() * at.y()));
    };
    const QPointF at(0.45, 0.3);
    pressAt(at);
    ASSERT_TRUE(a.widgetRect("brushRichEditor", kStepMs)) << "no text editor after the click";
    ASSERT_TRUE(a.takesKeys("brushRichEditor", kStepMs)) << "the text editor does not get the keys";
    desk.type("Hello class");
    ASSERT_TRUE(a.widgetRect("brushRichEditor/@Hello class", kStepMs)) << "the editor does not hold the typed words";
    shoot("typing");
    // A click elsewhere ends the text; where it was, both boards draw the words.
    const QPointF next(0.6, 0.75);
    pressAt(next);
    const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 140 && c.blue() < 140; };
    const auto black = [](const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; };
    std::pair<int, QRectF> aliceRed, bobRed;
    EXPECT_TRUE(waitUntil([&] {
        aliceRed = textInk(aliceWindow, *aliceBoard, at, red);
        bobRed = textInk(bobWindow, *bobBoard, at, red);
        return aliceRed.first > 80 && bobRed.first > 80;
    }, kStepMs)) << "red where Alice wrote: " << aliceRed.first << " pixels on her board, " << bobRed.first << " on Bob's; black: "
                 << textInk(aliceWindow, *aliceBoard, at, black).first << " on hers, "
                 << textInk(bobWindow, *bobBoard, at, black).first << " on his";
    // Waited for: a toast may stand over the words for its seconds (a student is told of the
    // video area the class starts with), and words drawn black stay black.
    EXPECT_TRUE(waitUntil([&] { return textInk(bobWindow, *bobBoard, at, black).first < 10; }, kStepMs))
        << "Bob's board draws the words in black: " << textInk(bobWindow, *bobBoard, at, black).first << " pixels";
    shoot("text");
    // Nothing where she clicked next: no editor open on her board, no text box on either.
    EXPECT_TRUE(waitUntil([&] { return !a.widgetState("brushRichEditor").value("visible").toBool(); }, kStepMs))
        << "an empty text editor is open where Alice clicked to end the text";
    EXPECT_EQ(marksNear(aliceWindow, *aliceBoard, next), 0) << "Alice's board shows something where she clicked";
    EXPECT_EQ(marksNear(bobWindow, *bobBoard, next), 0) << "Bob's board shows something where Alice clicked";

    // A text opened and left empty: taking the pen closes it, and neither board keeps it.
    const QPointF empty(0.25, 0.7);
    pressAt(empty);
    ASSERT_TRUE(a.widgetRect("brushRichEditor", kStepMs)) << "no text editor after the click";
    shoot("empty-text");
    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonPen", kStepMs));
    EXPECT_TRUE(waitUntil([&] { return !a.widgetState("brushRichEditor").value("visible").toBool(); }, kStepMs))
        << "the empty text's editor stays open with the pen";
    EXPECT_TRUE(waitUntil([&] {
        return marksNear(aliceWindow, *aliceBoard, empty) == 0 && marksNear(bobWindow, *bobBoard, empty) == 0;
    }, kStepMs)) << "where the empty text was, Alice's board shows " << marksNear(aliceWindow, *aliceBoard, empty)
                 << " marks, Bob's " << marksNear(bobWindow, *bobBoard, empty);
    shoot("pen");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// A long text pasted as a person pastes one copied elsewhere: 3000 distinct ideographs in lines of
// 40 at the font panel's smallest size (within a text's 100 lines), more than one texture of the
// board's glyph atlas holds at first. Once Alice ends the text, Bob's board shows it whole: one
// text, every character, every ideograph with its glyph in his atlas, the text pasted, as on her
// board (the boards' own marks, "board-texts <texts> <characters> <glyphs> <hash>").
TEST_F(Board, APastedTextOfThreeThousandIdeographsShowsWholeOnTheOtherBoard)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    bothInClass("Long text class", &aliceWindow, &bobWindow);
    if (HasFatalFailure()) return;

    constexpr int kIdeographs = 3000, kPerLine = 40;
    QString pasted;
    for (int i = 0; i < kIdeographs; ++i) {
        if (i > 0 && i % kPerLine == 0) pasted += QLatin1Char('\n');
        pasted += QChar(char16_t(0x4E00 + i));
    }
    const int characters = kIdeographs + kIdeographs / kPerLine - 1;
    // The boards' hash of it: FNV-1a over its UTF-16 units, low byte first.
    uint32_t hash = 2166136261u;
    for (const QChar c : pasted)
        for (const uint32_t byte : {c.unicode() & 0xFFu, uint32_t(c.unicode()) >> 8})
            hash = (hash ^ byte) * 16777619u;
    ASSERT_TRUE(desk.holdClipboard(pasted)) << "the clipboard could not be taken";

    ASSERT_TRUE(choose(a, "toolButtonText", "FontSettingsPanel", "fontSize_20")) << "no smallest size in the font panel";
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonText").value("checked").toBool(); }, kStepMs));
    const std::optional<QRect> aliceBoard = a.widgetRect("BoardSurface", kStepMs);
    ASSERT_TRUE(aliceBoard) << "Alice's board surface is not shown";
    // The meeting's loading cover stays over the board a moment after the join, taking the press.
    settledRect(desk, a, "BoardSurface", aliceWindow, kStepMs);
    a.uncovered(aliceWindow, kStepMs);
    const auto pressAt = [&](const QPointF& at) {
        desk.activate(aliceWindow);
        desk.click(aliceBoard->x() + int(aliceBoard->width() * at.x()), aliceBoard->y() + int(aliceBoard->height() * at.y()));
    };
    pressAt({0.3, 0.3});
    ASSERT_TRUE(a.widgetRect("brushRichEditor", kStepMs)) << "no text editor after the click";
    ASSERT_TRUE(a.takesKeys("brushRichEditor", kStepMs)) << "the text editor does not get the keys";
    desk.key("v", true);
    shoot("pasted");

    // A click beside the text (it grows to the right and down) ends it; her board reads its texts
    // once she has taken the pen.
    const qint64 since = nowMs();
    pressAt({0.1, 0.8});
    EXPECT_TRUE(waitUntil([&] { return !a.widgetState("brushRichEditor").value("visible").toBool(); }, kStepMs))
        << "the text editor stays open after the click beside it";
    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonPen", kStepMs));
    QString alice, bob;
    const bool same = waitUntil([&] {
        alice = boardTexts(a, since);
        bob = boardTexts(b, since);
        return !bob.isEmpty() && bob == alice;
    }, kStepMs);
    shoot("shown");
    EXPECT_TRUE(same) << "Alice's board " << alice.toStdString() << ", Bob's " << bob.toStdString();
    const QStringList f = bob.split(' ');
    ASSERT_EQ(f.size(), 4) << bob.toStdString();
    EXPECT_EQ(f[0].toInt(), 1) << "texts on Bob's board";
    EXPECT_EQ(f[1].toInt(), characters) << "characters of Bob's text";
    EXPECT_EQ(f[2].toInt(), kIdeographs) << "ideographs Bob's board draws with their glyphs";
    EXPECT_EQ(f[3], QString::asprintf("%08x", hash)) << "Bob's text is not the one pasted";
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// Alice closes the video area and expands it again. A line she draws then lies under her pointer
// on her board and shows on Bob's; clicked with Select & Move and deleted, it goes from both
// boards.
TEST_F(Board, AfterTheVideoAreaExpandsALineLandsUnderThePointerAndIsSelectedThere)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    bothInClass("Video area class", &aliceWindow, &bobWindow);
    if (HasFatalFailure()) return;

    // The video area comes with Bob; Alice closes it with its button and opens it again, and
    // both windows follow her.
    const auto dockShown = [](Client& c) { return c.widgetState("VideoDockArea").value("visible").toBool(); };
    ASSERT_TRUE(waitUntil([&] { return dockShown(a) && dockShown(b); }, kStepMs))
        << "video area with Bob in: Alice " << dockShown(a) << ", Bob " << dockShown(b);
    for (const bool shown : {false, true}) {
        ASSERT_TRUE(a.clickWidget(desk, "toolButtonShowGallery", kStepMs));
        ASSERT_TRUE(waitUntil([&] { return dockShown(a) == shown && dockShown(b) == shown; }, kStepMs))
            << "video area " << (shown ? "opened" : "closed") << ": Alice " << dockShown(a) << ", Bob " << dockShown(b);
    }
    // Where her board is, once it stays put.
    std::optional<QRect> surface, last;
    ASSERT_TRUE(waitUntil([&] {
        last = surface;
        surface = a.widgetRect("BoardSurface", kStepMs);
        return surface && last == surface;
    }, kStepMs, 500)) << "Alice's board surface";
    shoot("video-area");

    // A line across the board's upper third, drawn with the pen.
    const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 140 && c.blue() < 140; };
    const int y = surface->y() + surface->height() / 3;
    const int x0 = surface->x() + surface->width() / 4, x1 = x0 + 240;
    qint64 since = nowMs();
    {
        desk.activate(aliceWindow);
        std::vector<QPoint> stroke;
        for (int x = x0; x <= x1; x += 12) stroke.emplace_back(x, y);
        desk.drag(stroke);
    }
    QString seen;
    const auto sameOnBoth = [&](qint64 from, int lines) {
        return waitUntil([&] {
            const QString alice = boardLines(a, from), bob = boardLines(b, from);
            seen = "Alice's board " + alice + ", Bob's " + bob;
            return !alice.isEmpty() && alice == bob && linesOf(alice) == lines;
        }, kStepMs);
    };
    ASSERT_TRUE(sameOnBoth(since, 1)) << seen.toStdString();
    // Alice's ink lies along the pointer's path: red in a band around it, from end to end (the
    // pen's red grows lighter towards a line's end).
    const auto ink = [](const QColor& c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; };
    QRect inked;
    EXPECT_TRUE(waitUntil([&] {
        desk.activate(aliceWindow);
        const QImage band = desk.grab(QRect(x0 - 40, y - 20, x1 - x0 + 80, 40));
        inked = QRect();
        for (int yy = 0; yy < band.height(); ++yy)
            for (int xx = 0; xx < band.width(); ++xx)
                if (ink(band.pixelColor(xx, yy))) inked |= QRect(xx + x0 - 40, yy + y - 20, 1, 1);
        return std::abs(inked.left() - x0) < 12 && std::abs(inked.right() - x1) < 12;
    }, kStepMs)) << "drawn from " << x0 << " to " << x1 << " at " << y << ", ink from " << inked.left() << " to "
                 << inked.right();
    std::pair<int, int> bobInk;
    EXPECT_TRUE(waitUntil([&] { return (bobInk = inkIn(bobWindow, red)).first > 50; }, kStepMs))
        << "Bob's board shows " << bobInk.first << " ink pixels";
    shoot("drawn");

    // Select & Move, a click on the line, Delete: both boards are empty.
    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonSelection", kStepMs));
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonSelection").value("checked").toBool(); }, kStepMs));
    // A selected line is drawn with a grey outline: the selection has come when the outline shows
    // in its band. A Delete before that finds nothing selected (the selection comes from the
    // board's thread).
    const auto greyInBand = [&] {
        desk.activate(aliceWindow);
        const QImage band = desk.grab(QRect(x0 - 40, y - 20, x1 - x0 + 80, 40));
        int n = 0;
        for (int yy = 0; yy < band.height(); ++yy)
            for (int xx = 0; xx < band.width(); ++xx) {
                const QColor c = band.pixelColor(xx, yy);
                const int high = std::max({c.red(), c.green(), c.blue()}), low = std::min({c.red(), c.green(), c.blue()});
                n += high - low < 24 && high > 60 && high < 170;
            }
        return n;
    };
    EXPECT_LT(greyInBand(), 20) << "Alice's line shows grey before it is selected";
    desk.activate(aliceWindow);
    desk.click((x0 + x1) / 2, y);
    const bool selected = waitUntil([&] { return greyInBand() > 200; }, kStepMs, 500);
    shoot("selected");
    ASSERT_TRUE(selected) << "Alice's line does not show selected: " << greyInBand() << " grey pixels";
    since = nowMs();
    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonDelete", kStepMs)) << "no Delete on her side bar";
    EXPECT_TRUE(sameOnBoth(since, 0)) << seen.toStdString();
    EXPECT_TRUE(waitUntil([&] { return inkIn(bobWindow, ink).first < 20 && inkIn(aliceWindow, ink).first < 20; }, kStepMs))
        << "ink left after deleting: Alice " << inkIn(aliceWindow, ink).first << ", Bob " << inkIn(bobWindow, ink).first;
    shoot("deleted");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// A student given the right to draw from the teacher's participant list selects one of her two
// lines, leaves and joins again. On his new board Delete finds nothing selected (the selection
// of the board before is gone) and takes nothing; once he has the right again, the line he selects
// there and deletes goes from both boards, and the other line stays on both.
TEST_F(Board, AStudentsSelectionDeletedOnHisNewBoardLeavesTheOtherLine)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    QString number;
    bothInClass("Student board class", &aliceWindow, &bobWindow, &number);
    if (HasFatalFailure()) return;
    std::string seen;
    ASSERT_FALSE(drawnOnBoth(aliceWindow, 3, 1, &seen).isEmpty()) << seen;
    const QString both = drawnOnBoth(aliceWindow, 6, 2, &seen);
    ASSERT_FALSE(both.isEmpty()) << seen;

    // Where a line of Alice's lies on Bob's board: the middle of her stroke, in parts of her board
    // surface, at the same part of his.
    const std::optional<QRect> hers = a.widgetRect("BoardSurface", kStepMs);
    ASSERT_TRUE(hers) << "Alice's board surface is not shown";
    const QRect f = desk.geometry(aliceWindow);
    const auto onBobs = [&](int row) -> std::optional<QPoint> {
        const std::optional<QRect> his = settledRect(desk, b, "BoardSurface", b.meetingWindow(desk), kStepMs);
        if (!his) return std::nullopt;
        const double u = double(f.x() + f.width() / 3 + 120 - hers->x()) / hers->width();
        const double v = double(f.y() + f.height() * row / 10 - hers->y()) / hers->height();
        return QPoint(his->x() + int(u * his->width()), his->y() + int(v * his->height()));
    };
    // Bob's selected lines as his board tells them.
    const auto bobSelected = [&](qint64 since) {
        int n = 0;
        if (const auto shapes = boardShapes(b, since))
            for (const BoardShape& s : *shapes) n += s.selected;
        return n;
    };
    // Select & Move on Bob's side bar and a click on a line: his board has it selected.
    const auto bobSelects = [&](int row) -> QString {
        if (!b.clickWidget(desk, "SideBar/toolButtonSelection", kStepMs)) return "no Select & Move on Bob's side bar";
        if (!waitUntil([&] { return b.widgetState("SideBar/toolButtonSelection").value("checked").toBool(); }, kStepMs)) {
            shoot("bob-not-selecting");
            return "Bob's Select & Move is not checked: " +
                   QJsonDocument(b.widgetState("SideBar/toolButtonSelection")).toJson(QJsonDocument::Compact);
        }
        const std::optional<QPoint> at = onBobs(row);
        if (!at) return "Bob's board surface is not shown";
        const qint64 since = nowMs();
        desk.activate(b.meetingWindow(desk));
        desk.click(at->x(), at->y());
        if (!waitUntil([&] { return bobSelected(since) == 1; }, kStepMs))
            return "Bob's board selected no line: " + describe(boardShapes(b, since));
        return {};
    };

    QString why = letBobDraw();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    why = bobSelects(3);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    shoot("bob-selected");

    const qint64 rejoined = nowMs();
    bobWindow = bobRejoins(number, bobWindow);
    ASSERT_NE(bobWindow, 0u) << "Bob did not come back into the class";
    ASSERT_TRUE(waitUntil([&] { return boardLines(b, rejoined) == both; }, kStepMs))
        << "Bob's new board " << boardLines(b, rejoined).toStdString() << ", Alice's " << both.toStdString();
    why = letBobDraw();
    ASSERT_TRUE(why.isEmpty()) << "after his return: " << why.toStdString();

    // Delete on his new board before he selects anything there: he is told, and both lines stay.
    ASSERT_TRUE(b.clickWidget(desk, "SideBar/toolButtonDelete", kStepMs)) << "no Delete on Bob's side bar";
    EXPECT_TRUE(b.widgetRect("CommonToastWidget/@No shape is selected", kStepMs))
        << "Bob is not told that nothing is selected";
    // Whatever the board got from it has been drawn and marked once Alice's next packets are.
    ASSERT_FALSE(drawnOnBoth(aliceWindow, 7, 3, &seen).isEmpty()) << "after Bob's first Delete: " << seen;
    shoot("nothing-selected");

    // He selects her first line on the new board and deletes it: both boards keep the other two.
    why = bobSelects(3);
    ASSERT_TRUE(why.isEmpty()) << "on his new board: " << why.toStdString();
    const qint64 since = nowMs();
    ASSERT_TRUE(b.clickWidget(desk, "SideBar/toolButtonDelete", kStepMs)) << "no Delete on Bob's side bar";
    EXPECT_TRUE(waitUntil([&] {
        const QString alice = boardLines(a, since), bob = boardLines(b, since);
        seen = ("Alice's board " + alice + ", Bob's " + bob).toStdString();
        return linesOf(alice) == 2 && alice == bob;
    }, kStepMs)) << seen;
    EXPECT_EQ(bobSelected(since), 0) << describe(boardShapes(b, since)).toStdString();
    EXPECT_TRUE(a.running() && b.running());
    shoot("deleted");
}

// Alice selects one of her two lines with Select & Move; Bob, given the right to draw, clicks
// beside the lines with his Select & Move and then draws a line of his own. His click selects
// nothing for him only: Alice's Delete still takes her selected line, from both boards.
TEST_F(Board, APeersClickBesideTheLinesLeavesAlicesSelectionToDelete)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    bothInClass("Peer click class", &aliceWindow, &bobWindow);
    if (HasFatalFailure()) return;
    std::string seen;
    ASSERT_FALSE(drawnOnBoth(aliceWindow, 3, 1, &seen).isEmpty()) << seen;
    ASSERT_FALSE(drawnOnBoth(aliceWindow, 5, 2, &seen).isEmpty()) << seen;
    QString why = letBobDraw();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    const auto aliceSelected = [&](qint64 since) {
        int n = 0;
        if (const auto shapes = boardShapes(a, since))
            for (const BoardShape& s : *shapes) n += s.selected;
        return n;
    };
    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonSelection", kStepMs));
    ASSERT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonSelection").value("checked").toBool(); }, kStepMs));
    qint64 since = nowMs();
    desk.activate(aliceWindow);
    const QRect f = desk.geometry(aliceWindow);
    desk.click(f.x() + f.width() / 3 + 120, f.y() + f.height() * 3 / 10);
    ASSERT_TRUE(waitUntil([&] { return aliceSelected(since) == 1; }, kStepMs))
        << "Alice's board selected no line: " << describe(boardShapes(a, since)).toStdString();
    shoot("alice-selected");

    // Bob's click lands on his board's lower right, away from both lines.
    ASSERT_TRUE(b.clickWidget(desk, "SideBar/toolButtonSelection", kStepMs));
    ASSERT_TRUE(waitUntil([&] { return b.widgetState("SideBar/toolButtonSelection").value("checked").toBool(); }, kStepMs));
    const std::optional<QRect> his = settledRect(desk, b, "BoardSurface", bobWindow, kStepMs);
    ASSERT_TRUE(his) << "Bob's board surface is not shown";
    desk.activate(bobWindow);
    desk.click(his->x() + his->width() * 4 / 5, his->y() + his->height() * 4 / 5);
    // His line comes after his click: once Alice's board has it, it has had the click.
    ASSERT_TRUE(b.clickWidget(desk, "SideBar/toolButtonPen", kStepMs));
    ASSERT_TRUE(waitUntil([&] { return b.widgetState("SideBar/toolButtonPen").value("checked").toBool(); }, kStepMs));
    since = nowMs();
    strokeAcross(bobWindow, 7);
    ASSERT_TRUE(waitUntil([&] {
        const QString alice = boardLines(a, since), bob = boardLines(b, since);
        seen = ("Alice's board " + alice + ", Bob's " + bob).toStdString();
        return linesOf(alice) == 3 && alice == bob;
    }, kStepMs)) << seen;
    EXPECT_EQ(aliceSelected(0), 1) << describe(boardShapes(a, 0)).toStdString();
    shoot("bob-clicked-and-drew");

    // Bob's notes (his right to draw) stand over Alice's side bar a while: her click waits for them.
    ASSERT_TRUE(waitUntil([&] { return !b.widgetRect("CommonToastWidget", 200); }, kStepMs)) << "Bob's notes stay";
    since = nowMs();
    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonDelete", kStepMs)) << "no Delete on Alice's side bar";
    EXPECT_TRUE(waitUntil([&] {
        const QString alice = boardLines(a, since), bob = boardLines(b, since);
        seen = ("Alice's board " + alice + ", Bob's " + bob).toStdString();
        return linesOf(alice) == 2 && alice == bob;
    }, kStepMs)) << seen << (a.widgetRect("CommonToastWidget/@No shape is selected", 200) ? "; Alice is told nothing is selected" : "");
    EXPECT_TRUE(a.running() && b.running());
    shoot("deleted");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// Alice draws a rectangle and turns it by its handle: Bob's board shows it turned as hers does,
// at the same place. Moved after that, it stays turned on both; and Bob's board after he joins
// again shows it turned and moved as before.
TEST_F(Board, ATurnedShapeShowsTurnedOnTheOtherBoardAndStaysSo)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    QString number;
    bothInClass("Turned shape class", &aliceWindow, &bobWindow, &number);
    if (HasFatalFailure()) return;
    const std::optional<QRect> aliceBoard = settledRect(desk, a, "BoardSurface", aliceWindow, kStepMs);
    ASSERT_TRUE(aliceBoard) << "Alice's board surface is not shown";
    // A board's one shape that is not a line, as its last mark since `since` tells it.
    const auto oneShape = [](const Client& c, qint64 since) -> std::optional<BoardShape> {
        const auto shapes = boardShapes(c, since);
        if (!shapes || shapes->size() != 1) return std::nullopt;
        return shapes->front();
    };
    // A point of a board's surface in parts of it, and back.
    const auto part = [](const QRect& board, const QPointF& at) {
        return QPointF(at.x() / board.width(), at.y() / board.height());
    };
    const auto near = [](const QPointF& u, const QPointF& v) { return std::abs(u.x() - v.x()) < 0.01 && std::abs(u.y() - v.y()) < 0.01; };
    // The same shape on both boards, turned alike and in the same place.
    std::string seen;
    const auto alike = [&](qint64 since, const std::function<bool(const BoardShape&)>& wanted) {
        return waitUntil([&] {
            const std::optional<BoardShape> alice = oneShape(a, since), bob = oneShape(b, since);
            const std::optional<QRect> his = b.widgetRect("BoardSurface", 0);
            seen = ("Alice's board: " + describe(boardShapes(a, since)) + "; Bob's: " + describe(boardShapes(b, since))).toStdString();
            return alice && bob && his && wanted(*alice) && alice->id == bob->id &&
                   std::abs(alice->degrees - bob->degrees) < 0.5 &&
                   near(part(*aliceBoard, alice->centre), part(*his, bob->centre));
        }, kStepMs);
    };

    // The pen's rectangle, dragged across the board's upper middle.
    ASSERT_TRUE(choose(a, "toolButtonPen", "PenSettingsPanel", "penType_3")) << "no rectangle in the pen's panel";
    qint64 since = nowMs();
    {
        desk.activate(aliceWindow);
        const QPoint from(aliceBoard->x() + aliceBoard->width() * 35 / 100, aliceBoard->y() + aliceBoard->height() * 35 / 100);
        std::vector<QPoint> path;
        for (int i = 0; i <= 20; ++i) path.emplace_back(from.x() + i * 8, from.y() + i * 5);
        desk.drag(path);
    }
    ASSERT_TRUE(alike(since, [](const BoardShape& s) { return std::abs(s.degrees) < 0.5; })) << seen;
    const BoardShape drawn = *oneShape(a, since);
    shoot("rectangle");

    // Select & Move, a click on it: selected, its turn handle shows.
    ASSERT_TRUE(a.clickWidget(desk, "SideBar/toolButtonSelection", kStepMs));
    EXPECT_TRUE(waitUntil([&] { return a.widgetState("SideBar/toolButtonSelection").value("checked").toBool(); }, kStepMs));
    since = nowMs();
    desk.activate(aliceWindow);
    desk.click(aliceBoard->x() + int(drawn.centre.x()), aliceBoard->y() + int(drawn.centre.y()));
    std::optional<BoardShape> selected;
    ASSERT_TRUE(waitUntil([&] { return (selected = oneShape(a, since)) && selected->selected && selected->handle; }, kStepMs))
        << "Alice's rectangle is not selected: " << describe(boardShapes(a, since)).toStdString();

    // Its handle taken a quarter round about its centre, as a hand turns it.
    const QPointF c = selected->centre, h = *selected->handle;
    const double r = std::hypot(h.x() - c.x(), h.y() - c.y()), from = std::atan2(h.y() - c.y(), h.x() - c.x());
    ASSERT_GT(r, 10) << "the turn handle lies on the centre";
    since = nowMs();
    {
        std::vector<QPoint> turn;
        for (int i = 0; i <= 30; ++i) {
            const double angle = from + M_PI / 2 * i / 30;
            turn.emplace_back(aliceBoard->x() + int(c.x() + r * std::cos(angle)), aliceBoard->y() + int(c.y() + r * std::sin(angle)));
        }
        desk.activate(aliceWindow);
        desk.drag(turn, 25);
    }
    ASSERT_TRUE(alike(since, [](const BoardShape& s) { return std::abs(std::abs(s.degrees) - 90) < 10; })) << seen;
    const double degrees = oneShape(a, since)->degrees;
    shoot("turned");

    // Moved by a drag from its middle: still turned as much on both boards, at its new place.
    since = nowMs();
    {
        const QPoint at(aliceBoard->x() + int(c.x()), aliceBoard->y() + int(c.y()));
        std::vector<QPoint> move;
        for (int i = 0; i <= 20; ++i) move.emplace_back(at.x() + i * 6, at.y() + i * 3);
        desk.activate(aliceWindow);
        desk.drag(move, 25);
    }
    const auto turnedAndMoved = [&](const BoardShape& s) {
        return std::abs(s.degrees - degrees) < 0.5 && s.centre.x() > c.x() + 60;
    };
    ASSERT_TRUE(alike(since, turnedAndMoved)) << seen;
    const QPointF moved = part(*aliceBoard, oneShape(a, since)->centre);
    shoot("moved");

    // Bob's board after he joins again, from the class's history: the same turn at the same place.
    const qint64 rejoined = nowMs();
    bobWindow = bobRejoins(number, bobWindow);
    ASSERT_NE(bobWindow, 0u) << "Bob did not come back into the class";
    std::optional<BoardShape> back;
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<QRect> his = b.widgetRect("BoardSurface", 0);
        back = oneShape(b, rejoined);
        return back && his && back->id == drawn.id && std::abs(back->degrees - degrees) < 0.5 &&
               near(part(*his, back->centre), moved);
    }, kStepMs)) << "Bob's board after joining again: " << describe(boardShapes(b, rejoined)).toStdString()
                 << "; turned " << degrees << " at (" << moved.x() << ", " << moved.y() << ") on Alice's";
    shoot("bob-back");
    std::cout << "screenshots: " << artifacts.folder().toStdString() << std::endl;
}

// A peer's unit on a page that asks for that very page's deletion: both boards keep the page (its
// later deletion from another page still finds both pages there), both programs stay up and the
// line drawn on the board stays. The pages are read from the library's own lines in each log.
TEST_F(Board, APeersUnitCannotDeleteThePageItIsOn)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    QString number;
    bothInClass("Forged page class", &aliceWindow, &bobWindow, &number);
    if (HasFatalFailure()) return;
    const QString roomId = "room-" + number;

    std::string seen;
    const QString drawn = drawnOnBoth(aliceWindow, 5, 1, &seen);
    ASSERT_FALSE(drawn.isEmpty()) << seen;
    QString clientId;
    BrushProto::Event hers;
    ASSERT_TRUE(firstPacket(roomId, &clientId, &hers)) << "no packet of Alice's board at the service";
    const int business = hers.businessid(), firstPage = hers.sceneid();

    // Each board's page deletions as its library logs them in the meeting's log: "delPage pageNo = 2,
    // count = <pages>".
    const auto deletions = [](const Client& c) {
        QStringList found;
        for (const QString& line : c.log("webrtc").split('\n'))
            if (const int at = line.indexOf("BrushView::delPage pageNo = 2, count = "); at >= 0)
                found << line.mid(at + 39).section(' ', 0, 0).remove(',');
        return found;
    };
    ScriptedPeer peer;
    ASSERT_TRUE(peer.join(roomId)) << "the scripted peer is not in the class";
    // A second page, made from the first; the next page the library makes has the next id.
    ASSERT_TRUE(peer.send({itemOf(clientId, pageUnit(business, firstPage, 1027, 2))}));
    // On that page, a unit deleting it.
    const qint64 since = nowMs();
    ASSERT_TRUE(peer.send({itemOf(clientId, pageUnit(business, firstPage + 1, 1028, 2))}));
    EXPECT_TRUE(waitUntil([&] { return deletions(a).size() == 1 && deletions(b).size() == 1; }, kStepMs))
        << "the deletion reached Alice's board " << deletions(a).size() << " times, Bob's " << deletions(b).size();
    // From the first page, the second deleted: each board still has both.
    ASSERT_TRUE(peer.send({itemOf(clientId, pageUnit(business, firstPage, 1028, 2))}));
    QStringList alice, bob;
    EXPECT_TRUE(waitUntil([&] { return (alice = deletions(a)).size() == 2 && (bob = deletions(b)).size() == 2; }, kStepMs))
        << "the second deletion reached Alice's board " << alice.size() << " times, Bob's " << bob.size();
    EXPECT_EQ(alice.join(' ').toStdString(), "2 2") << "pages of Alice's board at each deletion";
    EXPECT_EQ(bob.join(' ').toStdString(), "2 2") << "pages of Bob's board at each deletion";
    EXPECT_TRUE(a.running() && b.running()) << "Alice's program runs: " << a.running() << ", Bob's: " << b.running();
    // The line stays on both boards.
    // Both boards alike with the one line (the mark that first showed it may have been taken mid-stroke).
    EXPECT_TRUE(waitUntil([&] {
        return linesOf(boardLines(a, since)) == linesOf(drawn) && boardLines(b, since) == boardLines(a, since);
    }, kStepMs))
        << "after the deletions Alice's board " << boardLines(a, since).toStdString() << ", Bob's "
        << boardLines(b, since).toStdString() << ", before " << drawn.toStdString();
    shoot("forged-deletion");
}

// A peer's board of more pictures than the picture downloads' queue holds, none of whose addresses
// ever answers, and a line drawn after them: Alice's board takes the line, Bob, who joins then,
// gets it too, he leaves the class and both programs end as usual.
TEST_F(Board, APeersPicturesThatNeverArriveHoldNoBoardBack)
{
    ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
    // Their addresses: a listener of the test's own that takes connections and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    startAndSignIn();
    if (HasFatalFailure()) return;
    const QString number = bookClass("Pictures class");
    ASSERT_FALSE(number.isEmpty());
    const QString roomId = "room-" + number;
    ASSERT_EQ(join(a, number), "");
    const unsigned long aliceWindow = a.meetingWindow(desk);
    desk.moveTo(aliceWindow, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return boardsEnabled(a) > 0; }, kStepMs)) << "Alice's board never became drawable";
    const auto drawn = [&](int row, int lines) {
        const qint64 since = nowMs();
        strokeAcross(aliceWindow, row);
        QString mark;
        waitUntil([&] { return linesOf(mark = boardLines(a, since)) == lines; }, kStepMs);
        return mark;
    };
    ASSERT_EQ(linesOf(drawn(3, 1)), 1) << "Alice's first line";
    QString clientId;
    BrushProto::Event hers;
    ASSERT_TRUE(firstPacket(roomId, &clientId, &hers)) << "no packet of Alice's board at the service";

    ScriptedPeer peer;
    ASSERT_TRUE(peer.join(roomId)) << "the scripted peer is not in the class";
    constexpr int kPictures = 120;  // past the 99 transfers the downloads' queue holds
    for (int batch = 0; batch < kPictures / 30; ++batch) {
        QJsonArray items;
        for (int i = batch * 30; i < (batch + 1) * 30; ++i)
            items.append(itemOf(clientId, pictureUnit(hers.businessid(), hers.sceneid(), QString("peer-picture-%1").arg(i),
                                                     QString("http://127.0.0.1:%1/picture-%2.png").arg(silent.serverPort()).arg(i),
                                                     0.05f * float(i % 18), 0.05f * float(i / 18))));
        ASSERT_TRUE(peer.send(items)) << "batch " << batch;
    }
    const qint64 second = nowMs();
    const QString aliceHad = drawn(7, 2);
    ASSERT_EQ(linesOf(aliceHad), 2) << "Alice's board after the pictures: " << aliceHad.toStdString();

    const qint64 joined = nowMs();
    ASSERT_EQ(join(b, number), "");
    const unsigned long bobWindow = b.meetingWindow(desk);
    desk.moveTo(bobWindow, 960, 324);
    // Against Alice's last mark: the one that showed her two lines may have been taken mid-stroke.
    QString aliceHas;
    EXPECT_TRUE(waitUntil([&] {
        aliceHas = boardLines(a, second);
        return linesOf(aliceHas) == 2 && boardLines(b, joined) == aliceHas;
    }, kStepMs)) << "Bob's board " << boardLines(b, joined).toStdString() << ", Alice's " << aliceHas.toStdString();
    shoot("pictures");
    // Bob leaves the class; both programs are ended (SIGTERM) while the pictures are still asked for.
    EXPECT_TRUE(leaveByClosing(desk, b, bobWindow, kStepMs)) << "Bob's home window did not come back";
    EXPECT_TRUE(b.stop()) << "Bob's program did not end on its own";
    EXPECT_TRUE(a.stop()) << "Alice's program did not end on its own";
}

// A peer's rainbow laser whose moves step back in time (the least time step there is): its trail
// fades within its life on both boards, as a laser's trail does, and leaves no particle alive;
// then both boards stop drawing.
// The particles are read from the boards' own marks ("board-particles <n>"), taken a moment after
// each change: a pen width the peer sets asks for another one while a trail still shows.
TEST_F(Board, APeersLaserStepsBackInTimeAndItsTrailStillFades)
{
    unsigned long aliceWindow = 0, bobWindow = 0;
    QString number;
    bothInClass("Laser class", &aliceWindow, &bobWindow, &number);
    if (HasFatalFailure()) return;
    const QString roomId = "room-" + number;
    std::string seen;
    ASSERT_FALSE(drawnOnBoth(aliceWindow, 3, 1, &seen).isEmpty()) << seen;
    QString clientId;
    BrushProto::Event hers;
    ASSERT_TRUE(firstPacket(roomId, &clientId, &hers)) << "no packet of Alice's board at the service";
    const int business = hers.businessid(), page = hers.sceneid();
    // Where her line lies on the page's canvas: the laser sweeps along it.
    const BrushProto::MotionEvent& at = hers.GetExtension(BrushProto::motionEvent);
    const float x = at.x(), y = at.y();

    // The last "board-particles" mark of a client at or after `sinceMs`; -1 when none.
    const auto particles = [](const Client& c, qint64 sinceMs) {
        QFile in(c.marksFile());
        int last = -1;
        if (!in.open(QIODevice::ReadOnly)) return last;
        for (const QByteArray& line : in.readAll().split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() == 3 && f[1] == "board-particles" && f[0].toLongLong() >= sinceMs) last = f[2].toInt();
        }
        return last;
    };
    ScriptedPeer peer;
    ASSERT_TRUE(peer.join(roomId)) << "the scripted peer is not in the class";
    QJsonArray sweep{itemOf(clientId, unitOn(business, page, 1038)),
                     itemOf(clientId, pointerUnit(business, page, 2001, x, y, 0))};
    for (int i = 1; i <= 6; ++i)
        sweep.append(itemOf(clientId, pointerUnit(business, page, 2002, x + 20.0f * float(i), y, INT_MIN)));
    sweep.append(itemOf(clientId, pointerUnit(business, page, 2003, x + 140.0f, y, 16)));
    qint64 since = nowMs();
    ASSERT_TRUE(peer.send(sweep));
    // Both boards mark their particles after the sweep.
    int alice = -1, bob = -1;
    EXPECT_TRUE(waitUntil([&] { return (alice = particles(a, since)) >= 0 && (bob = particles(b, since)) >= 0; }, kStepMs))
        << "no particles marked: Alice " << alice << ", Bob " << bob;
    // Then none is left: asked again once both marked, while one still has some.
    const QJsonArray nudge{itemOf(clientId, [&] {
        BrushProto::Event width = unitOn(business, page, 1001);
        width.MutableExtension(BrushProto::toolEvent)->set_floatdata1(4.0f);
        return width;
    }())};
    EXPECT_TRUE(waitUntil([&] {
        alice = particles(a, since), bob = particles(b, since);
        if (alice == 0 && bob == 0) return true;
        if (alice < 0 || bob < 0) return false;
        since = nowMs();
        return !peer.send(nudge);
    }, kStepMs)) << "particles left on the boards: Alice " << alice << ", Bob " << bob;

    // Then both boards rest: the frame count each marks every second ("board-frames <n>", read
    // without waking the board) stands still. The render thread rests at the first frame that
    // finds nothing left to step; a board kept awake draws on until 500 frames went by unchanged
    // (over 8 s at 60 a second, longer on a loaded machine), so the count must first stand still,
    // over two marks in a row, within 4 s of the trail's end.
    const qint64 faded = nowMs();
    const auto restedAt = [&](const Client& c) -> qint64 {
        QFile in(c.marksFile());
        if (!in.open(QIODevice::ReadOnly)) return -1;
        qint64 at = -1;
        QByteArray count;
        for (const QByteArray& line : in.readAll().split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() != 3 || f[1] != "board-frames" || f[0].toLongLong() < faded) continue;
            if (f[2] == count) return at;
            at = f[0].toLongLong(), count = f[2];
        }
        return -1;
    };
    qint64 aliceRest = -1, bobRest = -1;
    EXPECT_TRUE(waitUntil([&] { return (aliceRest = restedAt(a)) >= 0 && (bobRest = restedAt(b)) >= 0; }, kStepMs))
        << "a board never rested: Alice " << aliceRest << ", Bob " << bobRest;
    EXPECT_LT(aliceRest - faded, 4000) << "Alice's board drew on after the trail had faded";
    EXPECT_LT(bobRest - faded, 4000) << "Bob's board drew on after the trail had faded";
    EXPECT_TRUE(a.running() && b.running());
    shoot("laser");
}

}  // namespace
