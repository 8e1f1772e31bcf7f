// The window that hosts a content widget: DPI sizes, keys that must not close it, title sync,
// the held-back reload, the bar styles, the mute-all button's first state and the pop-out of the
// content.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ConferenceFakes.h"
#include "MeetingDialog.h"

namespace {

// Checks how MeetingDialog hosts a content widget, from its size at first show to popping the
// content out and destroying it. Content is a bare widget with the two signals a page may raise,
// and the dialog answers sig_accept by accepting itself. Its Q_OBJECT sits in a source file, so
// the moc output is included at the end. The DPI source and the ConferenceManager are shared by
// the whole process, so tests that replace them put an empty one back.
class Content : public QWidget {
    Q_OBJECT
signals:
    void sig_accept();
    void sig_reject();
};

// Scope guard for the process-wide DPI source. Declared before a dialog it is destroyed after it,
// so the dialog sees the chosen value for its whole life.
struct Dpi {
    explicit Dpi(int dpi) { MeetingDialog::setDpiSource([dpi](QWidget*) { return dpi; }); }
    ~Dpi() { MeetingDialog::setDpiSource({}); }
};

TEST(MeetingDialogTest, SizesFollowTheScreenOnceAtFirstShow)
{
    {
        Dpi dpi(96);
        MeetingDialog dialog(nullptr, "Chat");
        dialog.resize(500, 520);
        EXPECT_EQ(dialog.size(), QSize(500, 520));
        // The source changes between resize and show, as if the window came up on a denser screen.
        // 144 / 96 = 1.5, so 500 x 520 becomes 750 x 780.
        MeetingDialog::setDpiSource([](QWidget*) { return 144; });
        dialog.show();
        EXPECT_EQ(dialog.size(), QSize(750, 780));
        dialog.hide();
        // The base class's resize skips the dialog's own scaling. The size then stays 300 x 300
        // because a second show does not scale again.
        dialog.QDialog::resize(300, 300);
        dialog.show();
        EXPECT_EQ(dialog.size(), QSize(300, 300));
    }
    Dpi dpi(120);  // 1.25
    MeetingDialog live(nullptr, "Live");
    live.resize(550, 600);
    // 120 / 96 = 1.25 and 550 * 1.25 = 687.5, which is cut to 687, not rounded up. logicalSize
    // keeps the unscaled request.
    EXPECT_EQ(live.size(), QSize(687, 750));
    EXPECT_EQ(live.logicalSize(), QSize(550, 600));
}

TEST(MeetingDialogTest, EscapeAndAltF4KeepItTheCloseButtonHides)
{
    MeetingDialog dialog(new Content, "Tools");
    QSignalSpy closed(&dialog, &MeetingDialog::closed);
    QSignalSpy visible(&dialog, &MeetingDialog::visibleChanged);
    dialog.show();
    // A plain QDialog rejects itself on Escape, so the dialog has to swallow this key to stay
    // open.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(dialog.isVisible());
    dialog.toolButtonClose->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    // One signal for the show and one for the hide; the two key presses in between add none.
    ASSERT_EQ(visible.count(), 2);
    EXPECT_TRUE(visible[0][0].toBool());
    EXPECT_FALSE(visible[1][0].toBool());
}

TEST(MeetingDialogTest, TitlesFollowAndContentMayAccept)
{
    auto* content = new Content;
    MeetingDialog dialog(content, "Start");
    EXPECT_EQ(dialog.labTitle->text(), "Start");
    content->setWindowTitle("From the page");
    EXPECT_EQ(dialog.windowTitle(), "From the page");
    EXPECT_EQ(dialog.labTitle->text(), "From the page");
    // The title can be set from either side, and the last one set is what the label shows.
    dialog.setWindowTitle("Own");
    EXPECT_EQ(dialog.labTitle->text(), "Own");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    emit content->sig_accept();
    EXPECT_EQ(accepted.count(), 1);
}

TEST(MeetingDialogTest, ReloadIsHeldBackForTwoSeconds)
{
    MeetingDialog dialog(nullptr, "Live");
    // isVisibleTo tells whether the button would show if the dialog did, so it can be asked before
    // show().
    EXPECT_FALSE(dialog.toolButtonReload->isVisibleTo(&dialog));
    dialog.setReloadable(true);
    dialog.show();
    QSignalSpy reload(&dialog, &MeetingDialog::Reload);
    dialog.toolButtonReload->click();
    // The first click disables the button, and click() on a disabled button does nothing, so a
    // single Reload goes out.
    dialog.toolButtonReload->click();
    EXPECT_EQ(reload.count(), 1);
    EXPECT_FALSE(dialog.toolButtonReload->isEnabled());
    EXPECT_EQ(dialog.reloadTimer()->interval(), 2000);
    EXPECT_TRUE(dialog.reloadTimer()->isActive());
    // Restarting with 1 ms spares the test the wait. It also changes the interval, so the check
    // for 2000 has to come first.
    dialog.reloadTimer()->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.toolButtonReload->isEnabled(); }, 30000));
    EXPECT_FALSE(dialog.reloadTimer()->isActive());
}

TEST(MeetingDialogTest, BarStyles)
{
    MeetingDialog dialog(nullptr, "Drive");
    dialog.setResCenterWndStyle();
    EXPECT_FALSE(dialog.toolButtonReload->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.toolButtonMaximize->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.toolButtonRestore->isVisibleTo(&dialog));
    dialog.updateChatMuteTooltip(true);
    EXPECT_EQ(dialog.toolButtonChatMuteAll->property("mute").toString(), "1");
    // The tooltip names what a click would do, which is the opposite of the present state.
    EXPECT_EQ(dialog.toolButtonChatMuteAll->toolTip(), "unmute all chat");
    dialog.setChatWndStyle();
    EXPECT_FALSE(dialog.titleBarWidget->isVisibleTo(&dialog));
}

// A dialog made after the room's chat was muted hears no change of it: its button starts as the
// meeting record has the room.
TEST(MeetingDialogTest, TheMuteAllButtonStartsAsTheRoomStands)
{
    conference_test::FakeMeetingInfo info;
    conference_test::FakeMeeting meeting;
    meeting.info = &info;
    ZUVSDK::tagInitParam param;
    ZUVSDK::tagSDKEngine engine;
    engine.meetingService = &meeting;
    ConferenceManager::getInstance()->init(param, engine);
    for (const bool muted : {true, false}) {
        info.chatWhiteList = muted;
        // Nothing tells the dialog about the mute after it is built, so the button can only have
        // its state from the record as read during construction.
        MeetingDialog dialog(nullptr, "Chat");
        EXPECT_EQ(dialog.toolButtonChatMuteAll->property("mute").toString().toStdString(), muted ? "1" : "0");
        EXPECT_EQ(dialog.toolButtonChatMuteAll->toolTip().toStdString(), muted ? "unmute all chat" : "mute all chat");
    }
    // The fakes are local to this test, so the manager must drop them before it returns.
    ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
}

TEST(MeetingDialogTest, PopOutAndDockBack)
{
    auto* content = new Content;
    MeetingDialog dialog(content, "Chat");
    EXPECT_LT(dialog.verticalLayout->indexOf(content), dialog.verticalLayout->indexOf(dialog.titleBarWidget));
    dialog.show();
    // Popping out hides the dialog and turns the content into a top-level window of its own, which
    // stays visible.
    dialog.onSetAlwaysOnTop(true);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(content->isWindow());
    EXPECT_TRUE(content->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(content->isVisible());
    dialog.onSetAlwaysOnTop(false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(content->isWindow());
    // The index was smaller than the title bar's at the start and is greater now: docking back
    // puts the content after the bar.
    EXPECT_GT(dialog.verticalLayout->indexOf(content), dialog.verticalLayout->indexOf(dialog.titleBarWidget));
}

// Docked or popped out, the content goes with its dialog.
TEST(MeetingDialogTest, TheContentGoesWithItsDialogPoppedOutOrNot)
{
    for (const bool poppedOut : {false, true}) {
        // A QPointer turns null when its object is destroyed, so a non-null one after the inner
        // scope means that the content outlived its dialog.
        QPointer<QWidget> content = new Content;
        {
            MeetingDialog dialog(content, "Chat");
            dialog.show();
            if (poppedOut) dialog.onSetAlwaysOnTop(true);
            ASSERT_EQ(content->isWindow(), poppedOut);
        }
        EXPECT_FALSE(content) << "popped out: " << poppedOut;
        // Deletes nothing when the dialog took the content along, as the pointer is null then;
        // otherwise it frees the leftover.
        delete content.data();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "MeetingDialogTest.moc"
