/*
 * Provides a floating bar with one button, and a two-button pop-up that asks the tool panel to
 * restore widgets. The bar restores nothing itself: a click only emits the global point for a
 * menu. The pop-up hides after a choice or on losing activation.
 */
#include "SideTaskbar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ClassroomServices.h"
#include "bridge/ClassroomToolPanel.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

SideTaskbar::SideTaskbar(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("SideTaskbar");
    resize(33, 32);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_button = new QToolButton(this);
    m_button->setObjectName("toolButtonAllRestore");
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_button);
    setWindowTitle("SideTaskbar");
    initWidgets();
}

void SideTaskbar::initWidgets()
{
    zuv::platform::makeTranslucentWindow(this, 8);
    setAttribute(Qt::WA_AlwaysShowToolTips, false);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_button->setToolTip(tr("Restore"));
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QToolButton::clicked, this, [this] { emit clicked(clickPoint()); });
}

// With the button at global (100, 200) and a bar 32 high, this gives (100, 232). The layout has no
// margins, so the button's top is also the bar's top.
QPoint SideTaskbar::clickPoint() const
{
    const QPoint g = m_button->mapToGlobal(QPoint(0, 0));
    return QPoint(g.x(), g.y() + height());
}

void SideTaskbar::setTaskText(const QString& text)
{
    m_button->setText(text);
}

// Any type other than 1 or 2, such as 0, is styled as "3", while taskType() still returns the raw
// number. Changing a dynamic property does not restyle a widget by itself, hence updateStyle.
void SideTaskbar::updateTaskType(TaskType type)
{
    m_type = type;
    m_button->setProperty("typeProperty", type == 1 ? "1" : type == 2 ? "2" : "3");
    updateStyle(m_button);
}

MoreRestoreBar::MoreRestoreBar(QWidget* parent) : QWidget(parent)
{
    initWidgets();
}

void MoreRestoreBar::initWidgets()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    const auto add = [&](const char* name, int which) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, which] { restore(which); });
    };
    add("toolButtonShareRestore", 1);
    add("toolButtonOtherRestore", 2);
    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(sizeHint());
    installEventFilter(this);
}

void MoreRestoreBar::restore(int which)
{
    // Without a tool panel nothing is restored, but the pop-up still hides.
    if (ClassroomToolPanel* panel = ClassroomServices::instance()->toolPanel()) panel->restoreToolWidgets(which);
    hide();
}

bool MoreRestoreBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        // ActivationChange also arrives when the pop-up gains activation, so that case needs the
        // activeWindow test; without it the pop-up would hide on being activated.
        const QEvent::Type t = event->type();
        if (t == QEvent::FocusOut || t == QEvent::WindowDeactivate)
            hide();
        else if (t == QEvent::ActivationChange && QApplication::activeWindow() != this)
            hide();
    }
    return QWidget::eventFilter(watched, event);
}
