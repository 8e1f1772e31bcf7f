#include "ChatTooltip.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include "ToolWindowLook.h"

ChatTooltip::ChatTooltip(QWidget* parent) : QWidget(parent)
{
    // A child of a 32-pixel bar masked to its own shape could not be seen: a window of its own,
    // owned by the bar, placed in screen coordinates.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // Without a compositor the window is cut to its balloon, arrow and all.
    makeToolTranslucentWindow(this, [this] { return balloon(); }, Qt::white);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_hideTimer.setObjectName(QStringLiteral("hideTimer"));
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(3000);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 16);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
    m_label->setText(QApplication::translate("QApplication", "No more than 500 characters"));
    reloadStyle(96);
}

ChatTooltip::~ChatTooltip() { m_hideTimer.stop(); }

void ChatTooltip::setTipText(const QString& text) { m_label->setText(text); }

QString ChatTooltip::tipText() const { return m_label->text(); }

void ChatTooltip::reloadStyle(int dpi)
{
    m_label->setStyleSheet(
        QStringLiteral("QLabel{font-size:%1px;background-color:#FFFFFF;color:#000000;padding:6px;}").arg(dpi / 8));
}

void ChatTooltip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_hideTimer.start();
}

void ChatTooltip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPath(balloon());
}

QPainterPath ChatTooltip::balloon() const
{
    const int w = width(), h = height();
    QPainterPath path;
    path.addRoundedRect(QRectF(6, 6, w - 12, h - 22), 4, 4);
    QPainterPath arrow;
    const int mid = w / 2;
    arrow.moveTo(mid - 7, h - 16);
    arrow.lineTo(mid, h - 10);
    arrow.lineTo(mid + 7, h - 16);
    arrow.closeSubpath();
    return path.united(arrow);
}
