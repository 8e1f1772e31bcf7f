// A class whose student's client holds one web tool window at most: the teacher opens the web page
// and then the browser; the browser, past his limit, is held back in his window; once she closes the
// web page, the browser opens in his. Screenshots go to <build>/test-artifacts/road_tool_limit/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <initializer_list>
#include <optional>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// Whether the client's web engine has a loaded page whose address contains `urlPart`.
bool hasPage(Client& c, const QString& urlPart)
{
    PageProbe probe;
    return probe.attach(c.devtoolsPort(), urlPart) && probe.read("document.readyState", 3000).toString() == "complete";
}

// Alice picks the tool `button` of her box (the bar's More), again until `opened` holds.
bool aliceOpens(Pair& m, const QString& button, const std::function<bool()>& opened)
{
    for (int attempt = 0; attempt < 3 && !opened(); ++attempt) {
        m.desk.activate(m.a.meetingWindow(m.desk));
        if (!m.a.widgetRect("MoreToolPanel", 0)) m.a.clickWidget(m.desk, "BottomBar/toolButtonMore");
        if (!m.a.widgetRect("MoreToolPanel", 5000)) continue;
        m.a.clickWidget(m.desk, "MoreToolPanel/" + button);
        waitUntil(opened, kStepMs / 3, 500);
    }
    if (m.a.widgetRect("MoreToolPanel", 0)) m.desk.key("Escape");
    return opened();
}

// The close button on the title bar of Alice's tool window titled `title`; empty when none shows.
std::optional<QRect> closeButtonOf(Pair& m, const QString& title)
{
    const std::optional<QRect> label = m.a.widgetRect("ToolWidget/ToolTitle/@" + title, 0);
    if (!label) return {};
    for (const QJsonValue& v : m.a.widgets("ToolWidget/toolButtonClose")) {
        const QJsonObject b = v.toObject();
        const QRect r(b.value("x").toInt(), b.value("y").toInt(), b.value("width").toInt(), b.value("height").toInt());
        if (b.value("visible").toBool() && r.top() <= label->center().y() && r.bottom() >= label->center().y() &&
            r.left() > label->left())
            return r;
    }
    return {};
}

TEST(ToolLimit, AToolHeldPastTheStudentsLimitOpensWhenAWindowCloses)
{
    Pair m(zuv::test::ServiceInfo::shared(), "tl");
    Artifacts artifacts("road_tool_limit");
    m.b.setUserSetting("Config/H5MaxCount", "1");
    const QString met = m.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();

    const QString page = "/toolpages/webpage/?tool=page", browser = "/toolpages/webpage/?tool=browser";
    ASSERT_TRUE(aliceOpens(m, "WebPage", [&] { return hasPage(m.a, page); })) << "the web page did not open for Alice";
    ASSERT_TRUE(waitUntil([&] { return hasPage(m.b, page); }, kStepMs, 500)) << "the web page did not open for Bob";
    ASSERT_TRUE(aliceOpens(m, "WebBrowser", [&] { return hasPage(m.a, browser); })) << "the browser did not open for Alice";
    // Past his limit it is held back: his client says so, and opens no page of it.
    ASSERT_TRUE(waitUntil([&] { return m.b.log("webrtc").contains("past the HTML5 limit"); }, kStepMs, 500))
        << "Bob's client did not hold the browser back";
    EXPECT_FALSE(hasPage(m.b, browser)) << "the browser opened past Bob's limit";
    m.shoot(artifacts, "browser-held");

    // The browser opened over the web page: Alice drags it down by its title bar, off the page's.
    const auto titled = [&](std::initializer_list<const char*> shown) {
        for (const char* t : shown)
            if (m.a.widgetRect(QStringLiteral("ToolWidget/ToolTitle/@") + t, 0)) return QString::fromLatin1(t);
        return QString();
    };
    const QString title = titled({"WebPage", "Web page"}), browserTitle = titled({"WebBrowser", "Browser"});
    ASSERT_FALSE(title.isEmpty() || browserTitle.isEmpty())
        << "Alice's tool windows are not titled as the web page and the browser: "
        << QJsonDocument(m.a.namedWidgets()).toJson(QJsonDocument::Compact).toStdString().substr(0, 3000);
    const auto browserTop = [&] {
        const std::optional<QRect> r = m.a.widgetRect("ToolWidget/ToolTitle/@" + browserTitle, 0);
        return r ? r->top() : -1;
    };
    const std::optional<QRect> pageBar = m.a.widgetRect("ToolWidget/ToolTitle/@" + title, 0);
    ASSERT_TRUE(pageBar);
    for (int attempt = 0; attempt < 3 && browserTop() < pageBar->bottom() + 40; ++attempt) {
        const std::optional<QRect> bar = m.a.widgetRect("ToolWidget/ToolTitle/@" + browserTitle, 0);
        if (!bar) break;
        const QPoint from = bar->center();
        m.desk.activate(m.a.meetingWindow(m.desk));
        m.desk.drag({from, from + QPoint(0, 20), from + QPoint(0, 80), from + QPoint(0, 120)}, 30);
        waitUntil([&] { return browserTop() >= pageBar->bottom() + 40; }, 5000);
    }
    ASSERT_GE(browserTop(), pageBar->bottom() + 40) << "Alice's browser did not move off her web page's title bar";
    m.shoot(artifacts, "browser-moved");

    // Alice closes the web page: it goes from Bob's window, and the browser held back opens there.
    for (int attempt = 0; attempt < 3 && hasPage(m.a, page); ++attempt) {
        m.desk.activate(m.a.meetingWindow(m.desk));
        if (const std::optional<QRect> close = closeButtonOf(m, title)) {
            m.desk.click(close->center().x(), close->center().y());
            waitUntil([&] { return !hasPage(m.a, page); }, kStepMs / 3, 500);
        }
    }
    ASSERT_FALSE(hasPage(m.a, page)) << "Alice's web page stayed open";
    ASSERT_TRUE(hasPage(m.a, browser)) << "Alice's close took her browser";
    EXPECT_TRUE(waitUntil([&] { return !hasPage(m.b, page); }, kStepMs, 500)) << "the web page stayed in Bob's window";
    EXPECT_TRUE(waitUntil([&] { return hasPage(m.b, browser); }, kStepMs, 500))
        << "the browser held back did not open in Bob's window once the web page closed";
    m.shoot(artifacts, "browser-opened");
}

}  // namespace

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
