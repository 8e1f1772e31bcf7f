/*
 * Draws the pop-up menu and its text-and-icon rows and reports when the mouse is over a row's
 * icon. A menu loads its style sheet on construction and repaints its anchor button when it hides.
 * A row filters the events of its two labels, since they cover it, keeps the hover state for
 * painting, and emits signals for the icon alone. The row's action owns the row and relays those
 * signals.
 */
#include "CustomMenu.h"

#include <QCommonStyle>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>

#include "AppData.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

CustomIconStyle::CustomIconStyle() : QProxyStyle() {}

int CustomIconStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == QStyle::PM_SmallIconSize) return m_customSize;
    // The common style's own value, not the platform style's.
    return QCommonStyle().pixelMetric(metric, option, widget);
}

CustomMenu::CustomMenu(QWidget* parent, QToolButton* anchor, int dpi) : QMenu(parent), m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    zuv::platform::makeTranslucentWindow(this, 6);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(this, &QMenu::aboutToHide, this, &CustomMenu::on_sig_aboutToHide);
    if (dpi == -1) dpi = Singleton<AppData>::instance()->GetDPI(parent);
    // During construction metaObject() is still this class's own, so the path is
    // :/qss/CustomMenu.qss even when a subclass is being built.
    ReloadStyleSheet(this, QStringLiteral(":/qss/%1.qss").arg(QLatin1String(metaObject()->className())), dpi);
}

void CustomMenu::on_sig_aboutToHide()
{
    // The button may be destroyed while the menu is open; the QPointer is then null and nothing is
    // repainted.
    if (m_anchor) m_anchor->update();
}

CustomMenuItem::CustomMenuItem(QWidget* parent) : QWidget(parent)
{
    m_text = new QLabel(this);
    m_icon = new QLabel(this);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 2, 8, 0);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setStyleSheet(QStringLiteral("color: #333333; font-weight: normal;"));
    m_layout->addWidget(m_text);
    m_layout->addWidget(m_icon);
    m_icon->installEventFilter(this);
    m_text->installEventFilter(this);
    setFixedHeight(Singleton<AppData>::instance()->Scale(30, parent));
    setFocusPolicy(Qt::StrongFocus);
}

void CustomMenuItem::setIcon(const QPixmap& pixmap)
{
    m_icon->setPixmap(pixmap.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool CustomMenuItem::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        m_hovered = true;
        update();
        // The icon's position is relative to the row, so the row does the mapping; the result is
        // the icon's top-left corner on the screen.
        if (watched == m_icon) emit hovered(mapToGlobal(m_icon->pos()));
    } else if (event->type() == QEvent::Leave) {
        m_hovered = false;
        update();
        if (watched == m_icon) emit leaved();
    }
    return QObject::eventFilter(watched, event);
}

void CustomMenuItem::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(m_hovered ? "#DCE9FB" : "#ffffff"));
    }
    QWidget::paintEvent(event);
}

CustomMenuItemAction::CustomMenuItemAction(const QString& text, QObject* parent) : QWidgetAction(parent)
{
    // Created without a parent because setDefaultWidget() below hands ownership to the action.
    m_row = new CustomMenuItem(nullptr);
    m_row->setText(text);
    connect(m_row, &CustomMenuItem::hovered, this, &CustomMenuItemAction::hovered);
    connect(m_row, &CustomMenuItem::leaved, this, &CustomMenuItemAction::leaved);
    setDefaultWidget(m_row);
}
