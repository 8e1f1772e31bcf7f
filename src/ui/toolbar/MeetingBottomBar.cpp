/*
 * Turns button clicks into requests to the ToolbarRoad and shows the state that the conference
 * reports back. The two directions stay apart: a click handler leaves labels and flags alone, and
 * the on... callbacks update them through setMicMuted, setCameraMuted and setSharing.
 * onMeetingStarted reads the whole state once to replace the muted defaults. The entered signal
 * tells listeners whether the pointer is over the bar. Without a road the bar still appears, but
 * its buttons do nothing.
 */
#include "MeetingBottomBar.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

#include "MeetingMenuManager.h"
#include "ToolbarRoad.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {
QToolButton* makeToolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
}  // namespace

MeetingBottomBar::MeetingBottomBar(QWidget* parent, std::shared_ptr<ToolbarRoad> road)
    : QWidget(parent), m_road(std::move(road))
{
    setObjectName(QStringLiteral("BottomBar"));
    setWindowTitle(QStringLiteral("BottomBar"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(12, 4, 40, 4);
    m_audio = makeToolButton(this, "toolButtonAudio", tr("Unmute"));
    m_camera = makeToolButton(this, "toolButtonCamera", tr("Start Video"));
    m_share = makeToolButton(this, "toolButtonShare", tr("Share"));
    m_member = makeToolButton(this, "toolButtonMember", tr("Participants"));
    m_chat = makeToolButton(this, "toolButtonChat", tr("Chat"));
    m_exit = new QPushButton(tr("Exit"), this);
    m_exit->setObjectName(QStringLiteral("pushButtonExit"));
    layout->addWidget(m_audio);
    layout->addWidget(m_camera);
    layout->addStretch(1);
    layout->addWidget(m_share);
    layout->addWidget(m_member);
    layout->addWidget(m_chat);
    layout->addStretch(1);
    layout->addWidget(m_exit);

    // The state follows the conference's answer; a refused command leaves the button as it was.
    connect(m_audio, &QToolButton::clicked, this, [this] {
        // Asks for the opposite of what is shown: while m_micMuted is true, the request is
        // muteMicrophone(false).
        if (m_road) m_road->muteMicrophone(!m_micMuted);
    });
    connect(m_camera, &QToolButton::clicked, this, [this] {
        if (m_road) m_road->muteVideo(!m_cameraMuted);
    });
    connect(m_share, &QToolButton::clicked, this, [this] {
        if (!m_road) return;
        // Asks the road for the current state instead of reading m_sharing, which may lag behind
        // until the next status report.
        if (m_road->isSelfSharing())
            m_road->stopShare();
        else
            m_road->startShare();
    });
    connect(m_member, &QToolButton::clicked, this, [this] {
        if (m_road) m_road->showParticipants();
    });
    connect(m_chat, &QToolButton::clicked, this, [this] {
        if (m_road) m_road->showChat();
    });
    connect(m_exit, &QPushButton::clicked, this, [this] {
        if (m_road) m_road->leave(this);
    });
    // The live menu's start and stop entries (the share toolbar's More menu) act through the bar.
    connect(Singleton<MeetingMenuManager>::instance(), &MeetingMenuManager::sigLiveMenuClicked, this, [this] {
        // The bar is the context of this connection, so it ends with the bar even if the menu
        // manager lives on.
        if (m_road) m_road->startLive();
    });
    // Gives both buttons their label and style for the time before the meeting starts.
    setMicMuted(true);
    setCameraMuted(true);
}

void MeetingBottomBar::onMeetingStarted()
{
    if (!m_road) return;
    setMicMuted(m_road->isLocalMicMuted());
    // The road reports video as on, the bar stores it as muted, hence the negation.
    setCameraMuted(!m_road->isLocalVideoOn());
    setSharing(m_road->isSelfSharing());
}

void MeetingBottomBar::onMeetingModeChanged(int)
{
    m_bBarExpanded = true;
}

// The user id and the last two flags are ignored: whichever user is named, the bar's own
// microphone button follows muted.
void MeetingBottomBar::onUserAudioStatusChange(const wchar_t*, bool muted, bool, bool)
{
    setMicMuted(muted);
}

void MeetingBottomBar::onLocalVideoStatusChanged(bool muted)
{
    setCameraMuted(muted);
}

// The badge is free text: "3" gives "Chat (3)", and an empty text gives the bare label.
void MeetingBottomBar::onRefreshChatUnreadBadge(const QString& text)
{
    m_chat->setText(text.isEmpty() ? tr("Chat") : tr("Chat") + QStringLiteral(" (%1)").arg(text));
}

// The middle of the button's top edge in screen coordinates; for a button 60 wide that is 30 from
// its left side.
QPoint MeetingBottomBar::getRosterBtnPos() const
{
    return m_member->mapToGlobal(QPoint(m_member->width() / 2, 0));
}

// Any other status leaves the button as it is.
void MeetingBottomBar::onShareStatusChanged(int status)
{
    if (status == 2) setSharing(true);
    if (status == 3) setSharing(false);
}

// The label names what a click will do, not the current state: a muted microphone reads "Unmute".
// The mute property carries the state to the style sheet.
void MeetingBottomBar::setMicMuted(bool muted)
{
    m_micMuted = muted;
    m_audio->setText(muted ? tr("Unmute") : tr("Mute"));
    m_audio->setProperty("mute", muted);
    updateStyle(m_audio);
}

void MeetingBottomBar::setCameraMuted(bool muted)
{
    m_cameraMuted = muted;
    m_camera->setText(muted ? tr("Start Video") : tr("Stop Video"));
    m_camera->setProperty("mute", muted);
    updateStyle(m_camera);
}

// Sets the label, the style and what isSharing() returns; the click handler does not depend on it.
void MeetingBottomBar::setSharing(bool sharing)
{
    m_sharing = sharing;
    m_share->setText(sharing ? tr("Stop Share") : tr("Share"));
    m_share->setProperty("sharing", sharing);
    updateStyle(m_share);
}

void MeetingBottomBar::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit entered(true);
}

void MeetingBottomBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Opening a menu moves the pointer off the bar. While one is showing, listeners are not told
    // that the pointer has left, so they can go on treating the bar as in use.
    if (!m_bMenuShowing) emit entered(false);
}

void MeetingBottomBar::paintEvent(QPaintEvent*)
{
    // Style sheets paint the background of a plain QWidget subclass only through this.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
