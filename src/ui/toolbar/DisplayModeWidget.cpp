/*
 * Builds a small pop-up with two exclusive buttons and keeps the chosen layout in m_mode. A click
 * sends selected if the layout really changes, then closes the pop-up; on_layoutMode_changed
 * brings in a change made elsewhere without sending anything. The highlight is a separate style
 * property, set by updateBtnChecked, and not the checked state of the buttons.
 */
#include "DisplayModeWidget.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include "AppData.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

DisplayModeWidget::DisplayModeWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty()) setObjectName(QStringLiteral("DisplayModeWidget"));
    resize(200, 26);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("btnFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->setContentsMargins(2, 2, 2, 2);
    m_group = new QButtonGroup(this);
    m_group->setObjectName(QStringLiteral("buttonGroup"));
    auto makeButton = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(frame);
        b->setObjectName(QLatin1String(name));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setText(text);
        m_group->addButton(b);
        return b;
    };
    m_gallery = makeButton("toolButtonGongGe", tr("Gallery"));
    m_gallery->setIconSize(QSize(30, 30));
    auto* line = new QFrame(frame);
    line->setObjectName(QStringLiteral("lineA"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    m_speaker = makeButton("toolButtonSpeaker", tr("Speaker"));
    m_speaker->setChecked(false);
    row->addWidget(m_gallery);
    row->addWidget(line);
    row->addWidget(m_speaker);
    // Connects by name: on_toolButtonGongGe_clicked is found through the object name
    // toolButtonGongGe. The buttons must exist and be named by now, and renaming one without its
    // slot leaves its clicks unanswered.
    QMetaObject::connectSlotsByName(this);

    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ReloadStyleSheet(this, QStringLiteral(":/qss/%1.qss").arg(QLatin1String(metaObject()->className())),
                     Singleton<AppData>::instance()->GetDPI(this));
    // Matches the initial m_mode of 1, the speaker layout.
    updateBtnChecked(false);
}

void DisplayModeWidget::updateBtnChecked(bool gallery)
{
    m_gallery->setProperty("selected", gallery);
    updateStyle(m_gallery);
    m_speaker->setProperty("selected", !gallery);
    updateStyle(m_speaker);
}

void DisplayModeWidget::on_toolButtonGongGe_clicked(bool checked)
{
    if (m_mode == 1) {
        // Sent before m_mode changes, so a directly connected slot that asks mode() still gets 1.
        // Clicking the layout already in use sends nothing and just closes the pop-up.
        emit selected(0);
        m_mode = 0;
    }
    updateBtnChecked(checked);
    close();
}

void DisplayModeWidget::on_toolButtonSpeaker_clicked(bool checked)
{
    if (m_mode == 0) {
        emit selected(1);
        m_mode = 1;
    }
    updateBtnChecked(!checked);
    close();
}

void DisplayModeWidget::on_layoutMode_changed(int mode)
{
    // Any value other than 0 counts as the speaker layout: 2 gives 1. setChecked does not emit
    // clicked, so the change is not echoed back through selected.
    const int next = mode != 0 ? 1 : 0;
    if (mode == m_mode) return;
    m_mode = next;
    (next ? m_speaker : m_gallery)->setChecked(true);
    updateBtnChecked(mode == 0);
}

void DisplayModeWidget::reset()
{
    m_speaker->setChecked(true);
    m_mode = 1;
}
