// A class's tool on the road: two ZUVMeeting processes against the local meeting service join a
// class; the teacher opens a web page tool from the class bottom bar's tool box, the page's window
// appears in both meeting windows, and the teacher's close closes it in both. Every action is X
// input; the pages are only read through each client's DevTools port. Screenshots of each step go
// to <build>/test-artifacts/road_class_tool/.

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <iostream>

using namespace zuv::road;

namespace {

constexpr int kStartMs = 120000;
constexpr int kStepMs = 60000;
const char* const kPage = "class-tool-page.html";

QJsonObject json(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

std::string compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// The tool list both people's item configuration gives: the web pane plug-in and one page tool.
QJsonObject toolList(const QString& pageUrl)
{
    const QJsonObject pane{{"id", "browser"}, {"dll", "libWebPaneTool.dylib"}, {"component", "Browser"},
                           {"type", 1}, {"enable", true}, {"window", true}, {"showInToolBox", false}};
    const QJsonObject page{
        {"id", "class_page"}, {"type", 4}, {"enable", true}, {"component", "ClassPage"},
        {"title", QJsonObject{{"default", "Class page"}}}, {"url", pageUrl}, {"visibleMode", "all"},
        {"layout", QJsonObject{{"x", 0.25}, {"y", 0.2}, {"width", 0.5}, {"height", 0.5}, {"titlebar", true},
                               {"closable", true}, {"movable", true}, {"resizable", true}}}};
    return QJsonObject{{"widgets", QJsonArray{pane, page}}};
}

// The top right corner of the tool window's title bar on a look, left of its buttons: where a run
// of the bar's face as wide as a title bar ends at the same place on the rows of the whole bar.
// The face is the light grey (#D3D3D3) or, with the skin's picture behind it, a run of one even
// colour ending at the close button's light face (the side bar's face is narrower, a border is lower).
QPoint frameCorner(const QImage& look)
{
    const auto near = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= 8 && std::abs(qGreen(p) - qGreen(q)) <= 8 &&
               std::abs(qBlue(p) - qBlue(q)) <= 8;
    };
    const auto white = [](QRgb p) { return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230; };
    const auto black = [](QRgb p) { return qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16; };
    std::vector<int> ends(look.height(), -1);
    for (int y = 0; y < look.height(); ++y) {
        int grey = 0, even = 0;
        for (int x = 0; x < look.width(); ++x) {
            const QRgb p = look.pixel(x, y);
            grey = (p & 0xFFFFFF) == 0xD3D3D3 ? grey + 1 : 0;
            even = !white(p) && !black(p) && x > 0 && near(p, look.pixel(x - 1, y)) ? even + 1 : 0;
            if (grey >= 200) ends[y] = x;
            // The close button: a grey border, then its light face.
            if (even >= 200 && x + 3 < look.width() && qGray(look.pixel(x + 1, y)) >= 120 &&
                white(look.pixel(x + 3, y)))
                ends[y] = x;
        }
    }
    constexpr int kBarRows = 26;
    for (int y = 0; y + kBarRows < look.height(); ++y) {
        if (ends[y] < 0) continue;
        bool bar = true;
        for (int k = 1; k < kBarRows && bar; ++k) bar = std::abs(ends[y + k] - ends[y]) <= 1;
        if (bar) return QPoint(ends[y], y);
    }
    return {};
}

class ClassTool : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Desk desk;
    Artifacts artifacts{"road_class_tool"};
    Client a{"a", service};
    Client b{"b", service};

    void shoot(const QString& step)
    {
        for (Client* c : {&a, &b}) {
            if (!c->running()) continue;
            const unsigned long front = c->meetingWindow(desk) ? c->meetingWindow(desk) : c->homeWindow(desk);
            if (front) desk.activate(front);
            artifacts.save(c->screenshot(desk), step, c->name());
        }
    }

    // Whether the client's web engine shows the tool's page (a page target of its DevTools port).
    static bool showsPage(Client& c)
    {
        PageProbe probe;
        return probe.attach(c.devtoolsPort(), kPage) &&
               probe.read("document.getElementById('tool-mark') !== null", 3000).toBool();
    }
};

TEST_F(ClassTool, TheTeachersToolOpensAndClosesInBothWindows)
{
    ASSERT_TRUE(desk.ok()) << "no X server (run inside scripts/test-env)";
    // The page of the tool, served by the meeting service's own https hosts.
    const QByteArray html = "<!doctype html><html><body><h1 id='tool-mark'>Class tool</h1></body></html>";
    service.controlPost("/itemconfig/file", compact({{"name", kPage}, {"base64", QString::fromLatin1(html.toBase64())},
                                                     {"type", "text/html"}}));
    QString base = QString::fromStdString(service.restBase(0));
    while (base.endsWith('/')) base.chop(1);
    const QJsonObject tools = toolList(base + "/itemconfig/files/" + kPage);
    // Two people of their own: the tool list is kept per user on the shared service, and the
    // other roads' people keep the default one (with the chat page) while this road runs.
    for (const char* uid : {"ucarol", "udave"})
        service.controlPost("/itemconfig", compact({{"uid", uid}, {"pluginConfig", tools}}));
    // A class (room mode 2) that the teacher holds.
    const QJsonObject conf = json(service.controlPost(
        "/meeting/conferences", compact({{"host_uid", "ucarol"}, {"app_mode", 2}, {"name", "Class with a tool"}})));
    const QString number = conf.value("conference_id").toString();
    ASSERT_FALSE(number.isEmpty()) << compact(conf);

    // Tool plug-ins are on in this deployment ("config_version" above 4).
    for (Client* c : {&a, &b}) {
        c->setAppSetting("CONFIG_VERSION", "5");
        ASSERT_TRUE(c->start()) << "client " << c->name().toStdString() << " did not start";
    }
    int left = 0;
    for (Client* c : {&a, &b}) {
        ASSERT_TRUE(waitUntil([&] { return c->homeWindow(desk) != 0; }, kStartMs)) << c->log().toStdString();
        desk.moveTo(c->homeWindow(desk), left, 0);
        left += desk.geometry(c->homeWindow(desk)).width() + 8;
    }
    for (auto [c, who, pass, nick] : {std::tuple{&a, "carol", "carol-pass", "Carol"}, std::tuple{&b, "dave", "dave-pass", "Dave"}}) {
        const QString why = c->signIn(desk, who, pass, nick, kStepMs);
        ASSERT_TRUE(why.isEmpty()) << who << ": " << why.toStdString();
    }
    for (Client* c : {&a, &b}) {
        const QString why = c->joinByNumber(desk, number, kStepMs, false, false);
        ASSERT_TRUE(why.isEmpty()) << c->name().toStdString() << ": " << why.toStdString();
        const QString outcome = c->joinOutcome(kStepMs * 2);
        ASSERT_TRUE(outcome.startsWith("You are in the meeting")) << outcome.toStdString();
        ASSERT_TRUE(waitUntil([&] { return c->meetingWindow(desk) != 0; }, kStepMs));
    }
    desk.moveTo(a.meetingWindow(desk), 0, 0);
    desk.moveTo(b.meetingWindow(desk), 640, 324);
    shoot("in-class");

    // Alice opens the tool box with the class bottom bar's More button (the last of its middle
    // row) and picks the page tool, the box's only button.
    const unsigned long aliceWindow = a.meetingWindow(desk);
    const QRect f = desk.geometry(aliceWindow);
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        if (!a.clickWidget(desk, "BottomBar/toolButtonMore", kStepMs / 4)) continue;
        // The box pops up above the button; its page tool's button is found by its name.
        const QString tool = QStringLiteral("MoreToolPanel/ClassPage");
        if (!a.widgetRect(tool, 5000)) continue;
        artifacts.save(desk.grab(f), "tool-box", "a");
        if (!a.clickWidget(desk, tool, 5000)) continue;
        opened = waitUntil([&] { return showsPage(a); }, kStepMs / 4, 500);
    }
    ASSERT_TRUE(opened) << "the page tool did not open in Alice's window";
    // Both meeting windows show it: Alice's frame around the page, and Bob's window opened for him.
    EXPECT_TRUE(waitUntil([&] { return showsPage(b); }, kStepMs, 500)) << "the tool did not open in Bob's window";
    for (Client* c : {&a, &b}) {
        PageProbe probe;
        ASSERT_TRUE(probe.attach(c->devtoolsPort(), kPage));
        EXPECT_TRUE(waitUntil([&] { return probe.read("document.visibilityState").toString() == "visible"; }, kStepMs))
            << c->name().toStdString() << ": the tool's page is not shown";
    }
    shoot("opened");

    // Alice closes it with its frame's close button (the frame's grey border, the button at its
    // top right); it goes in both windows.
    desk.activate(aliceWindow);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    const QPoint corner = frameCorner(desk.grab(f));
    ASSERT_FALSE(corner.isNull()) << "no tool window frame on Alice's screen";
    artifacts.save(desk.grab(f), "before-close", "a");
    // The grey run ends where the title bar's buttons begin; the close button is the only one.
    desk.click(f.x() + corner.x() + 1 + 15, f.y() + corner.y() + 15);
    EXPECT_TRUE(waitUntil([&] { return !showsPage(a); }, kStepMs, 500)) << "the tool stayed open in Alice's window";
    EXPECT_TRUE(waitUntil([&] { return !showsPage(b); }, kStepMs, 500)) << "the tool stayed open in Bob's window";
    shoot("closed");
}

}  // namespace
