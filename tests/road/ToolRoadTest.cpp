// A class's tools on the road, with the local meeting service's default accounts and tool list:
// Alice teaches, Bob learns, two ZUVMeeting processes in one class. Alice opens each tool from the
// tool box (the class bottom bar's More); Bob's box holds only what a student may open. The
// exercise, the roll call and the buzzer: Bob answers, picks and presses, and it reaches Alice's
// window; Alice's close closes the tool in both. The exercise's portal is a school's own (MeetConfig.ini
// names another origin than the meeting's servers). The web page and the browser: opened, moved to
// their next page in both windows, closed. The chat overlay is on both class windows before
// anyone opens the chat, and shows Bob's message over Alice's meeting; the chat panel's question page carries Bob's question to Alice and her answer back.
// Full screen in the class is left by a double click on a video and by Escape, not by one on the board.
// Bob, leaving and joining again, finds the web page Alice moved, narrowed and turned where she left it.
// Widgets are found by object name, pages read through each client's DevTools port; every action
// is X input. One class for all (each start is costly): the tests run in order on it.
// In a class of its own service whose tool list comes mid-class, a tool the list leaves out is gone
// from the teacher's box; a heading of her camera and microphone menus takes no click.
// Screenshots of each step go to <build>/test-artifacts/road_class_tool/.

#include "RoadDriver.h"
#include "RoadShare.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// The part (0 to 1) of a look whose pixels `is` holds for; every other pixel of every other row.
double partWhere(const QImage& look, const std::function<bool(QRgb)>& is)
{
    qint64 all = 0, hits = 0;
    for (int y = 0; y < look.height(); y += 2)
        for (int x = 0; x < look.width(); x += 2) {
            ++all;
            if (is(look.pixel(x, y))) ++hits;
        }
    return all ? double(hits) / double(all) : 0;
}
// The part of a look that is not (nearly) white: a page's text and pictures, not its ground.
double inkIn(const QImage& look)
{
    return partWhere(look, [](QRgb p) { return qRed(p) < 160 && qGreen(p) < 160 && qBlue(p) < 160; });
}

// The exercise's portal as a school's own: the service's meeting-tools host under another name,
// an origin none of the meeting's configured servers has. The roll call stays on the configured one.
void exerciseOnASchoolsPortal(QString& portals)
{
    const qsizetype end = portals.indexOf("[RandomRoll]");
    if (end < 0) return;  // not the file this expects: the exercise's own check then fails
    const QString exercise = portals.left(end);
    portals = QString(exercise).replace("https://127.0.0.1:", "https://localhost:") + portals.mid(exercise.size());
}

// The class both are in, made once for the whole program.
struct Class {
    Pair pair{zuv::test::ServiceInfo::shared(), "tool"};
    Artifacts artifacts{"road_class_tool"};
    QString trouble;  // why the class could not be made; empty when it was
};
Class* g_class = nullptr;

class ClassTools : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_class = new Class;
        for (Client* c : {&g_class->pair.a, &g_class->pair.b}) c->setPortalsEdit(exerciseOnASchoolsPortal);
        g_class->trouble = g_class->pair.meet(true);
    }
    static void TearDownTestSuite()
    {
        std::cout << "screenshots: " << g_class->artifacts.folder().toStdString() << std::endl;
        delete g_class;
        g_class = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(pair().desk.ok()) << "no X server (run inside scripts/test-env)";
        ASSERT_TRUE(g_class->trouble.isEmpty()) << g_class->trouble.toStdString();
        // A tool a failed test left open goes first.
        if (alice().widgetRect("ToolWidget", 500)) closeTool([] { return !alice().widgetRect("ToolWidget", 500); });
    }

    static Pair& pair() { return g_class->pair; }
    static Desk& desk() { return g_class->pair.desk; }
    static Client& alice() { return g_class->pair.a; }
    static Client& bob() { return g_class->pair.b; }
    // The person's meeting window as it is now: the window is made anew (another X window) when
    // its first tool page shows, so the one the pair found on joining goes stale.
    static unsigned long windowOf(Client& c) { return c.meetingWindow(desk()); }
    static void shoot(const QString& step) { pair().shoot(g_class->artifacts, step); }
    static Artifacts& artifacts() { return g_class->artifacts; }

    // The person's meeting window to the front, the pointer over its class area (left of where the
    // tool windows open) so its bottom bar shows.
    static void bringUp(Client& c)
    {
        // The other's window aside (the two overlap on the screen), this one at the top left.
        Client& other = &c == &alice() ? bob() : alice();
        desk().moveTo(windowOf(other), 1290, 360);
        desk().moveTo(windowOf(c), 0, 0);
        // Until the program itself has its window there (what its probe reports follows).
        waitUntil([&] {
            const std::optional<QRect> r = c.widgetRect("MeetingMainWindow", 500);
            return r && r->topLeft() == QPoint(0, 0);
        }, 5000, 100);
        const unsigned long w = windowOf(c);
        desk().activate(w);
        const QRect f = desk().geometry(w);
        for (int dx : {0, 9}) desk().pointerTo(f.x() + f.width() / 12 + dx, f.y() + f.height() * 3 / 5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    }
    // Where the page of the person's open tool window lies: the frame below its title bar.
    static QRect toolPageArea(Client& c)
    {
        const std::optional<QRect> frame = c.widgetRect("ToolWidget", 5000);
        if (!frame) return {};
        const std::optional<QRect> title = c.widgetRect("ToolWidget/ToolTitle", 500);
        QRect page = *frame;
        if (title) page.setTop(title->bottom() + 1);
        return page.adjusted(2, 2, -2, -2);
    }
    // The tool box, opened with the bottom bar's More (again while it does not show).
    static bool openBox(Client& c)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (c.widgetRect("MoreToolPanel", 500)) return true;
            bringUp(c);
            c.clickWidget(desk(), "BottomBar/toolButtonMore");
            if (c.widgetRect("MoreToolPanel", 5000)) return true;
        }
        return false;
    }
    static void closeBox(Client& c)
    {
        if (!c.widgetRect("MoreToolPanel", 200)) return;
        desk().key("Escape");
        waitUntil([&] { return !c.widgetRect("MoreToolPanel", 200); }, 5000);
    }
    // Alice picks a tool of her box by its button's name; true once `opened` holds.
    static bool openTool(const QString& button, const std::function<bool()>& opened)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!openBox(alice())) continue;
            if (attempt == 0) {
                g_class->artifacts.save(alice().screenshot(desk()), "tool-box-" + button, alice().name());
                EXPECT_TRUE(alice().widgetState("MoreToolPanel/" + button).value("icon").toBool())
                    << button.toStdString() << " has no picture in Alice's box";
            }
            alice().clickWidget(desk(), "MoreToolPanel/" + button);
            if (waitUntil(opened, kStepMs / 3, 500)) return true;
        }
        return false;
    }
    // Alice closes the open tool window with its frame's close button.
    static bool closeTool(const std::function<bool()>& closed)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            bringUp(alice());
            alice().clickWidget(desk(), "ToolWidget/toolButtonClose");
            if (waitUntil(closed, kStepMs / 3, 500)) return true;
        }
        return false;
    }

    // Alice drags her open tool window's right edge `by` pixels in, again until `narrowed` holds.
    static bool narrowTool(int by, const std::function<bool()>& narrowed)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            bringUp(alice());
            const std::optional<QRect> wide = alice().widgetRect("ToolWidget", 5000);
            if (!wide) return false;
            const int x = wide->right(), y = wide->center().y();
            desk().drag({QPoint(x, y), QPoint(x - 20, y), QPoint(x - by * 5 / 9, y), QPoint(x - by, y)}, 30);
            if (waitUntil(narrowed, 5000, 200)) return true;
        }
        return false;
    }
    // Whether the client's web engine has a page whose address contains `urlPart`.
    static bool hasPage(Client& c, const QString& urlPart)
    {
        PageProbe probe;
        return probe.attach(c.devtoolsPort(), urlPart) && probe.read("document.readyState", 3000).toString() == "complete";
    }
    // A page of the client, attached once it has loaded and `ready` holds in it.
    static bool attachWhen(PageProbe& page, Client& c, const QString& urlPart, const QString& ready, int ms = kStepMs)
    {
        return waitUntil([&] { return (page.attached() || page.attach(c.devtoolsPort(), urlPart)) && page.read(ready, 3000).toBool(); },
                         ms, 500);
    }
    static bool reads(PageProbe& page, const QString& expression)
    {
        return waitUntil([&] { return page.read(expression, 3000).toBool(); }, kStepMs, 500);
    }
    // Clicks a page element until `done` holds in the page: in the person's tool window when
    // `window` is 0, else in that window.
    static bool clickUntil(Client& c, PageProbe& page, unsigned long window, const QString& selector, const QString& done)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const bool inTool = window == 0;
            if (inTool) bringUp(c);
            const unsigned long target = inTool ? windowOf(c) : window;
            desk().activate(target);
            if (!c.clickElementIn(desk(), page, target, selector, inTool ? toolPageArea(c) : QRect())) continue;
            if (waitUntil([&] { return page.read(done, 3000).toBool(); }, 5000, 300)) return true;
        }
        return false;
    }
    // Types into a page's field (clicked first) and checks it holds the text.
    static bool typeIn(Client& c, PageProbe& page, unsigned long window, const QString& selector, const QString& text)
    {
        const QString field = QString("document.querySelector('%1')").arg(selector);
        for (int attempt = 0; attempt < 5; ++attempt) {
            desk().activate(window);
            if (!c.clickElementIn(desk(), page, window, selector)) continue;
            if (!page.takesKeys(field, 3000)) continue;
            page.read(field + ".select()", 1000);
            desk().type(text);
            if (waitUntil([&] { return page.read(field + ".value", 2000).toString() == text; }, 5000)) return true;
        }
        return false;
    }
    // Whether the display shows a widget of the person's window painted: not (nearly) all pure
    // black, as a native child window is left when its window composes through OpenGL for a page.
    static bool shownPainted(Client& c, const QString& selector)
    {
        const std::optional<QRect> r = c.widgetRect(selector, 5000);
        if (!r || r->width() < 4 || r->height() < 4) return false;
        const QImage shot = desk().grab(*r);
        if (shot.isNull()) return false;
        return partWhere(shot, [](QRgb p) { return qRed(p) < 6 && qGreen(p) < 6 && qBlue(p) < 6; }) < 0.9;
    }
    // With a tool's page open, the person's class window and the tool's frame show on the display:
    // the bottom bar, the frame's title bar and, for the teacher, her own tile's camera.
    static void expectClassWindowPainted(Client& c, const QString& step)
    {
        bringUp(c);
        for (const char* selector : {"MeetingMainWindow", "BottomBar", "ToolWidget/ToolTitle"})
            EXPECT_TRUE(waitUntil([&] { return shownPainted(c, selector); }, 10000, 300))
                << c.name().toStdString() << " " << step.toStdString() << ": " << selector << " shows black";
        if (&c != &alice()) return;
        const std::optional<QRect> tile = c.widgetRect("VideoDockArea/borderFrame", 5000);
        ASSERT_TRUE(tile) << "Alice's strip shows no tile";
        EXPECT_TRUE(waitUntil([&] {
            const QImage shot = desk().grab(*tile);
            return showsTestCamera(shot.copy(QRect(2, 2, 16, 10)));
        }, 10000, 300)) << step.toStdString() << ": Alice's own tile does not show her camera";
    }
    static QString dump(PageProbe& page, const char* state)
    {
        return page.read(QString("JSON.stringify(window.%1)").arg(state), 3000).toString();
    }

    // Bob's box holds the settings and none of the teacher's tools.
    static void studentBoxHoldsNoTeachersTool()
    {
        ASSERT_TRUE(openBox(bob())) << "Bob's tool box did not open";
        EXPECT_TRUE(bob().widgetRect("MoreToolPanel/Settings", 5000)) << "Bob's box has no settings";
        EXPECT_TRUE(bob().widgetState("MoreToolPanel/Settings").value("icon").toBool()) << "Bob's settings have no picture";
        for (const char* teachers : {"temporary_question_id", "random_roll_call_id", "rush_to_answer_id", "WebPage", "WebBrowser", "live_link"})
            EXPECT_FALSE(bob().widgetRect(QString("MoreToolPanel/") + teachers, 500)) << "Bob's box offers " << teachers;
        g_class->artifacts.save(bob().screenshot(desk()), "student-box", bob().name());
        closeBox(bob());
    }
};

// The exercise's question and its four choices, each with its text, in both windows; its portal
// is a school's own, none of the meeting's servers.
TEST_F(ClassTools, ExerciseAskedAnsweredAndClosed)
{
    const QString teacherPage = "/toolpages/exercise/teacher", studentPage = "/toolpages/exercise/student/quick-join/";
    ASSERT_TRUE(openTool("temporary_question_id", [&] { return hasPage(alice(), teacherPage); }))
        << "the exercise did not open in Alice's window";
    PageProbe teacher, student;
    ASSERT_TRUE(attachWhen(teacher, alice(), teacherPage, "!!window.exercise"));
    ASSERT_TRUE(attachWhen(student, bob(), studentPage, "!!window.exercise")) << "the exercise did not open in Bob's window";
    // Both pages come from the school's portal: Bob's opened because Alice's announced its lesson.
    for (PageProbe* page : {&teacher, &student})
        EXPECT_EQ(page->read("location.hostname").toString().toStdString(), "localhost");
    shoot("exercise-opened");
    expectClassWindowPainted(alice(), "exercise opened");
    expectClassWindowPainted(bob(), "exercise opened");

    ASSERT_TRUE(clickUntil(alice(), teacher, 0, "#ask", "!!window.exercise.question"));
    ASSERT_TRUE(reads(student, "window.exercise.question && window.exercise.question.text === '2 + 3 = ?'"))
        << "Bob's page has no question: " << dump(student, "exercise").toStdString();
    // Each choice shows its own text beside its letter.
    EXPECT_TRUE(reads(student, "['A. 4', 'B. 5', 'C. 6', 'D. 7'].every(function (l, i) {"
                               " return document.getElementById('choice-' + 'ABCD'[i]).textContent === l; })"))
        << "Bob's choices: " << dump(student, "exercise").toStdString();
    ASSERT_TRUE(clickUntil(bob(), student, 0, "#choice-B", "window.exercise.answered === 'B'"));
    EXPECT_TRUE(reads(teacher, "window.exercise.answers.some(function (a) { return a.name === 'Bob' && a.choice === 'B'; })"))
        << "Bob's answer did not reach Alice: " << dump(teacher, "exercise").toStdString();
    EXPECT_TRUE(reads(teacher, "Array.prototype.some.call(document.querySelectorAll('#answers li'),"
                               " function (li) { return li.textContent === 'Bob: B. 5'; })"))
        << "Alice's list: " << dump(teacher, "exercise").toStdString();
    shoot("exercise-answered");

    ASSERT_TRUE(closeTool([&] { return !hasPage(alice(), teacherPage); })) << "the exercise stayed open in Alice's window";
    EXPECT_TRUE(waitUntil([&] { return !hasPage(bob(), studentPage); }, kStepMs, 500)) << "the exercise stayed open in Bob's window";
    shoot("exercise-closed");
}

TEST_F(ClassTools, RollCallPicksBobWhoAnswers)
{
    const QString teacherPage = "/toolpages/rollcall/teacher", studentPage = "/toolpages/rollcall/student/quick-join/";
    ASSERT_TRUE(openTool("random_roll_call_id", [&] { return hasPage(alice(), teacherPage); }))
        << "the roll call did not open in Alice's window";
    PageProbe teacher, student;
    ASSERT_TRUE(attachWhen(teacher, alice(), teacherPage, "!!window.rollcall"));
    ASSERT_TRUE(attachWhen(student, bob(), studentPage, "!!window.rollcall")) << "the roll call did not open in Bob's window";
    // Bob's page says he is present; Alice picks (he is the only one) and he answers.
    ASSERT_TRUE(reads(teacher, "window.rollcall.present.some(function (p) { return p.name === 'Bob'; })"))
        << "Bob is not on Alice's roll: " << dump(teacher, "rollcall").toStdString();
    shoot("rollcall-opened");
    ASSERT_TRUE(clickUntil(alice(), teacher, 0, "#pick", "!!window.rollcall.picked"));
    ASSERT_TRUE(reads(student, "window.rollcall.picked && window.rollcall.picked.name === 'Bob' && !document.getElementById('here').disabled"))
        << "Bob was not told he is picked: " << dump(student, "rollcall").toStdString();
    ASSERT_TRUE(clickUntil(bob(), student, 0, "#here", "document.getElementById('here').disabled"));
    EXPECT_TRUE(reads(teacher, "window.rollcall.replies.some(function (r) { return r.name === 'Bob'; })"))
        << "Bob's answer did not reach Alice: " << dump(teacher, "rollcall").toStdString();
    shoot("rollcall-answered");

    ASSERT_TRUE(closeTool([&] { return !hasPage(alice(), teacherPage); })) << "the roll call stayed open in Alice's window";
    EXPECT_TRUE(waitUntil([&] { return !hasPage(bob(), studentPage); }, kStepMs, 500)) << "the roll call stayed open in Bob's window";
}

TEST_F(ClassTools, BuzzerPressedByBobReachesAlice)
{
    const QString teacherPage = "/toolpages/meeting-tools/#/rushanswer", studentPage = "/toolpages/meeting-tools/?lessonCode=";
    ASSERT_TRUE(openTool("rush_to_answer_id", [&] { return hasPage(alice(), teacherPage); }))
        << "the buzzer did not open in Alice's window";
    PageProbe teacher, student;
    ASSERT_TRUE(attachWhen(teacher, alice(), teacherPage, "!!window.buzzer"));
    ASSERT_TRUE(attachWhen(student, bob(), studentPage, "!!window.buzzer")) << "the buzzer did not open in Bob's window";
    shoot("buzzer-opened");

    ASSERT_TRUE(clickUntil(alice(), teacher, 0, "#start", "!!window.buzzer.round"));
    ASSERT_TRUE(reads(student, "!!window.buzzer.round && !document.getElementById('press').disabled"))
        << "Bob's buzzer did not start: " << dump(student, "buzzer").toStdString();
    ASSERT_TRUE(clickUntil(bob(), student, 0, "#press", "document.getElementById('press').disabled"));
    EXPECT_TRUE(reads(teacher, "window.buzzer.presses.length === 1 && window.buzzer.presses[0].name === 'Bob'"))
        << "Bob's press did not reach Alice: " << dump(teacher, "buzzer").toStdString();
    shoot("buzzer-pressed");

    ASSERT_TRUE(closeTool([&] { return !hasPage(alice(), teacherPage); })) << "the buzzer stayed open in Alice's window";
    EXPECT_TRUE(waitUntil([&] { return !hasPage(bob(), studentPage); }, kStepMs, 500)) << "the buzzer stayed open in Bob's window";
}

// The web page and the browser: the page opens in both windows, "Next page" moves both, the
// teacher's close closes both; the browser's share switch shows in both.
TEST_F(ClassTools, WebPageAndBrowserOpenMoveOnAndClose)
{
    for (const auto& [button, tool] : {std::pair{QString("WebPage"), QString("page")}, std::pair{QString("WebBrowser"), QString("browser")}}) {
        SCOPED_TRACE(button.toStdString());
        // Bob's box: the settings, none of the teacher's tools (checked once).
        if (tool == "page") studentBoxHoldsNoTeachersTool();
        const QString page = "/toolpages/webpage/?tool=" + tool;
        ASSERT_TRUE(openTool(button, [&] { return hasPage(alice(), page); })) << "it did not open in Alice's window";
        PageProbe mine, his;
        ASSERT_TRUE(attachWhen(mine, alice(), page, "!!window.webpage && window.webpage.page === 1"));
        ASSERT_TRUE(attachWhen(his, bob(), page, "!!window.webpage && window.webpage.page === 1")) << "it did not open in Bob's window";
        shoot(tool + "-opened");
        // A tool frame opened after the first tool's page is painted too.
        expectClassWindowPainted(alice(), tool + " opened");

        bringUp(alice());
        ASSERT_TRUE(alice().clickElementIn(desk(), mine, windowOf(alice()), "#next", toolPageArea(alice())));
        // The pages load anew: read again from fresh probes.
        PageProbe mineNext, hisNext;
        EXPECT_TRUE(attachWhen(mineNext, alice(), "page=2", "!!window.webpage && window.webpage.page === 2"))
            << "Alice's page did not move on";
        EXPECT_TRUE(attachWhen(hisNext, bob(), "page=2", "!!window.webpage && window.webpage.page === 2"))
            << "Bob's page did not follow Alice's";
        if (tool == "browser") {
            // In both windows its bar holds the share switch with its label, whole and inside
            // the browser, beside the address line.
            for (Client* c : {&alice(), &bob()}) {
                const std::optional<QRect> browser = c->widgetRect("ToolWidget/BrowserDialogClass", 5000);
                ASSERT_TRUE(browser) << c->name().toStdString() << ": no browser";
                for (const char* part : {"toolButtonShare", "labelShare", "lineEditUrl"}) {
                    const std::optional<QRect> r = c->widgetRect(QStringLiteral("BrowserDialogClass/") + part, 5000);
                    EXPECT_TRUE(r && !r->isEmpty() && browser->contains(*r))
                        << c->name().toStdString() << ": " << part << " is not in view in the browser at " << browser->x()
                        << "," << browser->y() << " " << browser->width() << "x" << browser->height();
                }
            }
            // The browser's address line shows where it is.
            const QJsonObject line = alice().widgetState("BrowserDialogClass/lineEditUrl");
            EXPECT_TRUE(line.value("text").toString().contains("page=2")) << QJsonDocument(line).toJson().toStdString();
        }
        shoot(tool + "-moved");

        ASSERT_TRUE(closeTool([&] { return !hasPage(alice(), "/toolpages/webpage/"); })) << "it stayed open in Alice's window";
        EXPECT_TRUE(waitUntil([&] { return !hasPage(bob(), "/toolpages/webpage/"); }, kStepMs, 500))
            << "it stayed open in Bob's window";
    }
}

// Full screen in a class, in both windows: the hint says a double click on a video leaves it, and
// so it does (a tile of the strip); a double click on the board is the board's and leaves it not;
// Escape leaves it too.
TEST_F(ClassTools, AClassFullScreenIsLeftAsItsHintSays)
{
    for (Client* c : {&alice(), &bob()}) {
        const std::string who = c->name().toStdString();
        const auto whole = [&] {
            const QJsonObject w = c->widgetState("MeetingMainWindow");
            return QRect(w.value("x").toInt(), w.value("y").toInt(), w.value("width").toInt(), w.value("height").toInt()) ==
                   desk().screen();
        };
        const auto enter = [&] {
            for (int attempt = 0; attempt < 3 && !whole(); ++attempt) {
                bringUp(*c);
                if (c->clickWidget(desk(), "TitleBarView/toolButtonMore", 5000) && !c->clickWidget(desk(), "@Full Screen", 5000))
                    c->closeMenus(desk());
                waitUntil(whole, 10000);
            }
            return whole();
        };
        const auto back = [&] { return waitUntil([&] { return !whole(); }, kStepMs / 4); };

        ASSERT_TRUE(enter()) << who << ": no full screen from the title bar's menu";
        EXPECT_EQ(c->widgetState("ExitScreenToastWidget/labelDoubleClick").value("text").toString().toStdString(),
                  "Press Esc or double-click a video to exit full screen")
            << who;
        shoot("class-full-screen");
        // The board: it stays in full screen (the board may open its text editor there).
        const std::optional<QRect> board = c->widgetRect("BoardSurface", kStepMs / 4);
        ASSERT_TRUE(board) << who << ": no board in full screen";
        desk().doubleClick(board->center().x(), board->top() + board->height() * 3 / 4);
        EXPECT_FALSE(waitUntil([&] { return !whole(); }, 3000)) << who << ": a double click on the board left full screen";
        desk().key("Escape");
        EXPECT_TRUE(back()) << who << ": Escape did not end the full screen";

        ASSERT_TRUE(enter()) << who << ": no full screen the second time";
        const std::optional<QRect> tile = c->widgetRect("VideoDockArea/borderFrame", kStepMs / 4);
        ASSERT_TRUE(tile) << who << ": no video tile in full screen";
        desk().doubleClick(tile->center().x(), tile->center().y());
        EXPECT_TRUE(back()) << who << ": a double click on a video did not end the full screen";
    }
}

// Where a share view shows its picture: the columns and rows mostly not black (the view fits the
// picture in and leaves black bars beside it; a small overlay on a bar does not count).
QRect pictureIn(const QImage& look)
{
    const auto lit = [&](int x, int y) {
        const QRgb p = look.pixel(x, y);
        return qRed(p) > 12 || qGreen(p) > 12 || qBlue(p) > 12;
    };
    int left = -1, right = -1;
    for (int x = 0; x < look.width(); ++x) {
        int n = 0;
        for (int y = 0; y < look.height(); y += 2) n += lit(x, y);
        if (n * 2 * 2 <= look.height()) continue;
        if (left < 0) left = x;
        right = x;
    }
    if (left < 0) return {};
    int top = -1, bottom = -1;
    for (int y = 0; y < look.height(); ++y) {
        int n = 0;
        for (int x = left; x <= right; x += 2) n += lit(x, y);
        if (n * 2 * 2 <= right - left + 1) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Alice shares her browser with its "Share Window": the room has her share, and Bob's view of it
// shows her browser (its size is hers, not her class window's nor his own copy's) with the page's
// text where the page is, not a white page; again once she has narrowed the browser by its right
// edge. She turns the share off again. Bob's switch in his copy is refused and goes back off.
TEST_F(ClassTools, ASharedBrowserShowsItsPageInBobsWindow)
{
    const QString page = "/toolpages/webpage/?tool=browser";
    ASSERT_TRUE(openTool("WebBrowser", [&] { return hasPage(alice(), page); })) << "it did not open in Alice's window";
    PageProbe mine, his;
    ASSERT_TRUE(attachWhen(mine, alice(), page, "!!window.webpage && window.webpage.page === 1"));
    ASSERT_TRUE(attachWhen(his, bob(), page, "!!window.webpage && window.webpage.page === 1")) << "it did not open in Bob's window";
    bool shared = false;
    for (int attempt = 0; attempt < 3 && !shared; ++attempt) {
        bringUp(alice());
        alice().clickWidget(desk(), "BrowserDialogClass/toolButtonShare");
        shared = waitUntil([&] { return screenStatus(pair()) == "active"; }, kStepMs / 3, 500);
    }
    ASSERT_TRUE(shared) << "her browser is not shared: " << compact(alice().widgetState("BrowserDialogClass/toolButtonShare"));
    shoot("browser-shared");

    // Bob's view of her share fits her browser in: a picture of its size, the page's text below
    // its bars (the top fifth: title bar and address line).
    const auto seenByBob = [&](const QString& step) {
        const std::optional<QRect> frame = alice().widgetRect("ToolWidget", 5000);
        ASSERT_TRUE(frame) << step.toStdString() << ": Alice has no browser";
        EXPECT_EQ(mine.read("document.getElementById('page-number').textContent").toString(), "Page 1") << step.toStdString();
        EXPECT_TRUE(alice().widgetState("BrowserDialogClass/toolButtonShare").value("checked").toBool())
            << step.toStdString() << ": her share switch is off";
        EXPECT_EQ(screenStatus(pair()).toStdString(), "active") << step.toStdString();
        // Her share runs on, its frame the size of her browser: the window watch finds the
        // browser on her screen.
        EXPECT_TRUE(waitUntil([&] {
            const std::optional<QRect> marked = alice().widgetRect("ShareFrameWidget", 500);
            const std::optional<QRect> now = alice().widgetRect("ToolWidget", 500);
            return marked && now && marked->size() == now->size();
        }, kStepMs / 4, 300)) << step.toStdString() << ": her share's frame is not around her browser: "
                              << compact(alice().widgetState("ShareFrameWidget"));
        EXPECT_EQ(alice().widgetState("ShareToolbarVC/infoLabel").value("text").toString().toStdString(),
                  "You are sharing your screen") << step.toStdString();
        QRect picture, wanted;
        double ink = 0;
        QImage look;
        const bool seen = waitUntil([&] {
            bringUp(bob());
            const std::optional<QRect> view = bob().widgetRect("ShareContainer/widgetVideo", 2000);
            if (!view || view->width() < 40) return false;
            look = desk().grab(*view);
            const double scale = std::min(double(view->width()) / frame->width(), double(view->height()) / frame->height());
            wanted = QRect(0, 0, qRound(frame->width() * scale), qRound(frame->height() * scale));
            picture = pictureIn(look);
            const bool fits = std::abs(picture.width() - wanted.width()) <= 4 + wanted.width() / 33 &&
                              std::abs(picture.height() - wanted.height()) <= 4 + wanted.height() / 33;
            ink = fits ? inkIn(look.copy(picture.adjusted(0, picture.height() / 5, 0, 0))) : 0;
            return fits && ink > 0.003;
        }, kStepMs, 500);
        artifacts().save(look, step + "-bobs-view", bob().name());
        EXPECT_TRUE(seen) << step.toStdString() << ": Bob's view of her share shows a picture of " << picture.width() << "x"
                          << picture.height() << " (her browser fits in as " << wanted.width() << "x" << wanted.height()
                          << "), ink " << ink << " where its page is";
        EXPECT_EQ(his.read("document.getElementById('page-number').textContent").toString(), "Page 1") << step.toStdString();
    };
    seenByBob("browser-shared");

    // She narrows it by its right edge, as a hand does (its place read with her window in front).
    const std::optional<QRect> wide = alice().widgetRect("ToolWidget", 5000);
    ASSERT_TRUE(wide) << "Alice has no browser";
    const bool narrowed = narrowTool(270, [&] {
        const std::optional<QRect> now = alice().widgetRect("ToolWidget", 500);
        return now && now->width() < wide->width() - 200;
    });
    ASSERT_TRUE(narrowed) << "her browser's right edge did not narrow it: " << compact(alice().widgetState("ToolWidget"));
    shoot("browser-narrowed");
    seenByBob("browser-narrowed");

    // Off again: the share ends.
    for (int attempt = 0; attempt < 3 && screenStatus(pair()) == "active"; ++attempt) {
        bringUp(alice());
        alice().clickWidget(desk(), "BrowserDialogClass/toolButtonShare");
        waitUntil([&] { return screenStatus(pair()) != "active"; }, kStepMs / 3, 500);
    }
    EXPECT_NE(screenStatus(pair()), "active") << "her share did not end";

    // Bob's copy of her browser has the switch too, but a student is not on the stage: he is
    // told so, and once he has read it his switch is off again and nothing is shared.
    bool told = false;
    for (int attempt = 0; attempt < 3 && !told; ++attempt) {
        bringUp(bob());
        bob().clickWidget(desk(), "BrowserDialogClass/toolButtonShare");
        told = waitUntil([&] { return bob().windowTitled(desk(), "start to share").id != 0; }, kStepMs / 3, 300);
    }
    ASSERT_TRUE(told) << "Bob was not told why he may not share: "
                      << compact(bob().widgetState("BrowserDialogClass/toolButtonShare"));
    shoot("student-share-refused");
    EXPECT_TRUE(bob().answerBox(desk(), "start to share", "btnConfirm"));
    EXPECT_TRUE(waitUntil([&] {
        return !bob().widgetState("BrowserDialogClass/toolButtonShare").value("checked").toBool();
    }, 5000, 200)) << "his refused switch stayed on";
    EXPECT_NE(screenStatus(pair()), "active") << "a share started from Bob's refused switch";
    ASSERT_TRUE(closeTool([&] { return !hasPage(alice(), "/toolpages/webpage/"); })) << "it stayed open in Alice's window";
}

TEST_F(ClassTools, ChatOverlayShowsBobsMessageOverAlicesClass)
{
    // Neither has opened the chat yet: the overlay's input is on each class window from the start.
    for (Client* c : {&alice(), &bob()}) {
        const std::optional<QRect> input = c->widgetRect("ChatOverlayViewClass/lineEdit", kStepMs);
        const QRect window = desk().geometry(windowOf(*c));
        EXPECT_TRUE(input && window.contains(*input)) << c->name().toStdString() << ": no chat overlay on the class";
        EXPECT_EQ(chatWindowOf(desk(), *c), 0ul) << c->name().toStdString() << "'s chat opened";
    }
    // Bob writes in the meeting's chat; Alice has not opened hers: the overlay over her class shows it.
    unsigned long bobChat = 0;
    for (int attempt = 0; attempt < 4 && !bobChat; ++attempt) {
        bringUp(bob());
        bob().clickWidget(desk(), "BottomBar/toolButtonChat");
        waitUntil([&] { return (bobChat = chatWindowOf(desk(), bob())) != 0; }, 5000);
    }
    ASSERT_NE(bobChat, 0u) << "Bob's chat did not open";
    desk().moveTo(bobChat, 960, 0);
    PageProbe chat;
    ASSERT_TRUE(attachWhen(chat, bob(), "/toolpages/chat/", "!!window.chat && document.readyState === 'complete'"));
    ASSERT_TRUE(typeIn(bob(), chat, bobChat, "#input", "look at the board"));
    desk().key("Return");
    ASSERT_TRUE(reads(chat, "window.chat.sent >= 1"));

    // Alice's overlay: a message bubble on her meeting window, and her chat page keeps the message.
    EXPECT_TRUE(waitUntil([&] { return alice().widgetRect("ChatMsgItemClass", 1000).has_value(); }, kStepMs, 500))
        << "no chat bubble over Alice's class";
    // The bubble is as wide as the widest message; beside Bob's short text what lies under it
    // shows (her class), not black, on a desktop without a compositor too. Read before it fades.
    bringUp(alice());
    QImage beside;
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<QRect> bubble = alice().widgetRect("ChatMsgItemClass", 1000);
        const std::optional<QRect> text = alice().widgetRect("ChatMsgItemClass/textEdit", 1000);
        if (!bubble || !text || text->right() + 12 >= bubble->right()) return false;
        beside = desk().grab(QRect(QPoint(text->right() + 6, text->top() + 4), QPoint(bubble->right() - 2, text->bottom() - 4)));
        return !beside.isNull() && partWhere(beside, [](QRgb p) { return qRed(p) < 6 && qGreen(p) < 6 && qBlue(p) < 6; }) < 0.5;
    }, 4000, 200)) << "beside Bob's text the bubble shows black";
    artifacts().save(beside, "chat-bubble-beside", alice().name());
    PageProbe aliceChat;
    EXPECT_TRUE(attachWhen(aliceChat, alice(), "/toolpages/chat/",
                           "!!window.chat && window.chat.shown.some(function (m) { return m.name === 'Bob' && m.content === 'look at the board'; })"));
    shoot("chat-overlay");
    // Opened after the tools' pages, the overlay is painted over Alice's class.
    bringUp(alice());
    EXPECT_TRUE(waitUntil([&] { return shownPainted(alice(), "ChatMsgItemClass"); }, 10000, 300))
        << "the chat bubble over Alice's class shows black";
    desk().close(bobChat);
}

TEST_F(ClassTools, QuestionAskedByBobAnsweredByAlice)
{
    // Each opens the chat panel's question tab: the last tab of its tab bar.
    unsigned long chatOf[2] = {0, 0};
    PageProbe questions[2];
    int i = 0;
    for (Client* c : {&bob(), &alice()}) {
        for (int attempt = 0; attempt < 4 && !chatOf[i]; ++attempt) {
            bringUp(*c);
            c->clickWidget(desk(), "BottomBar/toolButtonChat");
            waitUntil([&] { return (chatOf[i] = chatWindowOf(desk(), *c)) != 0; }, 5000);
        }
        ASSERT_NE(chatOf[i], 0u) << c->name().toStdString() << ": the chat did not open";
        desk().moveTo(chatOf[i], c == &bob() ? 960 : 0, c == &bob() ? 0 : 380);
        // A click the loaded window lost is clicked again, with the chat in front and where its tabs are then.
        bool shown = false;
        for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
            desk().activate(chatOf[i]);
            const std::optional<QRect> tabs = settledRect(desk(), *c, "MeetingChatView/qt_tabwidget_tabbar", chatOf[i], kStepMs / 2);
            ASSERT_TRUE(tabs) << c->name().toStdString() << ": the chat has no tabs where its window is";
            desk().click(tabs->right() - 6, tabs->center().y());
            shown = attachWhen(questions[i], *c, "/toolpages/question/",
                               "!!window.questions && document.visibilityState === 'visible'", kStepMs / 4);
        }
        ASSERT_TRUE(shown) << c->name().toStdString() << ": the question page is not shown";
        ++i;
    }
    PageProbe& his = questions[0];
    PageProbe& hers = questions[1];
    ASSERT_TRUE(typeIn(bob(), his, chatOf[0], "#input", "what is a prime"));
    ASSERT_TRUE(clickUntil(bob(), his, chatOf[0], "#ask", "window.questions.sent >= 1"));
    ASSERT_TRUE(reads(hers, "window.questions.list.some(function (q) { return q.name === 'Bob' && q.content === 'what is a prime'; })"))
        << "Bob's question did not reach Alice: " << dump(hers, "questions").toStdString();
    const QString id = hers.read("window.questions.list[0].id").toString();
    const QString row = QString("[id=\"question-%1\"]").arg(id);
    ASSERT_TRUE(typeIn(alice(), hers, chatOf[1], row + " .reply-input", "divisible by one and itself"));
    ASSERT_TRUE(clickUntil(alice(), hers, chatOf[1], row + " .reply-send", "window.questions.list[0].answers.length === 1"));
    EXPECT_TRUE(reads(his, "window.questions.list.some(function (q) { return q.answers.some(function (a) {"
                           " return a.name === 'Alice' && a.content === 'divisible by one and itself'; }); })"))
        << "Alice's answer did not reach Bob: " << dump(his, "questions").toStdString();
    shoot("question-answered");
    for (unsigned long w : chatOf) desk().close(w);
}


// Where a tool window lies on a person's board, in parts of the board (the windows are placed as
// parts of the class area, and the two boards need not be of one size).
struct OnBoard {
    double x = 0, y = 0, width = 0, height = 0;
};
std::optional<OnBoard> onBoard(Client& c)
{
    const std::optional<QRect> frame = c.widgetRect("ToolWidget", 2000);
    const std::optional<QRect> board = c.widgetRect("BoardSurface", 2000);
    if (!frame || !board || board->width() < 100 || board->height() < 100) return {};
    return OnBoard{double(frame->x() - board->x()) / board->width(), double(frame->y() - board->y()) / board->height(),
                   double(frame->width()) / board->width(), double(frame->height()) / board->height()};
}
std::string said(const std::optional<OnBoard>& b)
{
    if (!b) return "no window";
    return QString("%1,%2 %3x%4").arg(b->x, 0, 'f', 3).arg(b->y, 0, 'f', 3).arg(b->width, 0, 'f', 3).arg(b->height, 0, 'f', 3).toStdString();
}

// A late joiner finds the tool window where the teacher left it: Bob leaves; Alice opens the web
// page, moves it by its title bar, narrows it by its right edge and turns it to its next page (a
// change of its data after the move); Bob joins again and his window shows that page at her
// window's place and size on his board. Last: Bob comes back as a new join.
TEST_F(ClassTools, ALateJoinerFindsAToolWindowWhereTheTeacherLeftIt)
{
    ASSERT_TRUE(leaveByClosing(desk(), bob(), windowOf(bob()), kStepMs)) << "Bob could not leave";
    ASSERT_TRUE(waitUntil([&] { return pair().participant("ubob").isEmpty(); }, kStepMs)) << "Bob is still in at the server";

    const QString page = "/toolpages/webpage/?tool=page";
    ASSERT_TRUE(openTool("WebPage", [&] { return hasPage(alice(), page); })) << "it did not open in Alice's window";
    PageProbe mine;
    ASSERT_TRUE(attachWhen(mine, alice(), page, "!!window.webpage && window.webpage.page === 1"));
    const std::optional<OnBoard> opened = onBoard(alice());
    ASSERT_TRUE(opened) << "Alice's board or window is not found";

    // By its title bar (left of its buttons) 120 px left and 60 down, then its right edge 200 px in.
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        bringUp(alice());
        const std::optional<QRect> title = alice().widgetRect("ToolWidget/ToolTitle", 5000);
        ASSERT_TRUE(title) << "Alice's window has no title bar";
        const QPoint from(title->x() + title->width() / 4, title->center().y());
        desk().drag({from, from + QPoint(-10, 5), from + QPoint(-60, 30), from + QPoint(-120, 60)}, 30);
        moved = waitUntil([&] {
            const std::optional<OnBoard> now = onBoard(alice());
            return now && now->x < opened->x - 0.05 && now->y > opened->y + 0.03;
        }, 5000, 200);
    }
    ASSERT_TRUE(moved) << "her title bar did not move it: " << said(onBoard(alice()));
    const bool narrowed = narrowTool(200, [&] {
        const std::optional<OnBoard> now = onBoard(alice());
        return now && now->width < opened->width - 0.1;
    });
    ASSERT_TRUE(narrowed) << "her right edge did not narrow it: " << said(onBoard(alice()));
    bringUp(alice());
    ASSERT_TRUE(alice().clickElementIn(desk(), mine, windowOf(alice()), "#next", toolPageArea(alice())));
    PageProbe mineNext;
    ASSERT_TRUE(attachWhen(mineNext, alice(), "page=2", "!!window.webpage && window.webpage.page === 2"))
        << "Alice's page did not move on";
    const std::optional<OnBoard> hers = onBoard(alice());
    ASSERT_TRUE(hers);
    shoot("late-joiner-tool-left");

    ASSERT_TRUE(bob().joinByNumber(desk(), pair().number, kStepMs).isEmpty()) << "Bob could not join again";
    const QString in = pair().joined(bob());
    ASSERT_TRUE(in.isEmpty()) << in.toStdString();
    ASSERT_TRUE(waitUntil([&] { return bob().widgets("ZUVLoadingWidget").isEmpty(); }, kStepMs));
    PageProbe his;
    EXPECT_TRUE(attachWhen(his, bob(), "page=2", "!!window.webpage && window.webpage.page === 2"))
        << "Bob's window does not show her page where she left it";
    // His window where hers is, as parts of each one's board.
    std::optional<OnBoard> bobs;
    const bool placed = waitUntil([&] {
        bringUp(bob());
        bobs = onBoard(bob());
        return bobs && std::abs(bobs->x - hers->x) < 0.02 && std::abs(bobs->y - hers->y) < 0.02 &&
               std::abs(bobs->width - hers->width) < 0.02 && std::abs(bobs->height - hers->height) < 0.02;
    }, kStepMs / 2, 500);
    shoot("late-joiner-tool-found");
    EXPECT_TRUE(placed) << "Bob's window at " << said(bobs) << ", Alice's at " << said(hers);
    ASSERT_TRUE(closeTool([&] { return !hasPage(alice(), "/toolpages/webpage/"); })) << "it stayed open in Alice's window";
    EXPECT_TRUE(waitUntil([&] { return !hasPage(bob(), "/toolpages/webpage/"); }, kStepMs, 500))
        << "it stayed open in Bob's window";
}

}  // namespace

// A class of its own service, whose item configuration answers are kept back until a road sends
// them: the tool list then comes in the middle of the class (the hold is every client's, so the
// roads on the shared service are not held).
struct HeldClass {
    zuv::test::PrivateService own;
    Pair pair{own.info(), "held"};
    Artifacts artifacts{"road_class_tool/held"};
    QString trouble;
    QString release() const { return QString::fromStdString(own.controlPost("/itemconfig/hold", R"({"hold":false})")); }
};
HeldClass* g_held = nullptr;

class MidClass : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_held = new HeldClass;
        g_held->own.controlPost("/itemconfig/hold", R"({"hold":true})");
        g_held->trouble = g_held->pair.meet(true);
    }
    static void TearDownTestSuite()
    {
        g_held->release();
        delete g_held;
        g_held = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(g_held->pair.desk.ok()) << "no X server (run inside scripts/test-env)";
        ASSERT_TRUE(g_held->trouble.isEmpty()) << g_held->trouble.toStdString();
    }
    static Desk& desk() { return g_held->pair.desk; }
    static Client& alice() { return g_held->pair.a; }

    // Alice's tool box, opened anew (so that it is built from the list there is now).
    static bool openBox()
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            alice().closeMenus(desk());
            if (alice().widgetRect("MoreToolPanel", 500)) {
                desk().key("Escape");
                waitUntil([] { return !alice().widgetRect("MoreToolPanel", 200); }, 5000);
            }
            desk().activate(alice().meetingWindow(desk()));
            alice().clickWidget(desk(), "BottomBar/toolButtonMore");
            if (alice().widgetRect("MoreToolPanel", 5000)) return true;
        }
        return false;
    }
};

// The bundle's tool list without the buzzer, with the settings: what a school's server answers.
QJsonObject listWithoutTheBuzzer()
{
    QFile bundled(QStringLiteral(ZUV_SOURCE_DIR "/resources/Plugins/Config.json"));
    if (!bundled.open(QIODevice::ReadOnly)) return {};
    QJsonArray widgets;
    for (const QJsonValue w : QJsonDocument::fromJson(bundled.readAll()).object().value("widgets").toArray())
        if (w.toObject().value("id").toString() != "rush_to_answer_id") widgets.append(w);
    widgets.append(QJsonObject{{"id", "setting"}, {"type", 2}, {"enable", true}, {"component", "Settings"},
                               {"visibleMode", "all"}, {"title", QJsonObject{{"default", "Settings"}}},
                               {"layout", QJsonObject{{"sort", 9}}}});
    return QJsonObject{{"widgets", widgets}};
}

// The teacher's box holds the bundle's buzzer until the tool list comes in the middle of the class;
// that list leaves the buzzer out, and her box, opened again, holds the list's settings and the
// other tools, not the buzzer.
TEST_F(MidClass, AToolLeftOutOfALateToolListIsGoneFromTheBox)
{
    ASSERT_TRUE(openBox()) << "Alice's tool box did not open";
    ASSERT_TRUE(alice().widgetRect("MoreToolPanel/rush_to_answer_id", 5000)) << "no buzzer in Alice's box before the list";
    g_held->artifacts.save(alice().screenshot(desk()), "box-before", alice().name());

    // Each held asker gets the list without the buzzer.
    const QJsonArray asked = QJsonDocument::fromJson(QByteArray::fromStdString(g_held->own.controlGet("/itemconfig/requests"))).array();
    ASSERT_FALSE(asked.isEmpty()) << "no item configuration was asked for";
    const QJsonObject list = listWithoutTheBuzzer();
    ASSERT_FALSE(list.isEmpty());
    for (const QJsonValue r : asked) {
        const QJsonObject script{{"uid", r.toObject().value("uid")}, {"pluginConfig", list}};
        g_held->own.controlPost("/itemconfig", QJsonDocument(script).toJson(QJsonDocument::Compact).toStdString());
    }
    const QString sent = g_held->release();
    ASSERT_GT(QJsonDocument::fromJson(sent.toUtf8()).object().value("held").toInt(), 0) << sent.toStdString();

    // Once the list is in (its settings show), the buzzer is gone and the other tools stay.
    ASSERT_TRUE(waitUntil([] { return openBox() && alice().widgetRect("MoreToolPanel/Settings", 2000); }, kStepMs, 500))
        << "the list's settings never reached Alice's box";
    g_held->artifacts.save(alice().screenshot(desk()), "box-after", alice().name());
    EXPECT_FALSE(alice().widgetRect("MoreToolPanel/rush_to_answer_id", 500)) << "the buzzer the list left out is still offered";
    for (const char* stays : {"temporary_question_id", "random_roll_call_id"})
        EXPECT_TRUE(alice().widgetRect(QString("MoreToolPanel/") + stays, 2000)) << stays << " is gone from her box";
    desk().key("Escape");
}

// A heading of the camera and the microphone menus is no entry: a click on it leaves the menu
// open, so that its settings entry is picked from that same menu after it.
TEST_F(MidClass, AMenuHeadingTakesNoClick)
{
    struct Case {
        const char *arrow, *heading, *entry, *page;
    };
    for (const Case& c : {Case{"BottomBar/toolButtonCamera/pushButtonMenu", "@Select a Camera", "@Video Settings", "comboBoxCameraList"},
                          Case{"BottomBar/toolButtonAudio/pushButtonMenu", "@Select a Microphone", "@Audio Settings", "comboBoxMicrophoneList"}}) {
        SCOPED_TRACE(c.heading);
        alice().closeMenus(desk());
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            desk().activate(alice().meetingWindow(desk()));
            shown = alice().clickWidget(desk(), c.arrow, 5000) && alice().widgetRect(c.heading, 5000);
            if (!shown) alice().closeMenus(desk());
        }
        ASSERT_TRUE(shown) << "the menu with this heading did not open";
        ASSERT_TRUE(alice().clickWidget(desk(), c.heading, 5000));
        // Had the heading closed the menu, this click would find no entry or land on the meeting.
        ASSERT_TRUE(alice().clickWidget(desk(), c.entry, 5000)) << "the menu closed at its heading";
        EXPECT_TRUE(alice().widgetRect(c.page, kStepMs)) << "its settings did not open from the menu";
        g_held->artifacts.save(alice().screenshot(desk()), QString("settings-after-") + c.page, alice().name());
        const Desk::Window settings = alice().windowTitled(desk(), "Settings");
        ASSERT_TRUE(settings.id) << "no settings window";
        desk().close(settings.id);
        ASSERT_TRUE(waitUntil([] { return !alice().windowTitled(desk(), "Settings").id; }, kStepMs)) << "the settings stay";
    }
}
