/*
 * Lays an empty content layout over the meeting's background and places the window on a screen
 * other than the meeting window's. The target screen is worked out anew at each showing:
 * setVisible assigns it while the window is still hidden, then showEvent works it out again and
 * centres the window there. With no screen to choose, the window stays where it is.
 */
#include "SecondMainWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "AppData.h"
#include "ConferenceManager.h"
#include "labels/ZUVBackgroundWidget.h"
#include "util/Singleton.h"

SecondMainWindow::SecondMainWindow(QWidget* parent) : ZUVMainWidget(parent)
{
    setObjectName("SecondMainWindow");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The views sit on the meeting's background, as in the meeting window.
    auto* background = new ZUVBackgroundWidget(this);
    outer->addWidget(background);
    contentLayout = new QVBoxLayout(background);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    resize(1280, 720);
}

QScreen* SecondMainWindow::screenBeside(QScreen* meetingScreen)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != meetingScreen) return screen;
    return meetingScreen ? meetingScreen : QGuiApplication::primaryScreen();
}

namespace {

QScreen* targetScreen()
{
    QWidget* meeting = Singleton<AppData>::instance()->mainWindow();
    QScreen* meetingScreen = meeting && meeting->windowHandle() ? meeting->windowHandle()->screen() : nullptr;
    return SecondMainWindow::screenBeside(meetingScreen);
}

}  // namespace

void SecondMainWindow::setVisible(bool visible)
{
    if (visible && !isVisible())
        if (QScreen* target = targetScreen(); target && screen() != target) setScreen(target);
    ZUVMainWidget::setVisible(visible);
}

void SecondMainWindow::showEvent(QShowEvent* event)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]").arg(QStringLiteral("showEvent")));
    ZUVMainWidget::showEvent(event);
    QScreen* target = targetScreen();
    if (!target) return;
    const QRect g = target->geometry();
    // QRect::right() is left plus width minus 1, so the same 1 comes off the window's size: on a
    // 1920 by 1080 screen at the origin, a 1280 by 720 window lands at 959 - 639 = 320 and 539 -
    // 359 = 180.
    move((g.left() + g.right()) / 2 - (width() - 1) / 2, (g.top() + g.bottom()) / 2 - (height() - 1) / 2);
}

void SecondMainWindow::hideEvent(QHideEvent* event)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]").arg(QStringLiteral("hideEvent")));
    ZUVMainWidget::hideEvent(event);
}
