/*
 * Shows one person's row in the participant list: a name label and a line of button cells. The row
 * keeps no copy of the person's state; each p_update method reads it anew from the registry and
 * sets icon, text and enabled state. Registry signals come in for everybody, so most handlers
 * first test whether the id is this row's. Clicks only send a request through the road, and the
 * icon changes when the registry reports the result. The meeting mode decides which cells are
 * visible.
 */
#include "RosterItem.h"

#include <SkinManager.h>
#include <QUIService.h>
#include <labels/ArrowWidget.h>
#include <util/Utils.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <thread>

#include "AppData.h"
#include "CustomMenu.h"
#include "RosterNameLabel.h"
#include "util/Singleton.h"

namespace {

// One tip about the stage entry exists in the process at a time.
QPointer<ArrowWidget> g_stageTip;

// Builds a button inside a container that stretches with its column. The button's object name
// matters: connectSlotsByName ties "prizeBtn" to on_prizeBtn_clicked, so renaming one without the
// other cuts the click off. The container is handed out for cells that are hidden as a whole.
QPushButton* cell(QGridLayout* grid, QWidget* owner, int column, const char* box, const char* button,
                  QWidget** container = nullptr)
{
    auto* w = new QWidget(owner);
    w->setObjectName(QString::fromLatin1(box));
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(w);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* b = new QPushButton(w);
    b->setObjectName(QString::fromLatin1(button));
    b->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(b);
    grid->addWidget(w, 0, column);
    if (container) *container = w;
    return b;
}

}  // namespace

RosterItem::RosterItem(QSharedPointer<StudentInfo> record, QListWidget* list, QWidget* parent,
                       RosterRegistry* registry, RosterRoad road)
    : QWidget(parent),
      m_record(std::move(record)),
      m_list(list),
      m_registry(registry),
      m_road(std::move(road))
{
    setObjectName(QStringLiteral("RosterItem"));
    resize(698, 74);
    setWindowTitle(QStringLiteral("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(14, 0, 4, 0);
    m_name = new RosterNameLabel(this);
    m_name->setObjectName(QStringLiteral("nameContainer"));
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(m_name, 0, 0);
    m_authorize = cell(grid, this, 1, "authorizeContainer", "authorizeBtn", &m_authorizeBox);
    m_microphone = cell(grid, this, 3, "microphoneContainer", "microphoneBtn");
    m_camera = cell(grid, this, 4, "cameraContainer", "cameraBtn");
    m_prize = cell(grid, this, 6, "prizeContainer", "prizeBtn", &m_prizeBox);
    m_forbid = cell(grid, this, 7, "forbidContainer", "forbidBtn", &m_forbidBox);
    m_handup = cell(grid, this, 8, "handupContainer", "handupBtn", &m_handupBox);
    m_machine = cell(grid, this, 9, "machineContainer", "machineBtn");
    // Finds the buttons by object name among the existing children, so it has to come after the
    // cells are built and named.
    QMetaObject::connectSlotsByName(this);

    // The first painting is done by hand, because the signals connected below tell only of later
    // changes.
    updateClickableStyle(false);
    p_updateName();
    p_updateAuthorizeStatus();
    p_updateForbidStatus();
    p_updateAudioStatus();
    p_updateCameraStatus();
    p_updatePrize();
    p_updateMachineType();
    p_updateHandup();

    // Without a registry the row shows a default state and follows no changes. Audio changes are
    // not connected here, since the list forwards them to on_sig_userAudioStatusChanged.
    if (m_registry) {
        connect(m_registry, &RosterRegistry::sig_onStageStatusChanged, this,
                &RosterItem::on_sig_onStageStatusChanged);
        connect(m_registry, &RosterRegistry::sig_authorizedChanged, this,
                &RosterItem::on_sig_authorizedChanged);
        connect(m_registry, &RosterRegistry::sig_userVideoStatusChanged, this,
                [this](const QString& uid, const QString& device, bool off, bool) {
                    on_sig_userVideoStatusChanged(uid, device, off);
                });
        connect(m_registry, &RosterRegistry::sig_userRaiseHandStatusChanged, this,
                [this](const QString& uid, bool lowered, bool) {
                    on_sig_userRaiseHandStatusChanged(uid, lowered);
                });
        connect(m_registry, &RosterRegistry::sig_chatMutedStatusChanged, this,
                &RosterItem::on_sig_chatMutedStatusChanged);
        connect(m_registry, &RosterRegistry::sig_rewardChanged, this, &RosterItem::on_sig_rewardChanged);
        connect(m_registry, &RosterRegistry::sig_chatroomMuteStatusChanged, this,
                &RosterItem::on_sig_chatroomMuteStatusChanged);
        connect(m_registry, &RosterRegistry::sig_nameChanged, this, &RosterItem::on_sig_nameChanged);
    }
    connect(m_name, &RosterNameLabel::sig_moreButtonClicked, this, &RosterItem::on_sig_nameMoreBtn_clicked);
    connect(m_name, &RosterNameLabel::sig_textEditFinished, this, &RosterItem::on_sig_nameEditFinished);
    // Sets which cells are visible, so it needs the boxes created above.
    onMeetingModeChanged();
    // The row filters its own events to learn when the pointer enters and leaves.
    installEventFilter(this);
}

RosterItem::~RosterItem() = default;

// Read once per method and used from that copy, so that one update or click works with a single
// consistent state.
StudentState RosterItem::state() const
{
    return m_registry ? m_registry->stateOf(m_record) : StudentState{};
}

// Replaces the button's whole own style sheet, so the last icon set wins and nothing else may be
// kept in that sheet.
void RosterItem::setIcon(QPushButton* button, const char* path)
{
    button->setStyleSheet(QStringLiteral("image:url(%1);").arg(QString::fromLatin1(path)));
}

// To be called again whenever the room mode, the chat module or the breakout state changes. It
// hides the containers rather than the buttons, because a hidden container gives up its place in
// the grid. Room mode 2 is the teaching mode, the only one with prizes and brush authorization.
void RosterItem::onMeetingModeChanged()
{
    const bool teaching = m_road.roomMode() == 2;
    m_authorizeBox->setVisible(m_road.isBrushEnabledWithAuthorize() && teaching);
    m_forbidBox->setVisible(m_road.isChatModuleValid());
    m_prizeBox->setVisible(teaching);
    m_handupBox->setVisible(!m_road.inBreakoutRoom());
    p_updateAudioStatus();
    p_updateCameraStatus();
    p_updateAuthorizeStatus();
    p_updateName();
}

// The role shown after the name depends on whether the person is on stage, so a stage change has
// to run this as well as a new name.
void RosterItem::p_updateName()
{
    const StudentState s = state();
    const bool self = m_road.isMySelf(s.userId);
    m_name->setText(s.userName, GlobalService::getInstance()->getUserRoleInRoster(self, s.onStage));
    // The row stands for its person to assistive tools (and to the road tests, which find it so).
    setAccessibleName(s.userName);
    m_name->setEditable(self || m_road.isMeHost());
}

void RosterItem::p_updateAuthorizeStatus()
{
    const bool host = m_road.isMeHost();
    m_authorize->setEnabled(host);
    if (state().authorized)
        setIcon(m_authorize, ":/res/roster/authorize_on.svg");
    else
        setIcon(m_authorize,
                host ? ":/res/roster/authorize_off.svg" : ":/res/roster/authorize_off_student.svg");
}

// Two separate flags decide, depending on the room. While the chat is muted for everyone, only
// whiteMute exempts a person, and blackMute is not looked at; otherwise blackMute alone mutes.
// With both flags set, a person is free to write during a general mute and muted after it ends.
bool RosterItem::chatMuted(const StudentState& s, const RosterRoad::Meeting& meeting) const
{
    return meeting.chatMutedForAll ? !s.whiteMute : s.blackMute;
}

void RosterItem::p_updateForbidStatus()
{
    const StudentState s = state();
    if (s.sipUser) {
        m_forbid->setEnabled(false);
        setIcon(m_forbid, ":/res/roster/none.svg");
        return;
    }
    const std::optional<RosterRoad::Meeting> meeting = m_road.meeting();
    // Without a meeting there is no telling which flag counts, so the button keeps its present
    // look.
    if (!meeting) return;
    const bool host = m_road.isMeHost();
    m_forbid->setEnabled(host);
    if (chatMuted(s, *meeting))
        setIcon(m_forbid, host ? ":/res/roster/forbid_on.svg" : ":/res/roster/forbid_on_student.svg");
    else
        setIcon(m_forbid, host ? ":/res/roster/forbid_off.svg" : ":/res/roster/forbid_off_student.svg");
}

void RosterItem::p_updateAudioStatus()
{
    const StudentState s = state();
    m_road.log(3, QStringLiteral("[%1]: id:%2 isMicrophoneOn:%3 stage:%4")
                      .arg(QStringLiteral("p_updateAudioStatus"), s.userId)
                      .arg(int(s.audioOn))
                      .arg(int(s.onStage)));
    // Someone off the stage has no device to switch, so the cell is disabled and shows the empty
    // icon, whatever audioOn says.
    if (!s.onStage) {
        m_microphone->setEnabled(false);
        setIcon(m_microphone, ":/res/roster/none.svg");
        return;
    }
    const bool control = m_road.isMeHost() || m_road.isMySelf(s.userId);
    m_microphone->setEnabled(control);
    // The icon names speak of muting: mute_off stands for a microphone that is on.
    if (s.audioOn)
        setIcon(m_microphone, control ? ":/res/roster/mute_off.svg" : ":/res/roster/mute_off_student.svg");
    else
        setIcon(m_microphone, control ? ":/res/roster/mute_on.svg" : ":/res/roster/mute_on_student.svg");
}

void RosterItem::p_updateCameraStatus()
{
    const StudentState s = state();
    m_road.log(3, QStringLiteral("[%1]: id:%2 isCameraOn:%3 stage:%4")
                      .arg(QStringLiteral("p_updateCameraStatus"), s.userId)
                      .arg(int(s.videoOn))
                      .arg(int(s.onStage)));
    if (!s.onStage) {
        m_camera->setEnabled(false);
        setIcon(m_camera, ":/res/roster/none.svg");
        return;
    }
    const bool control = m_road.isMeHost() || m_road.isMySelf(s.userId);
    // A sipUser's camera can't be switched from here, not even by the host, though the microphone
    // can.
    const bool enabled = control && !s.sipUser;
    m_camera->setEnabled(enabled);
    if (s.videoOn)
        setIcon(m_camera, control ? ":/res/roster/camera_on.svg" : ":/res/roster/camera_on_student.svg");
    else
        setIcon(m_camera, enabled ? ":/res/roster/camera_off.svg" : ":/res/roster/camera_off_student.svg");
}

void RosterItem::p_updatePrize()
{
    const bool host = m_road.isMeHost();
    m_prize->setEnabled(host);
    // The prize cell shows a picture and a count, so it uses the button's own icon and text
    // instead of setIcon().
    m_prize->setIcon(
        QIcon(QString::fromLatin1(host ? ":/res/roster/prize.svg" : ":/res/roster/prize_student.svg")));
    m_prize->setText(QStringLiteral("x%1").arg(state().reward));
}

void RosterItem::p_updateMachineType()
{
    const int type = state().osType;
    // Types 0 to 7 pass through as text and anything else becomes "100": 3 gives "3", while -1 and
    // 9 both give "100". Qt does not apply style sheet selectors again when a dynamic property
    // changes, hence updateStyle() after it.
    m_machine->setProperty("os", type >= 0 && type <= 7 ? QString::number(type) : QStringLiteral("100"));
    updateStyle(m_machine);
}

void RosterItem::p_updateHandup()
{
    const StudentState s = state();
    const bool own = s.userId == m_road.ownUserId();
    // The host can only lower a hand that is up, while people can both raise and lower their own.
    m_handup->setEnabled((m_road.isMeHost() && s.handUp) || own);
    if (s.handUp)
        setIcon(m_handup, ":/res/roster/handup_on.svg");
    else
        setIcon(m_handup, own ? ":/res/roster/handup_off_self.svg" : ":/res/roster/handup_off.svg");
    m_handupBox->setVisible(!m_road.inBreakoutRoom());
}

// The clickable property only changes the look under the pointer; whether a click works is decided
// by the enabled state set in the p_update methods. The conditions here repeat theirs and must be
// changed together with them. The hand's condition is read back from the button itself, so
// p_updateHandup has to have run before a hover.
void RosterItem::updateClickableStyle(bool hovered)
{
    const StudentState s = state();
    const bool host = m_road.isMeHost();
    const bool control = host || m_road.isMySelf(s.userId);
    auto mark = [](QPushButton* b, bool on) {
        b->setProperty("clickable", on ? QStringLiteral("1") : QStringLiteral("0"));
        updateStyle(b);
    };
    mark(m_authorize, host && hovered);
    mark(m_forbid, host && hovered && !s.sipUser);
    mark(m_prize, host && hovered);
    mark(m_microphone, control && hovered && s.onStage);
    mark(m_camera, control && hovered && s.onStage && !s.sipUser);
    mark(m_handup, hovered && m_handup->isEnabled());
    if (hovered)
        m_name->showEdit();
    else
        m_name->hideEdit();
}

bool RosterItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        // Qt sends the row no Leave while the pointer moves onto one of its child widgets, so the
        // marks hold across the cells.
        if (event->type() == QEvent::Enter) updateClickableStyle(true);
        if (event->type() == QEvent::Leave) updateClickableStyle(false);
    }
    // The event is only observed; passing it on lets the row handle it as usual.
    return QWidget::eventFilter(watched, event);
}

// The stage decides whether the device cells are usable and which role the name shows, so three
// parts are repainted.
void RosterItem::on_sig_onStageStatusChanged(const QString& uid, bool)
{
    if (!mine(uid)) return;
    p_updateAudioStatus();
    p_updateCameraStatus();
    p_updateName();
}

void RosterItem::on_sig_authorizedChanged(const QString& uid, bool)
{
    if (mine(uid)) p_updateAuthorizeStatus();
}

void RosterItem::on_sig_userVideoStatusChanged(const QString& uid, const QString&, bool)
{
    if (mine(uid)) p_updateCameraStatus();
}

void RosterItem::on_sig_userRaiseHandStatusChanged(const QString& uid, bool)
{
    if (mine(uid)) p_updateHandup();
}

void RosterItem::on_sig_chatMutedStatusChanged(const QString& uid)
{
    if (mine(uid)) p_updateForbidStatus();
}

void RosterItem::on_sig_rewardChanged(const QString& uid, int)
{
    if (mine(uid)) p_updatePrize();
}

// Carries no id because the general mute concerns each row: it switches which of the two flags
// chatMuted() reads.
void RosterItem::on_sig_chatroomMuteStatusChanged()
{
    p_updateForbidStatus();
}

void RosterItem::on_sig_nameChanged(const QString& uid, const QString&)
{
    if (mine(uid)) p_updateName();
}

void RosterItem::on_sig_userAudioStatusChanged(const QString& uid, bool)
{
    // The registry has written the record's audio state before the list forwarded the event.
    if (mine(uid)) p_updateAudioStatus();
}

// Asks for the opposite of the present state and leaves the icon alone until sig_authorizedChanged
// arrives.
void RosterItem::on_authorizeBtn_clicked()
{
    const StudentState s = state();
    m_road.authorize(s.userId, !s.authorized);
}

// Shared by both device buttons: 2 is the microphone and 0 the camera. Another person has to be on
// stage first, which the warning says; our own devices pass without that.
void RosterItem::deviceClicked(int device)
{
    const StudentState s = state();
    if (!s.onStage && !m_road.isMySelf(s.userId)) {
        m_road.warn(window(), QCoreApplication::translate("QApplication", "StageOnFirst"));
        return;
    }
    // Hands over the state the device has now, not the one wished for, unlike the authorize and
    // hand requests.
    m_road.controlUserDevice(s.userId, device, device == 2 ? s.audioOn : s.videoOn);
}

void RosterItem::on_microphoneBtn_clicked()
{
    deviceClicked(2);
}

void RosterItem::on_cameraBtn_clicked()
{
    deviceClicked(0);
}

void RosterItem::on_prizeBtn_clicked()
{
    const StudentState s = state();
    // Sends the new total, not the step: a person with 4 prizes gets a request for 5.
    m_road.reward(s.userId, s.reward + 1);
}

void RosterItem::on_handupBtn_clicked()
{
    const StudentState s = state();
    // For the host this lowers the hand, since the button is enabled on other rows only while a
    // hand is up.
    m_road.raiseUserHand(s.userId, !s.handUp);
}

// The request runs on a detached thread so that the window does not wait for it. The row may be
// gone before it returns, which is why the lambda must not capture this.
void RosterItem::on_forbidBtn_clicked()
{
    const std::optional<RosterRoad::Meeting> meeting = m_road.meeting();
    if (!meeting) return;
    const StudentState s = state();
    const bool muted = chatMuted(s, *meeting);
    // The worker holds copies only; the icon follows when the registry reports the new state.
    std::thread([road = m_road, uid = s.userId, muted, registry = QPointer<RosterRegistry>(m_registry)] {
        road.log(3, QStringLiteral("[%1]: start forbid:%2 %3")
                        .arg(QStringLiteral("operator()"), uid)
                        .arg(int(muted)));
        const bool ok = road.setUserChatMuted(uid, !muted);
        // The registry may have been destroyed in the meantime; the pointer is then null and the
        // error goes unreported.
        if (!ok && registry) registry->notifyNetworkError();
        road.log(3, QStringLiteral("[%1]: end forbid:%2 %3 result:%4")
                        .arg(QStringLiteral("operator()"), uid)
                        .arg(int(muted))
                        .arg(int(ok)));
    }).detach();
}

// Fills the menu the name label hands over and opens it. The menu has to come in empty: with one
// already filled here, the entries and the connection to on_sig_moreMenuClicked would be added a
// second time. The ids given to add() must match the cases there.
void RosterItem::on_sig_nameMoreBtn_clicked(QMenu* menu, QPoint pos)
{
    if (!menu) return;
    const StudentState s = state();
    const bool host = m_road.isMeHost();
    const bool self = m_road.isMySelf(s.userId);
    const bool teaching = m_road.roomMode() == 2;
    // Each entry is a row of its own; the help tip hangs off the stage entry's icon.
    auto add = [menu](int id, const QString& text) {
        auto* a = new CustomMenuItemAction(text, menu);
        a->setProperty("id", id);
        menu->addAction(a);
        return a;
    };
    auto* iconStyle = new CustomIconStyle;
    // setStyle() does not take ownership, so the menu becomes the parent and deletes the style
    // with itself.
    iconStyle->setParent(menu);
    iconStyle->SetCustomSize(Singleton<AppData>::instance()->Scale(24, menu));
    menu->setStyle(iconStyle);
    if (self || m_road.isNameLabelEditable()) add(0, tr("Modify nickname"));
    if (host && !s.sipUser) add(1, teaching ? tr("Set as teacher") : tr("Set as host"));
    if (host && m_road.isMeetingStageEnabled() && !s.sipUser) {
        // The entry names the role the person would change to: someone on stage can become
        // audience, someone off it an attendee or a participant, depending on the room mode.
        const QString text =
            s.onStage ? tr("Set as Audience") : (teaching ? tr("Set as attendee") : tr("Set as Participant"));
        CustomMenuItemAction* stage = add(2, text);
        stage->setIcon(QIcon(QStringLiteral(":/res/roster/help.svg")).pixmap(24, 24));
        const QString tip =
            s.onStage ? tr("Viewers without permission to turn on microphones and cameras can raise their "
                           "hands to apply")
                      : (teaching ? tr("Attendee can turn on microphones and cameras,and showed on list")
                                  : tr("Participant can turn on microphones and cameras,and showed on list"));
        connect(stage, &CustomMenuItemAction::hovered, this, [this, tip](QPoint at) {
            // A tip that is still open stays; a second hover must not stack another one over it.
            if (g_stageTip) return;
            // The tip is a window of its own: it is placed on the screen, beside the icon.
            auto* arrow = new ArrowWidget(tip, window());
            // Closing deletes the tip, which sets g_stageTip back to null and so lets the next
            // hover open a new one.
            arrow->setAttribute(Qt::WA_DeleteOnClose);
            arrow->setPos(at.x() + 34, at.y() + 12);
            arrow->show();
            arrow->raise();
            g_stageTip = arrow;
        });
        connect(stage, &CustomMenuItemAction::leaved, this, [] {
            if (g_stageTip) g_stageTip->close();
        });
        // As a window of its own the tip would outlive the menu if that closes while the pointer
        // is still on the icon.
        connect(menu, &QMenu::aboutToHide, this, [] {
            if (g_stageTip) g_stageTip->close();
        });
    }
    if (host) add(3, tr("Remove"));
    connect(menu, &QMenu::triggered, this, &RosterItem::on_sig_moreMenuClicked);
    // Someone who is not the host may have no entry at all on another person's row; then nothing
    // is shown.
    if (menu->isEmpty()) {
        menu->close();
        return;
    }
    const QWidget* w = window();
    // In the lower half of the window the menu opens upwards with its bottom edge at the click,
    // otherwise 20 pixels below it. With a window 600 high, a click at 400 and a menu of 120, the
    // top lies 120 above the click. The size hint is used because the menu has not been laid out
    // yet.
    const bool lowerHalf = w->mapFromGlobal(pos).y() > w->height() / 2;
    menu->popup(lowerHalf ? QPoint(pos.x(), pos.y() - menu->sizeHint().height())
                          : QPoint(pos.x(), pos.y() + 20));
}

void RosterItem::on_sig_moreMenuClicked(QAction* action)
{
    if (!action) return;
    // Read again, since the state may have changed while the menu was open.
    const StudentState s = state();
    // An action without an id reads as 0 and would start the name edit, so each entry added to
    // this menu needs one.
    switch (action->property("id").toInt()) {
        case 0:
            m_name->startEdit();
            break;
        case 1:
            m_road.makeNewHost(s.userId);
            break;
        case 2:
            m_road.downstage(s.userId, !s.onStage);
            break;
        case 3:
            // The row only announces the wish; removing the person is up to whoever is connected
            // to the signal.
            emit kickout(s.userId);
            break;
        default:
            break;
    }
}

// Passes the typed text on as it is, under rtcUid() rather than the userId the other requests use.
// The label's text is set again when sig_nameChanged reports the new name. Without a QUIService
// the edit is dropped.
void RosterItem::on_sig_nameEditFinished(const QString& text)
{
    if (QUIService* ui = QUIService::getInstance()) emit ui->SgnModifyNickName(rtcUid(), text);
}
