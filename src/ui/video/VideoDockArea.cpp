#include "VideoDockArea.h"

#include <QToolButton>

#include "AppData.h"
#include "util/Utils.h"

#include "UserVideoManager.h"
#include "util/Singleton.h"

namespace {

// The strip and grid arrows are one image per button with a state per 42 rows; the vertical bars
// have their own background.
QString pageButtonSheet(const char* image)
{
    const QString png = QStringLiteral(":/Resources/theme1/image/%1").arg(QLatin1String(image));
    return QStringLiteral(
               "QToolButton[modeProperty=\"grid\"]{border-image:url(%1) 0 0 126 0;}"
               "QToolButton[modeProperty=\"grid\"]:hover{border-image:url(%1) 42 0 84 0;}"
               "QToolButton[modeProperty=\"grid\"]:pressed{border-image:url(%1) 84 0 42 0;}"
               "QToolButton[modeProperty=\"float\"],QToolButton[modeProperty=\"float\"]:hover,"
               "QToolButton[modeProperty=\"float\"]:pressed"
               "{border-image:url(:/Resources/theme1/ArrowBg_mac.svg);}")
        .arg(png);
}

}  // namespace

VideoDockArea::VideoDockArea(QWidget* parent, int gridPerPage) : QWidget(parent), m_layouts(1.0f, gridPerPage)
{
    if (objectName().isEmpty()) setObjectName("VideoDockArea");
    resize(386, 382);
    setWindowTitle(tr("DockVideo"));
    m_pool.setMainContainer(this);
    m_prev = new QToolButton(this);
    m_prev->setObjectName("toolButtonPrePage");
    m_prev->setGeometry(200, 120, 61, 41);
    m_next = new QToolButton(this);
    m_next->setObjectName("toolButtonNextPage");
    m_next->setGeometry(200, 190, 61, 41);
    connect(m_prev, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GalleryPreviousPage);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GalleryNextPage);
    });
    updatePageButtonStyle();
    m_prev->hide();
    m_next->hide();
    setCursor(Qt::ArrowCursor);
    m_prev->setStyleSheet(pageButtonSheet("general_arrow_left_bg_mac.png"));
    m_next->setStyleSheet(pageButtonSheet("general_arrow_right_bg_mac.png"));
    updatePageButtonStatus(false, false);
}

void VideoDockArea::setVerticalMode(bool vertical)
{
    m_bVerticalMode = vertical;
    updatePageButtonStyle();
}

void VideoDockArea::updatePageButtonStyle()
{
    const QString wanted = m_bVerticalMode ? QStringLiteral("float")
                           : m_bHorizontalGrid ? QStringLiteral("grid")
                                               : QStringLiteral("gallery");
    if (m_prev->property("modeProperty").toString() != wanted) {
        m_prev->setProperty("modeProperty", wanted);
        m_next->setProperty("modeProperty", wanted);
        updateStyle(this);
        updateStyle(m_prev);
        updateStyle(m_next);
        ++m_styleUpdates;
    }
    m_prev->raise();
    m_next->raise();
}

void VideoDockArea::showEvent(QShowEvent*)
{
    updatePageButtonPos();
    raise();
}

int VideoDockArea::totalPageCount()
{
    const int perPage = m_layouts.getLayoutByMode(m_mode)->getMaxViewsPerPage();
    UserVideoManager* registry = Singleton<UserVideoManager>::instance();
    const int shown = m_teaching ? registry->getOnStageCount() : registry->getCount();
    return std::max(1, (shown + perPage - 1) / perPage);
}

void VideoDockArea::showGalleryViewVideo(int type)
{
    if (type == GalleryPreviousPage && m_page > 0) --m_page;
    if (type == GalleryNextPage && m_page + 1 < totalPageCount()) ++m_page;
    refresh();
}

void VideoDockArea::onVideoDockAreaResized(const QRect& rect)
{
    if (VideoViewLayout* layout = m_layouts.getLayoutByMode(m_mode)) layout->onSizeChanged(rect);
}

void VideoDockArea::updatePageButtonStatus(bool canPageUp, bool canPageDown)
{
    m_prev->hide();
    m_next->hide();
    if (!m_layoutController) return;
    const int total = m_layoutController->totalPageCount();
    m_prev->setEnabled(canPageUp);
    m_prev->setVisible(total > 1);
    m_next->setEnabled(canPageDown);
    m_next->setVisible(total > 1);
    m_prev->raise();
    m_next->raise();
}

void VideoDockArea::updatePageButtonPos()
{
    const int w = width(), h = height();
    const float s = m_dpiScale;
    if (m_bVerticalMode) {
        // Full-width bars at the top and the bottom of the column.
        const int e = int(8 * s);
        m_prev->setGeometry(e, e, w - 2 * e, m_prev->height());
        m_next->setGeometry(e, h - e - m_next->height(), w - 2 * e, m_next->height());
    } else if (m_bHorizontalGrid) {
        m_prev->move(0, h / 2 - m_prev->height() / 2);
        m_next->move(w - m_next->width(), h / 2 - m_next->height() / 2);
    } else {
        // Full-height arrows inside the strip's ends, clear of the space below the tiles.
        const int f = int(12 * s), bh = int(h - 20 * s);
        m_prev->setGeometry(f, 0, m_prev->width(), bh);
        m_next->setGeometry(w - f - m_next->width(), 0, m_next->width(), bh);
    }
    m_prev->raise();
    m_next->raise();
}

void VideoDockArea::setVideoLayoutMode(int mode)
{
    if (!m_layouts.getLayoutByMode(mode)) return;
    m_mode = mode;
    m_bHorizontalGrid = mode == LayoutGrid;
    m_bVerticalMode = mode == LayoutListOnRight || mode == LayoutFloat;
    updatePageButtonStyle();
    updatePageButtonPos();
    refresh();
}

QList<VideoContainer*> VideoDockArea::shownTiles() const
{
    QList<VideoContainer*> out;
    for (const QPointer<VideoContainer>& tile : m_tiles)
        if (tile) out << tile.data();
    return out;
}

void VideoDockArea::refresh()
{
    VideoViewLayout* layout = m_layouts.getLayoutByMode(m_mode);
    UserVideoManager* registry = Singleton<UserVideoManager>::instance();
    layout->resetElements();
    QHash<QString, QPointer<VideoContainer>> next;
    const int perPage = layout->getMaxViewsPerPage();
    m_page = std::min(m_page, totalPageCount() - 1);
    int skip = m_page * perPage;
    int first = -1, after = registry->getCount();
    for (int i = 0; i < registry->getCount(); ++i) {
        UserVideoPtr record = registry->getByIndex(i);
        if (!record || (m_teaching && !record->m_bOnStage)) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        if (next.size() == perPage) {
            after = i;
            break;
        }
        if (first < 0) first = i;
        const QString key = record->m_uid + '/' + record->m_did;
        VideoContainer* tile = m_tiles.take(key).data();
        if (!tile) {
            tile = m_pool.getNormalContainer();
            tile->subscribe(record);
        }
        next.insert(key, tile);
        layout->attachViewToElement(record->m_uid, tile, record->m_did);
    }
    for (const QPointer<VideoContainer>& tile : m_tiles) {
        if (!tile) continue;
        tile->hide();
        tile->detachVideo();
        m_pool.pushContainer(tile);
    }
    m_tiles = next;
    layout->setPageCount(totalPageCount());
    layout->onSizeChanged(rect());
    layout->updateElementsRect();
    // The registry pages by its on-stage records; a meeting pages by all of them.
    if (m_teaching)
        updatePageButtonStatus(first > 0 && registry->canPageUp(first), registry->canPageDown(after));
    else
        updatePageButtonStatus(m_page > 0, after < registry->getCount());
    updatePageButtonPos();
}

void VideoDockArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updatePageButtonPos();
    if (m_layoutController) m_layoutController->onVideoDockAreaResized(QRect(0, 0, width(), height()));
}
