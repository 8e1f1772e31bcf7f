#pragma once

// Where the home window opens: every running client on the display holds one of a few places
// (a lock file in the temporary folder, freed when the process ends), and each place lies a step
// right of and below the one before, so that a second client does not open exactly on top of
// the first.

#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class WindowPlace {
public:
    static constexpr int kPlaces = 8;
    static constexpr int kStep = 40;

    // Claims the first free place of `folder` for `display`; place 0 when every one is taken.
    WindowPlace(const QString& folder, const QString& display);
    int index() const { return m_index; }
    // The window's top left corner: centred in `area`, moved by the place's steps and kept inside.
    QPoint topLeft(const QRect& area, const QSize& window) const;

    // The process's own place, claimed on first use.
    static const WindowPlace& own();

private:
    std::unique_ptr<QLockFile> m_lock;
    int m_index = 0;
};
