#include "MeetingShareManagerMac.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <mutex>

#include "ConferenceManager.h"
#include "native/DesktopAudio.h"
#include "native/MacWindowPicker.h"
#include "native/ShareToolbarVC.h"

namespace {
bool g_pausedByUser = false;
}

MacShareManager* MacShareManager::shareInstance()
{
    static MacShareManager* instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { instance = new MacShareManager(); });
    return instance;
}

ShareToolbarVC* MacShareManager::shareToolbarVC()
{
    if (!m_toolbar) m_toolbar = new ShareToolbarVC;
    return m_toolbar;
}

void MacShareManager::initWindows(int screenIndex)
{
    const auto screens = QGuiApplication::screens();
    if (screenIndex < 0 || screenIndex >= screens.size()) {
        if (m_window) m_window->hide();
        return;
    }
    ShareToolbarVC* toolbar = shareToolbarVC();
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus);
        m_window->setObjectName("ShareToolbarPanel");
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        toolbar->setParent(m_window);
        layout->addWidget(toolbar);
    }
    m_window->setScreen(screens[screenIndex]);
    const QRect area = screens[screenIndex]->geometry();
    m_window->adjustSize();
    m_window->move(area.left() + (area.width() - m_window->width()) / 2, area.top());
}

void MacShareManager::showShareToolbar()
{
    if (m_window) m_window->show();
}

void MeetingShareManagerMac::setShareScreenIndex(int screenIndex)
{
    MacShareManager::shareInstance()->initWindows(screenIndex);
}

void MeetingShareManagerMac::setAppShareIndex(unsigned)
{
    MacShareManager::shareInstance()->initWindows(0);
}

void MeetingShareManagerMac::showShareToolbarWindow()
{
    MacShareManager::shareInstance()->showShareToolbar();
}

void MeetingShareManagerMac::hideShareToolbarWindow()
{
    MacShareManager* manager = MacShareManager::shareInstance();
    if (manager->window()) manager->window()->hide();
    manager->shareToolbarVC()->endDesktopAudio();
    DesktopAudio::endCheckDefaultPlayout();
}

void MeetingShareManagerMac::pauseShare(bool byUser)
{
    g_pausedByUser = byUser;
    ConferenceManager::getInstance()->pauseShare();
}

void MeetingShareManagerMac::resumeShare(bool byUser)
{
    if (!byUser && g_pausedByUser) return;
    ConferenceManager::getInstance()->resumeShare();
    ShareToolbarVC* toolbar = MacShareManager::shareInstance()->shareToolbarVC();
    if (toolbar->shouldStartDesktopAudioWhileResumeShare) toolbar->startDesktopAudio();
}

void MeetingShareManagerMac::updateDesktopAudioState(bool on)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updateDesktopAudioState(on);
}

void MeetingShareManagerMac::updatePCAudioConnected(bool connected)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updatePCAudioConnected(connected);
}

void MeetingShareManagerMac::startDesktopAudio()
{
    MacShareManager::shareInstance()->shareToolbarVC()->desktopAudioClicked(nullptr);
}

bool MeetingShareManagerMac::pausedByUser()
{
    return g_pausedByUser;
}

void MacWindowPicker::setShareWid(std::uint32_t windowId)
{
    MacShareManager::shareInstance()->setShareWid(windowId);
}
