/*
 * Claims the first lock file it can get and turns its number into a diagonal offset from the
 * centre.
 */
#include "WindowPlace.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

WindowPlace::WindowPlace(const QString& folder, const QString& display)
{
    QString tag = display;
    // Keeps the display usable in a file name: ":0" becomes "_0".
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]")), QStringLiteral("_"));
    for (int i = 0; i < kPlaces; ++i) {
        auto lock = std::make_unique<QLockFile>(
            QDir(folder).filePath(QStringLiteral("zuvmeeting-place-%1-%2.lock").arg(tag).arg(i)));
        lock->setStaleLockTime(0);  // stale only when its process is gone
        if (lock->tryLock(0)) {
            // Kept as a member because QLockFile unlocks when destroyed.
            m_lock = std::move(lock);
            m_index = i;
            return;
        }
    }
}

QPoint WindowPlace::topLeft(const QRect& area, const QSize& window) const
{
    QPoint p(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
    p += QPoint(m_index, m_index) * kStep;
    // right() is the last column inside, hence the + 1. Width 1000, window 800, place 7: 100 + 280
    // = 380, limited to 200.
    p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - window.width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - window.height())));
    return p;
}

const WindowPlace& WindowPlace::own()
{
    static const WindowPlace place(QDir::tempPath(), qEnvironmentVariable("DISPLAY"));
    return place;
}
