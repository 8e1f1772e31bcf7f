/*
 * Builds the sharer's toolbar, a coloured info strip above a row of buttons, and turns clicks into
 * calls on the conference, recording and menu services. State arrives through the update methods,
 * which store it in flags and redraw from them; click handlers read the same flags to decide what
 * to ask for. The buttons hide three seconds after the pointer leaves and return when it reaches
 * the strip. Computer sound takes the longest path, through questions and callbacks that may
 * answer after the share is over, so shareEnded changes a round number that late answers are
 * compared with.
 */
#include "ShareToolbarVC.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>

#include <mutex>
#include <thread>

#include "AdmissionService.h"
#include "AppData.h"
#include "ChatHub.h"
#include "LocalRecordService.h"
#include "hubs/ToastManager.h"
#include "native/MacWindowPicker.h"
#include "native/MeetingShareManagerMac.h"
#include "AppConfig.h"
#include "ConferenceManager.h"
#include "MeetingMenuManager.h"
#include "ZUVFlatButton.h"
#include "rtcadapter/canvas/VideoCanvas.h"
#include "QUIService.h"
#include "analytics/SensorsDataInMeeting.h"
#include "native/DesktopAudio.h"
#include "platform/system/UserDefaults.h"
#include "rtcadapter/manager/ZUVRTCPrivacyManager.h"
#include "util/Singleton.h"
#include "window/OwnedMessageBox.h"
#include "window/TranslucentWindow.h"

#define TB_LOG(...) \
    qInfo("(%s:%d %s): %s", "ShareToolbarVC.cpp", __LINE__, __func__, qPrintable(QString::asprintf(__VA_ARGS__)))

namespace {

// Guards g_alerts and g_muter. Their users copy a hook under it and run the copy after letting go,
// so a hook may itself install another one.
std::mutex g_hookMutex;
ShareToolbarVC::AlertPresenter g_alerts;
std::function<void()> g_muter;

QString meetingText(const char* key) { return QCoreApplication::translate("Meeting", key); }

// "images/name" from the bundle's resources; none when the file is missing.
QPixmap bundleImage(const char* name)
{
    return QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/") +
                   QString::fromLatin1(name) + QStringLiteral(".png"));
}

void setImage(QAbstractButton* button, const char* name)
{
    button->setProperty("image", QString::fromLatin1(name));
    button->setIcon(QIcon(bundleImage(name)));
}

// The first button is the confirming one: with Ok and Cancel, only a click on Ok gives done(true).
// The box opens without blocking, so done runs after the caller has returned, and the box deletes
// itself when closed.
void defaultAlert(QWidget* over, const QString& message, const QStringList& buttons, std::function<void(bool)> done)
{
    auto* box = new zuv::platform::OwnedMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton* confirm = nullptr;
    for (int i = 0; i < buttons.size(); ++i) {
        QAbstractButton* b = box->addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (i == 0) confirm = b;
    }
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, done] { done(box->clickedButton() == confirm); });
    box->open();
}

}  // namespace

void ShareToolbarVC::setAlertPresenter(AlertPresenter presenter)
{
    std::lock_guard lock(g_hookMutex);
    g_alerts = std::move(presenter);
}

void ShareToolbarVC::setMicrophoneMuter(std::function<void()> muter)
{
    std::lock_guard lock(g_hookMutex);
    g_muter = std::move(muter);
}

// Builds the strip first, then the buttons, then the connections, and sets the first state last,
// because the update methods called at the end reach into widgets and the spacer made above. The
// hidden microphone meter matches a toolbar that starts expanded.
ShareToolbarVC::ShareToolbarVC(QWidget* parent) : QWidget(parent)
{
    setObjectName("ShareToolbarVC");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    zuv::platform::makeTranslucentWindow(this, 8);
    infoColor = QColor::fromRgbF(69 / 255.0, 74 / 255.0, 87 / 266.0, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    infoContainer = new QWidget(this);
    infoContainer->setObjectName("infoContainer");
    infoContainer->setFixedHeight(24);
    auto* info = new QHBoxLayout(infoContainer);
    info->setContentsMargins(8, 0, 0, 0);
    info->setSpacing(6);
    infoIcon = new QLabel(infoContainer);
    infoIcon->setObjectName("infoIcon");
    infoIcon->setPixmap(bundleImage("images/icon_share"));
    infoLabel = new QLabel(infoContainer);
    infoLabel->setObjectName("infoLabel");
    infoLabel->setStyleSheet(QStringLiteral("color: white;"));
    // There are two meters: this one stands in the strip and shows while the buttons are hidden,
    // the other lies over the audio button.
    micView = new MicView(infoContainer);
    micView->setObjectName("micView");
    micView->setOffImage(bundleImage("images/toolbar_AudioOff"));
    micView->setOnImage(bundleImage("images/toolbar_AudioOn"));
    micView->setAnimationOrigin(QPointF(5, 5));
    micView->setAnimationHeight(8);
    micView->setAnimationWidth(6);
    micView->setFixedSize(20, 20);
    recordingView = new QWidget(infoContainer);
    recordingView->setObjectName("recordingView");
    recordingView->setFixedSize(8, 8);
    recordingView->setStyleSheet(QStringLiteral("background: red; border-radius: 3px;"));
    liveView = new QLabel(infoContainer);
    liveView->setObjectName("liveView");
    liveView->setScaledContents(true);
    liveView->setFixedSize(16, 16);
    liveView->setPixmap(bundleImage("images/icon_live"));
    liveView->hide();
    stopShareBtn = new ZUVFlatButton(infoContainer);
    stopShareBtn->setObjectName("stopShareBtn");
    stopShareBtn->setText(QCoreApplication::translate("ShareToolbarWidget", "Stop Share"));
    stopShareBtn->setBackgroundColor(QColor(243, 71, 71));
    stopShareBtn->setHoverBkColor(QColor(244, 90, 90));
    stopShareBtn->setShowHand(true);
    {
        QPalette white = stopShareBtn->palette();
        white.setColor(QPalette::ButtonText, Qt::white);
        stopShareBtn->setPalette(white);
        stopShareBtn->setFixedSize(stopShareBtn->fontMetrics().horizontalAdvance(stopShareBtn->text()) + 20, 20);
    }
    info->addWidget(infoIcon);
    info->addWidget(infoLabel, 1);
    info->addWidget(micView);
    info->addWidget(recordingView);
    info->addWidget(liveView);
    // An empty item whose width is changed with the marks shown, which moves the recording and
    // live marks away from the stop button.
    m_marksGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    info->addItem(m_marksGap);
    info->addWidget(stopShareBtn);
    column->addWidget(infoContainer);

    btnContainer = new QWidget(this);
    btnContainer->setObjectName("btnContainer");
    btnContainer->setStyleSheet(QStringLiteral("#btnContainer { background: white; border-radius: 6px; }"));
    auto* row = new QHBoxLayout(btnContainer);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    auto tr = [](const char* context, const char* text) { return QCoreApplication::translate(context, text); };
    pcAudioBtn = makeButton("pcAudioBtn", true, tr("ShareToolbarWidget", "Select PC audio"), "images/toolbar_UseAudio");
    // No image is given to the audio, camera and pause buttons here; the update methods choose one
    // by state.
    audioBtn = makeButton("audioBtn", true, tr("BottomBar", "Audio"), nullptr);
    audioSelectBtn = makeButton("audioSelectBtn", false, QString(), "images/arrow_up");
    videoBtn = makeButton("videoBtn", true, tr("ShareToolbarWidget", "Camera"), nullptr);
    videoSelectBtn = makeButton("videoSelectBtn", false, QString(), "images/arrow_up");
    shareStatusBtn = makeButton("shareStatusBtn", true, tr("ShareToolbarWidget", "Pause Share"), nullptr);
    participantBtn =
        makeButton("participantBtn", true, tr("ShareToolbarWidget", "Participants"), "images/toolbar_Member");
    recordBtn = makeButton("recordBtn", true, tr("BottomBar", "Record"), "images/toolbar_record");
    recordMoreBtn = makeButton("recordMoreBtn", false, QString(), "images/arrow_up");
    desktopAudioBtn = makeButton("desktopAudioBtn", true, meetingText("DesktopAudio"), "images/toolbar_ShareAudioOff");
    applicationBtn = makeButton("applicationBtn", true, tr("ShareToolbarWidget", "Apps"), "images/toolbar_Apps");
    moreBtn = makeButton("moreBtn", true, tr("ShareToolbarWidget", "More"), "images/toolbar_More");
    for (ZUVFlatButton* b : {pcAudioBtn, audioBtn, audioSelectBtn, videoBtn, videoSelectBtn, shareStatusBtn,
                             participantBtn, recordBtn, recordMoreBtn, desktopAudioBtn, applicationBtn, moreBtn})
        row->addWidget(b);
    micViewInButton = new MicView(btnContainer);
    micViewInButton->setObjectName("micViewInButton");
    micViewInButton->setOffImage(bundleImage("images/toolbar_AudioOff"));
    micViewInButton->setOnImage(bundleImage("images/toolbar_AudioOn"));
    micViewInButton->setAnimationOrigin(QPointF(8, 8));
    micViewInButton->setAnimationHeight(10);
    micViewInButton->setAnimationWidth(8);
    for (QLabel* image : micViewInButton->findChildren<QLabel*>()) image->hide();  // only the level bar shows
    // A picture on the microphone button, placed before the layout has settled: clicks go through
    // it to the buttons under it (the camera's were lost).
    micViewInButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(btnContainer, 1);
    // Collapsed, the strip stays on top and the buttons' place stays empty.
    column->addStretch(0);
    // Hiding the buttons does not change this size, so collapsing leaves the panel's geometry
    // alone.
    setFixedSize(kWidth, kHeight);

    connect(desktopAudioBtn, &ZUVFlatButton::action, this, [this] { desktopAudioClicked(desktopAudioBtn); });
    const std::pair<ZUVFlatButton*, void (ShareToolbarVC::*)()> wiring[] = {
        {audioBtn, &ShareToolbarVC::audioBtnClicked},
        {pcAudioBtn, &ShareToolbarVC::pcAudioBtnClicked},
        {audioSelectBtn, &ShareToolbarVC::audioSelectBtnClicked},
        {videoBtn, &ShareToolbarVC::videoBtnClicked},
        {videoSelectBtn, &ShareToolbarVC::videoSelectBtnClicked},
        {shareStatusBtn, &ShareToolbarVC::shareStatusBtnClicked},
        {stopShareBtn, &ShareToolbarVC::stopShareClicked},
        {participantBtn, &ShareToolbarVC::participantBtnClicked},
        {recordBtn, &ShareToolbarVC::recordBtnClicked},
        {recordMoreBtn, &ShareToolbarVC::recordMoreClicked},
        {moreBtn, &ShareToolbarVC::moreBtnClicked},
        {applicationBtn, &ShareToolbarVC::applicationBtnClicked},
    };
    for (const auto& [button, action] : wiring) connect(button, &ZUVFlatButton::action, this, action);
    autoCollapseTimer.setSingleShot(true);
    autoCollapseTimer.setInterval(3000);
    connect(&autoCollapseTimer, &QTimer::timeout, this, &ShareToolbarVC::autoHideFired);
    infoContainer->installEventFilter(this);
    micView->hide();
    applyStripColour(infoColor);
    updateRecordingState(false);
    p_updateDesktopAudioState();
}

// An empty title marks a narrow arrow button of 16 pixels; others get their width from setTitle.
// btnContainer must exist already, since it is the parent.
ZUVFlatButton* ShareToolbarVC::makeButton(const char* name, bool tint, const QString& title, const char* image)
{
    auto* b = new ZUVFlatButton(btnContainer);
    b->setObjectName(QString::fromLatin1(name));
    b->setHoverBkColor(QColor(203, 222, 255));
    b->setHilightBkColor(QColor(203, 230, 255));
    if (tint) b->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51);"));
    if (image) setImage(b, image);
    b->setFocusPolicy(Qt::NoFocus);
    // The flat button has no size of its own: an arrow is a narrow column, both the row's height.
    if (title.isEmpty())
        b->setFixedWidth(16);
    else
        setTitle(b, title);
    b->setMinimumHeight(40);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return b;
}

// Sets the least width again with each text, so a longer title is not cut off: a text 20 wide
// gives max(44, 32) = 44, one 60 wide gives 72.
void ShareToolbarVC::setTitle(ZUVFlatButton* button, const QString& title)
{
    button->setText(title);
    button->setMinimumWidth(std::max(44, button->fontMetrics().horizontalAdvance(title) + 12));
}

QColor ShareToolbarVC::pausedStripColour()
{
    return QColor::fromRgbF(1, 157 / 255.0, 16 / 255.0, 0.7);
}

// The corners depend on isCollapsed, so the strip must be painted again after each change of it.
// HexArgb keeps the alpha that the paused colour carries, and the id selector keeps the style off
// the labels inside.
void ShareToolbarVC::applyStripColour(const QColor& colour)
{
    const QString corners = isCollapsed ? QStringLiteral("border-radius: 6px;")
                                        : QStringLiteral("border-top-left-radius: 6px; border-top-right-radius: 6px;");
    infoContainer->setStyleSheet(
        QStringLiteral("#infoContainer { background: %1; %2 }").arg(colour.name(QColor::HexArgb), corners));
}

// The meter over the audio button is in no layout, so its place is worked out at each showing: a
// button at (6, 2) puts it at (22, 21), 24 pixels square. raise keeps it above the buttons.
void ShareToolbarVC::showEvent(QShowEvent* event)
{
    const QPoint at = audioBtn ? audioBtn->geometry().topLeft() : QPoint();
    micViewInButton->setGeometry(at.x() + 16, at.y() + 19, 24, 24);
    micViewInButton->raise();
    QWidget::showEvent(event);
}

// Brings the toolbar to the state of a share that has just begun: running, expanded, computer
// sound off. The microphone state is read before endDesktopAudio, which uses isAudioOn to decide
// whether to mute again.
void ShareToolbarVC::updateInfo()
{
    auto* menus = dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance());
    applicationBtn->setVisible(menus && menus->hasToolsList());
    updateMemberCount();
    ConferenceManager* cm = ConferenceManager::getInstance();
    // Without an own participant the audio and camera marks keep their earlier state.
    if (ZUVSDK::IParticipantInfo* self = cm->getMyselfInfo()) {
        updateAudioState(cm->isLocalMicMute() || self->isAudioMuted());
        updateVideoState(!self->isVideoOn());
    }
    isShareOn = true;
    updateShareState();
    isCollapsed = false;
    updateCollapseState();
    p_startAutohideTimer();
    endDesktopAudio();
    updatePCAudioConnected(Singleton<AppData>::instance()->pcAudioConnected);
}

void ShareToolbarVC::updateMemberCount()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    const QString format = QCoreApplication::translate("BottomBar", cm->roomMode() == 2 ? "Roster(%1)" : "Participants(%1)");
    setTitle(participantBtn, format.arg(cm->getParticipantsCount()));
}

// isAudioOn, set here, is what the next click on the button and endDesktopAudio go by. The strip's
// meter is put to zero on mute so that it does not keep the last level.
void ShareToolbarVC::updateAudioState(bool muted)
{
    setImage(audioBtn, muted ? "images/toolbar_AudioOff" : "images/toolbar_AudioOn");
    isAudioOn = !muted;
    if (muted) micView->setVolumn(0);
    micView->setIsMicOpen(!muted);
    micViewInButton->setIsMicOpen(!muted);
}

void ShareToolbarVC::updateAudioVolumn(int level)
{
    micView->setVolumn(level);
    micViewInButton->setVolumn(level);
}

void ShareToolbarVC::updateVideoState(bool off)
{
    setImage(videoBtn, off ? "images/toolbar_VideoOff" : "images/toolbar_VideoOn");
    isVideoOn = !off;
}

void ShareToolbarVC::updatePauseStatus(bool paused)
{
    isShareOn = !paused;
    updateShareState();
}

// A running share also clears stopBecauseInvalid, so the reason of an earlier pause does not turn
// up in the hint of the next.
void ShareToolbarVC::updateShareState()
{
    if (isShareOn) {
        stopBecauseInvalid = false;
        setImage(shareStatusBtn, "images/toolbar_SharePause");
        setTitle(shareStatusBtn, QCoreApplication::translate("ShareToolbarWidget", "Pause Share"));
    } else {
        setImage(shareStatusBtn, "images/toolbar_ShareContinue");
        setTitle(shareStatusBtn, QCoreApplication::translate("ShareToolbarWidget", "Resume Share"));
    }
    p_updateHintInfo();
}

void ShareToolbarVC::updateReconnecting(bool reconnecting)
{
    isReconnecting = reconnecting;
    p_updateHintInfo();
}

// Picks text and colour from the flags in a fixed order: lost connection first, then running
// share, then the two kinds of pause. As the hint is worked out afresh each time, the end of
// reconnecting brings back the one that fits the share's state.
void ShareToolbarVC::p_updateHintInfo()
{
    if (isReconnecting) {
        infoLabel->setText(QCoreApplication::translate("WarningBoardClass",
                                                       "Your network connection is down, reconnecting..."));
        applyStripColour(pausedStripColour());
        return;
    }
    if (isShareOn) {
        infoLabel->setText(meetingText("Share Hint"));
        // Our choice: the strip takes its own colour back when the share runs again.
        applyStripColour(infoColor);
        return;
    }
    infoLabel->setText(stopBecauseInvalid ? meetingText("Share stopped, please bring ur window front most")
                                          : meetingText("Share Pause Hint"));
    applyStripColour(pausedStripColour());
}

void ShareToolbarVC::updateRecordingState(bool recording)
{
    isRecording = recording;
    setTitle(recordBtn, QCoreApplication::translate("BottomBar", recording ? "Complete" : "Record"));
    setImage(recordBtn, recording ? "images/toolbar_recordstop" : "images/toolbar_record");
    recordingView->setVisible(recording);
    // The arrow beside the button is for the host; the role is asked at each call, so a change of
    // host shows when this next runs.
    recordMoreBtn->setVisible(ConferenceManager::getInstance()->isMeHost());
    p_updateRecordviewAndLiveviewConstraint();
}

void ShareToolbarVC::updateLivingState(bool live)
{
    liveView->setVisible(live);
    p_updateRecordviewAndLiveviewConstraint();
}

// Recomputes the gap before the stop button: both marks give 32, live alone 16, recording alone 8,
// and none gives -8, which becomes 0. isHidden is asked and not isVisible, which would be false
// for both marks while the panel itself is not shown.
void ShareToolbarVC::p_updateRecordviewAndLiveviewConstraint()
{
    const bool live = !liveView->isHidden(), recording = !recordingView->isHidden();
    recordViewRC = live ? (recording ? 32 : 16) : (recording ? 8 : -8);
    m_marksGap->changeSize(std::max(0, recordViewRC), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    infoContainer->layout()->invalidate();
}

// Looks in the application data folder of the product first and falls back to the icons shipped
// with the program; the fallback path is not tested for existence. Names with a separator or ".."
// are refused, so a name cannot lead out of the folder it is joined to.
QString ShareToolbarVC::p_iconPath(const QString& fileName)
{
    if (fileName.isEmpty()) return QString();
    // The name comes decoded from a tool's address.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.contains(QLatin1String(".."))) {
        TB_LOG("refused icon name");
        return QString();
    }
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    dir.cd(QStringLiteral(".."));
    dir.cd(Singleton<AppConfig>::instance()->GetStringValue(QStringLiteral("product_name")));
    dir.cd(QStringLiteral("icons"));
    const QString own = QDir::cleanPath(dir.absolutePath() + QLatin1Char('/') + fileName);
    if (QFileInfo::exists(own)) return own;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/pluginIcons/") + fileName;
}

// A null image, as from a file that could not be read, gives a null image back, and the tools
// menu's callback then returns an empty icon.
QImage ShareToolbarVC::p_imageResize(const QImage& image, QSize newSize)
{
    if (image.isNull()) {
        TB_LOG("Invalid Image");
        return QImage();
    }
    return image.scaled(newSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// --- actions ------------------------------------------------------------------------------------

namespace {

LocalRecordService* recorder()
{
    return dynamic_cast<LocalRecordService*>(RecordService::getInstance());
}

// Emits a parameterless signal of the UI service, chosen by member pointer; without a service the
// click does nothing.
template <class Signal>
void command(Signal signal)
{
    if (QUIService* ui = QUIService::getInstance()) emit(ui->*signal)();
}

}  // namespace

// Asks for the opposite of the present state: while the microphone is on, isAudioOn is true and is
// passed as the mute request. The button's picture changes only when updateAudioState is called.
void ShareToolbarVC::audioBtnClicked()
{
    TB_LOG("in");
    ConferenceManager::getInstance()->muteLocalMicrophone(isAudioOn, false);
}

// Shown in place of the audio button until computer audio is connected; it asks for the mute state
// stored in micMutedToRestore.
void ShareToolbarVC::pcAudioBtnClicked()
{
    TB_LOG("in");
    ConferenceManager::getInstance()->muteLocalMicrophone(Singleton<AppData>::instance()->micMutedToRestore, false);
}

void ShareToolbarVC::audioSelectBtnClicked()
{
    if (auto* menus = dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance()))
        menus->showAudioDeviceMenu(this, nullptr, menuPoint(audioBtn, 0),
                                   p_isInUpper() ? Qt::AlignBottom : Qt::AlignTop);
}

void ShareToolbarVC::videoBtnClicked()
{
    TB_LOG("in");
    ConferenceManager::getInstance()->muteLocalVideo(isVideoOn);
}

void ShareToolbarVC::videoSelectBtnClicked()
{
    if (auto* menus = dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance()))
        menus->showVideoDeviceMenu(this, nullptr, menuPoint(videoBtn, 0),
                                   p_isInUpper() ? Qt::AlignBottom : Qt::AlignTop);
}

// Pauses or resumes by isShareOn. Pausing is not held up by any test; resuming a shared window
// first needs one with an area, while a shareWid of 0 skips that test.
void ShareToolbarVC::shareStatusBtnClicked()
{
    TB_LOG("in share on:%d", isShareOn ? 1 : 0);
    if (isShareOn) {
        isShareOn = false;
        MeetingShareManagerMac::pauseShare(true);
        const bool wasOn = isDesktopAudioOn;
        endDesktopAudio();
        // After the stop, which clears it: computer sound that was on comes back on resume.
        shouldStartDesktopAudioWhileResumeShare = wasOn;
        // Comes after pauseShare(true), which has cleared stopBecauseInvalid, so the hint names
        // the user's pause and not a lost window.
        updateShareState();
        return;
    }
    if (shareWid != 0) {
        const QRect bounds = MacWindowPicker::getWindowBounds(shareWid);
        if (bounds.width() <= 0 || bounds.height() <= 0) {
            // The window is gone or has no area: nothing to resume into.
            if (ToastManager* toasts = ToastManager::getInstance())
                toasts->showToast(0, QCoreApplication::translate("InfoPlist", "MakeShareWindowTopmost"), QPoint(),
                                  Qt::AlignTop);
            return;
        }
    }
    isShareOn = true;
    MeetingShareManagerMac::resumeShare(true);
    updateShareState();
}

void ShareToolbarVC::stopShareClicked()
{
    ConferenceManager::getInstance()->stopShare();
    endDesktopAudio();
    SensorsDataInMeeting::addEventValue("com_meeting_change_share_screen_status", "", "status", 0);
}

void ShareToolbarVC::participantBtnClicked()
{
    command(&QUIService::participantListBtnClicked);
}

// While recording, the click stops it without a menu; otherwise the kinds of recording are
// offered.
void ShareToolbarVC::recordBtnClicked()
{
    if (isRecording) {
        if (LocalRecordService* record = recorder()) record->stopRecord();
        return;
    }
    if (auto* menus = dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance()))
        menus->showRecordTypeMenuEx(this, nullptr, menuPoint(recordBtn, 0),
                                    p_isInUpper() ? Qt::AlignBottom : Qt::AlignTop);
}

void ShareToolbarVC::recordMoreClicked()
{
    if (auto* menus = dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance()))
        menus->showRecordSettingMenu(this, nullptr, menuPoint(recordMoreBtn, 0),
                                     p_isInUpper() ? Qt::AlignBottom : Qt::AlignTop);
}

void ShareToolbarVC::applicationBtnClicked()
{
    TB_LOG("in");
    if (auto* menus = dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance()))
        menus->showToolsListMenu(this, nullptr, menuPoint(applicationBtn, 0),
                                 p_isInUpper() ? Qt::AlignBottom : Qt::AlignTop, true, [](const QString& icon) {
                                     // The icon file of the address's last segment, 16 x 16.
                                     const QString name = QUrl(icon, QUrl::TolerantMode).fileName();
                                     const QImage image = p_imageResize(QImage(p_iconPath(name)), QSize(16, 16));
                                     return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
                                 });
}

// Builds the menu anew for each opening, so its rows follow the present role, modules, live state
// and badges. Returns null while there is no own participant; otherwise the menu deletes itself
// when it closes.
QMenu* ShareToolbarVC::buildMoreMenu()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    if (!cm->getMyselfInfo()) return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto row = [this, menu](const char* title, void (ShareToolbarVC::*action)(), const char* image) {
        QAction* a = menu->addAction(QIcon(bundleImage(image)), QCoreApplication::translate("QApplication", title));
        a->setProperty("image", QString::fromLatin1(image));
        connect(a, &QAction::triggered, this, action);
    };
    auto* chat = dynamic_cast<ChatHub*>(ChatService::getInstance());
    auto* admission = dynamic_cast<AdmissionService*>(ApplyJoinService::getInstance());
    if (cm->isMeetingModuleValid(2))
        row("Chat", &ShareToolbarVC::chatClicked,
            chat && !chat->unreadBadge.isEmpty() ? "images/icon_chat_badge" : "images/menu_chat");
    if (cm->isInvitationEnabled()) row("Invitation", &ShareToolbarVC::invitationClicked, "images/menu_invitation");
    if (cm->isMeetingModuleValid(3) && cm->isMeHost())
        row("ApplyJoin", &ShareToolbarVC::applyJoinClicked,
            admission && !admission->badgeText().isEmpty() ? "images/icon_handup_badge" : "images/menu_link");
    if (cm->isMeetingModuleValid(9) && cm->canStartLive()) {
        const int live = cm->currentLiveStatus();
        if (live == 0 || live == 7)
            row("Start live", &ShareToolbarVC::startLiveClicked, "images/menu_start_live");
        else
            row("Stop live", &ShareToolbarVC::stopLiveClicked, "images/menu_stop_live");
    }
    if (cm->isMeetingModuleValid(0)) row("Settings", &ShareToolbarVC::settingClicked, "images/menu_settings");
    return menu;
}

void ShareToolbarVC::moreBtnClicked()
{
    QMenu* menu = buildMoreMenu();
    if (!menu) return;
    moreMenu = menu;
    // The menu has not been shown yet, so its size hint stands in for the height that menuPoint
    // needs to put it above the buttons.
    menu->popup(menuPoint(moreBtn, menu->sizeHint().height()));
}

// In the upper part of the screen menus start at the toolbar's lower edge. Otherwise the point
// lies menuHeight above the buttons: with btnContainer at 26, under the 24-pixel strip and the
// spacing of 2, a menu 200 high starts at -174 and ends at the buttons' top. Callers that pass 0
// leave the rest to the alignment they hand to the menu manager.
QPoint ShareToolbarVC::menuPoint(QWidget* anchor, int menuHeight) const
{
    const int x = anchor ? anchor->mapTo(this, QPoint(0, 0)).x() : 0;
    const int y = p_isInUpper() ? height() : btnContainer->y() - menuHeight;
    return mapToGlobal(QPoint(x, y));
}

void ShareToolbarVC::chatClicked()
{
    command(&QUIService::meetingChatBtnClicked);
    if (auto* chat = dynamic_cast<ChatHub*>(ChatService::getInstance())) chat->updateUnreadBadge(QString());
}

void ShareToolbarVC::invitationClicked()
{
    command(&QUIService::inviteBtnClicked);
}

void ShareToolbarVC::applyJoinClicked()
{
    command(&QUIService::showApplyJoinViewMenuClicked);
}

void ShareToolbarVC::startLiveClicked()
{
    command(&QUIService::startLiveBtnClicked);
}

void ShareToolbarVC::stopLiveClicked()
{
    // One live command: the meeting window starts or stops by the live state.
    command(&QUIService::startLiveBtnClicked);
}

void ShareToolbarVC::settingClicked()
{
    if (QUIService* ui = QUIService::getInstance()) emit ui->settingBtnClicked(0);
}

void ShareToolbarVC::exitClicked()
{
    command(&QUIService::endMeetingBtnClicked);
}

void ShareToolbarVC::notesClicked()
{
    command(&QUIService::openNoteMenuClicked);
}

void ShareToolbarVC::resumeRecordClicked()
{
    if (LocalRecordService* record = recorder()) record->resumeRecord();
}

void ShareToolbarVC::pauseRecordClicked()
{
    if (LocalRecordService* record = recorder(); record && record->beforeStopLocalRecord()) record->pauseRecord();
}

// The host's cloud recording comes first; without one a local recording is stopped, and only if
// beforeStopLocalRecord agrees.
void ShareToolbarVC::completeRecordClicked()
{
    LocalRecordService* record = recorder();
    if (!record) return;
    if (ConferenceManager::getInstance()->isMeHost() && record->isCloudRecording()) {
        record->endCloudRecord(true);
    } else if (record->localRecordStatus.load() != 1 && record->beforeStopLocalRecord()) {
        record->stopLocalRecord(true);
    }
}

// Starts only when beforeLocalRecord agrees; the argument, true here and false in
// multiRecordClicked, is all that tells the two handlers apart.
void ShareToolbarVC::singleRecordClicked()
{
    if (LocalRecordService* record = recorder(); record && record->beforeLocalRecord()) record->startLocalRecord(true);
}

void ShareToolbarVC::multiRecordClicked()
{
    if (LocalRecordService* record = recorder(); record && record->beforeLocalRecord())
        record->startLocalRecord(false);
}

void ShareToolbarVC::cloudRecordClicked()
{
    if (LocalRecordService* record = recorder();
        record && record->beforeCloudRecord(Singleton<AppData>::instance()->contentWidget))
        record->startCloudRecord();
}

void ShareToolbarVC::changeLocalRecordPermissionsToOnlyHost()
{
    ConferenceManager::getInstance()->setLocalRecordPrivilege(0);
}

void ShareToolbarVC::changeLocalRecordPermissionsToAll()
{
    ConferenceManager::getInstance()->setLocalRecordPrivilege(1);
}

void ShareToolbarVC::p_startAutohideTimer()
{
    ++autohideStarts;
    autoCollapseTimer.start();
}

void ShareToolbarVC::autoHideFired()
{
    isCollapsed = true;
    updateCollapseState();
}

// Opens the buttons without the pointer, as for a raised hand, and therefore starts the timer
// itself. On an open toolbar it does nothing, not even extend the time.
void ShareToolbarVC::uncollapse()
{
    if (!isCollapsed) return;
    isCollapsed = false;
    updateCollapseState();
    p_startAutohideTimer();
}

// Applies isCollapsed to the widgets; callers set the flag first. The buttons and the strip's
// meter take turns, so one of the two is shown in either state.
void ShareToolbarVC::updateCollapseState()
{
    if (isCollapsed && isShowingAlert) {
        // Never collapse under an open alert.
        isCollapsed = false;
        return;
    }
    QWidget* panel = window();
    if (isCollapsed) {
        btnContainer->hide();
        micView->show();
    } else {
        btnContainer->show();
        // When the toolbar stands in no panel, window() is the toolbar itself and is not moved. An
        // invalid rectangle means that no place has been stored yet.
        if (panel != this && windowPosition.isValid()) panel->setGeometry(windowPosition);
        micView->hide();
    }
    // The strip's corners: all four while alone, only the upper two above the buttons.
    p_updateHintInfo();
    TB_LOG("share toolbar frame: %d %d %d %d collapsed:%d ismainthread:%d", windowPosition.x(), windowPosition.y(),
           panel->width(), panel->height(), isCollapsed ? 1 : 0, QThread::currentThread() == qApp->thread() ? 1 : 0);
    update();
}

// pointer is in the toolbar's coordinates, and only the strip counts. The timer is stopped even
// when the buttons are already open, so they stay while the pointer rests on the toolbar;
// leaveEvent starts it again.
void ShareToolbarVC::p_wheatherShowButtonContainer(QPoint pointer)
{
    if (!infoContainer->geometry().contains(pointer)) return;
    autoCollapseTimer.stop();
    // Already open, it stays where it stands: its kept place dates from before a drag.
    if (!isCollapsed) return;
    isCollapsed = false;
    updateCollapseState();
}

void ShareToolbarVC::p_updateFrame()
{
    windowPosition = window()->geometry();
}

// Pushes the panel back inside its screen after a drag. On a screen with rows 0 to 1079, a panel
// whose last row is 1100 is moved up until that row is 1079. The top limit is lowered by
// menuBarHeight, which keeps those rows free.
void ShareToolbarVC::clampAfterDrag()
{
    QWidget* panel = window();
    const QScreen* screen = panel->screen();
    const QRect s = screen ? screen->geometry() : QRect();
    const int menuBar = menuBarHeight();
    QRect p = panel->geometry();
    if (p.top() < s.top() + menuBar) p.moveTop(s.top() + menuBar);
    if (p.bottom() > s.bottom()) p.moveBottom(s.bottom());
    if (p.left() < s.left()) p.moveLeft(s.left());
    if (p.right() > s.right()) p.moveRight(s.right());
    panel->setGeometry(p);
}

// Decides on which side menus open. On a screen 1080 high with 1040 free, a panel whose last row
// is 139 has 940 rows below it, and 2 * 940 > 1040 means upper; at last row 1039 there are 40, and
// 80 is not more than 1040.
bool ShareToolbarVC::p_isInUpper() const
{
    const QWidget* panel = window();
    const QScreen* screen = panel->screen();
    const QRect s = screen ? screen->geometry() : QRect();
    const int visibleHeight = screen ? screen->availableGeometry().height() : 0;
    // The lower edge's height above the bottom of the screen, against half the free height.
    const int lowerEdge = s.bottom() + 1 - panel->geometry().bottom() - 1;
    return 2 * lowerEdge > visibleHeight;
}

void ShareToolbarVC::enterEvent(QEnterEvent* event)
{
    p_wheatherShowButtonContainer(event->position().toPoint());
    QWidget::enterEvent(event);
}

// Stores the place after each visit of the pointer, which is how a dragged panel's new position
// gets into windowPosition; without it the next expansion would take the panel back to where it
// was before the drag.
void ShareToolbarVC::leaveEvent(QEvent* event)
{
    p_startAutohideTimer();
    p_updateFrame();
    QWidget::leaveEvent(event);
}

// Moving up from the buttons stays inside the toolbar, so enterEvent does not run; the strip's own
// enter event fills that gap. The strip's centre is passed as a point that is sure to lie on it.
// The event then goes on to its normal handling.
bool ShareToolbarVC::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer coming onto the strip, also from the buttons below it.
    if (watched == infoContainer && event->type() == QEvent::Enter)
        p_wheatherShowButtonContainer(infoContainer->geometry().center());
    return QWidget::eventFilter(watched, event);
}

void ShareToolbarVC::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_dragging = true;
    // The distance from the panel's corner to the pointer is kept through the drag: pressed at
    // (1000, 900) with the panel at (900, 850) it is (100, 50), so the pointer at (1010, 905) puts
    // the panel at (910, 855).
    m_dragOffset = event->globalPosition().toPoint() - window()->pos();
}

void ShareToolbarVC::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) window()->move(event->globalPosition().toPoint() - m_dragOffset);
}

void ShareToolbarVC::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_dragging = false;
    clampAfterDrag();
}

// Shows a question through the installed presenter, or the built-in box, and holds the toolbar
// open until it is answered. A timer that fires meanwhile is used up without collapsing anything,
// so restartAutohide starts it again afterwards.
void ShareToolbarVC::showAlert(const QString& message, const QStringList& buttons, std::function<void(bool)> done,
                               bool restartAutohide)
{
    AlertPresenter presenter;
    {
        std::lock_guard lock(g_hookMutex);
        presenter = g_alerts ? g_alerts : AlertPresenter(defaultAlert);
    }
    QPointer<ShareToolbarVC> self(this);
    isShowingAlert = true;
    presenter(this, message, buttons, [self, done, restartAutohide](bool confirmed) {
        // The toolbar may be gone when the answer comes; done is not called then either.
        if (!self) return;
        // Cleared before done runs, because done may open the next alert, which sets the flag
        // again.
        self->isShowingAlert = false;
        if (restartAutohide) self->p_startAutohideTimer();
        if (done) done(confirmed);
    });
}

// Turns computer sound off at once, or works through the conditions for turning it on: connected
// computer audio, the hint, a running share, the audio driver, an output device, microphone
// consent. The first one not met ends the attempt, mostly with an alert, and the path begins again
// with a new click or, after the hint, with its Ok. The sound counts as on only when
// updateDesktopAudioState(true) is called.
void ShareToolbarVC::desktopAudioClicked(QObject*)
{
    TB_LOG("in");
    if (isDesktopAudioOn) {
        endDesktopAudio();
        return;
    }
    QPointer<ShareToolbarVC> self(this);
    if (!Singleton<AppData>::instance()->pcAudioConnected) {
        showAlert(QCoreApplication::translate("ShareToolbarWidget", "In order to share audio, use your device to join."),
                  {meetingText("Ok"), meetingText("Cancel")},
                  [](bool confirmed) {
                      if (!confirmed) return;
                      ConferenceManager::getInstance()->connectPCAudioDevice();
                      if (QUIService* ui = QUIService::getInstance()) ui->notifyPCAudioConnected();
                  },
                  false);
        return;
    }
    DesktopAudio::recordCurrentDefaultOutput();
    auto& defaults = zuv::platform::UserDefaults::standard();
    const bool hinted = defaults.value(QStringLiteral("DesktopAudioShareHint"), false).toBool();
    TB_LOG("already showed hint to user: %d", hinted ? 1 : 0);
    // Remembers which share the question belongs to: asked in round 3, an answer after shareEnded
    // has made it 4 is ignored.
    const int round = shareRound;
    if (!hinted) {
        showAlert(meetingText("DesktopAudioShareHint"), {meetingText("Ok"), meetingText("Cancel")},
                  [self, round](bool confirmed) {
                      // Begins again from the top. The built-in alert returns before it is
                      // answered, so the hint is already stored as shown and is not asked a second
                      // time.
                      if (confirmed && self && self->shareRound == round) self->desktopAudioClicked(nullptr);
                  },
                  false);
        // Shown once, whatever the answer.
        defaults.setValue(QStringLiteral("DesktopAudioShareHint"), true);
        defaults.sync();
        return;
    }
    if (!isShareOn) {
        showAlert(meetingText("Please resume share first"), {meetingText("Ok")}, nullptr, true);
        return;
    }
    if (!DesktopAudio::containsBlackhold2()) {
        DesktopAudio::deteleteZUVMeetingOutput();
        showAlert(meetingText("Request to install blackhole plugin"), {meetingText("Ok"), meetingText("Cancel")},
                  [](bool confirmed) {
                      if (confirmed) DesktopAudio::installBlackHole();
                  },
                  true);
        return;
    }
    DesktopAudio::checkDefaultVolume();
    // An output that exists is used again; one is created only when there is none, and a failure
    // of that falls through to the last alert.
    if (DesktopAudio::containsZUVDesktopOutput() || DesktopAudio::createZUVMeetingOutput()) {
        DesktopAudio::checkAudioList();
        zuv::rtc::adapter::ZUVRTCPrivacyManager::hasMicrophonePrivacy([self, round](bool granted) {
            if (!granted) return;
            // The answer arrives on the engine's queue; the start runs on the main thread.
            QMetaObject::invokeMethod(qApp, [self, round] {
                // Tested here on the main thread, because the share may have ended or the toolbar
                // been deleted while the answer was on its way.
                if (self && self->shareRound == round) self->startDesktopAudio();
            });
        });
        return;
    }
    showAlert(meetingText("Create player failed"), {meetingText("Ok")}, nullptr, true);
}

// Cuts off what the ended share left open. Raising the round turns away late consent and a late
// answer to the hint, and the built-in boxes still open are rejected, which their callbacks see as
// not confirmed.
void ShareToolbarVC::shareEnded()
{
    TB_LOG("in");
    ++shareRound;
    // The next share must not check this one's window before a hand resume: it may be gone by then.
    shareWid = 0;
    // The conference starts computer sound with or without a share: a late "Ok" would send the
    // computer's sound to everyone with no toolbar left to stop it.
    for (auto* box : findChildren<QMessageBox*>()) box->reject();
}

// Only sends the request; isDesktopAudioOn is left for updateDesktopAudioState to set. There are
// no checks here, so resumeShare can call it without asking the user anything.
void ShareToolbarVC::startDesktopAudio()
{
    TB_LOG("in");
    SensorsDataInMeeting::addEventValue("com_meeting_share_device_audio", "", "status", 1);
    ConferenceManager::getInstance()->enableSharePCSound(true);
}

// Runs in full even when the sound is already off, as updateInfo uses it to start from a known
// state. It clears the resume mark as well, so a caller that wants the sound back must set the
// mark after this call.
void ShareToolbarVC::endDesktopAudio()
{
    TB_LOG("in");
    SensorsDataInMeeting::addEventValue("com_meeting_share_device_audio", "", "status", 0);
    ConferenceManager::getInstance()->enableSharePCSound(false);
    isDesktopAudioOn = false;
    p_updateDesktopAudioState();
    shouldStartDesktopAudioWhileResumeShare = false;
    DesktopAudio::endCheckDefaultPlayout();
    DesktopAudio::setLastDefaultOutputBack();
    // A muted microphone stays muted after the capture side changes back.
    if (!isAudioOn) {
        std::function<void()> muter;
        {
            std::lock_guard lock(g_hookMutex);
            muter = g_muter;
        }
        // The mute runs on a thread of its own so that the caller need not wait for it. It
        // captures a copy of the hook and nothing of the toolbar, which may be deleted meanwhile.
        std::thread([muter] {
            TB_LOG("mute microphone again");
            if (muter) muter();
        }).detach();
    }
}

// Acts only on a change, so a repeated notice does nothing. Turning off goes the full way through
// endDesktopAudio; turning on sets the flag and starts the check of the default output.
void ShareToolbarVC::updateDesktopAudioState(bool on)
{
    TB_LOG("in current:%d on:%d", isDesktopAudioOn ? 1 : 0, on ? 1 : 0);
    if (isDesktopAudioOn && !on) {
        endDesktopAudio();
    } else if (!isDesktopAudioOn && on) {
        isDesktopAudioOn = true;
        p_updateDesktopAudioState();
        DesktopAudio::startCheckDefaultPlayout();
    }
}

// Exactly one of the two audio buttons is shown, and the meter goes with audioBtn because it is
// drawn over it.
void ShareToolbarVC::updatePCAudioConnected(bool connected)
{
    TB_LOG("in");
    audioBtn->setVisible(connected);
    micViewInButton->setVisible(connected);
    pcAudioBtn->setVisible(!connected);
}

void ShareToolbarVC::p_updateDesktopAudioState()
{
    setImage(desktopAudioBtn, isDesktopAudioOn ? "images/toolbar_ShareAudioOn" : "images/toolbar_ShareAudioOff");
}
