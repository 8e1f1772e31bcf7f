#pragma once

// The area that carries the tiles of the current gallery page, with its previous-page and
// next-page buttons. The video manager fills it (the tiles are its children) and pages it; the
// area reports its size and the page button clicks to its layout controller.

#include <QWidget>

#include "ILayoutController.h"

class QToolButton;
class VideoContainer;

class VideoDockArea : public QWidget {
    Q_OBJECT
public:
    explicit VideoDockArea(QWidget* parent = nullptr);

    // Styles the page buttons for a layout mode: across a strip, or down a column.
    void setVideoLayoutMode(int mode);
    int videoLayoutMode() const { return m_mode; }
    void setVerticalMode(bool vertical);
    bool isVerticalMode() const { return m_vertical; }
    // The tiles that show somebody now.
    QList<VideoContainer*> shownTiles() const;
    QToolButton* previousPageButton() const { return m_prev; }
    QToolButton* nextPageButton() const { return m_next; }

    ILayoutController* m_layoutController = nullptr;

public slots:
    void onPageStatusChanged(bool previous, bool next);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePageButtonPos();

    int m_mode = 0;
    bool m_vertical = false;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
};
