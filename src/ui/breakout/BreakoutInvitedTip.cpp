/*
 * Shows the host a balloon for pending breakout invitations and answers them. recvInvited and
 * recvDisinvited change the map of inviters, rebuild the texts and start the closing timer afresh.
 * With one invitation the join button enters that group; with more it opens the breakout dialog
 * instead. Each way out ends in close(), which also deletes the balloon, and AppData is told when
 * it shows and when it goes.
 */
#include "BreakoutInvitedTip.h"

#include <AppData.h>
#include <ConferenceManager.h>
#include <util/Singleton.h>
#include <util/Utils.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "BreakoutCoordinator.h"
#include "window/TranslucentWindow.h"

namespace {

// The texts are looked up in the message box's translation context, not in this class's own, so
// they must stay listed there.
QString boxText(const char* text)
{
    return QCoreApplication::translate("BreakoutMessageBoxDlg", text);
}

}  // namespace

BreakoutInvitedTip::BreakoutInvitedTip(QWidget* parent, std::function<void(int)> join,
                                       std::function<void()> showBreakoutDlg)
    : QWidget(parent), m_join(std::move(join)), m_showDlg(std::move(showBreakoutDlg))
{
    // Empty functions, the default, are replaced by the real meeting calls, so the click handlers
    // can call them unchecked.
    if (!m_join) m_join = [](int id) { ConferenceManager::getInstance()->joinBreakoutRoom(id); };
    if (!m_showDlg) m_showDlg = [] { emit BreakoutCoordinator::instance()->SgnShowBreakoutRoomDlg(); };
    setObjectName(QStringLiteral("BreakoutInvitedTip"));
    resize(280, 123);
    setWindowTitle(tr("BreakoutInvitedTip"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(16);
    inner->setContentsMargins(16, 16, 16, 16);
    m_label = new QLabel(frame);
    m_label->setObjectName(QStringLiteral("label"));
    // It names a group as the meeting's server sends it: never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    inner->addWidget(m_label);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(12);
    buttons->addStretch();
    m_later = new QPushButton(frame);
    m_later->setObjectName(QStringLiteral("pushButtonLater"));
    m_joinButton = new QPushButton(frame);
    m_joinButton->setObjectName(QStringLiteral("pushButtonJoin"));
    buttons->addWidget(m_later);
    buttons->addWidget(m_joinButton);
    inner->addLayout(buttons);
    // Connects the buttons to on_pushButtonJoin_clicked and on_pushButtonLater_clicked by object
    // name. It has to run after the buttons are created and named; renaming a button or a slot
    // breaks the link without a compile error.
    QMetaObject::connectSlotsByName(this);

    // After close() the balloon is deleted once the event loop runs again, so an owner must not
    // keep a bare pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    zuv::platform::makeTranslucentWindow(this, 8);
    // Above the meeting's other windows too (the breakout page among them), not only its bar's.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The breakout page stays on top as well: raised, it would cover the balloon, which comes back
    // over whichever of the meeting's windows takes the focus while it shows.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (isVisible() && focused && focused != windowHandle()) raise();
    });
    SetDropShadowEffect(this, 8);
    m_later->setProperty("role", "cancel");
    m_joinButton->setProperty("role", "confirm");
    m_timer.setSingleShot(true);
    m_timer.setInterval(15000);
    connect(&m_timer, &QTimer::timeout, this, &BreakoutInvitedTip::onCloseTimeout);
}

void BreakoutInvitedTip::rebuild()
{
    if (m_invitations.size() == 1) {
        m_label->setText(boxText("%1 is inviting you to join").arg(m_invitations.first().second));
        m_joinButton->setText(boxText("Join"));
        m_later->setText(boxText("Later"));
    } else if (m_invitations.size() > 1) {
        // The Later button keeps its text from the single case, which the first invitation passes
        // through. An empty map changes nothing.
        m_label->setText(boxText("%1 groups is inviting you to join").arg(m_invitations.size()));
        m_joinButton->setText(boxText("View details"));
    }
}

void BreakoutInvitedTip::recvInvited(int groupId, const QString& groupName, const QString& inviterId)
{
    m_timer.stop();
    // A second invitation from a listed inviter is not taken over: if one first invites to group 3
    // and then to group 5, 3 stays. It still gives the balloon a full new waiting time.
    if (!m_invitations.contains(inviterId)) m_invitations.insert(inviterId, {groupId, groupName});
    // A listed inviter keeps the group Join takes the host to, so the balloon names that one.
    rebuild();
    if (!m_timer.isActive()) m_timer.start();
}

void BreakoutInvitedTip::recvDisinvited(int, const QString&, const QString& inviterId)
{
    m_timer.stop();
    // The inviter alone picks the entry; group id and name are ignored. An unknown inviter removes
    // nothing, but the waiting time starts again.
    m_invitations.remove(inviterId);
    if (m_invitations.isEmpty()) {
        // Closes without tipClosed, as joining does; that signal stands for Later and for the
        // timeout.
        close();
        return;
    }
    rebuild();
    if (!m_timer.isActive()) m_timer.start();
}

void BreakoutInvitedTip::on_pushButtonJoin_clicked()
{
    if (m_invitations.size() > 1)
        m_showDlg();
    else if (m_invitations.size() == 1)
        m_join(m_invitations.first().first);
    close();
}

void BreakoutInvitedTip::on_pushButtonLater_clicked()
{
    // Emitted before close(), so the receivers run while the balloon is still showing.
    emit tipClosed();
    close();
}

void BreakoutInvitedTip::onCloseTimeout()
{
    emit tipClosed();
    close();
}

void BreakoutInvitedTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const int w = width(), h = height();
    QPainterPath path;
    // At 280 by 123 the body spans 8 to 272 across and 8 to 105 down. The arrow's base lies on
    // that lower edge, from 133 to 147, with its tip at 140, 113.
    path.addRoundedRect(QRectF(8, 8, w - 16, h - 26), 5, 5);
    QPainterPath arrow;
    arrow.moveTo(w / 2 - 7, h - 18);
    arrow.lineTo(w / 2, h - 10);
    arrow.lineTo(w / 2 + 7, h - 18);
    arrow.closeSubpath();
    // Joined into one path, body and arrow are filled as a single shape with no seam between them.
    painter.drawPath(path.united(arrow));
}

// Deleted while it shows, it gets no hide event.
BreakoutInvitedTip::~BreakoutInvitedTip()
{
    // After an ordinary close hideEvent has already reported this, so noteTipShowing can get false
    // twice for one balloon.
    if (AppData* app = Singleton<AppData>::instance()) app->noteTipShowing(this, false);
}

void BreakoutInvitedTip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Singleton<AppData>::instance()->noteTipShowing(this, true);
}

void BreakoutInvitedTip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Singleton<AppData>::instance()->noteTipShowing(this, false);
}
