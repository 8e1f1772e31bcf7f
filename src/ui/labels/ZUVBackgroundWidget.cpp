#include "ZUVBackgroundWidget.h"

#include "AppData.h"
#include "util/Singleton.h"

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
    m_image = skin.scaled(width(), height(), Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
}

void ZUVBackgroundWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#D3D3D3"));
    if (!m_image.isNull()) {
        const QRect part(1, 1, width() - 2, height() - 2);
        painter.drawImage(part, m_image, part);
    }
}

void ZUVBackgroundWidget::resizeEvent(QResizeEvent* event)
{
    updateBKImage();
    QWidget::resizeEvent(event);
}
