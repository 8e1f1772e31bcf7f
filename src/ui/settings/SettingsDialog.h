#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "labels/BaseDialogEx.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTimer;
class QListWidget;
class QListWidgetItem;
class ZUVSkinButton;

namespace ZUVSDK {
class ISettingService;
}

// The meeting's settings window: page buttons on the left, the General, audio, Video (camera and
// virtual background), Recording and Debug pages on the right. Modeless, deletes itself on close;
// reaches the devices through the conference manager and the setting contexts.
class SettingsDialog : public BaseDialogEx {
    Q_OBJECT
public:
    // What the dialog asks of the meeting; the conference manager unless a test sets it.
    struct Meeting {
        std::function<int()> roomMode;
        std::function<int()> maxVideoNumPerPage;
        std::function<bool()> isAutoAdjustMicEnabled;
        std::function<bool()> ifFHDVideoSupport;
        std::function<bool()> isRecordEnabled;
        std::function<int()> maxNumPerPageInGrid;
    };
    static void setMeeting(Meeting meeting);

    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

    void setCurrPageIndex(int page);
    void initDialog();

    // The meter value of a level 0..100 on a 0..255 meter.
    static int meterValue(int level, int maximum = 255);
    // A device's list text: "default (%1)" for the default id, then the translated "default".
    static QString deviceText(const QString& id, const QString& name);
    // The high-DPI marker file, next to the application data folder.
    static QString highDpiMarkerPath();

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void on_stackedWidget_currentChanged(int index);
    void onRoomModeChanged(int mode, bool flag);
    void on_radioButtonGroup_buttonClicked(QAbstractButton* button);
    void onVirtualBGVideoPlayEvent(int code);

    void initCameraList();
    void initSpeakerList();
    void initMicrophoneList();
    void enableMicrophoneVolumeCtrl();
    void initVideoResolution();
    void on_checkBoxEnableHD_clicked(bool checked);
    void on_checkBoxEnableFullHD_clicked(bool checked);
    void on_checkBoxMuteAll_clicked(bool checked);
    void on_checkBoxDualMonitors_clicked(bool checked);
    void on_checkBoxSpeechExcitation_clicked(bool checked);
    void on_checkBoxShowTime_clicked(bool checked);
    void on_checkBoxFullScreenWhenViewShare_clicked(bool checked);
    void on_checkBoxShowGalleryViewVideo_clicked(bool checked);
    void on_checkBoxHighDPI_clicked(bool checked);
    void on_checkBoxPlayToneWhenJoin_clicked(bool checked);
    void on_checkBoxPlayToneWhenLeft_clicked(bool checked);
    void on_checkBoxMuteDefault_clicked(bool checked);
    void on_checkBoxAudioAnalogGain_clicked(bool checked);
    void on_checkBoxBeautyFilter_clicked(bool checked);
    void on_checkBoxEnableMirror_clicked(bool checked);
    void on_checkCloseVideoDefault_clicked(bool checked);
    void on_comboBoxNosieCancelation_currentIndexChanged(int index);
    void on_checkBoxAeroMode_clicked(bool checked);
    void on_checkBoxEnableGreenBorder_clicked(bool checked);
    void on_checkBoxEnableAppShare_clicked(bool checked);
    void on_checkBoxEnableDirectX_clicked(bool checked);
    void on_checkBoxEnableMouseCursor_clicked(bool checked);
    void on_checkBoxLayeredWindow_clicked(bool checked);
    void on_checkBoxVideoFilter_clicked(bool checked);
    void on_checkBoxEnableZRTCLog_clicked(bool checked);
    void on_checkBoxBigDropFrame_clicked(bool checked);
    void on_checkBoxSmallDropFrame_clicked(bool checked);
    void on_comboBoxShareFps_currentIndexChanged(int index);
    void on_pushButtonClearLog_clicked();
    void on_pushButtonLiveMusic_clicked();
    // The page buttons restyle on their "checked" property.
    void onPageButtonToggled(QAbstractButton* button, bool checked);
    void on_comboBoxCameraList_currentIndexChanged(int index);
    void on_comboBoxSpeakerList_currentIndexChanged(int index);
    void on_comboBoxMicrophoneList_currentIndexChanged(int index);
    void onComputerMicDeviceChanged(int count);
    void onComputerSpeakerDeviceChanged(int count);
    void onComputerCameraDeviceChanged(int count);
    bool handleSliderEvent(QSlider* slider, QEvent* event);
    void on_btnSpeakerTest_clicked(bool checked);
    void on_btnMicrTest_clicked(bool checked);
    void stopSpeakerDeviceTest();
    void stopMicrophoneDeviceTest();
    void on_slot_timerout();
    void startVideoPreview();
    void stopVideoPreview();
    void on_slot_micSpkVolumnChanged(uint mic, uint speaker);
    void onMicSpkVolumnChanged(uint mic, uint speaker);

private:
    void buildForm();
    void p_setupComboStyle();
    void fillAudioList(bool speaker);
    void setLayoutRowVisible(bool visible);
    void log(int level, const QString& text);
    // The hover tooltips of the info buttons, the HD box and the two test buttons.
    QPointer<QWidget>* tooltipSlot(QObject* control);
    void showTooltip(QObject* control);
    QPointer<QWidget> m_tipLayout, m_tipSpeech, m_tipHD, m_tipMic, m_tipSpeaker;

public:
    // The form's widgets, by their object names.
    QFrame* frameTitle = nullptr;
    QButtonGroup* buttonGroup = nullptr;
    QPushButton *btnGeneral = nullptr, *btnMicrophone = nullptr, *btnCamera = nullptr, *btnVirtualBg = nullptr,
                *btnRecording = nullptr, *pushButtonDebugPage = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QStackedWidget* stackedWidget_2 = nullptr;
    QCheckBox *checkBoxMuteAll = nullptr, *checkBoxSpeechExcitation = nullptr, *checkBoxShowTime = nullptr,
              *checkBoxFullScreenWhenViewShare = nullptr, *checkBoxShowGalleryViewVideo = nullptr,
              *checkBoxHighDPI = nullptr, *checkBoxDualMonitors = nullptr;
    QPushButton *btnSpeechInfo = nullptr, *btnDPIInfo = nullptr, *btnLayoutInfo = nullptr;
    QLabel* label_7 = nullptr;
    QComboBox *comboBoxSpeakerList = nullptr, *comboBoxMicrophoneList = nullptr, *comboBoxCameraList = nullptr,
              *comboBoxNosieCancelation = nullptr;
    QPushButton *btnSpeakerTest = nullptr, *btnMicrTest = nullptr;
    QProgressBar *progressBarSpeaker = nullptr, *progressBarMic = nullptr;
    QSlider *sliderSpeakerVolume = nullptr, *sliderMicrophoneVolume = nullptr;
    QCheckBox *checkBoxConnectSpeaker = nullptr, *checkBoxConnectDevice = nullptr, *checkBoxMuteDefault = nullptr,
              *checkBoxAudioAnalogGain = nullptr;
    QGroupBox *groupBox_3 = nullptr, *groupBox_4 = nullptr, *groupBoxNosieCancelation = nullptr;
    QLabel* HLine2 = nullptr;
    QWidget* widgetPreview = nullptr;
    QLabel* labelWarning = nullptr;
    QCheckBox *checkBoxEnableHD = nullptr, *checkBoxEnableFullHD = nullptr, *checkBoxBeautyFilter = nullptr,
              *checkBoxEnableMirror = nullptr, *checkCloseVideoDefault = nullptr;
    QLabel* label_12 = nullptr;
    QButtonGroup* radioButtonGroup = nullptr;
    QRadioButton *radioButton9Member = nullptr, *radioButton25Member = nullptr;
    QListWidget* listWidgetBg = nullptr;
    QLabel* labelVirtualBgOff = nullptr;  // why the background went off; hidden until then
    QScrollArea* scrollArea_2 = nullptr;
    QLineEdit* lineEditSavePath = nullptr;
    QPushButton* btnChangePath = nullptr;
    QCheckBox *checkBoxEnableGreenBorder = nullptr, *checkBoxEnableAppShare = nullptr;
    QCheckBox *checkBoxPlayToneWhenJoin = nullptr, *checkBoxPlayToneWhenLeft = nullptr;
    QCheckBox *checkBoxAeroMode = nullptr, *checkBoxEnableDirectX = nullptr, *checkBoxEnableMouseCursor = nullptr,
              *checkBoxLayeredWindow = nullptr, *checkBoxVideoFilter = nullptr, *checkBoxEnableZRTCLog = nullptr,
              *checkBoxBigDropFrame = nullptr, *checkBoxSmallDropFrame = nullptr;
    QComboBox* comboBoxShareFps = nullptr;
    QPushButton *pushButtonClearLog = nullptr, *pushButtonCreateShortCut = nullptr, *pushButtonLiveMusic = nullptr;
    QLineEdit* lineEditLiveMusic = nullptr;
    // The live background music file; an open-file dialog unless a test sets it.
    std::function<QString(QWidget*)> chooseMusic;

    // The recording folder: opened in the file browser (made when missing), changed to a folder
    // we can write to, never while a local recording of this meeting exists.
    void on_btnOpenPath_clicked();
    void on_btnChangePath_clicked();
    std::function<bool(const QString& folder)> openFolder;
    std::function<QString(QWidget*, const QString& start)> chooseFolder;
    std::function<void(QWidget*, const QString& title, const QString& text)> showMessage;

    // The camera backgrounds: none, the bundled pictures, the user's own (oldest first), the add
    // button last. Built once, half a second after initDialog.
    void initCameraBackgroundList();
    ZUVSkinButton* addCameraBgItem(const QString& image, bool deletable, const QString& objectName);
    QListWidgetItem* CreateListWidgetItem(QPushButton* button, QWidget* container);
    // Copies a picture into the user's backgrounds; false when refused or not copied.
    bool addCameraBgFile(const QString& file);
    // The folders of the bundled and of the user's backgrounds.
    struct CameraBgFolders {
        QString builtIn, user;
    };
    static void setCameraBgFolders(CameraBgFolders folders);
    static CameraBgFolders cameraBgFolders();
    // The picture to add (the open-file dialog) and the refusal of one (a message box).
    std::function<QString(QWidget*)> chooseImage;
    std::function<void(QWidget*)> refuseImage;
    QButtonGroup* cameraBgGroup = nullptr;
    ZUVSkinButton* cameraBgNone = nullptr;
    QPushButton* cameraBgAdd = nullptr;
    QListWidgetItem* cameraBgAddItem = nullptr;

private:
    void onCameraBgClicked(ZUVSkinButton* button);
    void onCameraBgClosed(ZUVSkinButton* button, const QString& path);
    void appendCameraBgAddButton();
    int m_pageIndex = 0;
    QTimer* m_levelTimer = nullptr;
    bool m_micTest = false;
    bool m_speakerTest = false;
    bool m_preview = false;
    QString m_currentCameraId;
    ZUVSDK::ISettingService* m_settingService = nullptr;
};
