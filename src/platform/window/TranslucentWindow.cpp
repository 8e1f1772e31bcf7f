#include "TranslucentWindow.h"

#include "CompositorWatch.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace zuv::platform {
namespace {

const char kLookName[] = "zuvTranslucentLook";

// Lives as a child of its window: paints the opaque background and keeps the mask as the
// compositor comes and goes and the window changes size.
class TranslucentLook : public QObject {
    Q_OBJECT
public:
    TranslucentLook(QWidget* window, int radius, const QColor& background)
        : QObject(window), m_window(window), m_radius(radius), m_background(background)
    {
        setObjectName(QLatin1String(kLookName));
        m_window->installEventFilter(this);
        CompositorWatch* watch = CompositorWatch::instance();
        connect(watch, &CompositorWatch::changed, this, [this](bool) { apply(); });
        apply();
    }

    bool opaque() const { return !CompositorWatch::instance()->isRunning(); }
    void set(int radius, const QColor& background)
    {
        m_radius = radius;
        m_background = background;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window) return false;
        if (event->type() == QEvent::Resize && opaque()) {
            updateMask();
        } else if (event->type() == QEvent::Paint && opaque()) {
            // Under the window's own painting, which follows this filter.
            QPainter painter(m_window);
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
        if (opaque()) {
            updateMask();
        } else {
            m_window->clearMask();
        }
        m_window->update();
    }

    void updateMask()
    {
        if (m_radius <= 0) {
            m_window->clearMask();
            return;
        }
        QBitmap shape(m_window->size());
        shape.fill(Qt::color0);
        QPainter painter(&shape);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(m_window->rect(), m_radius, m_radius);
        painter.end();
        m_window->setMask(shape);
    }

    QWidget* m_window;
    int m_radius;
    QColor m_background;
};

}  // namespace

void makeTranslucentWindow(QWidget* window, int cornerRadius, const QColor& background)
{
    if (!window) return;
    // The window is made with an alpha channel whatever runs now: a compositor may start later.
    window->setAttribute(Qt::WA_TranslucentBackground);
    if (auto* look = window->findChild<TranslucentLook*>(QLatin1String(kLookName), Qt::FindDirectChildrenOnly)) {
        look->set(cornerRadius, background);
        return;
    }
    new TranslucentLook(window, cornerRadius, background);
}

bool paintsOpaqueBackground(const QWidget* window)
{
    auto* look =
        window ? window->findChild<TranslucentLook*>(QLatin1String(kLookName), Qt::FindDirectChildrenOnly) : nullptr;
    return look && look->opaque();
}

}  // namespace zuv::platform

#include "TranslucentWindow.moc"
