// The meeting window's leave question and its notice that someone else records, as the
// product's services ask them: both are the meeting close dialog, at most one of each at a time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "MeetingCloseDialog.h"
#include "MeetingServices.h"
#include "dialogs/CustomMessageBox.h"

namespace {

struct Questions : testing::Test {
    std::unique_ptr<MeetingServices> services = makeDefaultMeetingServices();
    QWidget window;
};

TEST_F(Questions, TheLeaveQuestionIsTheCloseDialogAndItsAnswer)
{
    for (const bool confirm : {true, false}) {
        QString id, confirmText;
        // Starts true so the check after the call fails unless the timer's lambda really ran and
        // got a refusal.
        bool secondAsked = true;
        // Queued before the call below, which blocks in the dialog's own event loop until a button
        // is clicked; that loop fires the timer, so the lambda finds the dialog open.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MeetingCloseDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            id = dialog->property("DlgId").toString();
            confirmText = dialog->btnConfirm->text();
            secondAsked = services->askClose(&window, 0);  // one question at a time
            (confirm ? dialog->btnConfirm : dialog->btnCancel)->click();
        });
        EXPECT_EQ(services->askClose(&window, 0), confirm);
        EXPECT_EQ(id, QStringLiteral("MeetingCloseDlg"));
        EXPECT_FALSE(confirmText.isEmpty());
        EXPECT_FALSE(secondAsked);
        EXPECT_FALSE(IsDialogExist("MeetingCloseDlg"));
    }
}

TEST_F(Questions, SomeoneElseRecordingAsksWithItsNoPromptBoxAndLeavesOnConfirm)
{
    int left = 0;
    ASSERT_TRUE(services->showRecordingPrompt(&window, LeaveInfoType::OtherLocalRecording, [&] { ++left; }));
    // A QPointer turns null when the dialog is destroyed, which the last check relies on.
    QPointer<MeetingCloseDialog> notice = qobject_cast<MeetingCloseDialog*>(GetMessageBoxPtr("RecordPromptDlg"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isModal());
    EXPECT_TRUE(notice->checkBoxNoPrompt->isVisibleTo(notice));
    // Refused although the recording kind differs; the count of 1 after the click shows that this
    // second callback never ran.
    EXPECT_FALSE(services->showRecordingPrompt(&window, LeaveInfoType::OtherCloudRecording, [&] { ++left; }));
    notice->btnConfirm->click();
    EXPECT_EQ(left, 1);
    // No event loop runs in this test, so a deletion posted with deleteLater has to be delivered
    // by hand before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(notice);
}

}  // namespace
