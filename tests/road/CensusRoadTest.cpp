// What a meeting leaves behind in its program once it is over: Alice and Bob, two ZUVMeeting
// processes on the local meeting service, meet three times. In each meeting Alice opens what a
// person opens per meeting (the chat, the participant list, the settings, the share picker and
// cancels it, the breakout rooms, the leave dialog, which ends the meeting), Bob his chat and his
// list, and Bob answers the box that tells him it ended. The first meeting may build what the
// program makes once; after the third each program holds the same widgets, class by class, and the
// same top-level windows as after the second, and no more open files or threads.
// Screenshots go to <build>/test-artifacts/road_census/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <functional>
#include <sstream>
#include <string>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// Its open files by what they are (a path, "socket", "pipe", "anon_inode:[eventfd]") and its
// threads by name, as /proc has them.
struct Held {
    QMap<QString, int> files, threads;
    int fileCount() const { return sum(files); }
    int threadCount() const { return sum(threads); }
    static int sum(const QMap<QString, int>& m)
    {
        int n = 0;
        for (int v : m) n += v;
        return n;
    }
    bool operator==(const Held& o) const { return files == o.files && threads == o.threads; }
};

Held heldBy(const Client& c)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(c.pid());
    Held held;
    for (const QFileInfo& fd : QDir(proc + "fd").entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        QString target = fd.symLinkTarget();
        if (target.isEmpty()) target = QFile::symLinkTarget(fd.filePath());
        // "socket:[1234]", "pipe:[1234]": the kind, not the inode.
        if (const qsizetype at = target.indexOf(QLatin1String(":[")); at > 0 && !target.startsWith(QLatin1Char('/')))
            target = target.left(at);
        ++held.files[target.isEmpty() ? fd.fileName() : target];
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

class CensusRoad : public ::testing::Test {
protected:
    Pair m{zuv::test::ServiceInfo::shared(), "census"};
    Artifacts artifacts{"road_census"};
    Desk& desk() { return m.desk; }

    // Opened from the client's meeting window until a window titled `title` shows, then closed as
    // its frame's close button does, until it is gone; "" when both came, else what did not.
    QString openAndClose(Client& c, const QString& title, const std::function<void()>& press)
    {
        Desk::Window w;
        for (int attempt = 0; attempt < 3 && !(w = c.windowTitled(desk(), title)).id; ++attempt) {
            desk().activate(c.meetingWindow(desk()));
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
            desk().activate(c.meetingWindow(desk()));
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

    // One meeting, as the header says; "" when both are home again, else what went wrong.
    QString oneMeeting(int round)
    {
        if (QString why = m.create(); !why.isEmpty()) return why;
        for (Client* c : {&m.a, &m.b}) {
            if (QString why = c->joinByNumber(desk(), m.number, kStepMs); !why.isEmpty()) return why;
            if (QString why = m.joined(*c); !why.isEmpty()) return why;
        }
        if (QString why = m.arrange(); !why.isEmpty()) return why;
        Client& a = m.a;
        Client& b = m.b;
        const QString steps[] = {
            openAndClose(a, "Chat", [&] { a.clickWidget(desk(), "BottomBar/toolButtonChat"); }),
            openAndClose(a, "Participants", [&] { a.clickWidget(desk(), "BottomBar/toolButtonMember"); }),
            openAndClose(a, "Settings", [&] {
                if (!a.widgetRect("MoreToolPanel", 500)) a.clickWidget(desk(), "BottomBar/toolButtonMore");
                a.clickWidget(desk(), "MoreToolPanel/@Settings", 5000);
            }),
            pickerCancelled(a),
            openAndClose(a, "Breakout Room", [&] { a.clickWidget(desk(), "BottomBar/toolButtonBreakout"); }),
            openAndClose(b, "Chat", [&] { b.clickWidget(desk(), "BottomBar/toolButtonChat"); }),
            openAndClose(b, "Participants", [&] { b.clickWidget(desk(), "BottomBar/toolButtonMember"); }),
        };
        for (const QString& why : steps)
            if (!why.isEmpty()) return why;
        m.shoot(artifacts, QStringLiteral("round-%1").arg(round));

        // Alice ends it for everybody from her leave dialog; Bob's box says so and takes him home.
        for (int attempt = 0; attempt < 3 && !a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", 0); ++attempt) {
            desk().activate(a.meetingWindow(desk()));
            a.clickWidget(desk(), "BottomBar/pushButtonExit", kStepMs / 4);
            a.widgetRect("MeetingLeaveDialog/btnFinishMeeting", kStepMs / 4);
        }
        if (!a.clickWidget(desk(), "MeetingLeaveDialog/btnFinishMeeting")) return "Alice's Exit asked her nothing";
        if (!waitUntil([&] { return m.room().isEmpty(); }, kStepMs)) return "the meeting still runs at the server";
        if (!waitUntil([&] { return b.windowTitled(desk(), "Warning").id != 0; }, kStepMs)) return "Bob is not told it ended";
        if (!b.answerBox(desk(), "Warning", "btnConfirm")) return "Bob's box stayed";
        for (Client* c : {&a, &b})
            if (!waitUntil([&] { return c->homeWindow(desk()) != 0 && c->meetingWindow(desk()) == 0; }, kStepMs))
                return c->name() + " is not home";
        return {};
    }
};

// What a client holds once a meeting is over and the program has stopped winding it down: two
// of its probe's answers a second apart alike, and its files and threads alike between them.
struct Settled {
    Census census;
    Held held;
};

Settled settledIn(const Client& c)
{
    Settled last, now;
    waitUntil([&] {
        now = {censusOf(c), heldBy(c)};
        const bool same = now.census.answered && now.census == last.census && now.held == last.held;
        last = now;
        return same;
    }, kStepMs, 1000);
    return now;
}

TEST_F(CensusRoad, ThreeMeetingsLeaveNoWindowsFilesOrThreadsBehind)
{
    const QString started = startAndSignIn(desk(), m.a, m.b, 120000, kStepMs);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    Client* clients[2] = {&m.a, &m.b};
    Settled second[2];
    for (int round = 1; round <= 3; ++round) {
        const QString done = oneMeeting(round);
        ASSERT_TRUE(done.isEmpty()) << "meeting " << round << ": " << done.toStdString();
        for (int i = 0; i < 2; ++i) {
            Client& c = *clients[i];
            ASSERT_TRUE(c.running()) << c.name().toStdString() << "'s client ended in meeting " << round;
            if (round == 1) continue;  // it may build what the program makes once
            const Settled now = settledIn(c);
            ASSERT_TRUE(now.census.answered) << c.name().toStdString() << "'s probe does not answer";
            if (round == 2) {
                second[i] = now;
                continue;
            }
            const Census& was = second[i].census;
            EXPECT_TRUE(now.census == was) << c.name().toStdString() << "'s widgets after the third meeting, against the second:\n"
                                           << difference(was.classes, now.census.classes) << "its windows:\n"
                                           << difference(was.windows, now.census.windows);
            const Held& held = second[i].held;
            EXPECT_LE(now.held.fileCount(), held.fileCount())
                << c.name().toStdString() << "'s open files after the second and the third meeting:\n"
                << difference(held.files, now.held.files);
            EXPECT_LE(now.held.threadCount(), held.threadCount())
                << c.name().toStdString() << "'s threads after the second and the third meeting:\n"
                << difference(held.threads, now.held.threads);
            RecordProperty((c.name() + "_files").toStdString(),
                           QStringLiteral("%1 -> %2").arg(held.fileCount()).arg(now.held.fileCount()).toStdString());
            RecordProperty((c.name() + "_threads").toStdString(),
                           QStringLiteral("%1 -> %2").arg(held.threadCount()).arg(now.held.threadCount()).toStdString());
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
