/*
 * Builds a tool button from two child labels, centred text and an icon to its right, and routes
 * the text calls to the first label.
 */
#include "ZUVIconToolButton.h"

#include <QHBoxLayout>
#include <QLabel>

ZUVIconToolButton::ZUVIconToolButton(QWidget* parent) : QToolButton(parent)
{
    m_text = new QLabel(this);
    m_text->setObjectName("labelText");
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_icon = new QLabel(this);
    m_icon->setObjectName("labelRightIcon");
    m_icon->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // Ties the button to the layout's size hint, so it grows and shrinks with its text and cannot
    // be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_icon, 0);
    layout->addItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Hides the base setText, so the button's own text stays unset.
void ZUVIconToolButton::setText(const QString& text)
{
    if (m_text)
        m_text->setText(text);
}

QString ZUVIconToolButton::text() const
{
    return m_text ? m_text->text() : QString();
}

void ZUVIconToolButton::setAlignment(Qt::Alignment alignment)
{
    if (m_text)
        m_text->setAlignment(alignment);
}
