/*
 * Builds a frameless bar of command buttons and decides which of them to show for one participant,
 * whose id is kept in m_userId. setCurrentUserId stores the id and calls handleHostChanged, which
 * reads the participant afresh from ClassroomServices, shows the buttons that apply and fits the
 * bar to them; showing the bar runs the same step. Clicks go out as calls on ClassroomServices or,
 * for muting everybody, as signals of QUIService. The buttons have no fields of their own: they
 * are found by object name, so the constructor must create them before anything looks one up.
 */
#include "VideoTools.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include "ClassroomServices.h"
#include "hubs/QUIService.h"
#include "util/Utils.h"

namespace {

ClassroomServices* svc()
{
    return ClassroomServices::instance();
}

// The order here is the order of the buttons in the row. The names are also the keys for button(),
// and handleHostChanged hides just the buttons listed, so a renamed entry must be renamed in the
// button() calls too.
const char* const kButtons[] = {"toolButtonReset",        "toolButtonMuteAll",   "toolButtonUnmuteAll",
                                "toolButtonDownstageAll", "toolButtonAuthorize", "toolButtonMute",
                                "toolButtonUnmute",       "toolButtonRewards",   "toolButtonDownstage"};

}  // namespace

VideoTools::VideoTools(QWidget* parent) : QWidget(parent)
{
    setObjectName("VideoTools");
    setWindowTitle("VideoTools");
    resize(437, 36);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName("horizontalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("bkFrame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName("horizontalLayout");
    row->setSpacing(20);
    row->setContentsMargins(16, 4, 16, 4);
    for (const char* name : kButtons) {
        auto* b = new QToolButton(frame);
        b->setObjectName(name);
        row->addWidget(b);
    }
    // The window flags make the bar a window of its own, although the parent still owns it. Qt
    // leaves a widget hidden after its flags change, so the bar appears only once it is shown.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Without this, showing the bar would take the activation away from the window the user is
    // working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    button("toolButtonReset")->setToolTip(tr("Reset view"));
    button("toolButtonMuteAll")->setToolTip(tr("Mute all"));
    button("toolButtonUnmuteAll")->setToolTip(tr("Unmute all"));
    button("toolButtonDownstageAll")->setToolTip(tr("Downstage all"));
    button("toolButtonMute")->setToolTip(tr("Mute"));
    button("toolButtonUnmute")->setToolTip(tr("Unmute"));
    button("toolButtonDownstage")->setToolTip(tr("Downstage"));
    button("toolButtonAuthorize")->setToolTip(tr("Authorize"));
    button("toolButtonRewards")->setToolTip(tr("Rewards"));

    // Started by handleHostChanged when the participant is unknown. One start gives one hide, 2 ms
    // later, from the event loop.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setInterval(2);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);

    // These connections are made by hand. The slots also follow Qt's on_object_signal naming, so
    // adding a connectSlotsByName call would connect them a second time and run each click twice.
    connect(button("toolButtonReset"), &QToolButton::clicked, this, &VideoTools::on_toolButtonReset_clicked);
    connect(button("toolButtonMuteAll"), &QToolButton::clicked, this,
            &VideoTools::on_toolButtonMuteAll_clicked);
    connect(button("toolButtonUnmuteAll"), &QToolButton::clicked, this,
            &VideoTools::on_toolButtonUnmuteAll_clicked);
    connect(button("toolButtonDownstageAll"), &QToolButton::clicked, this,
            &VideoTools::on_toolButtonDownstageAll_clicked);
    connect(button("toolButtonMute"), &QToolButton::clicked, this, &VideoTools::on_toolButtonMute_clicked);
    connect(button("toolButtonUnmute"), &QToolButton::clicked, this,
            &VideoTools::on_toolButtonUnmute_clicked);
    connect(button("toolButtonAuthorize"), &QToolButton::clicked, this,
            &VideoTools::on_toolButtonAuthorize_clicked);
    connect(button("toolButtonRewards"), &QToolButton::clicked, this,
            &VideoTools::on_toolButtonRewards_clicked);
    connect(button("toolButtonDownstage"), &QToolButton::clicked, this,
            &VideoTools::on_toolButtonDownstage_clicked);
}

// The search goes through all descendants, which is needed because the buttons are children of the
// frame and not of the bar. An unknown name gives null, and the callers here use the result at
// once, so pass only names from kButtons.
QToolButton* VideoTools::button(const char* objectName) const
{
    return findChild<QToolButton*>(QLatin1String(objectName));
}

void VideoTools::setCurrentUserId(const QString& id)
{
    m_userId = id;
    handleHostChanged();
}

// Everything is hidden first, so no button chosen for an earlier participant or role stays behind.
void VideoTools::handleHostChanged()
{
    for (const char* name : kButtons) button(name)->hide();
    ClassroomServices* s = svc();
    const bool meHost = s->isMeHost();
    const std::optional<ClassroomParticipant> p = s->participant(m_userId);
    if (!p) {
        setFixedSize(sizeHint());
        // The hide is put off to the timer because this method also runs inside showEvent, where
        // the bar is just being shown.
        m_hideTimer.start();
        return;
    }
    const bool stage = s->isMeetingStageEnabled();
    // The video of the user or of the host carries the commands for everybody, another
    // participant's the commands for that person. A host looking at the own video with the stage
    // disabled gets reset, mute all and unmute all, but not downstage all.
    if (p->myself || p->host) {
        // Muting everybody is a host command: a participant is not offered it.
        button("toolButtonMuteAll")->setVisible(meHost);
        button("toolButtonUnmuteAll")->setVisible(meHost);
        button("toolButtonReset")->setVisible(meHost);
        button("toolButtonDownstageAll")->setVisible(meHost && stage);
    } else {
        button("toolButtonMute")->setVisible(!p->audioMuted);
        button("toolButtonUnmute")->setVisible(p->audioMuted);
        button("toolButtonRewards")->setVisible(meHost);
        button("toolButtonDownstage")->setVisible(meHost && stage);
        QToolButton* auth = button("toolButtonAuthorize");
        auth->setVisible(meHost && s->isBrushEnabledWithAuthorize());
        // A changed dynamic property does not by itself make Qt apply style sheet rules again,
        // hence the style update right after it.
        auth->setProperty("authorize", p->authorized ? "1" : "0");
        updateStyle(auth);
    }
    // Hidden buttons take no room in a layout, so the bar shrinks to those just chosen.
    setFixedSize(sizeHint());
}

// Takes the new state from the argument and not from the participant's record; the lookup only
// settles whether the pair of buttons applies.
void VideoTools::handleAudioStatusChanged(bool muted)
{
    const std::optional<ClassroomParticipant> p = svc()->participant(m_userId);
    if (!p || p->myself) return;
    button("toolButtonMute")->setVisible(!muted);
    button("toolButtonUnmute")->setVisible(muted);
}

void VideoTools::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The role, the stage or the participant may have changed while the bar was hidden.
    handleHostChanged();
}

void VideoTools::on_toolButtonReset_clicked()
{
    svc()->resetAllFreeLayoutVideos();
    hide();
}

void VideoTools::on_toolButtonMuteAll_clicked()
{
    hide();
    QUIService* ui = QUIService::getInstance();
    // The host role is checked again on the click, since the buttons were chosen earlier and the
    // role can have changed since.
    if (ui && svc()->isMeHost()) emit ui->SgnMuteAll();
}

void VideoTools::on_toolButtonUnmuteAll_clicked()
{
    QUIService* ui = QUIService::getInstance();
    if (ui && svc()->isMeHost()) emit ui->SgnUnMuteAll();
    hide();
}

void VideoTools::on_toolButtonDownstageAll_clicked()
{
    svc()->downstageAll();
    hide();
}

// Both microphone buttons end here, and the direction comes from the participant's present record,
// not from the button clicked: audioMuted true sends false, which unmutes. The bar stays open
// afterwards.
void VideoTools::toggleMute()
{
    if (const std::optional<ClassroomParticipant> p = svc()->participant(m_userId))
        svc()->controlUserDevice(m_userId, 2, !p->audioMuted);
}

void VideoTools::on_toolButtonMute_clicked()
{
    toggleMute();
}
void VideoTools::on_toolButtonUnmute_clicked()
{
    toggleMute();
}

void VideoTools::on_toolButtonAuthorize_clicked()
{
    if (const std::optional<ClassroomParticipant> p = svc()->participant(m_userId))
        svc()->authorize(m_userId, !p->authorized);
    hide();
}

void VideoTools::on_toolButtonRewards_clicked()
{
    // Sends the new total and not the increase: a participant with 3 rewards is sent 4.
    if (const std::optional<ClassroomParticipant> p = svc()->participant(m_userId))
        svc()->reward(m_userId, p->reward + 1);
}

void VideoTools::on_toolButtonDownstage_clicked()
{
    svc()->downstage(m_userId, false);
    hide();
}
