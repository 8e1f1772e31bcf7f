/*
 * Combines a tool button with a child menu button at its right edge and a level bar near its
 * middle. A resize, a new scale or a new volume geometry runs placeParts, which places both
 * children again.
 */
#include "ZUVMenuButton.h"

#include "labels/ZUVAduioLabel.h"
#include "util/Utils.h"

#include <QPushButton>

ZUVMenuButton::ZUVMenuButton(QWidget* parent) : QToolButton(parent)
{
    m_menu = new QPushButton(this);
    m_menu->setObjectName("pushButtonMenu");
    m_level = new ZUVAduioLabel(this);
    m_level->showVolumeIndication(true);
    m_level->setMargins(0, 0, 0, 0);
    connect(m_menu, &QPushButton::clicked, this, [this] {
        updateWidget(this);
        // sgnClicked carries the menu button's top left corner in global coordinates, so a
        // receiver can place a popup there.
        emit sgnClicked(m_menu->mapToGlobal(QPoint(0, 0)));
    });
}

// x counts leftwards from the button's middle, and fractions are cut off. Width 60 with 4, 14.5,
// 8, 13 gives left 30 - 4 = 26, top 14, size 8 by 13.
QRect ZUVMenuButton::levelGeometry(int w, double x, double y, double width, double height)
{
    return QRect(static_cast<int>(w / 2 - x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
}

void ZUVMenuButton::placeParts()
{
    m_menu->move(width() - m_menu->width() - m_menuX, m_menuY);
    m_level->setGeometry(levelGeometry(width(), m_gx * m_scale, m_gy * m_scale, m_gw * m_scale, m_gh * m_scale));
}

void ZUVMenuButton::setScale(double scale)
{
    m_scale = scale;
    placeParts();
}

void ZUVMenuButton::setMenuButtonVisible(bool visible) { m_menu->setVisible(visible); }

void ZUVMenuButton::setMenuButtonPos(int x, int y, Qt::Alignment alignment)
{
    m_menuX = x;
    m_menuY = y;
    m_alignment = alignment;
}

void ZUVMenuButton::setVolume(int volume) { m_level->setVolume(volume); }
void ZUVMenuButton::setVolumeRange(int minimum, int maximum) { m_level->setVolumeRange(minimum, maximum); }
void ZUVMenuButton::showVolumeIndication(bool show) { m_level->showVolumeIndication(show); }

void ZUVMenuButton::setVolumeGeometry(double x, double y, double width, double height)
{
    m_gx = x;
    m_gy = y;
    m_gw = width;
    m_gh = height;
    placeParts();
}

void ZUVMenuButton::resizeEvent(QResizeEvent* event)
{
    placeParts();
    QToolButton::resizeEvent(event);
}
