/*
 * Nests three widgets in the tile (a clipping window, a content widget and the render view) and
 * derives their geometry from tile size, zoom and video size. A change in any of these ends in
 * updateZoomLayout, which sizes the window and the content and then resets the pan. Drags take
 * another path: mouse events on the content compute a new origin, and the content moves by its
 * negative inside the clipping window.
 */
#include "MainVideoCanvas.h"

#include <QApplication>
#include <QMouseEvent>

#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::canvas {

using adapter::rtcLog;

FlippedView::FlippedView(QWidget* scrollView) : QWidget(scrollView)
{
    setFocusPolicy(Qt::ClickFocus);
}

FlippedView::~FlippedView()
{
    rtcLog("FlippedView deallocated");
}

void FlippedView::scrollTo(QPoint origin)
{
    m_origin = origin;
    move(-origin);
}

// Moves against the mouse, then clamps. With start 0, click 300, now 250, visible 400 and content
// 420, x is first 50 and then 20. Content smaller than the window gives a negative bound, which
// the last step turns into 0.
QPoint FlippedView::dragTarget(QPoint start, QPoint click, QPoint now, QSize visible, QSize content)
{
    int x = start.x() + (click.x() - now.x());
    if (visible.width() + x >= content.width()) x = content.width() - visible.width();
    int y = start.y() + (click.y() - now.y());
    if (visible.height() + y >= content.height()) y = content.height() - visible.height();
    return {std::max(0, x), std::max(0, y)};  // the upper bound first, 0 last
}

void FlippedView::mousePressEvent(QMouseEvent* event)
{
    // A press while a popup is open only closes the popup; the moves that follow it must not pan.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        m_dragging = false;
        return;
    }
    // Global coordinates, because the widget itself moves under the cursor during the drag and
    // local ones would shift with it.
    m_clickPoint = event->globalPosition().toPoint();
    m_originalOrigin = m_origin;
    m_dragging = true;
}

void FlippedView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) return;
    QSize visible = parentWidget() ? parentWidget()->size() : QSize(0, 0);
    scrollTo(dragTarget(m_originalOrigin, m_clickPoint, event->globalPosition().toPoint(), visible, size()));
}

ZUVRTCMainVideoCanvas::ZUVRTCMainVideoCanvas(QWidget* parentWnd) : ZUVRTCVideoCanvas(parentWnd, true)
{
    if (!m_view) return;
    m_scrollView = new QWidget(m_view);  // clips the zoomed picture
    m_scrollView->lower();
    m_content = new FlippedView(m_scrollView);
    m_render->setParent(m_content);
    // setParent hides a widget, so it has to be shown again.
    m_render->show();
    updateZoomLayout();
    m_render->setVisible(true);
    m_scrollView->show();
}

void ZUVRTCMainVideoCanvas::layoutChildren()
{
    // The base layout sets the render view to the tile's rectangle, so the zoom layout has to come
    // after it.
    ZUVRTCVideoCanvas::layoutChildren();
    if (m_scrollView) updateZoomLayout();
}

void ZUVRTCMainVideoCanvas::setScale(double scale)
{
    m_scale = scale;
    updateZoomLayout();
}

void ZUVRTCMainVideoCanvas::videoViewDidChangeVideoSize(RTCVideoView*, QSize size)
{
    // A repeated report of the same size must stop here, or it would reset the user's pan.
    if (size.width() == m_width && size.height() == m_height) return;
    m_width = size.width();
    m_height = size.height();
    updateZoomLayout();
}

void ZUVRTCMainVideoCanvas::updateZoomLayout()
{
    if (!m_view || !m_scrollView) return;
    QSize tile = m_view->size();
    rtcLog("view size: " + std::to_string(tile.width()) + "-" + std::to_string(tile.height()) +
           " real size:" + std::to_string(m_width) + "-" + std::to_string(m_height));
    if (m_scale == 0) {
        m_scrollView->setGeometry(0, 0, tile.width(), tile.height());
        m_content->resize(tile);
    } else {
        // Without a video size the old geometry stays; the first size report runs this layout
        // again.
        if (m_width == 0 || m_height == 0) return;
        // A 1280x720 video at scale 1.5 gives 1920x1080. In a 1000x1200 tile the window is then
        // 1000x1080, placed at (0, 60).
        QSize content(static_cast<int>(m_width * m_scale), static_cast<int>(m_height * m_scale));
        QSize visible(tile.width() > content.width() ? content.width() : tile.width(),
                      tile.height() > content.height() ? content.height() : tile.height());
        m_scrollView->setGeometry((tile.width() - visible.width()) / 2,
                                  (tile.height() - visible.height()) / 2, visible.width(), visible.height());
        m_content->resize(content);
    }
    m_render->setGeometry(m_content->rect());
    m_content->scrollTo({0, 0});  // each layout resets the pan
}

void ZUVRTCMainVideoCanvas::showAvatar(bool show)
{
    if (!m_view || !m_scrollView) {
        ZUVRTCVideoCanvas::showAvatar(show);
        return;
    }
    if (show) {
        m_render->clear();
        m_avatar->show();
        // Hiding the window takes the render view inside it off the screen too.
        m_scrollView->hide();
        if (m_isSharing) m_avatar->hide();  // a sharing participant's tile shows neither
        m_spin->stop();
        m_spin->setParent(nullptr);
    } else {
        m_avatar->hide();
        m_scrollView->show();
    }
}

void ZUVRTCMainVideoCanvas::showUser(const std::string& userId)
{
    {
        std::lock_guard lock(m_sub->mutex);
        m_sub->userId = userId;
    }
    // The default picture goes first, because updateAvatar changes nothing when the new user has
    // no thumbnail.
    resetAvatar();
    updateAvatar();
}

}  // namespace zuv::rtc::canvas
