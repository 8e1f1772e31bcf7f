#pragma once

// The area that carries the tiles of the current page: it lends tiles from the pool for the
// registry's records, attaches them to the current layout and lays them out on every resize.

#include "VideoContainerManager.h"
#include "VideoLayouts.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class VideoDockArea : public QWidget {
    Q_OBJECT
public:
    explicit VideoDockArea(QWidget* parent = nullptr, int gridPerPage = 9);

    void setVideoLayoutMode(int mode);
    int videoLayoutMode() const { return m_mode; }
    // Shows the first page of the registry's on-stage records again.
    void refresh();
    QList<VideoContainer*> shownTiles() const;
    VideoContainerManager& pool() { return m_pool; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoContainerManager m_pool;
    MeetingLayoutManager m_layouts;
    int m_mode = LayoutGrid;
    QHash<QString, QPointer<VideoContainer>> m_tiles; // "uid/did" -> tile shown
};
