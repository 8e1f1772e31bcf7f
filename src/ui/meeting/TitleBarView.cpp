/*
 * Builds and runs the strip at the top of a meeting window: subject, clock, live and recording
 * marks, layout and 3D choices, window buttons. Questions such as the room mode, and orders such
 * as changing it, go through the functions in m_road, which TitleBarRoad::standard() fills;
 * changes come in as hub signals connected in the constructor or as direct calls. Once
 * onMeetingStarted has started the one-second timer, tick rebuilds the time text from m_startTime,
 * or from m_roomStartMs while a breakout room is on. m_shownMode keeps the room mode the window
 * shows, which can lag behind the conference manager's.
 */
#include "TitleBarView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

#include "AppConfig.h"
#include "dialogs/AboutDialog.h"
#include "BreakoutCoordinator.h"
#include "LocalRecordService.h"
#include "MeetingDetailsView.h"
#include "RosterRegistry.h"
#include "analytics/SensorsDataInMeeting.h"
#include "buttons/ZUVToolButton.h"
#include "hubs/QMeetingService.h"
#include "AppData.h"
#include "DisplayModeWidget.h"
#include "ConferenceManager.h"
#include "MenuManagerMac.h"
#include "TypeConverter.h"
#include "SkinManageDlg.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/HeapModal.h"
#include "hubs/QUIService.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"
#include "util/Utils.h"

// Fills the road with the program's real services. The entries copy the small lookup function cm,
// not a pointer to the manager, so the conference manager is looked up at each call and nothing is
// asked of it while the road is being built.
TitleBarRoad TitleBarRoad::standard()
{
    TitleBarRoad r;
    auto cm = [] { return ConferenceManager::getInstance(); };
    r.roomMode = [cm] { return cm()->roomMode(); };
    r.isMeHost = [cm] { return cm()->isMeHost(); };
    r.isInMeeting = [cm] { return cm()->isInMeeting(); };
    r.askSyncMode = [](QWidget* window) {
        return CustomMessageBoxEx(window, QApplication::tr("hint"), TitleBarView::tr("IDS_SYNC_MODE_TO_OTHER"),
                                  QApplication::tr("Yes"), QApplication::tr("No"), QMessageBox::NoIcon, 400, 200,
                                  true) == 1;
    };
    r.changeRoomMode = [cm](int mode, bool sync) { cm()->changeRoomMode(mode, sync, true); };
    r.canSwitchRoomMode = [cm] { return cm()->canSwitchRoomMode(); };
    r.showToast = [](const QString& text) {
        if (ToastManager* t = ToastManager::getInstance()) t->showToast(0, text, QPoint(0, 0), Qt::AlignBottom);
    };
    r.showMoreMenu = [](QWidget* bar, QPoint pos) { MenuManagerMac().showTitleBarMoreMenu(bar, pos); };
    r.makeSkinDialog = [](QWidget* parent) -> QWidget* { return new SkinManageDlg(parent); };
    r.showAbout = [](QWidget* window) { execHeapModal(new AboutDialog(window)); };
    r.backgroundAllWhite = [] { return Singleton<AppConfig>::instance()->mainImageAllWhite(); };
    r.storeBackground = [](const QString& image) { Singleton<AppConfig>::instance()->setBackgroundImage(image); };
    r.loadBackground = [](const QString& path, bool allWhite) {
        Singleton<AppConfig>::instance()->loadBackgroundImage(path, allWhite);
    };
    r.skinChanged = [](const QString& image) {
        if (QUIService* hub = QUIService::getInstance()) emit hub->SgnSkinImageChanged(image);
    };
    r.transparenceChanged = [](bool allWhite) {
        if (QUIService* hub = QUIService::getInstance()) emit hub->SgnTransparenceChanged(allWhite);
    };
    r.isViewOtherSharing = [cm] { return cm()->isViewOtherSharing(); };
    r.isDualScreenEnabled = [cm] { return cm()->isDualScreenEnabled(); };
    r.roomModeSynced = [cm] { return cm()->roomModeSynced(); };
    // No value means there is no meeting record, which differs from a record with some mode:
    // handleShareStatusChanged then leaves the window's mode alone.
    r.recordAppMode = [cm]() -> std::optional<int> {
        ZUVSDK::IMeetingInfo* info = cm()->getMeetingInfo();
        if (!info) return std::nullopt;
        return int(info->getAppMode());
    };
    r.isMySelf = [cm](const QString& uid) { return cm()->isMySelf(uid); };
    r.meetingId = [cm] { return cm()->getMeetingID(); };
    r.canShowMeetingID = [cm] { return cm()->canShowMeetingID(); };
    r.canShowAppTitle = [cm] { return cm()->canShowAppTitle(); };
    // Three outcomes: no record gives no value, a record without a name gives an empty string,
    // otherwise the name. updateMeetingID depends on the difference: without a value it keeps the
    // subject it had, with an empty string it blanks it.
    r.recordName = [cm]() -> std::optional<QString> {
        ZUVSDK::IMeetingInfo* info = cm()->getMeetingInfo();
        if (!info || !info->getName()) return info ? std::optional<QString>(QString()) : std::nullopt;
        return QString::fromWCharArray(info->getName());
    };
    r.canShowLiveStatus = [cm] { return cm()->canShowLiveStatus(); };
    // A missing settings service or accessibility context counts as consent, so the clock is
    // hidden only when the manager forbids it or the user's setting is there and switched off.
    r.showDuration = [cm] {
        ZUVSDK::ISettingService* settings = cm()->settingService();
        ZUVSDK::IAccessibilitySettingContext* a = settings ? settings->getAccessibilitySettings() : nullptr;
        return cm()->canShowMeetingDuration() && (!a || a->isShowMyMeetingElapseTimeEnabled());
    };
    r.canSwitchTo3D = [cm] { return cm()->canSwitchTo3D(); };
    r.isCurrentIn3DUI = [cm] { return cm()->isCurrentIn3DUI(); };
    r.recordStartText = [cm]() -> std::optional<QString> {
        ZUVSDK::IMeetingInfo* info = cm()->getMeetingInfo();
        if (!info) return std::nullopt;
        // The begin time counts only for a record that has a duration and does not repeat;
        // otherwise the creation time is taken. A null text becomes an empty string, which
        // startMeetingTimer replaces by the present moment.
        const wchar_t* text = info->getDuration() != 0 && !info->isCycle() ? info->getBeginTime() : info->getCreateTime();
        return text ? QString::fromWCharArray(text) : QString();
    };
    r.serverClock = [cm] { return std::pair<qint64, qint64>(cm()->getServerTime(), cm()->getBeginTime()); };
    r.breakoutAutoEnd = [] {
        BreakoutCoordinator* b = BreakoutCoordinator::instance();
        return std::pair<int, int>(b->autoEndTime.load(), b->autoEndDelay.load());
    };
    r.recordState = [] {
        LocalRecordService* rec = LocalRecordService::instance();
        // Every local status other than 1 counts as our own recording, a paused one included; the
        // pause travels in a field of its own.
        return TitleRecordState{rec->isCloudRecording(), rec->localRecordStatus.load() != 1, rec->isPaused,
                                rec->isOtherLocalRecording.load()};
    };
    // No value means that the question is already on screen, so a second change of display mode
    // does not stack another box on the first. The box belongs to the main window, whichever
    // window is passed in.
    r.askSwitchTo3D = [](QWidget*) -> std::optional<bool> {
        if (IsDialogExist(QStringLiteral("To3D"))) return std::nullopt;
        return CustomMessageBoxEx(Singleton<AppData>::instance()->mainWindow(), QStringLiteral("To3D"),
                                  QApplication::tr("hint"), TitleBarView::tr("Do you want to switch to 3D client?"),
                                  QApplication::tr("Yes"), QApplication::tr("No"), QMessageBox::NoIcon, 400, 200, true,
                                  Qt::RightToLeft) == 1;
    };
    // The display mode is switched only after the client has started. A false result tells
    // offerSwitchTo3D to leave the 3D button on the bar for another try.
    r.start3DClient = [cm] {
        if (cm()->start3DMeetingClient(cm()->getMeetingID().toUtf8().toStdString()) != ZUVSDK::SDKERR_SUCCESS)
            return false;
        qInfo() << "start 3d process ok";
        cm()->switchDisplayMode(0);
        return true;
    };
    r.closeClicked = [](QPoint pos) {
        if (QUIService* hub = QUIService::getInstance()) hub->notifyCloseBtnClicked(pos, 64, true);
    };
    r.minimized = [] { SensorsDataInMeeting::addEvent("com_meeting_minimize"); };
    r.blurredBackground = [] { return Singleton<AppConfig>::instance()->blurredMainImage(); };
    r.overlay = [] { return Singleton<AppConfig>::instance()->overlayImage(); };
    r.contentSize = [] {
        AppData* app = Singleton<AppData>::instance();
        return QSize(app->contentWidth, app->contentHeight);
    };
    return r;
}

// Works in a fixed order: widgets and their names, automatic slot connection, texts, starting
// visibility, then the links to the hubs. The helpers for the starting visibility read several
// widgets at once, so they can't move above the code that makes those widgets.
TitleBarView::TitleBarView(QWidget* parent) : QWidget(parent), m_road(TitleBarRoad::standard())
{
    if (objectName().isEmpty()) setObjectName("TitleBarView");
    resize(865, 28);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName("horizontalLayout_5");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("titleBkFrame");
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName("horizontalLayout_9");
    row->setSpacing(16);
    row->setContentsMargins(6, 0, 0, 0);
    auto box = [](const char* name, int spacing, QMargins margins) {
        auto* l = new QHBoxLayout;
        l->setObjectName(name);
        l->setSpacing(spacing);
        l->setContentsMargins(margins);
        return l;
    };
    auto label = [frame](QWidget* parent, const char* name) {
        auto* l = new QLabel(parent ? parent : frame);
        l->setObjectName(name);
        return l;
    };
    // A negative margin is not a width: it leaves that side to Qt's default, which is zero for a
    // layout nested in another, as these are.
    const int d = -1;
    auto* left = box("horizontalLayout_4", 16, QMargins(0, d, d, d));
    m_subject = new QPushButton(frame);
    m_subject->setObjectName("toolButtonDetail");
    m_subject->setFlat(true);
    m_subject->setFocusPolicy(Qt::NoFocus);
    m_lineA = label(nullptr, "lineA");
    m_lineA->setMaximumWidth(1);
    m_subjectLabel = label(nullptr, "labelSubject");
    m_subjectLabel->setTextFormat(Qt::PlainText);
    m_time = label(nullptr, "labelTime");
    m_lineB = label(nullptr, "lineB");
    m_lineB->setMaximumWidth(1);
    m_signal = label(nullptr, "labelSignal");
    for (QWidget* w : std::initializer_list<QWidget*>{m_subject, m_lineA, m_subjectLabel, m_time, m_lineB, m_signal})
        left->addWidget(w);
    row->addLayout(left);

    auto* marks = box("horizontalLayout_3", 8, QMargins(0, d, d, d));
    m_meetingId = label(nullptr, "labelMeetingID");
    m_meetingId->setAlignment(Qt::AlignCenter);
    // Makes a frame holding an icon and a text, and returns the frame, so that one call shows or
    // hides both. The text label goes back through the pointer because the recording text changes
    // later, while the living text is set once below.
    auto mark = [&](const char* frameName, const char* layoutName, const char* icon, const char* text,
                    QLabel** textLabel) {
        auto* f = new QFrame(frame);
        f->setObjectName(frameName);
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
        auto* l = new QHBoxLayout(f);
        l->setObjectName(layoutName);
        l->setSpacing(2);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(label(f, icon));
        *textLabel = label(f, text);
        l->addWidget(*textLabel);
        return f;
    };
    QLabel* livingText = nullptr;
    m_recording = mark("frameRecording", "horizontalLayout_2", "iconRecording", "labelRecording", &m_recordingText);
    m_living = mark("frameLiving", "horizontalLayout_10", "iconLiving", "labelLiving", &livingText);
    m_status = label(nullptr, "labelStatus");
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    marks->addWidget(m_meetingId);
    marks->addWidget(m_recording);
    marks->addWidget(m_living);
    marks->addWidget(m_status);
    row->addLayout(marks);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* right = box("horizontalLayout_8", 10, QMargins(d, d, d, d));
    right->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* views = box("horizontalLayout_6", 16, QMargins(d, d, d, d));
    m_switchTo3D = new ZUVToolButton(frame);
    m_switchTo3D->setObjectName("toolButtonSwitchTo3D");
    m_layout = new ZUVToolButton(frame);
    m_layout->setObjectName("toolButtonLayoutType");
    views->addWidget(m_switchTo3D);
    views->addWidget(m_layout);
    right->addLayout(views);
    auto tool = [frame](const char* name) {
        auto* b = new QToolButton(frame);
        b->setObjectName(name);
        return b;
    };
    auto* screen = box("horizontalLayout_7", 8, QMargins(d, d, d, d));
    m_skin = tool("toolButtonSkin");
    m_fullScreen = tool("toolbuttonFullScreen");
    screen->addWidget(m_skin);
    screen->addWidget(m_fullScreen);
    right->addLayout(screen);
    auto* buttons = box("horizontalLayout", 8, QMargins(0, d, 6, d));
    m_more = tool("toolButtonMore");
    m_mini = tool("toolButtonMini");
    m_restore = tool("toolButtonRestore");
    m_maximize = tool("toolButtonMaximize");
    m_close = tool("toolButtonClose");
    for (QToolButton* b : {m_more, m_mini, m_restore, m_maximize, m_close}) buttons->addWidget(b);
    right->addLayout(buttons);
    row->addLayout(right);
    // Ties the on_<object name>_clicked slots to the children by name, so it must run after they
    // are created and named. For the buttons handled that way this is the only link: renaming an
    // object or its slot breaks the click without a compile error. The spelling counts too, as in
    // toolbuttonFullScreen with its small b, and the subject button answers as toolButtonDetail.
    QMetaObject::connectSlotsByName(this);

    m_subjectLabel->setText(tr("ZUVMeeting"));
    m_recordingText->setText(tr("Recording"));
    livingText->setText(tr("Living"));
    m_switchTo3D->setText(tr("Switch To 3D"));

    for (QWidget* w : std::initializer_list<QWidget*>{m_mini, m_restore, m_maximize, m_close, m_fullScreen, m_layout,
                                                      m_skin})
        w->setFocusPolicy(Qt::NoFocus);
    m_mini->setToolTip(QApplication::tr("Minimize"));
    m_restore->setToolTip(QApplication::tr("Restore"));
    m_maximize->setToolTip(QApplication::tr("Maximize"));
    m_close->setToolTip(QApplication::tr("Close"));
    m_fullScreen->setToolTip(tr("Full Screen"));
    m_layout->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_switchTo3D->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_subject->setLayoutDirection(Qt::RightToLeft);

    for (QWidget* w : std::initializer_list<QWidget*>{m_signal, m_recording, m_skin, m_fullScreen, m_subjectLabel,
                                                      m_meetingId})
        w->hide();
    // showInLiving ends in updateLineB, which reads the time, subject, living and recording
    // widgets, so all of them have to exist by now.
    showInLiving(false);
    m_status->clear();
    m_meetingId->clear();
    showMeetingTime(false);
    m_lineB->hide();

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    // A coarse timer may be off by 5 percent, 50 ms in each second, enough for the shown clock to
    // skip a second now and then. The timer starts in startMeetingTimer, not here.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TitleBarView::tick);

    // The gallery or speaker choice opens under the layout button.
    m_displayModeWidget = new DisplayModeWidget(this);
    // As a pop-up the choice is a window of its own: it can hang below the narrow bar, closes on a
    // click elsewhere, and has its position in screen coordinates, which the code that places it
    // and the leave check in eventFilter count on.
    m_displayModeWidget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_displayModeWidget->hide();
    connect(m_displayModeWidget, &DisplayModeWidget::selected, this, &TitleBarView::onLayoutSelected);
    for (QObject* o : std::initializer_list<QObject*>{m_displayModeWidget, m_layout, m_switchTo3D})
        o->installEventFilter(this);

    if (QUIService* ui = QUIService::getInstance()) {
        connect(ui, &QUIService::dualMonitorEnabledBtnClicked, this, &TitleBarView::onDualMonitorEnabled);
        // Queued, so the repaint is asked for from the event loop, after the code that sent the
        // signal has finished its work.
        connect(ui, &QUIService::SgnTransparenceChanged, this, [this](bool) { update(); }, Qt::QueuedConnection);
        connect(ui, &QUIService::SgnDisplayModeChanged, this, [this](int) { offerSwitchTo3D(); });
    }
    // Our own link: good again after a reconnection, broken when the meeting drops.
    if (QMeetingService* meeting = QMeetingService::getInstance()) {
        connect(meeting, &QMeetingService::meetingReconnected, this, [this](bool) { applyQuality(2); });
        connect(meeting, &QMeetingService::liveStatusChanged, this,
                [this](int status) { showInLiving(status == 1); });
        connect(meeting, &QMeetingService::meetingStatusChanged, this, [this](int status, const QString&, int) {
            if (status == 5) applyQuality(6);
        });
    }
    connect(RosterRegistry::instance(), &RosterRegistry::sig_networkQuality, this,
            &TitleBarView::onNetworkQualityChanged);
    LocalRecordService* record = LocalRecordService::instance();
    // All these signals lead to one slot that reads the whole recording state afresh, so neither
    // their order nor what they carry matters to the label.
    connect(record, &LocalRecordService::sig_recordPaused, this, &TitleBarView::onRecordLabelStatusUpdated);
    connect(record, &LocalRecordService::sig_recordResumed, this, &TitleBarView::onRecordLabelStatusUpdated);
    connect(record, &LocalRecordService::sig_cloudRecordStatus, this, &TitleBarView::onRecordLabelStatusUpdated);
    connect(record, &LocalRecordService::sig_selfLocalRecordStatus, this,
            &TitleBarView::onRecordLabelStatusUpdated);
    connect(record, &LocalRecordService::sig_otherRecording, this, &TitleBarView::onRecordLabelStatusUpdated);

    for (QWidget* w : std::initializer_list<QWidget*>{m_mini, m_fullScreen, m_close, m_restore, m_maximize}) w->hide();
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
    // Comes last because it sizes and styles the pop-up as well as the bar. The fixed height it
    // sets replaces the 28 given at the top: 32 at 96 dpi.
    onDPIChanged(Singleton<AppData>::instance()->getDpiFromDeviceCaps());
}

TitleBarView::~TitleBarView()
{
    if (m_timer->isActive()) m_timer->stop();
}

// Null until showDetailsView has made the view on its first call.
MeetingDetailsView* TitleBarView::detailsView() const
{
    return m_detailsView;
}

// A negative value is time still to go and turns into a countdown: -75 in room mode 1 gives
// "Meeting Start in: 01:15", while 75 in room mode 2 gives "Started: 01:15".
QString TitleBarView::elapsedText(qint64 elapsed, int roomMode, const QString& suffix)
{
    const bool ahead = elapsed < 0;
    const qint64 e = ahead ? -elapsed : elapsed;
    QString prefix;
    if (ahead)
        prefix = roomMode == 2 ? tr("Start in:") : tr("Meeting Start in:");
    else
        prefix = roomMode == 2 ? tr("Started:") : tr("Meeting Started:");
    return clockText(prefix, e, suffix);
}

// Expects seconds that are not negative; elapsedText passes the absolute value and tick limits a
// room's time to zero. 3599 gives 59:59 and 3600 gives 01:00:00. Hours do not wrap into days, so
// 90000 gives 25:00:00. The parts go into one arg call, so a percent sign inside the prefix or
// suffix is not taken for a placeholder.
QString TitleBarView::clockText(const QString& prefix, qint64 e, const QString& suffix)
{
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (e < 3600) return QStringLiteral("%1 %2:%3%4").arg(prefix, two(e / 60), two(e % 60), suffix);
    return QStringLiteral("%1 %2:%3:%4%5").arg(prefix, two(e / 3600), two((e / 60) % 60), two(e % 60), suffix);
}

// An automatic end of 0 means none, and then a delay alone shows nothing. Otherwise the two are
// added: 30 and 20 give "(50 minute)", 50 and 20 give 70 and so "(1 hour 10 minute)", and exactly
// 60 gives "(1 hour 0 minute)".
QString TitleBarView::breakoutSuffix(int autoEndMinutes, int delayMinutes)
{
    if (autoEndMinutes == 0) return {};
    const int total = autoEndMinutes + delayMinutes;
    if (total >= -59 && total <= 59) return tr("(%1 minute)").arg(total);
    return tr("(%1 hour %2 minute)").arg(total / 60).arg(total % 60);
}

// Returns seconds since the epoch. A text of digits is taken as milliseconds, so 1700000000000
// becomes 1700000000; other text is read as a date. 0 stands for an unreadable date, and
// startMeetingTimer then counts from now.
qint64 TitleBarView::startTimeFrom(const QString& text)
{
    if (isDigitStr(text)) return text.toLongLong() / 1000;
    const QDateTime at = TypeConverter::String2Datetime(text);
    return at.isValid() ? at.toSecsSinceEpoch() : 0;
}

// Places the view 8 pixels off the button. With AlignTop it goes above if the space above holds
// it, otherwise below; without AlignTop it goes below unless it would pass the screen's bottom.
// With offset 32, height 300 and bottom 1079, a y of 100 gives 140 below, and a y of 900 gives 592
// above, because 1200 is past the bottom.
int TitleBarView::detailsTop(QPoint pos, int offset, int height, int screenBottom, Qt::Alignment align)
{
    const bool above = (align & Qt::AlignTop) ? pos.y() >= height : pos.y() + height > screenBottom;
    return above ? pos.y() - height - 8 : pos.y() + offset + 8;
}

namespace {

// Long names are cut to 15 characters and an ellipsis.
QString shortName(const QString& name)
{
    // A name of 15 characters stays whole; one of 16 becomes 18 long with its dots. The size
    // counts UTF-16 units, so a character outside the basic plane counts as two.
    return name.size() < 16 ? name : name.left(15) + QStringLiteral("...");
}

// Calls a road entry, or gives the fallback when the entry is not set. For a yes-or-no entry the
// fallback is false, so a road without it simply leaves that feature off the bar.
template <typename T>
T ask(const std::function<T()>& f, T otherwise = T())
{
    return f ? f() : otherwise;
}

}  // namespace

void TitleBarView::setDetailText(const QString& text)
{
    m_subject->setText(shortName(text));
}

// Gives the text as shown, so a long name comes back cut; the full subject stays in m_subjectText.
QString TitleBarView::detailText() const
{
    return m_subject->text();
}

// An empty name means the return to the main session. The room start is cleared first, because
// updateMeetingID writes the subject on the button only while m_roomStartMs is 0.
void TitleBarView::enterBreakoutRoom(int, const QString& name, qint64 startedMs)
{
    if (name.isEmpty()) {
        // Back in the main session: the room's name must not stay on the button.
        m_roomStartMs = 0;
        // Not left to updateMeetingID: that one returns before it reaches the button when the
        // title may not be shown or there is no record, and the room's name would remain.
        setDetailText(m_subjectText);
        updateMeetingID();
        startMeetingTimer();
    } else {
        // A room without a usable start time counts from the moment of entry.
        m_roomStartMs = startedMs > 0 ? startedMs : QDateTime::currentMSecsSinceEpoch();
        updateBreakoutRoomName(name);
    }
    // Redraws the clock at once instead of showing the previous session's text for up to a second.
    // Before the meeting's clock runs there is nothing to redraw.
    if (m_timer->isActive()) tick();
}

void TitleBarView::updateBreakoutRoomName(const QString& name)
{
    setDetailText(name);
}

// updateMeetingID runs before the separators are set, because it decides whether the subject
// button shows, and both lines depend on that.
void TitleBarView::onMeetingStarted()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1],in.").arg(QStringLiteral("onMeetingStarted")));
    updateMeetingID();
    startMeetingTimer();
    const bool show = ask(m_road.showDuration);
    m_time->setVisible(show);
    m_lineA->setVisible(show && shown(m_subject));
    updateLineB();
    if (m_road.roomMode) updateMeetingModeText(m_road.roomMode());
    AppData* app = Singleton<AppData>::instance();
    // With this kind of start the layout begins afresh: listeners get 1 in a class and 0
    // otherwise, and the stored preference goes back to 0. It follows updateMeetingModeText so
    // that the text written here is the one that stays.
    if (app->isStartType2) {
        emit layoutChanged(m_road.roomMode && m_road.roomMode() == 2 ? 1 : 0);
        app->preferredVideoLayout = 0;
        updateVideoLayoutText(0);
    }
    // Comes after updateMeetingModeText, which shows the 3D button to a host alone; this call also
    // shows it to a member who is already in the 3D view.
    update3DButtonStatus();
}

void TitleBarView::startMeetingTimer()
{
    const std::optional<QString> text = ask(m_road.recordStartText);
    // These two values are only logged here; tick asks for them anew each second.
    const auto [server, begin] = ask(m_road.serverClock, std::pair<qint64, qint64>(0, 0));
    // An empty or unreadable start would count from the epoch: it counts from now, as without a record.
    m_startTime = text && !text->isEmpty() ? startTimeFrom(*text) : 0;
    if (m_startTime <= 0) m_startTime = QDateTime::currentSecsSinceEpoch();
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1],servertime:%2, begin:%3, start:%4.")
               .arg(QStringLiteral("startMeetingTimer"))
               .arg(server)
               .arg(begin)
               .arg(m_startTime));
    // A repeated call, as on leaving a breakout room, changes the start time but leaves a running
    // timer in its rhythm.
    if (!m_timer->isActive()) {
        m_timer->start();
        tick();
    }
}

// Refreshes the number, the subject label and the subject button. If the title may not be shown,
// the label is emptied and the button keeps its text; without a record the last known subject
// stays.
void TitleBarView::updateMeetingID()
{
    m_meetingId->setText(QApplication::tr("Meeting ID:") + formatMeeingNumber(ask(m_road.meetingId), "-"));
    m_subject->setVisible(ask(m_road.canShowMeetingID));
    const std::optional<QString> name = ask(m_road.recordName);
    if (!ask(m_road.canShowAppTitle)) {
        m_subjectLabel->clear();
        return;
    }
    if (!name) return;
    // The name may carry HTML, so the document turns it into plain text: "A &amp; B" becomes "A &
    // B". The subject label is set to plain text, so the result is not read as markup a second
    // time.
    QTextDocument doc;
    doc.setHtml(*name);
    m_subjectText = doc.toPlainText();
    m_subjectLabel->setText(m_subjectText);
    // Inside a breakout room the button keeps the room's name. The new subject is still stored
    // above, ready for the return.
    if (m_roomStartMs == 0) setDetailText(m_subjectText);
}

void TitleBarView::onFullScreenStateChanged(bool full)
{
    if (!full && m_road.roomMode)
        updateVideoLayoutText(Singleton<AppData>::instance()->GetInitalLayoutByRoomMode(m_road.roomMode()));
}

// The button's text stays the same for both layouts; the property tells them apart for the style
// sheet, 1 as speaker and any other value as grid. Qt does not reapply property selectors when a
// property changes, hence the updateStyle. Each call also closes the pop-up.
void TitleBarView::updateVideoLayoutText(int layout)
{
    m_layout->setText(tr("View"));
    m_layout->setProperty("layout", layout == 1 ? QStringLiteral("speaker") : QStringLiteral("grid"));
    // The slot is found by its name at run time, so renaming it in the pop-up's class would still
    // compile and the pop-up would no longer follow the layout.
    QMetaObject::invokeMethod(m_displayModeWidget, "on_layoutMode_changed", Qt::QueuedConnection, Q_ARG(int, layout));
    updateStyle(m_layout);
    m_displayModeWidget->hide();
    m_displayModeWidget->raise();
}

void TitleBarView::updateMeetingModeText(int roomMode)
{
    // Noted before anything else, for the later checks in handleShareStatusChanged and
    // onLayoutSelected. Until the first call it is 0, and those checks ask the conference manager
    // instead.
    m_shownMode = roomMode;
    if (roomMode == 2) {
        m_layout->hide();
        // The choice's pop-up goes with its button: a class has no layout to choose.
        m_displayModeWidget->hide();
    } else {
        // With two screens in use there is no layout to choose here, so the button stays hidden
        // until onDualMonitorEnabled brings it back.
        m_layout->setVisible(!(m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()));
        updateVideoLayoutText(Singleton<AppData>::instance()->GetInitalLayoutByRoomMode(roomMode));
    }
    // This goes by the conference manager's mode, not by the argument, with 1 assumed when the
    // road has no such entry.
    m_switchTo3D->setVisible(ask(m_road.roomMode, 1) == 1 && ask(m_road.canSwitchTo3D) && ask(m_road.isMeHost));
}

// Status 4 locks the layout choice on speaker while another's share is viewed; 3 and 5, the end of
// our own share and of another's, bring back the preferred layout and free the button. Only 3 goes
// on to the room mode below.
void TitleBarView::handleShareStatusChanged(int status, const QString&)
{
    if (status == 4) {
        updateVideoLayoutText(1);
        // Set after updateVideoLayoutText, which has just written "speaker" into the same
        // property. The updateStyle further down is needed to show this second value.
        m_layout->setProperty("layout", QStringLiteral("sp_disabled"));
        m_layout->setEnabled(false);
    } else if (status == 3 || status == 5) {
        updateVideoLayoutText(Singleton<AppData>::instance()->preferredVideoLayout);
        m_layout->setEnabled(true);
    }
    updateStyle(m_layout);
    if (status != 3 || !m_road.recordAppMode || !m_road.roomMode) return;
    // Our share's end brings the window to the meeting record's room mode. Compared with the mode
    // the window shows: one the host imposed meanwhile is the conference manager's already, but the
    // window was left as it was while we shared.
    const std::optional<int> appMode = m_road.recordAppMode();
    // Say the window shows 1 and the host imposed 2 during our share: the manager and the record
    // both say 2, so comparing those two would find no change. The shown 1 differs from 2, and the
    // window is brought over.
    if (!appMode || *appMode == (m_shownMode ? m_shownMode : m_road.roomMode())) return;
    emit modeChanged(*appMode, m_road.roomModeSynced && m_road.roomModeSynced());
    updateMeetingModeText(*appMode);
}

// A mode that was not imposed changes nothing here; a choice made in this window is carried out in
// meetingModeItemSelected.
void TitleBarView::onRecvModeChanged(int roomMode, bool imposed)
{
    if (!imposed) return;
    emit modeChanged(roomMode, true);
    updateMeetingModeText(roomMode);
    // Widens what updateMeetingModeText decided: a member who is not the host keeps the 3D button
    // while in the 3D view.
    update3DButtonStatus();
    if (m_skinDlg) m_skinDlg->hide();
}

void TitleBarView::onDualMonitorEnabled(bool enabled)
{
    if (enabled) {
        m_layout->hide();
        return;
    }
    // When the second screen goes off, the button returns in room mode 1 only, with the layout the
    // user last chose.
    m_layout->setVisible(m_road.roomMode && m_road.roomMode() == 1);
    updateVideoLayoutText(Singleton<AppData>::instance()->preferredVideoLayout);
}

void TitleBarView::on_toolButtonLayoutType_clicked()
{
    if (m_displayModeWidget->isVisible()) {
        m_displayModeWidget->hide();
        return;
    }
    const QPoint g = m_layout->mapToGlobal(QPoint(0, 0));
    const int y = g.y() + m_layout->height() + 10;
    // The right edges line up: a button at x 700 with width 80 and a pop-up 200 wide give 700 + 80
    // - 200 = 580.
    m_displayModeWidget->move(g.x() + m_layout->width() - m_displayModeWidget->width(), y);
    m_displayModeWidget->show();
    // Its width is known once shown: right edges aligned again, and once more when it has settled.
    m_displayModeWidget->move(g.x() + m_layout->width() - m_displayModeWidget->width(), y);
    // The pop-up is the timer's context object, so the late move is dropped if the pop-up has been
    // destroyed by then.
    QTimer::singleShot(100, m_displayModeWidget, [this, g, y] {
        m_displayModeWidget->move(g.x() + m_layout->width() - m_displayModeWidget->width(), y);
    });
}

void TitleBarView::onLayoutSelected(int layout)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1], mode:%2.").arg(QStringLiteral("onLayoutSelected")).arg(layout));
    if (m_road.isViewOtherSharing && m_road.isViewOtherSharing()) {
        ConferenceManager::getInstance()->outputLog(
            3, QStringLiteral("[%1], is viewing other sharing,return.").arg(QStringLiteral("onLayoutSelected")));
        return;
    }
    // A choice from a pop-up that stood open while the room became a class: the class keeps its layout.
    if ((m_shownMode ? m_shownMode : ask(m_road.roomMode, 1)) == 2) {
        ConferenceManager::getInstance()->outputLog(
            3, QStringLiteral("[%1], in a class,return.").arg(QStringLiteral("onLayoutSelected")));
        return;
    }
    // Stored only after both refusals above, because handleShareStatusChanged and
    // onDualMonitorEnabled later restore the layout from this value.
    Singleton<AppData>::instance()->preferredVideoLayout = layout;
    emit layoutChanged(layout);
    updateVideoLayoutText(layout);
}

void TitleBarView::showMeetingTime(bool show)
{
    // The first line parts the subject from the time, so it needs both of them. updateLineB comes
    // last because it reads the visibility set just before.
    m_lineA->setVisible(show && shown(m_subject));
    m_time->setVisible(show);
    updateLineB();
}

// Shown within the bar: the bar itself is hidden before the start and in full screen, and the
// separators set then must still be right once it shows.
bool TitleBarView::shown(const QWidget* w) const
{
    return w->isVisibleTo(this);
}

// The second line parts subject and time from the marks, so it shows only with something on each
// side. It does not follow the widgets by itself: code that shows or hides one of them has to call
// this afterwards.
void TitleBarView::updateLineB()
{
    m_lineB->setVisible((shown(m_time) || shown(m_subject)) && (shown(m_living) || shown(m_recording)));
}

void TitleBarView::reInit()
{
    showInLiving(false);
    // A rejoin into the main session tells no breakout event: the bar forgets the room, and a room
    // still running says so again through its own events.
    m_roomStartMs = 0;
    setDetailText(m_subjectText);
    // Nor the end of another's share it viewed: the layout choice would stay greyed for the rest of the
    // meeting. A share still running greys it again as the rejoined meeting tells of it.
    if (!m_layout->isEnabled()) handleShareStatusChanged(5, QString());
}

QString TitleBarView::timeText() const
{
    return m_time->text();
}

void TitleBarView::tick()
{
    // The server's clock, not ours: the start times come from the server.
    const auto [server, begin] = ask(m_road.serverClock, std::pair<qint64, qint64>(0, 0));
    // All three terms are milliseconds and the result is seconds. A local clock at 1700000010000
    // with a server minus begin of -4000 gives 1700000006; against a start of 1700000000 that is
    // 6, shown as "Meeting Started: 00:06" in room mode 1.
    const qint64 now = (QDateTime::currentMSecsSinceEpoch() + server - begin) / 1000;
    if (m_roomStartMs != 0) {
        const auto [autoEnd, delay] = ask(m_road.breakoutAutoEnd, std::pair<int, int>(0, 0));
        // A room that starts after the server's now shows zero.
        const qint64 e = qMax<qint64>(0, now - m_roomStartMs / 1000);
        // Inside a room this text replaces the meeting's clock. The room's start is kept in
        // milliseconds, unlike m_startTime, which is in seconds.
        m_time->setText(clockText(tr("Discuss Started:"), e, breakoutSuffix(autoEnd, delay)));
        return;
    }
    m_time->setText(elapsedText(now - m_startTime, ask(m_road.roomMode, 1)));
}

void TitleBarView::showInLiving(bool show)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1], show:%2.").arg(QStringLiteral("showInLiving")).arg(show));
    m_living->setVisible(show && ask(m_road.canShowLiveStatus));
    updateLineB();
}

// The roster reports every member's link; only our own belongs on the bar.
void TitleBarView::onNetworkQualityChanged(const QString& uid, int quality)
{
    if (!m_road.isMySelf || !m_road.isMySelf(uid)) return;
    applyQuality(quality);
}

void TitleBarView::applyQuality(int quality)
{
    const QString word = GetNetworkQuality(quality);
    m_signal->setProperty("quality", word);
    updateStyle(m_signal);
    if (m_detailsView) m_detailsView->updateNetworkQuality(word);
}

// Works out text and visibility from the whole state. Our own recording paused with no cloud
// recording reads "Recording paused", even if another member records locally; with a cloud
// recording on it reads "Recording". The mark shows if at least one of the three kinds is on.
void TitleBarView::onRecordLabelStatusUpdated()
{
    const TitleRecordState st = ask(m_road.recordState);
    ConferenceManager* cm = ConferenceManager::getInstance();
    cm->outputLog(3, QStringLiteral("[%1]:cloud recording:%2, other local record:%3.")
                         .arg(QStringLiteral("onRecordLabelStatusUpdated"))
                         .arg(int(st.cloud))
                         .arg(int(st.otherLocal)));
    cm->outputLog(3, QStringLiteral("[%1]:self local recording:%2, local record paused:%3.")
                         .arg(QStringLiteral("onRecordLabelStatusUpdated"))
                         .arg(int(st.selfLocal))
                         .arg(int(st.paused)));
    // A cloud recording goes on while our own one pauses.
    const bool paused = !st.cloud && st.selfLocal && st.paused;
    // The texts are looked up under another class's translation context, so the bar uses the
    // wording translated there; plain tr() would search under this class.
    m_recordingText->setText(paused ? QCoreApplication::translate("RecordToolbarWidget", "Recording paused")
                                    : QCoreApplication::translate("RecordToolbarWidget", "Recording"));
    m_recording->setVisible(st.selfLocal || st.cloud || st.otherLocal);
    updateLineB();
}

void TitleBarView::onDPIChanged(int dpi)
{
    // 96 dpi is scale 1. At 144 dpi the scale is 1.5, the bar is 48 high and the pop-up 300 by 96;
    // fractions are cut off.
    const float scale = float(dpi) / 96.0f;
    setFixedHeight(int(32 * scale));
    if (m_displayModeWidget) {
        m_displayModeWidget->setFixedSize(int(200 * scale), int(64 * scale));
        ReloadStyleSheet(m_displayModeWidget, QStringLiteral(":/qss/DisplayModeWidget.qss"), dpi);
    }
    ReloadStyleSheet(this, QStringLiteral(":/qss/TitleBarView.qss"), dpi);
}

void TitleBarView::update3DButtonStatus()
{
    const bool offer = ask(m_road.roomMode, 1) != 2 && ask(m_road.canSwitchTo3D);
    m_switchTo3D->setVisible(offer && (ask(m_road.isMeHost) || ask(m_road.isCurrentIn3DUI)));
}

// Asks a member who is not the host, in room mode 1, whether to follow a change of display mode
// into 3D. A refusal and a failed start both end with the button shown, so the member can still
// switch later.
void TitleBarView::offerSwitchTo3D()
{
    if (ask(m_road.roomMode, 1) != 1 || ask(m_road.isMeHost) || !m_road.askSwitchTo3D) return;
    const std::optional<bool> accepted = m_road.askSwitchTo3D(window());
    if (!accepted) return;  // the box is already open
    if (*accepted && ask(m_road.start3DClient)) return;
    m_switchTo3D->show();
}

// Changes the caller's pos: its y becomes the top of the view. The view is made on first use and
// kept for later calls.
void TitleBarView::showDetailsView(QPoint& pos, int offset, Qt::Alignment align)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("%1").arg(QStringLiteral("showDetailsView")));
    if (!m_detailsView) {
        m_detailsView = new MeetingDetailsView(this);
        m_detailsView->installEventFilter(this);
    }
    QScreen* screen = QGuiApplication::screenAt(pos);
    const int h = m_detailsView->height();
    // For a point on no screen the bottom is set to exactly where the view would end, so
    // detailsTop finds that it fits below.
    const int bottom = screen ? screen->geometry().bottom() : pos.y() + h;
    pos.setY(detailsTop(pos, offset, h, bottom, align));
    m_detailsView->move(pos);
    m_detailsView->show();
    // Moved again once shown, in case showing it put it somewhere else.
    m_detailsView->move(pos);
}

void TitleBarView::on_toolButtonDetail_clicked()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("%1").arg(QStringLiteral("on_toolButtonDetail_clicked")));
    QPoint pos = m_subject->mapToGlobal(QPoint(0, 0));
    showDetailsView(pos, m_subject->height(), Qt::AlignBottom);
}

void TitleBarView::showWindowAs(Qt::WindowState state, QWidget* button)
{
    QWidget* top = window();
    // A bar without a window around it is its own top-level window and must not minimise or
    // maximise itself.
    if (top == this) return;
    if (state == Qt::WindowMinimized)
        top->showMinimized();
    else if (state == Qt::WindowMaximized)
        top->showMaximized();
    else
        top->showNormal();
    updateWidget(button);
}

void TitleBarView::on_toolButtonMini_clicked()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonMini_clicked")));
    showWindowAs(Qt::WindowMinimized, m_mini);
    // Reported only if there was a window to minimise, the same test showWindowAs makes.
    if (window() != this && m_road.minimized) m_road.minimized();
}

void TitleBarView::on_toolButtonMaximize_clicked()
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonMaximize_clicked")));
    showWindowAs(Qt::WindowMaximized, m_maximize);
}

void TitleBarView::on_toolButtonRestore_clicked()
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonRestore_clicked")));
    showWindowAs(Qt::WindowNoState, m_restore);
}

void TitleBarView::on_toolButtonClose_clicked()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonClose_clicked")));
    // The button's lower right corner in screen coordinates. Nothing is closed here: the click is
    // passed on, and whoever listens decides.
    const QPoint p = m_close->mapToGlobal(QPoint(0, 0)) + QPoint(m_close->width(), m_close->height());
    if (m_road.closeClicked) m_road.closeClicked(p);
}

void TitleBarView::on_toolbuttonFullScreen_clicked()
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolbuttonFullScreen_clicked")));
    emit fullScreen(true);
}

// An all-white background wins over both pictures. Otherwise the blurred picture comes first and
// the overlay, stretched to the bar, on top of it; a null image is skipped. The picture is drawn
// with the size of the content area, and the bar's own size serves only when the road has no such
// entry.
void TitleBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (ask(m_road.backgroundAllWhite)) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    const QImage blurred = ask(m_road.blurredBackground);
    if (!blurred.isNull())
        drawPartOfCovering(painter, rect(), blurred, ask(m_road.contentSize, size()), rect());
    const QImage veil = ask(m_road.overlay);
    if (!veil.isNull()) painter.drawImage(rect(), veil);
}

// Pressing or double-clicking the bar neither moves nor maximises the window.
void TitleBarView::mousePressEvent(QMouseEvent* event)
{
    // Accepting stops the event here; Qt would otherwise hand it on to the parent widgets, which
    // could act on it.
    event->accept();
}

void TitleBarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

bool TitleBarView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true keeps Escape from the watched widget, so the key does not close the
        // pop-up. The event is marked ignored as well, so Qt may still offer it to a parent
        // widget.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->ignore();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::WindowDeactivate:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        return QWidget::eventFilter(watched, event);
    case QEvent::Leave:
        if ((watched == m_layout || watched == m_displayModeWidget) && m_displayModeWidget->isVisible()) {
            // The pointer may be on its way from the button to the pop-up.
            QTimer::singleShot(200, m_displayModeWidget, [this] {
                // The pointer is read when the delay is over, not at the moment of leaving. Both
                // rectangles must be in screen coordinates: the button is mapped for that, while
                // the pop-up, being a window, already has such a geometry.
                const QPoint at = QCursor::pos();
                const QRect button(m_layout->mapToGlobal(QPoint(0, 0)), m_layout->size());
                if (!button.contains(at) && !m_displayModeWidget->geometry().contains(at)) m_displayModeWidget->hide();
            });
        }
        return QWidget::eventFilter(watched, event);
    case QEvent::Close:
        if (window() != this) {
            bool ok = true;
            // The listener answers through the reference, so it has to be connected directly: a
            // queued one would run after ok has been read. Setting it to false cancels the close.
            emit finish(ok);
            if (!ok) {
                event->ignore();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    default:
        return false;
    }
}

void TitleBarView::meetingModeItemSelected(int menuId)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1], menuId:%2.").arg(QStringLiteral("meetingModeItemSelected")).arg(menuId));
    // 605 asks for the class mode 2, any other id for mode 1. Choosing the mode already in force
    // ends here, before any question is asked.
    const int mode = menuId == 605 ? 2 : 1;
    if (mode == m_road.roomMode()) return;
    if (m_road.canSwitchRoomMode && !m_road.canSwitchRoomMode()) {
        if (m_road.showToast)
            m_road.showToast(QCoreApplication::translate("MeetingMainWindow", "IDS_MODE_BE_LOCKED_BY_HOST"));
        return;
    }
    // Only a host is asked whether the others should follow; for anyone else the box does not open
    // and sync is false.
    const bool sync = m_road.isMeHost() && m_road.askSyncMode(window());
    // Checked after the question, because the meeting may have ended while the box stood open.
    if (!m_road.isInMeeting()) return;
    // The manager is told first: the button updates below read the room mode back from it.
    m_road.changeRoomMode(mode, sync);
    emit modeChanged(mode, sync);
    // A class hides the layout button; the 3D offer follows the mode.
    updateMeetingModeText(mode);
    update3DButtonStatus();
    if (m_skinDlg) m_skinDlg->hide();
}

void TitleBarView::on_toolButtonMore_clicked()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("%1").arg(QStringLiteral("on_toolButtonMore_clicked")));
    if (isFastClick(m_more, 300)) return;
    // The position is relative to the inner frame. That frame fills the bar without margins, so it
    // holds for the bar as well.
    m_road.showMoreMenu(this, m_more->pos());
}

void TitleBarView::on_toolButtonSkin_clicked()
{
    if (!m_skinDlg) {
        m_skinDlg = m_road.makeSkinDialog(window());
        if (!m_skinDlg) return;
        // Connected by text because the road returns a plain QWidget, whose type has no such
        // signal. A wrong signature would show only as a warning at run time and the chosen skin
        // would have no effect.
        connect(m_skinDlg, SIGNAL(selected(QString, bool)), this, SLOT(onSkinSelected(QString, bool)));
        m_skinDlg->hide();
    }
    m_skinDlg->showNormal();
    m_skinDlg->raise();
    setDialogCenter(m_skinDlg, window());
}

void TitleBarView::onMoreMenuClicked(QAction* action)
{
    if (!action) return;
    // An action without an id reads as 0 and falls through to the default, doing nothing.
    switch (action->property("id").toInt()) {
    case 604:
    case 605:
        meetingModeItemSelected(action->property("id").toInt());
        break;
    case 53:
    case 54:
        // One signal serves both entries: 53 goes to full screen, 54 leaves it.
        emit fullScreen(action->property("id").toInt() == 53);
        break;
    case 38:
        on_toolButtonSkin_clicked();
        break;
    case 624:
        if (m_road.showAbout) m_road.showAbout(window());
        break;
    default:
        break;
    }
}

// Stores the choice, loads the picture, then tells the listeners, in that order, so that what they
// repaint finds the new picture.
void TitleBarView::onSkinSelected(const QString& image, bool allWhite)
{
    m_road.storeBackground(image);
    bool changed = false;
    QString path = image;
    if (m_road.roomMode() == 2) {
        // Compared before loadBackground passes the new value to the configuration; afterwards the
        // old one could no longer be relied on. Outside a class changed stays false and no
        // transparence signal goes out.
        changed = allWhite != m_road.backgroundAllWhite();
        // An all-white board paints the folder's own default picture.
        if (allWhite) path = QDir::cleanPath(QFileInfo(image).path() + QStringLiteral("/default"));
    }
    // In an all-white class a choice of skins/board.png loads skins/default, while the stored
    // setting and the skin signal keep skins/board.png.
    m_road.loadBackground(path, allWhite);
    m_road.skinChanged(image);
    if (changed) m_road.transparenceChanged(allWhite);
}
