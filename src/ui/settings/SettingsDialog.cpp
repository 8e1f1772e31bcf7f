/*
 * Builds and runs the meeting settings window: general, audio, video with virtual backgrounds,
 * recording and debug pages. The constructor lays out the form, loads the current values from the
 * setting service, then sets up the hooks, the level timer and the connections to the meeting
 * service. From then on a control's slot writes its change straight to the service, the manager or
 * a signal; there is no apply step. Slots bound to clicked() are not run by setChecked(), and the
 * loading code relies on that. Device tests and the camera preview are tracked by flags and end on
 * a page change, on device changes and in the destructor.
 */
#include "MeetingMenuManager.h"
#include "hubs/MenuManager.h"
#include "SettingsDialog.h"

#include <ConferenceText.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QCursor>
#include <QDesktopServices>

#include "platform/system/FileManager.h"
#include "window/TranslucentWindow.h"
#include <QTemporaryFile>
#include <QUrl>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <mutex>

#include <zuvsdk/IAudioSettingContext.h>
#include <zuvsdk/IOtherSettingContexts.h>
#include <zuvsdk/ISettingService.h>
#include <zuvsdk/IVideoSettingContext.h>

#include "AppConfig.h"
#include "ArrowTooltip.h"
#include "MacHelper.h"
#include "DeviceControls.h"
#include "AppData.h"
#include "ConferenceManager.h"
#include "LocalRecordService.h"
#include "buttons/ZUVSkinButton.h"
#include "dialogs/CustomMessageBox.h"
#include "hubs/ToastManager.h"
#include "util/UserImages.h"
#include "QMeetingService.h"
#include "ShareSelectDialog.h"
#include "QUIService.h"
#include "analytics/SensorsDataInMeeting.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

// One table for the whole process, created at the first call. Its initialisers go by position, so
// a new entry must stand where the struct declares it. The entries ask the singletons at each call
// and hold no values themselves.
SettingsDialog::Meeting& meeting()
{
    static SettingsDialog::Meeting m{
        [] { return ConferenceManager::getInstance()->roomMode(); },
        [] { return ConferenceManager::getInstance()->maxVideoNumPerPage(); },
        [] { return ConferenceManager::getInstance()->isAutoAdjustMicEnabled(); },
        [] { return ConferenceManager::getInstance()->ifFHDVideoSupport(); },
        [] {
            // Either kind of recording is enough to show the recording page and to load its
            // folder.
            return ConferenceManager::getInstance()->isLocalRecordEnabled() ||
                   ConferenceManager::getInstance()->isCloudRecordEnabled();
        },
        [] { return Singleton<AppConfig>::instance()->maxNumPerPageInGrid(); },
    };
    return m;
}

AppData* appData() { return Singleton<AppData>::instance(); }

// The camera list uses this shorter form of device_controls::listText(): it translates the first
// "default" but does not look the whole name up afterwards.
QString replaceFirstDefault(QString name)
{
    const int at = name.indexOf(QLatin1String("default"));
    if (at >= 0) name.replace(at, 7, QCoreApplication::translate("QApplication", "default"));
    return name;
}

// Creates the widget when none is passed; one that is passed keeps the parent it was built with
// and is only named. The names are more than labels: connectSlotsByName() finds the on_..._...
// slots through them, so renaming a control cuts it off from its slot.
template <typename T>
T* named(QWidget* parent, const char* name, T* widget = nullptr)
{
    if (!widget) widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox* checkBox(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* box = named<QCheckBox>(parent, name);
    box->setText(text);
    if (layout) layout->addWidget(box);
    return box;
}

}  // namespace

void SettingsDialog::setMeeting(Meeting next)
{
    // Only the functions that are set replace their counterparts, so a caller can swap one and
    // leave the rest. The change holds for the whole process from the next read on; what an open
    // dialog has already shown is not refreshed.
    Meeting& m = meeting();
    if (next.roomMode) m.roomMode = std::move(next.roomMode);
    if (next.maxVideoNumPerPage) m.maxVideoNumPerPage = std::move(next.maxVideoNumPerPage);
    if (next.isAutoAdjustMicEnabled) m.isAutoAdjustMicEnabled = std::move(next.isAutoAdjustMicEnabled);
    if (next.ifFHDVideoSupport) m.ifFHDVideoSupport = std::move(next.ifFHDVideoSupport);
    if (next.isRecordEnabled) m.isRecordEnabled = std::move(next.isRecordEnabled);
    if (next.maxNumPerPageInGrid) m.maxNumPerPageInGrid = std::move(next.maxNumPerPageInGrid);
}

QString SettingsDialog::deviceText(const QString& id, const QString& rawName)
{
    QString name = rawName;
    // The system's default device is recognised by its id in any letter case. Id "Default" with
    // the name "USB Mic" becomes "default (USB Mic)", and without a name just "default", each in
    // tr()'s translation; listText() then does its own lookups on the result.
    if (id.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        name = name.isEmpty() ? tr("default") : tr("default (%1)").arg(name);
    return device_controls::listText(name);
}

void SettingsDialog::log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

// Creates the widgets and their connections without reading a setting. It must run first in the
// constructor, since the code after it uses the widget members without checking them.
void SettingsDialog::buildForm()
{
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bgFrame = named<QFrame>(this, "bgFrame");
    outer->addWidget(bgFrame);
    auto* column = new QVBoxLayout(bgFrame);
    column->setContentsMargins(0, 0, 0, 0);
    frameTitle = named<QFrame>(bgFrame, "frameTitle");
    auto* titleRow = new QHBoxLayout(frameTitle);
    titleRow->addWidget(named<QLabel>(frameTitle, "labelTitle", new QLabel(tr("Meeting Settings"), frameTitle)));
    column->addWidget(frameTitle);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout_2");
    column->addLayout(row, 1);

    auto* frame = named<QFrame>(bgFrame, "frame");
    auto* buttons = new QVBoxLayout(frame);
    buttons->setSpacing(4);
    buttons->setContentsMargins(0, 16, 0, 0);
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setObjectName("buttonGroup");
    // The group is exclusive by Qt's default, so checking one page button unchecks the one before
    // it. The button only marks the page; the clicked() connections further down do the switching.
    auto pageButton = [&](const char* name, const QString& text) {
        auto* b = named<QPushButton>(frame, name);
        b->setText(text);
        b->setFlat(true);
        b->setCheckable(true);
        buttonGroup->addButton(b);
        buttons->addWidget(b);
        return b;
    };
    btnGeneral = pageButton("btnGeneral", tr("General"));
    btnGeneral->setChecked(true);
    btnMicrophone = pageButton("btnMicrophone", tr("Microphone Setting"));
    btnCamera = pageButton("btnCamera", tr("Video"));
    btnVirtualBg = pageButton("btnVirtualBg", tr("Virtual Background"));
    btnRecording = pageButton("btnRecording", tr("Recording"));
    pushButtonDebugPage = pageButton("pushButtonDebugPage", tr("Debug"));
    buttons->addStretch();
    row->addWidget(frame);

    // A page's index is its place in the order of the addWidget() calls below, 0 to 4. The button
    // connections, setCurrPageIndex() and on_stackedWidget_currentChanged() use these numbers, so
    // a new page belongs at the end unless they change as well.
    stackedWidget = named<QStackedWidget>(bgFrame, "stackedWidget");
    row->addWidget(stackedWidget, 1);

    // 0 General
    auto* general = named<QWidget>(stackedWidget, "pageGeneral");
    auto* generalLayout = new QVBoxLayout(general);
    auto* notification = named<QGroupBox>(general, "groupBox");
    notification->setTitle(tr("Notification"));
    auto* nl = new QVBoxLayout(notification);
    checkBoxMuteAll = checkBox(notification, nl, "checkBoxMuteAll", tr("Auto mute member when join"));
    checkBoxPlayToneWhenJoin =
        checkBox(notification, nl, "checkBoxPlayToneWhenJoin", tr("Play ring when user join meeting"));
    checkBoxPlayToneWhenLeft =
        checkBox(notification, nl, "checkBoxPlayToneWhenLeft", tr("Play ring when user leave meeting"));
    generalLayout->addWidget(notification);
    auto* common = named<QGroupBox>(general, "groupBox_2");
    common->setTitle(tr("Common"));
    auto* cl = new QVBoxLayout(common);
    checkBoxDualMonitors = checkBox(common, cl, "checkBoxDualMonitors", tr("Use dual monitors"));
    auto* speechRow = new QHBoxLayout;
    checkBoxSpeechExcitation = checkBox(common, speechRow, "checkBoxSpeechExcitation", tr("Turn on speech excitation"));
    btnSpeechInfo = named<QPushButton>(common, "btnSpeechInfo");
    speechRow->addWidget(btnSpeechInfo);
    label_7 = named<QLabel>(common, "label_7");
    speechRow->addWidget(label_7, 1);
    cl->addLayout(speechRow);
    checkBoxShowTime = checkBox(common, cl, "checkBoxShowTime", tr("Show meeting connected time"));
    checkBoxFullScreenWhenViewShare = checkBox(common, cl, "checkBoxFullScreenWhenViewShare",
                                               tr("Enter full screen automatically when viewing screen shared by others"));
    checkBoxShowGalleryViewVideo = checkBox(common, cl, "checkBoxShowGalleryViewVideo", tr("Show video area"));
    checkBoxShowGalleryViewVideo->setChecked(true);
    auto* dpiRow = new QHBoxLayout;
    checkBoxHighDPI = checkBox(common, dpiRow, "checkBoxHighDPI", tr("High DPI"));
    btnDPIInfo = named<QPushButton>(common, "btnDPIInfo");
    dpiRow->addWidget(btnDPIInfo);
    dpiRow->addStretch();
    cl->addLayout(dpiRow);
    generalLayout->addWidget(common);
    generalLayout->addStretch();
    stackedWidget->addWidget(general);

    // 1 audio
    auto* audioPage = named<QWidget>(stackedWidget, "pageAudioSettings");
    auto* audioOuter = new QVBoxLayout(audioPage);
    auto* scrollArea = named<QScrollArea>(audioPage, "scrollArea");
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    auto* audio = named<QWidget>(scrollArea, "scrollAreaWidgetContents");
    auto* al = new QVBoxLayout(audio);
    al->setSpacing(16);
    groupBox_3 = named<QGroupBox>(audio, "groupBox_3");
    groupBox_3->setTitle(tr("Speaker"));
    auto* sl = new QVBoxLayout(groupBox_3);
    auto* grid = new QGridLayout;
    grid->setObjectName("gridLayout");
    comboBoxSpeakerList = named<QComboBox>(groupBox_3, "comboBoxSpeakerList");
    btnSpeakerTest = named<QPushButton>(groupBox_3, "btnSpeakerTest");
    btnSpeakerTest->setText(tr("Speaker Test"));
    btnSpeakerTest->setCheckable(true);
    grid->addWidget(comboBoxSpeakerList, 0, 0);
    grid->addWidget(btnSpeakerTest, 0, 1);
    grid->addWidget(named<QLabel>(groupBox_3, "label_5", new QLabel(tr("Output Level"), groupBox_3)), 1, 0);
    progressBarSpeaker = named<QProgressBar>(groupBox_3, "progressBarSpeaker");
    progressBarSpeaker->setTextVisible(false);
    grid->addWidget(progressBarSpeaker, 2, 0);
    grid->addWidget(named<QLabel>(groupBox_3, "label_6", new QLabel(tr("Output Volume"), groupBox_3)), 3, 0);
    sliderSpeakerVolume = named<QSlider>(groupBox_3, "sliderSpeakerVolume", new QSlider(Qt::Horizontal, groupBox_3));
    grid->addWidget(sliderSpeakerVolume, 4, 0);
    sl->addLayout(grid);
    checkBoxConnectSpeaker =
        checkBox(groupBox_3, sl, "checkBoxConnectSpeaker", tr("Auto connect speaker device when join"));
    al->addWidget(groupBox_3);
    groupBox_4 = named<QGroupBox>(audio, "groupBox_4");
    groupBox_4->setTitle(tr("Microphone"));
    auto* ml = new QVBoxLayout(groupBox_4);
    auto* grid2 = new QGridLayout;
    grid2->setObjectName("gridLayout_2");
    comboBoxMicrophoneList = named<QComboBox>(groupBox_4, "comboBoxMicrophoneList");
    btnMicrTest = named<QPushButton>(groupBox_4, "btnMicrTest");
    btnMicrTest->setText(tr("Mic Test"));
    btnMicrTest->setCheckable(true);
    grid2->addWidget(comboBoxMicrophoneList, 0, 0);
    grid2->addWidget(btnMicrTest, 0, 1);
    grid2->addWidget(named<QLabel>(groupBox_4, "label", new QLabel(tr("Input Level"), groupBox_4)), 1, 0);
    progressBarMic = named<QProgressBar>(groupBox_4, "progressBarMic");
    progressBarMic->setTextVisible(false);
    grid2->addWidget(progressBarMic, 2, 0);
    grid2->addWidget(named<QLabel>(groupBox_4, "label_2", new QLabel(tr("Input Volume"), groupBox_4)), 3, 0);
    sliderMicrophoneVolume =
        named<QSlider>(groupBox_4, "sliderMicrophoneVolume", new QSlider(Qt::Horizontal, groupBox_4));
    grid2->addWidget(sliderMicrophoneVolume, 4, 0);
    ml->addLayout(grid2);
    checkBoxConnectDevice =
        checkBox(groupBox_4, ml, "checkBoxConnectDevice", tr("Auto connect microphone device when join"));
    checkBoxMuteDefault = checkBox(groupBox_4, ml, "checkBoxMuteDefault", tr("Default mute when join"));
    checkBoxAudioAnalogGain = checkBox(groupBox_4, ml, "checkBoxAudioAnalogGain", tr("Enable audio analog gain"));
    al->addWidget(groupBox_4);
    HLine2 = named<QLabel>(audio, "HLine2");
    HLine2->setFixedHeight(1);
    al->addWidget(HLine2);
    groupBoxNosieCancelation = named<QGroupBox>(audio, "groupBoxNosieCancelation");
    groupBoxNosieCancelation->setTitle(tr("Advanced settings"));
    auto* nc = new QVBoxLayout(groupBoxNosieCancelation);
    nc->addWidget(named<QLabel>(groupBoxNosieCancelation, "label_4",
                                new QLabel(tr("Background noise cancelation"), groupBoxNosieCancelation)));
    comboBoxNosieCancelation = named<QComboBox>(groupBoxNosieCancelation, "comboBoxNosieCancelation");
    // The position of an entry is the level sent to the audio settings, from 0 for "Disable" to 3
    // for "High". Reordering the texts would change what a choice means.
    comboBoxNosieCancelation->addItems({tr("Disable"), tr("Low (For slightly noisy)"), tr("Medium (For noisy)"),
                                        tr("High (For extreme noisy)")});
    nc->addWidget(comboBoxNosieCancelation);
    al->addWidget(groupBoxNosieCancelation);
    al->addStretch();
    scrollArea->setWidget(audio);
    audioOuter->addWidget(scrollArea);
    stackedWidget->addWidget(audioPage);

    // 2 video
    auto* videoPage = named<QWidget>(stackedWidget, "pageVideoSettings");
    auto* videoOuter = new QVBoxLayout(videoPage);
    scrollArea_2 = named<QScrollArea>(videoPage, "scrollArea_2");
    scrollArea_2->setFrameShape(QFrame::NoFrame);
    scrollArea_2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_2->setWidgetResizable(true);
    auto* video = named<QWidget>(scrollArea_2, "scrollAreaWidgetContents_2");
    auto* vl = new QVBoxLayout(video);
    vl->setSpacing(24);
    widgetPreview = named<QWidget>(video, "widgetPreview");
    widgetPreview->setMinimumHeight(200);
    auto* pl = new QVBoxLayout(widgetPreview);
    pl->setContentsMargins(1, 1, 1, 1);
    labelWarning = named<QLabel>(widgetPreview, "labelWarning", new QLabel(tr("No camera"), widgetPreview));
    labelWarning->setAlignment(Qt::AlignCenter);
    pl->addWidget(labelWarning);
    vl->addWidget(widgetPreview);
    // The video page holds a second stack under the preview: 0 is the camera settings, 1 the
    // virtual backgrounds. Both share the preview above them.
    stackedWidget_2 = named<QStackedWidget>(video, "stackedWidget_2");
    stackedWidget_2->setMinimumHeight(200);
    auto* pageCommon = named<QWidget>(stackedWidget_2, "pageCommon");
    auto* cm = new QVBoxLayout(pageCommon);
    cm->setContentsMargins(0, 0, 0, 0);
    cm->addWidget(named<QLabel>(pageCommon, "label_3", new QLabel(tr("Camera"), pageCommon)));
    comboBoxCameraList = named<QComboBox>(pageCommon, "comboBoxCameraList");
    cm->addWidget(comboBoxCameraList);
    cm->addWidget(named<QLabel>(pageCommon, "label_8", new QLabel(tr("Video Settings"), pageCommon)));
    auto* hdRow = new QHBoxLayout;
    checkBoxEnableHD = checkBox(pageCommon, hdRow, "checkBoxEnableHD", tr("Enable HD"));
    checkBoxEnableFullHD = checkBox(pageCommon, hdRow, "checkBoxEnableFullHD", tr("Enable FHD"));
    checkBoxBeautyFilter = checkBox(pageCommon, hdRow, "checkBoxBeautyFilter", tr("Enable beauty filter"));
    checkBoxEnableMirror = checkBox(pageCommon, hdRow, "checkBoxEnableMirror", tr("Enable mirror effect"));
    hdRow->addStretch();
    cm->addLayout(hdRow);
    auto* layoutRow = new QHBoxLayout;
    label_12 = named<QLabel>(pageCommon, "label_12", new QLabel(tr("View Layout"), pageCommon));
    layoutRow->addWidget(label_12);
    btnLayoutInfo = named<QPushButton>(pageCommon, "btnLayoutInfo");
    layoutRow->addWidget(btnLayoutInfo);
    layoutRow->addStretch();
    cm->addLayout(layoutRow);
    auto* radioRow = new QHBoxLayout;
    radioButtonGroup = new QButtonGroup(this);
    // The slot on_radioButtonGroup_buttonClicked() is found through this name, just as with the
    // widgets.
    radioButtonGroup->setObjectName("radioButtonGroup");
    radioButton9Member = named<QRadioButton>(pageCommon, "radioButton9Member");
    radioButton9Member->setText(tr("9 participants"));
    radioButton9Member->setChecked(true);
    radioButton25Member = named<QRadioButton>(pageCommon, "radioButton25Member");
    radioButton25Member->setText(tr("25 participants"));
    radioButtonGroup->addButton(radioButton9Member);
    radioButtonGroup->addButton(radioButton25Member);
    radioRow->addWidget(radioButton9Member);
    radioRow->addWidget(radioButton25Member);
    radioRow->addStretch();
    cm->addLayout(radioRow);
    checkCloseVideoDefault = checkBox(pageCommon, cm, "checkCloseVideoDefault", tr("Default close video when join"));
    cm->addStretch();
    stackedWidget_2->addWidget(pageCommon);
    auto* pageVirtualBg = named<QWidget>(stackedWidget_2, "pageVirtualBg");
    auto* bl = new QVBoxLayout(pageVirtualBg);
    listWidgetBg = named<QListWidget>(pageVirtualBg, "listWidgetBg");
    listWidgetBg->setViewMode(QListView::IconMode);
    listWidgetBg->setResizeMode(QListView::Adjust);
    listWidgetBg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listWidgetBg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bl->addWidget(listWidgetBg);
    // Stays hidden until onVirtualBGVideoPlayEvent() has a reason to show; the next click on a
    // background hides it again.
    labelVirtualBgOff = named<QLabel>(pageVirtualBg, "labelVirtualBgOff");
    labelVirtualBgOff->setWordWrap(true);
    labelVirtualBgOff->hide();
    bl->addWidget(labelVirtualBgOff);
    stackedWidget_2->addWidget(pageVirtualBg);
    vl->addWidget(stackedWidget_2);
    vl->addStretch();
    scrollArea_2->setWidget(video);
    videoOuter->addWidget(scrollArea_2);
    stackedWidget->addWidget(videoPage);

    // 3 recording
    auto* record = named<QWidget>(stackedWidget, "pageRecordSettings");
    auto* rl = new QVBoxLayout(record);
    rl->addWidget(named<QLabel>(record, "labelRecord", new QLabel(tr("Save local recording files to"), record)));
    auto* pathRow = new QHBoxLayout;
    auto* frameRecordPath = named<QFrame>(record, "frameRecordPath");
    auto* fl = new QHBoxLayout(frameRecordPath);
    lineEditSavePath = named<QLineEdit>(frameRecordPath, "lineEditSavePath");
    fl->addWidget(lineEditSavePath);
    btnChangePath = named<QPushButton>(frameRecordPath, "btnChangePath");
    btnChangePath->setText(tr("Change"));
    fl->addWidget(btnChangePath);
    pathRow->addWidget(frameRecordPath);
    auto* open = named<QPushButton>(record, "btnOpenPath");
    open->setText(tr("Open"));
    connect(open, &QPushButton::clicked, this, &SettingsDialog::on_btnOpenPath_clicked);
    connect(btnChangePath, &QPushButton::clicked, this, &SettingsDialog::on_btnChangePath_clicked);
    pathRow->addWidget(open);
    rl->addLayout(pathRow);
    rl->addStretch();
    stackedWidget->addWidget(record);

    // 4 debug
    auto* debug = named<QWidget>(stackedWidget, "pageDebug");
    auto* dl = new QVBoxLayout(debug);
    dl->setSpacing(12);
    dl->setContentsMargins(40, 20, 40, 30);
    checkBoxAeroMode = checkBox(debug, dl, "checkBoxAeroMode", tr("Turn off Windows 7 Aero mode in screen sharing"));
    checkBoxEnableGreenBorder = checkBox(debug, dl, "checkBoxEnableGreenBorder", tr("Show green border when share"));
    checkBoxEnableAppShare = checkBox(debug, dl, "checkBoxEnableAppShare", tr("Enable to share application"));
    checkBoxEnableDirectX = checkBox(debug, dl, "checkBoxEnableDirectX", tr("Enable DirectX capture when share"));
    checkBoxEnableMouseCursor =
        checkBox(debug, dl, "checkBoxEnableMouseCursor", tr("Enable capture mouse cursor when share"));
    checkBoxLayeredWindow = checkBox(debug, dl, "checkBoxLayeredWindow", tr("Enable capture layered windows"));
    checkBoxVideoFilter =
        checkBox(debug, dl, "checkBoxVideoFilter", tr("Enable video filter when viewing screen shared by others"));
    auto* fpsRow = new QHBoxLayout;
    fpsRow->addWidget(named<QLabel>(debug, "label_10", new QLabel(tr("Screen capture frame"), debug)));
    comboBoxShareFps = named<QComboBox>(debug, "comboBoxShareFps");
    // The texts are the values: on_comboBoxShareFps_currentIndexChanged() converts the chosen text
    // to a number, so the order here is free but each entry must be a plain integer.
    comboBoxShareFps->addItems({QStringLiteral("15"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("3")});
    fpsRow->addWidget(comboBoxShareFps);
    fpsRow->addStretch();
    dl->addLayout(fpsRow);
    auto* logRow = new QHBoxLayout;
    checkBoxEnableZRTCLog =
        checkBox(debug, logRow, "checkBoxEnableZRTCLog", tr("Write the media engine log"));
    pushButtonClearLog = named<QPushButton>(debug, "pushButtonClearLog");
    pushButtonClearLog->setText(tr("Clear Logs"));
    logRow->addWidget(pushButtonClearLog);
    pushButtonCreateShortCut = named<QPushButton>(debug, "pushButtonCreateShortCut");
    pushButtonCreateShortCut->setText(tr("Create ShortCut"));
    logRow->addWidget(pushButtonCreateShortCut);
    logRow->addStretch();
    dl->addLayout(logRow);
    checkBoxBigDropFrame = checkBox(debug, dl, "checkBoxBigDropFrame", tr("Drop frames in the large video"));
    checkBoxSmallDropFrame =
        checkBox(debug, dl, "checkBoxSmallDropFrame", tr("Drop frames in the small videos"));
    auto* musicRow = new QHBoxLayout;
    musicRow->addWidget(named<QLabel>(debug, "label_11", new QLabel(tr("Live background music"), debug)));
    lineEditLiveMusic = named<QLineEdit>(debug, "lineEditLiveMusic");
    lineEditLiveMusic->setReadOnly(true);
    musicRow->addWidget(lineEditLiveMusic, 1);
    pushButtonLiveMusic = named<QPushButton>(debug, "pushButtonLiveMusic");
    pushButtonLiveMusic->setText(tr("Modify"));
    musicRow->addWidget(pushButtonLiveMusic);
    dl->addLayout(musicRow);
    dl->addStretch();
    stackedWidget->addWidget(debug);

    stackedWidget->setCurrentIndex(0);
    stackedWidget_2->setCurrentIndex(0);

    connect(btnGeneral, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(0); });
    connect(btnMicrophone, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(1); });
    // Video and virtual background are both page 2 of the outer stack. Moving between them leaves
    // the outer index alone, so on_stackedWidget_currentChanged() does not run and the preview
    // goes on without a restart.
    connect(btnCamera, &QPushButton::clicked, this, [this] {
        stackedWidget->setCurrentIndex(2);
        stackedWidget_2->setCurrentIndex(0);
    });
    connect(btnVirtualBg, &QPushButton::clicked, this, [this] {
        stackedWidget->setCurrentIndex(2);
        stackedWidget_2->setCurrentIndex(1);
    });
    connect(btnRecording, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(3); });
    connect(pushButtonDebugPage, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(4); });
    // buttonToggled also fires for setChecked(), while buttonClicked below fires for a click. That
    // is why setCurrPageIndex() can check a button without wiping out its own request.
    connect(buttonGroup, &QButtonGroup::buttonToggled, this, &SettingsDialog::onPageButtonToggled);
    // A page the person picks overrides the one the opener asked for and has not shown yet.
    connect(buttonGroup, &QButtonGroup::buttonClicked, this, [this] { m_pageIndex = -1; });
    // Has to come last, because it only binds children that exist and have their names by now.
    // Coming after the addItems() calls also keeps the combo slots silent while the noise and
    // frame rate lists are filled.
    QMetaObject::connectSlotsByName(this);
}

void SettingsDialog::p_setupComboStyle()
{
    // Each combo gets a list view of its own, with the combo as parent, so the view goes when the
    // combo goes.
    for (QComboBox* combo : {comboBoxCameraList, comboBoxSpeakerList, comboBoxMicrophoneList, comboBoxNosieCancelation})
    {
        auto* view = new QListView(combo);
        view->setObjectName(QStringLiteral("listView"));  // found by name while its list is open
        combo->setView(view);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{comboBoxCameraList, comboBoxSpeakerList, comboBoxMicrophoneList,
                                                      checkBoxSpeechExcitation, checkBoxShowTime})
        w->setProperty("osProperty", QStringLiteral("mac"));
}

SettingsDialog::SettingsDialog(QWidget* parent) : BaseDialogEx(parent)
{
    buildForm();
    // Closing the dialog deletes it, so the destructor is where a test or preview still running
    // gets stopped. Code that keeps a pointer to the dialog must expect it to vanish on close.
    setAttribute(Qt::WA_DeleteOnClose);
    zuv::platform::makeOpaqueWindow(this);
    setWindowTitle(tr("Meeting Settings"));
    p_setupComboStyle();
    // Each background button fills its item's cell, not only the text area of an icon-view item.
    listWidgetBg->setItemDelegate(new CListWidgetDelegate(listWidgetBg));
    listWidgetBg->setSpacing(8);
    listWidgetBg->setContentsMargins(0, 0, 0, 0);
    listWidgetBg->setUniformItemSizes(true);
    // Offered only where the camera background can be replaced.
    btnVirtualBg->setVisible(MacHelper::canReplaceBackground());
    frameTitle->hide();
    setWindowTitle(QCoreApplication::translate("QApplication", "Settings"));
    checkBoxEnableAppShare->hide();
    btnChangePath->hide();
    checkBoxEnableMirror->hide();
    // Runs before the level timer and the hooks below exist, so nothing in it may start a device
    // test or open a chooser. The background list it schedules comes 500 ms later, when the
    // constructor is done.
    initDialog();
    // Where no file manager takes folders, the desktop's opener would hand it to a browser.
    openFolder = [](const QString& folder) {
        return zuv::platform::desktopHasFileManager() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    // The choosers return an empty string when the person cancels, and the slots that call them
    // take that as "change nothing". Like the other hooks they are members that can be replaced,
    // and the slots check them for null before use.
    chooseFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
    };
    showMessage = [](QWidget* parent, const QString& title, const QString& text) {
        CustomMessageBox(parent, title, text, QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, true);
    };
    chooseMusic = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), tr("Music File (*.mp3 *.wav *.mp4)"));
    };
    chooseImage = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, tr("Open Image"), QString(), tr("Images (*.png *.jpg *.jpeg)"));
    };
    refuseImage = [](QWidget* dialog) {
        CustomMessageBox(dialog, dialog->windowTitle(), tr("Fail to add skin image"), QMessageBox::Ok,
                         QMessageBox::NoIcon, 400, 200, true);
    };
    m_levelTimer = new QTimer(this);
    // 50 ms gives the level bars 20 updates a second. The timer is started by a device test and
    // stopped with it.
    m_levelTimer->setInterval(50);
    connect(m_levelTimer, &QTimer::timeout, this, &SettingsDialog::on_slot_timerout);
    // The dialog filters its own events too, which is how eventFilter() gets to see the debug
    // shortcut.
    installEventFilter(this);
    btnDPIInfo->hide();
    checkBoxHighDPI->hide();
    // The marker is a file of its own: its state shows whether or not the audio settings are there.
    checkBoxHighDPI->setChecked(QFileInfo::exists(highDpiMarkerPath()));
    checkBoxBeautyFilter->setEnabled(!appData()->multiCameraEnabled);
    stackedWidget->setCurrentIndex(0);
    if (QMeetingService* service = QMeetingService::getInstance()) {
        // The hub emits on the thread that notifies it. Queued connections bring these slots to
        // the dialog's thread and run them after the notifying call has returned, so refilling a
        // list does not happen inside the device callback.
        connect(service, &QMeetingService::micDeviceCountChanged, this, &SettingsDialog::onComputerMicDeviceChanged,
                Qt::QueuedConnection);
        connect(service, &QMeetingService::speakerDeviceCountChanged, this,
                &SettingsDialog::onComputerSpeakerDeviceChanged, Qt::QueuedConnection);
        connect(service, &QMeetingService::cameraDeviceCountChanged, this,
                &SettingsDialog::onComputerCameraDeviceChanged, Qt::QueuedConnection);
        connect(service, &QMeetingService::sgnVirtualBGPlayEvent, this, &SettingsDialog::onVirtualBGVideoPlayEvent,
                Qt::QueuedConnection);
        connect(service, &QMeetingService::sgnRoomModeChanged, this, &SettingsDialog::onRoomModeChanged,
                Qt::QueuedConnection);
    }
    // The camera list is one camera's; with several cameras on, the menus choose them.
    if (auto* menus = dynamic_cast<MeetingMenuManager*>(MenuManager::getInstance()))
        connect(menus, &MeetingMenuManager::sigMultiCameraEnabled, this,
                [this](bool on) { comboBoxCameraList->setEnabled(!on); }, Qt::QueuedConnection);
    // These two go to handleSliderEvent() through eventFilter(); the controls that only need a
    // tooltip are registered at the end of initDialog().
    sliderSpeakerVolume->installEventFilter(this);
    sliderMicrophoneVolume->installEventFilter(this);
    setFixedSize(appData()->Scale(720, parent), appData()->Scale(600, parent));
}

SettingsDialog::~SettingsDialog()
{
    log(2, QStringLiteral("[%1]in").arg(QStringLiteral("~SettingsDialog")));
    // Stops what is still running directly at the service and the manager. stopSpeakerDeviceTest()
    // and its siblings also reset buttons and bars, which has no point for a dialog that is going
    // away.
    if (m_levelTimer) m_levelTimer->stop();
    // m_preview is set only while a preview has been asked for, so a dialog that did not show the
    // camera leaves the video settings alone.
    if (m_preview && m_settingService) {
        if (auto* video = m_settingService->getVideoSettings()) video->testVideoStopPreview();
    }
    if (m_speakerTest) ConferenceManager::getInstance()->stopPlaybackDeviceTest();
    if (m_micTest) ConferenceManager::getInstance()->stopRecordingDeviceTest();
    log(2, QStringLiteral("[%1]out").arg(QStringLiteral("~SettingsDialog")));
}

// Covers the label and the two radio buttons. The info button beside them is not included;
// initDialog() sets it separately.
void SettingsDialog::setLayoutRowVisible(bool visible)
{
    label_12->setVisible(visible);
    radioButton9Member->setVisible(visible);
    radioButton25Member->setVisible(visible);
}

// Loads the current settings into the controls and decides which of them show. Check boxes are set
// with setChecked(), which does not run their clicked slots, while combos and sliders are blocked
// during loading, so reading the settings does not write them back. Visibility comes from the room
// mode, the meeting's limits and the debug flag.
void SettingsDialog::initDialog()
{
    const Meeting& m = meeting();
    checkBoxMuteDefault->hide();
    checkBoxConnectDevice->hide();
    checkBoxConnectSpeaker->hide();
    checkCloseVideoDefault->hide();
    checkBoxEnableGreenBorder->hide();
    checkBoxAudioAnalogGain->setVisible(m.isAutoAdjustMicEnabled());
    comboBoxCameraList->setEnabled(!appData()->multiCameraEnabled);
    const int mode = m.roomMode();
    const int n = m.maxVideoNumPerPage();
    // The choice makes sense only in mode 1 and with room for more than nine pictures: a limit of
    // 9 hides the row, 25 shows it.
    setLayoutRowVisible(mode == 1 && n >= 10);
    labelWarning->hide();

    // May be null, which is why the slots check it before they go to one of its contexts.
    m_settingService = ConferenceManager::getInstance()->settingService();
    if (m.isRecordEnabled())
        if (ZUVSDK::IRecordingSettingContext* rec = m_settingService ? m_settingService->getRecordingSettings() : nullptr) {
            const wchar_t* path = rec->getRecordPath();
            // A missing path shows as an empty field, and on_btnOpenPath_clicked() answers an
            // empty field with its message instead of opening something.
            const QString folder = path ? QString::fromWCharArray(path) : QString();
            lineEditSavePath->setText(folder);
            lineEditSavePath->setCursorPosition(0);
            rec->setRecordPath(folder.toStdWString().c_str());
        }
    // The image folders are read once the dialog stands.
    QTimer::singleShot(500, this, [this] { initCameraBackgroundList(); });
    ZUVSDK::IAudioSettingContext* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr;
    // Everything below depends on the audio settings, including the parts about participants,
    // general options and visibility. Without them the controls keep what buildForm() and the
    // lines above gave them. Anything that must show regardless has to be set before this point or
    // in the constructor, as the high DPI box is.
    if (!audio) return;

    initCameraList();
    initSpeakerList();
    initMicrophoneList();

    {
        // Changing the index would otherwise call the combo's slot and send the level just read
        // back to the service.
        QSignalBlocker block(comboBoxNosieCancelation);
        comboBoxNosieCancelation->setCurrentIndex(audio->getSuppressBackgroundNoiseLevel());
    }
    groupBoxNosieCancelation->setVisible(audio->isBackgroundNoiseSuppressEnabled());
    HLine2->setVisible(audio->isBackgroundNoiseSuppressEnabled());
    // The getters fill these by reference; the start values stand if a call leaves its argument
    // untouched.
    float max = 255.0f, current = 0.0f;
    audio->getSpeakerVol(current);
    audio->getSpeakerMaxVol(max);
    // The level bars run from 0 to 255 whatever the volume range is. meterValue() scales levels of
    // 0 to 100 to the bar's maximum.
    progressBarSpeaker->setRange(0, 255);
    progressBarSpeaker->setValue(0);
    {
        QSignalBlocker block(sliderSpeakerVolume);
        sliderSpeakerVolume->setRange(0, int(max));
        sliderSpeakerVolume->setSingleStep(1);
        sliderSpeakerVolume->setValue(int(current));
    }
    current = 0.0f;
    audio->getMicVol(current);
    audio->getMicMaxVol(max);
    progressBarMic->setRange(0, 255);
    progressBarMic->setValue(0);
    {
        QSignalBlocker block(sliderMicrophoneVolume);
        sliderMicrophoneVolume->setRange(0, int(max));
        sliderMicrophoneVolume->setSingleStep(1);
        sliderMicrophoneVolume->setValue(int(current));
    }
    checkBoxConnectSpeaker->setChecked(audio->isJoinWithComputerAudioEnabled());
    checkBoxConnectDevice->setChecked(audio->isJoinWithComputerAudioEnabled());
    checkBoxMuteDefault->setChecked(audio->isAutoMuteSelfWhenJoinEnabled());
    // Read before the slider rule below: while the automatic gain runs, the gain sets the volume.
    checkBoxAudioAnalogGain->setChecked(audio->isAutoAdjustMicEnabled());
    enableMicrophoneVolumeCtrl();
    initVideoResolution();

    if (ZUVSDK::IParticipantSettingContext* p = m_settingService->getParticipantSettings()) {
        checkBoxMuteAll->setChecked(p->isMuteOtherMicEnabled());
        checkBoxPlayToneWhenJoin->setChecked(p->isPlayEnterToneEnabled());
        checkBoxPlayToneWhenLeft->setChecked(p->isPlayExitToneEnabled());
    }
    if (ZUVSDK::IGeneralSettingContext* g = m_settingService->getGeneralSettings()) {
        checkBoxDualMonitors->setChecked(g->isDualScreenModeEnabled());
        checkBoxFullScreenWhenViewShare->setChecked(g->isAutoFullScreenVideoWhenViewShareEnabled());
        checkBoxAeroMode->setChecked(g->isAeroModeInSharingTurnOff());
        checkBoxEnableGreenBorder->setChecked(g->isGreenBorderEnabledWhenShare());
        checkBoxEnableAppShare->setChecked(g->isApplicationShareEnabled());
        checkBoxEnableDirectX->setChecked(g->isDirectXCaptureEnabled());
        checkBoxEnableMouseCursor->setChecked(g->isMouseCaptureEnabledWhenShare());
        checkBoxLayeredWindow->setChecked(g->isLayeredWindowsCaptureEnabled());
        checkBoxEnableZRTCLog->setChecked(g->isLogOutputEnabled());
        {
            QSignalBlocker block(comboBoxShareFps);
            // Selects the entry with the same text. A rate of 5 picks the third entry; a rate the
            // list does not have, such as 12, leaves the current entry as it is.
            comboBoxShareFps->setCurrentText(QString::number(g->getScreenCaptureFps()));
        }
        lineEditLiveMusic->setText(fromWide(g->getLiveBackgroundMusic()));
    }
    checkBoxVideoFilter->setChecked(Singleton<AppConfig>::instance()->isVideoFilterEnabledWhenViewShare());
    if (ZUVSDK::IAccessibilitySettingContext* a = m_settingService->getAccessibilitySettings()) {
        checkBoxSpeechExcitation->setChecked(a->isSpeechExcitationTurnOn());
        checkBoxShowTime->setChecked(a->isShowMyMeetingElapseTimeEnabled());
    }
    checkBoxShowTime->setVisible(ConferenceManager::getInstance()->canShowMeetingDuration());

    checkBoxMuteAll->hide();
    btnRecording->setVisible(m.isRecordEnabled());
    btnSpeechInfo->setVisible(mode == 1);
    checkBoxSpeechExcitation->setVisible(mode == 1);
    label_7->setVisible(mode == 1);
    pushButtonDebugPage->setVisible(appData()->debugPageEnabled);
    checkBoxShowGalleryViewVideo->setVisible(mode == 2);
    checkBoxShowGalleryViewVideo->setChecked(appData()->videoAreaEnabled);
    if (QUIService* ui = QUIService::getInstance()) {
        // The signal says whether the gallery is hidden, the box whether it is shown, hence the
        // negation. setChecked() does not run the clicked slot, so the change is not sent back to
        // where it came from.
        connect(ui, &QUIService::showGalleryBtnClicked, this,
                [this](bool hidden) { checkBoxShowGalleryViewVideo->setChecked(!hidden); });
    }
    checkBoxFullScreenWhenViewShare->setVisible(mode != 2);
    // These lines have the last word: they hide the full-screen box, the gain box, the noise group
    // and its line whatever was decided above. They must stay after the setVisible() calls for the
    // same controls.
    checkBoxDualMonitors->hide();
    checkBoxFullScreenWhenViewShare->hide();
    checkBoxAudioAnalogGain->hide();
    groupBoxNosieCancelation->hide();
    HLine2->hide();

    // Only a stored 9 selects the first button; any other number selects the second, whose text
    // shows the meeting's own limit. With a limit of 16 it reads "16 participants".
    if (m.maxNumPerPageInGrid() == 9)
        radioButton9Member->setChecked(true);
    else
        radioButton25Member->setChecked(true);
    btnLayoutInfo->setVisible(n >= 10 && mode == 1);
    setLayoutRowVisible(n >= 10 && mode == 1);
    radioButton25Member->setText(tr("%1 participants").arg(n));
    btnChangePath->setCursor(Qt::PointingHandCursor);
    // Registered for their enter and leave events: the first five open and close a tooltip, the
    // scroll area shows and hides its scroll bar.
    for (QObject* o : std::initializer_list<QObject*>{btnMicrTest, btnSpeakerTest, btnLayoutInfo, btnSpeechInfo,
                                                      checkBoxEnableHD, scrollArea_2})
        o->installEventFilter(this);
    scrollArea_2->verticalScrollBar()->hide();
}

// Checks the page's button at once and switches the page 200 ms later. For page 3 the recording
// button is marked now and page 3 follows when the timer fires. A number outside 0 to 4 marks no
// button, and the timer then finds no page to show. The virtual background has no number here: 2
// leads to the camera settings.
void SettingsDialog::setCurrPageIndex(int page)
{
    m_pageIndex = page;
    QPushButton* buttons[] = {btnGeneral, btnMicrophone, btnCamera, btnRecording, pushButtonDebugPage};
    if (page >= 0 && page <= 4) buttons[page]->setChecked(true);
    QTimer::singleShot(200, this, [this] {
        // The timer reads the member, not the argument. A page the person clicked in the meantime
        // has set it to -1, so the late switch is dropped, and after two quick calls both timers
        // show the newer page.
        if (m_pageIndex < 0 || m_pageIndex >= stackedWidget->count()) return;
        stackedWidget->setCurrentIndex(m_pageIndex);
        if (m_pageIndex == 2) stackedWidget_2->setCurrentIndex(0);
    });
}

void SettingsDialog::on_stackedWidget_currentChanged(int index)
{
    log(3, QStringLiteral("[%1]: index=%2.").arg(QStringLiteral("on_stackedWidget_currentChanged")).arg(index));
    // Both tests end before anything else, since their buttons and bars are on the page that may
    // just have been left. The stop methods return early when no test runs, so this also holds for
    // switches between other pages.
    stopSpeakerDeviceTest();
    stopMicrophoneDeviceTest();
    // The camera runs only while page 2 is in front. startVideoPreview() does nothing when there
    // is no camera or the preview is already on.
    if (index == 2)
        startVideoPreview();
    else
        stopVideoPreview();
    if (index == 3) lineEditSavePath->setCursorPosition(0);
}

void SettingsDialog::onRoomModeChanged(int mode, bool)
{
    // The same rule as in initDialog(), since more than 9 means at least 10. The meeting's limit
    // is read afresh because a change of mode may come with another limit.
    setLayoutRowVisible(meeting().maxVideoNumPerPage() > 9 && mode == 1);
}

void SettingsDialog::on_radioButtonGroup_buttonClicked(QAbstractButton* button)
{
    QUIService* ui = QUIService::getInstance();
    if (!ui) return;
    // The second button stands for the meeting's limit at the time of the click, not for a fixed
    // 25.
    emit ui->SgnMaxMemberPerPageChanged(button == radioButton9Member ? 9 : meeting().maxVideoNumPerPage());
}

void SettingsDialog::onVirtualBGVideoPlayEvent(int code)
{
    // 0 is no failure; an overloaded processor (7) is the meeting window's question first, and its
    // "turn it off" comes as 6.
    if (code == 0 || code == 7) return;
    // A background that did not start sends no camera picture: it goes off, and the page says why.
    ConferenceManager::getInstance()->enableFaceReplaceEffect(false, QString());
    // Null until the background list has been built, half a second after the dialog. Checking the
    // button this way does not run onCameraBgClicked(), which would hide the explanation shown
    // below.
    if (cameraBgNone) cameraBgNone->setChecked(true);
    labelVirtualBgOff->setText(code == 6   ? tr("The virtual background was turned off: the processor is too busy.")
                               : code == 8 ? tr("The virtual background took too long to start and was turned off.")
                                           : tr("The virtual background could not start on this computer and was turned off."));
    labelVirtualBgOff->show();
}

// Sees the dialog's own events and those of the sliders, the tooltip controls and the video scroll
// area. Slider events are settled first and their answer is final, so none of the later branches
// applies to them.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sliderSpeakerVolume || watched == sliderMicrophoneVolume)
        return handleSliderEvent(static_cast<QSlider*>(watched), event);
    if (event->type() == QEvent::Leave) {
        if (watched == scrollArea_2) scrollArea_2->verticalScrollBar()->hide();
        // tooltipSlot() gives null for controls without a tooltip, and the QPointer in the slot
        // turns null if the tooltip has been destroyed, so both are checked.
        if (QPointer<QWidget>* tip = tooltipSlot(watched); tip && *tip) (*tip)->close();
    }
    if (event->type() == QEvent::Enter) {
        if (watched == scrollArea_2) scrollArea_2->verticalScrollBar()->show();
        showTooltip(watched);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Control+D toggles the debug page and the high DPI box; by Qt's default mapping
        // ControlModifier is the Command key on macOS. The flag lives in AppData, so the next
        // dialog opens in the same state. Returning true ends the key's journey here, which keeps
        // one press from flipping the flag again at a parent that is watched as well.
        if (key->key() == Qt::Key_D && (key->modifiers() & Qt::ControlModifier)) {
            AppData* data = appData();
            data->debugPageEnabled = !data->debugPageEnabled;
            pushButtonDebugPage->setVisible(data->debugPageEnabled);
            checkBoxHighDPI->setVisible(data->debugPageEnabled);
            return true;
        }
    }
    return BaseDialogEx::eventFilter(watched, event);
}

// Maps a control to the member that holds its tooltip. It returns the member's address rather than
// the tooltip, so that showTooltip() can fill an empty slot.
QPointer<QWidget>* SettingsDialog::tooltipSlot(QObject* control)
{
    if (control == btnLayoutInfo) return &m_tipLayout;
    if (control == btnSpeechInfo) return &m_tipSpeech;
    if (control == checkBoxEnableHD) return &m_tipHD;
    if (control == btnMicrTest) return &m_tipMic;
    if (control == btnSpeakerTest) return &m_tipSpeaker;
    return nullptr;
}

void SettingsDialog::showTooltip(QObject* control)
{
    QPointer<QWidget>* slot = tooltipSlot(control);
    if (!slot) return;
    auto* widget = static_cast<QWidget*>(control);
    const bool test = control == btnMicrTest || control == btnSpeakerTest;
    // A tooltip is created the first time the pointer enters its control and then reused. The test
    // buttons start with empty text because theirs depends on whether a test is running and is set
    // on each showing.
    if (!*slot) {
        QString text;
        if (control == btnLayoutInfo) text = tr("Maximum participants displayed per screen in grid view");
        if (control == btnSpeechInfo)
            text = tr("After trun on speech excitation, participant who are speaking will be shown first");
        if (control == checkBoxEnableHD)
            text = tr("If the camera does not support 1280 x 720, the video may not show for a long time");
        auto* tip = new ArrowTooltip(text, test ? ArrowPos::Top : ArrowPos::Bottom, this);
        tip->setStartPos(26);
        *slot = tip;
    }
    auto* tip = static_cast<ArrowTooltip*>(slot->data());
    if (control == btnMicrTest)
        tip->setTipText(m_micTest ? tr("Please speak into the microphone")
                                  : tr("Click Test to make sure others can hear you"));
    if (control == btnSpeakerTest)
        tip->setTipText(m_speakerTest ? tr("Playing chime,click to stop playing")
                                      : tr("Click Test to make sure you can hear others"));
    // Must come after the text and before the placing, because the height is used to put a tooltip
    // above its control.
    tip->adjustSize();
    if (test) {
        QWidget* group = control == btnMicrTest ? groupBox_4 : groupBox_3;
        // geometry() is in the parent's coordinates, so the group box that holds the button does
        // the mapping. The tooltip then hangs below the button, 20 pixels in from its left edge.
        const QPoint corner = group->mapToGlobal(widget->geometry().bottomLeft());
        tip->move(corner.x() + 20, corner.y());
    } else {
        const QPoint at = widget->parentWidget()->mapToGlobal(widget->pos());
        // Sits directly above the control. The shift of 26 to the left equals the start position
        // given to the tooltip when it was created.
        tip->move(at.x() - 26, at.y() - tip->height());
    }
    tip->show();
}

// --- devices ------------------------------------------------------------------------------------

void SettingsDialog::fillAudioList(bool speaker)
{
    ZUVSDK::IAudioSettingContext* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr;
    if (!audio) return;
    QComboBox* combo = speaker ? comboBoxSpeakerList : comboBoxMicrophoneList;
    QPushButton* test = speaker ? btnSpeakerTest : btnMicrTest;
    QSlider* slider = speaker ? sliderSpeakerVolume : sliderMicrophoneVolume;
    // Both fill functions block the combo's signals, so refreshing a list does not switch the
    // device or end a running test.
    const int count = speaker ? device_controls::fillSpeakers(combo, audio, &SettingsDialog::deviceText)
                              : device_controls::fillMicrophones(combo, audio, &SettingsDialog::deviceText);
    // With no device at all, both controls go off and the rules below are not consulted.
    if (count == 0) {
        test->setEnabled(false);
        slider->setEnabled(false);
        return;
    }
    // A single device leaves nothing to test or switch: the test would be refused anyway.
    const bool usable = combo->count() > 1 && appData()->pcAudioConnected;
    test->setEnabled(usable);
    // The speaker slider follows the same condition as its test button. The microphone slider
    // depends on the automatic gain as well, so its own method decides.
    if (speaker)
        slider->setEnabled(usable);
    else
        enableMicrophoneVolumeCtrl();
}

void SettingsDialog::initSpeakerList() { fillAudioList(true); }

void SettingsDialog::initMicrophoneList() { fillAudioList(false); }

void SettingsDialog::initCameraList()
{
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    if (!video) return;
    std::mutex* mutex = video->getCameraListMutex();
    // The camera list can be changed by others, so its mutex, where there is one, is held until
    // the method returns. Without a mutex the lock object stays empty and releases nothing.
    std::unique_lock<std::mutex> lock;
    if (mutex) lock = std::unique_lock<std::mutex>(*mutex);
    QSignalBlocker block(comboBoxCameraList);
    comboBoxCameraList->clear();
    auto* list = video->getCameraList();
    const int count = list ? list->count() : 0;
    // The last camera has gone: the preview ends here and the remembered id is dropped. The flag
    // is cleared together with the stop, so a stopVideoPreview() that follows has nothing left to
    // do.
    if (count == 0) {
        if (m_preview) {
            m_preview = false;
            video->testVideoStopPreview();
        }
        m_currentCameraId.clear();
        return;
    }
    int selection = 0;
    for (int i = 0; i < count; ++i) {
        ZUVSDK::ICameraInfo* item = list->item(i);
        if (!item) continue;
        const QString id = fromWide(item->getDeviceId());
        comboBoxCameraList->insertItem(i, replaceFirstDefault(fromWide(item->getDeviceName())), id);
        if (item->isSelected()) {
            m_currentCameraId = id;
            selection = i;
        }
    }
    comboBoxCameraList->setCurrentIndex(selection);
}

void SettingsDialog::enableMicrophoneVolumeCtrl()
{
    const bool gain = checkBoxAudioAnalogGain->isChecked() && meeting().isAutoAdjustMicEnabled();
    // The slider works only if the gain does not control the volume, the computer audio is
    // connected and the list has at least two entries. One microphone therefore means a disabled
    // slider. Call this again whenever one of the three changes.
    sliderMicrophoneVolume->setEnabled(!(gain || !appData()->pcAudioConnected || comboBoxMicrophoneList->count() < 2));
}

// Loads the video boxes. The full HD box shows only when the meeting supports it, and a stored
// full HD setting without that support is turned into HD.
void SettingsDialog::initVideoResolution()
{
    checkBoxEnableFullHD->setVisible(meeting().ifFHDVideoSupport());
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    if (!video) return;
    checkBoxEnableMirror->setChecked(video->isVideoMirrorEffectEnabled());
    checkBoxBeautyFilter->setChecked(video->isFaceBeautyEffectEnabled());
    checkCloseVideoDefault->setChecked(video->isAutoTurnOffVideoWhenJoinMeetingEnabled());
    if (video->isFHDVideoEnabled()) {
        if (meeting().ifFHDVideoSupport()) {
            checkBoxEnableFullHD->setChecked(true);
        } else {
            // Full HD is no longer offered: HD takes its place, and its box shows that it is on.
            checkBoxEnableHD->setChecked(true);
            // setChecked() alone would change the box and not the setting, so the slot is called
            // by hand to store HD.
            on_checkBoxEnableHD_clicked(true);
        }
    } else {
        checkBoxEnableHD->setChecked(video->isHDVideoEnabled());
    }
}

void SettingsDialog::on_checkBoxEnableHD_clicked(bool checked)
{
    // HD and full HD exclude each other on screen. Unchecking the other box does not run its slot,
    // so a click sends a single request to the video settings.
    if (checked) checkBoxEnableFullHD->setChecked(false);
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    if (!video) return;
    log(3, QStringLiteral("[%1] in, checked:%2.").arg(QStringLiteral("on_checkBoxEnableHD_clicked")).arg(checked));
    video->enableHDVideo(checked);
}

void SettingsDialog::on_checkBoxEnableFullHD_clicked(bool checked)
{
    if (checked) checkBoxEnableHD->setChecked(false);
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    if (!video) return;
    log(3, QStringLiteral("[%1] in, checked:%2.").arg(QStringLiteral("on_checkBoxEnableFullHD_clicked")).arg(checked));
    video->enableFHDVideo(checked);
}

void SettingsDialog::on_comboBoxCameraList_currentIndexChanged(int index)
{
    // A combo reports -1 when it has no current entry, and there is no device to switch to then.
    if (index < 0) return;
    ConferenceManager::getInstance()->setVideoDevice(index,
                                                     comboBoxCameraList->itemData(index).toString().toUtf8().constData());
}

void SettingsDialog::on_comboBoxSpeakerList_currentIndexChanged(int index)
{
    if (index < 0) return;
    // The test ends while its device is still the current one. After the switch the slider takes
    // over the volume reported for the new device, without emitting a change of its own.
    stopSpeakerDeviceTest();
    ConferenceManager* cm = ConferenceManager::getInstance();
    cm->setPlaybackDevice(comboBoxSpeakerList->itemData(index).toString().toUtf8().constData());
    QSignalBlocker block(sliderSpeakerVolume);
    sliderSpeakerVolume->setValue(cm->getLocalSpeakerVolume());
}

void SettingsDialog::on_comboBoxMicrophoneList_currentIndexChanged(int index)
{
    if (index < 0) return;
    // Same order as for the speaker: end the test, switch the device, then show the new device's
    // volume.
    stopMicrophoneDeviceTest();
    ConferenceManager* cm = ConferenceManager::getInstance();
    cm->setRecordingDevice(comboBoxMicrophoneList->itemData(index).toString().toUtf8().constData());
    QSignalBlocker block(sliderMicrophoneVolume);
    sliderMicrophoneVolume->setValue(cm->getLocalMicVolume());
}

void SettingsDialog::onComputerMicDeviceChanged(int count)
{
    // The refill is silent, so on_comboBoxMicrophoneList_currentIndexChanged() does not run and
    // the test has to be stopped here explicitly.
    initMicrophoneList();
    stopMicrophoneDeviceTest();
    btnMicrTest->setEnabled(count > 0 && appData()->pcAudioConnected);
    enableMicrophoneVolumeCtrl();
}

void SettingsDialog::onComputerSpeakerDeviceChanged(int count)
{
    initSpeakerList();
    stopSpeakerDeviceTest();
    const bool on = count >= 1 && appData()->pcAudioConnected;
    btnSpeakerTest->setEnabled(on);
    sliderSpeakerVolume->setEnabled(on);
}

void SettingsDialog::onComputerCameraDeviceChanged(int count)
{
    // With no camera left, this refill has already stopped a running preview; the stop in the last
    // branch then returns at once.
    initCameraList();
    labelWarning->setVisible(count == 0);
    labelWarning->setText(tr("No camera"));
    // Lifts the label above its sibling widgets in the preview area, so that the message is not
    // covered.
    labelWarning->raise();
    if (count > 0) {
        // A camera that turns up starts the preview only if the video page is in front, the list
        // has an entry and no preview is running. Otherwise the switch to that page starts it
        // later.
        if (stackedWidget->currentIndex() == 2 && comboBoxCameraList->count() > 0 && !m_preview) startVideoPreview();
    } else {
        stopVideoPreview();
    }
}

bool SettingsDialog::handleSliderEvent(QSlider* slider, QEvent* event)
{
    return device_controls::handleVolumeSlider(slider, event, [this, slider](int value) {
        if (slider == sliderSpeakerVolume)
            ConferenceManager::getInstance()->setLocalSpeakerVolume(value);
        else
            ConferenceManager::getInstance()->setLocalMicVolume(value);
    });
}

// Starts or stops the speaker test, depending on the button's new state. It is called by the click
// and also by stopSpeakerDeviceTest() with false.
void SettingsDialog::on_btnSpeakerTest_clicked(bool checked)
{
    if (m_tipSpeaker) m_tipSpeaker->close();
    // The two tests share one level timer, and stopping a test stops that timer. So the microphone
    // test must end before this one starts the timer; the other way round the bar would stand
    // still.
    if (checked) stopMicrophoneDeviceTest();
    log(3, QStringLiteral("[%1] in, checked:%2.").arg(QStringLiteral("on_btnSpeakerTest_clicked")).arg(checked ? 1 : 0));
    // Refuses to test when there is no second device to choose. The button has already toggled
    // itself on by the click, so it is set back; that does not call this slot again.
    if (checked && comboBoxSpeakerList->count() <= 1) {
        m_speakerTest = false;
        btnSpeakerTest->setChecked(false);
        return;
    }
    m_speakerTest = checked;
    ConferenceManager* cm = ConferenceManager::getInstance();
    if (checked) {
        btnSpeakerTest->setText(QCoreApplication::translate("QApplication", "Stop Test"));
        cm->startPlaybackDeviceTest(comboBoxSpeakerList->currentData().toString().toStdString());
        if (!m_levelTimer->isActive()) m_levelTimer->start();
    } else {
        if (m_levelTimer->isActive()) m_levelTimer->stop();
        btnSpeakerTest->setText(tr("Speaker Test"));
        cm->stopPlaybackDeviceTest();
        // No more timer ticks come after the stop, so the bar would otherwise keep showing the
        // last level.
        progressBarSpeaker->setValue(0);
    }
}

void SettingsDialog::on_btnMicrTest_clicked(bool checked)
{
    if (m_tipMic) m_tipMic->close();
    // Mirrors the speaker test, including the order: the other test gives up the shared timer
    // before this one takes it.
    if (checked) stopSpeakerDeviceTest();
    log(3, QStringLiteral("[%1] in, checked:%2.").arg(QStringLiteral("on_btnMicrTest_clicked")).arg(checked ? 1 : 0));
    if (checked && comboBoxMicrophoneList->count() <= 1) {
        m_micTest = false;
        btnMicrTest->setChecked(false);
        return;
    }
    m_micTest = checked;
    ConferenceManager* cm = ConferenceManager::getInstance();
    if (checked) {
        btnMicrTest->setText(QCoreApplication::translate("QApplication", "Stop Test"));
        // This test takes two devices, the chosen microphone and the chosen speaker, whereas the
        // speaker test takes only its own.
        cm->startRecordingDeviceTest(comboBoxMicrophoneList->currentData().toString().toStdString(),
                                     comboBoxSpeakerList->currentData().toString().toStdString());
        if (!m_levelTimer->isActive()) m_levelTimer->start();
    } else {
        if (m_levelTimer->isActive()) m_levelTimer->stop();
        btnMicrTest->setText(tr("Mic Test"));
        cm->stopRecordingDeviceTest();
        progressBarMic->setValue(0);
    }
}

void SettingsDialog::stopSpeakerDeviceTest()
{
    log(3, QStringLiteral("[%1], in.").arg(QStringLiteral("stopSpeakerDeviceTest")));
    // Makes the call harmless when no test is running, so page and device changes can call it
    // freely. The log line above is written either way.
    if (!m_speakerTest) return;
    // setChecked() does not run the clicked slot, so the slot is called directly to do the
    // stopping and the button is then brought into line.
    on_btnSpeakerTest_clicked(false);
    btnSpeakerTest->setChecked(false);
}

void SettingsDialog::stopMicrophoneDeviceTest()
{
    log(3, QStringLiteral("[%1], in.").arg(QStringLiteral("stopMicrophoneDeviceTest")));
    if (!m_micTest) return;
    on_btnMicrTest_clicked(false);
    btnMicrTest->setChecked(false);
}

void SettingsDialog::on_slot_timerout()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    // Only the bar of the running test moves. With the bar's maximum of 255, a level of 40 gives
    // 40 * 255 / 100 = 102.
    if (m_speakerTest)
        progressBarSpeaker->setValue(meterValue(cm->getPlaybackCurVolumeLevel(), progressBarSpeaker->maximum()));
    if (m_micTest) progressBarMic->setValue(meterValue(cm->getRecordingCurVolumeLevel(), progressBarMic->maximum()));
}

void SettingsDialog::startVideoPreview()
{
    if (comboBoxCameraList->count() < 1 || m_preview) return;
    // The flag is set even if there are no video settings to start with, so a repeated call
    // returns early until stopVideoPreview() clears it.
    m_preview = true;
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    // winId() makes the widget a native window if it is not one yet. The video settings get that
    // handle as the parent for the picture, so the widget must outlive the preview.
    if (video) video->setVideoPreviewParentWnd(reinterpret_cast<void*>(widgetPreview->winId()));
}

void SettingsDialog::stopVideoPreview()
{
    // Lets only a preview that was started be stopped, so leaving pages that have nothing to do
    // with the camera costs nothing.
    if (!m_preview) return;
    m_preview = false;
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    if (video) video->testVideoStopPreview();
}

void SettingsDialog::on_slot_micSpkVolumnChanged(uint mic, uint speaker)
{
    // These values go to the bars as they are, without meterValue(). QProgressBar ignores a value
    // outside its range, so one above 255 leaves the bar where it was.
    if (m_micTest) progressBarMic->setValue(int(mic));
    if (m_speakerTest) progressBarSpeaker->setValue(int(speaker));
}

void SettingsDialog::onMicSpkVolumnChanged(uint, uint) {}

int SettingsDialog::meterValue(int level, int maximum)
{
    return device_controls::meterValue(level, maximum);
}

QString SettingsDialog::highDpiMarkerPath()
{
    // The file lies beside the application's data folder, not in it: a data folder ".../Org/App"
    // gives ".../Org/ZUVHighDPI.dat". cleanPath() resolves the ".." in the text alone, so the data
    // folder need not exist.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/../ZUVHighDPI.dat"));
}

void SettingsDialog::on_checkBoxMuteAll_clicked(bool checked)
{
    // The running meeting is told first and even without a setting service; the service then
    // stores the choice if it can.
    ConferenceManager::getInstance()->muteAllWhenJoined(checked);
    if (!m_settingService) return;
    if (ZUVSDK::IParticipantSettingContext* p = m_settingService->getParticipantSettings()) p->enableMuteOtherMic(checked);
}

void SettingsDialog::on_checkBoxDualMonitors_clicked(bool checked)
{
    if (QUIService* ui = QUIService::getInstance()) emit ui->dualMonitorEnabledBtnClicked(checked);
}

void SettingsDialog::on_checkBoxSpeechExcitation_clicked(bool checked)
{
    ZUVSDK::IAccessibilitySettingContext* a = m_settingService ? m_settingService->getAccessibilitySettings() : nullptr;
    if (!a) return;
    a->turnOnSpeechExcitation(checked);
    // Reached only when the setting was handed over, so the analytics do not count clicks that had
    // no effect.
    SensorsDataInMeeting::addEventValue("com_meeting_change_voice_stimulation_status", "", "status", int(checked));
}

void SettingsDialog::on_checkBoxShowTime_clicked(bool checked)
{
    ZUVSDK::IAccessibilitySettingContext* a = m_settingService ? m_settingService->getAccessibilitySettings() : nullptr;
    if (a) a->enableShowMyMeetingElapseTime(checked);
    // The signal goes out whether or not the setting could be stored, so the meeting window still
    // follows the click.
    if (QUIService* ui = QUIService::getInstance()) emit ui->meetingDurationShownBtnClicked(checked);
}

void SettingsDialog::on_checkBoxFullScreenWhenViewShare_clicked(bool checked)
{
    ZUVSDK::IGeneralSettingContext* g = m_settingService ? m_settingService->getGeneralSettings() : nullptr;
    if (g) g->enableAutoFullScreenVideoWhenViewShare(checked);
}

void SettingsDialog::on_checkBoxShowGalleryViewVideo_clicked(bool checked)
{
    // The box shows only in mode 2, but that was decided when the dialog opened. The mode is asked
    // again because it may have changed since.
    if (meeting().roomMode() != 2) return;
    if (QUIService* ui = QUIService::getInstance()) emit ui->videoAreaEnabledBtnClicked(checked);
}

namespace {

// Lets the slots of the debug page write one null check for both the service and its general
// settings.
ZUVSDK::IGeneralSettingContext* generalOf(ZUVSDK::ISettingService* service)
{
    return service ? service->getGeneralSettings() : nullptr;
}

}  // namespace

void SettingsDialog::on_checkBoxPlayToneWhenJoin_clicked(bool checked)
{
    if (auto* p = m_settingService ? m_settingService->getParticipantSettings() : nullptr) p->enablePlayEnterTone(checked);
}

void SettingsDialog::on_checkBoxPlayToneWhenLeft_clicked(bool checked)
{
    if (auto* p = m_settingService ? m_settingService->getParticipantSettings() : nullptr) p->enablePlayExitTone(checked);
}

void SettingsDialog::on_checkBoxMuteDefault_clicked(bool checked)
{
    if (auto* a = m_settingService ? m_settingService->getAudioSettings() : nullptr) a->enableAutoMuteSelfWhenJoin(checked);
}

void SettingsDialog::on_checkBoxAudioAnalogGain_clicked(bool checked)
{
    log(3, QStringLiteral("[%1] in, checked:%2.").arg(QStringLiteral("on_checkBoxAudioAnalogGain_clicked")).arg(int(checked)));
    auto* a = m_settingService ? m_settingService->getAudioSettings() : nullptr;
    if (!a) return;
    a->enableAutoAdjustMic(checked);
    // With the gain on, the volume slider must be locked, and with it off it may be free again, so
    // the rule is applied anew after the change.
    enableMicrophoneVolumeCtrl();
}

void SettingsDialog::on_checkBoxBeautyFilter_clicked(bool checked)
{
    if (auto* v = m_settingService ? m_settingService->getVideoSettings() : nullptr) v->enableFaceBeautyEffect(checked, false);
}

void SettingsDialog::on_checkBoxEnableMirror_clicked(bool checked)
{
    if (auto* v = m_settingService ? m_settingService->getVideoSettings() : nullptr) v->enableVideoMirrorEffect(checked);
}

void SettingsDialog::on_checkCloseVideoDefault_clicked(bool checked)
{
    if (auto* v = m_settingService ? m_settingService->getVideoSettings() : nullptr)
        v->enableAutoTurnOffVideoWhenJoinMeeting(checked);
}

void SettingsDialog::on_comboBoxNosieCancelation_currentIndexChanged(int index)
{
    // The index is the level itself. This signal also fires for changes made by code, which is why
    // initDialog() blocks it while loading.
    if (auto* a = m_settingService ? m_settingService->getAudioSettings() : nullptr) a->setSuppressBackgroundNoiseLevel(index);
}

void SettingsDialog::on_checkBoxAeroMode_clicked(bool checked)
{
    if (auto* g = generalOf(m_settingService)) g->turnOffAeroModeInSharing(checked);
}

void SettingsDialog::on_checkBoxEnableGreenBorder_clicked(bool checked)
{
    if (auto* g = generalOf(m_settingService)) g->enableGreenBorderWhenShare(checked);
}

void SettingsDialog::on_checkBoxEnableAppShare_clicked(bool checked)
{
    if (auto* g = generalOf(m_settingService)) g->enableShareApplication(checked);
}

void SettingsDialog::on_checkBoxEnableDirectX_clicked(bool checked)
{
    if (auto* g = generalOf(m_settingService)) g->enableDirectXCapture(checked);
}

void SettingsDialog::on_checkBoxEnableMouseCursor_clicked(bool checked)
{
    if (auto* g = generalOf(m_settingService)) g->enableMouseCaptureWhenShare(checked);
}

void SettingsDialog::on_checkBoxLayeredWindow_clicked(bool checked)
{
    if (auto* g = generalOf(m_settingService)) g->enableLayeredWindowsCapture(checked);
}

void SettingsDialog::on_checkBoxVideoFilter_clicked(bool checked)
{
    Singleton<AppConfig>::instance()->enableVideoFilterWhenViewShare(checked);
    // Switching the filter off also clears the parameter in use, so that it ends for the share
    // being viewed. Switching it on only stores the choice.
    if (!checked) ConferenceManager::getInstance()->setShareFilterParam(QString());
}

void SettingsDialog::on_checkBoxEnableZRTCLog_clicked(bool checked)
{
    if (auto* g = generalOf(m_settingService)) g->enableLogOutput(checked);
}

void SettingsDialog::on_checkBoxBigDropFrame_clicked(bool checked)
{
    // The first argument tells the two boxes apart: true for the large video, false for the small
    // ones.
    if (QUIService* ui = QUIService::getInstance()) emit ui->frameDropEnabled(true, checked);
}

void SettingsDialog::on_checkBoxSmallDropFrame_clicked(bool checked)
{
    if (QUIService* ui = QUIService::getInstance()) emit ui->frameDropEnabled(false, checked);
}

void SettingsDialog::on_comboBoxShareFps_currentIndexChanged(int)
{
    // Not a number: 0.
    if (auto* g = generalOf(m_settingService)) g->setScreenCaptureFps(comboBoxShareFps->currentText().toInt());
}

void SettingsDialog::on_pushButtonClearLog_clicked()
{
    ConferenceManager::getInstance()->clearCacheData();
}

void SettingsDialog::on_pushButtonLiveMusic_clicked()
{
    const QString path = chooseMusic ? chooseMusic(this) : QString();
    // A cancelled chooser gives an empty path; that and anything but an existing file leave both
    // the field and the setting alone.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    lineEditLiveMusic->setText(path);
    if (auto* g = generalOf(m_settingService)) g->setLiveBackgroundMusic(path.toStdWString().c_str());
}

void SettingsDialog::onPageButtonToggled(QAbstractButton* button, bool checked)
{
    // "checked" is the button's own property here: the style sheet only needs a re-polish.
    if (button == pushButtonDebugPage || button->isChecked() != checked) return;
    updateStyle(button);
}

void SettingsDialog::on_checkBoxHighDPI_clicked(bool checked)
{
    // The setting is the existence of the file, not its content, and the constructor reads it the
    // same way. Opening for writing creates the empty file. If that fails there is no marker, and
    // the next dialog shows the box unchecked.
    const QString path = highDpiMarkerPath();
    if (checked) {
        QDir().mkpath(QFileInfo(path).path());
        QFile marker(path);
        if (marker.open(QIODevice::WriteOnly | QIODevice::Text)) marker.close();
    } else {
        QFile::remove(path);
    }
}

// --- camera backgrounds -------------------------------------------------------------------------

namespace {

// Guards g_bgFolders, which is set and read through static methods and so does not belong to one
// dialog.
std::mutex g_bgMutex;
std::optional<SettingsDialog::CameraBgFolders> g_bgFolders;

const QStringList& cameraBgFilters()
{
    static const QStringList filters{"*.png", "*.jpg", "*.jpeg"};
    return filters;
}

QFileInfoList cameraBgFiles(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters(cameraBgFilters());
    // Only regular files; the name rule ignores case.
    return dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

void SettingsDialog::setCameraBgFolders(CameraBgFolders folders)
{
    // The next cameraBgFolders() call sees the new folders. A list that has already been built is
    // not rebuilt, but a picture added to it afterwards is copied to the new place.
    std::lock_guard lock(g_bgMutex);
    g_bgFolders = std::move(folders);
}

SettingsDialog::CameraBgFolders SettingsDialog::cameraBgFolders()
{
    {
        std::lock_guard lock(g_bgMutex);
        // Returns a copy made under the lock. The block closes before the default paths are worked
        // out, so the manager is not called with the mutex held.
        if (g_bgFolders) return *g_bgFolders;
    }
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Resources/camerabg"),
            QDir::cleanPath(ConferenceManager::getInstance()->configFilePath() + "/camerabg")};
}

// Puts the button into the container and the container into a new row at the end of the list. The
// caller creates both widgets, with the button as a child of the container.
QListWidgetItem* SettingsDialog::CreateListWidgetItem(QPushButton* button, QWidget* container)
{
    auto* item = new QListWidgetItem(listWidgetBg);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(button);
    listWidgetBg->setFlow(QListView::LeftToRight);
    listWidgetBg->setProperty("isWrapping", true);
    // Taken after the button is in the layout, so the row's size covers the button and the margin
    // of 2 around it.
    item->setSizeHint(container->sizeHint());
    listWidgetBg->setItemWidget(item, container);
    return item;
}

ZUVSkinButton* SettingsDialog::addCameraBgItem(const QString& image, bool deletable, const QString& objectName)
{
    auto* container = new QWidget(listWidgetBg);
    auto* button = new ZUVSkinButton(container);
    const QString name = objectName.isEmpty() ? QStringLiteral("CameraBgItemButton") : objectName;
    button->setObjectName(name);
    // This property is what a click reads: it holds the picture to use. The "none" button displays
    // an icon but has an empty property, and that emptiness switches the effect off.
    button->setProperty("image", name == QLatin1String("CameraBgSelectNoneButton") ? QString() : image);
    if (!image.isEmpty()) button->setBackgroundImage(image);
    // A picture button shows no text: screen readers name it by its file.
    if (name != QLatin1String("CameraBgSelectNoneButton")) button->setAccessibleName(QFileInfo(image).completeBaseName());
    if (deletable) button->setCloseImage(QStringLiteral(":/res/common/close.png"));
    CreateListWidgetItem(button, container);
    // The exclusive group keeps a single background selected. It must exist by now;
    // initCameraBackgroundList() creates it before it adds the first item.
    cameraBgGroup->addButton(button);
    connect(button, &QPushButton::clicked, this, [this, button] { onCameraBgClicked(button); });
    connect(button, &ZUVSkinButton::closed, this, [this, button](QString path) { onCameraBgClosed(button, path); });
    return button;
}

void SettingsDialog::appendCameraBgAddButton()
{
    auto* container = new QWidget(listWidgetBg);
    // The add button is made once and afterwards only moved to a new container, so its click stays
    // connected once however often it moves. It does not join the background group, so pressing it
    // leaves the selection alone.
    if (!cameraBgAdd) {
        cameraBgAdd = new QPushButton(container);
        cameraBgAdd->setObjectName("CameraBgAddButton");
        cameraBgAdd->setCursor(Qt::PointingHandCursor);
        connect(cameraBgAdd, &QPushButton::clicked, this, [this] {
            const QString file = chooseImage ? chooseImage(this) : QString();
            if (file.isEmpty() || !QFileInfo(file).isFile()) return;
            addCameraBgFile(file);
        });
    } else {
        cameraBgAdd->setParent(container);
    }
    cameraBgAddItem = CreateListWidgetItem(cameraBgAdd, container);
}

void SettingsDialog::initCameraBackgroundList()
{
    // The group doubles as the sign that the list has been built, so a second call adds nothing.
    if (cameraBgGroup) return;
    cameraBgGroup = new QButtonGroup(this);
    const CameraBgFolders folders = cameraBgFolders();
    QFileInfoList builtIn;
    if (QDir(folders.builtIn).exists()) builtIn = cameraBgFiles(folders.builtIn);
    if (!QDir(folders.user).exists()) QDir().mkpath(folders.user);
    QFileInfoList own = cameraBgFiles(folders.user);
    // Own pictures go from oldest to newest, and the stable sort keeps the name order where the
    // times are equal. With a.png and B.png from 10:00 and c.png from 9:00, the list reads c, a,
    // B.
    std::stable_sort(own.begin(), own.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.birthTime() < b.birthTime(); });
    const QString stored = Singleton<AppConfig>::instance()->cameraBgImage();
    cameraBgNone = addCameraBgItem(QStringLiteral(":/res/settings/none.svg"), false, "CameraBgSelectNoneButton");
    cameraBgNone->setChecked(stored.isEmpty());
    auto add = [&](const QFileInfoList& files, bool deletable) {
        for (const QFileInfo& f : files) {
            // Cleaned so that it can be compared with the stored path as plain text. Checking the
            // match unchecks the "none" button through the group, without running the click slot.
            const QString path = QDir::cleanPath(f.absoluteFilePath());
            ZUVSkinButton* b = addCameraBgItem(path, deletable, QString());
            if (path == stored) b->setChecked(true);
        }
    };
    add(builtIn, false);
    add(own, true);
    // Comes last so that the add button stands behind the pictures; addCameraBgFile() restores
    // this order after each new one.
    appendCameraBgAddButton();
}

bool SettingsDialog::addCameraBgFile(const QString& file)
{
    const QFileInfo info(file);
    qInfo() << "operator()" << ", file size:" << info.size();
    const QImage image(file);
    // A file that does not decode as an image is turned down the same way as one whose size is not
    // accepted, and nothing has been copied at that point.
    if (image.isNull() || !userImageSizeAccepted(image.size())) {
        if (refuseImage) refuseImage(this);
        return false;
    }
    const QString target = userImageCopyTarget(cameraBgFolders().user, info.fileName(), QDateTime::currentDateTime());
    // QFile::copy() does not overwrite, so an existing target makes it fail and the list stays
    // unchanged. The copy is what gets listed; the person's original may be moved or deleted
    // later.
    if (!QFile::copy(file, target)) return false;
    // The add button moves behind the new picture.
    QWidget* oldContainer = listWidgetBg->itemWidget(cameraBgAddItem);
    // Takes the add button out of its container before that is deleted; as a child it would be
    // destroyed with it, and appendCameraBgAddButton() would then use a dead pointer. The
    // container was fetched one step earlier because the lookup needs the item, which goes next.
    cameraBgAdd->setParent(nullptr);
    delete cameraBgAddItem;
    cameraBgAddItem = nullptr;
    if (oldContainer) oldContainer->deleteLater();
    // The new picture is listed as deletable but not selected; it takes a click to use it.
    addCameraBgItem(QDir::cleanPath(QFileInfo(target).absoluteFilePath()), true, QString());
    appendCameraBgAddButton();
    return true;
}

void SettingsDialog::onCameraBgClicked(ZUVSkinButton* button)
{
    if (Singleton<AppData>::instance()->multiCameraEnabled) {
        if (ToastManager* toasts = ToastManager::getInstance())
            toasts->showToast(0, tr("Not support VirtualBackground when Multi camera enabled"), QPoint(0, 0),
                              Qt::AlignBottom);
        // The click has already checked the new button in the exclusive group, so the selection is
        // moved back to "none". setChecked() does not emit clicked(), so this method is not
        // entered again.
        cameraBgNone->setChecked(true);
        return;
    }
    const QString image = button->property("image").toString();
    labelVirtualBgOff->hide();
    // An empty path comes from the "none" button and switches the effect off; any other path
    // switches it on with that picture.
    ConferenceManager::getInstance()->enableFaceReplaceEffect(!image.isEmpty(), image);
}

void SettingsDialog::onCameraBgClosed(ZUVSkinButton* button, const QString& path)
{
    // The background in use cannot be deleted.
    if (button->isChecked()) return;
    // Finds the row under the mouse pointer, in the viewport's coordinates, and goes on only if
    // that row holds this button. If the list has scrolled or the pointer has moved off, nothing
    // is deleted.
    QListWidgetItem* item = listWidgetBg->itemAt(listWidgetBg->viewport()->mapFromGlobal(QCursor::pos()));
    if (!item || listWidgetBg->itemWidget(item) != button->parentWidget()) return;
    QFile::remove(path);
    cameraBgGroup->removeButton(button);
    // This runs inside a signal of the button itself, so the container and the button in it are
    // deleted later, from the event loop. The row can go at once, since it is not the sender.
    button->parentWidget()->deleteLater();
    delete item;
}

// --- recording folder ---------------------------------------------------------------------------

void SettingsDialog::on_btnOpenPath_clicked()
{
    const QString folder = lineEditSavePath->text();
    // A missing folder is created on the way, so the warning at the end is left for an empty field
    // or a folder that cannot be made.
    if (!folder.isEmpty() && (QDir(folder).exists() || QDir().mkpath(folder))) {
        // When the folder exists but could not be opened, the message shows its path so the person
        // can go there by hand.
        if (openFolder && !openFolder(folder) && showMessage)
            showMessage(this, QCoreApplication::translate("QApplication", "Warning"),
                        QCoreApplication::translate("QApplication", "FolderIsHere") + QLatin1Char('\n') + folder);
        return;
    }
    if (showMessage)
        showMessage(this, QCoreApplication::translate("QApplication", "Warning"),
                    QCoreApplication::translate("QApplication", "FolderNotExist"));
}

void SettingsDialog::on_btnChangePath_clicked()
{
    auto* record = dynamic_cast<LocalRecordService*>(RecordService::getInstance());
    // The folder must not change under a recording, so the request is refused with a hint before
    // the chooser opens.
    if (record && record->hasLocalRecord) {
        if (showMessage)
            showMessage(this, QCoreApplication::translate("QApplication", "hint"),
                        QCoreApplication::translate("QApplication", "ChangePathWhenRecording"));
        return;
    }
    QString folder = chooseFolder ? chooseFolder(this, lineEditSavePath->text()) : QString();
    if (folder.isEmpty()) {
        lineEditSavePath->setCursorPosition(0);
        return;
    }
    // Tests write access by really creating a file. QTemporaryFile adds a unique ending to the
    // name, so it hits no existing file, and it removes the file when probe goes out of scope. On
    // failure the old folder stays in the field and in the settings.
    QTemporaryFile probe(folder + "/tmp");
    if (!probe.open()) {
        qDebug() << "Can not write!";
        if (showMessage)
            showMessage(this, QCoreApplication::translate("QApplication", "hint"),
                        QCoreApplication::translate("QApplication", "NoCreateFileAccess"));
        return;
    }
    probe.close();
    // The field and the settings both get the folder with a closing slash: "/Users/me/rec" becomes
    // "/Users/me/rec/", and one that already ends in a slash stays as it is.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    lineEditSavePath->setText(folder);
    if (ZUVSDK::IRecordingSettingContext* rec = m_settingService ? m_settingService->getRecordingSettings() : nullptr)
        rec->setRecordPath(folder.toStdWString().c_str());
    lineEditSavePath->setCursorPosition(0);
}
