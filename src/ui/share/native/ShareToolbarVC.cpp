#include "ShareToolbarVC.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>

#include <mutex>
#include <thread>

#include "AppData.h"
#include "ConferenceManager.h"
#include "QUIService.h"
#include "analytics/SensorsDataInMeeting.h"
#include "native/DesktopAudio.h"
#include "platform/system/UserDefaults.h"
#include "rtcadapter/manager/ZUVRTCPrivacyManager.h"
#include "util/Singleton.h"

#define TB_LOG(...) \
    qInfo("(%s:%d %s): %s", "ShareToolbarVC.cpp", __LINE__, __func__, qPrintable(QString::asprintf(__VA_ARGS__)))

namespace {

std::mutex g_hookMutex;
ShareToolbarVC::AlertPresenter g_alerts;
std::function<void()> g_muter;

QString meetingText(const char* key) { return QCoreApplication::translate("Meeting", key); }

void defaultAlert(QWidget* over, const QString& message, const QStringList& buttons, std::function<void(bool)> done)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, over);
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

ShareToolbarVC::ShareToolbarVC(QWidget* parent) : QWidget(parent)
{
    setObjectName("ShareToolbarVC");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* row = new QHBoxLayout(this);
    audioBtn = new QPushButton(this);
    audioBtn->setObjectName("audioBtn");
    micViewInButton = new QWidget(audioBtn);
    micViewInButton->setObjectName("micViewInButton");
    pcAudioBtn = new QPushButton(this);
    pcAudioBtn->setObjectName("pcAudioBtn");
    desktopAudioBtn = new QPushButton(this);
    desktopAudioBtn->setObjectName("desktopAudioBtn");
    row->addWidget(audioBtn);
    row->addWidget(pcAudioBtn);
    row->addWidget(desktopAudioBtn);
    connect(desktopAudioBtn, &QPushButton::clicked, this, [this] { desktopAudioClicked(desktopAudioBtn); });
    p_updateDesktopAudioState();
}

void ShareToolbarVC::p_startAutohideTimer()
{
    ++autohideStarts;
}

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
        if (!self) return;
        self->isShowingAlert = false;
        if (restartAutohide) self->p_startAutohideTimer();
        if (done) done(confirmed);
    });
}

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
    if (!hinted) {
        showAlert(meetingText("DesktopAudioShareHint"), {meetingText("Ok"), meetingText("Cancel")},
                  [self](bool confirmed) {
                      if (confirmed && self) self->desktopAudioClicked(nullptr);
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
    if (DesktopAudio::containsZUVDesktopOutput() || DesktopAudio::createZUVMeetingOutput()) {
        DesktopAudio::checkAudioList();
        zuv::rtc::adapter::ZUVRTCPrivacyManager::hasMicrophonePrivacy([self](bool granted) {
            if (!granted) return;
            // The answer arrives on the engine's queue; the start runs on the main thread.
            QMetaObject::invokeMethod(qApp, [self] {
                if (self) self->startDesktopAudio();
            });
        });
        return;
    }
    showAlert(meetingText("Create player failed"), {meetingText("Ok")}, nullptr, true);
}

void ShareToolbarVC::startDesktopAudio()
{
    TB_LOG("in");
    SensorsDataInMeeting::addEventValue("com_meeting_share_device_audio", "", "status", 1);
    ConferenceManager::getInstance()->enableSharePCSound(true);
}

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
        std::thread([muter] {
            TB_LOG("mute microphone again");
            if (muter) muter();
        }).detach();
    }
}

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

void ShareToolbarVC::updatePCAudioConnected(bool connected)
{
    TB_LOG("in");
    audioBtn->setVisible(connected);
    micViewInButton->setVisible(connected);
    pcAudioBtn->setVisible(!connected);
}

void ShareToolbarVC::p_updateDesktopAudioState()
{
    desktopAudioBtn->setProperty("image", isDesktopAudioOn ? QStringLiteral("images/toolbar_ShareAudioOn")
                                                           : QStringLiteral("images/toolbar_ShareAudioOff"));
}
