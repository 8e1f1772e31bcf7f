// The tool panel over the real plug-ins of the build tree's ClassPlugIns: the tool box grid and its
// filter, opening by type, the window frame's geometry, windows by id, the task bar, the plug-in
// wiring, the host services and what other participants open and close.

#include <PrivateXServer.h>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QUrlQuery>
#include <algorithm>

#include "AdmissionService.h"
#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "BridgeRoad.h"
#include "LayoutJson.h"
#include "QUIService.h"
#include "util/Singleton.h"
#include "MeetingDialog.h"
#include "native/MeetingShareManagerMac.h"
#include "MiniBottomBar.h"
#include "UserSelectThread.h"
#include "WebBridge.h"
#include "buttons/ZUVMenuButton.h"
#include "labels/ZUVAduioLabel.h"
#include "MoreToolPanel.h"
#include "SideTaskbar.h"
#include "SyncDataMgr.h"
#include "ToolPluginMgr.h"
#include "ZUVWebWidget.h"
#include "WebProfile.h"

namespace {

QJsonObject entry(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Two plug-ins that host pages and a few configured tools; more are added per test.
QJsonArray baseTools()
{
    return QJsonArray{
        entry(R"({"id":"browser","dll":"libWebPaneTool.dylib","component":"Browser","type":1,"enable":true,
                  "window":true,"layout":{"x":0.1,"y":0.1,"width":0.5,"height":0.5,"movable":true,
                  "closable":true,"resizable":true,"minimizable":true,"maximizable":true}})"),
        entry(R"({"id":"h5","dll":"HtmlPaneTool.dll","component":"Html","type":0,"enable":true,"window":true,
                  "showInToolBox":false,"layout":{"width":0.3,"height":0.3}})"),
        entry(R"({"id":"web_page","type":4,"enable":true,"component":"WebPage","title":{"default":"Web page"},
                  "url":"http://127.0.0.1:9/page.html","showInToolBox":false,
                  "layout":{"x":0.2,"y":0.2,"width":0.4,"height":0.4,"closable":true,"movable":true}})"),
        entry(R"({"id":"DiceBeta","type":2,"enable":true,"component":"Dice","showInToolBox":false,
                  "layout":{"width":0.2,"height":0.2}})"),
    };
}

struct Meeting {
    bool host = true;
    int mode = 2;
    bool plugins = false;
    bool toolBox = true;
    bool breakout = false;
    int h5Max = 10;
    QString linkBadge;
    QStringList asked, tips, removedTips, logs, unflagged;
    QString configPath;
};

class ToolPanel : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Meeting m;
    QWidget main;
    QWidget* area = new QWidget(&main);
    SideTaskbar* taskbar = new SideTaskbar(&main);
    std::unique_ptr<MoreToolPanel> panel;

    void SetUp() override
    {
        main.resize(1200, 700);
        area->setGeometry(0, 0, 1200, 700);
        ToolWidget::updateOperateArea(100, 50, 1000, 500);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
    void TearDown() override
    {
        if (panel) panel->clearToolWidgets();
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ToolHostRoad road()
    {
        ToolHostRoad r;
        r.isHost = [this] { return m.host; };
        r.roomMode = [this] { return m.mode; };
        r.meetingPlugins = [this] { return m.plugins; };
        r.toolBoxEnabled = [this] { return m.toolBox; };
        r.inBreakoutRoom = [this] { return m.breakout; };
        r.inLiving = [] { return false; };
        r.linkRequestBadge = [this] { return m.linkBadge; };
        r.log = [this](int, const QString& t) { m.logs << t; };
        r.mainWindow = [this] { return &main; };
        r.contentWidget = [this] { return area; };
        r.sideTaskbar = [this] { return taskbar; };
        r.videoLayout = [] { return QStringLiteral("custom"); };
        r.itemConfigPath = [this] { return m.configPath; };
        r.language = [] { return QStringLiteral("en-US"); };
        r.environment = [] { return QStringLiteral("product"); };
        r.h5MaxCount = [this] { return m.h5Max; };
        r.isNewFeature = [](const QString&) { return true; };
        r.unflagNewFeature = [this](const QString& id) { m.unflagged << id; };
        r.replaceUrl = [](const QString& url) { return url; };
        r.meetingToolsServer = [] { return QStringLiteral("https://tools.test"); };
        r.marketServer = [] { return QStringLiteral("https://market.test"); };
        r.cloudDriveServer = [] { return QStringLiteral("https://drive.test"); };
        r.moxAppId = [] { return QStringLiteral("app1"); };
        r.ask = [this](QWidget*, const QString&, const QString& text, bool) {
            m.asked << text;
            return false;
        };
        r.toast = [](const QString&) {};
        r.showOpenTip = [this](const QString& id, const QString&, const QString& text, const QJsonObject&) {
            m.tips << id + "|" + text;
        };
        r.removeOpenTip = [this](const QString& id) { m.removedTips << id; };
        r.closeOpenTip = [] {};
        r.analytics = [](const QString&, const QString&, const QString&) {};
        r.bridge = [](const QString&, const QJsonObject&, const QString&, QPointer<QWidget>) { return false; };
        r.closeWebWindows = [] {};
        r.meetingId = [] { return QStringLiteral("m-1"); };
        r.token = [] { return QStringLiteral("tok"); };
        r.tokenExpire = [] { return quint64(4102444800000ULL); };
        r.serverTime = [] { return qint64(1700000000123); };
        r.serverTick = [] { return qint64(1700000000000); };
        r.selfUserId = [] { return QStringLiteral("u-self"); };
        r.participant = [](const QString& id, QJsonObject& out) {
            if (id.isEmpty() || id == "u-gone") return false;
            out = {{"userId", id}, {"name", "N-" + id}};
            return true;
        };
        r.participants = [](const QJsonObject&, QJsonArray& out) {
            out = QJsonArray{QJsonObject{{"userId", "a"}}, QJsonObject{{"userId", "b"}}};
            return true;
        };
        return r;
    }

    void start(const QJsonArray& tools, const QJsonArray& categories = {})
    {
        QFile f(dir.filePath("itemConfig.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"widgetsCategory", categories}, {"widgets", tools}}).toJson());
        f.close();
        m.configPath = f.fileName();
        panel = std::make_unique<MoreToolPanel>(&main, road());
        ASSERT_TRUE(toolPluginMgr()->find("browser")) << "the web pane plug-in is not in ClassPlugIns";
        panel->initWidgets();
    }

    QStringList buttons() const
    {
        QStringList out;
        for (auto* b : panel->findChildren<QToolButton*>()) out << b->objectName();
        out.sort();
        return out;
    }

    // The tool box with two HTML5 windows open under a limit of two.
    void startAtHtmlLimit()
    {
        start(baseTools());
        m.h5Max = 2;
        panel->openToolWidget("DiceBeta", nullptr, false);
        panel->openToolWidget("DiceBeta", nullptr, false);
        ASSERT_EQ(panel->getHtmlPaneToolCount(), 2);
    }

    ToolFrame* only() const
    {
        const auto windows = panel->toolWidgets();
        return windows.size() == 1 ? windows.first().data() : nullptr;
    }

    // Opens the configured web tool from the box and waits for its window.
    ToolFrame* openWebPage()
    {
        panel->openToolWidget("web_page", nullptr, false);
        EXPECT_EQ(panel->toolWidgets().size(), 1);
        return only();
    }
};

TEST_F(ToolPanel, TheBoxOffersWhatTheSceneRoleAndRoomAllow)
{
    QJsonArray tools = baseTools();
    for (const char* t : {
             R"({"id":"t_host","type":2,"enable":true,"component":"OnlyHost","visibleMode":"HOST"})",
             R"({"id":"t_student","type":2,"enable":true,"component":"OnlyStudent","visibleMode":"non_host"})",
             R"({"id":"t_none","type":2,"enable":true,"component":"Nobody","visibleMode":"None"})",
             R"({"id":"t_meeting","type":2,"enable":true,"component":"MeetingOnly","modes":[{"name":"meeting"}]})",
             R"({"id":"t_group","type":2,"enable":true,"component":"GroupOnly","activeScenes":["group"]})",
             R"({"id":"t_other","type":2,"enable":true,"component":"Other","category":"Others-1"})"})
        tools.append(entry(t));
    start(tools);
    struct Case {
        bool host, toolBox, breakout;
        int mode;
        QStringList expected;
    } cases[] = {
        {true, true, false, 2, {"Other", "OnlyHost", "browser"}},
        {false, true, false, 2, {"Other", "OnlyStudent", "browser"}},
        {true, true, false, 1, {"MeetingOnly", "Other", "OnlyHost", "browser"}},
        {true, true, true, 2, {"GroupOnly", "Other", "OnlyHost", "browser"}},
        {true, false, false, 2, {"Other"}},
    };
    for (const Case& c : cases) {
        m.host = c.host, m.toolBox = c.toolBox, m.breakout = c.breakout, m.mode = c.mode;
        panel->initWidgets();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(buttons(), expected) << "host " << c.host << " box " << c.toolBox << " mode " << c.mode;
    }
    // Every rebuild hands the panel to the plug-ins and connects each once.
    QSignalSpy shown(panel.get(), &QObject::destroyed);
    const auto browser = toolPluginMgr()->find("browser");
    EXPECT_EQ(browser->m_pEventHandler, static_cast<IToolEventHandler*>(panel.get()));
    EXPECT_TRUE(browser->m_bConnected);
    browser->start(nullptr);
    EXPECT_EQ(panel->toolWidgets().size(), 1) << "a second connection would frame the widget twice";
}

TEST_F(ToolPanel, ElevenButtonsFillTwoRowsAndTheFirstCellOfTheThird)
{
    QJsonArray tools = baseTools();
    for (int i = 0; i < 10; ++i)
        tools.append(QJsonObject{{"id", QString("t%1").arg(i)}, {"type", 2}, {"enable", true},
                                 {"component", QString("T%1").arg(i)}, {"layout", QJsonObject{{"sort", i}}}});
    start(tools);
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    ASSERT_TRUE(grid);
    int row = -1, column = -1, span = 0;
    auto at = [&](const QString& name) {
        for (int i = 0; i < grid->count(); ++i)
            if (grid->itemAt(i)->widget() && grid->itemAt(i)->widget()->objectName() == name) {
                grid->getItemPosition(i, &row, &column, &span, &span);
                return QPoint(column, row);
            }
        return QPoint(-1, -1);
    };
    EXPECT_EQ(at("browser"), QPoint(0, 0));
    EXPECT_EQ(at("T3"), QPoint(4, 0));
    EXPECT_EQ(at("T4"), QPoint(0, 1));
    EXPECT_EQ(at("T8"), QPoint(4, 1));
    EXPECT_EQ(at("T9"), QPoint(0, 2));

    // Shown as the bar shows it, the box stays open until a button is clicked.
    panel->setOtherToolsVisible(true);
    panel->move(200, 200);
    panel->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && panel->width() > 300; }, 30000));
    EXPECT_GT(panel->width(), 300);
    panel->findChild<QToolButton*>("T0")->click();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ToolPanel, CategoriesShareOneHeaderWithoutHyphens)
{
    QJsonArray tools = baseTools();
    tools.append(entry(R"({"id":"a","type":2,"enable":true,"component":"A","category":"c1"})"));
    tools.append(entry(R"({"id":"b","type":2,"enable":true,"component":"B","category":"c1"})"));
    tools.append(entry(R"({"id":"c","type":2,"enable":true,"component":"C","category":"unlisted"})"));
    start(tools, QJsonArray{entry(R"({"id":"c1","title":{"default":"-In-ter-act-"}})")});
    const auto headers = panel->findChildren<QLabel*>(QStringLiteral("labelc1"));
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0]->text(), "Interact");
    EXPECT_TRUE(panel->findChildren<QLabel*>(QStringLiteral("labelunlisted")).isEmpty());
    auto* grid = panel->findChild<QGridLayout*>(QStringLiteral("layoutc1"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->count(), 2);
    EXPECT_TRUE(panel->findChild<QGridLayout*>(QStringLiteral("layoutunlisted")));
    EXPECT_EQ(panel->property("newui").toString(), "1");
}

// The UI command hub, for the signal a cleared new-feature mark sends.
class UiHub : public QUIService {
public:
    void notifyPCAudioConnected() override {}
};

// Red dots on the box: the live-link button's waiting link requests and a new tool's mark.
TEST_F(ToolPanel, RedDotsShowLinkRequestsAndNewToolsUntilClicked)
{
    AdmissionService admission{AdmissionSource{}};
    UiHub ui;
    ApplyJoinService* admissionBefore = ApplyJoinService::getInstance();
    QUIService* uiBefore = QUIService::getInstance();
    ApplyJoinService::setInstance(&admission);
    QUIService::setInstance(&ui);
    QJsonArray tools = baseTools();
    tools.append(entry(R"({"id":"live_link_id","type":2,"enable":true,"component":"live_link"})"));
    tools.append(entry(R"({"id":"fresh_id","type":2,"enable":true,"component":"Fresh","isNew":true})"));
    start(tools);
    ApplyJoinService::setInstance(admissionBefore);
    auto dot = [](QToolButton* b) {
        auto* d = b->findChild<QLabel*>(QStringLiteral("redDot"));
        return d && !d->isHidden();
    };

    auto* live = panel->findChild<QToolButton*>(QStringLiteral("live_link"));
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->isEnabled()) << "no live stream";
    EXPECT_FALSE(dot(live));
    emit admission.sig_updateBadge(QStringLiteral("2"));
    EXPECT_TRUE(dot(live));
    emit admission.sig_updateBadge(QString());
    EXPECT_FALSE(dot(live));

    auto* fresh = panel->findChild<QToolButton*>(QStringLiteral("Fresh"));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(dot(fresh));
    EXPECT_TRUE(Singleton<AppData>::instance()->newFeatureTools.contains("fresh_id"));
    QSignalSpy marks(&ui, &QUIService::SgnRedMarkUpdated);
    fresh->click();
    EXPECT_FALSE(dot(fresh));
    EXPECT_FALSE(Singleton<AppData>::instance()->newFeatureTools.contains("fresh_id"));
    fresh->click();
    EXPECT_EQ(marks.size(), 1);
    QUIService::setInstance(uiBefore);
}

// The box's buttons are made again on a role, mode or breakout change, after the waiting link
// requests were counted: the new live-link button reads their badge as it is made.
TEST_F(ToolPanel, ALiveLinkButtonMadeAgainShowsTheRequestsAlreadyWaiting)
{
    QJsonArray tools = baseTools();
    tools.append(entry(R"({"id":"live_link_id","type":2,"enable":true,"component":"live_link"})"));
    auto dot = [this] {
        auto* live = panel->findChild<QToolButton*>(QStringLiteral("live_link"));
        auto* d = live ? live->findChild<QLabel*>(QStringLiteral("redDot")) : nullptr;
        return d && !d->isHidden();
    };
    m.linkBadge = QStringLiteral("2");
    start(tools);
    EXPECT_TRUE(dot());
    m.linkBadge.clear();
    panel->initWidgets();
    EXPECT_FALSE(dot());
    m.linkBadge = QStringLiteral("1");
    panel->initWidgets();
    EXPECT_TRUE(dot());
}

// A tool's icon is the file its address names in the icons folder, recorded for received tools
// even before the file is there; an address without a file name gives none.
TEST_F(ToolPanel, IconsAreTheFileNamesOfTheirAddresses)
{
    QJsonArray tools = baseTools();
    tools.append(entry(R"({"id":"pic_id","type":2,"enable":true,"component":"Pic",
                          "icon":{"default":"https://cdn.test/icons/pic.png?v=2"}})"));
    tools.append(entry(R"({"id":"dir_id","type":2,"enable":true,"component":"Dir",
                          "icon":{"normal":{"default":"https://cdn.test/icons/"}}})"));
    start(tools);
    const QMap<QString, QString> icons = panel->iconPaths();
    EXPECT_EQ(icons.value("pic_id"), MoreToolPanel::iconFolder() + "/pic.png");
    EXPECT_FALSE(icons.contains("dir_id"));
    EXPECT_TRUE(panel->findChild<QToolButton*>("Dir")->styleSheet().isEmpty());
}

TEST_F(ToolPanel, AConfiguredWebToolOpensThroughItsHostingPlugin)
{
    start(baseTools());
    QSignalSpy created(panel->events(), &ToolPanelEvents::created);
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pluginId(), "browser");
    EXPECT_EQ(frame->parentWidget(), area) << "a class embeds its tool windows";
    EXPECT_EQ(frame->centerWidget()->property("wnd_url").toString(), "http://127.0.0.1:9/page.html");
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(300, 150)) << "0.2 of the operate area (100, 50, 1000, 500)";
    EXPECT_EQ(created.size(), 1) << "the window is announced once it started";

    // An empty address gets the tools server's page with a fresh id each time.
    QStringList uuids;
    for (int i = 0; i < 2; ++i) {
        panel->openToolWidget("DiceBeta", nullptr, false);
        ASSERT_EQ(panel->toolWidgets().size(), 2 + i);
    }
    for (const auto& f : panel->toolWidgets()) {
        if (f->pluginId() != "h5") continue;
        const QUrl url(f->centerWidget()->property("wnd_url").toString());
        EXPECT_EQ(url.host(), "tools.test");
        EXPECT_EQ(url.fragment(), "/dice");
        uuids << QUrlQuery(url).queryItemValue("uuid");
    }
    ASSERT_EQ(uuids.size(), 2);
    EXPECT_NE(uuids[0], uuids[1]);
    EXPECT_FALSE(uuids[0].contains('{'));
}

// Sharing a tool window as the first share builds the sharer's toolbar panel, which the share's
// start then shows; what it shares is the tool window's own native window.
TEST_F(ToolPanel, SharingAToolWindowBuildsTheSharersToolbar)
{
    start(baseTools());
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    ASSERT_FALSE(MacShareManager::shareInstance()->window());
    Singleton<AppData>::instance()->shareSource.shareComputerSound = true;  // chosen for an earlier share
    Singleton<AppData>::instance()->shareSource.rect = QRect(0, 0, 1920, 1080);  // a screen shared before
    emit frame->toolPlugin()->sigShareBtnEvent(frame->centerWidget(), true);
    EXPECT_TRUE(MacShareManager::shareInstance()->window());
    // What is shared is the tool window itself, not the class window it sits in.
    const ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    EXPECT_EQ(source.type, 1);
    EXPECT_EQ(source.id, quint64(quint32(frame->winId())));
    EXPECT_NE(source.id, quint64(quint32(frame->window()->winId())));
    EXPECT_FALSE(source.shareComputerSound);
    EXPECT_EQ(source.rect, QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()));
}

// A share the switch cannot start (here: the window is not on the screen yet; for a student, his
// role) turns the switch back off, in the browser opened from the box and in a copy of another's
// browser, which is framed by its plug-in's kind.
TEST_F(ToolPanel, ARefusedBrowserShareTurnsItsSwitchOff)
{
    start(baseTools());
    ToolFrame* copy = panel->createFrame("w-copy", "browser", nullptr, nullptr, {});
    ASSERT_TRUE(copy);
    auto* share = copy->centerWidget()->findChild<QToolButton*>("toolButtonShare");
    ASSERT_TRUE(share);
    ASSERT_EQ(copy->shareWindowId(), 0u);
    share->click();
    EXPECT_FALSE(share->isChecked()) << "the refused switch stayed on";
    EXPECT_FALSE(copy->getBrowserCheckBtnStatus());
}

// A tool window's title bar is light grey under its black title, the frame with it when it is
// movable; a colour given to the frame is its own.
TEST_F(ToolPanel, AToolWindowsFramePaintsItsColour)
{
    start(baseTools());
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    auto* title = frame->findChild<QWidget*>("ToolTitle");
    ASSERT_TRUE(title);
    frame->setTitleBarVisible(true);
    const auto titleShows = [&] {
        frame->show();
        QCoreApplication::processEvents();
        return frame->grab().toImage().pixelColor(title->geometry().topLeft() + QPoint(title->width() / 3, 4));
    };
    frame->setMovable(true);
    EXPECT_EQ(titleShows().name(), "#d3d3d3");
    frame->setMovable(false);  // a participant's copy: the frame see-through, its title bar not
    EXPECT_EQ(titleShows().name(), "#d3d3d3");
    frame->setBackgroundColor(QColor(0x20, 0x80, 0x40));
    EXPECT_EQ(titleShows().name(), "#208040");
}

TEST_F(ToolPanel, TheResourceCentreOpensInADialogOfItsOwn)
{
    QJsonArray tools = baseTools();
    tools.append(entry(R"({"id":"ResCenter","type":3,"enable":true,"component":"Res","layout":{"reloadable":true}})"));
    start(tools);
    int recorded = 0;
    ToolHostRoad r = road();
    r.analytics = [&](const QString& event, const QString&, const QString&) {
        recorded += event == "com_meeting_add_component";
    };
    panel = std::make_unique<MoreToolPanel>(&main, r);
    panel->openToolWidget("ResCenter", nullptr, false);
    auto* dialog = panel->resCenterDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(recorded, 1);
    panel->openToolWidget("ResCenter", nullptr, false);
    EXPECT_EQ(panel->resCenterDialog(), dialog) << "one dialog, made on first use";
    EXPECT_EQ(recorded, 1) << "a visible dialog is not recorded again";
    EXPECT_TRUE(panel->toolWidgets().isEmpty());
    delete dialog;
}

TEST_F(ToolPanel, TheHtml5LimitStopsEveryOpening)
{
    ASSERT_NO_FATAL_FAILURE(startAtHtmlLimit());
    panel->openToolWidget("web_page", nullptr, false);
    EXPECT_EQ(panel->toolWidgets().size(), 2);
    ASSERT_EQ(m.asked.size(), 1);
    EXPECT_EQ(m.asked[0], "The H5 widget has been opened too more");

    // A received window past the limit is only offered.
    m.host = false;
    const QJsonObject add{{"id", "recv-1"}, {"type", "add"}, {"component", "browser"},
                          {"data", QJsonObject{{"title", "Quiz"}, {"url", "http://127.0.0.1:9/q"}}}};
    panel->onRecvToolAdded(add, layoutDataToJson({}));
    EXPECT_EQ(panel->toolWidgets().size(), 2);
    ASSERT_EQ(m.tips.size(), 1);
    EXPECT_TRUE(m.tips[0].startsWith("recv-1|host request to open")) << m.tips[0].toStdString();

    // One the host closes again while only offered takes its tip with it.
    const QJsonObject add2{{"id", "recv-2"}, {"type", "add"}, {"component", "browser"},
                           {"data", QJsonObject{{"title", "Poll"}, {"url", "http://127.0.0.1:9/p"}}}};
    panel->onRecvToolAdded(add2, layoutDataToJson({}));
    ASSERT_EQ(m.tips.size(), 2);
    panel->onRecvToolRemoved(QJsonObject{{"id", "recv-2"}, {"type", "remove"}, {"component", "browser"}});
    EXPECT_EQ(m.removedTips, QStringList{"recv-2"}) << "the tip of a closed tool still offered it";

    // Its tip's Open: while the limit holds the user hears why nothing opens; below it, the window opens.
    panel->openOfferedTool(add);
    EXPECT_EQ(panel->toolWidgets().size(), 2);
    ASSERT_EQ(m.asked.size(), 2) << "Open of an offered tool did nothing and said nothing";
    EXPECT_EQ(m.asked[1], "The H5 widget has been opened too more");
    m.h5Max = 3;
    panel->openOfferedTool(add);
    ASSERT_EQ(panel->toolWidgets().size(), 3) << "Open found no window to show";
    auto* opened = dynamic_cast<ToolFrame*>(panel->find("recv-1", "browser"));
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->isMinimized());
    EXPECT_EQ(m.asked.size(), 2);

    // One of the stored list a late joiner gets is offered too: past the limit it has no window
    // in the task bar to be found by.
    m.h5Max = 2;
    QJsonObject stored = add2;
    stored["id"] = "recv-3";
    stored["fromSnap"] = true;
    panel->onRecvToolAdded(stored, layoutDataToJson({}));
    EXPECT_FALSE(panel->find("recv-3", "browser"));
    ASSERT_EQ(m.tips.size(), 3) << "a stored tool past the limit was neither opened nor offered";
    EXPECT_TRUE(m.tips[2].startsWith("recv-3|")) << m.tips[2].toStdString();
}

// A received tool held back at the HTML5 limit outlives its tip: the first window closed makes
// room for it, minimised in the task bar, showing what was changed and where it was moved meanwhile.
TEST_F(ToolPanel, AToolHeldBackAtTheLimitOpensWhenAWindowCloses)
{
    ASSERT_NO_FATAL_FAILURE(startAtHtmlLimit());
    m.host = false;
    const QJsonObject add{{"id", "held"}, {"type", "add"}, {"component", "browser"},
                          {"data", QJsonObject{{"title", "Quiz"}, {"url", "http://127.0.0.1:9/q"},
                                               {"items", QJsonArray{1}}}}};
    panel->onRecvToolAdded(add, layoutDataToJson({}));
    ASSERT_FALSE(panel->find("held", "browser"));
    panel->onRecvToolDataChanged(QJsonObject{{"id", "held"}, {"type", "change"}, {"component", "browser"},
                                             {"changeMode", "append"}, {"data", QJsonObject{{"items", QJsonArray{2}}}}});
    panel->onRecvToolDataChanged(QJsonObject{{"id", "held"}, {"type", "change"}, {"component", "browser"},
                                             {"changeMode", "append"}, {"data", QJsonObject{{"items", QJsonArray{3}}}}});
    IToolPlugin::Config::Layout moved;
    moved.left = 0.5f;
    moved.width = 0.25f;
    moved.height = 0.25f;
    panel->onRecvToolLayoutChanged(nullptr, QJsonObject{{"id", "held"}, {"type", "layoutChange"}, {"component", "browser"}},
                                   layoutDataToJson(moved));

    const QString dice = panel->toolWidgets().firstKey();
    panel->removeToolWidget(dice, false, true, {});
    auto* frame = dynamic_cast<ToolFrame*>(panel->find("held", "browser"));
    ASSERT_TRUE(frame) << "the held-back tool had no way back once its tip faded";
    EXPECT_TRUE(frame->isMinimized()) << "it comes back as a tip's tool does, in the task bar";
    EXPECT_EQ(panel->toolWidgets().size(), 2);
    EXPECT_FLOAT_EQ(frame->layoutData().left, 0.5f) << "its move meanwhile was dropped";
    QWidget* page = frame->centerWidget();
    EXPECT_EQ(page->property("wnd_url").toString(), "http://127.0.0.1:9/q") << "an appended change lost the address";
    const QJsonArray shown = page->property("change_on_ready").toJsonArray();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().toObject().value("data").toObject().value("items").toArray(), (QJsonArray{1, 2, 3}))
        << "the changes made while it was held back were lost";
    EXPECT_EQ(m.asked.size(), 0) << "no limit warning for a window that fits";

    // Held-back tools go with the windows cleared: room made later opens none of them.
    panel->openToolWidget("DiceBeta", nullptr, false);
    ASSERT_EQ(panel->getHtmlPaneToolCount(), 2);
    panel->onRecvToolAdded(QJsonObject{{"id", "gone"}, {"type", "add"}, {"component", "browser"},
                                       {"data", QJsonObject{{"url", "http://127.0.0.1:9/g"}}}},
                           layoutDataToJson({}));
    ASSERT_FALSE(panel->find("gone", "browser"));
    panel->clearToolWidgets();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel->openToolWidget("DiceBeta", nullptr, false);
    panel->removeToolWidget(panel->toolWidgets().firstKey(), false, true, {});
    EXPECT_FALSE(panel->find("gone", "browser")) << "a tool of the cleared windows came back";
}

// The meeting's end closes its windows of their own; the room that makes opens none of the tools
// held back at the limit, and their tips go: the meeting they were offered in is over.
TEST_F(ToolPanel, TheMeetingsEndOpensNoToolHeldBackAtTheLimit)
{
    m.mode = 1;
    ASSERT_NO_FATAL_FAILURE(startAtHtmlLimit());
    m.host = false;
    const QJsonObject add{{"id", "held"}, {"type", "add"}, {"component", "browser"},
                          {"data", QJsonObject{{"title", "Quiz"}, {"url", "http://127.0.0.1:9/q"}}}};
    panel->onRecvToolAdded(add, layoutDataToJson({}));
    ASSERT_FALSE(panel->find("held", "browser"));
    ASSERT_EQ(m.tips.size(), 1);

    panel->onMeetingEnded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel->find("held", "browser")) << "a tool of the ended meeting opened at its end";
    EXPECT_TRUE(panel->toolWidgets().isEmpty());
    EXPECT_EQ(m.removedTips, QStringList{"held"}) << "the ended meeting's tip still offered its tool";
}

// A page opening a page whose window the user minimised brings that window back.
TEST_F(ToolPanel, APageReopeningAMinimisedPageWindowRestoresIt)
{
    start(baseTools());
    const BridgeRoad before = bridgeRoad();
    BridgeRoad bridge;
    bridge.roomMode = [this] { return m.mode; };
    setBridgeRoad(bridge);
    const QJsonObject page{{"id", "p1"}, {"data", QJsonObject{{"url", "http://127.0.0.1:9/p.html"}}}};
    handleOpenWebPage(page, QString(), nullptr, false);
    ToolFrame* frame = only();
    ASSERT_TRUE(frame);
    frame->triggerClicked("btnMinimize");
    ASSERT_TRUE(frame->isMinimized());
    handleOpenWebPage(page, QString(), nullptr, false);
    EXPECT_EQ(only(), frame) << "the same window";
    EXPECT_FALSE(frame->isMinimized());
    setBridgeRoad(before);
}

TEST_F(ToolPanel, TheFramePlacesByFractionsOfTheOperateArea)
{
    start(baseTools());
    const auto plugin = toolPluginMgr()->find("browser");
    IToolPlugin::Config cfg = plugin->m_config;
    IToolPlugin::Config::Layout layout = cfg.layout;
    ToolFrame frame(plugin.data(), cfg, area, &layout, "f1", false);
    frame.move(0.1f, 0.2f);
    EXPECT_EQ(frame.pos(), QPoint(200, 150));
    frame.resize(0.5f, 0.5f);
    EXPECT_EQ(frame.size(), QSize(500, 250));
    QSize small(200, 100);
    frame.resize(small);
    frame.move(QPoint(1080, 50));
    EXPECT_EQ(frame.pos().x(), 900);
    EXPECT_FLOAT_EQ(frame.relX(), 0.8f);
    frame.resize(QSize(50, 50));
    EXPECT_EQ(frame.size(), QSize(100, 100));
    // Nor smaller than its content needs, however it is asked: its controls stay in reach. The
    // fractions stay as asked.
    {
        ToolFrame wide(plugin.data(), cfg, area, &layout, "f3", false);
        auto* content = new QWidget;
        content->setMinimumSize(400, 150);
        wide.setCenterWidget(content);
        wide.resize(QSize(1, 1));
        EXPECT_GE(wide.width(), 400);
        EXPECT_GE(wide.height(), 150);
        wide.resize(0.1f, 0.1f);
        EXPECT_GE(wide.width(), 400);
        EXPECT_FLOAT_EQ(wide.relWidth(), 0.1f);
    }

    // The pointer's edge and cursor.
    frame.QWidget::setGeometry(QRect(300, 150, 200, 150));
    const QRect g = frame.geometry();
    frame.updatePos(QPoint(g.left() + 2, g.top() + 2));
    EXPECT_EQ(frame.resizeEdge(), 4);
    EXPECT_EQ(frame.cursor().shape(), Qt::SizeFDiagCursor);
    frame.updatePos(QPoint(g.left() + 10, g.top() + 10));
    EXPECT_EQ(frame.resizeEdge(), 8);
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);

    // Without a parent the reference is 1240 x 640.
    ToolFrame free(plugin.data(), nullptr, &layout, "f2", false);
    free.resize(0.5f, 0.5f);
    EXPECT_EQ(free.size(), QSize(620, 320));

    // While the area is unknown the fractions stay.
    ToolWidget::updateOperateArea(0, 0, 0, 0);
    frame.move(0.25f, 0.5f);
    frame.move(QPoint(10, 10));
    frame.resize(QSize(300, 300));
    EXPECT_FLOAT_EQ(frame.relX(), 0.25f);
    EXPECT_FLOAT_EQ(frame.relY(), 0.5f);
    EXPECT_TRUE(std::isfinite(frame.relWidth()));
}

TEST_F(ToolPanel, AFrameStateFollowsItsButtonsAndLayouts)
{
    start(baseTools());
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    QSignalSpy removed(frame, &ToolFrame::removed);
    QSignalSpy announced(panel->events(), &ToolPanelEvents::removed);
    QSignalSpy layouts(frame, &ToolFrame::layoutChanged);

    // Maximised by a received layout, the normal fractions stay for the restore.
    IToolPlugin::Config::Layout l = frame->layoutData();
    const float normalWidth = l.width;
    l.maximized = true;
    l.width = l.height = 1;
    frame->setLayoutEx(l);
    EXPECT_EQ(frame->geometry(), QRect(100, 50, 1000, 500));
    EXPECT_FLOAT_EQ(frame->relWidth(), normalWidth);
    EXPECT_EQ(layouts.size(), 0) << "an applied layout is no change of ours";
    frame->triggerClicked("btnRestore");
    // The normal 400 px, or the browser's least width (its address line keeps room) when more.
    EXPECT_EQ(frame->width(), std::max(400, frame->QWidget::layout()->minimumSize().width()));
    EXPECT_FLOAT_EQ(frame->relWidth(), normalWidth);
    frame->triggerClicked("BTNMAXIMIZE");
    EXPECT_FALSE(frame->isMaximized()) << "button names are exact";

    // The close button closes once and announces once.
    frame->button("toolButtonClose")->click();
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(announced.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->toolWidgets().isEmpty());
}

TEST_F(ToolPanel, ASeparateWindowWhoseCloseIsNotAllowedMinimises)
{
    start(baseTools());
    const auto plugin = toolPluginMgr()->find("browser");
    IToolPlugin::Config cfg = plugin->m_config;
    auto* frame = new MeetingToolWidget(plugin.data(), cfg, nullptr, &cfg.layout, "sep");
    QSignalSpy minimized(frame, &ToolFrame::minimized);
    frame->show();
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(minimized.size(), 1);
    EXPECT_TRUE(frame->isMinimized());
    frame->m_closeAllowed = true;
    frame->m_closeByH5 = true;
    QSignalSpy preclosed(frame, &ToolFrame::preclosed);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(preclosed.size(), 1);
    delete frame;
}

TEST_F(ToolPanel, WindowsByIdAnnounceOnlyAsHost)
{
    start(baseTools());
    QSignalSpy removed(panel->events(), &ToolPanelEvents::removed);
    QSignalSpy camera(panel->events(), &ToolPanelEvents::videoLayoutChanged);
    ToolFrame* frame = panel->createFrame("w-1", "browser", nullptr, nullptr, {});
    ASSERT_TRUE(frame);
    EXPECT_EQ(panel->toolWidgets().value("w-1"), frame);
    EXPECT_FALSE(frame->button("toolButtonMini")->isHidden()) << "no layout: the buttons follow the host role";

    m.host = false;
    panel->removeToolWidget("w-1", true, true, "browser");
    EXPECT_EQ(removed.size(), 0) << "a participant never announces a removal here";
    EXPECT_TRUE(panel->toolWidgets().isEmpty());

    m.host = true;
    panel->removeToolWidget("not-open", true, false, "quiz");
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toString(), "not-open");
    EXPECT_EQ(removed[0][2].toString(), "quiz");
    panel->removeToolWidget("not-open", true, true, "quiz");
    EXPECT_EQ(removed.size(), 1);

    panel->changeToolWidgetLayout("u-7", QJsonObject{{"left", 0.5}});
    ASSERT_EQ(camera.size(), 1);
    EXPECT_EQ(camera[0][0].toString(), "camera");
}

// Who may move and close a window: everybody in a meeting; in a class a participant only the
// windows of local tools and of tools that reach him as a tip, and the close is kept only for
// the host and local tools.
TEST_F(ToolPanel, WindowRightsFollowRoleSceneAndOpenMode)
{
    m.plugins = true;
    start(baseTools());
    struct Case {
        bool host;
        int mode;
        const char* classMode;  // the tool's open mode in a class, as JSON, or null
        bool movable, closeAllowed;
    } cases[] = {
        {false, 1, nullptr, true, false},
        {false, 2, nullptr, false, false},
        {false, 2, R"({"name":"class","remoteOpenType":"open"})", false, false},
        {false, 2, R"({"name":"class","remoteOpenType":"tip"})", true, false},
        {false, 2, R"({"name":"class","local":true})", true, true},
        {true, 2, nullptr, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        m.host = c.host, m.mode = c.mode;
        QJsonObject json{{"layout", QJsonObject{{"width", 0.3}, {"height", 0.3}, {"closable", true}}}};
        if (c.classMode) json.insert("data", QJsonObject{{"modes", QJsonArray{entry(c.classMode)}}});
        ToolFrame* frame = panel->createFrame(QString("r-%1").arg(n++), "browser", nullptr, nullptr, json);
        ASSERT_TRUE(frame);
        const QString what = QString("host %1 mode %2 %3").arg(c.host).arg(c.mode).arg(c.classMode);
        EXPECT_EQ(frame->layoutData().movable, c.movable) << what.toStdString();
        EXPECT_EQ(frame->layoutData().closable, c.movable) << what.toStdString();
        EXPECT_EQ(frame->m_closeAllowed, c.closeAllowed) << what.toStdString();
    }
}

TEST_F(ToolPanel, TheTaskBarCountsWhatTheLocalUserMaySee)
{
    QJsonArray tools = baseTools();
    tools.append(entry(R"({"id":"tipped","type":2,"enable":true,"modes":[{"name":"class","remoteOpenType":"Tip"}]})"));
    start(tools);
    ToolFrame* a = panel->createFrame("a-window", "browser", nullptr, nullptr, {});
    ToolFrame* b = panel->createFrame("tipped", "browser", nullptr, nullptr, {});
    ASSERT_TRUE(a && b);
    a->setTitle("A title of twenty-five ch");
    a->setMinimized();
    b->setMinimized();
    m.mode = 1;
    panel->updateTaskBarStatus();
    EXPECT_TRUE(taskbar->isVisibleTo(&main));
    EXPECT_EQ(panel->getMinimizedCount(), 2);

    m.mode = 2;
    m.host = false;
    panel->updateTaskBarStatus();
    EXPECT_EQ(panel->getTipPluginCount(), 1);
    std::unique_ptr<QMenu> menu(panel->makeTaskbarMenu());
    QStringList entries;
    for (QAction* act : menu->actions())
        if (!act->isSeparator()) entries << act->property("id").toString();
    EXPECT_EQ(entries, QStringList({"tipped", "collapse_all", "expand_all"}));

    m.host = true;
    menu.reset(panel->makeTaskbarMenu());
    QAction* first = menu->actions().value(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "A title of twenty-fi...");
    EXPECT_EQ(QTextDocumentFragment::fromHtml(first->toolTip()).toPlainText(), "A title of twenty-five ch");

    // A page's own title: an ampersand and markup show as typed, in the entry and its tip.
    a->setTitle("Q&A <b>now</b>");
    menu.reset(panel->makeTaskbarMenu());
    first = menu->actions().value(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->iconText(), "Q&A <b>now</b>");
    EXPECT_EQ(QTextDocumentFragment::fromHtml(first->toolTip()).toPlainText(), "Q&A <b>now</b>");

    panel->restoreToolWidgets(0);
    EXPECT_EQ(panel->getMinimizedCount(), 0);
    EXPECT_FALSE(taskbar->isVisibleTo(&main));
    panel->clearToolWidgets();
    menu.reset(panel->makeTaskbarMenu());
    EXPECT_EQ(menu->actions().size(), 3);
    EXPECT_FALSE(menu->actions()[1]->isEnabled()) << "collapse all with no window";
}

TEST_F(ToolPanel, PluginAttributesKeepWhatMinusOneLeaves)
{
    start(baseTools());
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    const QPoint before = frame->pos();
    const QSize size = frame->size();
    panel->onParentWidgetAttrChanged(frame, "", "", 0.5f, -1, -1, -1, -1, -1, -1, -1, 2);
    EXPECT_EQ(frame->pos(), QPoint(600, before.y()));
    EXPECT_EQ(frame->size(), size);
    EXPECT_FALSE(frame->isMinimized()) << "only 1 minimises";
    panel->onParentWidgetAttrChanged(frame, "New", "", -1, -1, -1, -1, -1, 0, -1, -1, 1);
    EXPECT_EQ(frame->windowTitle(), "New");
    EXPECT_FALSE(frame->minimizableFromConf());
    EXPECT_TRUE(frame->isMinimized());
}

// One plug-in serves every window of its tool: what it says about one window's page reaches that
// window's frame alone, and a signal naming no page is only for a frame whose page is gone.
TEST_F(ToolPanel, APluginsSignalsReachOnlyTheWindowTheyName)
{
    start(baseTools());
    ToolFrame* first = panel->createFrame("w-a", "browser", nullptr, nullptr, {});
    ToolFrame* second = panel->createFrame("w-b", "browser", nullptr, nullptr, {});
    ASSERT_TRUE(first && second);
    IToolPlugin* plugin = second->toolPlugin();
    ASSERT_EQ(plugin, first->toolPlugin());
    QSignalSpy changed(panel->events(), &ToolPanelEvents::dataChanged);

    emit plugin->dataSended(second->centerWidget(), QJsonObject{{"k", 1}});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][1].toString(), "w-b");
    emit plugin->dataSended(nullptr, QJsonObject{{"k", 2}});
    EXPECT_EQ(changed.size(), 1) << "data that names no page goes nowhere";

    emit plugin->dataRequested(first->centerWidget(), QJsonObject{{"type", "onShowMinimize"}});
    EXPECT_TRUE(first->isMinimized());
    EXPECT_FALSE(second->isMinimized());
    emit plugin->dataRequested(nullptr, QJsonObject{{"type", "onShowRestore"}});
    EXPECT_TRUE(first->isMinimized()) << "both pages live: a command naming none is nobody's";
    delete second->centerWidget();
    emit plugin->dataRequested(nullptr, QJsonObject{{"type", "onShowMinimize"}});
    EXPECT_TRUE(second->isMinimized()) << "a command naming no page is for the frame whose page is gone";
}

// A page the host alone may operate is masked for a participant of a class, unless the tool is his
// own there or reaches him as a tip; "all" lifts the mask; other touch modes are only kept.
TEST_F(ToolPanel, TouchModesMaskTheHostsPagesForTheClass)
{
    m.plugins = true;
    start(baseTools());
    struct Case {
        bool host;
        int mode;
        const char* classMode;  // the tool's open mode in a class, or null
        const char* touchMode;
        bool operable;
    } cases[] = {
        {false, 2, nullptr, "HOST", false},
        {true, 2, nullptr, "host", true},
        {false, 1, nullptr, "host", true},
        {false, 2, R"({"name":"class","remoteOpenType":"tip"})", "host", true},
        {false, 2, R"({"name":"class","local":true})", "host", true},
        {false, 2, nullptr, "pen", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        m.host = c.host, m.mode = c.mode;
        QJsonObject json{{"layout", QJsonObject{{"width", 0.3}, {"height", 0.3}}}};
        if (c.classMode) json.insert("data", QJsonObject{{"modes", QJsonArray{entry(c.classMode)}}});
        ToolFrame* frame = panel->createFrame(QString("t-%1").arg(n++), "h5", nullptr, nullptr, json);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(qobject_cast<ZUVWebWidget*>(frame->centerWidget()));
        panel->onParentWidgetAttrChanged(frame, "", c.touchMode, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const QString what = QString("host %1 mode %2 %3 %4").arg(c.host).arg(c.mode).arg(c.classMode, c.touchMode);
        EXPECT_EQ(frame->centerWidget()->isEnabled(), c.operable) << what.toStdString();
        EXPECT_EQ(frame->property("wnd_touch_mode").toString(), c.touchMode) << what.toStdString();
        if (!c.operable) {
            panel->onParentWidgetAttrChanged(frame, "", "All", -1, -1, -1, -1, -1, -1, -1, -1, -1);
            EXPECT_TRUE(frame->centerWidget()->isEnabled()) << "\"all\" lifts the mask";
        }
    }
}

TEST_F(ToolPanel, SomethingAddedIsWrappedAndCompleted)
{
    start(baseTools());
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    const QJsonObject wrapped =
        MoreToolPanel::somethingAdded(frame, QJsonObject{{"cmd", "onSomethingAdded"}, {"title", "T"}}, 42);
    EXPECT_EQ(wrapped.value("data").toObject(), QJsonObject({{"title", "T"}}));
    EXPECT_EQ(wrapped.value("id").toString(), frame->widgetId());
    EXPECT_EQ(wrapped.value("component").toString(), "browser");
    EXPECT_EQ(wrapped.value("type").toString(), "add");
    EXPECT_EQ(wrapped.value("changeMode").toString(), "replace");
    EXPECT_EQ(wrapped.value("timestamp").toString(), "42");
    EXPECT_TRUE(wrapped.value("layout").isObject());
    const QJsonObject own =
        MoreToolPanel::somethingAdded(frame, QJsonObject{{"cmd", "ONSOMETHINGADDED"}, {"id", "mine"}}, 42);
    EXPECT_EQ(own.value("id").toString(), "mine");
    EXPECT_FALSE(own.contains("data"));

    // Types are exact: another letter case does nothing.
    panel->returnDataRequested(frame, QJsonObject{{"type", "onsomethingremoved"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->toolWidgets().size(), 1);
    panel->returnDataRequested(frame, QJsonObject{{"type", "onSomethingRemoved"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->toolWidgets().isEmpty());
}

TEST_F(ToolPanel, HostServicesAnswerByExactType)
{
    start(baseTools());
    QJsonObject token;
    panel->requestData(QJsonObject{{"type", "getToken"}}, token);
    EXPECT_EQ(token.value("appid").toString(), "app1");
    EXPECT_EQ(token.value("conferenceId").toString(), "m-1");
    EXPECT_EQ(token.value("token").toString(), "tok");
    EXPECT_EQ(token.value("expire").toString(), "4102444800000");
    EXPECT_EQ(token.value("lang").toString(), "en-US");
    EXPECT_TRUE(token.value("host").toBool());
    EXPECT_EQ(token.value("env").toString(), "product");
    EXPECT_EQ(token.value("user").toObject().value("userId").toString(), "u-self");
    QJsonObject time;
    panel->requestData(QJsonObject{{"type", "getServerTime"}, {"callback", "cb"}}, time);
    EXPECT_EQ(time.value("serverTime").toInteger(), time.value("begintTime").toInteger());
    EXPECT_EQ(time.value("tickCount").toInteger(), 1700000000000);
    QJsonObject members;
    panel->requestData(QJsonObject{{"type", "getParticipants"}}, members);
    EXPECT_EQ(members.value("members").toArray().size(), 2);
    EXPECT_EQ(members.value("callback").toString(), "");
    QJsonObject none;
    panel->requestData(QJsonObject{{"type", "GETTOKEN"}}, none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(panel->GetSettingValue(""), "https://tools.test");
}

TEST_F(ToolPanel, ReceivedToolsOpenCloseAndIgnoreParticipantsLayouts)
{
    start(baseTools());
    m.host = false;
    const QJsonObject add{{"id", "w-9"}, {"type", "add"}, {"component", "browser"},
                          {"data", QJsonObject{{"url", "http://127.0.0.1:9/shared.html"}}}};
    IToolPlugin::Config::Layout layout;
    layout.left = 0.1f, layout.top = 0.1f, layout.width = 0.3f, layout.height = 0.3f;
    panel->onRecvToolAdded(add, layoutDataToJson(layout));
    ToolFrame* frame = only();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->widgetId(), "w-9");
    EXPECT_EQ(frame->centerWidget()->property("wnd_url").toString(), "http://127.0.0.1:9/shared.html");
    EXPECT_FALSE(frame->isHidden());
    EXPECT_FALSE(frame->layoutData().movable) << "a participant of a class does not move the host's tool";

    // An unknown plug-in is dropped.
    panel->onRecvToolAdded(QJsonObject{{"id", "x"}, {"component", "nothing"}}, QJsonObject{});
    EXPECT_EQ(panel->toolWidgets().size(), 1);

    // The host's layout places it.
    IToolPlugin::Config::Layout moved = frame->layoutData();
    moved.left = 0.5f;
    panel->onRecvToolLayoutChanged(frame, add, layoutDataToJson(moved));
    EXPECT_EQ(frame->pos().x(), 600);

    QSignalSpy announced(panel->events(), &ToolPanelEvents::removed);
    panel->onRecvToolRemoved(QJsonObject{{"id", "w-9"}, {"component", "browser"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->toolWidgets().isEmpty());
    EXPECT_EQ(announced.size(), 0) << "a removal that came in does not go out again";

    // In a meeting the host's tool is a window of its own, which its participant may only
    // minimise: the host's removal closes it all the same.
    m.mode = 1;
    panel->onRecvToolAdded(add, layoutDataToJson(layout));
    ASSERT_EQ(panel->toolWidgets().size(), 1);
    ASSERT_TRUE(qobject_cast<MeetingToolWidget*>(panel->toolWidgets().first()));
    panel->onRecvToolRemoved(QJsonObject{{"id", "w-9"}, {"component", "browser"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->toolWidgets().isEmpty()) << "the meeting's tool window was only minimised";
}

// A tool the host offers a class as a tip: from the stored list it opens minimised without a tip;
// later adds offer it only while its window is minimised; a removal leaves an open window to its user.
TEST_F(ToolPanel, ReceivedTipToolsOpenMinimisedAndStayWithTheirUser)
{
    m.plugins = true;
    start(baseTools());
    m.host = false;
    QJsonObject add{{"id", "tip-1"}, {"type", "add"}, {"component", "browser"},
                    {"layout", QJsonObject{{"width", 0.3}, {"height", 0.3}}},
                    {"data", QJsonObject{{"title", "Vote"}, {"url", "http://127.0.0.1:9/vote.html"},
                                         {"modes", QJsonArray{entry(R"({"name":"class","remoteOpenType":"Tip"})")}}}}};
    auto received = [&](bool fromSnap) {
        QJsonObject message = add;
        if (fromSnap) message.insert("fromSnap", true);
        IToolPlugin::Config::Layout layout;
        layout.width = layout.height = 0.3f;
        panel->onRecvToolAdded(message, layoutDataToJson(layout));
    };

    received(true);
    ToolFrame* frame = only();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(m.tips.isEmpty()) << "the stored list offers nothing";
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_TRUE(frame->layoutData().movable);
    EXPECT_TRUE(frame->layoutData().closable);

    received(false);
    ASSERT_EQ(m.tips.size(), 1);
    EXPECT_EQ(m.tips[0], "tip-1|host request to openVote");
    EXPECT_EQ(panel->toolWidgets().size(), 1);

    frame->activate();
    received(false);
    EXPECT_EQ(m.tips.size(), 1) << "an open window is not offered again";
    EXPECT_FALSE(frame->isMinimized());

    QSignalSpy announced(panel->events(), &ToolPanelEvents::removed);
    panel->onRecvToolRemoved(QJsonObject{{"id", "tip-1"}, {"component", "browser"}, {"data", add.value("data")}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(panel->toolWidgets().size(), 1) << "the user keeps an open tip tool";
    EXPECT_TRUE(frame->m_closeAllowed);
    EXPECT_EQ(announced.size(), 0);
}

TEST_F(ToolPanel, ParticipantEventsReachEveryOpenTool)
{
    start(baseTools());
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    // The web pane hands participant events to its page; the page object sees them as its input.
    QSignalSpy destroyed(frame, &QObject::destroyed);
    panel->onUserInfoUpdate("", "");
    panel->onUserJoined("u-gone");
    panel->onUserOffline("u-2", "2", "");
    m.mode = 2;
    m.host = false;
    panel->onHostChanged(false);
    EXPECT_FALSE(frame->layoutData().movable);
    m.host = true;
    panel->onHostChanged(true);
    EXPECT_TRUE(frame->layoutData().movable);
    EXPECT_EQ(destroyed.size(), 0);
}

// After a role change the camera windows move as their arrangement in class allows, the layer type
// the video manager keeps and moves them by; the gallery's layout is not theirs (in class it stays
// at its start value, grid).
TEST(ToolHostRoadTest, CameraArrangementIsTheClassLayerType)
{
    const ToolHostRoad road = makeDefaultToolHostRoad();
    AppData* app = Singleton<AppData>::instance();
    const QString layerBefore = app->videoLayerType();
    const int galleryBefore = app->currentVideoLayout;
    struct Case {
        const char* layer;
        int gallery;
    };
    for (const Case& c : {Case{"custom", VideoLayoutGrid}, Case{"grid", VideoLayoutListTop}}) {
        app->setVideoLayerType(c.layer);
        app->currentVideoLayout = c.gallery;
        EXPECT_EQ(road.videoLayout(), QString::fromLatin1(c.layer)) << "gallery layout " << c.gallery;
    }
    app->setVideoLayerType(layerBefore);
    app->currentVideoLayout = galleryBefore;
}

// The selector's page and the invitation name users by their account's user id, which the
// conference stores for the local user on joining; the conference's own user id is another.
TEST(ToolHostRoadTest, TheSelectorKnowsTheUserByHisAccountId)
{
    const ToolHostRoad road = makeDefaultToolHostRoad();
    AppData* app = Singleton<AppData>::instance();
    const QString before = app->selfThirdPartyUid;
    app->selfThirdPartyUid = QStringLiteral("100001");
    ASSERT_TRUE(road.selfInviteeId);
    EXPECT_EQ(road.selfInviteeId(), QStringLiteral("100001"));
    app->selfThirdPartyUid = before;
}

// Only the exact ids open the panel's dialogs; a configured web tool of another letter case is a
// page with the resource address. A singleton library tool comes back instead of starting again,
// and an open dialog is brought back at its size.
TEST_F(ToolPanel, ExactIdsOpenTheDialogsAndASingletonComesBack)
{
    QJsonArray tools = baseTools();
    tools[0] = entry(R"({"id":"browser","dll":"libWebPaneTool.dylib","component":"Browser","type":1,"enable":true,
                  "window":true,"singleton":true,"singletonId":"the-browser",
                  "layout":{"width":0.5,"height":0.5,"movable":true,"minimizable":true}})");
    tools.append(entry(R"({"id":"rescenter","type":2,"enable":true,"component":"Res","showInToolBox":false})"));
    tools.append(entry(R"({"id":"CloudDrive","type":3,"enable":true,"component":"Drive"})"));
    start(tools);

    panel->openToolWidget("rescenter", nullptr, false);
    ToolFrame* page = only();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->centerWidget()->property("wnd_url").toString(), "https://market.test/#/resources");
    EXPECT_TRUE(main.findChildren<MeetingDialog*>().isEmpty()) << "no resource centre dialog for another case";
    panel->clearToolWidgets();

    panel->openToolWidget("browser", nullptr, false);
    ToolFrame* browser = only();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->widgetId(), "the-browser");
    browser->setMinimized();
    panel->openToolWidget("browser", nullptr, false);
    EXPECT_EQ(panel->toolWidgets().size(), 1) << "started again";
    EXPECT_FALSE(browser->isMinimized());

    panel->openToolWidget("CloudDrive", nullptr, false);
    MeetingDialog* drive = panel->cloudDiskDialog();
    ASSERT_TRUE(drive->isVisible());
    drive->resize(300, 300);
    panel->openToolWidget("CloudDrive", nullptr, false);
    EXPECT_EQ(drive->size(), QSize(720, 640));
    delete drive;
}

// The group discussion's new-feature mark goes whoever asks for the breakout room dialog: the
// tool box or a bar's button.
TEST_F(ToolPanel, ShowingTheBreakoutRoomClearsTheGroupDiscussionMark)
{
    start(baseTools());
    emit BreakoutCoordinator::instance()->SgnShowBreakoutRoomDlg();
    QCoreApplication::processEvents();
    EXPECT_EQ(m.unflagged, QStringList{"group_discussion_id"});
    panel->showBreakoutRoomDlg();
    QCoreApplication::processEvents();
    EXPECT_EQ(m.unflagged.size(), 2);
}

// A removed window takes the page its tool made with it (a page that closed itself does not run
// on hidden); a view handed in by its owner stays, out of the frame.
TEST_F(ToolPanel, ARemovedWindowTakesItsToolsPageAndGivesBackAHandedInView)
{
    start(baseTools());
    ToolFrame* frame = openWebPage();
    ASSERT_TRUE(frame);
    QPointer<QWidget> page = frame->centerWidget();
    panel->removeToolWidget(frame->widgetId(), false, false, "browser");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->toolWidgets().isEmpty());
    EXPECT_FALSE(page) << "the page lives on without its window";

    QPointer<QWidget> view = new QWidget;
    ASSERT_TRUE(panel->createFrame("sharevideo", "share", view, nullptr, {}));
    panel->removeToolWidget("sharevideo", false, false, "camera");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->parentWidget());

    // Taken back by its owner first (the video area takes the share view back before it closes
    // the share window), the view stays where the owner put it.
    ASSERT_TRUE(panel->createFrame("sharevideo", "share", view, nullptr, {}));
    view->setParent(area);
    panel->removeToolWidget("sharevideo", false, false, "camera");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parentWidget(), area);

    // The host closes the share window by its title bar's close button: the view is the video
    // area's still and outlives the window.
    for (int mode : {1, 2}) {
        m.mode = mode;
        ToolFrame* share = panel->createFrame("sharevideo", "share", view, nullptr, {});
        ASSERT_TRUE(share);
        ASSERT_TRUE(share->button("toolButtonClose"));
        EXPECT_FALSE(share->button("toolButtonClose")->isHidden()) << "the host may close it";
        share->show();
        share->button("toolButtonClose")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(panel->findFrame("sharevideo", "share")) << mode;
        ASSERT_TRUE(view) << "room mode " << mode << ": the view went with its window";
        EXPECT_FALSE(view->parentWidget());
    }
    delete view.data();
}

// No camera tool library is installed: a camera window still opens around the tile handed in,
// keeps the tile through its closing, and its add message names the video it shows, so that the
// others find it.
TEST_F(ToolPanel, ACameraWindowOpensWithoutTheCameraLibraryAndNamesItsVideo)
{
    start(baseTools());
    QPointer<QWidget> tile = new QWidget;
    ToolWidget* window = panel->create("u_1_cam", "camera", tile, nullptr, {});
    ASSERT_TRUE(window) << "no window for the teacher's layering";
    EXPECT_EQ(window->pluginId(), "camera");
    ASSERT_TRUE(window->toolPlugin());
    const QJsonObject shown{{"no", 0}, {"uid", "u_1"}, {"did", "cam"}};
    window->toolPlugin()->recvData(window->centerWidget(), shown);
    EXPECT_EQ(SyncDataMgr::dataToJson(window, {}), shown);
    // Who joins, leaves or changes is told to every open tool: the window still names its video.
    panel->onUserJoined("u-3");
    panel->onUserOffline("u-2", "2", "");
    panel->onUserInfoUpdate("u-4", "");
    EXPECT_EQ(SyncDataMgr::dataToJson(window, {}), shown);

    // A received add message carries the keys in its data: the receiver's window keeps those alone.
    QPointer<QWidget> other = new QWidget;
    ToolWidget* received = panel->create("u2_0", "camera", other, nullptr, {});
    ASSERT_TRUE(received);
    received->toolPlugin()->recvData(other, QJsonObject{{"id", "u2_0"}, {"component", "camera"},
                                                        {"data", QJsonObject{{"uid", "u2"}, {"no", 0}}}});
    EXPECT_EQ(received->toolPlugin()->data(other), (QJsonObject{{"uid", "u2"}, {"no", 0}}));

    // A tile that goes takes what it showed along, whether or not a window's close reached the tool.
    IToolPlugin* camera = received->toolPlugin();
    auto* loose = new QWidget;
    camera->recvData(loose, shown);
    QWidget* gone = loose;
    delete loose;
    EXPECT_TRUE(camera->data(gone).isEmpty());

    panel->removeToolWidget("u_1_cam", false, false, "camera");
    panel->removeToolWidget("u2_0", false, false, "camera");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tile && other) << "the tile is the video manager's";
    delete tile.data();
    delete other.data();
}

// Minimising, restoring and closing all windows at once spare the share window; closing them all
// at the end tells nobody; tips are class texts.
TEST_F(ToolPanel, BulkOperationsSpareTheShareWindowAndTellNobody)
{
    start(baseTools());
    QStringList toasts;
    ToolHostRoad r = road();
    r.toast = [&](const QString& text) { toasts << text; };
    panel = std::make_unique<MoreToolPanel>(&main, r);
    m.mode = 1;
    ToolFrame* share = panel->createFrame("sharevideo", "share", new QWidget, nullptr, {});
    ToolFrame* page = panel->createFrame("page", "browser", nullptr, nullptr, {});
    ASSERT_TRUE(share && page);
    share->show();
    page->show();
    page->setMinimized();
    ASSERT_TRUE(taskbar->isVisibleTo(&main));
    main.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.isMinimized(); }, 20000));
    panel->updateTaskBarStatus();
    EXPECT_FALSE(taskbar->isVisibleTo(&main)) << "hidden with the main window, whatever the count";
    main.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.isMinimized(); }, 20000));

    panel->restoreToolWidgets(0);
    panel->collapseAllToolWidgets();
    EXPECT_TRUE(page->isMinimized());
    EXPECT_FALSE(share->isMinimized());

    QSignalSpy removed(panel->events(), &ToolPanelEvents::removed);
    panel->clearToolWidgets();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->toolWidgets().keys(), QStringList({"sharevideo"}));
    EXPECT_EQ(removed.size(), 0);

    panel->onTipsShowed("time up");
    EXPECT_TRUE(toasts.isEmpty()) << "a meeting shows no tip";
    m.mode = 2;
    panel->onTipsShowed("time up");
    EXPECT_EQ(toasts, QStringList({"time up"}));
}

// In a meeting the tool windows are windows of their own: the ones still open, the share window
// that closing them all spares included, go with the panel and what they show with them, as a
// class's windows, children of the meeting window, do.
TEST_F(ToolPanel, WindowsOfTheirOwnGoWithThePanel)
{
    start(baseTools());
    m.mode = 1;
    QPointer<QWidget> view = new QWidget;
    QPointer<ToolFrame> share = panel->createFrame("sharevideo", "share", view, nullptr, {});
    QPointer<ToolFrame> page = panel->createFrame("page", "browser", nullptr, nullptr, {});
    ASSERT_TRUE(share && page);
    ASSERT_TRUE(share->isWindow() && !share->parent());
    share->show();
    page->show();
    panel.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(share) << "the share window outlived its panel";
    EXPECT_FALSE(page) << "the tool window outlived its panel";
    EXPECT_FALSE(view) << "the view shown in the share window outlived it";
}

// The tool list can be fetched again while a meeting runs (the item configuration arrives late);
// a plug-in it leaves out is still wired to the panel, and the next meeting's panel takes its
// windows all the same once a list names it again.
TEST_F(ToolPanel, APluginLeftOutWhileThePanelLivesOpensInTheNextMeeting)
{
    start(baseTools());
    QJsonArray withoutBrowser = baseTools();
    withoutBrowser.removeAt(0);
    ASSERT_TRUE(toolPluginMgr()->loadFromJson(QJsonDocument(QJsonObject{{"widgets", withoutBrowser}}).toJson()));
    ASSERT_FALSE(toolPluginMgr()->find("browser"));
    panel.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    start(baseTools());
    ASSERT_TRUE(openWebPage()) << "the browser's page was never framed in the next meeting";
}

// The mouse moves and resizes an embedded frame inside the operate area (100, 50, 1000, 500).
TEST_F(ToolPanel, TheMouseMovesAndResizesAnEmbeddedFrameInsideTheArea)
{
    start(baseTools());
    const auto plugin = toolPluginMgr()->find("browser");
    IToolPlugin::Config cfg = plugin->m_config;
    IToolPlugin::Config::Layout layout = cfg.layout;
    ToolFrame frame(plugin.data(), cfg, area, &layout, "f1", false);
    frame.setGeometry(0.1f, 0.1f, 0.3f, 0.3f);
    frame.show();
    ASSERT_EQ(frame.geometry(), QRect(200, 100, 300, 150));
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(frame.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &e);
    };
    auto drag = [&](QPoint from, QPoint to) {
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };
    QSignalSpy layouts(&frame, &ToolFrame::layoutChanged);
    QSignalSpy up(&frame, &ToolFrame::dragUp);

    drag(QPoint(50, 50), QPoint(150, 80));
    EXPECT_EQ(frame.pos(), QPoint(300, 130));
    EXPECT_FLOAT_EQ(frame.relX(), 0.2f);
    EXPECT_FLOAT_EQ(frame.relY(), 0.16f);
    EXPECT_EQ(layouts.size(), 1) << "told once, on the release";

    // The left edge follows the pointer; the right edge stays.
    drag(QPoint(1, 50), QPoint(-40, 50));
    EXPECT_EQ(frame.geometry().left(), 260);
    EXPECT_EQ(frame.geometry().right(), 599);
    EXPECT_FLOAT_EQ(frame.relWidth(), 0.34f);

    // Dragged above the area: held at its top, and the content is told.
    drag(QPoint(50, 50), frame.mapFromParent(QPoint(frame.x() + 50, 20)));
    EXPECT_EQ(frame.y(), 50);
    EXPECT_EQ(up.size(), 1);

    // With content that needs more room than the frame's own minimum, an edge dragged inwards
    // stops where the content's minimum is reached, and the opposite edge stays.
    {
        ToolFrame full(plugin.data(), cfg, area, &layout, "f2", false);
        auto* content = new QWidget;
        content->setMinimumSize(250, 120);
        full.setCenterWidget(content);
        full.QWidget::setGeometry(QRect(300, 150, 400, 250));
        full.show();
        const auto sendFull = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), QPointF(full.mapToGlobal(at)), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&full, &e);
        };
        const auto dragFull = [&](QPoint from, QPoint to) {
            sendFull(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
            sendFull(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            sendFull(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            sendFull(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        };
        const QSize least = full.QWidget::layout()->minimumSize();
        ASSERT_GT(least.width(), 100);
        ASSERT_GT(least.height(), 100);
        const QRect before = full.geometry();
        dragFull(QPoint(1, 100), QPoint(390, 100));  // the left edge, nearly to the right one
        EXPECT_EQ(full.geometry().right(), before.right()) << "the right edge moved";
        EXPECT_EQ(full.width(), least.width());
        dragFull(QPoint(100, 1), QPoint(100, 240));  // the top edge, nearly to the bottom one
        EXPECT_EQ(full.geometry().bottom(), before.bottom()) << "the bottom edge moved";
        EXPECT_EQ(full.height(), least.height());
    }

    // A page that closes itself is asked first and the window stays.
    frame.m_closeByH5 = true;
    QSignalSpy preclosed(&frame, &ToolFrame::preclosed);
    frame.button("toolButtonClose")->click();
    EXPECT_EQ(preclosed.size(), 1);
    EXPECT_TRUE(frame.isVisible());

    // A library tool of type 1 is never maximised by a double click; it is only told.
    layouts.clear();
    frame.setMaximizable(true);
    send(QEvent::MouseButtonDblClick, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(layouts.size(), 1);
}

// The selector's worker, its main-thread steps and the page's answers.
class UserSelector : public ToolPanel {
protected:
    int participants = 10, calling = 0;
    QSet<QString> register_;
    QList<qint64> invited;
    QStringList answers;

    void SetUp() override
    {
        ToolPanel::SetUp();
        m.configPath = dir.filePath("none.json");
        ToolHostRoad r = road();
        // The conference knows the user by another id than the page and the invitation do.
        r.selfUserId = [] { return QStringLiteral("ualice"); };
        r.selfInviteeId = [] { return QStringLiteral("7"); };
        r.participantCount = [this] { return participants; };
        r.callingCount = [this] { return calling; };
        r.maxMembers = [] { return 32; };
        r.isCalling = [this](const QString& id) { return register_.contains(id); };
        r.addCalling = [this](const QString& id, const QString&, const QString&) { register_.insert(id); };
        r.invite = [this](const QList<qint64>& ids) { invited = ids; };
        r.answerPage = [this](const QString& cb, QPointer<QWidget>, bool v) { answers << cb + (v ? ":true" : ":false"); };
        r.refusePage = [this](const QString& cb, QPointer<QWidget>) { answers << cb + ":error"; };
        r.meetingLocked = [this] { return locked; };
        r.memberFull = [] { return false; };
        r.unlockMeeting = [this] { unlocked = true; };
        panel = std::make_unique<MoreToolPanel>(&main, r);
    }
    bool locked = false, unlocked = false;

    // Posts a result as the page does and waits for its answer.
    void post(const QJsonObject& result, QWidget* page)
    {
        const int before = answers.size();
        ASSERT_TRUE(panel->handleUserSelect("postMessage", QJsonObject{{"id", "USER_SELECTOR"}, {"data", result}}, "cb",
                                            page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() > before; }, 10000));
    }
};

TEST_F(UserSelector, AConfirmInvitesTheOthersOnceAndClosesTheSelector)
{
    auto* dialog = new QWidget;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* page = new QWidget(dialog);
    QSignalSpy gone(dialog, &QObject::destroyed);
    register_.insert("9");
    const QJsonArray users{QJsonObject{{"uid", 8}, {"name", "A"}}, QJsonObject{{"uid", 7}, {"name", "Self"}},
                           QJsonObject{{"uid", 9}, {"name", "B"}}};
    // "users" as the text of the array works as the array.
    post(QJsonObject{{"key", "@selector/confirm"},
                     {"users", QString::fromUtf8(QJsonDocument(users).toJson(QJsonDocument::Compact))}},
         page);
    EXPECT_EQ(answers.last(), "cb:true");
    EXPECT_EQ(invited, QList<qint64>({8, 9}));
    EXPECT_EQ(register_, QSet<QString>({"8", "9"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.size() == 1; }, 30000)) << "the selector closes";
}

// The page's users are outside input: an id that names nobody is never invited nor registered; a
// large id given as text (a page's number would lose its digits) is invited as it is.
TEST_F(UserSelector, UsersWithoutAnIdAreNotInvited)
{
    auto* page = new QWidget;  // the selector closes and goes
    const QJsonArray users{QJsonObject{{"name", "no id"}},
                           QJsonObject{{"uid", "x1"}, {"name", "text"}},
                           QJsonObject{{"uid", -4}, {"name", "negative"}},
                           QJsonObject{{"uid", 2.5}, {"name", "fraction"}},
                           QJsonObject{{"uid", "9007199254740993"}, {"name", "large"}},
                           QJsonObject{{"uid", 8}, {"name", "A"}}};
    post(QJsonObject{{"key", "@selector/confirm"}, {"users", users}}, page);
    EXPECT_EQ(answers.last(), "cb:true");
    EXPECT_EQ(invited, QList<qint64>({9007199254740993LL, 8}));
    EXPECT_EQ(register_, QSet<QString>({"9007199254740993", "8"}));
}

TEST_F(UserSelector, AFullMeetingInvitesNobodyAndABadResultIsRefused)
{
    QWidget page;
    participants = 30;
    post(QJsonObject{{"key", "@selector/confirm"},
                     {"users", QJsonArray{QJsonObject{{"uid", 1}}, QJsonObject{{"uid", 2}}, QJsonObject{{"uid", 3}}}}},
         &page);
    EXPECT_EQ(answers.last(), "cb:true");
    EXPECT_TRUE(invited.isEmpty());
    ASSERT_EQ(m.asked.size(), 1);
    EXPECT_EQ(m.asked[0], "MemberNumOverMax");
    EXPECT_TRUE(register_.isEmpty());

    // A key other than confirm or cancel is refused at once; a result that is no object is
    // answered false.
    ASSERT_TRUE(panel->handleUserSelect("postMessage", QJsonObject{{"id", "user_selector"}, {"data", QJsonObject{{"key", "x"}}}},
                                        "k", &page));
    EXPECT_EQ(answers.last(), "k:error");
    EXPECT_FALSE(panel->handleUserSelect("postMessage", QJsonObject{{"id", "other"}, {"data", QJsonObject{}}}, "n", &page));
    EXPECT_FALSE(panel->handleUserSelect("postMessage", QJsonObject{{"id", "user_selector"}}, "n", &page));
    QJsonArray none;
    EXPECT_FALSE(UserSelectThread::readUsers("", none));
    EXPECT_FALSE(UserSelectThread::readUsers("[1]", none));
    panel->onUserSelectFinished("error", "e", &page);
    EXPECT_EQ(answers.last(), "e:false");
}

TEST_F(UserSelector, ALockedMeetingAsksFirst)
{
    locked = true;
    m.host = false;
    panel->showUserSelector();
    ASSERT_EQ(m.asked.size(), 1);
    EXPECT_EQ(m.asked[0], "IDS_ASK_HOST_UNLOCK_BEFORE_INVITE");
    m.host = true;
    panel->showUserSelector();  // the host cancels the question
    EXPECT_EQ(m.asked.last(), "IDS_CONFIRM_UNLOCK_BEFORE_INVITE");
    EXPECT_FALSE(unlocked);
    EXPECT_FALSE(panel->userSelectorDialog());
}


// A call the selector's page makes other than its result goes to the common dispatcher, which
// answers what it cannot handle itself: one answer per call; with no dispatcher the panel refuses it.
TEST_F(UserSelector, AnUnknownPageCallIsAnsweredOnce)
{
    struct Case {
        bool dispatcher;
        QStringList expected;
    } cases[] = {
        {true, {"u1:dispatcher"}},
        {false, {"u1:error"}},
    };
    for (const Case& c : cases) {
        answers.clear();
        ToolHostRoad r = road();
        r.refusePage = [this](const QString& cb, QPointer<QWidget>) { answers << cb + ":error"; };
        r.bridge = nullptr;
        if (c.dispatcher)
            r.bridge = [this](const QString&, const QJsonObject&, const QString& cb, QPointer<QWidget>) {
                answers << cb + ":dispatcher";  // its own error, as the dispatcher does
                return false;
            };
        panel = std::make_unique<MoreToolPanel>(&main, r);
        panel->showUserSelector();
        ASSERT_TRUE(panel->userSelectorDialog());
        auto* page = panel->userSelectorDialog()->findChild<ZUVWebWidget*>();
        ASSERT_TRUE(page);
        emit page->sigJsCalled("openSomething", {}, "u1");
        EXPECT_EQ(answers.join(" ").toStdString(), c.expected.join(" ").toStdString()) << c.dispatcher;
        delete panel->userSelectorDialog();
    }
}

TEST_F(UserSelector, ThePanelGoingWhileAResultIsReadEndsNothingButTheRead)
{
    // A result large enough to be still read on the worker when the meeting's panel goes.
    QJsonArray users;
    for (int i = 0; i < 300000; ++i) users.append(QJsonObject{{"uid", 100 + i}, {"name", "n"}, {"avatarUrl", ""}});
    ASSERT_TRUE(panel->handleUserSelect(
        "postMessage", QJsonObject{{"id", "user_selector"}, {"data", QJsonObject{{"key", "@selector/confirm"}, {"users", users}}}},
        "cb", nullptr));
    panel.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(invited.isEmpty());
    EXPECT_TRUE(answers.isEmpty());
}
TEST(MiniBottomBar, TwoQuickClicksAskOnceAndTheLevelIsDoubled)
{
    QWidget parent;
    MiniBottomBar bar(&parent);
    EXPECT_TRUE(bar.audioButton()->property("mute").toBool()) << "a fresh bar shows the muted state";
    QList<bool> asked;
    bar.setMuter([&](bool mute) { asked << mute; });
    bar.audioButton()->click();
    bar.audioButton()->click();
    EXPECT_EQ(asked, QList<bool>({false})) << "two clicks within 300 ms send one request";
    EXPECT_TRUE(bar.audioButton()->property("mute").toBool()) << "the state changes when it comes back";
    bar.setMicophoneMute(false);
    EXPECT_FALSE(bar.audioButton()->property("mute").toBool());
    bar.onAudioVolumeIndication("u", 50, 0);
    EXPECT_EQ(bar.audioButton()->levelBar()->volume(), 100);
    bar.onDPIChanged(144);
    EXPECT_DOUBLE_EQ(bar.audioButton()->scale(), 1.5);
    QSignalSpy expanded(&bar, &MiniBottomBar::expanded);
    bar.showBarButton()->click();
    EXPECT_EQ(expanded.size(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    // A screen of its own: the tool box closes when it loses the focus, which the windows of the
    // tests beside it would take on the shared display.
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) {
        std::fprintf(stderr, "no private X server with a window manager (Xvfb, openbox)\n");
        return 1;
    }
    setenv("DISPLAY", screen.display().c_str(), 1);
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
