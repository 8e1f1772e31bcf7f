/*
 * Runs the toolbar a sharer sees: an information strip, and a button panel that folds away when
 * the pointer has been gone for a while. Clicks become requests to the conference or signals of
 * the UI service, and most buttons do not change their own look. The new state comes back through
 * service signals, whose handlers store it as dynamic properties that serve both the style sheet
 * and the next click. Many handlers pass the same state on to the native panel, so the two stay
 * alike. The form must be built before anything else, and hiding the toolbar resets it for the
 * next share.
 */
#include "ShareToolbarWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppData.h"
#include "ConferenceManager.h"
#include "analytics/SensorsDataInMeeting.h"
#include "buttons/IconButton.h"
#include "buttons/ZUVMenuButton.h"
#include "dialogs/CustomMessageBox.h"
#include "hubs/QMeetingService.h"
#include "hubs/QUIService.h"
#include "hubs/RosterService.h"
#include "hubs/ToastManager.h"
#include "labels/ZUVAduioLabel.h"
#include "native/MeetingShareManagerMac.h"
#include "util/Singleton.h"
#include "util/Utils.h"

#include "AdmissionService.h"
#include "ChatHub.h"
#include "LocalRecordService.h"
#include "MeetingMenuManager.h"
#include "window/TranslucentWindow.h"

namespace {

QString tr_(const char* text)
{
    return QCoreApplication::translate("ShareToolbarWidget", text);
}

// Uses the bottom bar's translation context, so texts shared with that bar need no second
// translation.
QString bar(const char* text)
{
    return QCoreApplication::translate("BottomBar", text);
}

// Gives null when no record service is installed or it is of another class, so callers have to
// test the result. menus() works the same way.
LocalRecordService* recorder()
{
    return dynamic_cast<LocalRecordService*>(RecordService::getInstance());
}

void uiLog(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

void toast(const QString& text)
{
    if (ToastManager* t = ToastManager::getInstance()) t->showToast(6, text, QPoint(0, 0), Qt::AlignBottom);
}

MeetingMenuManager* menus()
{
    return dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance());
}

// The object name is more than a label: the name-based slot connection in buildForm depends on it,
// and style sheets can select by it.
template <class T>
T* make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The layout has no owner yet. The caller must install it on a widget or add it to another layout.
QHBoxLayout* row(int spacing, const char* name)
{
    auto* l = new QHBoxLayout;
    l->setObjectName(QString::fromLatin1(name));
    l->setSpacing(spacing);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

}  // namespace

ShareToolbarWidget::ShareToolbarWidget(QWidget* parent) : ZUVWidgetExt(parent)
{
    // Everything below uses the child widgets, which are null or unset until the form is built.
    buildForm();
    for (QWidget* w : std::initializer_list<QWidget*>{toolButtonSelectAudio, toolButtonSharePCAudio,
                                                      toolButtonViewWhiteboard, labelLive, labelRecord})
        w->hide();
    labelAudio->setMargins(6, 2, 6, 6.5);
    toolButtonShareStop->setCursor(Qt::PointingHandCursor);
    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    initWidgets();
    moveByDrag = false;

    // The timer repeats. A tick ignored because a menu is open is thus followed by another try 6
    // seconds later.
    m_autoHide.setInterval(6000);
    connect(&m_autoHide, &QTimer::timeout, this, &ShareToolbarWidget::on_slot_timeout_autoHide);

    // These signals are connected by hand because no child is named toolButtonAudioSetting,
    // toolButtonVideoSetting or toolButtonRecordSetting, so connecting by name finds nothing for
    // them. The plain clicks of the same buttons are connected by name.
    connect(toolButtonAudio, &ZUVMenuButton::sgnClicked, this, &ShareToolbarWidget::on_toolButtonAudioSetting_clicked);
    connect(toolButtonCamera, &ZUVMenuButton::sgnClicked, this, &ShareToolbarWidget::on_toolButtonVideoSetting_clicked);
    connect(toolButtonRecord, &ZUVMenuButton::sgnClicked, this,
            &ShareToolbarWidget::on_toolButtonRecordSetting_clicked);
    if (QMeetingService* meeting = QMeetingService::getInstance()) {
        connect(meeting, &QMeetingService::PCSoundStatusChanged, this, &ShareToolbarWidget::onPCSoundStatusChanged);
        connect(meeting, &QMeetingService::liveStatusChanged, this, &ShareToolbarWidget::onLiveStatusChanged);
        // The link down (5) until the meeting is back (3) or lost (6, 7): the meeting window, which
        // says so, is hidden while sharing.
        connect(meeting, &QMeetingService::meetingStatusChanged, this, [](int status, const QString&, int) {
            // Status 5 turns the notice on, and 3, 6 and 7 turn it off. Any other status leaves it
            // as it stands.
            if (status == 5 || status == 3 || status == 6 || status == 7)
                MeetingShareManagerMac::updateReconnecting(status == 5);
        });
    }
    // The three signals share one slot, which reads the whole recording state again, so their
    // order and arguments do not matter.
    if (LocalRecordService* record = recorder()) {
        connect(record, &LocalRecordService::sig_otherRecording, this, &ShareToolbarWidget::onSlotRecordStatusChanged);
        connect(record, &LocalRecordService::sig_cloudRecordStatus, this,
                &ShareToolbarWidget::onSlotRecordStatusChanged);
        connect(record, &LocalRecordService::sig_selfLocalRecordStatus, this,
                &ShareToolbarWidget::onSlotRecordStatusChanged);
    }
    // The roster registry's signals, when the registry is installed. The native panel learns the
    // own microphone from here: it decides the re-mute after computer sound.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance())) {
        // Just a QObject is known here, so the connection goes by signature text. The check avoids
        // a failed connection at run time when the registry lacks the signal. The slot takes two
        // arguments, and the signal's third is dropped.
        if (roster->metaObject()->indexOfSignal("sig_userRaiseHandStatusChanged(QString,bool,bool)") >= 0)
            connect(roster, SIGNAL(sig_userRaiseHandStatusChanged(QString, bool, bool)), this,
                    SLOT(onUserHandStatusChanged(QString, bool)));
        if (roster->metaObject()->indexOfSignal("sig_userAudioStatusChanged(QString,bool,bool,bool)") >= 0)
            connect(roster, SIGNAL(sig_userAudioStatusChanged(QString, bool, bool, bool)), this,
                    SLOT(onUserAudioStatusChanged(QString, bool, bool, bool)));
    }
    if (auto* chat = dynamic_cast<ChatHub*>(ChatService::getInstance()))
        connect(chat, &ChatHub::sigRefreshUnreadBadge, this, &ShareToolbarWidget::onRefreshChatUnreadBadge);
    if (auto* admission = dynamic_cast<AdmissionService*>(ApplyJoinService::getInstance()))
        connect(admission, &AdmissionService::sig_updateBadge, this, &ShareToolbarWidget::on_sig_updateApplyJoinBadge);
    if (QUIService* ui = QUIService::getInstance()) {
        // Queued, so the microphone buttons are swapped from the event loop and not in the middle
        // of the code that announced the change.
        connect(ui, &QUIService::SgnPCAudioConnected, this, &ShareToolbarWidget::onPCAudioConnected,
                Qt::QueuedConnection);
        connect(ui, &QUIService::SgnPCAudioDisconnected, this, &ShareToolbarWidget::onPCAudioDisconnected,
                Qt::QueuedConnection);
    }
    // The screen's logical resolution goes along with the style sheet, with 96 as the value when
    // there is no primary screen.
    ReloadStyleSheet(this, QStringLiteral(":/qss/%1.qss").arg(QStringLiteral("ShareToolbarWidget")),
                     QGuiApplication::primaryScreen() ? int(QGuiApplication::primaryScreen()->logicalDotsPerInch())
                                                      : 96);
}

ShareToolbarWidget::~ShareToolbarWidget()
{
    m_autoHide.stop();
}

void ShareToolbarWidget::buildForm()
{
    setObjectName("ShareToolbarWidget");
    setWindowTitle(tr_("Meeting Share Controls"));
    resize(1030, 64);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);
    // The window's size limits follow the layout's content, which changes when the button panel is
    // hidden or shown.
    vertical->setSizeConstraint(QLayout::SetMinAndMaxSize);

    bottomFrame = make<QFrame>(this, "bottomFrame");
    auto* h6 = row(0, "horizontalLayout_6");
    bottomFrame->setLayout(h6);
    meetingInfoFrame = make<QFrame>(bottomFrame, "meetingInfoFrame");
    // Equal stretches on both sides keep the information strip centred when its labels come and
    // go.
    h6->addStretch();
    h6->addWidget(meetingInfoFrame);
    h6->addStretch();
    auto* h7 = row(24, "horizontalLayout_7");
    h7->setContentsMargins(8, 0, 0, 0);
    meetingInfoFrame->setLayout(h7);
    auto* h4 = row(8, "horizontalLayout_4");
    labelShareIcon = make<QLabel>(meetingInfoFrame, "labelShareIcon");
    labPause = make<QLabel>(meetingInfoFrame, "labPause");
    labPause->setAlignment(Qt::AlignCenter);
    h4->addWidget(labelShareIcon);
    h4->addWidget(labPause);
    auto* h5 = row(8, "horizontalLayout_5");
    frameAudio = make<QFrame>(meetingInfoFrame, "frameAudio");
    auto* v2 = new QVBoxLayout(frameAudio);
    v2->setObjectName("verticalLayout_2");
    v2->setSpacing(0);
    v2->setContentsMargins(0, 0, 0, 0);
    labelAudio = make<ZUVAduioLabel>(frameAudio, "labelAudio");
    v2->addWidget(labelAudio);
    labelRecord = make<QLabel>(meetingInfoFrame, "labelRecord");
    labelLive = make<QLabel>(meetingInfoFrame, "labelLive");
    toolButtonShareStop = make<QToolButton>(meetingInfoFrame, "toolButtonShareStop");
    // The stop button keeps its natural width but grows to the full height of the strip.
    toolButtonShareStop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    for (QWidget* w : std::initializer_list<QWidget*>{frameAudio, labelRecord, labelLive, toolButtonShareStop})
        h5->addWidget(w);
    h7->addLayout(h4);
    h7->addLayout(h5);
    // Added first, bottomFrame stands above topFrame in the window, contrary to what the names
    // suggest.
    vertical->addWidget(bottomFrame);

    topFrame = make<QFrame>(this, "topFrame");
    auto* grid = new QGridLayout(topFrame);
    grid->setObjectName("gridLayout");
    grid->setSizeConstraint(QLayout::SetMinAndMaxSize);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(4, 0, 10, 0);
    toolButtonSelectAudio = make<QToolButton>(topFrame, "toolButtonSelectAudio");
    toolButtonAudio = make<ZUVMenuButton>(topFrame, "toolButtonAudio");
    auto* h1 = row(1, "horizontalLayout");
    h1->addWidget(toolButtonSelectAudio);
    h1->addWidget(toolButtonAudio);
    grid->addLayout(h1, 0, 0);
    toolButtonCamera = make<ZUVMenuButton>(topFrame, "toolButtonCamera");
    auto* h2 = row(1, "horizontalLayout_2");
    h2->addWidget(toolButtonCamera);
    grid->addLayout(h2, 0, 1);
    toolButtonSpeaker = make<QToolButton>(topFrame, "toolButtonSpeaker");
    // A checkable button flips itself before its clicked slot runs, so the slot gets the new state
    // and has to undo the flip if it drops the click.
    toolButtonSpeaker->setCheckable(true);
    auto* h3 = row(1, "horizontalLayout_3");
    h3->addWidget(toolButtonSpeaker);
    grid->addLayout(h3, 0, 2);
    toolButtonNewShare = make<QToolButton>(topFrame, "toolButtonNewShare");
    grid->addWidget(toolButtonNewShare, 0, 3);
    toolButtonSharePause = make<QToolButton>(topFrame, "toolButtonSharePause");
    grid->addWidget(toolButtonSharePause, 0, 5);
    toolButtonSharePCAudio = make<QToolButton>(topFrame, "toolButtonSharePCAudio");
    grid->addWidget(toolButtonSharePCAudio, 0, 6);
    toolButtonMember = make<QToolButton>(topFrame, "toolButtonMember");
    grid->addWidget(toolButtonMember, 0, 7);
    toolButtonRecord = make<ZUVMenuButton>(topFrame, "toolButtonRecord");
    grid->addWidget(toolButtonRecord, 0, 8);
    toolButtonApps = make<QToolButton>(topFrame, "toolButtonApps");
    grid->addWidget(toolButtonApps, 0, 10);
    toolButtonViewWhiteboard = make<QToolButton>(topFrame, "toolButtonViewWhiteboard");
    toolButtonViewWhiteboard->setCheckable(true);
    grid->addWidget(toolButtonViewWhiteboard, 0, 11);
    toolButtonTagging = make<QToolButton>(topFrame, "toolButtonTagging");
    grid->addWidget(toolButtonTagging, 0, 12);
    toolButtonMore = make<IconButton>(topFrame, "toolButtonMore");
    grid->addWidget(toolButtonMore, 0, 13);
    vertical->addWidget(topFrame);

    labPause->setText(tr_("Your sharing is paused"));
    toolButtonShareStop->setText(tr_("Stop Share"));
    toolButtonNewShare->setText(tr_("New Share"));
    toolButtonSelectAudio->setText(tr_("Select PC audio"));
    toolButtonAudio->setText(tr_("Microphone"));
    toolButtonMember->setText(tr_("Participants"));
    toolButtonSharePause->setText(tr_("Pause Share"));
    toolButtonMore->setText(tr_("More"));
    toolButtonCamera->setText(tr_("Camera"));
    toolButtonTagging->setText(tr_("Annotation"));
    toolButtonViewWhiteboard->setText(tr_("View whiteboard"));
    toolButtonSpeaker->setText(tr_("Speaker"));
    toolButtonApps->setText(tr_("Apps"));
    toolButtonSharePCAudio->setText(tr_("Share Audio"));
    // Has to come last: it connects the on_<object name>_<signal> slots to children that already
    // exist and carry their names. A button renamed without its slot stops reacting.
    QMetaObject::connectSlotsByName(this);
}

void ShareToolbarWidget::initWidgets()
{
    // The casts give the braced list a single element type, as some of these buttons are
    // subclasses of QToolButton. The speaker and record buttons are not in the list and get just
    // the tool button style below.
    for (QToolButton* b : {toolButtonSelectAudio, static_cast<QToolButton*>(toolButtonAudio),
                           static_cast<QToolButton*>(toolButtonCamera), toolButtonNewShare, toolButtonSharePause,
                           toolButtonMember, toolButtonApps, toolButtonSharePCAudio, toolButtonViewWhiteboard,
                           toolButtonTagging, static_cast<QToolButton*>(toolButtonMore)}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    toolButtonSpeaker->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolButtonRecord->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolButtonShareStop->setToolButtonStyle(Qt::ToolButtonTextOnly);
    meetingInfoFrame->installEventFilter(this);
    installEventFilter(this);
    // Both devices start as muted until a status signal says otherwise. The values also steer the
    // first click, which would ask to unmute.
    setCameraMute(true);
    setMicophoneMute(true);
    setRecordingState(false);
    // The panel outlives the meeting: a live stream or a lost link of the last one is not this one's.
    MeetingShareManagerMac::updateLivingState(false);
    MeetingShareManagerMac::updateReconnecting(false);
    updateShareStatus(false);
    toolButtonSpeaker->setChecked(false);
    resetToolbar();
    toolButtonSpeaker->hide();
    MeetingMenuManager* m = menus();
    // The apps button is shown when there is a menu manager and it has tools to list;
    // updateConferenceId evaluates this again.
    toolButtonApps->setVisible(m && m->hasToolsList());
    ConferenceManager* cm = ConferenceManager::getInstance();
    toolButtonTagging->setVisible(cm->isMeetingModuleValid(5));
    toolButtonNewShare->setVisible(cm->isMeetingModuleValid(6));
    setStyleProp(meetingInfoFrame, "status", QStringLiteral("Normal"));
    SetDropShadowEffect(topFrame, 8);
}

// Qt does not apply property selectors again when a dynamic property changes, so the style is
// refreshed after each write. Several of these properties are also read back as state, for example
// "mute" and "recording", so their names must match in both places.
void ShareToolbarWidget::setStyleProp(QWidget* widget, const char* name, const QVariant& value)
{
    widget->setProperty(name, value);
    updateStyle(widget);
}

// Changes the toolbar alone. Handlers of real status changes tell the native panel themselves.
void ShareToolbarWidget::setMicophoneMute(bool muted)
{
    setStyleProp(toolButtonAudio, "mute", muted);
    setStyleProp(labelAudio, "mute", muted);
}

void ShareToolbarWidget::setCameraMute(bool muted)
{
    setStyleProp(toolButtonCamera, "mute", muted);
}

// The "recording" property decides whether a click on the record button may stop anything.
// labelRecord is set here for the user's own view; onSlotRecordStatusChanged widens it afterwards.
void ShareToolbarWidget::setRecordingState(bool recording)
{
    setStyleProp(toolButtonRecord, "recording", recording);
    toolButtonRecord->setText(recording ? bar("Complete") : bar("Record"));
    labelRecord->setVisible(recording);
    MeetingShareManagerMac::updateRecordingState(recording);
}

// Shows a state but does not pause or resume the share.
void ShareToolbarWidget::updateShareStatus(bool paused)
{
    uiLog(3, QStringLiteral("[%1] in, pause:%2.").arg(QStringLiteral("updateShareStatus")).arg(paused));
    toolButtonSharePause->setText(paused ? tr_("Resume Share") : tr_("Pause Share"));
    labPause->setText(paused ? tr_("Your sharing is paused") : tr_("Your are sharing"));
    // Must be written before updateInfoFrameStyle, which reads "SharePause" back to choose the
    // strip's look.
    setStyleProp(toolButtonSharePause, "SharePause", paused);
    updateInfoFrameStyle();
}

void ShareToolbarWidget::updateInfoFrameStyle()
{
    // isHidden tells whether the panel itself was folded. isVisible would also be false while the
    // whole toolbar is not shown, and the strip would then wrongly turn mini.
    const bool mini = topFrame->isHidden();
    const bool paused = toolButtonSharePause->property("SharePause").toBool();
    uiLog(2, QStringLiteral("[%1]pause:%2,mini mode:%3").arg(QStringLiteral("updateInfoFrameStyle")).arg(paused).arg(mini));
    // Two flags give four looks: running and unfolded is "Normal", running and folded "Mini",
    // paused and unfolded "PauseNormal", paused and folded "PauseMini".
    setStyleProp(meetingInfoFrame, "status",
                 paused ? (mini ? QStringLiteral("PauseMini") : QStringLiteral("PauseNormal"))
                        : (mini ? QStringLiteral("Mini") : QStringLiteral("Normal")));
    setStyleProp(toolButtonShareStop, "miniMode", mini ? QStringLiteral("1") : QStringLiteral("0"));
    // The strip shows the microphone level while the panel, with its microphone button, is folded
    // away.
    labelAudio->setVisible(mini);
}

// Room mode 2 uses the roster wording, other modes the participants wording: untranslated, 12
// people read "Roster(12)" or "Participants(12)". The native panel is told to refresh without
// being given the number.
void ShareToolbarWidget::updateMemberCount()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    const int count = cm->getParticipantsCount();
    toolButtonMember->setText(cm->roomMode() == 2 ? bar("Roster(%1)").arg(count) : bar("Participants(%1)").arg(count));
    MeetingShareManagerMac::updateMemberCount();
}

// Evaluates again which buttons the conference permits, then refreshes the count. Annotation is
// hidden here and comes back through setAnnotateEnabled.
void ShareToolbarWidget::updateConferenceId()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    MeetingMenuManager* m = menus();
    toolButtonApps->setVisible(m && m->hasToolsList());
    toolButtonMember->setVisible(cm->isMeetingModuleValid(4));
    // One kind of recording, local or cloud, is enough for the button to appear.
    toolButtonRecord->setVisible(cm->isLocalRecordEnabled() || cm->isCloudRecordEnabled());
    toolButtonSharePCAudio->hide();
    toolButtonTagging->hide();
    updateMemberCount();
}

void ShareToolbarWidget::setAnnotateEnabled(bool enabled)
{
    uiLog(3, QStringLiteral("[%1] in, enabled:%2.").arg(QStringLiteral("setAnnotateEnabled")).arg(enabled));
    toolButtonTagging->setVisible(enabled);
}

// Runs at construction and whenever the toolbar is hidden. It does not unfold the button panel: a
// folded toolbar stays folded until showToolbar, the pointer or a participant's hand signal opens
// it.
void ShareToolbarWidget::resetToolbar()
{
    m_autoHide.stop();
    updateShareStatus(false);
    on_btnMoveDown_clicked(false);
    toolButtonViewWhiteboard->setChecked(false);
    toolButtonViewWhiteboard->setText(tr_("View whiteboard"));
    setStyleProp(toolButtonSharePCAudio, "started", false);
}

void ShareToolbarWidget::setParentRect(const QRect& r)
{
    uiLog(3, QStringLiteral("[%1],x:%2,y:%3,w:%4,h:%5.")
                 .arg(QStringLiteral("setParentRect"))
                 .arg(r.x())
                 .arg(r.y())
                 .arg(r.width())
                 .arg(r.height()));
}

// The countdown is stopped and not started again, so the panel stays open until another event,
// such as the pointer leaving, starts it.
void ShareToolbarWidget::showToolbar()
{
    m_autoHide.stop();
    topFrame->show();
    updateInfoFrameStyle();
}

// Centres the toolbar across the area and lets it reach slightly past the lower edge. For a
// 1920x1080 area at the origin and a 1030x64 toolbar, x is (1920 - 1030) / 2 = 445 and y is 1079 +
// 8 - 64 = 1023.
void ShareToolbarWidget::on_slot_updatePos(QRect area)
{
    setParentRect(area);
    const int w = width(), h = height();
    const int x = area.left() + (area.width() - w) / 2;
    uiLog(3, QString::asprintf("[%s]x=%d,y=%d,wid=%d,hei=%d.", "on_slot_updatePos", x, area.top(), w, h));
    // A countdown already running is left alone, so frequent position updates do not keep the
    // panel open.
    if (!m_autoHide.isActive()) m_autoHide.start();
    setGeometry(x, area.bottom() + 8 - h, w, h);
}

void ShareToolbarWidget::on_slot_timeout_autoHide()
{
    // Folding now would take away the button an open menu belongs to. The timer is left running so
    // that the next tick tries again.
    if (m_menuShowing) return;
    m_autoHide.stop();
    uiLog(3, QStringLiteral("[%1],x:%2,y:%3").arg(QStringLiteral("on_slot_timeout_autoHide")).arg(x()).arg(y()));
    topFrame->hide();
    // Has to follow the hide, because the style is chosen from the panel's hidden state.
    updateInfoFrameStyle();
}

// Holds off folding until onSlotMenuAboutToHide clears the flag, so the two slots must be called
// in pairs.
void ShareToolbarWidget::onSlotMenuAboutToShow()
{
    m_menuShowing = true;
}

void ShareToolbarWidget::onSlotMenuAboutToHide()
{
    m_menuShowing = false;
}

void ShareToolbarWidget::onSlotSpeakerMuteChanged(bool muted)
{
    // Checked means muted. setChecked does not emit clicked, so showing the state sends no new
    // request to the conference.
    toolButtonSpeaker->setChecked(muted);
}

void ShareToolbarWidget::onUserRoleChanged(QString)
{
    uiLog(3, QStringLiteral("onUserRoleChanged"));
    ConferenceManager* cm = ConferenceManager::getInstance();
    // A role change can alter who may control the recording. The test is needed because the slot
    // shows the record button unconditionally, even where no recording is enabled.
    if (cm->isLocalRecordEnabled() || cm->isCloudRecordEnabled()) onSlotRecordStatusChanged();
}

void ShareToolbarWidget::onLocalVideoStatusChanged(bool cameraOff)
{
    setCameraMute(cameraOff);
    MeetingShareManagerMac::updateSelfVideoState(cameraOff);
}

void ShareToolbarWidget::onAudioVolumeIndication(QString, unsigned volume, int)
{
    // The doubled level goes to the label, the button and the native panel alike, so a volume of
    // 60 is drawn as 120 in all three.
    const int level = int(2 * volume);
    labelAudio->setVolume(level);
    toolButtonAudio->setVolume(level);
    MeetingShareManagerMac::updateSelfAudioVolumn(level);
}

void ShareToolbarWidget::onUserAudioStatusChanged(QString userId, bool muted, bool, bool)
{
    // The registry reports every participant, and just the user's own microphone belongs on this
    // toolbar.
    if (!ConferenceManager::getInstance()->isMySelf(userId)) return;
    setMicophoneMute(muted);
    MeetingShareManagerMac::updateSelfAudioState(muted);
}

void ShareToolbarWidget::onUserHandStatusChanged(QString userId, bool lowered)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    // A hand matters to the host alone, and the id must still belong to someone in the meeting.
    if (!cm->getParticipantById(userId.toStdWString()) || !cm->isMeHost()) return;
    if (!isHidden()) {
        // The panel is unfolded first because the toast for a raised hand is placed at the
        // participants button, which has to be on show.
        m_autoHide.stop();
        topFrame->show();
        updateInfoFrameStyle();
        // With the pointer over the toolbar the countdown stays off; leaveEvent starts it once the
        // pointer goes.
        if (!geometry().contains(QCursor::pos())) m_autoHide.start();
        if (ToastManager* toasts = ToastManager::getInstance()) {
            if (lowered) {
                toasts->showToast(2, userId, QPoint(-4000, -2500), Qt::AlignBottom);
            } else {
                const QRect member = toolButtonMember->rect();
                // The button's rectangle is in its own coordinates, so the middle of its lower
                // edge is mapped to the screen for the toast.
                toasts->showToast(1, userId, toolButtonMember->mapToGlobal(QPoint(member.center().x(), member.bottom())),
                                  Qt::AlignBottom);
            }
        }
    }
    // Hidden or not: the panel checks for itself whether it is up.
    MeetingShareManagerMac::showUserHandStatusChanged(userId, lowered);
}

void ShareToolbarWidget::onPCSoundStatusChanged(bool on)
{
    // A reference into the application data: the tests below compare with the previous state, so
    // the new one may be stored only after them. A repeated report of "on" therefore brings no
    // second toast, whereas "off" depends on the toolbar not being hidden.
    bool& sharing = Singleton<AppData>::instance()->shareComputerSound;
    if (on && !sharing) {
        toast(tr_("PC audio is sharing"));
        SensorsDataInMeeting::addEventValue("com_meeting_share_device_audio", "", "status", 1);
    } else if (!on && !isHidden()) {
        toast(tr_("PC audio sharing stopped"));
        SensorsDataInMeeting::addEventValue("com_meeting_share_device_audio", "", "status", 0);
    }
    sharing = on;
    MeetingShareManagerMac::updateDesktopAudioState(on);
    setStyleProp(toolButtonSharePCAudio, "started", on);
}

void ShareToolbarWidget::onLiveStatusChanged(int status)
{
    // Status 1 counts as live, and even then the label appears only if the conference allows it to
    // be shown.
    const bool live = status == 1 && ConferenceManager::getInstance()->canShowLiveStatus();
    labelLive->setVisible(live);
    MeetingShareManagerMac::updateLivingState(live);
}

// The microphone button and the button for choosing computer audio replace each other: this slot
// and onPCAudioDisconnected must switch both, or the two would stand side by side.
void ShareToolbarWidget::onPCAudioConnected()
{
    toolButtonSelectAudio->hide();
    toolButtonAudio->show();
    MeetingShareManagerMac::updatePCAudioConnected(true);
}

void ShareToolbarWidget::onPCAudioDisconnected()
{
    toolButtonAudio->hide();
    toolButtonSelectAudio->show();
    MeetingShareManagerMac::updatePCAudioConnected(false);
}

void ShareToolbarWidget::on_toolButtonAudio_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonAudio_clicked")));
    if (isFastClick(toolButtonAudio, 300)) return;
    // The request is the opposite of the state shown: with "mute" true the conference is asked to
    // unmute. The button changes when onUserAudioStatusChanged reports the result, not here.
    const bool mute = toolButtonAudio->property("mute").toBool();
    ConferenceManager::getInstance()->muteLocalMicrophone(!mute, false);
}

void ShareToolbarWidget::on_toolButtonAudioSetting_clicked(QPoint p)
{
    if (MeetingMenuManager* m = menus()) m->showAudioDeviceMenu(this, toolButtonAudio, p, Qt::AlignTop);
}

void ShareToolbarWidget::on_toolButtonCamera_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonCamera_clicked")));
    if (isFastClick(toolButtonCamera, 300)) return;
    ConferenceManager::getInstance()->muteLocalVideo(!toolButtonCamera->property("mute").toBool());
}

void ShareToolbarWidget::on_toolButtonVideoSetting_clicked(QPoint p)
{
    if (MeetingMenuManager* m = menus()) m->showVideoDeviceMenu(this, toolButtonCamera, p, Qt::AlignTop);
}

void ShareToolbarWidget::on_toolButtonSpeaker_clicked(bool checked)
{
    uiLog(3, QStringLiteral("[%1] in, checked:%2.").arg(QStringLiteral("on_toolButtonSpeaker_clicked")).arg(checked));
    if (isFastClick(toolButtonSpeaker, 300)) {
        // The click has already flipped the button. A dropped click has to flip it back, or it
        // would show a state the conference was not asked for.
        toolButtonSpeaker->setChecked(!checked);
        return;
    }
    ConferenceManager::getInstance()->muteLocalSpeaker(checked);
}

void ShareToolbarWidget::on_toolButtonSelectAudio_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonSelectAudio_clicked")));
    // Asks for the microphone with the remembered mute state instead of simply unmuting it.
    ConferenceManager::getInstance()->muteLocalMicrophone(Singleton<AppData>::instance()->micMutedToRestore, false);
}

void ShareToolbarWidget::on_toolButtonNewShare_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonNewShare_clicked")));
}

void ShareToolbarWidget::on_toolButtonSharePause_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonSharePause_clicked")));
    // Status 7 is the paused share. The conference's present status decides, not the button's
    // text, and the signal carries true to pause and false to resume.
    emit sigPauseSharing(ConferenceManager::getInstance()->getSharingStatus() != 7);
}

// Also called from closeEvent, so the share's end is requested and reported the same way for both.
void ShareToolbarWidget::on_toolButtonShareStop_clicked()
{
    uiLog(3, QStringLiteral("[ShareToolbarWidget::on_btnStopShare_clicked]:in."));
    ConferenceManager::getInstance()->stopShare();
    SensorsDataInMeeting::addEventValue("com_meeting_change_share_screen_status", "", "status", 0);
}

void ShareToolbarWidget::on_toolButtonMember_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonMember_clicked")));
    // The toolbar opens no list of its own; it raises the UI service's signal and leaves the rest
    // to whoever listens.
    if (QUIService* ui = QUIService::getInstance()) emit ui->participantListBtnClicked();
}

void ShareToolbarWidget::on_toolButtonApps_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonApps_clicked")));
    if (isFastClick(toolButtonApps, 300)) return;
    // pos() is relative to the button's parent, which is topFrame, so that frame has to do the
    // mapping to screen coordinates.
    const QPoint p = topFrame->mapToGlobal(toolButtonApps->pos());
    if (MeetingMenuManager* m = menus()) m->showToolsListMenu(this, toolButtonApps, p, Qt::AlignTop);
}

void ShareToolbarWidget::on_toolButtonMore_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonMore_clicked")));
    if (isFastClick(toolButtonMore, 300)) return;
    const QPoint p = topFrame->mapToGlobal(toolButtonMore->pos());
    if (MeetingMenuManager* m = menus()) m->showShareMoreMenu(this, toolButtonMore, p, Qt::AlignTop);
    toolButtonMore->update();
}

void ShareToolbarWidget::on_toolButtonRecord_clicked()
{
    uiLog(3, QStringLiteral("on_toolButtonRecord_clicked"));
    if (isFastClick(toolButtonRecord, 300)) return;
    // A click on the button itself can only end a recording. While none is under the user's
    // control it does nothing.
    if (!toolButtonRecord->property("recording").toBool()) return;
    if (LocalRecordService* record = recorder()) record->stopRecord();
}

void ShareToolbarWidget::onSlotRecordStatusChanged()
{
    LocalRecordService* record = recorder();
    const bool cloud = record && record->isCloudRecording();
    // Value 1 of localRecordStatus stands for no local recording; any other value, a paused one
    // included, counts as recording. Without a recorder all three flags are false.
    const bool selfLocal = record && record->localRecordStatus.load() != 1;
    const bool otherLocal = record && record->isOtherLocalRecording.load();
    const bool recording = cloud || selfLocal || otherLocal;
    uiLog(2, QStringLiteral("[%1]recording:%2,cloud:%3,selfLocal:%4,otherLocal:%5")
                 .arg(QStringLiteral("onSlotRecordStatusChanged"))
                 .arg(recording)
                 .arg(cloud)
                 .arg(selfLocal)
                 .arg(otherLocal));
    const bool host = ConferenceManager::getInstance()->isMeHost();
    toolButtonRecord->setVisible(true);
    // The button's menu part is for those who have something to control: the host, or the user who
    // records locally.
    toolButtonRecord->setMenuButtonVisible(selfLocal || host);
    setRecordingState((host && cloud) || selfLocal);
    // Must follow setRecordingState, which sets the same label by a narrower rule. For a
    // participant who is not host during a cloud recording, the button still reads "Record" while
    // the label shows that the meeting is being recorded.
    labelRecord->setVisible(cloud || selfLocal || otherLocal);
    toolButtonRecord->update();
}

void ShareToolbarWidget::onRefreshChatUnreadBadge(const QString&)
{
    updateMoreBadge();
}

void ShareToolbarWidget::on_sig_updateApplyJoinBadge(const QString&)
{
    updateMoreBadge();
}

// One dot stands for two sources, unread chat and waiting admissions, so both are read again
// whichever of them changed. A service that is absent counts as having nothing.
void ShareToolbarWidget::updateMoreBadge()
{
    auto* chat = dynamic_cast<ChatHub*>(ChatService::getInstance());
    auto* admission = dynamic_cast<AdmissionService*>(ApplyJoinService::getInstance());
    const bool unread = (chat && !chat->unreadBadge.isEmpty()) || (admission && !admission->badgeText().isEmpty());
    if (unread)
        toolButtonMore->showCornerDot();
    else
        toolButtonMore->hideCornerDot();
}

void ShareToolbarWidget::on_toolButtonRecordSetting_clicked(QPoint)
{
    uiLog(3, QStringLiteral("on_toolButtonRecordSetting_clicked"));
}

void ShareToolbarWidget::on_toolButtonTagging_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonTagging_clicked")));
    if (QUIService* ui = QUIService::getInstance()) emit ui->openAnnotationBtnClicked();
}

void ShareToolbarWidget::on_toolButtonViewWhiteboard_clicked(bool checked)
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonViewWhiteboard_clicked")));
    // The button names what the next click does, while the toast names what is being viewed now.
    toolButtonViewWhiteboard->setText(checked ? tr_("Return to share") : tr_("View whiteboard"));
    toast(checked ? tr_("viewing whiteboard") : tr_("viewing screen cast"));
    if (QUIService* ui = QUIService::getInstance()) emit ui->viewWhiteboardBtnClicked(checked);
}

void ShareToolbarWidget::on_toolButtonSharePCAudio_clicked()
{
    uiLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonSharePCAudio_clicked")));
    // The wanted state is the opposite of "started", which onPCSoundStatusChanged updates once the
    // sound has really changed.
    const bool target = !toolButtonSharePCAudio->property("started").toBool();
    ConferenceManager* cm = ConferenceManager::getInstance();
    AppData* app = Singleton<AppData>::instance();
    if (app->pcAudioConnected) {
        // Queued by the share's start, this may run after the share already ended: the conference
        // would start computer sound without it, with no toolbar left to stop it.
        if (!target || cm->isSelfSharing()) cm->enableSharePCSound(target);
        return;
    }
    // The box returns only after the user answers, and meanwhile the meeting goes on, so earlier
    // knowledge about the share is stale afterwards.
    const int answer = CustomMessageBoxEx(
        app->mainWindow(), QStringLiteral("ShareSoundNoPCAudio"), QApplication::translate("QApplication", "Warning"),
        tr_("In order to share audio, use your device to join."),
        QApplication::translate("QApplication", "Use PC Audio"), QApplication::translate("QApplication", "Cancel"),
        QMessageBox::NoIcon, 400, 200, true, Qt::RightToLeft);
    // Any answer but 1 leaves both the audio device and the sound share untouched.
    if (answer != 1) return;
    cm->connectPCAudioDevice();
    if (QUIService* ui = QUIService::getInstance()) ui->notifyPCAudioConnected();
    // The share may have ended while the box was up: the conference would start computer sound
    // without it, with no toolbar left to stop it.
    if (!target || cm->isSelfSharing()) cm->enableSharePCSound(target);
    // Joining with computer audio ends by putting the microphone into its remembered mute state.
    cm->muteLocalMicrophone(app->micMutedToRestore, false);
}

void ShareToolbarWidget::on_slot_menuItem_clicked(int id)
{
    uiLog(3, QStringLiteral("[%1],menu id:%2.").arg(QStringLiteral("on_slot_menuItem_clicked")).arg(id));
    QUIService* ui = QUIService::getInstance();
    // Record commands are handled before the UI service is tested, because they work without it.
    if (id >= 16 && id <= 18) {
        onRecordMenuItem(id);
        return;
    }
    if (!ui) return;
    switch (id) {
        case 13:
            emit ui->meetingChatBtnClicked();
            if (auto* chat = dynamic_cast<ChatHub*>(ChatService::getInstance())) chat->updateUnreadBadge(QString());
            break;
        case 14:
            emit ui->inviteBtnClicked();
            break;
        case 31:
            emit ui->settingBtnClicked(0);
            break;
        case 32:
            emit ui->endMeetingBtnClicked();
            break;
        default:
            break;
    }
}

void ShareToolbarWidget::onRecordMenuItem(int id)
{
    setFocus(Qt::OtherFocusReason);
    LocalRecordService* record = recorder();
    if (!record) return;
    // Item 17 resumes straight away. Items 16 (pause) and 18 (stop) first go through
    // beforeStopLocalRecord, and a false answer drops the command.
    if (id == 17)
        record->resumeRecord();
    else if (record->beforeStopLocalRecord())
        id == 16 ? record->pauseRecord() : record->stopLocalRecord(true);
}

void ShareToolbarWidget::on_slot_devMenu_clicked(int kind, int index, QString deviceId)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    // Keeps the UTF-8 bytes alive during the calls below; a pointer taken from a temporary would
    // dangle as soon as its statement ended.
    const QByteArray id = deviceId.toUtf8();
    // The kind selects the device: 100 the camera, 200 the speaker and 300 the microphone. Other
    // kinds are ignored, and the index is used for the camera alone.
    if (kind == 100)
        cm->setVideoDevice(index, id.constData());
    else if (kind == 200)
        cm->setPlaybackDevice(id.constData());
    else if (kind == 300)
        cm->setRecordingDevice(id.constData());
}

// Takes the same route as menu item 32, so a quit from the system also goes through the UI
// service.
void ShareToolbarWidget::on_sig_quitFromSystem()
{
    if (QUIService* ui = QUIService::getInstance()) emit ui->endMeetingBtnClicked();
}

void ShareToolbarWidget::on_btnMoveDown_clicked(bool checked)
{
    uiLog(3, QStringLiteral("[%1] in, checked:%2.").arg(QStringLiteral("on_btnMoveDown_clicked")).arg(checked));
}

bool ShareToolbarWidget::eventFilter(QObject* watched, QEvent* event)
{
    return ZUVWidgetExt::eventFilter(watched, event);
}

// The pointer over the toolbar stops the countdown and unfolds the panel; leaveEvent starts the
// countdown again.
void ShareToolbarWidget::enterEvent(QEnterEvent* event)
{
    m_autoHide.stop();
    topFrame->show();
    updateInfoFrameStyle();
    ZUVWidgetExt::enterEvent(event);
}

void ShareToolbarWidget::leaveEvent(QEvent* event)
{
    // Hiding the toolbar can make the pointer leave it too. The first test keeps that from
    // starting the timer again after hideEvent has stopped it.
    if (!isHidden() && !m_autoHide.isActive()) m_autoHide.start();
    ZUVWidgetExt::leaveEvent(event);
}

// Closing the toolbar ends the share, however the close came about. Code that just wants it out of
// sight should hide it.
void ShareToolbarWidget::closeEvent(QCloseEvent* event)
{
    uiLog(3, QStringLiteral("[%1]").arg(QStringLiteral("closeEvent")));
    on_toolButtonShareStop_clicked();
    ZUVWidgetExt::closeEvent(event);
}

void ShareToolbarWidget::showEvent(QShowEvent* event)
{
    if (!m_autoHide.isActive()) m_autoHide.start();
    setAttribute(Qt::WA_Mapped);
    ZUVWidgetExt::showEvent(event);
}

// The reset stops the countdown and clears the paused look, so the next share does not open with
// the last one's state.
void ShareToolbarWidget::hideEvent(QHideEvent* event)
{
    resetToolbar();
    ZUVWidgetExt::hideEvent(event);
}
