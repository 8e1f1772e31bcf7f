#include "VideoDockArea.h"

#include <QStyle>
#include <QToolButton>

#include "ConferenceManager.h"
#include "VideoContainer.h"

VideoDockArea::VideoDockArea(QWidget* parent) : QWidget(parent)
{
    setObjectName("VideoDockArea");
    m_prev = new QToolButton(this);
    m_prev->setObjectName("toolButtonPrePage");
    m_prev->setText(QStringLiteral("<"));
    m_next = new QToolButton(this);
    m_next->setObjectName("toolButtonNextPage");
    m_next->setText(QStringLiteral(">"));
    connect(m_prev, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GALLERY_PREV_PAGE);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GALLERY_NEXT_PAGE);
    });
    onPageStatusChanged(false, false);
}

void VideoDockArea::onPageStatusChanged(bool previous, bool next)
{
    m_prev->setEnabled(previous);
    m_prev->setVisible(previous);
    m_next->setEnabled(next);
    m_next->setVisible(next);
    updatePageButtonPos();
    m_prev->raise();
    m_next->raise();
}

void VideoDockArea::updatePageButtonPos()
{
    // Across a strip the buttons sit at its ends; down a column at its top and bottom.
    const int thick = 32, length = 41;
    if (m_vertical) {
        const int x = (width() - length) / 2;
        m_prev->setGeometry(x, 0, length, thick);
        m_next->setGeometry(x, height() - thick, length, thick);
    } else {
        const int y = (height() - length) / 2;
        m_prev->setGeometry(0, y, thick, length);
        m_next->setGeometry(width() - thick, y, thick, length);
    }
}

void VideoDockArea::setVideoLayoutMode(int mode)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1], layout:%2").arg("setVideoLayoutMode").arg(mode));
    m_mode = mode;
    setVerticalMode(mode == 2 || mode == 3);
}

void VideoDockArea::setVerticalMode(bool vertical)
{
    m_vertical = vertical;
    for (QToolButton* b : {m_prev, m_next}) {
        b->setProperty("vertical", vertical);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
    updatePageButtonPos();
}

QList<VideoContainer*> VideoDockArea::shownTiles() const
{
    QList<VideoContainer*> out;
    for (VideoContainer* tile : findChildren<VideoContainer*>(Qt::FindDirectChildrenOnly))
        if (!tile->userId().isEmpty() && !tile->isHidden()) out << tile;
    return out;
}

void VideoDockArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updatePageButtonPos();
    if (m_layoutController) m_layoutController->onVideoDockAreaResized(QRect(0, 0, width(), height()));
}
