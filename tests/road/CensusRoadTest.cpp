// What a meeting leaves behind in its program once it is over: Alice and Bob, two ZUVMeeting
// processes on the local meeting service, meet three times. In each meeting Alice opens what a
// person opens per meeting (the chat, the participant list, the settings, the share picker and
// cancels it, the breakout rooms, the leave dialog, which ends the meeting), Bob, after a number
// that is no meeting, his chat and his list, and Bob answers the box that tells him it ended; the same with three classes, where Alice
// opens her settings, her list and the web page tool (left open for the class's end to close),
// Bob his list. The first may build what the program makes once; after the third each program
// holds the same widgets, class by class, and the same top-level windows as after the second, and
// no more open files or threads.
// Screenshots go to <build>/test-artifacts/road_census/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;
// Longer than an idle pooled thread or HTTP connection lives.
constexpr int kLazyMs = 150000;

// What comes and goes on its own time after a meeting: a thread pool's idle threads end after
// 30 s unused, each with the event notifier of its event loop; Qt keeps up to six HTTP
// connections to each server for reuse and closes them when they idle or the server does; the web
// engine opens its profile's files (history, cache, their journals) as it writes them. The
// meeting's own link to the conference is none of these.
bool lazy(const QString& what)
{
    return what == QLatin1String("Thread (pooled)") || what == QLatin1String("anon_inode:[eventfd]") ||
           what.startsWith(QLatin1String("tcp to rest")) || what.startsWith(QLatin1String("tcp to portal")) ||
           what.contains(QLatin1String("/webprofiles/"));
}

// Its open files by what they are (a path, "socket", "pipe", "anon_inode:[eventfd]") and its
// threads by name, as /proc has them.
struct Held {
    QMap<QString, int> files, threads;
    int fileCount(bool lazyToo = true) const { return sum(files, lazyToo); }
    int threadCount(bool lazyToo = true) const { return sum(threads, lazyToo); }
    static int sum(const QMap<QString, int>& m, bool lazyToo)
    {
        int n = 0;
        for (auto it = m.begin(); it != m.end(); ++it)
            if (lazyToo || !lazy(it.key())) n += it.value();
        return n;
    }
    bool operator==(const Held& o) const { return files == o.files && threads == o.threads; }
};

// The service's ports by what it serves there.
QHash<int, QString> servicePorts(const zuv::test::ServiceInfo& service)
{
    QHash<int, QString> ports;
    const auto add = [&](const std::string& base, const QString& what) {
        if (const int port = QUrl(QString::fromStdString(base)).port(); port > 0) ports[port] = what;
    };
    for (std::size_t i = 0; i < service.restBases().size(); ++i) add(service.restBase(i), QStringLiteral("rest %1").arg(i));
    add(service.conferenceBase(), QStringLiteral("conference"));
    add(service.controlBase(), QStringLiteral("control"));
    add(service.portalBase(), QStringLiteral("portal"));
    return ports;
}

// TCP states as /proc has them.
QString tcpState(const QString& hex)
{
    static const QHash<QString, QString> names{{"01", "established"}, {"06", "time-wait"}, {"07", "closed"},
                                               {"08", "close-wait"}, {"0A", "listen"}};
    return names.value(hex, hex);
}

// What each socket inode of the process is: "tcp to <service part or port> <state>", "udp",
// "unix <path>".
QHash<QString, QString> socketKinds(const QString& proc, const QHash<int, QString>& ports)
{
    QHash<QString, QString> kinds;
    for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
        QFile in(proc + "net/" + table);
        if (!in.open(QIODevice::ReadOnly)) continue;
        in.readLine();  // the header
        while (!in.atEnd()) {
            const QStringList f = QString::fromLatin1(in.readLine()).simplified().split(QLatin1Char(' '));
            if (f.size() < 10) continue;
            const int remotePort = f[2].section(QLatin1Char(':'), -1).toInt(nullptr, 16);
            kinds[f[9]] = QLatin1String(table).startsWith(QLatin1String("tcp"))
                              ? QStringLiteral("tcp to %1 %2").arg(ports.value(remotePort, QString::number(remotePort)), tcpState(f[3]))
                              : QStringLiteral("udp");
        }
    }
    QFile unix(proc + "net/unix");
    if (unix.open(QIODevice::ReadOnly)) {
        unix.readLine();
        while (!unix.atEnd()) {
            const QStringList f = QString::fromLatin1(unix.readLine()).simplified().split(QLatin1Char(' '));
            if (f.size() >= 7) kinds[f[6]] = QStringLiteral("unix ") + f.value(7);
        }
    }
    return kinds;
}

Held heldBy(const Client& c, const QHash<int, QString>& ports)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(c.pid());
    const QHash<QString, QString> sockets = socketKinds(proc, ports);
    Held held;
    for (const QString& fd : QDir(proc + "fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        char link[4096];
        const ssize_t n = ::readlink(QFile::encodeName(proc + "fd/" + fd).constData(), link, sizeof link - 1);
        QString target = n > 0 ? QString::fromLocal8Bit(link, int(n)) : QStringLiteral("?");
        if (target.startsWith(QLatin1String("socket:[")))
            target = sockets.value(target.mid(8).chopped(1), QStringLiteral("socket"));
        // "socket:[1234]", a meeting's dated log: the kind of file, not which one.
        if (target.startsWith(QLatin1Char('/'))) target.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
        ++held.files[target];
    }
    for (const QString& task : QDir(proc + "task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(proc + "task/" + task + "/comm");
        ++held.threads[comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QStringLiteral("?")];
    }
    return held;
}

// A program's census as compared across meetings: widgets per class, and its top-level windows
// ("class name" -> how many), shown or not.
struct Census {
    QMap<QString, int> classes, windows;
    bool answered = false;
    bool operator==(const Census& o) const { return classes == o.classes && windows == o.windows; }
};

Census censusOf(const Client& c)
{
    const QJsonObject o = c.census();
    Census census;
    census.answered = !o.isEmpty();
    const QJsonObject classes = o.value("classes").toObject();
    for (auto it = classes.begin(); it != classes.end(); ++it) census.classes[it.key()] = it.value().toInt();
    for (const QJsonValue& w : o.value("windows").toArray()) {
        const QJsonObject window = w.toObject();
        ++census.windows[window.value("class").toString() + " " + window.value("name").toString()];
    }
    return census;
}

// What `now` holds over or under `was`, one "name: was -> now" a line.
std::string difference(const QMap<QString, int>& was, const QMap<QString, int>& now)
{
    std::ostringstream out;
    QStringList keys = was.keys() + now.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString& k : keys)
        if (was.value(k) != now.value(k)) out << "  " << k.toStdString() << ": " << was.value(k) << " -> " << now.value(k) << "\n";
    return out.str();
}

// What a client holds once a meeting is over and the program has stopped winding it down: two
// of its probe's answers a second apart alike, and its files and threads alike between them.
struct Settled {
    Census census;
    Held held;
};

Settled settledIn(const Client& c, const QHash<int, QString>& ports)
{
    Settled last, now;
    waitUntil([&] {
        now = {censusOf(c), heldBy(c, ports)};
        const bool same = now.census.answered && now.census == last.census && now.held == last.held;
        last = now;
        return same;
    }, kStepMs, 1000);
    return now;
}

class CensusRoad : public ::testing::Test {
protected:
    Pair m{zuv::test::ServiceInfo::shared(), "census"};
    Artifacts artifacts{"road_census"};
    Desk& desk() { return m.desk; }

    // The meeting window to the front, the pointer over it so that a class's bar shows.
    void bringUp(Client& c)
    {
        const unsigned long w = c.meetingWindow(desk());
        desk().activate(w);
        const QRect f = desk().geometry(w);
        for (int dx : {0, 9}) desk().pointerTo(f.x() + f.width() / 12 + dx, f.y() + f.height() * 3 / 5);
    }

    // Opened from the client's meeting window until a window titled `title` shows, then closed as
    // its frame's close button does, until it is gone; "" when both came, else what did not.
    QString openAndClose(Client& c, const QString& title, const std::function<void()>& press)
    {
        Desk::Window w;
        for (int attempt = 0; attempt < 3 && !(w = c.windowTitled(desk(), title)).id; ++attempt) {
            bringUp(c);
            press();
            waitUntil([&] { return (w = c.windowTitled(desk(), title)).id != 0; }, kStepMs / 4);
        }
        if (!w.id) return c.name() + ": no \"" + title + "\" window";
        artifacts.save(desk().grab(w.frame), title, c.name());
        for (int attempt = 0; attempt < 3 && c.windowTitled(desk(), title).id; ++attempt) {
            desk().close(w.id);
            waitUntil([&] { return !c.windowTitled(desk(), title).id; }, kStepMs / 4);
        }
        return c.windowTitled(desk(), title).id ? c.name() + ": \"" + title + "\" stayed" : QString();
    }

    // The share picker from the bar, cancelled by closing it.
    QString pickerCancelled(Client& c)
    {
        QJsonObject picker;
        for (int attempt = 0; attempt < 3 && !c.widgetRect("ShareSelectDialog", 0, &picker); ++attempt) {
            bringUp(c);
            c.clickWidget(desk(), "BottomBar/toolButtonShare", kStepMs / 4);
            c.widgetRect("ShareSelectDialog", kStepMs / 4, &picker);
        }
        if (!c.widgetRect("ShareSelectDialog", 0, &picker)) return c.name() + ": no share picker";
        for (int attempt = 0; attempt < 3 && c.widgetRect("ShareSelectDialog", 0); ++attempt) {
            desk().close(picker.value("window").toString().toULong());
            waitUntil([&] { return !c.widgetRect("ShareSelectDialog", 0); }, kStepMs / 4);
        }
        return c.widgetRect("ShareSelectDialog", 0) ? c.name() + ": the share picker stayed" : QString();
    }

    QString settings(Client& c)
    {
        return openAndClose(c, "Settings", [&] {
            if (!c.widgetRect("MoreToolPanel", 500)) c.clickWidget(desk(), "BottomBar/toolButtonMore");
            c.clickWidget(desk(), "MoreToolPanel/@Settings", 5000);
        });
    }

    // The teacher's web page tool from her tool box, left open: the class's end closes it.
    QString webPageTool(Client& c)
    {
        for (int attempt = 0; attempt < 3 && !c.widgetRect("ToolWidget", 0); ++attempt) {
            bringUp(c);
            if (!c.widgetRect("MoreToolPanel", 500)) c.clickWidget(desk(), "BottomBar/toolButtonMore", 5000);
            c.clickWidget(desk(), "MoreToolPanel/WebPage", 5000);
            c.widgetRect("ToolWidget", kStepMs / 4);
        }
        return c.widgetRect("ToolWidget", 0) ? QString() : c.name() + ": no web page tool window";
    }

    // A number that is no meeting: the client says so (a box over a meeting window it may have
    // made meanwhile) and is home again. "" when so, else what went wrong.
    QString wrongNumber(Client& c)
    {
        if (QString why = c.joinByNumber(desk(), "987654321", kStepMs, false); !why.isEmpty()) return why;
        bool told = false;
        if (!waitUntil([&] {
                if (!told && c.windowTitled(desk(), "Warning").id) told = c.answerBox(desk(), "Warning", "btnConfirm");
                return c.banner().startsWith("Could not join");
            }, kStepMs * 2))
            return c.name() + " reads " + c.banner() + " after a wrong number";
        if (!waitUntil([&] { return c.meetingWindow(desk()) == 0 && c.homeWindow(desk()) != 0; }, kStepMs))
            return c.name() + " is not home after a wrong number";
        return {};
    }

    // One meeting (or class), as the header says; "" when both are home again, else what went wrong.
    QString oneMeeting(int round, bool asClass)
    {
        if (QString why = m.create(asClass); !why.isEmpty()) return why;
        // A failed attempt first: it gives back what it took as a meeting does.
        if (!asClass)
            if (QString why = wrongNumber(m.b); !why.isEmpty()) return why;
        for (Client* c : {&m.a, &m.b}) {
            if (QString why = c->joinByNumber(desk(), m.number, kStepMs); !why.isEmpty()) return why;
            if (QString why = m.joined(*c); !why.isEmpty()) return why;
        }
        if (QString why = m.arrange(); !why.isEmpty()) return why;
        Client& a = m.a;
        Client& b = m.b;
        const auto list = [&](Client& c) {
            return openAndClose(c, "Participants", [&] { c.clickWidget(desk(), "BottomBar/toolButtonMember"); });
        };
        const auto chat = [&](Client& c) {
            return openAndClose(c, "Chat", [&] { c.clickWidget(desk(), "BottomBar/toolButtonChat"); });
        };
        const std::vector<std::function<QString()>> steps =
            asClass ? std::vector<std::function<QString()>>{[&] { return settings(a); }, [&] { return list(a); },
                                                            [&] { return webPageTool(a); }, [&] { return list(b); }}
                    : std::vector<std::function<QString()>>{
                          [&] { return chat(a); }, [&] { return list(a); }, [&] { return settings(a); },
                          [&] { return pickerCancelled(a); },
                          [&] {
                              return openAndClose(a, "Breakout Room",
                                                  [&] { a.clickWidget(desk(), "BottomBar/toolButtonBreakout"); });
                          },
                          [&] { return chat(b); }, [&] { return list(b); }};
        for (const auto& step : steps)
            if (const QString why = step(); !why.isEmpty()) return why;
        m.shoot(artifacts, QStringLiteral("%1-%2").arg(asClass ? "class" : "meeting").arg(round));

        // Alice ends it for everybody from her leave dialog; Bob's box says so and takes him home.
        for (int attempt = 0; attempt < 3 && !a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", 0); ++attempt) {
            bringUp(a);
            a.clickWidget(desk(), "BottomBar/pushButtonExit", kStepMs / 4);
            a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", kStepMs / 4);
        }
        if (!a.clickWidget(desk(), "MeetingLeaveDialog/btnFinishMeeting")) return "Alice's Exit asked her nothing";
        if (!waitUntil([&] { return m.room().isEmpty(); }, kStepMs)) return "the meeting still runs at the server";
        // A class's student is told in a hint, a meeting's participant in a warning.
        QString told;
        if (!waitUntil([&] {
                for (const char* title : {"Warning", "hint"})
                    if (b.windowTitled(desk(), title).id) told = title;
                return !told.isEmpty();
            }, kStepMs))
            return "Bob is not told it ended";
        if (!b.answerBox(desk(), told, "btnConfirm")) return "Bob's box stayed";
        for (Client* c : {&a, &b})
            if (!waitUntil([&] { return c->homeWindow(desk()) != 0 && c->meetingWindow(desk()) == 0; }, kStepMs))
                return c->name() + " is not home";
        return {};
    }

    // Three rounds; the second's and the third's censuses, files and threads compared.
    void threeRounds(bool asClass)
    {
    const QString started = startAndSignIn(desk(), m.a, m.b, 120000, kStepMs);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    Client* clients[2] = {&m.a, &m.b};
    Settled second[2];
    for (int round = 1; round <= 3; ++round) {
        const QString done = oneMeeting(round, asClass);
        ASSERT_TRUE(done.isEmpty()) << "meeting " << round << ": " << done.toStdString();
        for (int i = 0; i < 2; ++i) {
            Client& c = *clients[i];
            ASSERT_TRUE(c.running()) << c.name().toStdString() << "'s client ended in meeting " << round;
            if (round == 1) continue;  // it may build what the program makes once
            const Settled now = settledIn(c, servicePorts(m.service));
            ASSERT_TRUE(now.census.answered) << c.name().toStdString() << "'s probe does not answer";
            if (round == 2) {
                second[i] = now;
                continue;
            }
            const Census& was = second[i].census;
            EXPECT_TRUE(now.census == was) << c.name().toStdString() << "'s widgets after the third meeting, against the second:\n"
                                           << difference(was.classes, now.census.classes) << "its windows:\n"
                                           << difference(was.windows, now.census.windows);
            // What it holds for good at once; what comes and goes once it went.
            const Held& held = second[i].held;
            EXPECT_LE(now.held.fileCount(false), held.fileCount(false))
                << c.name().toStdString() << "'s open files after the second and the third meeting:\n"
                << difference(held.files, now.held.files);
            EXPECT_LE(now.held.threadCount(false), held.threadCount(false))
                << c.name().toStdString() << "'s threads after the second and the third meeting:\n"
                << difference(held.threads, now.held.threads);
            Held later = now.held;
            EXPECT_TRUE(waitUntil([&] {
                later = heldBy(c, servicePorts(m.service));
                return later.fileCount() <= held.fileCount() && later.threadCount() <= held.threadCount();
            }, kLazyMs, 1000)) << c.name().toStdString() << "'s files and threads after the second and the third meeting, "
                               << kLazyMs / 1000 << " s on:\n"
                               << difference(held.files, later.files) << difference(held.threads, later.threads);
            RecordProperty((c.name() + "_files").toStdString(),
                           QStringLiteral("%1 -> %2").arg(held.fileCount()).arg(later.fileCount()).toStdString());
            RecordProperty((c.name() + "_threads").toStdString(),
                           QStringLiteral("%1 -> %2").arg(held.threadCount()).arg(later.threadCount()).toStdString());
        }
    }
    }
};

TEST_F(CensusRoad, ThreeMeetingsLeaveNoWindowsFilesOrThreadsBehind) { threeRounds(false); }

TEST_F(CensusRoad, ThreeClassesLeaveNoWindowsFilesOrThreadsBehind) { threeRounds(true); }

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
