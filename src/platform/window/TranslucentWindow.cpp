#include "TranslucentWindow.h"

#include "CompositorWatch.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace zuv::platform {
namespace {

const char kLookName[] = "zuvTranslucentLook";

// A window is made with an alpha channel whatever runs now: a compositor may start later. A child
// is painted over its parent without one; given one, it would show neither its painting nor the
// parent's once a neighbour asking for its window id makes it a native window of the X server.
void keepAlphaForWindows(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TranslucentBackground, widget->isWindow());
}

// Lives as a child of its window: paints the opaque background and keeps the mask as the
// compositor comes and goes and the window changes size.
class TranslucentLook : public QObject {
    Q_OBJECT
public:
    TranslucentLook(QWidget* window, int radius, std::function<QRegion()> outline, const QColor& background)
        : QObject(window), m_window(window), m_radius(radius), m_outline(std::move(outline)), m_background(background)
    {
        setObjectName(QLatin1String(kLookName));
        m_window->installEventFilter(this);
        CompositorWatch* watch = CompositorWatch::instance();
        connect(watch, &CompositorWatch::changed, this, [this](bool) { apply(); });
        apply();
    }

    bool opaque() const { return m_window->isWindow() && !CompositorWatch::instance()->isRunning(); }
    void set(int radius, std::function<QRegion()> outline, const QColor& background)
    {
        m_radius = radius;
        m_outline = std::move(outline);
        m_background = background;
        apply();
    }

    // Leaves the window as it was before: no filter, no shape of the look's.
    void release()
    {
        m_window->removeEventFilter(this);
        if (m_masked) m_window->clearMask();
        m_masked = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window) return false;
        if (event->type() == QEvent::ParentChange) {
            keepAlphaForWindows(m_window);
            updateMask();
        } else if (event->type() == QEvent::Resize) {
            updateMask();
            // Once more when the resize is through: a window sized as it is shown, shaped within
            // the resize, could keep black in the part of its new size.
            QTimer::singleShot(0, this, [this] { updateMask(); });
        } else if (event->type() == QEvent::Paint && opaque()) {
            // Under the window's own painting, which follows this filter; only where the window is.
            QPainter painter(m_window);
            if (!m_window->mask().isEmpty()) painter.setClipRegion(m_window->mask());
            painter.fillRect(m_window->rect(), colour());
        }
        return false;
    }

private:
    QColor colour() const
    {
        QColor c = m_background.isValid() ? m_background : m_window->palette().color(QPalette::Window);
        c.setAlpha(255);
        return c;
    }

    void apply()
    {
        updateMask();
        m_window->update();
    }

    void updateMask()
    {
        // A window put into another as its child (a tool bar into its panel) drops the shape it had.
        if (!m_window->isWindow() || (!m_outline && (m_radius <= 0 || !opaque()))) {
            // With a compositor the window's own antialiased corners show; a mask would cut them hard.
            if (m_masked) m_window->clearMask();
            m_masked = false;
            return;
        }
        m_masked = true;
        if (m_outline) {
            m_window->setMask(m_outline());
            m_window->update();
            return;
        }
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(m_window->rect()), m_radius, m_radius);
        m_window->setMask(shapeOf(rounded, m_window->size()));
        // What the new shape lets show is painted again: a window resized while it is shown
        // would keep the black of its new part.
        m_window->update();
    }

    QWidget* m_window;
    int m_radius;
    std::function<QRegion()> m_outline;
    QColor m_background;
    bool m_masked = false;
};

}  // namespace

namespace {

void lookAfter(QWidget* window, int cornerRadius, std::function<QRegion()> outline, const QColor& background)
{
    if (!window) return;
    keepAlphaForWindows(window);
    if (auto* look = window->findChild<TranslucentLook*>(QLatin1String(kLookName), Qt::FindDirectChildrenOnly)) {
        look->set(cornerRadius, std::move(outline), background);
        return;
    }
    new TranslucentLook(window, cornerRadius, std::move(outline), background);
}

}  // namespace

QRegion shapeOf(const QPainterPath& outline, const QSize& size)
{
    QBitmap shape(size);
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawPath(outline);
    painter.end();
    return QRegion(shape);
}

void makeTranslucentWindow(QWidget* window, int cornerRadius, const QColor& background)
{
    lookAfter(window, cornerRadius, nullptr, background);
}

void makeTranslucentWindow(QWidget* window, std::function<QRegion()> outline, const QColor& background)
{
    lookAfter(window, 0, std::move(outline), background);
}

void makeOpaqueWindow(QWidget* window)
{
    if (!window) return;
    if (auto* look = window->findChild<TranslucentLook*>(QLatin1String(kLookName), Qt::FindDirectChildrenOnly)) {
        look->release();
        delete look;
    }
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    // Turning translucency on also turned the system background off, and turning it off leaves that
    // so: the window would paint no background, and a native window already made with an alpha
    // channel would show through wherever no child paints.
    window->setAttribute(Qt::WA_NoSystemBackground, false);
    window->update();
}

bool paintsOpaqueBackground(const QWidget* window)
{
    auto* look =
        window ? window->findChild<TranslucentLook*>(QLatin1String(kLookName), Qt::FindDirectChildrenOnly) : nullptr;
    return look && look->opaque();
}

}  // namespace zuv::platform

#include "TranslucentWindow.moc"
