// The tile's clicks, drags between the strip and a layer, and its layer look. The tile only
// reports what the user did; the video manager decides and tells the tile its layer state.

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "AppData.h"
#include "ConferenceManager.h"
#include "SkinManager.h"
#include "VideoContainer.h"
#include "VideoLayouts.h"
#include "util/Singleton.h"
#include "util/Utils.h"

// Built once, on the first call, and returned by reference, so an entry replaced by one caller is
// seen by later ones. The lambdas ask the manager each time they run, so no meeting state is
// cached here. The initialisers are matched by position, so a new one must go in its right place.
TileFacts& TileFacts::current()
{
    static TileFacts facts{
        [] { return ConferenceManager::getInstance()->roomMode(); },
        [] { return ConferenceManager::getInstance()->isMeHost(); },
        [] { return ConferenceManager::getInstance()->productType(); },
        [] { return ConferenceManager::getInstance()->canFullscreenProjector(); },
        [](const QString& uid) { return ConferenceManager::getInstance()->isMySelf(uid); },
        {},
        [] { return Singleton<AppData>::instance()->IsMemberFull(); },
        [](qint64 ucUid) {
            UserIdsList ids;
            ids.add(ucUid);
            ConferenceManager::getInstance()->groupInvite(ids);
        },
        [](const QString& uid) {
            ZUVSDK::IParticipantInfo* p = ConferenceManager::getInstance()->getParticipantById(uid.toStdWString());
            return p && p->isHost();
        },
        [](bool self) {
            // With product type 1 the role is asked for as if the user were somebody else, even
            // when self is true.
            const bool me = self && ConferenceManager::getInstance()->productType() != 1;
            return GlobalService::getInstance()->getUserRole(me, false);
        },
    };
    return facts;
}

namespace {

// A tile without a record does not count as a placeholder, so its clicks still go out.
bool isCallingPlaceholder(const UserVideoPtr& record)
{
    return record && record->m_bInvited;
}

}  // namespace

// The first left press starts the timer and arms a drag; presses made while it runs only raise the
// count. The grab point therefore stays that of the first press.
void VideoContainer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_clickTimer->isActive()) {
            ++m_clickCount;
        } else {
            m_clickTimer->start();
            ++m_clickCount;
            m_pressPos = event->position().toPoint();
            if (m_bCanDrag) m_bDragging = true;
        }
    }
    IVideoContainer::mousePressEvent(event);
}

// Turns the collected presses into one action: one is a single click, two a double click, three or
// more do nothing. The count is cleared before the handlers run, so whatever their signals set off
// starts from zero.
void VideoContainer::dispatchClicks()
{
    m_clickTimer->stop();
    const int count = m_clickCount;
    m_clickCount = 0;
    if (count == 2)
        mouseDoubleClicked();
    else if (count == 1)
        mouseSingleClicked();
}

void VideoContainer::mouseSingleClicked()
{
    if (isCallingPlaceholder(m_record)) return;
    emit sigViewClicked(m_uid, m_streamId, m_bIsShareVideo);
}

// Outside room mode 2 a double click acts as a single one. In mode 2 it toggles the layer state,
// for the host only and not in the float layout; otherwise it is dropped without a single click in
// its place.
void VideoContainer::mouseDoubleClicked()
{
    if (TileFacts::current().roomMode() != 2) {
        mouseSingleClicked();
        return;
    }
    if (!TileFacts::current().isMeHost()) return;
    AppData* appData = Singleton<AppData>::instance();
    if (appData->currentVideoLayout == LayoutFloat) return;
    if (!m_bLayered)
        changeLayerStatus(true, QStringLiteral("grid"), QPoint(0, 0));
    else
        changeLayerStatus(false, appData->videoLayerType(), QPoint(0, 0));
}

// Only reports the wish. m_bLayered stays as it is until setLayerStatus is called, so callers must
// not count on the new state right after this.
void VideoContainer::changeLayerStatus(bool layered, const QString& layerType, QPoint pos)
{
    if (isCallingPlaceholder(m_record)) return;
    emit sigViewLayered(layered, m_uid, m_streamId, layerType, pos);
}

void VideoContainer::mouseMoveEvent(QMouseEvent* event)
{
    // The drag flag is tested as well as the button, because a drag that was already reported or
    // cancelled leaves the button down.
    if (!(event->buttons() & Qt::LeftButton) || !m_bDragging || m_bIsShareVideo) {
        setCursor(Qt::ArrowCursor);
        IVideoContainer::mouseMoveEvent(event);
        return;
    }
    if (m_bCanDrag) {
        moveWidget(event);
        const QPoint p = event->position().toPoint();
        QWidget* parent = parentWidget();
        if (parent && !m_bLayered && mapToParent(p).y() > parent->geometry().bottom()) {
            // Out of the strip downwards: reported once per drag.
            changeLayerStatus(true, QStringLiteral("custom"), p);
            m_bDragging = false;
        }
    }
    IVideoContainer::mouseMoveEvent(event);
}

void VideoContainer::moveWidget(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (!parent) return;
    const QPoint p = event->position().toPoint();
    // Keeps the grabbed point under the cursor: a tile at x 100, grabbed at 30 with the cursor now
    // at 45, goes to 115. Only x changes, so the tile slides along its row.
    int x = this->x() - m_pressPos.x() + p.x();
    if (x < 0) x = 0;
    // In a parent 400 wide, a tile 120 wide stops at x 280.
    if (x + width() > parent->width()) x = parent->width() - width();
    move(x, y());
}

void VideoContainer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) moveToOrginalPos();
    setCursor(Qt::ArrowCursor);
    IVideoContainer::mouseReleaseEvent(event);
}

bool VideoContainer::event(QEvent* event)
{
    // A window that loses focus mid-drag may never get the release, so the drag is ended here too.
    if (event->type() == QEvent::WindowDeactivate) moveToOrginalPos();
    return IVideoContainer::event(event);
}

// Ends any drag and puts a draggable tile back in its strip place. It also runs when nothing was
// dragged, so m_posRect must hold the tile's current place. A layered tile stays where it is.
void VideoContainer::moveToOrginalPos()
{
    m_bDragging = false;
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]:x=%2, y=%3.")
                                                       .arg(QStringLiteral("moveToOrginalPos"))
                                                       .arg(m_posRect.left())
                                                       .arg(m_posRect.top()));
    if (!m_bLayered && m_bCanDrag) move(m_posRect.topLeft());
    m_pressPos = QPoint(0, 0);
}

void VideoContainer::onSlotDragUp()
{
    if (m_bLayered) changeLayerStatus(false, QStringLiteral("custom"), QPoint(0, 0));
}

// Takes over the state decided outside. The border and speaking mark change only for product type
// 1, where a layered tile shows no speaking mark.
void VideoContainer::setLayerStatus(bool layered)
{
    m_bLayered = layered;
    if (TileFacts::current().productType() != 1) return;
    m_bSpeakingMarkEnabled = !layered;
    const QString colour = Singleton<AppData>::instance()->videoBackgroundColor;
    if (layered && !colour.isEmpty()) {
        m_borderFrame->setStyleSheet(
            QStringLiteral("#borderFrame{background-color:%1; border:2px solid rgba(0,0,0,0); border-radius:4px;}")
                .arg(colour));
    } else if (layered) {
        m_borderFrame->setProperty("speakingProperty", QStringLiteral("3"));
    } else {
        // Drops the sheet that a layer colour may have set, so the frame's inherited style applies
        // again.
        m_borderFrame->setStyleSheet(QString());
        m_borderFrame->setProperty("speakingProperty", QStringLiteral("0"));
    }
    // Qt does not restyle a widget by itself when a dynamic property changes.
    updateStyle(m_borderFrame);
}

void VideoContainer::mouseEnterTriggered()
{
    if (!m_bMoreAvailable || isCallingPlaceholder(m_record)) return;
    const TileFacts& f = TileFacts::current();
    const bool host = f.isMeHost(), fs = f.canFullscreenProjector(), self = f.isMySelf(m_uid);
    // The host, or the user on their own tile in room mode 1, may act on a camera tile freely but
    // needs the projector right for a share. Everybody else needs that right in either case.
    const bool mayAct = (host || (self && f.roomMode() == 1)) ? (!m_bIsShareVideo || fs) : fs;
    // A tile marked as the host's is closed to others without the projector right: a host hovering
    // an ordinary member's camera gets the button, an ordinary member hovering the host's does
    // not.
    const bool mayTouch = self || !m_bIsHost || fs;
    if (mayAct && mayTouch) {
        m_btnMore->show();
        m_btnMore->raise();
    }
}

// Switching it on shows nothing yet; the button appears on the next hover.
void VideoContainer::setBtnMoreAvailable(bool available)
{
    m_bMoreAvailable = available;
    if (!available) m_btnMore->hide();
}

void VideoContainer::on_btnVideoMore_clicked()
{
    // The menu is anchored at the button's bottom-right corner, in screen coordinates.
    const QPoint anchor = m_btnMore->mapToGlobal(QPoint(0, 0)) + QPoint(m_btnMore->width(), m_btnMore->height());
    if (TileFacts::current().showMoreMenu)
        TileFacts::current().showMoreMenu(this, m_bIsShareVideo, m_streamId, m_uid, m_btnMore, anchor);
}

void VideoContainer::onSlotMenuAboutToHide()
{
    // With the pointer still over the tile the button stays, and leaveEvent hides it later.
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos())) return;
    m_btnMore->hide();
}

bool VideoContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_elementWidget) {
        // On the element widget, User stands for the pointer entering and MaxUser for it leaving.
        if (event->type() == QEvent::User) {
            mouseEnterTriggered();
            m_btnMore->move(width() - 24, 4);
        } else if (event->type() == QEvent::MaxUser || event->type() == QEvent::WindowDeactivate) {
            m_btnMore->hide();
        }
    } else if (event->type() == QEvent::WindowDeactivate) {
        m_btnMore->hide();
    }
    return IVideoContainer::eventFilter(watched, event);
}

void VideoContainer::enterEvent(QEnterEvent* event)
{
    // Our render element is an ordinary widget: the tile's own hover stands in for the native one.
    mouseEnterTriggered();
    // Placed again on each hover, as the tile may have been resized: at width 200 the button sits
    // at x 176.
    m_btnMore->move(width() - 24, 4);
    IVideoContainer::enterEvent(event);
}

void VideoContainer::leaveEvent(QEvent* event)
{
    m_btnMore->hide();
    IVideoContainer::leaveEvent(event);
}
