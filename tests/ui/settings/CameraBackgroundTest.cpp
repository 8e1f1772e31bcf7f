// The camera background list of the settings dialog under Xvfb: entries and their order, the
// stored choice, adding pictures (size rule, copies by date and time), choosing and deleting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AppConfig.h"
#include "AppData.h"
#include "SettingsDialog.h"
#include "buttons/ZUVSkinButton.h"
#include "hubs/ToastManager.h"
#include "util/Singleton.h"

namespace {

// Collects the texts in place of showing them. SetUp installs it by address, so TearDown has to
// take it out before the fixture dies.
struct Toasts : ToastManager {
    QStringList texts;
    void showToast(int, const QString& text, QPoint, int) override { texts << text; }
};

// The format is forced to PNG whatever the name says, so a.jpg holds PNG data too. ASSERT_TRUE
// returns from this helper only, not from the calling test.
void picture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

class CameraBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X server";
        builtIn = root.path() + "/bundle";
        // Only the path is set here. The folder is not created, so a test can see whether the
        // dialog makes it.
        user = root.path() + "/user";
        QDir().mkpath(builtIn);
        QDir().mkpath(builtIn + "/folder.png");  // folders are not pictures
        // Written before a.jpg, so the order by name in the list cannot come from the order of
        // creation. The upper-case extension has to be accepted as well.
        picture(builtIn + "/b.PNG", 300, 300);
        picture(builtIn + "/a.jpg", 300, 300);
        QFile::link(builtIn + "/a.jpg", builtIn + "/link.png");  // nor are links
        QFile(builtIn + "/notes.txt").open(QIODevice::WriteOnly);
        SettingsDialog::setCameraBgFolders({builtIn, user});
        ToastManager::setInstance(&toasts);
        // Both singletons outlive the test, so a choice or flag left by the one before would
        // otherwise decide what is checked here.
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
            QWidget* container = dialog.listWidgetBg->itemWidget(dialog.listWidgetBg->item(i));
            auto* button = container ? container->findChild<QPushButton*>() : nullptr;
            // Rows without a button are left out, so the result can be shorter than the list
            // widget.
            if (!button) continue;
            // The folder is a temporary one with a changing name, so only the file name is kept.
            // Buttons without a picture end at the bar.
            out << button->objectName() + "|" + QFileInfo(button->property("image").toString()).fileName();
        }
        return out;
    }
    // The row must exist and carry a widget. Row 0 is the "none" entry, rows 1 and 2 the bundled
    // pictures, and the user's own start at 3.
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
    // Stored before the list is built, because the build decides which entry is checked.
    Singleton<AppConfig>::instance()->setCameraBgImage(QDir::cleanPath(user + "/mine.JPEG"));
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    EXPECT_EQ(entries(dialog), QStringList({"CameraBgSelectNoneButton|", "CameraBgItemButton|a.jpg",
                                            "CameraBgItemButton|b.PNG", "CameraBgItemButton|mine.JPEG",
                                            "CameraBgAddButton|"}));
    EXPECT_FALSE(dialog.cameraBgNone->isChecked());
    EXPECT_TRUE(entry(dialog, 3)->isChecked());
    EXPECT_EQ(dialog.cameraBgAdd->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(dialog.cameraBgGroup->buttons().size(), 4);  // the add button is not a choice
}

TEST_F(CameraBackgroundTest, NothingStoredChecksNoneAndTheUserFolderIsMade)
{
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    EXPECT_TRUE(dialog.cameraBgNone->isChecked());
    EXPECT_TRUE(QDir(user).exists());
}

TEST_F(CameraBackgroundTest, AddedPicturesFollowTheSizeRuleAndKeepEveryCopy)
{
    SettingsDialog dialog;
    int refused = 0;
    // Counts refusals instead of telling the user, and has to be set before the first picture is
    // added.
    dialog.refuseImage = [&refused](QWidget*) { ++refused; };
    dialog.initCameraBackgroundList();
    // The limits 200 and 2000 are allowed themselves; one pixel less or more in width is refused.
    struct Case {
        int w, h;
        bool accepted;
    } cases[] = {{199, 200, false}, {200, 200, true}, {2000, 2000, true}, {2001, 2000, false}};
    int n = 0;
    for (const Case& c : cases) {
        // Numbers the files p0 to p3, of which p1 and p2 are accepted.
        const QString file = root.path() + QString("/p%1.png").arg(n++);
        picture(file, c.w, c.h);
        EXPECT_EQ(dialog.addCameraBgFile(file), c.accepted) << c.w << "x" << c.h;
    }
    EXPECT_EQ(refused, 2);
    // Opening for writing leaves a file of zero bytes. It cannot be read as a picture and is
    // refused the same way as one of the wrong size.
    QFile(root.path() + "/broken.png").open(QIODevice::WriteOnly);
    EXPECT_FALSE(dialog.addCameraBgFile(root.path() + "/broken.png"));
    EXPECT_EQ(refused, 3);
    // The same picture again: a copy named with the date and time; new ones stay before the add button.
    EXPECT_TRUE(dialog.addCameraBgFile(root.path() + "/p1.png"));
    const QStringList list = entries(dialog);
    // One "none" entry, two bundled pictures, three added ones (p1, p2 and p1 again) and the add
    // button make seven. The second copy of p1 is therefore at index 5.
    ASSERT_EQ(list.size(), 1 + 2 + 3 + 1);
    EXPECT_EQ(list[3], "CameraBgItemButton|p1.png");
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
    EXPECT_EQ(Singleton<AppConfig>::instance()->cameraBgImage(), a->property("image").toString());
    dialog.cameraBgNone->click();
    EXPECT_EQ(Singleton<AppConfig>::instance()->cameraBgImage(), QString());
    Singleton<AppData>::instance()->multiCameraEnabled = true;
    // A click checks a checkable button before its handler runs, so turning the choice down means
    // moving the check back to "none" as well as storing nothing.
    entry(dialog, 2)->click();
    EXPECT_EQ(toasts.texts, QStringList({"Not support VirtualBackground when Multi camera enabled"}));
    EXPECT_TRUE(dialog.cameraBgNone->isChecked());
    EXPECT_EQ(Singleton<AppConfig>::instance()->cameraBgImage(), QString());
    Singleton<AppData>::instance()->multiCameraEnabled = false;
}

TEST_F(CameraBackgroundTest, TheChosenPictureIsNotDeleted)
{
    QDir().mkpath(user);
    picture(user + "/mine.png", 300, 300);
    SettingsDialog dialog;
    dialog.initCameraBackgroundList();
    ZUVSkinButton* mine = entry(dialog, 3);
    mine->click();
    // Emits the signal by hand with the picture's path, as a request to delete it. As the picture
    // is in use, both the file and its entry have to stay: none, two bundled, this one and the add
    // button make five.
    emit mine->closed(mine->property("image").toString());
    EXPECT_TRUE(QFile::exists(user + "/mine.png"));
    EXPECT_EQ(entries(dialog).size(), 5);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Six constant answers, matched by position, so their order has to follow the members they
    // initialise. They are set before a test builds a dialog.
    SettingsDialog::setMeeting({[] { return 1; }, [] { return 9; }, [] { return false; }, [] { return true; },
                                [] { return true; }, [] { return 25; }});
    return RUN_ALL_TESTS();
}
