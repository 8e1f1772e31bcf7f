#pragma once

#include "SnipUtil.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <memory>

class QScreen;

// What the region screenshot needs of the display server: the windows a click can pick and a
// frozen picture of one screen. X11 through the platform layer; elsewhere Qt's own grab and no
// window highlight (a Wayland session gives no window list).
namespace SnipScreen {

// Normal and dialog windows on the current desktop, front-most first, in window-list coordinates
// (Qt's desktop coordinates). Docks, desktops and this process's own windows are left out.
QList<SnipUtil::WindowInfo> windowList();

// The screen's picture at its device pixel ratio; null when it cannot be read.
QImage grab(QScreen* screen);

// Tells when the user switches to another desktop (_NET_CURRENT_DESKTOP changes), through a
// connection of its own. Quiet where there is no X server.
class DesktopWatch : public QObject {
    Q_OBJECT
public:
    explicit DesktopWatch(QObject* parent = nullptr);
    ~DesktopWatch() override;

signals:
    void desktopChanged();

private:
    void drain();
    struct X;
    std::unique_ptr<X> m_x;
};

}  // namespace SnipScreen
