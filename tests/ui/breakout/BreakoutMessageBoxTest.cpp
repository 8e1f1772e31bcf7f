/*
 * Checks the breakout message box by switching one dialog between its numbered types and reading
 * its widgets back by object name. A type sets the title, buttons and confirm role; the invitation
 * text and the countdown are then added on top, both in the same label. The meeting mode comes in
 * through a callback, which here returns a fixed number. Most tests never show the box; those that
 * click or look at pixels must show it first.
 */
#include <BreakoutMessageBoxDlg.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Finds a widget by the object name it has in the dialog, so renaming one there makes this return
// null.
template <typename T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

TEST(BreakoutBox, FourTypes)
{
    BreakoutMessageBoxDlg box(nullptr, [] { return 1; });
    struct Row {
        int type;
        QString title, confirm, role;
        bool cancelShown;
    };
    const Row rows[] = {
        {0, "Join discussion", "Join", "confirm", true},
        {2, "The group discussion is over", "Go to main", "confirm", false},
        {3, "Time out", "Finish now", "warn", true},
        {4, "Are you sure to finish the breakout room?", "Finish", "warn", true},
    };
    // One box goes through the rows in turn, so a type must also undo what the one before it set:
    // type 2 hides Cancel and type 3 has to bring it back.
    for (const Row& r : rows) {
        box.setBreakoutDlgType(r.type);
        EXPECT_EQ(child<QLabel>(&box, "labelTitle")->text(), r.title) << r.type;
        EXPECT_EQ(child<QPushButton>(&box, "pushButtonConfirm")->text(), r.confirm) << r.type;
        EXPECT_EQ(child<QPushButton>(&box, "pushButtonConfirm")->property("role").toString(), r.role)
            << r.type;
        // isHidden reads the button's own flag. The box is not on screen, so isVisible would be
        // false even for a button meant to show.
        EXPECT_EQ(!child<QPushButton>(&box, "pushButtonCancel")->isHidden(), r.cancelShown) << r.type;
    }
    box.setBreakoutDlgType(7);  // unknown: nothing changes
    EXPECT_EQ(child<QLabel>(&box, "labelTitle")->text(), "Are you sure to finish the breakout room?");
}

TEST(BreakoutBox, InvitationNamesTheTeacherInTeachingMode)
{
    for (const auto& [mode, who] : {std::pair{2, "teacher"}, std::pair{1, "host"}}) {
        // Before C++20 a lambda cannot capture a structured binding by its plain name, hence the
        // init capture.
        BreakoutMessageBoxDlg box(nullptr, [mode = mode] { return mode; });
        box.setBreakoutDlgType(0);
        box.setInvitedToGroup("Group A");
        EXPECT_EQ(child<QLabel>(&box, "labelText")->text(),
                  QString("The %1 invites you to join Group A").arg(who));
    }
}

// A group named like markup is named as typed; the countdown after it still draws its number coloured.
TEST(BreakoutBox, AGroupNamedLikeMarkupIsShownAsTyped)
{
    BreakoutMessageBoxDlg box(nullptr, [] { return 1; });
    box.setBreakoutDlgType(0);
    // The text holds an entity as well as tags, so escaping or decoding it on the way would change
    // the string compared below.
    box.setInvitedToGroup("<b>A</b> &amp; <img src=x>");
    auto* text = child<QLabel>(&box, "labelText");
    EXPECT_EQ(text->text(), "The host invites you to join <b>A</b> &amp; <img src=x>");
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // The label is shared, so its format has to follow its content: plain for a group's name, rich
    // for the coloured number.
    box.setBreakoutDlgType(2);
    box.setAutoGoMainTime(5);
    EXPECT_EQ(text->textFormat(), Qt::RichText) << "the countdown's coloured number";
}

TEST(BreakoutBox, CountdownAcceptsAndTypeSwitchStopsIt)
{
    BreakoutMessageBoxDlg box(nullptr, [] { return 1; });
    box.setBreakoutDlgType(2);
    box.setAutoGoMainTime(3);
    EXPECT_TRUE(child<QLabel>(&box, "labelText")->text().contains("<font color=#3667FF>3</font> "));
    // Ticks are called by hand to spare the wait: 3 goes to 2, then 1, and the third tick reaches
    // 0 and accepts the box.
    box.onCountdownTick();
    box.onCountdownTick();
    EXPECT_TRUE(child<QLabel>(&box, "labelText")->text().contains(">1</font>"));
    // 0 is QDialog::Rejected, which is also what an unfinished dialog reports, so this shows that
    // the box has not been accepted yet.
    EXPECT_EQ(box.result(), 0);
    box.onCountdownTick();
    EXPECT_EQ(box.result(), QDialog::Accepted);

    // A minute is far longer than the test needs, so the timer can be stopped by the type switch
    // alone.
    box.setAutoGoMainTime(60);
    EXPECT_TRUE(box.countdownTimer().isActive());
    box.setBreakoutDlgType(4);
    EXPECT_FALSE(box.countdownTimer().isActive());

    // The real timer: a two-second countdown ends a running exec by itself.
    box.setBreakoutDlgType(2);
    box.setAutoGoMainTime(2);
    // exec blocks until something ends the dialog, and nothing but the countdown does so here.
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST(BreakoutBox, CancelSignalsAndCloseDoesNot)
{
    BreakoutMessageBoxDlg box(nullptr, [] { return 1; });
    box.setBreakoutDlgType(3);
    QSignalSpy cancelled(&box, &BreakoutMessageBoxDlg::cancelClicked);
    box.show();
    // Close and Cancel both end as Rejected; cancelClicked is what lets a caller tell them apart.
    QTest::mouseClick(child<QToolButton>(&box, "toolButtonClose"), Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.count(), 0);
    // The first click ended the dialog and hid it, so it is shown again to take the second.
    box.show();
    QTest::mouseClick(child<QPushButton>(&box, "pushButtonCancel"), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(box.result(), QDialog::Rejected);
}

// Its window is see-through (it draws its own shadow), so the box's face is its style sheet's: a
// face left unstyled shows whatever lies behind, and the texts on it can't be read.
TEST(BreakoutBox, PaintsAnOpaqueLightFaceUnderItsTexts)
{
    BreakoutMessageBoxDlg box(nullptr, [] { return 2; });
    box.setBreakoutDlgType(0);
    box.setInvitedToGroup("Room 1");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage look = box.grab().toImage();
    // The face left of the buttons, below the text: nothing but the face is drawn there.
    const QColor face = look.pixelColor(40, look.height() - 40);
    // 255 is full opacity; a lower value would mean that what lies behind the window shows
    // through.
    EXPECT_EQ(face.alpha(), 255) << "the box's face is not painted";
    EXPECT_GT(face.lightness(), 230) << face.name().toStdString();
    const QColor text = child<QLabel>(&box, "labelText")->palette().color(QPalette::WindowText);
    // Lightness runs from 0 to 255, so a face above 230 and a text below 120 stay at least 110
    // apart without fixing exact colours.
    EXPECT_LT(text.lightness(), 120) << "the text is not dark on the light face";
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
