#include "VideoDockArea.h"

#include <QPainter>
#include <QToolButton>
#include "AppConfig.h"
#include "AppData.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"

#include "ConferenceManager.h"
#include "MacHelper.h"
#include "VideoContainer.h"
#include "VideoLayouts.h"
#include "util/Utils.h"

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

// The page buttons' own size.
constexpr QSize kPageButtonSize(61, 41);

}  // namespace

VideoDockArea::VideoDockArea(QWidget* parent) : ZUVWidget(parent)
{
    if (objectName().isEmpty()) setObjectName("VideoDockArea");
    resize(386, 382);
    setWindowTitle(tr("DockVideo"));
    m_prev = new QToolButton(this);
    m_prev->setObjectName("toolButtonPrePage");
    m_prev->setGeometry(QRect(QPoint(200, 120), kPageButtonSize));
    m_next = new QToolButton(this);
    m_next->setObjectName("toolButtonNextPage");
    m_next->setGeometry(QRect(QPoint(200, 190), kPageButtonSize));
    connect(m_prev, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GALLERY_PREV_PAGE);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_layoutController) m_layoutController->showGalleryViewVideo(GALLERY_NEXT_PAGE);
    });
    updatePageButtonStyle();
    MacHelper::makeWidgetWithLayer(this);
    setCursor(Qt::ArrowCursor);
    m_prev->setStyleSheet(pageButtonSheet("general_arrow_left_bg_mac.png"));
    m_next->setStyleSheet(pageButtonSheet("general_arrow_right_bg_mac.png"));
    updatePageButtonStatus(false, false);
    // A new classroom background: the part under the area is taken from it.
    if (QUIService* ui = QUIService::getInstance())
        connect(ui, &QUIService::SgnSkinImageChanged, this, [this] { updateBkImage(); });
}

void VideoDockArea::setVideoLayoutMode(int mode)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1], layout:%2").arg("setVideoLayoutMode").arg(mode));
    m_mode = mode;
    m_bHorizontalGrid = mode == LayoutGrid;
    m_bVerticalMode = mode == LayoutListOnRight || mode == LayoutFloat;
    updatePageButtonStyle();
    updatePageButtonPos();
}

void VideoDockArea::setVerticalMode(bool vertical)
{
    m_bVerticalMode = vertical;
    updatePageButtonStyle();
    updatePageButtonPos();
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

void VideoDockArea::updatePageButtonStatus(bool canPageUp, bool canPageDown)
{
    const int total = m_layoutController ? m_layoutController->getTotalPages() : 0;
    m_prev->setEnabled(canPageUp);
    m_prev->setVisible(total > 1);
    m_next->setEnabled(canPageDown);
    m_next->setVisible(total > 1);
    updatePageButtonPos();
    // Over the videos, native views among them.
    MacHelper::bringWidgetToTop(m_prev);
    MacHelper::bringWidgetToTop(m_next);
}

void VideoDockArea::updatePageButtonPos()
{
    const int w = width(), h = height();
    const float s = m_dpiScale;
    // What a mode does not stretch keeps the button's own size, not the one the last mode gave it.
    const int bw = kPageButtonSize.width(), bh = kPageButtonSize.height();
    if (m_bVerticalMode) {
        // Full-width bars at the top and the bottom of the column.
        const int e = int(8 * s);
        m_prev->setGeometry(e, e, w - 2 * e, bh);
        m_next->setGeometry(e, h - e - bh, w - 2 * e, bh);
    } else if (m_bHorizontalGrid) {
        m_prev->setGeometry(0, h / 2 - bh / 2, bw, bh);
        m_next->setGeometry(w - bw, h / 2 - bh / 2, bw, bh);
    } else {
        // Full-height arrows inside the strip's ends, clear of the space below the tiles.
        const int f = int(12 * s), sh = int(h - 20 * s);
        m_prev->setGeometry(f, 0, bw, sh);
        m_next->setGeometry(w - f - bw, 0, bw, sh);
    }
    m_prev->raise();
    m_next->raise();
}

QList<VideoContainer*> VideoDockArea::shownTiles() const
{
    QList<VideoContainer*> out;
    for (VideoContainer* tile : findChildren<VideoContainer*>(Qt::FindDirectChildrenOnly))
        if (!tile->userId().isEmpty() && !tile->isHidden()) out << tile;
    return out;
}

void VideoDockArea::showEvent(QShowEvent*)
{
    updatePageButtonPos();
    raise();
}

void VideoDockArea::resizeEvent(QResizeEvent* event)
{
    ZUVWidget::resizeEvent(event);
    updatePageButtonPos();
    if (m_layoutController) m_layoutController->onVideoDockAreaResized(QRect(0, 0, width(), height()));
    updateBkImage();
}

void VideoDockArea::updateBkImage()
{
    const AppData* appData = Singleton<AppData>::instance();
    // The configuration's own picture (no copy), scaled to cover the content as it is painted.
    m_bkImage = Singleton<AppConfig>::instance()->blurredMainImage();
    m_bkCovered = QSize(appData->contentWidth, appData->contentHeight);
}

void VideoDockArea::paintEvent(QPaintEvent*)
{
    if (m_bVerticalMode) return;
    QPainter painter(this);
    AppConfig* config = Singleton<AppConfig>::instance();
    if (config->mainImageAllWhite()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The part of the window background that lies under the area, veiled.
    drawPartOfCovering(painter, rect(), m_bkImage, m_bkCovered, QRect(pos(), size()));
    painter.drawImage(rect(), config->overlayImage());
}
