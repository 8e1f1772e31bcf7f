// A class teacher's tools as a user sees them, in English and in Chinese: the tool box built from
// the local meeting service's default tool list over the real plug-ins of ClassPlugIns, each tool
// open in the class area with its page from the service (the browser also narrowed as far as it
// goes: its controls stay in reach), the chat overlay with a message, and the
// chat panel's question tab. Pictures go to <build>/test-artifacts/ui_screens_walk/<language>/tool-*.png
// and are read as the other screens of the walk are.

#include "WalkSupport.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QResource>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <limits>

#include "ChatHub.h"
#include "MeetingChatView.h"
#include "MoreToolPanel.h"
#include "RosterRegistry.h"
#include "TestService.h"
#include "ToolPluginMgr.h"
#include "WebProfile.h"
#include "ZUVWebWidget.h"
#include "util/Utils.h"
#include "WalkStyle.h"

namespace {

using namespace ui_walk;

const zuv::test::ServiceInfo& service() { return zuv::test::ServiceInfo::shared(); }

QString base(std::size_t host)
{
    QString b = QString::fromStdString(service().restBase(host));
    while (b.endsWith('/')) b.chop(1);
    return b;
}

// The deployment's settings file of the build tree, its local addresses turned to this service's.
QString forService(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(in.readAll());
    text.replace("https://127.0.0.1:18441", base(0));
    return text.replace("https://127.0.0.1:18442", base(service().restBases().size() > 1 ? 1 : 0));
}

class ToolWalk : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        applyProgramStyle();
        // The exercise and the roll call read their portals beside the program.
        // The service's pages may use the bridge, as the program lets them.
        ZUVWebWidget::setSharedAllowedOrigins([] {
            return QSet<QString>{ZUVWebWidget::originOf(QUrl(base(0))), ZUVWebWidget::originOf(QUrl(base(1)))};
        });
        QFile portals(QCoreApplication::applicationDirPath() + "/MeetConfig.ini");
        ASSERT_TRUE(portals.open(QIODevice::WriteOnly | QIODevice::Truncate));
        portals.write(forService(QStringLiteral(ZUV_BINARY_DIR "/bin/MeetConfig.ini")).toUtf8());
    }
    static void TearDownTestSuite() { QFile::remove(QCoreApplication::applicationDirPath() + "/MeetConfig.ini"); }

    const Language& language() const { return kLanguages[GetParam()]; }
    QString lang() const { return language().english ? QStringLiteral("en-US") : QStringLiteral("zh-CN"); }

    QTemporaryDir dir;
    QWidget main;
    QWidget* area = new QWidget(&main);

    // The item configuration every account gets from the service, as the program stores it.
    QString itemConfig()
    {
        const QString appId = QSettings(QStringLiteral(ZUV_BINARY_DIR "/Resources/AppSettings.ini"), QSettings::IniFormat)
                                  .value("APP/APPID")
                                  .toString();
        const zuv::test::HttpReply reply =
            zuv::test::httpRequest("GET", service().restBase(0) + "/v2/guest/itemconfig/5/mac?uid=ualice", {},
                                   {"mox-app-id: " + appId.toStdString()}, service().caFile());
        EXPECT_EQ(reply.status, 200) << reply.body;
        const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
        QFile f(dir.filePath("itemConfig.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"plugin_config", answer.value("plugin_config").toString()}}).toJson());
        keepIcons(answer.value("plugin_config").toString());
        return f.fileName();
    }
    // The pictures the tool list names, where the item configuration keeps the ones it downloads.
    void keepIcons(const QString& pluginConfig)
    {
        QDir().mkpath(MoreToolPanel::iconFolder());
        for (const QJsonValue& w : QJsonDocument::fromJson(pluginConfig.toUtf8()).object().value("widgets").toArray()) {
            const QString url = w.toObject().value("icon").toObject().value("default").toString();
            if (url.isEmpty()) continue;
            const zuv::test::HttpReply icon = zuv::test::httpRequest("GET", url.toStdString(), {}, {}, service().caFile());
            EXPECT_EQ(icon.status, 200) << url.toStdString();
            QFile file(MoreToolPanel::iconFolder() + "/" + QUrl(url).fileName());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(icon.body));
        }
    }

    ToolHostRoad road(const QString& config)
    {
        ToolHostRoad r;
        r.isHost = [] { return true; };
        r.roomMode = [] { return 2; };
        r.meetingPlugins = [] { return true; };
        r.toolBoxEnabled = [] { return true; };
        r.inBreakoutRoom = r.inLiving = [] { return false; };
        r.log = [](int, const QString&) {};
        r.postErrorLog = [](const QString&, const QString&) {};
        r.mainWindow = [this] { return &main; };
        r.contentWidget = [this] { return area; };
        r.sideTaskbar = [] { return nullptr; };
        r.videoLayout = [] { return QStringLiteral("custom"); };
        r.itemConfigPath = [config] { return config; };
        r.language = [this] { return lang(); };
        r.environment = [] { return QStringLiteral("product"); };
        r.h5MaxCount = [] { return 10; };
        r.isNewFeature = [](const QString&) { return false; };
        r.unflagNewFeature = [](const QString&) {};
        r.replaceUrl = [this](const QString& url) { return QString(url).replace("{lang}", lang()); };
        r.meetingToolsServer = [] { return base(1) + "/toolpages/meeting-tools"; };
        r.marketServer = r.cloudDriveServer = [] { return base(1); };
        r.moxAppId = [] { return QStringLiteral("app"); };
        r.ask = [](QWidget*, const QString&, const QString&, bool) { return false; };
        r.toast = [](const QString&) {};
        r.showOpenTip = [](const QString&, const QString&, const QString&, const QJsonObject&) {};
        r.removeOpenTip = [](const QString&) {};
        r.closeOpenTip = r.closeWebWindows = [] {};
        r.analytics = [](const QString&, const QString&, const QString&) {};
        // The pages ask for the language and the local participant.
        r.bridge = [this](const QString& method, const QJsonObject&, const QString& id, QPointer<QWidget> caller) {
            auto* page = qobject_cast<ZUVWebWidget*>(caller.data());
            if (!page) return false;
            QJsonObject answer;
            if (method == "getLanguageType")
                answer = {{"data", lang()}};
            else if (method == "getParticipant")
                answer = {{"uid", "ualice"}, {"name", "Alice"}, {"role", "teacher"}};
            else
                return false;
            page->callbackToJavaScript(id, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
            return true;
        };
        r.meetingId = [] { return QStringLiteral("m-1"); };
        r.token = [] { return QStringLiteral("token"); };
        r.tokenExpire = [] { return quint64(4102444800000ULL); };
        r.serverTime = r.serverTick = [] { return qint64(1700000000000); };
        r.selfUserId = [] { return QStringLiteral("ualice"); };
        r.participant = [](const QString& id, QJsonObject& out) {
            out = {{"id", id}, {"uid", id}, {"name", "Alice"}, {"role", "teacher"}};
            return true;
        };
        r.participants = [](const QJsonObject&, QJsonArray& out) {
            out = QJsonArray{QJsonObject{{"uid", "ualice"}, {"name", "Alice"}, {"role", "teacher"}}};
            return true;
        };
        return r;
    }
};

TEST_P(ToolWalk, TheToolBoxAndEachToolOpen)
{
    Translations t(language());
    Walk walk(language());
    main.resize(1280, 720);
    area->setGeometry(0, 0, 1280, 720);
    area->setObjectName("classArea");
    ToolWidget::updateOperateArea(0, 0, 1280, 660);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    MoreToolPanel panel(&main, road(itemConfig()));
    panel.initWidgets();
    panel.setOtherToolsVisible(true);
    for (QToolButton* b : panel.findChildren<QToolButton*>())
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString() << " has no picture";
    walk.look(&panel, "tool-box");
    panel.hide();

    // Each tool the teacher's box offers, by its button, with the page it shows once loaded.
    struct Tool {
        const char* button;
        const char* shot;
        const char* ready;
    } tools[] = {
        {"temporary_question_id", "tool-exercise", "!!window.exercise && !!window.classroom.lessonCode"},
        {"random_roll_call_id", "tool-rollcall", "!!window.rollcall && !!window.classroom.lessonCode"},
        {"rush_to_answer_id", "tool-buzzer", "!!window.buzzer && !!window.classroom.lessonCode"},
        {"WebPage", "tool-webpage", "!!window.webpage"},
        {"WebBrowser", "tool-browser", "!!window.webpage"},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.shot);
        auto* button = panel.findChild<QToolButton*>(tool.button);
        ASSERT_TRUE(button) << "the box has no " << tool.button;
        button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.toolWidgets().size() == 1; }, 10000)) << "no tool window";
        ToolFrame* frame = panel.toolWidgets().first();
        ZUVWebWidget* page = frame->findChild<ZUVWebWidget*>();
        ASSERT_TRUE(page);
        EXPECT_TRUE(pageShows(page->view(), QString("document.readyState === 'complete' && %1").arg(tool.ready)))
            << "the tool's page did not load: " << page->view()->url().toString().toStdString();
        walk.look(&main, tool.shot, page->view());
        // The browser narrowed by its edge as far as it goes: its bar, the share switch at its end,
        // stays within it.
        if (QLatin1String(tool.button) == QLatin1String("WebBrowser")) {
            EXPECT_TRUE(frame->findChild<QWidget*>("toolButtonShare") &&
                        frame->findChild<QWidget*>("toolButtonShare")->isVisible())
                << "the teacher's browser has no share switch";
            frame->resize(QSize(1, frame->height()));
            walk.look(&main, QStringLiteral("%1-narrow").arg(tool.shot), page->view());
        }
        panel.clearToolWidgets();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The chat overlay over the class with a message of a student.
    const QSharedPointer<IToolPlugin> overlay = toolPluginMgr()->find("chat_overlay_id");
    ASSERT_TRUE(overlay) << "no chat overlay plug-in";
    std::unique_ptr<QWidget> bar(overlay->createWidget(QSize(0, 0), true));
    ASSERT_TRUE(bar);
    bar->setParent(area);
    bar->move(40, 720 - bar->height() - 80);
    overlay->recvData(bar.get(), QJsonObject{{"messages", QJsonArray{QJsonObject{
        {"id", "1"}, {"type", "text"}, {"time", "1"},
        {"content", language().english ? "Is the answer five?" : "答案是五吗？"},
        {"sender", QJsonObject{{"uid", "ubob"}, {"name", "Bob"}, {"thirdPartyUid", ""}}}}}}});
    bar->show();
    // As the student about to type sees it: the field widens while it has the focus (out of it, it
    // is as wide as its hint).
    if (auto* field = bar->findChild<QLineEdit*>("lineEdit")) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(field, &in);
    }
    walk.look(&main, "tool-chat-overlay");
    // A message as long as the bar takes: the tip over the bar says so. Its own painting (a
    // balloon with an arrow) leaves the rest of its window clear.
    auto* field = bar->findChild<QLineEdit*>("lineEdit");
    ASSERT_TRUE(field);
    field->setText(QString(500, QLatin1Char('a')));
    QWidget* tip = nullptr;
    for (QWidget* w : bar->findChildren<QWidget*>())
        if (w->inherits("ChatTooltip")) tip = w;
    ASSERT_TRUE(tip && tip->isVisible()) << "no tip at 500 characters";
    // The tip goes by itself after 3 s; reading the screen takes longer on a loaded machine.
    auto* hideTimer = tip->findChild<QTimer*>("hideTimer");
    ASSERT_TRUE(hideTimer);
    hideTimer->setInterval(std::numeric_limits<int>::max());
    walk.look(tip, "tool-chat-limit", nullptr, leftClear(tip));
}

TEST_P(ToolWalk, QuestionTabOfTheChat)
{
    Translations t(language());
    Walk walk(language());
    const QString question = base(0) + "/toolpages/question/?lang=" + lang();
    ChatPanelRoad road;
    road.toolConfig = [question](const QString& id) -> std::optional<ChatToolConfig> {
        if (id == "qa_id") return ChatToolConfig{true, question, "", {}};
        return std::nullopt;
    };
    road.replaceUrlParam = [](const QString& url) { return url; };
    road.roomMode = [] { return 2; };
    road.isMeHost = [] { return false; };
    road.productType = [] { return 7; };
    road.meetingUid = [] { return std::optional<QString>("ubob"); };
    road.participantJson = [](const QString&) { return std::optional<QJsonObject>(); };
    road.muteAllChat = [](bool) {};
    road.allowedOrigins = [] { return QSet<QString>{ZUVWebWidget::originOf(QUrl(base(0)))}; };
    road.showNotification = [](const QJsonObject&) {};
    road.toCloudDrive = [](const QString&, const QString&) {};
    road.toTool = [](const QString&, const QString&, const QJsonObject&) {};
    road.log = [](int, const QString&) {};
    ChatRoad bridge;
    bridge.isInMeeting = [] { return true; };
    bridge.isMeHost = [] { return false; };
    bridge.muteUserChat = bridge.unmuteUserChat = bridge.updateUnreadBadge = bridge.setQuestionTitle =
        [](const QString&) {};
    bridge.carriedUnread = [] { return 0; };
    bridge.startCapture = [] {};
    bridge.showImages = [](const QStringList&, int) {};
    bridge.switchBadgeMonitor = [](bool) {};
    bridge.log = [](int, const QString&) {};
    ChatHub hub;
    RosterSource source;
    source.isHost = [](const QString&) { return false; };
    source.participants = [] { return std::vector<ZUVSDK::IParticipantInfo*>(); };
    source.participantById = [](const QString&) -> ZUVSDK::IParticipantInfo* { return nullptr; };
    source.log = [](int, const QString&) {};
    RosterRegistry roster{source};
    MeetingChatView chat(nullptr, road, bridge, zuv::platform::WebProfile::create("ui-walk-question"), &hub, &roster);
    chat.resize(500, 520);
    chat.onMeetingStarted();
    ASSERT_TRUE(chat.tabWidget()->isTabEnabled(1)) << "a student of a class has no question tab";
    chat.tabWidget()->setCurrentIndex(1);
    zuv::platform::WebView* page = chat.questionPage()->view();
    ASSERT_TRUE(pageShows(page, "document.readyState === 'complete' && !!window.questions")) << "the question page did not load";
    walk.look(&chat, "tool-question", page);
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolWalk, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kLanguages[info.param].name); });

}  // namespace
