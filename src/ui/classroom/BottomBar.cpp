/*
 * Runs the classroom's button bar: it builds the buttons, shows, hides and relabels them as the
 * service's state changes, and turns clicks into calls on ClassroomServices or signals of
 * QUIService. Handlers mostly re-read the service; what a button must remember between clicks,
 * such as "mute", "recording" or "invite", lives in a dynamic property that a setter writes and
 * the click handler reads. A mute click only sends a request, and the look changes when the status
 * report comes through onSlotStatusChanged. The tips over the buttons are made on demand and
 * placed in global coordinates.
 */
#include "BottomBar.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QTimer>

#include "AppConfig.h"
#include "AppData.h"
#include "ArrowTooltip.h"
#include "BreakoutInvitedTip.h"
#include "ClassroomServices.h"
#include "bridge/ClassroomToolPanel.h"
#include "buttons/IconButton.h"
#include "buttons/ZUVMenuButton.h"
#include "hubs/PluginMgr.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

ClassroomServices* svc()
{
    return ClassroomServices::instance();
}
AppData* appData()
{
    return Singleton<AppData>::instance();
}

template <typename T>
T* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new T(parent);
    b->setObjectName(name);
    b->setText(text);
    return b;
}

// A named row of the form: the style sheets and the tests find the groups by these names.
QHBoxLayout* row(const char* name, int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    return layout;
}

QPoint globalTopLeft(QWidget* w)
{
    return w->mapToGlobal(QPoint(0, 0));
}

}  // namespace

BottomBar::BottomBar(QWidget* parent) : ZUVWidget(parent)
{
    // buildForm has to come first, as initWidgets works on the buttons it creates.
    buildForm();
    initWidgets();
    setWindowTitle("BottomBar");
    setCursor(Qt::ArrowCursor);
}

// Two expanding spacers with the same policy hold the middle group between the media buttons at
// the left and Cancel and Exit at the right. The bar is the parent of each button and so owns it,
// and the object names let button() find the tool buttons.
void BottomBar::buildForm()
{
    setObjectName("BottomBar");
    setWindowTitle("BottomBar");
    resize(956, 30);
    m_selectAudio = makeButton<QToolButton>(this, "toolButtonSelectAudio", tr("Select PC audio"));
    m_audio = makeButton<ZUVMenuButton>(this, "toolButtonAudio", tr("Audio"));
    m_camera = makeButton<ZUVMenuButton>(this, "toolButtonCamera", tr("Camera"));
    m_share = makeButton<QToolButton>(this, "toolButtonShare", tr("Share"));
    m_share->setMouseTracking(true);
    m_share->setIconSize(QSize(24, 24));
    m_invite = makeButton<QToolButton>(this, "toolButtonInvite", tr("Invitation"));
    m_member = makeButton<IconButton>(this, "toolButtonMember", tr("Participants"));
    m_chat = makeButton<IconButton>(this, "toolButtonChat", tr("Chat"));
    m_record = makeButton<ZUVMenuButton>(this, "toolButtonRecord", tr("Record"));
    m_live = makeButton<ZUVMenuButton>(this, "toolButtonLive", tr("Live"));
    m_live->setIconSize(QSize(24, 24));
    m_boInviteHost = makeButton<QToolButton>(this, "toolButtonBOInviteHost", QString());
    m_breakout = makeButton<IconButton>(this, "toolButtonBreakout", tr("Breakout"));
    m_more = makeButton<IconButton>(this, "toolButtonMore", tr("More"));
    m_cancel = makeButton<QPushButton>(this, "pushButtonCancel", tr("Cancel"));
    m_exit = makeButton<QPushButton>(this, "pushButtonExit", tr("Exit"));

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName("horizontalLayout_6");
    outer->setSpacing(4);
    outer->setContentsMargins(12, 4, 40, 4);
    auto* media = row("horizontalLayout_4", 4);
    auto* audio = row("horizontalLayout_3", 6);
    audio->addWidget(m_selectAudio);
    audio->addWidget(m_audio);
    auto* camera = row("horizontalLayout_2", 6);
    camera->addWidget(m_camera);
    media->addLayout(audio);
    media->addLayout(camera);
    outer->addLayout(media);
    outer->addItem(new QSpacerItem(17, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* middle = row("horizontalLayout_5", 4);
    for (QWidget* w : std::initializer_list<QWidget*>{m_share, m_invite, m_member, m_chat}) middle->addWidget(w);
    auto* record = row("horizontalLayout_7", 0);
    record->addWidget(m_record);
    middle->addLayout(record);
    auto* live = row("horizontalLayout", 6);
    live->addWidget(m_live);
    middle->addLayout(live);
    for (QWidget* w : std::initializer_list<QWidget*>{m_boInviteHost, m_breakout, m_more}) middle->addWidget(w);
    outer->addLayout(middle);
    outer->addItem(new QSpacerItem(18, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addWidget(m_cancel);
    outer->addWidget(m_exit);

    // Runs after the last button is made so that none is missed. Cancel and Exit are push buttons
    // and stay as they are, and looking at direct children only leaves out buttons nested inside
    // others.
    for (QToolButton* b : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    connect(m_exit, &QPushButton::clicked, this, &BottomBar::on_pushButtonExit_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &BottomBar::on_pushButtonCancel_clicked);
    connect(m_audio, &QToolButton::clicked, this, &BottomBar::on_toolButtonAudio_clicked);
    connect(m_camera, &QToolButton::clicked, this, &BottomBar::on_toolButtonCamera_clicked);
    connect(m_share, &QToolButton::clicked, this, &BottomBar::on_toolButtonShare_clicked);
    connect(m_invite, &QToolButton::clicked, this, &BottomBar::on_toolButtonInvite_clicked);
    connect(m_member, &QToolButton::clicked, this, &BottomBar::on_toolButtonMember_clicked);
    connect(m_chat, &QToolButton::clicked, this, &BottomBar::on_toolButtonChat_clicked);
    connect(m_record, &QToolButton::clicked, this, &BottomBar::on_toolButtonRecord_clicked);
    connect(m_breakout, &QToolButton::clicked, this, &BottomBar::on_toolButtonBreakout_clicked);
    connect(m_boInviteHost, &QToolButton::clicked, this, &BottomBar::on_toolButtonBOInviteHost_clicked);
    connect(m_live, &QToolButton::clicked, this, &BottomBar::on_toolButtonLive_clicked);
    connect(m_more, &QToolButton::clicked, this, &BottomBar::on_toolButtonMore_clicked);
    connect(m_selectAudio, &QToolButton::clicked, this, &BottomBar::on_toolButtonSelectAudio_clicked);
}

// Sets the state before a meeting: muted, not recording, nobody invited, and the breakout,
// invite-host, select-audio and Cancel buttons hidden. It needs the service as well as the
// widgets, since the setters log through it.
void BottomBar::initWidgets()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_audio, m_camera, m_share, m_invite, m_member, m_chat,
                                                      m_record, m_live, m_more, m_selectAudio, m_exit})
        w->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != m_cancel) w->installEventFilter(this);
    setCameraMute(true);
    setMicophoneMute(true);
    setRecordButtonState(false);
    setDiscussHostInvited(false);
    setMouseTracking(true);
    m_cancel->hide();
    m_breakout->hide();
    m_boInviteHost->hide();
    m_selectAudio->hide();
    m_member->setMarkColor(QColor("#3560FF"), Qt::white);
    // The microphone level sits inside the icon's capsule.
    m_audio->setVolumeGeometry(4, 14.5, 8, 13);

    ClassroomServices* s = svc();
    connect(s, &ClassroomServices::recordStatusChanged, this, &BottomBar::onSlotRecordStatusChanged);
    connect(s, &ClassroomServices::recordPrivilegeChanged, this, &BottomBar::onRecordPrivilegeChanged);
    connect(s, &ClassroomServices::liveMenuClicked, this, &BottomBar::on_toolButtonLive_clicked);
    connect(s, &ClassroomServices::applyJoinBadgeChanged, this, &BottomBar::on_sig_updateApplyJoinBadge);
    // Queued, so the slot runs later from this object's event loop, whichever thread the signal
    // comes from.
    connect(s, &ClassroomServices::liveStatusChanged, this, &BottomBar::onSlotLiveStatusChanged,
            Qt::QueuedConnection);
    connect(s, &ClassroomServices::stageStatusChanged, this, &BottomBar::onLocalStageStatusChanged,
            Qt::QueuedConnection);
    // With no QUIService at this moment these connections are not made, and nothing here tries
    // again later.
    if (QUIService* ui = QUIService::getInstance()) {
        connect(ui, &QUIService::SgnPCAudioConnected, this, &BottomBar::onPCAudioConnected,
                Qt::QueuedConnection);
        connect(ui, &QUIService::SgnPCAudioDisconnected, this, &BottomBar::onPCAudioDisconnected,
                Qt::QueuedConnection);
        connect(ui, &QUIService::SgnRedMarkUpdated, this, &BottomBar::onRedMarkUpdated, Qt::QueuedConnection);
        connect(ui, &QUIService::SgnExitOptionDlgClosed, this, &BottomBar::onExitOptionDlgClosed,
                Qt::QueuedConnection);
        connect(ui, &QUIService::SgnSkinImageChanged, this, &BottomBar::updateBKImage);
    }
    connect(m_live, &ZUVMenuButton::sgnClicked, this, &BottomBar::on_toolButtonLiveSetting_clicked);
    connect(m_audio, &ZUVMenuButton::sgnClicked, this, &BottomBar::on_toolButtonAudioSetting_clicked);
    connect(m_camera, &ZUVMenuButton::sgnClicked, this, &BottomBar::on_toolButtonVideoSetting_clicked);
    connect(m_record, &ZUVMenuButton::sgnClicked, this, &BottomBar::on_toolButtonRecordSetting_clicked);
    m_live->setProperty("liveProperty", "0");
}

QToolButton* BottomBar::button(const char* objectName) const
{
    return findChild<QToolButton*>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

void BottomBar::log(int level, const QString& text)
{
    svc()->log(level, text);
}

// Room mode 2 speaks of a teacher instead of a host. QApplication::tr looks the words up under the
// QApplication context, not BottomBar's, so their translations must be kept there.
QString BottomBar::roleWord()
{
    return svc()->roomMode() == 2 ? QApplication::tr("teacher") : QApplication::tr("host");
}

void BottomBar::updateBKImage()
{
    AppData* d = appData();
    // The configuration's own picture (no copy), scaled to cover the window as it is painted.
    m_background = Singleton<AppConfig>::instance()->blurredMainImage();
    m_backgroundCovered = QSize(d->contentWidth, d->contentHeight);
}

// The "mute" property is what the next camera click inverts. Muting also switches the multi-camera
// status off; unmuting doesn't switch it on again.
void BottomBar::setCameraMute(bool mute)
{
    log(2, QStringLiteral("[%1] mute:%2").arg("setCameraMute").arg(int(mute)));
    m_camera->setProperty("mute", mute);
    updateStyle(m_camera);
    if (mute) svc()->setMultiCameraStatus(false);
}

void BottomBar::setMicophoneMute(bool mute)
{
    log(2, QStringLiteral("[%1] mute:%2").arg("setMicophoneMute").arg(int(mute)));
    m_audio->setProperty("mute", mute);
    updateStyle(m_audio);
}

void BottomBar::setRecordButtonState(bool recording)
{
    m_record->setProperty("recording", recording);
    m_record->setText(recording ? tr("Complete") : tr("Record"));
    updateStyle(m_record);
}

void BottomBar::setDiscussHostInvited(bool invited)
{
    m_boInviteHost->setProperty("invite", invited);
    m_boInviteHost->setText(invited ? tr("Disinvitation") : tr("Invite Host"));
    updateStyle(m_boInviteHost);
}

void BottomBar::updateMemberCount()
{
    const int n = svc()->participantsCount();
    m_member->setText(svc()->roomMode() == 2 ? tr("Roster(%1)").arg(n) : tr("Participants(%1)").arg(n));
}

void BottomBar::onDPIChanged(int dpi)
{
    // The float cast avoids integer division: 144 dpi gives 1.5, where 144 / 96 in whole numbers
    // would be 1.
    m_micScale = double(float(dpi) / 96);
    m_audio->setScale(m_micScale);
}

// An empty uid only refreshes the count, which onMeetingStarted makes use of. When a host arrives
// there is no need to invite one, so the button is disabled, its invited state cleared and its tip
// closed.
void BottomBar::onUserJoinNotification(const QString& uid)
{
    if (!uid.isEmpty() && svc()->isHost(uid)) {
        m_boInviteHost->setEnabled(false);
        setDiscussHostInvited(false);
        if (m_inviteHostTip) m_inviteHostTip->close();
    }
    updateMemberCount();
}

void BottomBar::onUserLeaveNotification(const QString&, bool wasHost)
{
    if (wasHost) m_boInviteHost->setEnabled(true);
    updateMemberCount();
}

void BottomBar::onAudioVolumeIndication(const QString&, unsigned volume, int)
{
    m_audio->setVolume(int(volume * 2));
}

// Reports about other users and a null uid are dropped. The rest is queued, so that the widgets
// are touched from this object's thread; 4 marks the microphone and 3, in
// onLocalVideoStatusChanged, the camera. The slot is found by name at run time, so renaming
// onSlotStatusChanged or changing its two int parameters still compiles but loses the updates.
void BottomBar::onUserAudioStatusChange(const wchar_t* uid, bool muted, bool, bool)
{
    if (!uid || !svc()->isMySelf(QString::fromWCharArray(uid))) return;
    QMetaObject::invokeMethod(this, "onSlotStatusChanged", Qt::QueuedConnection, Q_ARG(int, 4),
                              Q_ARG(int, int(muted)));
}

void BottomBar::onLocalVideoStatusChanged(bool muted)
{
    QMetaObject::invokeMethod(this, "onSlotStatusChanged", Qt::QueuedConnection, Q_ARG(int, 3),
                              Q_ARG(int, int(muted)));
}

// This is where a mute click becomes visible, once the status is reported, and where the button is
// enabled again. Types other than 3 and 4 are ignored.
void BottomBar::onSlotStatusChanged(int type, int value)
{
    if (type == 3) {
        setCameraMute(value != 0);
        m_camera->setEnabled(true);
    } else if (type == 4) {
        setMicophoneMute(value != 0);
        m_audio->setEnabled(true);
    }
}

void BottomBar::onPCAudioDisconnected()
{
    m_audio->hide();
    m_selectAudio->show();
}

void BottomBar::onPCAudioConnected()
{
    m_selectAudio->hide();
    m_audio->show();
}

void BottomBar::onLocalStageStatusChanged(QString uid, bool onStage)
{
    if (!svc()->isMySelf(uid)) return;
    m_camera->setVisible(onStage);
    m_share->setVisible(onStage);
}

void BottomBar::onSlotRecordStatusChanged()
{
    ClassroomServices* s = svc();
    const bool host = s->isMeHost();
    // Any local status but 1 counts as local recording. Someone who isn't host, with status 1,
    // keeps the Record label during a cloud recording and has no menu part; a host sees Complete.
    const bool local = s->localRecordStatus() != 1;
    m_record->setMenuButtonVisible(host || local);
    setRecordButtonState(local || (s->cloudRecording() && host));
    m_record->update();
}

// Status 1 means live; each other value puts the button back to its idle look, which is why
// onMeetingStarted passes 0.
void BottomBar::onSlotLiveStatusChanged(int status)
{
    log(3, QStringLiteral("[%1] status:%2.").arg("onSlotLiveStatusChanged").arg(status));
    if (status == 1) {
        m_live->setProperty("liveProperty", "1");
        m_live->setText(tr("Stop live"));
    } else {
        m_live->setProperty("liveProperty", "0");
        m_live->setText(tr("Live"));
    }
    updateStyle(m_live);
    m_live->setEnabled(true);
}

void BottomBar::onToolListLoaded()
{
    m_chat->setVisible(svc()->isModuleValid(2));
}

void BottomBar::onMeetingModeChanged(int)
{
    updateMemberCount();
    ClassroomServices* s = svc();
    m_live->setMenuButtonVisible(s->roomMode() == 2 && s->isOpenLive() && appData()->liveLayout);
}

// Brings the whole bar in line with the service at the start of a meeting, partly by calling the
// slots for single changes with the current values. The unique connection keeps a second start
// from doubling the calls of onToolListLoaded.
void BottomBar::onMeetingStarted()
{
    ClassroomServices* s = svc();
    m_chat->setVisible(s->isModuleValid(2));
    // The chat is on when the tool list has it: a list that comes after the start brings it then.
    connect(PluginMgr::events(), &PluginMgrEvents::loaded, this, &BottomBar::onToolListLoaded, Qt::UniqueConnection);
    m_member->setVisible(s->isModuleValid(4));
    m_record->setVisible(s->isLocalRecordEnabled() || s->isCloudRecordEnabled());
    m_record->setMenuButtonVisible(s->isMeHost() || s->localRecordStatus() != 1);
    onSlotLiveStatusChanged(0);
    m_live->setVisible(s->canShowLiveControl() && s->canStartLive());
    onUserJoinNotification(QString());
    m_invite->setVisible(s->isInvitationEnabled());
    onMeetingModeChanged(s->roomMode());
    onLocalStageStatusChanged(s->selfUserId(), s->isLocalOnStage());
    if (s->hasNewFeatureTools()) m_more->showCornerDot();
}

void BottomBar::onSlotHostChanged()
{
    log(3, QStringLiteral("%1").arg("onSlotHostChanged"));
    ClassroomServices* s = svc();
    // The rooms call the host: one who is host no longer cannot answer (the service refuses her Join).
    if (!s->isMeHost() && m_invitedTip) m_invitedTip->close();
    // Must precede onBreakroomStatusChanged, which hides the live button again inside a breakout
    // room.
    m_live->setVisible(s->canShowLiveControl() && s->canStartLive());
    if (s->breakoutToolEnabled()) {
        onBreakroomStatusChanged();
    } else {
        m_breakout->hide();
        m_boInviteHost->hide();
    }
    if (s->isLocalRecordEnabled() || s->isCloudRecordEnabled()) onSlotRecordStatusChanged();
}

void BottomBar::onBreakroomStatusChanged()
{
    ClassroomServices* s = svc();
    const bool host = s->isMeHost();
    // Compared with the stored value before that is overwritten, so entered is true only on the
    // step into a room, not on later calls while inside.
    const bool entered = s->inBreakoutRoom() && !m_inBreakoutRoom;
    m_inBreakoutRoom = s->inBreakoutRoom();
    // A host who went into a room (from the breakout page too) has answered the calls, as the
    // balloon's own Join would have.
    if (entered && host && m_invitedTip) m_invitedTip->close();
    if (s->inBreakoutRoom()) {
        // An invitation belongs to the room it was sent from: moved straight on, the next room
        // starts uninvited. A room not known yet (a move's first step) changes nothing.
        if (const int id = s->breakoutRoomId(); id > 0) {
            // From room 5, a report of 5 or 0 keeps the invitation and 7 clears it. The first room
            // after the main room clears nothing, as the stored id is then -1.
            if (m_breakoutRoomId > 0 && id != m_breakoutRoomId) setDiscussHostInvited(false);
            m_breakoutRoomId = id;
        }
        m_boInviteHost->setVisible(!host);
        m_boInviteHost->setEnabled(s->hostCount() <= 0);
        if (host) {
            m_breakout->show();
            m_breakout->hideCornerDot();
        } else {
            m_breakout->setVisible(s->breakoutFreeChoice());
            m_breakout->hideCornerDot();
            // One-time hint: the flag is cleared at once, the tip appears after 0.5 s and is
            // closed after 3.5 s, so it stays about 3 s unless something closes it sooner. Both
            // timers are bound to this bar and end with it.
            if (m_inviteHostHintPending) {
                m_inviteHostHintPending = false;
                QTimer::singleShot(500, this, &BottomBar::showBOInviteHostTip);
                QTimer::singleShot(3500, this, [this] {
                    if (m_inviteHostTip) m_inviteHostTip->close();
                });
            }
        }
        // The same test as in on_pushButtonExit_clicked, so the label and the click agree on who
        // leaves the room and who exits.
        m_exit->setText(s->breakoutCanGoMain() || host ? tr("Leave Breakout") : tr("Exit"));
        m_live->hide();
        m_record->hide();
    } else {
        // Back in the main room the invitation and room id are forgotten, and live and record
        // return under the same conditions as in onMeetingStarted. A host keeps the breakout
        // button; others need free choice and discussion status 1.
        m_boInviteHost->hide();
        setDiscussHostInvited(false);
        m_breakoutRoomId = -1;
        m_breakout->setVisible(host || (s->breakoutFreeChoice() && s->discussionStatus() == 1));
        m_exit->setText(tr("Exit"));
        m_record->setVisible(s->isLocalRecordEnabled() || s->isCloudRecordEnabled());
        m_live->setVisible(s->canShowLiveControl() && s->canStartLive());
    }
}

void BottomBar::onRefreshChatUnreadBadge(const QString& text)
{
    if (text.isEmpty())
        m_chat->hideCornerMark();
    else
        m_chat->showCornerMark(text);
}

// Reads the number back from the badge text: "12" gives 12, "99+" gives 100, and empty or other
// text gives 0. So 100 means more than 99, not an exact count.
int BottomBar::getChatUnreadNum()
{
    const QString text = m_chat->getCornerMark();
    log(3, QStringLiteral("[%1]str:%2.").arg("getChatUnreadNum", text));
    if (text.isEmpty()) return 0;
    if (text == QLatin1String("99+")) return 100;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

// The dot on More has two causes, a join badge and new feature tools, so an empty badge removes it
// only when there are no new tools.
void BottomBar::on_sig_updateApplyJoinBadge(QString badge)
{
    if (!badge.isEmpty())
        m_more->showCornerDot();
    else if (!svc()->hasNewFeatureTools())
        m_more->hideCornerDot();
}

void BottomBar::onRedMarkUpdated()
{
    if (!svc()->hasNewFeatureTools()) m_more->hideCornerDot();
}

QPoint BottomBar::getRosterBtnPos() const
{
    const QPoint g = globalTopLeft(m_member);
    return QPoint(g.x() + m_member->width() / 2, g.y());
}

void BottomBar::enterEvent(QEnterEvent* event)
{
    emit entered(true);
    ZUVWidget::enterEvent(event);
}

void BottomBar::leaveEvent(QEvent* event)
{
    // With a menu open the pointer may leave the bar on its way to the menu, so this isn't
    // reported as leaving.
    if (!m_menuOpen) emit entered(false);
    ZUVWidget::leaveEvent(event);
}

void BottomBar::onSlotMenuAboutToShow()
{
    qDebug("onSlotMenuAboutToShow");
    m_menuOpen = true;
}

void BottomBar::onSlotMenuAboutToHide()
{
    qDebug("onSlotMenuAboutToHide");
    m_menuOpen = false;
    update();
}

// An all-white main image needs no picture, so the fill ends the painting. Otherwise the bar draws
// the part of the picture that belongs to its geometry, then the overlay stretched over the bar.
void BottomBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AppConfig* cfg = Singleton<AppConfig>::instance();
    if (cfg->mainImageAllWhite()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    drawPartOfCovering(painter, rect(), m_background, m_backgroundCovered, geometry());
    if (!cfg->overlayImage().isNull()) painter.drawImage(rect(), cfg->overlayImage());
}

void BottomBar::resizeEvent(QResizeEvent* event)
{
    ZUVWidget::resizeEvent(event);
    updateBKImage();
}

void BottomBar::hideEvent(QHideEvent* event)
{
    ZUVWidget::hideEvent(event);
    if (ClassroomToolPanel* panel = svc()->toolPanel()) panel->hide();
}

// Commands.

void BottomBar::on_toolButtonAudio_clicked()
{
    log(2, QStringLiteral("%1").arg("on_toolButtonAudio_clicked"));
    if (isFastClick(m_audio, 300)) return;
    // mute is the state before the click, and the opposite is requested. The property stays
    // unchanged here and waits for the status report; on a non-zero result the button is enabled
    // at once instead.
    const bool mute = m_audio->property("mute").toBool();
    if (svc()->muteLocalMicrophone(!mute) != 0) m_audio->setEnabled(true);
}

void BottomBar::on_toolButtonSelectAudio_clicked()
{
    svc()->muteLocalMicrophone(appData()->micMutedToRestore);
}

void BottomBar::on_toolButtonCamera_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonCamera_clicked"));
    if (isFastClick(m_camera, 300)) return;
    const bool mute = m_camera->property("mute").toBool();
    ClassroomServices* s = svc();
    if (s->muteLocalVideo(!mute) != 0) m_camera->setEnabled(true);
    // status carries the state before the click: 1 when a muted camera is being switched on, 0
    // when it is being switched off.
    for (const QString& id : s->selectedCameraIds())
        s->addEventValue3("com_meeting_change_video_status", "device_id", id.toUtf8().toStdString(),
                          "position", "bottom", "status", int(mute));
    if (!mute) s->clearNativeCameraList();
}

void BottomBar::on_toolButtonShare_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonShare_clicked"));
    if (QWidget* main = appData()->mainWindow()) main->showNormal();
    if (QUIService* ui = QUIService::getInstance()) emit ui->startShareBtnClicked();
    updateWidget(m_share);
}

void BottomBar::on_toolButtonInvite_clicked()
{
    const bool av = Singleton<AppConfig>::instance()->isAvCallEnabled();
    log(3, QStringLiteral("[%1]av call:%2").arg("on_toolButtonInvite_clicked").arg(int(av)));
    if (av) {
        const std::optional<ClassroomMeetingRecord> m = svc()->meetingRecord();
        // An attendee whose key is empty or has 21 characters or more gets no menu and falls
        // through to the plain invite signal below. A key of 1 to 20 characters, no record or a
        // non-attendee leads to the menu.
        if (m && m->attendee && (m->attendeeKey.isEmpty() || m->attendeeKey.size() >= 21)) {
            log(3, QStringLiteral("[%1]need psw,but psw is empty.").arg("on_toolButtonInvite_clicked"));
        } else {
            svc()->showInviteMenu(this, m_invite, globalTopLeft(m_invite));
            m_invite->update();
            return;
        }
    }
    if (QUIService* ui = QUIService::getInstance()) emit ui->inviteBtnClicked();
    m_invite->update();
}

void BottomBar::on_toolButtonMember_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonMember_clicked"));
    if (QUIService* ui = QUIService::getInstance()) emit ui->participantListBtnClicked();
    updateWidget(m_member);
    svc()->addEvent("com_meeting_view_participant_list");
}

void BottomBar::on_toolButtonChat_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonChat_clicked"));
    if (QUIService* ui = QUIService::getInstance()) emit ui->meetingChatBtnClicked();
    svc()->clearChatBadge();
    updateWidget(m_chat);
}

// One button, two actions: the property from setRecordButtonState picks stopping or the record
// menu. The menu part of the same button opens LocalPermissionMenu instead.
void BottomBar::on_toolButtonRecord_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonRecord_clicked"));
    if (isFastClick(m_record, 300)) return;
    if (m_record->property("recording").toBool())
        svc()->stopRecord();
    else
        svc()->showNativeMenu(ClassroomServices::RecordMenu, this, m_record->pos());
}

void BottomBar::on_toolButtonLive_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonLive_clicked"));
    if (QUIService* ui = QUIService::getInstance()) emit ui->startLiveBtnClicked();
}

void BottomBar::on_toolButtonMore_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonMore_clicked"));
    if (isFastClick(m_more, 300)) return;
    svc()->showNativeMenu(ClassroomServices::BottomMoreMenu, this, m_more->pos());
}

void BottomBar::on_toolButtonBreakout_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonBreakout_clicked"));
    // close() doesn't emit closed, so onJoinTipClosed won't bring back the corner dot that is
    // hidden below.
    if (m_joinTip) m_joinTip->close();
    svc()->showBreakoutRoomDialog();
    m_breakout->hideCornerDot();
    updateWidget(m_breakout);
}

void BottomBar::on_toolButtonAudioSetting_clicked(const QPoint&)
{
    log(3, QStringLiteral("%1").arg("on_toolButtonAudioSetting_clicked"));
    svc()->showNativeMenu(ClassroomServices::AudioMenu, this, m_audio->pos());
}

void BottomBar::on_toolButtonVideoSetting_clicked(const QPoint&)
{
    log(3, QStringLiteral("%1").arg("on_toolButtonVideoSetting_clicked"));
    svc()->showNativeMenu(ClassroomServices::VideoMenu, this, m_camera->pos());
    updateWidget(m_camera);
}

void BottomBar::on_toolButtonRecordSetting_clicked(const QPoint&)
{
    log(3, QStringLiteral("%1").arg("on_toolButtonRecordSetting_clicked"));
    svc()->showNativeMenu(ClassroomServices::LocalPermissionMenu, this, m_record->pos());
}

// Unlike the other menu slots, this one uses the global point that sgnClicked carries; they anchor
// at the button's position in the bar.
void BottomBar::on_toolButtonLiveSetting_clicked(const QPoint& pos)
{
    log(3, QStringLiteral("%1").arg("on_toolButtonLiveSetting_clicked"));
    svc()->showLiveMenu(this, m_live, pos);
}

// invited is the state before the click: 1 withdraws the invitation, 0 sends it. The label flips
// at once without waiting for an answer, and the toast text follows the old state.
void BottomBar::on_toolButtonBOInviteHost_clicked()
{
    log(3, QStringLiteral("%1").arg("on_toolButtonBOInviteHost_clicked"));
    if (isFastClick(m_boInviteHost, 300)) return;
    const bool invited = m_boInviteHost->property("invite").toBool();
    svc()->inviteBreakoutRoom(invited ? 1 : 0);
    setDiscussHostInvited(!invited);
    if (m_inviteHostTip) m_inviteHostTip->close();
    svc()->showToast(0,
                     invited ? tr("%1 has been disinvited").arg(roleWord())
                             : tr("An invitation has been sent to %1").arg(roleWord()),
                     1);
}

// Shows the hint while the pointer is over the invite button, for those who aren't host and only
// if the button is enabled. Nothing is consumed here: each event goes on to the base class.
bool BottomBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_boInviteHost) {
        if (event->type() == QEvent::Leave) {
            if (m_inviteHostTip) m_inviteHostTip->close();
        } else if (event->type() == QEvent::Enter) {
            if (!svc()->isMeHost() && m_boInviteHost->isEnabled()) showBOInviteHostTip();
        }
    }
    return ZUVWidget::eventFilter(watched, event);
}

// Centres the tip over the anchor with its bottom on the anchor's top edge, a positive dx shifting
// it to the right. An anchor at (400, 700), 60 wide, and a tip of 200 by 50 give (330, 650) for dx
// 0.
QPoint BottomBar::abovePoint(QWidget* anchor, QWidget* tip, int dx) const
{
    const QPoint g = globalTopLeft(anchor);
    return QPoint(g.x() + anchor->width() / 2 - tip->width() / 2 + dx, g.y() - tip->height());
}

void BottomBar::showBOInviteHostTip()
{
    const QString text = tr("You can invite %1 to join when you need help").arg(roleWord());
    if (!m_inviteHostTip) {
        m_inviteHostTip = new ArrowTooltip(text, ArrowPos::Bottom, this);
        m_inviteHostTip->setStartPos(-1);
        m_inviteHostTip->adjustSize();
    } else {
        // Still up from an earlier call: the room mode may have changed since.
        m_inviteHostTip->setTipText(text);
    }
    m_inviteHostTip->show();
    // The size has to be settled before abovePoint reads it, or a changed text would leave the tip
    // off centre.
    m_inviteHostTip->adjustSize();
    m_inviteHostTip->move(abovePoint(m_boInviteHost, m_inviteHostTip, 0));
}

// Anyone but the host also gets the join tip when the button appears. Hiding the button drops the
// dot, so it doesn't come back with the button later.
void BottomBar::setBreakoutBtnVisible(bool visible)
{
    m_breakout->setVisible(visible);
    if (!visible)
        m_breakout->hideCornerDot();
    else if (!svc()->isMeHost())
        showJoinBreakoutTip();
}

void BottomBar::showJoinBreakoutTip()
{
    const QString text = svc()->isMeHost() ? tr("You can accept the invitation here")
                                           : tr("You can join breakout room here");
    if (!m_joinTip) {
        m_joinTip = new ArrowTooltip(text, ArrowPos::Bottom, this);
        m_joinTip->setStartPos(-1);
        m_joinTip->adjustSize();
        // The timer and the connection belong to the creation, so a tip shown again while still up
        // keeps its first 3 s and isn't connected twice.
        m_joinTip->setAutoClose(3000);
        connect(m_joinTip, &ArrowTooltip::closed, this, &BottomBar::onJoinTipClosed);
    } else {
        // Still up from an earlier call: the role may have changed since.
        m_joinTip->setTipText(text);
    }
    m_joinTip->show();
    m_joinTip->adjustSize();
    m_joinTip->move(abovePoint(m_breakout, m_joinTip, 4));
}

// Runs only when the tip timed out; the dot then remains on the button, unless the breakout dialog
// is already open.
void BottomBar::onJoinTipClosed()
{
    if (!svc()->breakoutDialogVisible()) m_breakout->showCornerDot();
}

// op 0 is an invitation, and each other value withdraws one, which matters only while the tip
// exists. The tip's tipClosed signal leads on to showJoinBreakoutTip, which has its own wording
// for a host.
void BottomBar::onRecvBOInvitedMessage(int op, int gid, const QString& gname, const QString& uid)
{
    if (op == 0) {
        if (!m_invitedTip) {
            m_invitedTip = new BreakoutInvitedTip(this);
            connect(m_invitedTip, &BreakoutInvitedTip::tipClosed, this, &BottomBar::showJoinBreakoutTip);
        }
        m_invitedTip->recvInvited(gid, gname, uid);
        m_invitedTip->show();
        m_invitedTip->move(abovePoint(m_breakout, m_invitedTip, 0));
        m_invitedTip->raise();
    } else if (m_invitedTip) {
        m_invitedTip->recvDisinvited(gid, gname, uid);
    }
    show();
}

void BottomBar::on_pushButtonExit_clicked()
{
    log(2, QStringLiteral("%1").arg("on_pushButtonExit_clicked"));
    ClassroomServices* s = svc();
    // The point sent is the top right corner of whichever button stays visible: at (900, 700) and
    // 70 wide it is (970, 700). In a breakout room that can be left, Cancel takes Exit's place
    // until it is clicked or the options dialog closes.
    QPushButton* anchor = m_exit;
    if (s->inBreakoutRoom() && (s->breakoutCanGoMain() || s->isMeHost())) {
        m_exit->hide();
        m_cancel->show();
        anchor = m_cancel;
    }
    const QPoint g = globalTopLeft(anchor);
    if (QUIService* ui = QUIService::getInstance())
        ui->notifyCloseBtnClicked(QPoint(g.x() + anchor->width(), g.y()), Qt::AlignTop, false);
}

void BottomBar::on_pushButtonCancel_clicked()
{
    log(2, QStringLiteral("%1").arg("on_pushButtonCancel_clicked"));
    // Exit's signals are held back during the swap, and the earlier blocking state is put back, so
    // an outer block survives.
    const bool blocked = m_exit->blockSignals(true);
    m_cancel->hide();
    m_exit->show();
    m_exit->blockSignals(blocked);
}

void BottomBar::onExitOptionDlgClosed()
{
    m_cancel->hide();
    m_exit->show();
}

void BottomBar::onRecordPrivilegeChanged(bool a, bool allowed)
{
    // Acts only when both values are false. The status is read for the toast before
    // stopLocalRecord, which may change it; the stop itself runs with or without the toast.
    if (a || allowed) return;
    ClassroomServices* s = svc();
    if (s->localRecordStatus() != 1) s->showToast(0, tr("The recording permission has been revoked"));
    s->stopLocalRecord(true);
}
