/*
 * Builds the chat window with its chat and question pages and carries traffic both ways. Calls
 * from a page arrive by sigJsCalled and handleBridge() at m_router; conference, roster and
 * participant events go out to the pages as compact JSON through callJS(). loginChatroom() loads
 * the pages at the meeting's start, on entering a breakout room and on a chat room reset.
 * m_roomEntries counts breakout entries, so a screenshot begun before one is dropped when it
 * finishes after it. Most conference access passes through m_road, whose usual functions
 * ChatPanelRoad::conference() supplies.
 */
#include "MeetingChatView.h"

#include "CustomMessageTargets.h"

#include <AppData.h>
#include <ConferenceManager.h>
#include <ConferenceText.h>
#include <ParticipantJson.h>
#include <RosterRegistry.h>
#include <WebBridge.h>
#include <ZUVWebWidget.h>
#include <preview/ImageView.h>
#include <util/Singleton.h>
#include <util/Utils.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <thread>

#include "CaptureMac.h"
#include "ChatHub.h"

const char* const MeetingChatView::PROPERTY_SCREEN_CAPTURE_RESULT = "screen_capture_result";
const char* const MeetingChatView::PROPERTY_SCREEN_CAPTURE_FILE = "screen_capture_file";

namespace {

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Captures a copy of participantJson, so the router may outlive the road it was built from. A user
// counts as a participant exactly when that function yields an object for the id, so the road must
// have it set. The other two checks ask the conference manager and the web window map at the
// moment of routing.
CustomMessageRouter messageRouter(const ChatPanelRoad& road)
{
    CustomMessageRouter r;
    r.isParticipant = [participant = road.participantJson](const QString& uid) {
        return participant(uid).has_value();
    };
    r.selfUserId = [] { return ConferenceManager::getInstance()->selfUserId(); };
    r.hasWebWindow = [](const QString& id) { return g_mapWebWindows.value(id) != nullptr; };
    return r;
}

// Every target but the question and chat pages, which belong to a panel.
void deliverOutsidePanel(const ChatPanelRoad& road, const CustomMessageRoute& route)
{
    using Target = CustomMessageRoute::Target;
    switch (route.target) {
        case Target::Notification:
            road.showNotification(route.payload);
            break;
        case Target::CloudDrive:
            road.toCloudDrive(QStringLiteral("onMessage"), compact(route.payload));
            break;
        case Target::WebWindow: {
            // The window is looked up a second time because the route carries only its id; an id
            // no longer mapped, or a window with no web widget inside, drops the message.
            QWidget* window = g_mapWebWindows.value(route.id);
            ZUVWebWidget* web = window ? window->findChild<ZUVWebWidget*>() : nullptr;
            if (web) web->invokeJavaScript(QStringLiteral("onMessage"), compact(route.payload));
            break;
        }
        case Target::Tool:
            road.toTool(route.id, route.component, route.payload);
            break;
        // A panel takes the question and chat targets in onTextMessageReceived() before coming
        // here. Without a panel they end here, as does whatever the router refused.
        case Target::Question:
        case Target::Chat:
        case Target::Drop:
            break;
    }
}

}  // namespace

ChatPanelRoad ChatPanelRoad::conference()
{
    ChatPanelRoad r;
    ConferenceManager* m = ConferenceManager::getInstance();
    r.chatEnabled = [m] { return m->isMeetingModuleValid(2); };
    r.toolConfig = [](const QString& id) { return std::optional<ChatToolConfig>(PluginMgr::configOf(id)); };
    r.replaceUrlParam = [](const QString& url) { return ::replaceUrlParam(url); };
    r.roomMode = [m] { return m->roomMode(); };
    r.isMeHost = [m] { return m->isMeHost(); };
    r.productType = [m] { return m->productType(); };
    // The return type is spelled out because the two returns differ in type, nullopt and QString,
    // and a lambda cannot deduce one from both.
    r.meetingUid = [m]() -> std::optional<QString> {
        ZUVSDK::IMeetingInfo* info = m->getMeetingInfo();
        if (!info) return std::nullopt;
        return fromWide(info->getUid());
    };
    // The one form pages see a participant in.
    r.participantJson = [](const QString& userId) -> std::optional<QJsonObject> {
        QJsonObject participant;
        if (userId.isEmpty() || !makeParticipantJson(userId, participant)) return std::nullopt;
        return participant;
    };
    r.muteAllChat = [m](bool mute) {
        if (mute)
            m->muteAllChat();
        else
            m->unmuteAllChat();
    };
    r.chatroomAllMuted = [m] { return m->isChatroomAllMuted(); };
    r.selfChatMuted = [m] { return m->isMyChatMuted(); };
    r.allowedOrigins = [m] {
        // A set, so two servers with the same origin give one entry. Without meeting info it stays
        // empty, and a server that yields no https origin adds nothing.
        QSet<QString> origins;
        if (ZUVSDK::IMeetingInfo* info = m->getMeetingInfo()) {
            for (const wchar_t* server : {info->getMeetingServer(), info->getExtendServer()}) {
                const QString o = ZUVWebWidget::httpsOriginOf(fromWide(server));
                if (!o.isEmpty()) origins.insert(o);
            }
        }
        return origins;
    };
    r.showNotification = [](const QJsonObject& message) { handleCustomMessage(message); };
    r.toCloudDrive = CustomMessageTargets::toCloudDrive;
    r.toTool = CustomMessageTargets::toTool;
    r.carryUnread = [](int count) { Singleton<AppData>::instance()->unreadChatCount = count; };
    r.log = [m](int level, const QString& text) { m->outputLog(level, text); };
    return r;
}

MeetingChatView::MeetingChatView(QWidget* parent, ChatPanelRoad road, ChatRoad bridgeRoad,
                                 QWebEngineProfile* profile, ChatHub* hub, RosterRegistry* roster)
    : QDialog(parent), m_road(std::move(road)), m_hub(hub ? hub : ChatHub::instance()), m_router([&] {
          // The caller's road is kept except for the entries that need this panel, which are
          // replaced below. The lambdas only capture this here; the tabs, capture tool and image
          // view they use are created in the constructor body, before a page's calls are
          // connected.
          ChatRoad r = std::move(bridgeRoad);
          r.updateUnreadBadge = [this](const QString& text) { m_hub->updateUnreadBadge(text); };
          // The page's own argument is ignored: it is answered with the real state of the window.
          // From this call on, showEvent() and hideEvent() report changes too.
          r.switchBadgeMonitor = [this](bool) {
              m_badgeMonitor = true;
              switchBadgeMonitor(topHidden());
          };
          r.startCapture = [this] {
              // Remembers the room the capture starts in. If it starts at entry 1 and a breakout
              // room raises m_roomEntries to 2, captureEnded finds 1 != 2 and drops the picture.
              m_captureRoom = m_roomEntries;
              m_capture->startCapture();
          };
          r.showImages = [this](const QStringList& urls, int index) {
              if (!m_imageView) return;
              QList<QVariant> list;
              for (const QString& u : urls) list << u;
              if (m_imageView->loadImage(list, index)) {
                  m_imageView->showWnd();
                  setWidgetCenter(m_imageView.data(), Singleton<AppData>::instance()->mainWindow());
              }
          };
          r.setQuestionTitle = [this](const QString& title) { m_tabs->setTabText(1, title); };
          return r;
      }()),
      m_profile(profile)
{
    // Has to come first: the tooltip update needs m_muteAll, and placing the chat page needs the
    // layout of tab 0.
    buildForm();
    // As the room stands: a panel made after the chat was muted hears no change of it.
    updateChatMuteTooltip(m_road.chatroomAllMuted && m_road.chatroomAllMuted());
    m_imageView = new ImageView(this);
    m_chatPage = new ZUVWebWidget(this, QString(), QStringLiteral("QCefBridge"), QSize(), profile);
    m_chatPage->setObjectName(QStringLiteral("chatPage"));
    m_tabs->widget(0)->layout()->addWidget(m_chatPage);
    m_capture = QSharedPointer<CaptureMacBridge>::create(window());
    connect(m_capture.data(), &CaptureMacBridge::captureEnded, this,
            [this](QPixmap& pixmap) {
                // The tool stays up over a room change: the picture was meant for the last room.
                if (m_captureRoom != m_roomEntries) {
                    m_road.log(2, QStringLiteral("[captureEnded]: taken for the last room, not sent."));
                    return;
                }
                sendScreenShot(pixmap, m_chatPage);
            });
    // No question page exists yet; makeQuestionPage() calls setPages() again with both.
    m_router.setPages(m_chatPage, nullptr);

    m_messages = messageRouter(m_road);

    // With this as the context object, a signal emitted on another thread is queued to the panel's
    // thread, so loginChatroom() touches the widgets where it may.
    connect(m_hub, &ChatHub::sigResetChatroom, this, [this](const QString&, const QString&) {
        qInfo() << "operator()"
                << ",sigResetChatroom";
        loginChatroom();
    });
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab{min-height:30px;max-height:30px;visible:false}"));
    // The mute and window state are sent when the page reports itself ready, because changes
    // raised earlier may have found no page to hear them. The hub is told last, so listeners to
    // sigChatroomReady act after the page has been given its state.
    connect(m_chatPage, &ZUVWebWidget::sigReady, this, [this](const QJsonObject&) {
        tellChatMute();
        switchBadgeMonitor(topHidden());
        m_hub->notifyChatReady();
    });
    // The page is passed along with the call, since both pages share one handler and the router
    // has to know which of them asked.
    connect(m_chatPage, &ZUVWebWidget::sigJsCalled, this,
            [this](const QString& m, const QJsonObject& d, const QString& id) {
                handleBridge(m, d, id, m_chatPage);
            });
    // Emitted on the main thread once the room is checked: raised at once, before a room change.
    connect(this, &MeetingChatView::sig_sendScreenPixmap, this, &MeetingChatView::on_sig_sendScreenPixmap);
    RosterRegistry* registry = roster ? roster : RosterRegistry::instance();
    connect(registry, &RosterRegistry::sig_chatroomMuteStatusChanged, this,
            &MeetingChatView::on_allMuteState_changed);
    // The page follows the local user's own mute and every change of role (a host always writes).
    connect(registry, &RosterRegistry::sig_chatMutedStatusChanged, this, &MeetingChatView::tellChatMute);
    connect(registry, &RosterRegistry::sig_userRoleChanged, this, &MeetingChatView::tellChatMute);
    // A list fetched too late for the start (its wait timed out) still brings the pages.
    connect(PluginMgr::events(), &PluginMgrEvents::loaded, this, &MeetingChatView::onToolListLoaded);
}

MeetingChatView::~MeetingChatView()
{
    g_mapWebWindows.clear();
}

// Builds the form by hand: a tab widget above a strip of buttons. The object names are part of the
// wiring, because connectSlotsByName() pairs a slot such as on_toolButtonReload_clicked with the
// child named toolButtonReload; renaming a button cuts it off from its slot. The tab order counts
// as well: index 0 is the chat and index 1 the question tab throughout the class.
void MeetingChatView::buildForm()
{
    setObjectName(QStringLiteral("MeetingChatView"));
    resize(735, 575);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    m_tabs = new QTabWidget(frame);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    for (const char* name : {"tabChat", "tabQuestion"}) {
        auto* tab = new QWidget(m_tabs);
        tab->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(tab);
        // The fourth character tells the two tabs apart: 'C' in "tabChat", 'Q' in "tabQuestion".
        l->setObjectName(name[3] == 'C' ? QStringLiteral("verticalLayout_3")
                                        : QStringLiteral("verticalLayout_4"));
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        m_tabs->addTab(tab, name[3] == 'C' ? tr("Chat") : tr("Question"));
    }
    inner->addWidget(m_tabs);

    // The button strip lies below the pages.
    auto* titleBar = new QWidget(frame);
    titleBar->setObjectName(QStringLiteral("titleBarWidget"));
    titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bar = new QHBoxLayout(titleBar);
    bar->setObjectName(QStringLiteral("horizontalLayout_2"));
    // A margin of -1 leaves the left side to the style's default.
    bar->setContentsMargins(-1, 0, 2, 0);
    auto* title = new QLabel(titleBar);
    title->setObjectName(QStringLiteral("labTitle"));
    bar->addWidget(title);
    bar->addItem(new QSpacerItem(178, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(12);
    // Each call appends to the same layout, so the order of the calls below is the order of the
    // buttons from left to right.
    auto tool = [&](const char* name, bool focus, bool checkable) {
        auto* b = new QToolButton(titleBar);
        b->setObjectName(QString::fromLatin1(name));
        if (!focus) b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(checkable);
        buttons->addWidget(b);
        return b;
    };
    m_onTop = tool("toolButtonOnTop", true, true);
    m_onTop->setToolTip(tr("Always on top"));
    m_muteAll = tool("toolButtonChatMuteAll", false, false);
    m_moveOutside = tool("toolButtonMoveOutside", false, true);
    auto* line = new QFrame(titleBar);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMaximumHeight(18);
    buttons->addWidget(line);
    m_reload = tool("toolButtonReload", false, false);
    QToolButton* mini = tool("toolButtonMini", false, false);
    QToolButton* restore = tool("toolButtonRestore", false, false);
    QToolButton* maximize = tool("toolButtonMaximize", false, false);
    m_close = tool("toolButtonClose", false, false);
    bar->addLayout(buttons);
    inner->addWidget(titleBar);
    // Must follow the creation of the buttons, as it searches the children that exist at this
    // moment.
    QMetaObject::connectSlotsByName(this);

    // Leaves the mute-all and reload buttons; onHostChangeNotification() then shows or hides
    // mute-all by role. The casts give the list one element type, which a braced list in a range
    // for needs.
    for (QWidget* w : {static_cast<QWidget*>(mini), static_cast<QWidget*>(maximize),
                       static_cast<QWidget*>(m_close), static_cast<QWidget*>(restore),
                       static_cast<QWidget*>(m_moveOutside), static_cast<QWidget*>(m_onTop)})
        w->hide();
    m_muteAll->setCursor(Qt::PointingHandCursor);
    m_reload->setCursor(Qt::PointingHandCursor);
}

// Asks the top-level window, so a panel framed inside another window follows that window. A window
// that has not been shown yet counts as hidden, which is the state of a chat made in the
// background.
bool MeetingChatView::topHidden() const
{
    return window()->isHidden();
}

// The empty id is deliberate: it sets the mute-all button's visibility for the local role, while
// the conference road knows no participant for an empty id, so no "update" goes to the pages.
void MeetingChatView::onMeetingStarted()
{
    loginChatroom();
    onHostChangeNotification(QString());
}

void MeetingChatView::onBreakoutRoomEntered()
{
    // A window of its own: hiding the chat's leaves it up, stepping through the last room's pictures.
    if (m_imageView) m_imageView->dismiss();
    // Raised before the pages reload, so a screenshot still being taken or encoded no longer
    // matches and is discarded.
    ++m_roomEntries;
    loginChatroom();
}

void MeetingChatView::loginChatroom()
{
    // The page loaded before counts its unread messages from none once reloaded: what the badge
    // shows stays added to its counts.
    if (m_loggedIn && m_road.carryUnread) m_road.carryUnread(ChatBridgeRouter::badgeCount(m_hub->unreadBadge));
    // Set only after the test above, so the first login carries no count over. onToolListLoaded()
    // also waits for this flag.
    m_loggedIn = true;
    loadChatPage(m_road.toolConfig(QStringLiteral("chat_id")));
    // Its tab opens only in a class: in a meeting the page would be a renderer nobody sees. Once
    // loaded, it is reloaded with the chat.
    if (questionPageWanted()) loadQuestionPage();
    tabBarOnModeChange(m_road.roomMode() == 1);
}

void MeetingChatView::loadChatPage(const std::optional<ChatToolConfig>& chat)
{
    // Every load asks again: the meeting's servers may have changed with a reset.
    m_chatPage->setAllowedOrigins(m_road.allowedOrigins());
    // Without an enabled chat tool the previous address is kept and loaded again. Two forms are
    // stored: the configured one, which onToolListLoaded() compares, and the filled-in one, which
    // is loaded.
    if (chat && chat->enable) {
        m_chatToolUrl = chat->url;
        m_chatAddress = m_road.replaceUrlParam(chat->url);
    }
    m_chatPage->loadUrl(m_chatAddress, QString());
}

// Once the question page has been loaded it stays wanted, even after the room leaves mode 2. For
// example, a room that goes from mode 2 to mode 1 and then enters a breakout room still reloads
// it.
bool MeetingChatView::questionPageWanted() const
{
    return m_road.roomMode() == 2 || !m_questionAddress.isEmpty();
}

void MeetingChatView::onToolListLoaded()
{
    // Before the meeting's start the start itself reads the list.
    if (!m_loggedIn) return;
    // The list's own addresses are compared: filled in, one may differ at every load ({timestamp}).
    const std::optional<ChatToolConfig> chat = m_road.toolConfig(QStringLiteral("chat_id"));
    // If the start found no chat tool, m_chatToolUrl is still unset and the late address differs,
    // so the page loads now. An unchanged list leaves the page, and whatever it holds, alone.
    if (chat && chat->enable && chat->url != m_chatToolUrl) loadChatPage(chat);
    const std::optional<ChatToolConfig> qa = m_road.toolConfig(QStringLiteral("qa_id"));
    if (questionPageWanted() && qa && qa->enable && qa->url != m_questionToolUrl) loadQuestionPage();
    // Done even when nothing was loaded, since the new list can change whether the question tool
    // is available.
    tabBarOnModeChange(m_road.roomMode() == 1);
}

void MeetingChatView::loadQuestionPage()
{
    const std::optional<ChatToolConfig> qa = m_road.toolConfig(QStringLiteral("qa_id"));
    // Leaves before a page is made, so a meeting without the question tool starts no renderer for
    // it. m_questionAddress then stays as it was, and a later mode change or list can try again.
    if (!qa || !qa->enable) return;
    if (!m_questionPage) makeQuestionPage();
    m_questionPage->setAllowedOrigins(m_road.allowedOrigins());
    m_questionToolUrl = qa->url;
    m_questionAddress = m_road.replaceUrlParam(qa->url);
    m_questionPage->loadUrl(m_questionAddress, QString());
}

void MeetingChatView::makeQuestionPage()
{
    // Made when first loaded: a web view starts its renderer as soon as it exists.
    m_questionPage = new ZUVWebWidget(this, QString(), QStringLiteral("QCefBridge"), QSize(), m_profile);
    m_questionPage->setObjectName(QStringLiteral("questionPage"));
    // The dispatcher reads the widget's own id and component (page state, untagged posts); the
    // tool opening reads the properties.
    m_questionPage->setWebCtrlId(QStringLiteral("qa_id"));
    m_questionPage->setWebCtrlComponent(QStringLiteral("qa"));
    m_questionPage->setProperty("webCtrlComponent", QStringLiteral("qa"));
    m_questionPage->setProperty("webCtrlId", QStringLiteral("qa_id"));
    m_tabs->widget(1)->layout()->addWidget(m_questionPage);
    // The router was given a null question page at construction; it has to learn of the new one
    // before that page's calls arrive.
    m_router.setPages(m_chatPage, m_questionPage);
    connect(m_questionPage, &ZUVWebWidget::sigReady, this,
            [this](const QJsonObject&) { switchBadgeMonitor(topHidden()); });
    connect(m_questionPage, &ZUVWebWidget::sigJsCalled, this,
            [this](const QString& m, const QJsonObject& d, const QString& id) {
                handleBridge(m, d, id, m_questionPage);
            });
}

// Tells the chat page the new labels, then brings the question tab in line. Mode 2 labels the
// teacher role "teacher", other modes "host", both translated; the creator's role stays the
// literal "teacher" in every mode.
void MeetingChatView::onMeetingModeChanged(int mode)
{
    // Without meeting info there is no creator to name, so the page is told nothing, yet the
    // question page and tab still follow the mode.
    if (const std::optional<QString> uid = m_road.meetingUid()) {
        const QString teacher = QCoreApplication::translate("QApplication", mode == 2 ? "teacher" : "host");
        const QJsonObject payload{{"product_type", m_road.productType()},
                                  {"roleTag", QJsonObject{{"teacher", teacher}}},
                                  {"creator", QJsonObject{{"uid", *uid}, {"role", "teacher"}}}};
        callJS(QStringLiteral("onMeetingChanged"), compact(payload), m_chatPage);
    }
    // Only the first change to mode 2 loads the page; a return to it later keeps the page as it
    // stands.
    if (mode == 2 && m_questionAddress.isEmpty()) loadQuestionPage();
    tabBarOnModeChange(mode == 1);
}

// Enables the question tab only when the caller does not pass meeting mode and the tool is
// available for the scene and role. The scene comes from roomMode(), not from the argument, so the
// conference must already be in the new mode: with roomMode() still at 1 the tool would be checked
// for "meeting" although a class was announced.
void MeetingChatView::tabBarOnModeChange(bool meetingMode)
{
    const std::optional<ChatToolConfig> qa = m_road.toolConfig(QStringLiteral("qa_id"));
    const QString scene = m_road.roomMode() == 2 ? QStringLiteral("class") : QStringLiteral("meeting");
    const bool available = qa && PluginMgr::isPluginAvailable(*qa, scene, m_road.isMeHost());
    QTabBar* bar = m_tabs->tabBar();
    if (meetingMode || !available) {
        bar->setCursor(Qt::ArrowCursor);
        // Disabling the tab in front makes Qt select another enabled one, so the user is not left
        // on a closed question page.
        m_tabs->setTabEnabled(1, false);
    } else {
        bar->setCursor(Qt::PointingHandCursor);
        m_tabs->setTabEnabled(1, true);
        bar->resize(60, bar->sizeHint().height());
    }
}

// Sends {"type": ..., "data": participant} built from the participant as he is now, not as he was
// at the event. Someone the road cannot describe, such as a user already gone, is skipped.
void MeetingChatView::participantChanged(const QString& userId, const char* type, bool toQuestion)
{
    const std::optional<QJsonObject> participant = m_road.participantJson(userId);
    if (!participant) return;
    const QString json = compact(QJsonObject{{"type", QString::fromLatin1(type)}, {"data", *participant}});
    callJS(QStringLiteral("onParticipantChanged"), json, m_chatPage);
    if (toQuestion) callJS(QStringLiteral("onParticipantChanged"), json, m_questionPage);
}

void MeetingChatView::onHostChangeNotification(const QString& userId)
{
    m_muteAll->setVisible(m_road.isMeHost());
    participantChanged(userId, "update", true);
}

void MeetingChatView::onUserJoinNotification(const QString& userId)
{
    participantChanged(userId, "join", true);
}

void MeetingChatView::onNameChangeNotification(const QString& userId, const QString&)
{
    participantChanged(userId, "update", true);
}

// Ends the wait begun by a click on mute-all: the button is enabled again and its "mute" property
// set to the room's state. That property, "1" or "0", is what the next click reads to choose
// between muting and unmuting. It is set before updateStyle(), so a style rule that depends on it
// sees the new value.
void MeetingChatView::updateChatMuteTooltip(bool muted)
{
    m_muteAll->setEnabled(true);
    m_muteAll->setProperty("mute", muted ? QStringLiteral("1") : QStringLiteral("0"));
    m_muteAll->setToolTip(muted ? tr("unmute all chat") : tr("mute all chat"));
    updateStyle(m_muteAll);
}

void MeetingChatView::on_allMuteState_changed(bool muted)
{
    updateChatMuteTooltip(muted);
    tellChatMute();
}

void MeetingChatView::tellChatMute()
{
    // A road without selfChatMuted reports the user as not muted.
    const bool muted = m_road.selfChatMuted && m_road.selfChatMuted();
    callJS(QStringLiteral("onChatMuteChanged"), compact(QJsonObject{{"muted", muted}}), m_chatPage);
}

void MeetingChatView::on_toolButtonChatMuteAll_clicked()
{
    if (isFastClick(m_muteAll, 300)) return;
    const bool muted = m_muteAll->property("mute").toString() == QLatin1String("1");
    m_road.log(3, QStringLiteral("[%1] in, muted:%2.")
                      .arg(QStringLiteral("on_toolButtonChatMuteAll_clicked"))
                      .arg(int(muted)));
    // Asks for the opposite of the state shown: with "mute" at "1" it requests unmuting. The
    // property is left alone and the button disabled until the roster reports the room's new
    // state, so the tooltip never runs ahead of the conference.
    m_road.muteAllChat(!muted);
    m_muteAll->setEnabled(false);
}

// Reports one fact in several forms. For hidden = true the chat page gets monitor {"state":true},
// onWindowHide {} and onVisibilityChanged {"visible":false}; note that the last has the opposite
// sense. The question page receives only the visibility event.
void MeetingChatView::switchBadgeMonitor(bool hidden)
{
    callJS(QStringLiteral("monitor"), compact(QJsonObject{{"state", hidden}}), m_chatPage);
    callJS(hidden ? QStringLiteral("onWindowHide") : QStringLiteral("onWindowShow"), QStringLiteral("{}"),
           m_chatPage);
    const QString visible = compact(QJsonObject{{"visible", !hidden}});
    callJS(QStringLiteral("onVisibilityChanged"), visible, m_chatPage);
    callJS(QStringLiteral("onVisibilityChanged"), visible, m_questionPage);
}

void MeetingChatView::handleBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                                   QWidget* page)
{
    m_router.handleBridge(method, data, callbackId, page);
}

void MeetingChatView::onQuestionAction(const QString& event, const QJsonObject& data)
{
    callJS(event, compact(data), m_questionPage);
}

void MeetingChatView::onTextMessageReceived(const QString& senderId, QJsonObject& message)
{
    const CustomMessageRoute route = m_messages.route(senderId, message);
    if (route.target == CustomMessageRoute::Target::Question)
        onQuestionAction(QStringLiteral("onMessage"), route.payload);
    else if (route.target == CustomMessageRoute::Target::Chat)
        callJS(QStringLiteral("onMessage"), compact(route.payload), m_chatPage);
    else
        deliverOutsidePanel(m_road, route);
}

// Routes the message only to learn its target and delivers nothing. ChatPanel uses it to decide
// whether a message is worth making the chat for.
bool MeetingChatView::isForChatPage(const ChatPanelRoad& road, const QString& senderId, const QJsonObject& message)
{
    return messageRouter(road).route(senderId, message).target == CustomMessageRoute::Target::Chat;
}

void MeetingChatView::deliverWithoutPanel(const ChatPanelRoad& road, const QString& senderId,
                                          const QJsonObject& message)
{
    deliverOutsidePanel(road, messageRouter(road).route(senderId, message));
}

void MeetingChatView::setReceivedMsgNotifyOptions(bool enable, int limit, bool self)
{
    callJS(QStringLiteral("setReceivedMessagesNotifyOptions"),
           compact(QJsonObject{{"enable", enable}, {"limit", limit}, {"self", self}}), m_chatPage);
}

// Encodes on a worker thread, as compressing a large picture would stall the window, and brings
// the JSON back to the main thread for delivery. The pixmap becomes a QImage first, because
// QPixmap belongs to the GUI thread while QImage may be used on others. The room is noted here,
// giving a second check after the one made when the capture ended.
void MeetingChatView::sendScreenShot(const QPixmap& pixmap, QWidget* page)
{
    const QImage image = pixmap.toImage();
    // The worker only carries these guarded pointers along; they are tested and used on the main
    // thread, where the widgets are also destroyed, so none can vanish between test and use.
    QPointer<MeetingChatView> self(this);
    QPointer<QWidget> target(page);
    const int room = m_roomEntries;
    std::thread([image, self, target, room] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG is lossless, so quality 0 costs encoding time, not picture detail, and gives a
        // smaller file to pass to the page.
        image.save(&buffer, "png", 0);
        const QString json = compact(
            QJsonObject{{"type", "image/png"},
                        {"url", QString::fromLatin1(png.toBase64())},
                        {"name", QStringLiteral("shot-%1.png").arg(QDateTime::currentMSecsSinceEpoch())}});
        // The panel may be gone by now: the result goes to the main thread, where the panel, its
        // room and the page are tested again.
        QMetaObject::invokeMethod(
            qApp,
            [self, target, json, room] {
                if (!self) return;
                // The page was reloaded for another room meanwhile: its chat is not the one asked.
                if (self->m_roomEntries != room) {
                    self->m_road.log(2, QStringLiteral("[sendScreenShot]: encoded for the last room, not sent."));
                    return;
                }
                emit self->sig_sendScreenPixmap(json, target.data());
            },
            Qt::QueuedConnection);
    }).detach();
}

void MeetingChatView::on_sig_sendScreenPixmap(const QString& json, QWidget* page)
{
    callJS(QStringLiteral("onSendImage"), json, page);
}

// The text must be marked with QT_TR_NOOP where it is written, since the translation tools cannot
// collect it from tr() on a variable. Text without a translation comes back unchanged, and both
// language entries are then equal.
void MeetingChatView::tip(const char* text)
{
    const QJsonObject payload{
        {"type", "info"},
        {"duration", 3},
        {"tip", QJsonObject{{"zh-CN", tr(text)}, {"en-US", QString::fromUtf8(text)}}}};
    callJS(QStringLiteral("onTip"), compact(payload), m_chatPage);
}

// Reads the whole file on the calling thread and sends it inline. The type follows the file's
// extension, not its content: "cat.png" becomes "image/png". A file that cannot be opened gives a
// tip in the chat and sends no image.
void MeetingChatView::on_sendImage(const QString&, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tip(QT_TR_NOOP("Failed to open image file."));
        return;
    }
    const QByteArray bytes = file.readAll();
    callJS(QStringLiteral("onSendImage"),
           compact(QJsonObject{{"type", "image/" + QFileInfo(path).suffix()},
                               {"url", QString::fromLatin1(bytes.toBase64())}}),
           m_chatPage);
}

void MeetingChatView::on_btnPopup_clicked(bool popup)
{
    m_road.log(
        3, QStringLiteral("[%1] in, popup:%2.").arg(QStringLiteral("on_btnPopup_clicked")).arg(int(popup)));
}

void MeetingChatView::on_toolButtonOnTop_clicked(bool onTop)
{
    m_road.log(3, QStringLiteral("[%1] in, on top:%2.")
                      .arg(QStringLiteral("on_toolButtonOnTop_clicked"))
                      .arg(int(onTop)));
    emit sig_popup(onTop);
    // The property is set before updateStyle(), so the refreshed style can depend on it. Raising
    // the window is left to whoever listens to sig_popup; the tooltip names what the next click
    // will do.
    setProperty("popProperty", onTop);
    m_onTop->setToolTip(onTop ? tr("Cancel window on top") : tr("Always on top"));
    updateStyle(this);
}

void MeetingChatView::on_toolButtonMoveOutside_clicked(bool out)
{
    m_road.log(3, QStringLiteral("[%1] in, move outside:%2.")
                      .arg(QStringLiteral("on_toolButtonMoveOutside_clicked"))
                      .arg(int(out)));
    // Only the notice is given here; no window is moved.
    tip(out ? QT_TR_NOOP("The chat window has been moved out of the classroom, it will not be recorded during "
                         "lesson recording.")
            : QT_TR_NOOP("The chat window has been returned to the classroom."));
}

void MeetingChatView::on_toolButtonClose_clicked()
{
    // Hides the window instead of destroying it, so the pages stay loaded. If the badge monitor is
    // on, the hide event tells them they are out of sight before sig_close goes out.
    if (window()->isWindow()) window()->hide();
    emit sig_close();
}

void MeetingChatView::on_toolButtonReload_clicked()
{
    // Uses the page's own reload, so neither the tool list nor the allowed origins are read again,
    // unlike in loginChatroom(). The question page may not have been made, hence the test.
    if (m_tabs->currentIndex() == 0)
        m_chatPage->reload();
    else if (m_questionPage)
        m_questionPage->reload();
}

void MeetingChatView::mousePressEvent(QMouseEvent* event)
{
    // Keeps a press on the panel from travelling on to a parent widget when the panel is framed in
    // another window.
    event->accept();
}

void MeetingChatView::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close itself on Escape; ignoring the key keeps the chat open and lets a parent
    // handle it.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MeetingChatView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_badgeMonitor) switchBadgeMonitor(false);
}

void MeetingChatView::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Passes true outright instead of asking topHidden(): a panel hidden inside a window that is
    // still visible is out of sight too, though its window is not hidden.
    if (m_badgeMonitor) switchBadgeMonitor(true);
}
