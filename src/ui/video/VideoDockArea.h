#pragma once

// The area that carries the tiles of the current page: it lends tiles from the pool for the
// registry's records, attaches them to the current layout and lays them out on every resize.

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "ILayoutController.h"
#include "VideoContainerManager.h"
#include "VideoLayouts.h"

class QToolButton;

// Until the video manager takes the paging over, the dock area is its own layout controller.
class VideoDockArea : public QWidget, public ILayoutController {
    Q_OBJECT
public:
    explicit VideoDockArea(QWidget* parent = nullptr, int gridPerPage = 9);

    void setVideoLayoutMode(int mode);
    int videoLayoutMode() const { return m_mode; }
    // Shows the first page of the registry's on-stage records again.
    void refresh();
    QList<VideoContainer*> shownTiles() const;
    VideoContainerManager& pool() { return m_pool; }
    // A new grid page size from the settings.
    void setGridPerPage(int perPage)
    {
        m_layouts.SetMaxViewsPerPage(LayoutGrid, perPage);
        refresh();
    }

    void onVideoDockAreaResized(const QRect& rect) override;
    void showGalleryViewVideo(int type) override;
    int totalPageCount() override;
    int currentPage() override { return m_page; }
    int viewCountOnPage() override { return int(m_tiles.size()); }
    void updatePageButtonStatus(bool canPageUp, bool canPageDown);
    QToolButton* previousPageButton() const { return m_prev; }
    QToolButton* nextPageButton() const { return m_next; }

    ILayoutController* m_layoutController = this;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoContainerManager m_pool;
    MeetingLayoutManager m_layouts;
    void updatePageButtonPos();

    int m_mode = LayoutGrid;
    int m_page = 0;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QHash<QString, QPointer<VideoContainer>> m_tiles;  // "uid/did" -> tile shown
};
