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

    // Mode 0 is the grid, 2 and 3 the vertical modes; the page buttons follow the mode.
    void setVideoLayoutMode(int mode);
    void setVerticalMode(bool vertical);
    bool isVerticalMode() const { return m_bVerticalMode; }
    bool isHorizontalGrid() const { return m_bHorizontalGrid; }
    // The buttons' look: "float" in the vertical modes, "grid" in the grid, else "gallery".
    void updatePageButtonStyle();
    int styleUpdates() const { return m_styleUpdates; }

    int videoLayoutMode() const { return m_mode; }
    // Shows the current page of the registry's records again: in a class only those on stage, in a
    // meeting everyone.
    void refresh();
    // Room mode 2 (teaching) shows only the users on stage; a meeting shows every participant.
    void setTeachingMode(bool teaching) { m_teaching = teaching; }
    bool teachingMode() const { return m_teaching; }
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
    // Both buttons show with more than one page; each is usable in its direction only.
    void updatePageButtonStatus(bool canPageUp, bool canPageDown);
    void updatePageButtonPos();
    QToolButton* previousPageButton() const { return m_prev; }
    QToolButton* nextPageButton() const { return m_next; }

    ILayoutController* m_layoutController = this;

public slots:
    void onPageStatusChanged(bool canPageUp, bool canPageDown) { updatePageButtonStatus(canPageUp, canPageDown); }
    void onSlotArrowPosChanged(const QRect&) { updatePageButtonPos(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    VideoContainerManager m_pool;
    MeetingLayoutManager m_layouts;
    bool m_bHorizontalGrid = false;
    bool m_bVerticalMode = false;
    const float m_dpiScale = 1.0f;
    int m_styleUpdates = 0;

    int m_mode = LayoutGrid;
    int m_page = 0;
    bool m_teaching = false;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QHash<QString, QPointer<VideoContainer>> m_tiles;  // "uid/did" -> tile shown
};
