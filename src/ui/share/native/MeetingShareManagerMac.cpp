/*
 * Carries calls from the widget side to the native share toolbar and places the panel that holds
 * it. The static methods pass nearly everything to a single manager object, which keeps the panel
 * and makes the toolbar on first use. For a share, initWindows must run before showShareToolbar,
 * which otherwise returns without showing anything. The recording and live flags are kept in the
 * manager and put on the toolbar again at each showing, and one file-wide flag remembers whether
 * the last pause came from the user.
 */
#include "MeetingShareManagerMac.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

#include "ConferenceManager.h"
#include "hubs/ToastManager.h"
#include "native/DesktopAudio.h"
#include "native/MacWindowPicker.h"
#include "native/ShareToolbarVC.h"
#include "window/MappedPlace.h"
#include "window/OwnedWindows.h"
#include "window/TranslucentWindow.h"

namespace {
bool g_pausedByUser = false;
}

MacShareManager* MacShareManager::shareInstance()
{
    // Created once, even with several threads asking, and not deleted, so it outlives the static
    // objects torn down at exit.
    static MacShareManager* instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { instance = new MacShareManager(); });
    return instance;
}

ShareToolbarVC* MacShareManager::shareToolbarVC()
{
    if (!m_toolbar) {
        m_toolbar = new ShareToolbarVC;
        // A display change puts the expanded toolbar back at its place a second later.
        QPointer<ShareToolbarVC> toolbar = m_toolbar;
        auto later = [toolbar] {
            QTimer::singleShot(1000, toolbar, [toolbar] { MacShareManager::displayFollowUp(toolbar); });
        };
        // The toolbar is the receiver of these connections, so Qt drops them when it is deleted.
        // Screens present now are watched in the loop below, later ones when screenAdded reports
        // them.
        auto watch = [toolbar, later](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, toolbar, later);
            QObject::connect(screen, &QScreen::availableGeometryChanged, toolbar, later);
        };
        for (QScreen* screen : QGuiApplication::screens()) watch(screen);
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        QObject::connect(app, &QGuiApplication::screenAdded, toolbar, [watch, later](QScreen* screen) {
            watch(screen);
            later();
        });
        QObject::connect(app, &QGuiApplication::screenRemoved, toolbar, later);
    }
    return m_toolbar;
}

void MacShareManager::displayFollowUp(ShareToolbarVC* toolbar)
{
    qInfo("share toolbar: display changed");
    if (toolbar && !toolbar->isHidden()) toolbar->updateCollapseState();
}

// The panel is built on the first valid index and kept for later shares. With two screens, index 1
// passes, while index 2 hides the panel and clears m_hasScreen, which keeps showShareToolbar from
// showing it.
void MacShareManager::initWindows(int screenIndex)
{
    const auto screens = QGuiApplication::screens();
    if (screenIndex < 0 || screenIndex >= screens.size()) {
        if (m_window) m_window->hide();
        m_hasScreen = false;
        return;
    }
    ShareToolbarVC* toolbar = shareToolbarVC();
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus);
        m_window->setObjectName("ShareToolbarPanel");
        m_window->setWindowTitle(QCoreApplication::translate("ShareToolbarWidget", "Meeting Share Controls"));
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        zuv::platform::makeTranslucentWindow(m_window, 8);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Setting a parent this way resets the window flags, so the toolbar stops being a tool
        // window of its own and becomes a child that the layout can hold.
        toolbar->setParent(m_window);
        layout->addWidget(toolbar);
        m_window->setFixedSize(ShareToolbarVC::kWidth, ShareToolbarVC::kHeight);
        // The share goes on whichever desktop the sharer turns to: its controls go along.
        zuv::platform::keepOnEveryDesktop(m_window);
    }
    // Always the first screen: the index only says whether there is one.
    m_window->setScreen(screens.first());
    m_hasScreen = true;
}

void MacShareManager::showShareToolbar()
{
    if (!m_window || !m_hasScreen || !m_window->screen()) return;
    ShareToolbarVC* toolbar = shareToolbarVC();
    const QRect free = m_window->screen()->availableGeometry();
    const QRect whole = m_window->screen()->geometry();
    // QRect's bottom is the last row inside, hence the + 1: a free area of rows 0 to 1039 puts the
    // panel's top at 1040 - kHeight and its last row at 1039. The place is also kept in the
    // toolbar, which returns to it when it expands.
    toolbar->windowPosition = QRect(whole.left() + (whole.width() - ShareToolbarVC::kWidth) / 2,
                                    free.bottom() + 1 - ShareToolbarVC::kHeight, ShareToolbarVC::kWidth,
                                    ShareToolbarVC::kHeight);
    m_window->setGeometry(toolbar->windowPosition);
    m_window->show();
    // Its drags, its menus and the return from collapsing start from where Qt thinks it stands.
    zuv::platform::holdPlaceUntilExposed(m_window);
    // updateInfo sets the toolbar back to an expanded, running share and ends computer sound; the
    // recording and live marks come from the flags kept here, which may have changed while the
    // panel was down.
    toolbar->updateInfo();
    toolbar->updateRecordingState(recordingState);
    toolbar->updateLivingState(liveState);
}

void MacShareManager::hideShareToolbar()
{
    if (m_window) m_window->hide();
    ShareToolbarVC* toolbar = shareToolbarVC();
    if (toolbar->isDesktopAudioOn) toolbar->endDesktopAudio();
    toolbar->shareEnded();
}

// Shows a toast only while the panel is visible, for a participant who is still known, and when
// the local user is the host.
void MacShareManager::onUserHandStatusChanged(const QString& userId, bool lowered)
{
    if (!m_window || !m_window->isVisible()) return;
    ConferenceManager* cm = ConferenceManager::getInstance();
    if (!cm->getParticipantById(userId.toStdWString())) return;
    if (!cm->isMeHost()) return;
    ToastManager* toasts = ToastManager::getInstance();
    if (!toasts) return;
    if (lowered) {
        toasts->showToast(2, userId, QPoint(-4000, -2500), Qt::AlignBottom);
        return;
    }
    shareToolbarVC()->uncollapse();
    const QRect panel = m_window->geometry();
    toasts->showToast(1, userId, QPoint(int(panel.width() * 0.7 + panel.x()), int(panel.height() - 10)),
                      Qt::AlignBottom);
}

// A pause that finds computer sound on ends it and marks it for resumption. With the sound already
// off the mark is left alone, so one set by the pause button survives a later notice.
void MacShareManager::updatePauseStatus(bool paused)
{
    ShareToolbarVC* toolbar = shareToolbarVC();
    toolbar->updatePauseStatus(paused);
    if (paused && toolbar->isDesktopAudioOn) {
        toolbar->endDesktopAudio();
        // After the stop, which clears it.
        toolbar->shouldStartDesktopAudioWhileResumeShare = true;
    }
}

void MacShareManager::setShareWid(std::uint32_t windowId)
{
    shareToolbarVC()->shareWid = windowId;
}

void MeetingShareManagerMac::setShareScreenIndex(int screenIndex)
{
    MacShareManager::shareInstance()->initWindows(screenIndex);
}

// The window id is not used: for a window share the panel is prepared as for screen 0.
void MeetingShareManagerMac::setAppShareIndex(unsigned)
{
    MacShareManager::shareInstance()->initWindows(0);
}

void MeetingShareManagerMac::showShareToolbarWindow()
{
    MacShareManager::shareInstance()->showShareToolbar();
}

// Unlike MacShareManager::hideShareToolbar, it ends computer sound whether or not the toolbar has
// it marked as on.
void MeetingShareManagerMac::hideShareToolbarWindow()
{
    MacShareManager* manager = MacShareManager::shareInstance();
    if (manager->window()) manager->window()->hide();
    manager->shareToolbarVC()->endDesktopAudio();
    manager->shareToolbarVC()->shareEnded();
    DesktopAudio::endCheckDefaultPlayout();
}

// The file-wide flag decides later whether an automatic resume may go through; stopBecauseInvalid
// decides which hint the paused strip shows.
void MeetingShareManagerMac::pauseShare(bool byUser)
{
    g_pausedByUser = byUser;
    ConferenceManager::getInstance()->pauseShare();
    MacShareManager::shareInstance()->shareToolbarVC()->stopBecauseInvalid = !byUser;
}

void MeetingShareManagerMac::updateSelfAudioState(bool muted)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updateAudioState(muted);
}

void MeetingShareManagerMac::updateSelfAudioVolumn(int level)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updateAudioVolumn(level);
}

void MeetingShareManagerMac::updateSelfVideoState(bool cameraMuted)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updateVideoState(cameraMuted);
}

void MeetingShareManagerMac::showUserHandStatusChanged(const QString& userId, bool lowered)
{
    MacShareManager::shareInstance()->onUserHandStatusChanged(userId, lowered);
}

void MeetingShareManagerMac::updateSharePauseStatus(bool paused)
{
    MacShareManager::shareInstance()->updatePauseStatus(paused);
}

void MeetingShareManagerMac::updateRecordingState(bool recording)
{
    MacShareManager* manager = MacShareManager::shareInstance();
    manager->recordingState = recording;
    manager->shareToolbarVC()->updateRecordingState(recording);
}

void MeetingShareManagerMac::updateMemberCount()
{
    MacShareManager::shareInstance()->shareToolbarVC()->updateMemberCount();
}

void MeetingShareManagerMac::updateLivingState(bool living)
{
    MacShareManager* manager = MacShareManager::shareInstance();
    manager->liveState = living;
    manager->shareToolbarVC()->updateLivingState(living);
}

// After pauseShare(true) a resumeShare(false) returns at once; after pauseShare(false) it goes
// through. Computer sound that was on at the pause is started again without the checks and
// questions of a click.
void MeetingShareManagerMac::resumeShare(bool byUser)
{
    if (!byUser && g_pausedByUser) return;
    ConferenceManager::getInstance()->resumeShare();
    ShareToolbarVC* toolbar = MacShareManager::shareInstance()->shareToolbarVC();
    if (toolbar->shouldStartDesktopAudioWhileResumeShare) toolbar->startDesktopAudio();
}

void MeetingShareManagerMac::updateReconnecting(bool reconnecting)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updateReconnecting(reconnecting);
}

void MeetingShareManagerMac::updateDesktopAudioState(bool on)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updateDesktopAudioState(on);
}

void MeetingShareManagerMac::updatePCAudioConnected(bool connected)
{
    MacShareManager::shareInstance()->shareToolbarVC()->updatePCAudioConnected(connected);
}

// Takes the path of a click on the button, with its checks and questions; like a click, it ends
// the sound when it is already on.
void MeetingShareManagerMac::startDesktopAudio()
{
    MacShareManager::shareInstance()->shareToolbarVC()->desktopAudioClicked(nullptr);
}

bool MeetingShareManagerMac::desktopAudioOn()
{
    return MacShareManager::shareInstance()->shareToolbarVC()->isDesktopAudioOn;
}

bool MeetingShareManagerMac::pausedByUser()
{
    return g_pausedByUser;
}

void MacWindowPicker::setShareWid(std::uint32_t windowId)
{
    MacShareManager::shareInstance()->setShareWid(windowId);
}
