// The files the settings dialog handles, under Xvfb: the camera background list (entries and their
// order, the stored choice, adding pictures by the size rule, copies by date and time, choosing and
// deleting) and the recording folder (open, change, refusals).
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zuvsdk/IOtherSettingContexts.h>
#include <zuvsdk/ISettingService.h>

#include "AppConfig.h"
#include "ConferenceManager.h"
#include "LocalRecordService.h"
#include "AppData.h"
#include "SettingsDialog.h"
#include "buttons/ZUVSkinButton.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"

namespace {

// Keeps the text of each toast and drops its other arguments, so that a test can compare what the
// user was told, in order.
struct Toasts : ToastManager {
    QStringList texts;
    void showToast(int, const QString& text, QPoint, int) override { texts << text; }
};

// ASSERT_TRUE returns from this helper alone. A failed save marks the test as failed, but the
// caller goes on with its next line.
void picture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The format is given outright, so files named a.jpg or mine.JPEG hold PNG data too. The tests
    // vary only the names.
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// Works on a bundled and a user folder under a temporary root of its own. The folder list, the
// toast manager, AppData and AppConfig are shared by the whole process, so SetUp puts them into a
// known state for each test.
class CameraBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but gtest still runs TearDown, which therefore
        // only clears things and needs nothing from the lines below.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        builtIn = root.path() + "/bundle";
        user = root.path() + "/user";
        QDir().mkpath(builtIn);
        QDir().mkpath(builtIn + "/folder.png");  // folders are not pictures
        picture(builtIn + "/b.PNG", 300, 300);
        picture(builtIn + "/a.jpg", 300, 300);
        QFile::link(builtIn + "/a.jpg", builtIn + "/link.png");  // nor are links
        QFile(builtIn + "/notes.txt").open(QIODevice::WriteOnly);
        // The bundled folder comes first and the user's second, the order in which their pictures
        // are expected in the list. The user folder is only named here, not made, so that a test
        // can see the dialog make it.
        SettingsDialog::setCameraBgFolders({builtIn, user});
        // The manager is given the address of a fixture member, so TearDown has to take it back
        // before the fixture is destroyed.
        ToastManager::setInstance(&toasts);
        Singleton<AppData>::instance()->multiCameraEnabled = false;
        Singleton<AppConfig>::instance()->setCameraBgImage(QString());
    }
    void TearDown() override
    {
        ToastManager::setInstance(nullptr);
        SettingsDialog::setCameraBgFolders({});
    }
    // Object name and "image" of every entry, in list order.
    static QStringList entries(SettingsDialog& dialog)
    {
        QStringList out;
        for (int i = 0; i < dialog.listWidgetBg->count(); ++i) {
            // Rows without a widget or a button are left out of the result. An index into it
            // equals the list row only while every row before it holds a button.
            QWidget* container = dialog.listWidgetBg->itemWidget(dialog.listWidgetBg->item(i));
            auto* button = container ? container->findChild<QPushButton*>() : nullptr;
            if (!button) continue;
            // Only the file name is kept, as the temporary folder differs from run to run. The
            // "none" and "add" buttons show an empty part after the bar.
            out << button->objectName() + "|" + QFileInfo(button->property("image").toString()).fileName();
        }
        return out;
    }
    // The row must exist and hold a ZUVSkinButton, since nothing in this chain is checked for
    // null.
    static ZUVSkinButton* entry(SettingsDialog& dialog, int row)
    {
        return dialog.listWidgetBg->itemWidget(dialog.listWidgetBg->item(row))->findChild<ZUVSkinButton*>();
    }

    QTemporaryDir root;
    QString builtIn, user;
    Toasts toasts;
};

TEST_F(CameraBackgroundTest, NoneThenBundledByNameThenOwnThenAdd)
{
    QDir().mkpath(user);
    picture(user + "/mine.JPEG", 300, 300);
    // Stored before the dialog is made, as a choice from an earlier run would be. The check of row
    // 3 below then shows that building the list marks it.
    Singleton<AppConfig>::instance()->setCameraBgImage(QDir::cleanPath(user + "/mine.JPEG"));
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    // b.PNG was written before a.jpg, so this order proves sorting by name. It also shows that
    // suffixes count in either case, and that notes.txt, the folder and the link are left out.
    EXPECT_EQ(entries(dialog), QStringList({"CameraBgSelectNoneButton|", "CameraBgItemButton|a.jpg",
                                            "CameraBgItemButton|b.PNG", "CameraBgItemButton|mine.JPEG",
                                            "CameraBgAddButton|"}));
    EXPECT_FALSE(dialog.cameraBgNone->isChecked());
    EXPECT_TRUE(entry(dialog, 3)->isChecked());
    EXPECT_EQ(dialog.cameraBgAdd->cursor().shape(), Qt::PointingHandCursor);
    // Five rows less the add button: none, two bundled pictures and the user's own.
    EXPECT_EQ(dialog.cameraBgGroup->buttons().size(), 4);  // the add button is not a choice
}

TEST_F(CameraBackgroundTest, NothingStoredChecksNoneAndTheUserFolderIsMade)
{
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    EXPECT_TRUE(dialog.cameraBgNone->isChecked());
    // SetUp made only the bundled folder, so this one can only come from the dialog.
    EXPECT_TRUE(QDir(user).exists());
}

TEST_F(CameraBackgroundTest, AddedPicturesFollowTheSizeRuleAndKeepEveryCopy)
{
    SettingsDialog dialog;
    int refused = 0;
    // Replaces the dialog's way of telling the user about a refusal, so that refusals can be
    // counted. It captures a local by reference, which must live as long as the dialog may call
    // it.
    dialog.refuseImage = [&refused](QWidget*) { ++refused; };
    dialog.initCameraBackgroundList();
    struct Case {
        int w, h;
        // Both limits are inside the allowed range: 200x200 and 2000x2000 pass. The refused
        // pictures miss by one pixel in width alone, so one bad side is enough.
        bool accepted;
    } cases[] = {{199, 200, false}, {200, 200, true}, {2000, 2000, true}, {2001, 2000, false}};
    int n = 0;
    for (const Case& c : cases) {
        // The numbers give p0.png to p3.png. The two that are accepted are p1.png and p2.png.
        const QString file = root.path() + QString("/p%1.png").arg(n++);
        picture(file, c.w, c.h);
        EXPECT_EQ(dialog.addCameraBgFile(file), c.accepted) << c.w << "x" << c.h;
    }
    EXPECT_EQ(refused, 2);
    // An empty file with a picture's name: it exists but cannot be decoded, and it must count as a
    // refusal just like a wrong size.
    QFile(root.path() + "/broken.png").open(QIODevice::WriteOnly);
    EXPECT_FALSE(dialog.addCameraBgFile(root.path() + "/broken.png"));
    EXPECT_EQ(refused, 3);
    // The same picture again: a copy named with the date and time; new ones stay before the add button.
    EXPECT_TRUE(dialog.addCameraBgFile(root.path() + "/p1.png"));
    const QStringList list = entries(dialog);
    // One "none", two bundled pictures, three added ones (p1, p2 and the second p1) and the add
    // button make seven.
    ASSERT_EQ(list.size(), 1 + 2 + 3 + 1);
    // Row 0 is "none", rows 1 and 2 are bundled, so the first added picture is row 3, p2 is row 4
    // and the second copy of p1 is row 5.
    EXPECT_EQ(list[3], "CameraBgItemButton|p1.png");
    // Eight digits for the date, six for the time, then the old file name. The pattern is used
    // because the exact moment is not known beforehand.
    EXPECT_TRUE(QRegularExpression("^CameraBgItemButton\\|\\d{8}-\\d{6}-p1\\.png$").match(list[5]).hasMatch())
        << list[5].toStdString();
    EXPECT_EQ(list.last(), "CameraBgAddButton|");
    EXPECT_FALSE(entry(dialog, 5)->isChecked());  // added, not chosen
}

TEST_F(CameraBackgroundTest, ChoosingStoresTheBackgroundUnlessSeveralCamerasRun)
{
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    ZUVSkinButton* a = entry(dialog, 1);
    a->click();
    // Compared with the button's own property, so the test does not depend on how the dialog
    // spells the path.
    EXPECT_EQ(Singleton<AppConfig>::instance()->cameraBgImage(), a->property("image").toString());
    dialog.cameraBgNone->click();
    EXPECT_EQ(Singleton<AppConfig>::instance()->cameraBgImage(), QString());
    // Set after the list was built, so the dialog has to look at the flag when an entry is
    // clicked, not just when it opens.
    Singleton<AppData>::instance()->multiCameraEnabled = true;
    entry(dialog, 2)->click();
    EXPECT_EQ(toasts.texts, QStringList({"Not support VirtualBackground when Multi camera enabled"}));
    // The click on row 2 must be undone in full: the toast appears, the mark is back on "none" and
    // nothing is stored.
    EXPECT_TRUE(dialog.cameraBgNone->isChecked());
    EXPECT_EQ(Singleton<AppConfig>::instance()->cameraBgImage(), QString());
    Singleton<AppData>::instance()->multiCameraEnabled = false;
}

// A background that could not start goes off in the settings, with the reason under the list; the
// busy processor's question (7) waits for the user's answer; a new choice takes the reason away.
TEST_F(CameraBackgroundTest, ABackgroundThatCouldNotStartShowsOffWithTheReason)
{
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    ZUVSkinButton* a = entry(dialog, 1);
    a->click();
    // Code 7 is still a question to the user, so the picture stays chosen and no reason is shown.
    dialog.onVirtualBGVideoPlayEvent(7);
    EXPECT_TRUE(a->isChecked());
    // isHidden() tells whether the label itself was hidden. isVisible() would be false here in any
    // case, because the dialog is not shown.
    EXPECT_TRUE(dialog.labelVirtualBgOff->isHidden());
    const struct {
        int code;
        const char* reason;
    } cases[] = {{5, "could not start"}, {8, "too long"}, {6, "too busy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each code switches the background off, so the picture is chosen again before the next
        // one. From the second round on, this also shows that the new choice hides the old reason.
        a->click();
        EXPECT_TRUE(dialog.labelVirtualBgOff->isHidden());
        dialog.onVirtualBGVideoPlayEvent(c.code);
        EXPECT_TRUE(dialog.cameraBgNone->isChecked());
        EXPECT_EQ(Singleton<AppConfig>::instance()->cameraBgImage(), QString());
        EXPECT_FALSE(dialog.labelVirtualBgOff->isHidden());
        // Only a part of the sentence is compared, so its wording may change around the words that
        // tell the three reasons apart.
        EXPECT_TRUE(dialog.labelVirtualBgOff->text().contains(c.reason)) << dialog.labelVirtualBgOff->text().toStdString();
    }
}

TEST_F(CameraBackgroundTest, TheChosenPictureIsNotDeleted)
{
    QDir().mkpath(user);
    picture(user + "/mine.png", 300, 300);
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    // The user's picture follows "none" and the two bundled ones, which puts it in row 3.
    ZUVSkinButton* mine = entry(dialog, 3);
    mine->click();
    // The signal is emitted by hand in place of the user's request to delete the entry, with the
    // picture's path as its argument.
    emit mine->closed(mine->property("image").toString());
    EXPECT_TRUE(QFile::exists(user + "/mine.png"));
    // None, a.jpg, b.PNG, mine.png and the add button: the refusal must leave both the file and
    // its row.
    EXPECT_EQ(entries(dialog).size(), 5);
}

// A recording context that really keeps the folder, so a test can see what the dialog stored.
// Local recording is reported as enabled and cloud recording as disabled.
class Recording : public ZUVSDK::IRecordingSettingContext {
public:
    std::wstring path;
    ZUVSDK::SDKError setRecordPath(const wchar_t* p) override
    {
        // The text is copied, so the caller's buffer may go away afterwards. The pointer must not
        // be null, since std::wstring reads it up to its end.
        path = p;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    // The pointer leads into path and holds only until path changes or this object goes. A caller
    // that needs it longer has to copy it.
    const wchar_t* getRecordPath() override { return path.c_str(); }
    ZUVSDK::SDKError setRecordFlag(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool getRecordFlag() override { return false; }
    bool isCloudRecordEnabled() override { return false; }
    bool isLocalRecordEnabled() override { return true; }
};

// Offers the recording context and null for all the others, so the dialog has to open without
// them.
class Settings : public ZUVSDK::ISettingService {
public:
    Recording recording;
    ZUVSDK::SDKError showSettingDlg(ZUVSDK::tagShowSettingDlgParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError hideSettingDlg() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IGeneralSettingContext* getGeneralSettings() override { return nullptr; }
    ZUVSDK::IParticipantSettingContext* getParticipantSettings() override { return nullptr; }
    ZUVSDK::IAudioSettingContext* getAudioSettings() override { return nullptr; }
    ZUVSDK::IVideoSettingContext* getVideoSettings() override { return nullptr; }
    // Points to a member: it stays owned by this object and must not be deleted by the caller.
    ZUVSDK::IRecordingSettingContext* getRecordingSettings() override { return &recording; }
    ZUVSDK::IAccessibilitySettingContext* getAccessibilitySettings() override { return nullptr; }
    ZUVSDK::IChatSettingContext* getChatSettings() override { return nullptr; }
};

// Joins the dialog to a recording context held in the fixture and replaces its desktop calls with
// ones that note what they were given. No file manager, folder chooser or message box is needed.
class RecordFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        // Only the path is set; the folder is not made. The slash at the end matters, because the
        // tests compare the path letter by letter.
        settings.recording.path = (root.path() + "/records/").toStdWString();
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.settingService = &settings;
        // The conference manager outlives the test and is given the address of a fixture member,
        // hence the second init with an empty engine in TearDown.
        ConferenceManager::getInstance()->init(param, engine);
        RecordService::setInstance(&record);
        // The services are in place before the dialog is made, and its callbacks are replaced
        // before initDialog fills it in.
        dialog = std::make_unique<SettingsDialog>();
        dialog->openFolder = [this](const QString& folder) {
            opened << folder;
            return canOpen;
        };
        // chosen is read at the time of the call, so a test can set a new answer before each
        // click. An empty answer is a cancelled choice.
        dialog->chooseFolder = [this](QWidget*, const QString&) { return chosen; };
        dialog->showMessage = [this](QWidget*, const QString& title, const QString& text) {
            // Title and text are joined by a colon, so "Warning" and "FolderNotExist" are compared
            // as "Warning:FolderNotExist".
            messages << title + ":" + text;
        };
        dialog->initDialog();
    }
    void TearDown() override
    {
        // The dialog goes first, while the recording service, the settings and the members its
        // callbacks use still exist. After a skipped SetUp the pointer is null and reset() does
        // nothing.
        dialog.reset();
        RecordService::setInstance(nullptr);
        ZUVSDK::tagInitParam param;
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }
    QTemporaryDir root;
    Settings settings;
    LocalRecordService record;
    std::unique_ptr<SettingsDialog> dialog;
    QStringList opened, messages;
    bool canOpen = true;  // false: the desktop has no file manager
    QString chosen;
};

TEST_F(RecordFolderTest, ShownOnOpenAndOpenedEvenWhenItWasMissing)
{
    const QString folder = root.path() + "/records/";
    EXPECT_EQ(dialog->lineEditSavePath->text(), folder);
    // With the cursor at 0 a long path shows its beginning, not its end.
    EXPECT_EQ(dialog->lineEditSavePath->cursorPosition(), 0);
    dialog->on_btnOpenPath_clicked();
    // Nothing before the click made the folder, so the button must have.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(opened, QStringList({folder}));
    QFile(root.path() + "/file").open(QIODevice::WriteOnly);
    dialog->lineEditSavePath->setText(root.path() + "/file/sub");  // cannot be made under a file
    dialog->on_btnOpenPath_clicked();
    EXPECT_EQ(messages, QStringList({"Warning:FolderNotExist"}));
    // No file manager: the folder is named instead.
    canOpen = false;
    // The list keeps growing over the test. Without this, the earlier warning would still be in
    // the comparison below.
    messages.clear();
    dialog->lineEditSavePath->setText(folder);
    dialog->on_btnOpenPath_clicked();
    EXPECT_EQ(messages, QStringList({"Warning:FolderIsHere\n" + folder}));
}

TEST_F(RecordFolderTest, ChangedOnlyToAWritableFolderAndNeverAfterALocalRecording)
{
    const QString before = QString::fromStdWString(settings.recording.path);
    QFile(root.path() + "/file").open(QIODevice::WriteOnly);
    // The rows run in this order on one dialog and build on each other: the third moves the folder
    // to /mine/, and the fourth expects it to stay there.
    struct Case {
        QString chosen;
        bool recorded;
        QString path, message;
    } cases[] = {
        {"", false, before, ""},
        {root.path() + "/file/sub", false, before, "hint:NoCreateFileAccess"},  // nothing can be written there
        {root.path() + "/mine", false, root.path() + "/mine/", ""},
        {root.path() + "/other", true, root.path() + "/mine/", "hint:ChangePathWhenRecording"},
    };
    for (const Case& c : cases) {
        // The usable folders are made first, so that the recording flag is the only reason to
        // refuse /other. The one below a plain file cannot be made, which is what its row needs.
        if (!c.chosen.isEmpty() && !c.chosen.contains("/file/")) QDir().mkpath(c.chosen);
        chosen = c.chosen;
        record.hasLocalRecord = c.recorded;
        messages.clear();
        dialog->on_btnChangePath_clicked();
        SCOPED_TRACE(c.chosen.toStdString());
        EXPECT_EQ(QString::fromStdWString(settings.recording.path), c.path);
        // The field and the stored setting must agree after every case, also after a refusal.
        EXPECT_EQ(dialog->lineEditSavePath->text(), c.path);
        EXPECT_EQ(messages.join(','), c.message);
    }
    EXPECT_TRUE(QDir(root.path() + "/mine").entryList(QDir::Files).isEmpty());  // the probe is gone
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is made, so it comes before all the tests.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Set once for both fixtures. The six callbacks give fixed answers, so no test here depends on
    // a running meeting.
    SettingsDialog::setMeeting({[] { return 1; }, [] { return 9; }, [] { return false; }, [] { return true; },
                                [] { return true; }, [] { return 25; }});
    return RUN_ALL_TESTS();
}
