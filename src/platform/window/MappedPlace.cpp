#include "window/MappedPlace.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace zuv::platform {
namespace {

constexpr char kHolderName[] = "zuvPlaceHolder";

// Lives as the window's child until its first exposure, so a window shown again before it came
// replaces it and a destroyed window takes it along.
class PlaceHolder final : public QObject {
public:
    PlaceHolder(QWidget* window, const QPoint& place) : QObject(window), m_window(window), m_place(place)
    {
        setObjectName(QLatin1String(kHolderName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The program's own moves (not the window system's reports) give the place to hold.
        if (watched == m_window && event->type() == QEvent::Move && !event->spontaneous()) {
            m_place = m_window->pos();
            return false;
        }
        QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
        if (event->type() == QEvent::Expose && watched == handle && handle->isExposed()) {
            handle->removeEventFilter(this);
            m_window->removeEventFilter(this);
            if (m_window->pos() != m_place) m_window->move(m_place);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_place;
};

}  // namespace

void holdPlaceUntilExposed(QWidget* window)
{
    if (!window || !window->isWindow() || !window->isVisible()) return;
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed()) return;
    delete window->findChild<PlaceHolder*>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly);
    handle->installEventFilter(new PlaceHolder(window, window->pos()));
}

QRect frameOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry(), inside = window->geometry();
    return frame.contains(inside) ? frame : inside;
}

}  // namespace zuv::platform
