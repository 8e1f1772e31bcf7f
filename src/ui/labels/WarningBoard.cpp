/*
 * Builds a bar with an icon label and a text label in one framed row. The text starts as the
 * reconnecting message; the icon stays empty until a caller fills it through iconLabel().
 */
#include "WarningBoard.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

WarningBoard::WarningBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName("WarningBoardClass");
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName("horizontalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("frameBoard");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName("horizontalLayout");
    row->setSpacing(6);
    row->setContentsMargins(12, 12, 12, 12);
    m_icon = new QLabel(frame);
    m_icon->setObjectName("labelIcon");
    m_text = new QLabel(frame);
    m_text->setObjectName("labelText");
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The translation context is WarningBoardClass, not the class name, so a plain tr() would look
    // the sentence up elsewhere.
    m_text->setText(
        QCoreApplication::translate("WarningBoardClass", "Your network connection is down, reconnecting..."));
    row->addWidget(m_icon);
    row->addWidget(m_text);
    outer->addWidget(frame);
}
