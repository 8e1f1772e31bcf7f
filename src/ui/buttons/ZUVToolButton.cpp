/*
 * Keeps the "status" property in step with the enabled state, refreshing the style at each change,
 * and holds an arrow label at the right edge.
 */
#include "ZUVToolButton.h"

#include "util/Utils.h"

#include <QLabel>

ZUVToolButton::ZUVToolButton(QWidget* parent) : QToolButton(parent)
{
    m_arrow = new QLabel(this);
    m_arrow->setObjectName("labArrow");
    m_arrow->clear();
    m_arrow->show();
    setProperty("status", "normal");
    updateStyle(this);
    QToolButton::setEnabled(true);
}

// Hides QWidget::setEnabled, which isn't virtual: a call through a QWidget pointer would leave
// "status" as it was.
void ZUVToolButton::setEnabled(bool enabled)
{
    setProperty("status", enabled ? "normal" : "disabled");
    updateStyle(this);
    QToolButton::setEnabled(enabled);
}

void ZUVToolButton::setDisabled(bool disabled)
{
    setProperty("status", disabled ? "disabled" : "normal");
    updateStyle(this);
    QToolButton::setDisabled(disabled);
}

void ZUVToolButton::setArrowSize(int width, int height)
{
    m_arrow->setFixedSize(width, height);
}

void ZUVToolButton::resizeEvent(QResizeEvent* event)
{
    m_arrow->move(width() - m_arrow->width() - 4, (height() - m_arrow->height()) / 2);
    QToolButton::resizeEvent(event);
}
