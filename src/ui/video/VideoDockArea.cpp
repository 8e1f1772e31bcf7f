#include "VideoDockArea.h"

#include "util/Singleton.h"
#include "UserVideoManager.h"

VideoDockArea::VideoDockArea(QWidget* parent, int gridPerPage) : QWidget(parent), m_layouts(1.0f, gridPerPage)
{
    setObjectName("VideoDockArea");
    m_pool.setMainContainer(this);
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
    for (int i = 0; i < registry->getCount() && next.size() < perPage; ++i) {
        UserVideoPtr record = registry->getByIndex(i);
        if (!record || !record->m_bOnStage) continue;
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
    layout->setPageCount(1);
    layout->onSizeChanged(rect());
    layout->updateElementsRect();
}

void VideoDockArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (VideoViewLayout* layout = m_layouts.getLayoutByMode(m_mode)) layout->onSizeChanged(rect());
}
