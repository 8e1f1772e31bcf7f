// The application's one call that readies the meeting UI must leave every hub in its slot: the
// windows and the conference manager reach the hubs only through the slots.
#include "MeetingServices.h"
#include "MeetingWindows.h"
#include "MeetingServices.h"

#include <ConferenceUiBinding.h>
#include <ZuvmeetingManager.h>
#include <dialogs/CustomMessageDialog.h>

#include <ApplyJoinService.h>
#include <BreakoutHelper.h>
#include <ChatService.h>
#include <MenuManager.h>
#include <QMeetingService.h>
#include <QUIService.h>
#include <RecordService.h>
#include <RosterService.h>
#include <ToastManager.h>
#include <AppConfig.h>
#include <AppData.h>
#include <labels/ZUVBackgroundWidget.h>
#include <RosterRegistry.h>
#include <util/Singleton.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The factories the UI hands the conference binding, kept to call them as the binding does.
ConferenceWindowFactories g_windows;

void install()
{
    static bool done = false;
    if (done) return;
    done = true;
    installMeetingWindows([](ConferenceWindowFactories windows) {
        g_windows = windows;
        installConferenceUi(std::move(windows));
    });
}

}  // namespace

TEST(MeetingInstall, EveryHubIsInItsSlotAndTheStatusReachesListeners)
{
    ASSERT_EQ(QMeetingService::getInstance(), nullptr);
    install();
    EXPECT_NE(QMeetingService::getInstance(), nullptr);
    EXPECT_NE(QUIService::getInstance(), nullptr);
    EXPECT_NE(RosterService::getInstance(), nullptr);
    EXPECT_NE(ChatService::getInstance(), nullptr);
    EXPECT_NE(ApplyJoinService::getInstance(), nullptr);
    EXPECT_NE(BreakoutHelper::getInstance(), nullptr);
    EXPECT_NE(RecordService::getInstance(), nullptr);
    EXPECT_NE(ToastManager::getInstance(), nullptr);
    EXPECT_NE(MenuManager::getInstance(), nullptr);

    QMeetingService* hub = QMeetingService::getInstance();
    ASSERT_NE(hub, nullptr);
    int seen = -1;
    QObject::connect(hub, &QMeetingService::meetingStatusChanged, [&](int status, const QString&, int) {
        seen = status;
    });
    hub->notifyMeetingStatusChanged(3, QString(), 0);
    EXPECT_EQ(seen, 3);
}

// The warning of a quit refused while the user shares is the application's own message box.
TEST(MeetingInstall, TheQuitWarningIsTheApplicationsMessageBox)
{
    install();
    const auto warn = ZuvmeetingManager::getInstance()->uiHooks().showWarning;
    ASSERT_TRUE(warn);
    QSize shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<CustomMessageDialog*>(w);
            if (!box || !box->isVisible()) continue;
            shown = box->size();
            EXPECT_TRUE(box->isModal());
            EXPECT_FALSE(box->cancelButton()->isVisible());
            box->confirmButton()->click();
        }
    });
    warn(QStringLiteral("Warning"), QStringLiteral("Stop sharing first"));
    EXPECT_EQ(shown, QSize(400, 200));
}

// The device test a meeting's start asks for is the device dialog, run modally over the meeting
// window; any other window gets nothing.
TEST(MeetingInstall, TheDeviceTestOpensTheDeviceDialogOverTheMeetingWindow)
{
    install();
    ASSERT_TRUE(g_windows.deviceTest && g_windows.mainWindow);
    std::unique_ptr<QWidget> window(g_windows.mainWindow());
    ASSERT_TRUE(window);
    QString opened;
    QWidget* openedParent = nullptr;
    auto answer = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                openedParent = modal->parentWidget();
                modal->close();
            }
        });
    };
    answer();
    g_windows.deviceTest(window.get());
    EXPECT_EQ(opened, QStringLiteral("DeviceDetect"));
    EXPECT_EQ(openedParent, window.get());

    opened.clear();
    QWidget other;
    answer();
    g_windows.deviceTest(&other);
    QApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
}

// A meeting that allows fewer videos per page than the user's setting: the page size the meeting
// window works out on starting reaches the gallery through the UI hub.
TEST(MeetingInstall, TheMeetingsPageSizeReachesTheGallery)
{
    install();
    QUIService* ui = QUIService::getInstance();
    ASSERT_NE(ui, nullptr);
    QObject listener;
    int seen = -1;
    QObject::connect(ui, &QUIService::SgnMaxMemberPerPageChanged, &listener, [&](int count) { seen = count; });
    makeDefaultMeetingServices()->maxMemberPerPageChanged(4);
    EXPECT_EQ(seen, 4);
}

// The release of the application data at the end of the meeting UI empties the roster with it.
TEST(MeetingInstall, ReleasingTheApplicationDataEmptiesTheRoster)
{
    install();
    RosterRegistry* roster = RosterRegistry::instance();
    roster->notifyUserJoined(QSharedPointer<StudentInfo>::create(QString(), "u1", QString(), QString(), "Ann", true,
                                                                 false, false, false, true, true, false, 0, 0, 1,
                                                                 false, false, false));
    ASSERT_EQ(roster->count(), 1);
    AppData* data = Singleton<AppData>::instance();
    data->uninitialize();
    EXPECT_EQ(roster->count(), 0);
    data->reset();
}

// A participant in a breakout room leaves it from the exit options' "back to the main session":
// the installed UI gives the options the way to the conference.
TEST(MeetingInstall, TheExitOptionsCanGoBackToTheMainSession)
{
    install();
    EXPECT_TRUE(AppData::hooks().leaveBreakoutRoom);
    EXPECT_TRUE(AppData::hooks().leaveConference);
}

// A skin the user picks reaches the meeting window's background: the background paints the picture
// the configuration loaded, when the hub tells of the change.
TEST(MeetingInstall, TheChosenSkinPaintsTheMeetingWindowsBackground)
{
    install();
    std::unique_ptr<QWidget> window(g_windows.mainWindow());
    ASSERT_TRUE(window);
    window->resize(320, 180);
    auto* background = window->findChild<ZUVBackgroundWidget*>();
    ASSERT_NE(background, nullptr);
    background->resize(320, 180);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = folder.filePath("red.png");
    ASSERT_TRUE(red.save(path));
    Singleton<AppConfig>::instance()->loadBackgroundImage(path, false);
    emit QUIService::getInstance()->SgnSkinImageChanged(path);
    ASSERT_FALSE(background->image().isNull());
    EXPECT_EQ(background->image().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(background->image().constBits(), Singleton<AppConfig>::instance()->mainImage().constBits())
        << "the window keeps no scaled copy of the skin";

    // Scaled to cover the widget from its top left corner: a wide skin shows its left end, a tall
    // one its top (each skin red on the left, blue on the right).
    struct Case {
        QSize skin, widget;
        QPoint at;
        QColor colour;
    };
    const Case cases[] = {{{20, 10}, {300, 300}, {290, 150}, Qt::red},
                          {{20, 10}, {300, 100}, {290, 50}, Qt::blue},
                          {{10, 20}, {300, 300}, {290, 150}, Qt::blue},
                          {{10, 20}, {300, 300}, {10, 290}, Qt::red}};
    for (const Case& c : cases) {
        QImage halves(c.skin, QImage::Format_RGB32);
        halves.fill(Qt::red);
        QPainter(&halves).fillRect(c.skin.width() / 2, 0, c.skin.width() / 2, c.skin.height(), Qt::blue);
        const QString file = folder.filePath(QString("halves-%1x%2.png").arg(c.skin.width()).arg(c.skin.height()));
        ASSERT_TRUE(halves.save(file));
        Singleton<AppConfig>::instance()->loadBackgroundImage(file, false);
        background->resize(c.widget);
        emit QUIService::getInstance()->SgnSkinImageChanged(file);
        EXPECT_EQ(background->grab().toImage().pixelColor(c.at), c.colour)
            << c.skin.width() << "x" << c.skin.height() << " in " << c.widget.width() << "x" << c.widget.height();
    }
}
