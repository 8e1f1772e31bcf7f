#include "VideoDockArea.h"

#include <QToolButton>

#include "UserVideoManager.h"
#include "util/Singleton.h"

VideoDockArea::VideoDockArea(QWidget* parent, int gridPerPage) : QWidget(parent), m_layouts(1.0f, gridPerPage)
{
    setObjectName("VideoDockArea");
    m_pool.setMainContainer(this);
    m_prev = new QToolButton(this);
    m_prev->setObjectName("toolButtonPrePage");
    m_prev->setText(QStringLiteral("<"));
    m_next = new QToolButton(this);
    m_next->setObjectName("toolButtonNextPage");
    m_next->setText(QStringLiteral(">"));
    connect(m_prev, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GalleryPreviousPage);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GalleryNextPage);
    });
    updatePageButtonStatus(false, false);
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
    m_prev->setEnabled(canPageUp);
    m_prev->setVisible(canPageUp);
    m_next->setEnabled(canPageDown);
    m_next->setVisible(canPageDown);
    m_prev->raise();
    m_next->raise();
}

void VideoDockArea::updatePageButtonPos()
{
    const int h = 41, w = 32;
    const int y = (height() - h) / 2;
    m_prev->setGeometry(0, y, w, h);
    m_next->setGeometry(width() - w, y, w, h);
}

void VideoDockArea::setVideoLayoutMode(int mode)
{
    if (!m_layouts.getLayoutByMode(mode)) return;
    m_mode = mode;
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
