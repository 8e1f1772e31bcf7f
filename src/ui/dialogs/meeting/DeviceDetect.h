/*
 * Declares the members of a device check dialog: its widgets, the slots that react to them and the
 * state of a running test. The on_<object>_<signal> slots follow the pattern that
 * QMetaObject::connectSlotsByName matches against object names, so a rename on either side can
 * drop a connection without a compile error.
 */
#pragma once

#include "base/ZUVDialogExt.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;

namespace ZUVSDK {
class ISettingService;
}

// The modal device check: camera, microphone and speaker choice, microphone and speaker tests
// with their level meters (16 steps) and the two volume sliders.
class DeviceDetect : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit DeviceDetect(QWidget* parent = nullptr);
    ~DeviceDetect() override;

    void initDialog();
    void initCameraList();
    void initSpeakerList();
    void initMicrophoneList();
    void updateSpeakerVolume();
    void updateMicrophoneVolume();
    void stopMicrophoneDeviceTest();
    void stopSpeakerDeviceTest();
    bool handleSliderEvent(QSlider* slider, QEvent* event);
    // Filters events of other objects: returning true stops an event before its target sees it,
    // false lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QComboBox *comboBoxCamera = nullptr, *comboBoxMicrophone = nullptr, *comboBoxSpeaker = nullptr;
    QProgressBar *progressBarMic = nullptr, *progressBarSpeaker = nullptr;
    QPushButton *pushButtonMicTest = nullptr, *pushButtonSpeakerTest = nullptr, *pushButtonEnter = nullptr;
    QSlider *sliderMicrophoneVolume = nullptr, *sliderSpeakerVolume = nullptr;
    QLabel *labelMicIcon = nullptr, *labelSpeakerIcon = nullptr;

public slots:
    void on_comboBoxCamera_currentIndexChanged(int index);
    void on_comboBoxSpeaker_currentIndexChanged(int index);
    void on_comboBoxMicrophone_currentIndexChanged(int index);
    void on_pushButtonMicTest_clicked(bool checked);
    void on_pushButtonSpeakerTest_clicked(bool checked);
    void on_pushButtonEnter_clicked();
    void onComputerMicDeviceChanged(int count);
    void onComputerSpeakerDeviceChanged(int count);
    void onComputerCameraDeviceChanged(int count);

private:
    void refreshLevels();
    // Starts null, as the constructor takes no service, so it must be set before use.
    ZUVSDK::ISettingService* m_settingService = nullptr;
    QTimer* m_levelTimer = nullptr;
    // One flag per test, so the microphone and speaker tests are tracked apart from each other.
    bool m_micTest = false;
    bool m_speakerTest = false;
};
