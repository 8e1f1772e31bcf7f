#pragma once

// The area that carries the tiles of the current gallery page, with its previous-page and
// next-page buttons. The video manager fills it (the tiles are its children) and pages it; the
// area reports its size and the page button clicks to its layout controller.

#include <QImage>
#include <QWidget>

#include "ILayoutController.h"
#include "widgets/ZUVWidget.h"

class QToolButton;
class VideoContainer;

class VideoDockArea : public ZUVWidget {
    Q_OBJECT
public:
    explicit VideoDockArea(QWidget* parent = nullptr);

    // Mode 0 is the grid, 2 and 3 the vertical modes; the page buttons follow the mode.
    void setVideoLayoutMode(int mode);
    int videoLayoutMode() const { return m_mode; }
    void setVerticalMode(bool vertical);
    bool isVerticalMode() const { return m_bVerticalMode; }
    // The buttons' look: "float" in the vertical modes, "grid" in the grid, else "gallery".
    void updatePageButtonStyle();
    int styleUpdates() const { return m_styleUpdates; }
    // The tiles that show somebody now.
    QList<VideoContainer*> shownTiles() const;
    // Both buttons show with more than one page; each is usable in its direction only.
    void updatePageButtonStatus(bool canPageUp, bool canPageDown);
    void updatePageButtonPos();
    QToolButton* previousPageButton() const { return m_prev; }
    QToolButton* nextPageButton() const { return m_next; }
    // The window's blurred background at the content size, for the part under this area.
    void updateBkImage();
    // The blurred background and the content size it is scaled to cover as it is painted.
    const QImage& bkImage() const { return m_bkImage; }
    QSize bkCovered() const { return m_bkCovered; }

    ILayoutController* m_layoutController = nullptr;

public slots:
    void onPageStatusChanged(bool canPageUp, bool canPageDown) { updatePageButtonStatus(canPageUp, canPageDown); }
    void onSlotArrowPosChanged(const QRect&) { updatePageButtonPos(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bHorizontalGrid = true;
    bool m_bVerticalMode = false;
    const float m_dpiScale = 1.0f;
    int m_styleUpdates = 0;
    int m_mode = 0;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QImage m_bkImage;
    QSize m_bkCovered;
};
