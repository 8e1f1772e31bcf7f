#include "ZUVBorder.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

ZUVBorder::ZUVBorder(QWidget* content, QWidget*, QWidget* titleBar, QWidget* parent)
    : QDialog(parent), m_content(content), m_titleBar(titleBar)
{
    setMouseTracking(true);
    auto* frame = new QFrame(this);
    auto* inner = new QVBoxLayout(frame);
    if (titleBar)
        inner->addWidget(titleBar, 0);
    if (content)
        inner->addWidget(content, 1);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    if (titleBar) {
        installEventFilter(titleBar);
        if (content)
            content->installEventFilter(titleBar);
    }
    if (content) {
        setWindowIcon(content->windowIcon());
        setWindowTitle(content->windowTitle());
        content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        if (auto* dialog = qobject_cast<QDialog*>(content)) {
            connect(dialog, &QDialog::accepted, this, &QDialog::accept);
            connect(dialog, &QDialog::rejected, this, &QDialog::reject);
            connect(dialog, &QDialog::finished, this, &QDialog::done);
        }
    }
    if (titleBar) {
        titleBar->setFixedHeight(titleBar->height());
        titleBar->hide();
    }
}

ZUVBorder::~ZUVBorder() = default;

void ZUVBorder::setPullOverable(bool) {}

bool ZUVBorder::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move: emit moved(); break;
    case QEvent::Resize: emit resized(); break;
    case QEvent::Show: emit visibleChanged(true); break;
    case QEvent::Hide: emit visibleChanged(false); break;
    case QEvent::WindowActivate: emit activated(); break;
    case QEvent::WindowDeactivate: emit deactivated(); break;
    default: break;
    }
    return QDialog::event(event);
}

QRect ZUVBorder::globalFrame() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), mapToGlobal(QPoint(width() - 1, height() - 1)));
}

ZUVBorder::Pos ZUVBorder::classify(const QPoint& p, const QRect& f)
{
    const bool left = p.x() == f.left();
    const bool right = p.x() == f.right();
    const bool top = p.y() == f.top();
    const bool bottom = p.y() == f.bottom();
    if (left && top) return TopLeft;
    if (right && bottom) return BottomRight;
    if (left && bottom) return BottomLeft;
    if (right && top) return TopRight;
    if (left) return Left;
    if (right) return Right;
    if (top) return Top;
    if (bottom) return Bottom;
    return None;
}

Qt::CursorShape ZUVBorder::cursorFor(Pos pos)
{
    switch (pos) {
    case TopLeft:
    case BottomRight: return Qt::SizeFDiagCursor;
    case BottomLeft:
    case TopRight: return Qt::SizeBDiagCursor;
    case Left:
    case Right: return Qt::SizeHorCursor;
    case Top:
    case Bottom: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
    }
}

void ZUVBorder::updatePos(const QPoint& globalPos)
{
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber && grabber != this) {
        m_pos = None;
        return;
    }
    m_pos = classify(globalPos, globalFrame());
    setCursor(cursorFor(m_pos));
    if (m_pos == None)
        releaseMouse();
    else
        grabMouse();
}

QRect ZUVBorder::dragRect(const QRect& frame, Pos pos, const QPoint& pointer, const QSize& minimum,
                          const QSize& maximum)
{
    int left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
    if (pos == Top || pos == TopLeft || pos == TopRight) {
        top = pointer.y();
        if (bottom + 1 - top > maximum.height())
            top = bottom + 1 - maximum.height();
        if (bottom + 1 - top < minimum.height())
            top = bottom + 1 - minimum.height();
    }
    if (pos == Left || pos == TopLeft || pos == BottomLeft) {
        left = pointer.x();
        if (right + 1 - left > maximum.width())
            left = right + 1 - maximum.width();
        if (right + 1 - left < minimum.width())
            left = right + 1 - minimum.width();
    }
    if (pos == Bottom || pos == BottomLeft || pos == BottomRight)
        bottom = pointer.y() - 1;
    if (pos == Right || pos == TopRight || pos == BottomRight)
        right = pointer.x() - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect ZUVBorder::ruleRect(const QRect& rect, Pos pos, float ratio, int ruleWidth, int ruleHeight)
{
    if (!(ratio > 0.0f))
        return rect;
    QRect out = rect;
    if (pos == Left || pos == Right || pos == TopLeft || pos == BottomLeft) {
        const float delta = ratio * static_cast<float>(rect.width() - ruleWidth);
        out.setHeight(ruleHeight + static_cast<int>(std::lround(delta)));
    } else if (pos == Top || pos == Bottom || pos == TopRight || pos == BottomRight) {
        const float delta = static_cast<float>(rect.height() - ruleHeight) / ratio;
        out.setWidth(ruleWidth + static_cast<int>(std::lround(delta)));
    }
    return out;
}

QSize ZUVBorder::ruleSize(const QSize& size, float ratio, int ruleWidth, int ruleHeight)
{
    if (!(ratio > 0.0f))
        return size;
    QSize out = size;
    if (size.width() <= 0)
        out.setWidth(ruleWidth + static_cast<int>(std::lround(static_cast<float>(size.height() - ruleHeight) / ratio)));
    else
        out.setHeight(ruleHeight + static_cast<int>(std::lround(ratio * static_cast<float>(size.width() - ruleWidth))));
    return out;
}

void ZUVBorder::setResizeRule(float ratio, const QSize& size)
{
    m_ratio = ratio;
    m_ruleWidth = size.width();
    m_ruleHeight = size.height() + (m_titleBar ? m_titleBar->height() : 0);
}

void ZUVBorder::adaptResizeRule(const QSize& size)
{
    resize(ruleSize(size, m_ratio, m_ruleWidth, m_ruleHeight));
}

void ZUVBorder::setRuleGeometry(const QRect& rect, Pos pos)
{
    setGeometry(ruleRect(rect, pos, m_ratio, m_ruleWidth, m_ruleHeight));
}

void ZUVBorder::mouseMoveEvent(QMouseEvent* event)
{
    if (isMaximized() || !windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint pointer = event->globalPosition().toPoint();
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        updatePos(pointer);
    } else if (m_pos != None) {
        setRuleGeometry(dragRect(globalFrame(), m_pos, pointer, minimumSize(), maximumSize()), m_pos);
    }
    QDialog::mouseMoveEvent(event);
}
