#include "ZUVBackgroundWidget.h"

#include "AppData.h"
#include "util/Singleton.h"
#include "util/Utils.h"

#include <QPainter>

ZUVBackgroundWidget::ZUVBackgroundWidget(QWidget* parent) : QWidget(parent)
{
    connect(Singleton<UiEvents>::instance(), &UiEvents::SgnSkinImageChanged, this, [this] {
        updateBKImage();
        update();
    });
}

void ZUVBackgroundWidget::updateBKImage()
{
    const auto& hooks = AppData::hooks();
    const QImage skin = hooks.backgroundImage ? hooks.backgroundImage() : QImage();
    if (skin.isNull())
        return;
    // The skin itself, shared with the configuration: it is scaled as it is painted, so the window
    // keeps no copy of its own size (3.5 MB at 1280 x 720).
    m_image = skin;
}

void ZUVBackgroundWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#D3D3D3"));
    const QRect part(1, 1, width() - 2, height() - 2);
    drawPartOfCovering(painter, part, m_image, size(), part);
}

void ZUVBackgroundWidget::resizeEvent(QResizeEvent* event)
{
    updateBKImage();
    QWidget::resizeEvent(event);
}
