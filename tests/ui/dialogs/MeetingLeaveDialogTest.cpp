// The leave dialog that hands the host role over: candidates, search, paging and the buttons;
// the participants behind fakes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ConferenceFakes.h"
#include "MeetingLeaveDialog.h"
#include "labels/AvatarLabel.h"

using namespace conference_test;

namespace {

// Runs MeetingLeaveDialog over a list of fake participants, from which it offers those who are
// neither oneself nor phones, five to a page. HostParticipants writes down the id passed to each
// makeHost, so a test can tell whether the role was handed on and to whom. The dialog collects its
// candidates when it is built, so tests add people first. The fixture puts the fakes into the
// ConferenceManager singleton and takes them out again. The tile tests at the end use
// MemberListItem alone and need no fixture.
struct HostParticipants : FakeParticipants {
    using FakeParticipants::FakeParticipants;
    std::vector<std::wstring> madeHost;
    ZUVSDK::SDKError makeHost(const wchar_t* id) override
    {
        madeHost.emplace_back(id);
        return ZUVSDK::SDKERR_SUCCESS;
    }
};

class LeaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        participants.selfId = L"me";
        // One's own record goes in first, and the paging test relies on it being the first in the
        // list.
        participants.add(L"me", L"Me", true);
        meeting.participants = &participants;
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = &meeting;
        ConferenceManager::getInstance()->init(param, engine);
        ConferenceManager::getInstance()->reInit();
        // Set for each test because the manager keeps the mode, and one test leaves it at 2.
        ConferenceManager::getInstance()->changeRoomMode(1, false, false);
    }
    void TearDown() override
    {
        ZUVSDK::tagInitParam param;
        // Replaces the engine that points at the fixture's meeting before that member is
        // destroyed.
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }
    // Ids follow the position in the list: for Anna, Bob, JOAN they are u0, u1 and u2.
    void addNames(std::initializer_list<const wchar_t*> names)
    {
        int i = 0;
        for (const wchar_t* n : names) participants.add(L"u" + std::to_wstring(i++), n);
    }
    // Closes the hint box when it comes up; true when it did.
    bool hintShownOn(QPushButton* button)
    {
        // A modal box keeps click() from returning until it is closed. The timer therefore has to
        // run before the click: it fires inside the box's event loop, notes the box and closes it.
        // Without a box, click() returns at once and shown stays false.
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible()) return;
            shown = true;
            box->close();
        });
        poll.start(20);
        button->click();
        return shown;
    }

    // log has to be declared before participants, which is constructed from it.
    CallLog log;
    HostParticipants participants{log};
    FakeMeeting meeting;
};

TEST_F(LeaveDialogTest, OnlyOthersThatAreNoPhonesAreOffered)
{
    // With oneself and a phone user as the only participants, nobody is left to offer and there
    // are no pages at all.
    participants.add(L"sip", L"Phone").setSipUser(true);
    MeetingLeaveDialog dialog;
    EXPECT_TRUE(dialog.candidates.isEmpty());
    EXPECT_EQ(dialog.pageCount, 0);
    EXPECT_FALSE(dialog.btnLeft->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.btnRight->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Exit meeting");
    dialog.show();
    // With nobody chosen the button brings up the hint, the dialog stays open and no host is made.
    EXPECT_TRUE(hintShownOn(dialog.btnLeaveMeeting));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(participants.madeHost.empty());
}

TEST_F(LeaveDialogTest, FivePerPageAndPagingButtons)
{
    struct Case {
        int others, pages;
        bool paging;
    } cases[] = {{5, 1, false}, {6, 2, true}, {11, 3, true}};
    for (const Case& c : cases) {
        // Cuts the list back to one's own record, so the cases do not add up.
        participants.records.resize(1);
        for (int i = 0; i < c.others; ++i) participants.add(L"u" + std::to_wstring(i), L"N" + std::to_wstring(i));
        MeetingLeaveDialog dialog;
        SCOPED_TRACE(c.others);
        // The last page may be partly filled: 6 others make 2 pages and 11 make 3.
        EXPECT_EQ(dialog.pageCount, c.pages);
        EXPECT_EQ(dialog.memberListWidget->count(), 5);
        EXPECT_EQ(dialog.btnRight->isVisibleTo(&dialog), c.paging);
        EXPECT_FALSE(dialog.btnLeft->isEnabled());
        EXPECT_EQ(dialog.btnRight->isEnabled(), c.pages > 1);
        if (c.others == 6) {
            dialog.btnRight->click();
            // Six others leave one for the second page.
            EXPECT_EQ(dialog.memberListWidget->count(), 1);
            EXPECT_TRUE(dialog.btnLeft->isEnabled());
            EXPECT_FALSE(dialog.btnRight->isEnabled());
            // Turning the page chooses nobody, unlike the opening of the dialog, where the first
            // entry is current.
            EXPECT_EQ(dialog.memberListWidget->currentItem(), nullptr);
            // On the last page the button is disabled, so this click changes nothing. Pages count
            // from 0, so the second one is 1.
            dialog.btnRight->click();
            EXPECT_EQ(dialog.currentPage, 1);
        }
    }
}

TEST_F(LeaveDialogTest, SearchIgnoresCaseAndReturnsToTheFirstPage)
{
    addNames({L"Anna", L"Bob", L"JOAN", L"Carl", L"Dora", L"Eve", L"Fred"});
    MeetingLeaveDialog dialog;
    // Leaves the first page on purpose, so that the return to it by the search can be seen.
    dialog.btnRight->click();
    QTest::keyClicks(dialog.lineEditSearch, "an");
    EXPECT_EQ(dialog.currentPage, 0);
    ASSERT_EQ(dialog.candidates.size(), 2);
    // "an" is found anywhere in a name and in any case: it matches Anna (u0) and JOAN (u2) and
    // none of the others.
    EXPECT_EQ(dialog.memberListWidget->item(0)->data(Qt::UserRole).toString(), "u0");
    EXPECT_EQ(dialog.memberListWidget->item(1)->data(Qt::UserRole).toString(), "u2");
    EXPECT_TRUE(dialog.toolButtonClear->isVisibleTo(&dialog));
    // Filtering drops the choice, which is why leaving now brings up the hint.
    EXPECT_EQ(dialog.memberListWidget->currentItem(), nullptr);
    dialog.show();
    EXPECT_TRUE(hintShownOn(dialog.btnLeaveMeeting));
    dialog.toolButtonClear->click();
    EXPECT_EQ(dialog.candidates.size(), 7);
    EXPECT_FALSE(dialog.toolButtonClear->isVisibleTo(&dialog));
}

TEST_F(LeaveDialogTest, LeaveHandsTheHostRoleToTheChosenOne)
{
    addNames({L"Anna", L"Bob"});
    MeetingLeaveDialog dialog;
    ASSERT_NE(dialog.memberListWidget->currentItem(), nullptr);  // the first one is chosen at start
    // Picks Bob, the second row, so that u1 below cannot come from the default choice of the
    // first.
    dialog.memberListWidget->setCurrentRow(1);
    dialog.btnLeaveMeeting->click();
    EXPECT_EQ(participants.madeHost, std::vector<std::wstring>{L"u1"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.leaveResult, 0);
}

TEST_F(LeaveDialogTest, EndAndCancel)
{
    ConferenceManager::getInstance()->changeRoomMode(2, false, false);
    MeetingLeaveDialog ending;
    EXPECT_EQ(ending.windowTitle(), "Exit class");
    EXPECT_EQ(ending.btnFinishMeeting->text(), "End class");
    ending.btnFinishMeeting->click();
    EXPECT_EQ(ending.result(), QDialog::Accepted);
    // 1 stands for ending the meeting for good, 0 for leaving it.
    EXPECT_EQ(ending.leaveResult, 1);
    MeetingLeaveDialog cancelled;
    cancelled.btnCancel->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // leaveResult is 0 after a cancel just as after leaving, so a caller must look at result()
    // first.
    EXPECT_EQ(cancelled.leaveResult, 0);
}

// A candidate's tile in the dialog's list: its avatar a square of its own size, whole inside the
// tile and above the name.
TEST_F(LeaveDialogTest, TheAvatarKeepsItsSizeInItsTile)
{
    addNames({L"Anna"});
    MeetingLeaveDialog dialog;
    dialog.show();
    // Positions inside the tile are settled only once the window has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.memberListWidget->count(), 1);
    auto* tile = qobject_cast<MemberListItem*>(dialog.memberListWidget->itemWidget(dialog.memberListWidget->item(0)));
    ASSERT_NE(tile, nullptr);
    const QRect avatar = tile->lbAvatar->geometry();
    EXPECT_EQ(avatar.size(), QSize(64, 64));
    EXPECT_TRUE(tile->rect().contains(avatar));
    // QRect::bottom() is the last row inside the avatar, so it has to be no lower than the label's
    // top.
    EXPECT_LE(avatar.bottom(), tile->labelName->geometry().top());
    // One pixel is allowed because centres are whole numbers, and halving an even or odd width can
    // round differently.
    EXPECT_NEAR(avatar.center().x(), tile->rect().center().x(), 1);
}

TEST(MemberTileTest, LongNameIsElidedAndWholeInTheToolTip)
{
    MemberListItem tile;
    const QString name = QString("Maximilian Alexander Bartholomew");
    // The tile is too narrow for the whole name, so the label must cut it, while the tooltip keeps
    // it in full.
    tile.resize(92, 119);
    tile.show();
    tile.setMemberInfo("m1", name, "");
    EXPECT_EQ(tile.toolTip(), name);
    // 0x2026 is the ellipsis character that Qt puts where it cuts a text.
    EXPECT_TRUE(tile.labelName->text().endsWith(QChar(0x2026)));
    const int shown = tile.labelName->text().size();
    // A wider tile must fit the name anew from the full text, not from the cut one. The wait
    // leaves room for this to happen in the event loop.
    tile.resize(400, 119);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile.labelName->text().size() > shown; }, 30000));
}

TEST(MemberTileTest, NameIsShownAsTyped)
{
    MemberListItem tile;
    tile.resize(400, 119);
    tile.setMemberInfo("m1", "<b>Bob</b>", "");
    EXPECT_EQ(tile.labelName->text(), "<b>Bob</b>");
    // In a plain-text label the tags are shown as characters and not taken as markup.
    EXPECT_EQ(tile.labelName->textFormat(), Qt::PlainText);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
