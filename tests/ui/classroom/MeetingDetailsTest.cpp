/*
 * Builds a MeetingDetailsView from a record held in the fake services and checks what its labels
 * show, which rows it hides, what its buttons copy, how it is painted and when it closes. The view
 * reads the record while it is built, so most tests edit svc.record first and construct the view
 * afterwards. The widgets are found by object name, which makes those names part of what the tests
 * depend on. The copy tests go through the application's clipboard and the toasts recorded in svc.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ClassroomFakes.h"
#include "LayoutRows.h"
#include "MeetingDetailsView.h"

namespace {

class MeetingDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClassroomMeetingRecord m;
        // The surrounding spaces are deliberate input: the view has to trim them before it shows
        // or copies the id.
        m.conferenceId = " 123456789 ";
        m.name = "Physics";
        m.attendeeKey = "4321";
        m.creator = "Ann <b>";
        m.joinUrl = "https://meet.example/j/1";
        m.invitePlain = "Join Physics";
        svc.record = m;
        svc.people["me"] = ClassroomParticipant{true, false, false, false, 0, 1};
    }
    // The name must belong to an existing QLabel under the view, because findChild returns null
    // for an unknown one.
    QString text(MeetingDetailsView& v, const char* name) { return v.findChild<QLabel*>(name)->text(); }
    // isHidden() is true only for a widget that was hidden itself. isVisible() would be false for
    // every child as long as the view is not shown, so it could not tell the rows apart.
    bool hidden(MeetingDetailsView& v, const char* name) { return v.findChild<QWidget*>(name)->isHidden(); }

    FakeClassroomServices svc;
};

TEST_F(MeetingDetailsTest, IdIsGroupedAndCopiedAsDigits)
{
    // Digits are grouped by three from the left and a shorter rest comes last: "12345" becomes
    // "123 45", and the padded id becomes "123 456 789". The copy button yields the trimmed digits
    // without the grouping spaces.
    const std::vector<std::pair<QString, QString>> rows = {
        {" 123456789 ", "123 456 789"}, {"12345", "123 45"}, {"123", "123"}, {"12345678", "123 456 78"}};
    for (const auto& [id, shown] : rows) {
        svc.record->conferenceId = id;
        MeetingDetailsView v(nullptr);
        EXPECT_EQ(text(v, "labelIDValue"), shown);
        v.findChild<QToolButton*>("toolButtonCopyID")->click();
        EXPECT_EQ(QApplication::clipboard()->text(), id.trimmed());
    }
    EXPECT_EQ(svc.toasts.last(), "0:1:Copy success");
}

// The meeting's texts come from its creator and the server: they show as written, never as markup.
TEST_F(MeetingDetailsTest, MeetingTextsShowAsWritten)
{
    svc.record->name = "Maths <Grade 5>";
    svc.record->attendeeKey = "<b>1</b>";
    svc.record->telNumber = "<i>010</i>";
    svc.record->inviteCode = "<u>7</u>";
    svc.record->livePassword = "<s>9</s>";
    MeetingDetailsView v(nullptr);
    for (const char* name :
         {"labelTopic", "labelIDValue", "labelPasswordValue", "labelMobileValue", "labelInviteCode", "labelLivePswValue"})
        EXPECT_EQ(v.findChild<QLabel*>(name)->textFormat(), Qt::PlainText) << name;
    // text() returns the string as it was set whatever the format, so this catches a name that was
    // escaped or stripped, while the format check above catches one that would be rendered as
    // markup.
    EXPECT_EQ(text(v, "labelTopic"), "Maths <Grade 5>");
}

TEST_F(MeetingDetailsTest, TheRowsCarryTheirNames)
{
    MeetingDetailsView v(nullptr);
    const std::vector<std::pair<const char*, QStringList>> rows = {
        {"verticalLayout", {"frame"}},
        {"verticalLayout_3", {"verticalLayout_2", "HLine", "gridLayout", "pushButtonCopyInfo"}},
        {"verticalLayout_2", {"labelTopic", "horizontalLayout_4"}},
        {"horizontalLayout_4", {"labelNetwork", "labelNetworkTip"}},
        {"horizontalLayout", {"labelIDValue", "toolButtonCopyID", "VLine", "toolButtonCopyLink"}},
        {"horizontalLayout_5", {"labelMobileValue", "labelInviteCode"}},
        {"horizontalLayout_7", {"toolButtonCopyLiveUrl"}},
        {"horizontalLayout_6", {"labelCreatorAvatar", "labelCreatorName"}},
    };
    // List equality depends on order, so a widget that moves within its row fails just like a
    // renamed one.
    for (const auto& [name, children] : rows) EXPECT_EQ(layoutRow(v, name), children) << name;
}

TEST_F(MeetingDetailsTest, EmptyFieldsHideTheirRows)
{
    svc.record->attendeeKey.clear();
    svc.record->inviteCode = "88";
    MeetingDetailsView v(nullptr);
    EXPECT_TRUE(hidden(v, "labelPassword"));
    EXPECT_TRUE(hidden(v, "labelPasswordValue"));
    // The fixture's record sets no live link, so the live widgets are hidden without further
    // preparation.
    EXPECT_TRUE(hidden(v, "frameLive"));
    EXPECT_TRUE(hidden(v, "labelLiveUrl"));
    EXPECT_TRUE(hidden(v, "labelInviteCode"));  // a code without a number stays hidden
    // The name as written, read as no markup.
    EXPECT_EQ(text(v, "labelCreatorName"), "Ann <b>");
    EXPECT_EQ(v.findChild<QLabel*>("labelCreatorName")->textFormat(), Qt::PlainText);
}

TEST_F(MeetingDetailsTest, LateTelephoneNumberShowsOnTheNextShow)
{
    MeetingDetailsView v(nullptr);
    ASSERT_TRUE(hidden(v, "labelMobile"));
    // The number arrives after the view was built, so only the refresh made on showing can bring
    // it in.
    svc.record->telNumber = "+1 555 0100";
    svc.record->inviteCode = "77";
    // Mode 2 changes the wording from meeting to class, which the id caption and the copy button
    // pick up on the same show.
    svc.mode = 2;
    v.show();
    EXPECT_FALSE(hidden(v, "labelMobile"));
    EXPECT_EQ(text(v, "labelMobileValue"), "+1 555 0100");
    EXPECT_EQ(text(v, "labelInviteCode"), "(code:77)");
    EXPECT_EQ(text(v, "labelID"), "Class ID");
    EXPECT_EQ(v.findChild<QPushButton*>("pushButtonCopyInfo")->text(), "Copy Class Info");
    svc.record->telNumber = "+1 555 0199";
    // The view must be hidden first, since show() on a visible widget does nothing. The second
    // show then keeps the number already displayed: 0100 stays although the record now says 0199.
    v.hide();
    v.show();
    EXPECT_EQ(text(v, "labelMobileValue"), "+1 555 0100");
}

TEST_F(MeetingDetailsTest, QualityWords)
{
    MeetingDetailsView v(nullptr);
    EXPECT_EQ(text(v, "labelNetworkTip"), "Network well");
    // The words are matched with their case, so "Good" gets the same tip as "break". The quality
    // property takes the word unchanged even then.
    const std::vector<std::pair<QString, QString>> rows = {{"good", "Network well"},
                                                           {"weak", "Network poor"},
                                                           {"bad", "Network bad"},
                                                           {"break", "Network disconnect"},
                                                           {"Good", "Network disconnect"}};
    for (const auto& [word, tip] : rows) {
        v.updateNetworkQuality(word);
        EXPECT_EQ(text(v, "labelNetworkTip"), tip);
        EXPECT_EQ(v.findChild<QLabel*>("labelNetwork")->property("quality").toString(), word);
    }
}

TEST_F(MeetingDetailsTest, CopyRules)
{
    // With no plain invitation the HTML one is used instead: its tags are dropped and "&amp;" is
    // decoded to "&".
    svc.record->invitePlain.clear();
    svc.record->inviteHtml = "<p>Join <b>Physics</b> &amp; more</p>";
    MeetingDetailsView v(nullptr);
    v.findChild<QPushButton*>("pushButtonCopyInfo")->click();
    // The markup is not what the user pastes.
    EXPECT_EQ(QApplication::clipboard()->text(), "Join Physics & more");
    v.findChild<QToolButton*>("toolButtonCopyLink")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://meet.example/j/1");
    const int toasts = svc.toasts.size();
    // A known text is put on the clipboard first, so that a click that wrongly clears or
    // overwrites it can be noticed.
    QApplication::clipboard()->setText("kept");
    v.findChild<QToolButton*>("toolButtonCopyLiveUrl")->click();  // no live link
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_EQ(svc.toasts.size(), toasts);
}

// The pop-up's window is see-through: its face is its style sheet's, or the texts lie on whatever is
// behind it.
TEST_F(MeetingDetailsTest, PaintsAnOpaqueLightFaceUnderItsTexts)
{
    MeetingDetailsView v(nullptr);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // The grab keeps the alpha channel, so a background that was not painted shows up as an alpha
    // below 255.
    const QImage look = v.grab().toImage();
    // Left of the captions, inside the frame's margin: only the face is drawn there.
    const QColor face = look.pixelColor(8, look.height() / 2);
    EXPECT_EQ(face.alpha(), 255) << "the pop-up's face is not painted";
    EXPECT_GT(face.lightness(), 230) << face.name().toStdString();
    // The face must be lighter than 230 and the text darker than 120, which keeps the two readable
    // against each other.
    EXPECT_LT(v.findChild<QLabel*>("labelTopic")->palette().color(QPalette::WindowText).lightness(), 120);
}

TEST_F(MeetingDetailsTest, ClosesWhenAnotherWindowActivates)
{
    MeetingDetailsView v(nullptr);
    v.show();
    v.activateWindow();
    // Only a window that has been active can be deactivated, so the view must gain activation
    // before the other window takes it. The 30000 milliseconds are an upper limit; the wait ends
    // as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v, 30000));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.isHidden(); }, 30000));
}

}  // namespace
