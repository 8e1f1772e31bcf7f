/*
 * Shows the camera, microphone and speaker with their device lists, volumes and test buttons, and
 * applies changes at once through ConferenceManager. The constructor builds the widgets and links
 * the slots by name, then initDialog fills them from the setting service and subscribes to device
 * changes. A microphone test and a speaker test exclude each other: starting one first ends the
 * other, and they share one timer that moves the level meters. Slider events pass through
 * eventFilter, which sends the new volume to the matching device.
 */
#include "DeviceDetect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

#include <zuvsdk/IAudioSettingContext.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/IVideoSettingContext.h>

#include "ConferenceManager.h"
#include "DeviceControls.h"
#include "QMeetingService.h"

namespace {
// The label depends on the name alone; the first string is there for the signature that the list
// fillers call.
QString deviceText(const QString&, const QString& name) { return device_controls::listText(name); }
}  // namespace

DeviceDetect::DeviceDetect(QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName("DeviceDetect");
    setWindowTitle(tr("device_detect"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(10);
    auto group = [&](const char* name, const QString& title) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(name);
        column->addWidget(box);
        return box;
    };
    auto* camera = group("groupBox", tr("Camera"));
    auto* cl = new QVBoxLayout(camera);
    comboBoxCamera = new QComboBox(camera);
    comboBoxCamera->setObjectName("comboBoxCamera");
    cl->addWidget(comboBoxCamera);

    // Builds the same block for microphone and speaker. The widgets come in as references to the
    // member pointers, which are filled here, so the members are usable once the call returns.
    auto testGroup = [&](QGroupBox* box, QComboBox*& combo, const char* comboName, QLabel*& icon,
                         const char* iconName, QProgressBar*& meter, const char* meterName, QPushButton*& test,
                         const char* testName, const QString& testText, QSlider*& slider, const char* sliderName) {
        auto* l = new QVBoxLayout(box);
        combo = new QComboBox(box);
        combo->setObjectName(comboName);
        l->addWidget(combo);
        auto* row = new QHBoxLayout;
        icon = new QLabel(box);
        icon->setObjectName(iconName);
        meter = new QProgressBar(box);
        meter->setObjectName(meterName);
        meter->setTextVisible(false);
        test = new QPushButton(testText, box);
        test->setObjectName(testName);
        // Checkable, so clicked(bool) carries the new state: true starts a test, false stops it.
        test->setCheckable(true);
        row->addWidget(icon);
        row->addWidget(meter, 1);
        row->addWidget(test);
        l->addLayout(row);
        l->addWidget(new QLabel(tr("Volume"), box));
        slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(sliderName);
        l->addWidget(slider);
    };
    testGroup(group("groupBox_2", tr("Microphone")), comboBoxMicrophone, "comboBoxMicrophone", labelMicIcon,
              "labelMicIcon", progressBarMic, "progressBarMic", pushButtonMicTest, "pushButtonMicTest",
              tr("Microphone Test"), sliderMicrophoneVolume, "sliderMicrophoneVolume");
    testGroup(group("groupBox_3", tr("Speaker")), comboBoxSpeaker, "comboBoxSpeaker", labelSpeakerIcon,
              "labelSpeakerIcon", progressBarSpeaker, "progressBarSpeaker", pushButtonSpeakerTest,
              "pushButtonSpeakerTest", tr("Speaker Test"), sliderSpeakerVolume, "sliderSpeakerVolume");
    auto* enterRow = new QHBoxLayout;
    enterRow->addStretch();
    pushButtonEnter = new QPushButton(tr("Enter"), this);
    pushButtonEnter->setObjectName("pushButtonEnter");
    enterRow->addWidget(pushButtonEnter);
    enterRow->addStretch();
    column->addLayout(enterRow);
    // Runs after the naming and before initDialog, so the combo slots are already live when the
    // lists are filled.
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(400, 540);
    setAttribute(Qt::WA_DeleteOnClose);
    initDialog();
}

// A test runs in ConferenceManager, not in the dialog, so closing the window in the middle of one
// has to end it here. The flags keep the stop calls to tests that were started.
DeviceDetect::~DeviceDetect()
{
    if (m_levelTimer) m_levelTimer->stop();
    if (m_speakerTest) ConferenceManager::getInstance()->stopPlaybackDeviceTest();
    if (m_micTest) ConferenceManager::getInstance()->stopRecordingDeviceTest();
}

void DeviceDetect::initDialog()
{
    m_settingService = ConferenceManager::getInstance()->settingService();
    // Without a service the dialog stays with empty lists and no level timer, which is why the
    // test slots check the timer for null.
    if (!m_settingService) return;
    labelMicIcon->hide();
    labelSpeakerIcon->hide();
    for (QComboBox* combo : {comboBoxCamera, comboBoxMicrophone, comboBoxSpeaker}) combo->setView(new QListView(combo));
    initCameraList();
    initSpeakerList();
    initMicrophoneList();
    updateSpeakerVolume();
    updateMicrophoneVolume();
    m_levelTimer = new QTimer(this);
    // 50 ms gives about 20 meter updates a second. The timer is not started here but by a test.
    m_levelTimer->setInterval(50);
    connect(m_levelTimer, &QTimer::timeout, this, &DeviceDetect::refreshLevels);
    // Queued, so the lists are rebuilt later from the dialog's event loop and not inside the
    // service's signal. Qt drops calls still waiting when the dialog is destroyed.
    if (QMeetingService* service = QMeetingService::getInstance()) {
        connect(service, &QMeetingService::micDeviceCountChanged, this, &DeviceDetect::onComputerMicDeviceChanged,
                Qt::QueuedConnection);
        connect(service, &QMeetingService::speakerDeviceCountChanged, this,
                &DeviceDetect::onComputerSpeakerDeviceChanged, Qt::QueuedConnection);
        connect(service, &QMeetingService::cameraDeviceCountChanged, this,
                &DeviceDetect::onComputerCameraDeviceChanged, Qt::QueuedConnection);
    }
    sliderMicrophoneVolume->installEventFilter(this);
    sliderSpeakerVolume->installEventFilter(this);
}

// Rebuilds the list from the SDK and selects the device it marks as selected, or the first entry
// if none is marked. Without video settings the list is left empty.
void DeviceDetect::initCameraList()
{
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    // Clearing and filling move the current index. Blocked, or
    // on_comboBoxCamera_currentIndexChanged would set a camera that the user did not choose.
    QSignalBlocker block(comboBoxCamera);
    comboBoxCamera->clear();
    if (!video) return;
    // Starts without a mutex and takes the SDK's if there is one. It is held until the function
    // returns, so the count and the items are read under one lock.
    std::unique_lock<std::mutex> lock;
    if (std::mutex* m = video->getCameraListMutex()) lock = std::unique_lock<std::mutex>(*m);
    auto* list = video->getCameraList();
    const int count = list ? list->count() : 0;
    int selection = 0;
    for (int i = 0; i < count; ++i) {
        ZUVSDK::ICameraInfo* item = list->item(i);
        if (!item) continue;
        QString name = QString::fromWCharArray(item->getDeviceName() ? item->getDeviceName() : L"");
        const int at = name.indexOf(QLatin1String("default"));
        // 7 is the length of "default": in "default - Cam" the find gives 0 and the first seven
        // letters become the translated word. The search is case-sensitive and replaces the first
        // match.
        if (at >= 0) name.replace(at, 7, QCoreApplication::translate("QApplication", "default"));
        // The device id travels as item data; the selection slot reads it back from there.
        comboBoxCamera->insertItem(i, name, QString::fromWCharArray(item->getDeviceId() ? item->getDeviceId() : L""));
        if (item->isSelected()) selection = i;
    }
    if (count > 0) comboBoxCamera->setCurrentIndex(selection);
}

void DeviceDetect::initSpeakerList()
{
    auto* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr;
    const int count = device_controls::fillSpeakers(comboBoxSpeaker, audio, deviceText);
    // Two entries are the least a test can start with: the click slot turns down a list of one or
    // none.
    pushButtonSpeakerTest->setEnabled(count >= 2);
}

void DeviceDetect::initMicrophoneList()
{
    auto* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr;
    const int count = device_controls::fillMicrophones(comboBoxMicrophone, audio, deviceText);
    pushButtonMicTest->setEnabled(count >= 2);
}

// Reads the volume and its maximum from the SDK and resets the meter. It runs at the start and
// after each choice in the speaker list, since another device can have another volume and range.
void DeviceDetect::updateSpeakerVolume()
{
    auto* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr;
    if (!audio) return;
    float current = 0, max = 0;
    audio->getSpeakerVol(current);
    audio->getSpeakerMaxVol(max);
    // A maximum of 0, also what remains if the getter writes nothing, would leave the slider no
    // range, so 255 stands in.
    if (max == 0) max = 255;
    // refreshLevels passes this maximum on when it converts a level to a meter value.
    progressBarSpeaker->setRange(0, 16);
    progressBarSpeaker->setValue(0);
    // Setting range and value would emit valueChanged as if the user had moved the slider.
    QSignalBlocker block(sliderSpeakerVolume);
    sliderSpeakerVolume->setRange(0, int(max));
    sliderSpeakerVolume->setSingleStep(1);
    sliderSpeakerVolume->setValue(int(current));
}

// The microphone's counterpart of updateSpeakerVolume, with the same fallback of 255 and the same
// signal block.
void DeviceDetect::updateMicrophoneVolume()
{
    auto* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr;
    if (!audio) return;
    float current = 0, max = 0;
    audio->getMicVol(current);
    audio->getMicMaxVol(max);
    if (max == 0) max = 255;
    progressBarMic->setRange(0, 16);
    progressBarMic->setValue(0);
    QSignalBlocker block(sliderMicrophoneVolume);
    sliderMicrophoneVolume->setRange(0, int(max));
    sliderMicrophoneVolume->setSingleStep(1);
    sliderMicrophoneVolume->setValue(int(current));
}

void DeviceDetect::on_comboBoxCamera_currentIndexChanged(int index)
{
    // A combo box reports -1 when it is emptied or has no selection; there is no device to set
    // then.
    if (index < 0) return;
    // The UTF-8 buffer is a temporary that lives until the end of this statement, so the pointer
    // is good for the duration of the call.
    ConferenceManager::getInstance()->setVideoDevice(index, comboBoxCamera->itemData(index).toString().toUtf8().constData());
}

void DeviceDetect::on_comboBoxSpeaker_currentIndexChanged(int index)
{
    if (index < 0) return;
    ConferenceManager::getInstance()->setPlaybackDevice(comboBoxSpeaker->itemData(index).toString().toUtf8().constData());
    updateSpeakerVolume();
}

void DeviceDetect::on_comboBoxMicrophone_currentIndexChanged(int index)
{
    if (index < 0) return;
    ConferenceManager::getInstance()->setRecordingDevice(
        comboBoxMicrophone->itemData(index).toString().toUtf8().constData());
    updateMicrophoneVolume();
}

// Refills the list and ends a running test, as its device may be the one that went. The count from
// the signal is applied last and so overrides the button state set by initMicrophoneList.
void DeviceDetect::onComputerMicDeviceChanged(int count)
{
    initMicrophoneList();
    stopMicrophoneDeviceTest();
    pushButtonMicTest->setEnabled(count >= 2);
    sliderMicrophoneVolume->setEnabled(count >= 2);
}

void DeviceDetect::onComputerSpeakerDeviceChanged(int count)
{
    initSpeakerList();
    stopSpeakerDeviceTest();
    sliderSpeakerVolume->setEnabled(count >= 1);
    pushButtonSpeakerTest->setEnabled(count >= 1);
}

// The camera has no test to end and no volume to refresh, so the list is enough.
void DeviceDetect::onComputerCameraDeviceChanged(int)
{
    initCameraList();
}

// Also called directly with false to end a test. That path skips the first branch, so the two test
// slots do not call each other endlessly.
void DeviceDetect::on_pushButtonMicTest_clicked(bool checked)
{
    if (checked) {
        // Comes before the start below, because ending the speaker test also stops the shared
        // timer. setChecked does not emit clicked, so the slot is called by hand and the button is
        // reset separately.
        on_pushButtonSpeakerTest_clicked(false);
        pushButtonSpeakerTest->setChecked(false);
    }
    ConferenceManager* cm = ConferenceManager::getInstance();
    const QString name = QStringLiteral("on_pushButtonMicTest_clicked");
    cm->outputLog(2, QStringLiteral("[%1] in, checked:%2.").arg(name).arg(checked ? 1 : 0));
    // Clicking has already checked the button, so a refused start has to uncheck it. The speaker
    // test has been ended by then.
    if (checked && comboBoxMicrophone->count() <= 1) {
        m_micTest = false;
        pushButtonMicTest->setChecked(false);
        return;
    }
    m_micTest = checked;
    if (checked) {
        pushButtonMicTest->setText(QCoreApplication::translate("QApplication", "Stop Test"));
        cm->startRecordingDeviceTest(comboBoxMicrophone->currentData().toString().toStdString(),
                                     comboBoxSpeaker->currentData().toString().toStdString());
        if (m_levelTimer && !m_levelTimer->isActive()) m_levelTimer->start();
    } else {
        // Stopping the shared timer is fine here, as the other test is not running alongside this
        // one.
        if (m_levelTimer && m_levelTimer->isActive()) m_levelTimer->stop();
        pushButtonMicTest->setText(tr("Microphone Test"));
        cm->stopRecordingDeviceTest();
        // refreshLevels no longer writes this meter, so the last level would stay on show.
        progressBarMic->setValue(0);
    }
    cm->outputLog(2, QStringLiteral("[%1] out, checked:%2.").arg(name).arg(checked ? 1 : 0));
}

// The mirror of on_pushButtonMicTest_clicked, with the microphone test ended first. The start call
// takes just the speaker's id, where the microphone test passes both devices.
void DeviceDetect::on_pushButtonSpeakerTest_clicked(bool checked)
{
    if (checked) {
        on_pushButtonMicTest_clicked(false);
        pushButtonMicTest->setChecked(false);
    }
    ConferenceManager* cm = ConferenceManager::getInstance();
    const QString name = QStringLiteral("on_pushButtonSpeakerTest_clicked");
    cm->outputLog(2, QStringLiteral("[%1] in, checked:%2.").arg(name).arg(checked ? 1 : 0));
    if (checked && comboBoxSpeaker->count() <= 1) {
        m_speakerTest = false;
        pushButtonSpeakerTest->setChecked(false);
        return;
    }
    m_speakerTest = checked;
    if (checked) {
        pushButtonSpeakerTest->setText(QCoreApplication::translate("QApplication", "Stop Test"));
        cm->startPlaybackDeviceTest(comboBoxSpeaker->currentData().toString().toStdString());
        if (m_levelTimer && !m_levelTimer->isActive()) m_levelTimer->start();
    } else {
        if (m_levelTimer && m_levelTimer->isActive()) m_levelTimer->stop();
        pushButtonSpeakerTest->setText(tr("Speaker Test"));
        cm->stopPlaybackDeviceTest();
        progressBarSpeaker->setValue(0);
    }
    cm->outputLog(2, QStringLiteral("[%1] out, checked:%2.").arg(name).arg(checked ? 1 : 0));
}

void DeviceDetect::on_pushButtonEnter_clicked()
{
    accept();
}

// Does nothing but log when no test runs. Otherwise the slot ends the test and setChecked then
// brings the button in line, since calling the slot does not change it.
void DeviceDetect::stopMicrophoneDeviceTest()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1], in.").arg("stopMicrophoneDeviceTest"));
    if (!m_micTest) return;
    on_pushButtonMicTest_clicked(false);
    pushButtonMicTest->setChecked(false);
}

void DeviceDetect::stopSpeakerDeviceTest()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1], in.").arg("stopSpeakerDeviceTest"));
    if (!m_speakerTest) return;
    on_pushButtonSpeakerTest_clicked(false);
    pushButtonSpeakerTest->setChecked(false);
}

// Polls the current level on each timer tick and moves the meter of the running test; the other
// meter keeps its value.
void DeviceDetect::refreshLevels()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    if (m_speakerTest)
        progressBarSpeaker->setValue(
            device_controls::meterValue(cm->getPlaybackCurVolumeLevel(), progressBarSpeaker->maximum()));
    if (m_micTest)
        progressBarMic->setValue(device_controls::meterValue(cm->getRecordingCurVolumeLevel(), progressBarMic->maximum()));
}

bool DeviceDetect::handleSliderEvent(QSlider* slider, QEvent* event)
{
    // The shared helper interprets the event and calls back with a volume; comparing the slider
    // decides whether it goes to the speaker or the microphone.
    return device_controls::handleVolumeSlider(slider, event, [this, slider](int value) {
        if (slider == sliderSpeakerVolume)
            ConferenceManager::getInstance()->setLocalSpeakerVolume(value);
        else
            ConferenceManager::getInstance()->setLocalMicVolume(value);
    });
}

bool DeviceDetect::eventFilter(QObject* watched, QEvent* event)
{
    // The comparison also makes the cast sound: past it, watched is one of the two sliders.
    // Returning true would keep the event from the slider.
    if (watched == sliderSpeakerVolume || watched == sliderMicrophoneVolume)
        return handleSliderEvent(static_cast<QSlider*>(watched), event);
    return ZUVDialogExt::eventFilter(watched, event);
}
