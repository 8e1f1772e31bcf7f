/*
 * Runs the local user's share from picking a source to the end of the share. The picker writes its
 * choice to the shared AppData::shareSource and onSelfShareStarted starts the capture through the
 * road; the status changes that follow show, pause or hide the toolbar and frame. m_running keeps
 * the source that is really being shared, apart from the latest pick, so a refused pick can be
 * undone. The windows sit in LeftPanelViewPrivate and are driven by slot name, so init has to run
 * before the picker is asked for.
 */
#include "MeetingShareManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "AppData.h"
#include "ConferenceManager.h"
#include "hubs/QUIService.h"
#include "hubs/ToastManager.h"
#include "native/MacWindowPicker.h"
#include "native/MeetingShareManagerMac.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

// A function-local static is built on first use, so makers can be registered during static
// initialisation whatever the order of the source files.
ShareWidgetMakers& makers()
{
    static ShareWidgetMakers value;
    return value;
}

// Keeps no state of its own and looks the singletons up at each call; passing another road to the
// constructor replaces all of these calls at once.
class ConferenceShareRoad : public ShareRoad {
public:
    ConferenceManager* cm() { return ConferenceManager::getInstance(); }
    bool hasPermission() override { return MacWindowPicker::hasPermission(); }
    bool canStartShare() override { return cm()->canStartShare(); }
    bool isSelfSharing() override { return cm()->isSelfSharing(); }
    bool isShowGreenBorderWhenShare() override { return cm()->isShowGreenBorderWhenShare(); }
    void startMonitorShare(int index, const QString& name) override { cm()->startMonitorShare(index, name.toStdWString()); }
    // The window id only travels as a pointer-sized value; nothing here dereferences it.
    void startAppShare(quint64 window) override { cm()->startAppShare(reinterpret_cast<void*>(static_cast<quintptr>(window))); }
    void stopShare() override { cm()->stopShare(); }
    void blockWindowFromScreenShare(QWidget* widget) override
    {
        // winId() creates a native window if the widget has none yet, so this call can change the
        // widget as well as read from it.
        cm()->blockWindowFromScreenShare(true, reinterpret_cast<void*>(widget->winId()), true);
    }
    void leaveFullScreen() override
    {
        if (QWidget* main = Singleton<AppData>::instance()->mainWindow())
            QMetaObject::invokeMethod(main, "onFullScreenBtnClicked", Q_ARG(bool, false), Q_ARG(bool, true));
    }
    QRect primaryAvailableGeometry() override
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }
    void log(int level, const QString& text) override { cm()->outputLog(level, text); }
};

// Calling by name keeps the concrete widget types out of this file. The price is that a misspelt
// or missing slot shows up as a Qt warning at run time, not as a compile error. A null widget is
// skipped.
void call(QWidget* widget, const char* slot)
{
    if (widget) QMetaObject::invokeMethod(widget, slot);
}

void call(QWidget* widget, const char* slot, bool value)
{
    if (widget) QMetaObject::invokeMethod(widget, slot, Q_ARG(bool, value));
}

}  // namespace

std::shared_ptr<ShareRoad> makeDefaultShareRoad()
{
    return std::make_shared<ConferenceShareRoad>();
}

// Call this before init, which reads the toolbar and frame makers; the dialog maker is looked up
// each time the picker is requested.
void setShareWidgetMakers(ShareWidgetMakers value)
{
    makers() = std::move(value);
}

MeetingShareManager::MeetingShareManager(std::shared_ptr<ShareRoad> road)
    : m_road(road ? std::move(road) : makeDefaultShareRoad())
{
}

MeetingShareManager::~MeetingShareManager()
{
    m_annotation.clear();
    // The toolbar and the frame are windows of their own, made for this meeting: they go with it
    // (later, as one of them may be handling the click that ends the meeting).
    for (QPointer<QWidget>* made : {&m_madeToolbar, &m_madeFrame}) {
        // Null if the window has already been deleted elsewhere. A toolbar or frame that init
        // found in the window set is not in these two pointers and is left alone.
        if (QWidget* w = made->data()) {
            w->hide();
            w->deleteLater();
        }
    }
}

void MeetingShareManager::init(QWidget*, LeftPanelViewPrivate* d)
{
    m_d = d;
    if (!m_d) return;
    if (makers().toolbar && !m_d->m_pShareToolbar) {
        // The second assignment marks the toolbar as made here, which is what lets the destructor
        // delete it. An occupied slot in the window set is kept as it is.
        m_d->m_pShareToolbar = m_madeToolbar = makers().toolbar();
        if (QWidget* t = toolbar()) {
            t->hide();
            t->move(0, 0);
        }
    }
    if (makers().frame && !m_d->m_pShareFrame) {
        m_d->m_pShareFrame = m_madeFrame = makers().frame();
        if (QWidget* f = frame()) f->hide();
    }
    QWidget* t = toolbar();
    QWidget* f = frame();
    // The makers may return any QWidget, so both signatures are looked up first; a string-based
    // connect to a missing one would fail with a warning.
    if (t && f && t->metaObject()->indexOfSignal("sigPauseSharing(bool)") >= 0 &&
        f->metaObject()->indexOfSlot("onManualPauseSharing(bool)") >= 0)
        connect(t, SIGNAL(sigPauseSharing(bool)), f, SLOT(onManualPauseSharing(bool)));
    if (QUIService* ui = QUIService::getInstance()) {
        // With `this` as context the connection ends with the manager, so the lambda can't run on
        // a destroyed object.
        connect(ui, &QUIService::SgnAeroStatusChanged, this, [this] {
            if (!m_road->isSelfSharing()) return;
            for (QWidget* w : {toolbar(), frame()}) {
                if (!w) continue;
                w->show();
                w->activateWindow();
            }
        });
        connect(ui, &QUIService::SgnUpdateShareInfo, this, [this] {
            // Another window taken for the running share elsewhere: a later refused pick goes back to it.
            if (m_running.type != -1) m_running = Singleton<AppData>::instance()->shareSource;
            call(frame(), "setShareInfo");
        });
    }
}

void MeetingShareManager::showShareSelectUI()
{
    m_road->log(3, QStringLiteral("[%1],in").arg(QStringLiteral("showShareSelectUI")));
    if (!m_road->hasPermission()) {
        m_road->log(3, QStringLiteral("[%1],no record permission").arg(QStringLiteral("showShareSelectUI")));
        return;
    }
    if (!m_road->canStartShare() || !m_d) return;
    if (!makers().selectDialog) {
        // No source picker here: the first screen is what there is to share.
        ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
        source.type = 2;
        source.id = 0;
        QScreen* screen = QGuiApplication::primaryScreen();
        source.systemName = screen ? screen->name() : QString();
        source.rect = screen ? screen->geometry() : QRect();
        // Takes the place of the dialog's sgnShareBegined, so the pick passes the same checks:
        // while a share is running this screen is refused and the record restored.
        onSelfShareStarted();
        return;
    }
    // Built on the first request and reused afterwards, since closing merely hides it; if it was
    // deleted meanwhile, a new one is made.
    if (!dialog()) {
        m_d->m_pShareSelectDialog = makers().selectDialog(Singleton<AppData>::instance()->contentWidget);
        if (QWidget* dlg = dialog()) {
            dlg->hide();
            if (dlg->metaObject()->indexOfSignal("sgnShareBegined()") >= 0)
                connect(dlg, SIGNAL(sgnShareBegined()), this, SLOT(onSelfShareStarted()));
        }
    }
    QWidget* dlg = dialog();
    // A picker already on screen is left as it is, so a second request neither refreshes its list
    // nor moves it.
    if (!dlg || dlg->isVisible()) return;
    call(dlg, "updateItemList");
    dlg->show();
    setDialogCenter(dlg, Singleton<AppData>::instance()->mainWindow());
}

// Type 1 is a window and type 2 a screen. With no share running, either one starts. While sharing,
// a pick of type 2 is refused; from window 7 to window 9 the capture moves in place and the method
// returns early; from a screen to a window it falls through to the normal start below.
void MeetingShareManager::onSelfShareStarted()
{
    ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    if (m_running.type != -1 && m_road->isSelfSharing()) {
        if (source.type != 1) {
            // A running share is never replaced by a screen (nor by anything but a window): the pick is
            // undone, so the record keeps naming what is shared, and the user learns why.
            m_road->log(3, QStringLiteral("[%1],refused type %2 while sharing")
                               .arg(QStringLiteral("onSelfShareStarted"))
                               .arg(source.type));
            // `source` is a reference, so this writes the running share back into the shared
            // AppData record.
            source = m_running;
            if (ToastManager* toasts = ToastManager::getInstance())
                toasts->showToast(6,
                                  QCoreApplication::translate("ShareSelectDialog",
                                                              "While sharing, you can switch only to another window. "
                                                              "Stop the current share first."),
                                  QPoint(0, 0), Qt::AlignBottom);
            return;
        }
        if (m_running.type == 1) {
            // The captured window changes in place and no share status comes: the frame, its watch, the
            // panel and the toolbar are moved to the new window here. The panel built for the share stays.
            m_road->leaveFullScreen();
            m_road->startAppShare(source.id);
            m_running = source;
            showShareFrameWindow();
            // Shown again, the frame and the panel start out running; the share itself stays paused.
            if (m_paused) changePauseStatus(true);
            if (source.shareComputerSound && !MeetingShareManagerMac::desktopAudioOn()) startComputerSound();
            return;
        }
        // From a screen the share stops and starts again on the window: the statuses show it.
    }
    // m_running is not set on this path. It takes the source when status 2 arrives, so a start
    // that doesn't get that far isn't recorded as a running share.
    if (source.type == 2) {
        MeetingShareManagerMac::setShareScreenIndex(static_cast<int>(source.id));
        m_road->startMonitorShare(static_cast<int>(source.id), source.systemName);
    } else if (source.type == 1) {
        m_road->leaveFullScreen();
        MeetingShareManagerMac::setAppShareIndex(static_cast<unsigned>(source.id));
        m_road->startAppShare(source.id);
    }
}

void MeetingShareManager::closeShareSelectUI()
{
    m_road->log(3, QStringLiteral("[%1],in").arg(QStringLiteral("closeShareSelectUI")));
    if (QWidget* dlg = dialog()) {
        m_road->log(3, QStringLiteral("[%1],hide share select dlg called").arg(QStringLiteral("closeShareSelectUI")));
        dlg->hide();
    }
}

// A screen capture would take in the toolbar and frame lying on that screen, so they are excluded
// from it. The type is read from shareSource, which must already name the new source.
void MeetingShareManager::blockWindowFromScreenShare()
{
    if (Singleton<AppData>::instance()->shareSource.type != 2) return;
    for (QWidget* w : {frame(), toolbar()})
        if (w) m_road->blockWindowFromScreenShare(w);
}

// Used both for status 2 and for a switch between windows. Blocking comes before the frame is
// shown, as a screen capture could otherwise pick it up for a moment, and the frame gets its share
// info before it appears.
void MeetingShareManager::showShareFrameWindow()
{
    closeShareSelectUI();
    blockWindowFromScreenShare();
    // The panel resumes a hand pause only into the shared window: every share names its own (none for
    // a screen), with a frame or without, so an earlier share's window is never the one it checks.
    const ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    MacWindowPicker::setShareWid(source.type == 1 ? std::uint32_t(source.id) : 0);
    if (m_road->isShowGreenBorderWhenShare()) {
        if (QWidget* f = frame()) {
            call(f, "setShareInfo");
            f->raise();
            f->show();
        }
    } else if (QWidget* f = frame()) {
        // Unshown, the frame still watches the shared window: a share whose window closed ends.
        call(f, "setShareInfo");
        call(f, "watchUnshown", true);
    }
    MeetingShareManagerMac::showShareToolbarWindow();
    calcShareToolbarPos(Singleton<AppData>::instance()->shareSource);
}

void MeetingShareManager::calcShareToolbarPos(const ShareSourceInfo& info)
{
    // A shared screen hands over its own rectangle, so the bars go to that screen: one at 1920,0
    // sized 1920x1080 passes exactly that. A shared window passes the primary screen's available
    // area instead, wherever the window is.
    const QRect r = info.type == 1 ? m_road->primaryAvailableGeometry() : info.rect;
    if (QWidget* f = frame()) QMetaObject::invokeMethod(f, "setRecordToolbarRect", Q_ARG(QRect, r));
    if (QWidget* t = toolbar()) QMetaObject::invokeMethod(t, "on_slot_updatePos", Qt::AutoConnection, Q_ARG(QRect, r));
}

void MeetingShareManager::closeShareFrameWindow()
{
    // Undoes the watch that showShareFrameWindow may have started; without this a hidden frame
    // would go on watching after the share. The windows are hidden, not deleted, so the next share
    // finds them again.
    call(frame(), "watchUnshown", false);
    for (QWidget* w : {toolbar(), frame()})
        if (w) w->hide();
    stopAnnotate();
    MeetingShareManagerMac::hideShareToolbarWindow();
}

// Status 2 brings up the windows and records the source, 3 clears both, 4 closes the picker, and 7
// and 8 pause and resume. Other values are ignored.
void MeetingShareManager::onShareStatusChanged(int status)
{
    switch (status) {
        case 2:
            showShareFrameWindow();
            // The toolbar and frame outlive a share, so a pause left over from the last one has to
            // be cleared here.
            changePauseStatus(false);
            m_running = Singleton<AppData>::instance()->shareSource;
            if (m_running.shareComputerSound) startComputerSound();
            break;
        case 3:
            m_running = ShareSourceInfo{};
            m_paused = false;
            closeShareFrameWindow();
            break;
        case 4:
            closeShareSelectUI();
            break;
        case 7:
        case 8:
            changePauseStatus(status == 7);
            break;
        default:
            break;
    }
}

void MeetingShareManager::startComputerSound()
{
    // Queued, so the slot runs from the event loop after startDesktopAudio below has been called.
    // Without a toolbar the sound is still started.
    if (toolbar()) QMetaObject::invokeMethod(toolbar(), "on_toolButtonSharePCAudio_clicked", Qt::QueuedConnection);
    MeetingShareManagerMac::startDesktopAudio();
}

void MeetingShareManager::changePauseStatus(bool paused)
{
    // Remembered because a switch to another window shows the frame and panel as running;
    // onSelfShareStarted then applies the pause again from this flag.
    m_paused = paused;
    call(frame(), "updateShareStatus", paused);
    if (QWidget* t = toolbar()) {
        call(t, "updateShareStatus", paused);
        MeetingShareManagerMac::updateSharePauseStatus(paused);
    }
}

void MeetingShareManager::onUserCountChanged()
{
    call(toolbar(), "updateMemberCount");
}

void MeetingShareManager::onUserRoleChanged(const QString& role)
{
    if (QWidget* t = toolbar()) QMetaObject::invokeMethod(t, "onUserRoleChanged", Q_ARG(QString, role));
}

// Resets everything at once instead of waiting for status 3. Should that status still arrive, it
// repeats the same resets on windows already hidden.
void MeetingShareManager::onMeetingEnded()
{
    if (m_road->isSelfSharing()) {
        m_road->stopShare();
        stopAnnotate();
    }
    m_running = ShareSourceInfo{};
    m_paused = false;
    // A source chosen now would start nothing: there is no meeting to share into.
    closeShareSelectUI();
    closeShareFrameWindow();
}

void MeetingShareManager::onMeetingModeChanged(int)
{
    // A running share is left untouched; only the picker goes.
    closeShareSelectUI();
}

void MeetingShareManager::startAnnotate(int)
{
    m_road->log(3, QStringLiteral("[%1], in").arg(QStringLiteral("startAnnotate")));
}

void MeetingShareManager::stopAnnotate()
{
    m_road->log(3, QStringLiteral("[%1], in").arg(QStringLiteral("stopAnnotate")));
    if (!m_annotation) return;
    // kill() makes QProcess report a crash, so the error handler is cut off first and a deliberate
    // stop isn't handled as a failure. The pointer stays set here; onHandleProcessFinish clears
    // it.
    disconnect(m_annotation, &QProcess::errorOccurred, this, &MeetingShareManager::onHanleProcessError);
    m_annotation->kill();
}

void MeetingShareManager::onHandleProcessFinish(int exitCode, QProcess::ExitStatus status)
{
    m_road->log(3, QStringLiteral("[%1],exitCode:%2, exitStatus:%3.")
                       .arg(QStringLiteral("onHandleProcessFinish"))
                       .arg(exitCode)
                       .arg(static_cast<int>(status)));
    // deleteLater, because the process may be the sender of the signal being handled and must
    // outlive this call.
    if (m_annotation) m_annotation->deleteLater();
    m_annotation.clear();
}

void MeetingShareManager::onHanleProcessError(QProcess::ProcessError error)
{
    m_road->log(3, QStringLiteral("[%1],error:%2.").arg(QStringLiteral("onHanleProcessError")).arg(static_cast<int>(error)));
    // A crash can raise both the error and the finish signal. Whichever handler runs first clears
    // the pointer, and the other then finds null and only logs.
    if (m_annotation) m_annotation->deleteLater();
    m_annotation.clear();
}

void MeetingShareManager::onReadyReadFromClient()
{
    // The output is thrown away; reading it keeps QProcess from buffering more and more of it.
    if (m_annotation) m_annotation->readAllStandardOutput();
}
