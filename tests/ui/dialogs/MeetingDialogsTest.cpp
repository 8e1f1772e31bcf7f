// The invitation, rename and reclaim-host dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>
#include <QDateTime>

#include "ConferenceManager.h"
#include "AppConfig.h"
#include "MeetingCloseDialog.h"
#include "MeetingInvitationDialog.h"
#include "util/Singleton.h"
#include "NameChangeDialog.h"
#include "ToastManager.h"
#include "util/Utils.h"

namespace {

// Works the invitation, rename, reclaim and close dialogs through their buttons and fields and
// reads back texts, signals and settings. Toasts takes the place of the toast service and writes
// each message down as a string, with the icon number in front for the overload that has one.
// Where no catalogue is installed the dialogs show their source strings, so many expected texts
// are keys such as LeaveMeetingTitle. Room mode, translators and the toast instance are
// process-wide; tests that change them set mode 1 again and take their own objects out.
struct Toasts : ToastManager {
    QStringList texts;
    void showToast(int type, const QString& text, QPoint, int) override { texts << QString("%1:%2").arg(type).arg(text); }
    void showToast(const QString& text, QWidget*, int icon, Qt::Alignment) override
    {
        texts << QString("icon %1:%2").arg(icon).arg(text);
    }
};

TEST(InvitationTest, MeetingNumberGrouping)
{
    // Blanks around the number are trimmed, then groups of three are cut from the left and the
    // rest forms the last one: 12345678 gives 123-456-78. A number of exactly three digits gets no
    // trailing separator.
    struct Case {
        const char *in, *out;
    } cases[] = {{" 12345 ", "123-45"}, {"1234567", "123-456-7"}, {"123", "123"}, {"12345678", "123-456-78"}};
    for (const auto& c : cases) EXPECT_EQ(formatMeeingNumber(c.in, "-"), c.out) << c.in;
}

TEST(InvitationTest, LocalTextAndCopy)
{
    Toasts toasts;
    ToastManager::setInstance(&toasts);
    // The third field is the start time as text. Here it is no number, and the invitation must
    // still be built.
    MeetingInvitationDialog::Invitation v{"Ann", "Weekly", "not a number", "1234567", "", ""};
    auto* dialog = new MeetingInvitationDialog(nullptr, v);
    // Without a translation the template stands as it is; no join address, no line break.
    EXPECT_EQ(dialog->textEditInviteInfo->toPlainText(), "invitation content");
    EXPECT_FALSE(dialog->textEditInviteInfo->toPlainText().contains("\n"));
    dialog->btnCopyInfo->click();
    // Copying again is confirmed again, so two clicks leave two toasts.
    dialog->btnCopyInfo->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "invitation content");
    // A confirmation with the success icon, not a raised hand.
    EXPECT_EQ(toasts.texts, (QStringList{"icon 1:Copy success", "icon 1:Copy success"}));
    delete dialog;

    v.joinUrl = "https://meet.example/j/1";
    // A join address adds a line of its own after \r\n; with an empty one that line and its break
    // are left out.
    EXPECT_EQ(MeetingInvitationDialog::invitationText(v), "invitation content\r\ninvite url:https://meet.example/j/1");
    // The instance points at a local object, so it is reset before the test ends.
    ToastManager::setInstance(nullptr);
}

// A catalogue giving the invitation template its four places.
struct InvitationTemplate : QTranslator {
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string means no translation here, so every other text is looked up further and
        // ends as its source string.
        return QByteArray(context) == "QApplication" && QByteArray(source) == "invitation content"
                   ? QStringLiteral("%1 invites you to %2 at %3, number %4")
                   : QString();
    }
    // A QTranslator without loaded data calls itself empty. This one answers from code, so it has
    // to deny that for installTranslator to accept it as a catalogue.
    bool isEmpty() const override { return false; }
};

TEST(InvitationTest, PlaceholdersInNamesStayAsTyped)
{
    InvitationTemplate catalogue;
    QCoreApplication::installTranslator(&catalogue);
    // The four values must go in together. Filled in one after another, the name Ann%2 would bring
    // in a new %2, and the meeting's name would land inside it as well as in its own place.
    struct Case {
        const char *me, *meeting, *out;
    } cases[] = {
        {"Ann", "Weekly", "Ann invites you to Weekly at 1970-01-01 00:00, number 123-456-7"},
        {"Ann%2", "Weekly%4", "Ann%2 invites you to Weekly%4 at 1970-01-01 00:00, number 123-456-7"},
        {"100%", "%3%1", "100% invites you to %3%1 at 1970-01-01 00:00, number 123-456-7"},
    };
    for (const auto& c : cases) {
        MeetingInvitationDialog::Invitation v{c.me, c.meeting, "0", "1234567", "", ""};
        QString expected = QString::fromUtf8(c.out);
        // The dialog prints local time, so the expected text is adjusted to the zone of the
        // machine: at UTC+1 the epoch reads 01:00.
        expected.replace("1970-01-01 00:00", QDateTime::fromMSecsSinceEpoch(0).toString("yyyy-MM-dd hh:mm"));
        EXPECT_EQ(MeetingInvitationDialog::invitationText(v), expected) << c.me << " " << c.meeting;
    }
    QCoreApplication::removeTranslator(&catalogue);
}

TEST(InvitationTest, ServerHtmlIsFormattingOnly)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("pic.png");
    // The picture really exists on disk, so an invalid resource below means that loading was
    // refused, not that the file was absent.
    QImage(4, 4, QImage::Format_RGB32).save(image);
    const QUrl local = QUrl::fromLocalFile(image);
    MeetingInvitationDialog::Invitation v;
    v.inviteHtml = "<p><b>Join</b> <a href=\"https://evil.example/\">here</a><img src=\"" + local.toString() +
                   "\"></p>";
    auto* dialog = new MeetingInvitationDialog(nullptr, v);
    QTextBrowser* browser = dialog->textEditInviteInfo;
    // Formatting from the server survives: the bold text is still bold in the document.
    EXPECT_TRUE(browser->toHtml().contains("font-weight"));
    EXPECT_FALSE(browser->document()->resource(QTextDocument::ImageResource, local).isValid());
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
    // The clipboard gets the text without tags or the link's address.
    dialog->btnCopyInfo->click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Join here"));
    delete dialog;
}

TEST(NameChangeTest, ConfirmFollowsTheTextAndTheLimit)
{
    NameChangeDialog dialog(QString(40, 'x'));
    // A name of 40 characters is cut to the limit of 30 when the dialog opens.
    EXPECT_EQ(dialog.getNewName().size(), 30);
    dialog.lineEditName->clear();
    EXPECT_FALSE(dialog.btnConfirm->isEnabled());
    // A single blank counts as text, so the name is not trimmed before the button is enabled.
    QTest::keyClicks(dialog.lineEditName, " ");
    EXPECT_TRUE(dialog.btnConfirm->isEnabled());
    dialog.lineEditName->setText(QString(30, 'y'));
    // At the limit a further key is dropped, and the text stays as it was.
    QTest::keyClicks(dialog.lineEditName, "z");
    EXPECT_EQ(dialog.getNewName(), QString(30, 'y'));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::keyClick(dialog.lineEditName, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    NameChangeDialog empty("");
    // Opening with an empty name leaves the button enabled, while clearing the field, as above,
    // disables it.
    EXPECT_TRUE(empty.btnConfirm->isEnabled());
}

TEST(ReclaimTest, TextsByRoomModeAndConfirm)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    // Mode 2 selects the wording of a class, with roster and lecturer, and mode 1 that of a
    // meeting.
    cm->changeRoomMode(2, false, false);
    auto* cls = new ReclaimDialog(nullptr, "Bob");
    EXPECT_EQ(cls->lbDetail->text(), "AlsoInRoster");
    EXPECT_EQ(cls->lbText->text(), "Are you sure to reclaim lecturer?");
    delete cls;
    cm->changeRoomMode(1, false, false);
    auto* meeting = new ReclaimDialog(nullptr, "Bob");
    EXPECT_EQ(meeting->lbDetail->text(), "AlsoInMemberlist");
    QSignalSpy wanted(meeting, &ReclaimDialog::sgnAccepted);
    // Cancel must not raise sgnAccepted, which is what the owner of the dialog acts on.
    meeting->btnCancel->click();
    EXPECT_EQ(wanted.count(), 0);
    meeting->btnConfirm->click();
    EXPECT_EQ(wanted.count(), 1);
    delete meeting;
}

TEST(ReclaimTest, EachCatalogueNamesTheHostAsTyped)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    for (const char* language : {"ui_en_us", "ui_zh_cn"}) {
        QTranslator catalogue;
        // These are the catalogues from the build directory, so they have to be built before this
        // test can pass.
        ASSERT_TRUE(catalogue.load(QStringLiteral(ZUV_BINARY_DIR "/Resources/translations/%1.qm").arg(language)));
        QCoreApplication::installTranslator(&catalogue);
        for (int mode : {1, 2}) {
            cm->changeRoomMode(mode, false, false);
            ReclaimDialog dialog(nullptr, "<b>Bob</b>");
            EXPECT_TRUE(dialog.lbText->text().contains("<b>Bob</b>")) << language << " " << mode;
            // Finding the tags in the text is not enough, as a rich-text label would hold the same
            // string and show Bob in bold. The plain format makes the tags appear as typed.
            EXPECT_EQ(dialog.lbText->textFormat(), Qt::PlainText);
        }
        QCoreApplication::removeTranslator(&catalogue);
    }
    cm->changeRoomMode(1, false, false);
}

TEST(MeetingCloseTest, KindsAndTheNoPromptSetting)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    cm->changeRoomMode(1, false, false);
    AppConfig* config = Singleton<AppConfig>::instance();
    struct Case {
        LeaveInfoType kind;
        // box tells whether this kind offers the checkbox for not asking again.
        bool box;
        const char *title, *text, *cancel, *confirm;
    } cases[] = {
        {CloseNoRecording, false, "LeaveMeetingTitle", "CloseWhenNoRecording", "Cancel", "LeaveMeeting"},
        {CloseWhileRecording, false, "EndRecordingTitle", "CloseWhenRecording", "Cancel", "EndRecording"},
        {CloseDefault, false, "LeaveMeetingTitle", "Are you sure to leave this meeting?", "Cancel", "LeaveMeeting"},
        {OtherLocalRecording, true, "hint", "OtherIsLocalRecording", "BtnStayInMeet", "LeaveMeeting"},
        {OtherCloudRecording, true, "hint", "OtherIsCloudRecordingMeeting", "BtnStayInMeet", "LeaveMeeting"},
    };
    for (const auto& c : cases) {
        for (bool ticked : {true, false}) {
            for (bool confirm : {true, false}) {
                // The setting starts as the opposite of the tick, so that storing it shows. With
                // ticked true it starts false and must end true for the two notices, and stay
                // false for the other kinds, whichever button is pressed.
                config->setNoPromptWhenOtherRecording(!ticked);
                MeetingCloseDialog d(c.kind);
                EXPECT_EQ(d.windowTitle(), c.title);
                EXPECT_EQ(d.lbText->text(), c.text);
                EXPECT_EQ(d.btnCancel->text(), c.cancel);
                EXPECT_EQ(d.btnConfirm->text(), c.confirm);
                // The dialog is never shown, so isVisible() would be false for every kind;
                // isHidden() tells an explicit hide apart.
                EXPECT_EQ(!d.checkBoxNoPrompt->isHidden(), c.box);
                d.checkBoxNoPrompt->setChecked(ticked);
                QSignalSpy accepted(&d, &MeetingCloseDialog::sgnAccepted);
                (confirm ? d.btnConfirm : d.btnCancel)->click();
                EXPECT_EQ(accepted.count(), confirm ? 1 : 0);
                // Only the two notices store the box; the others leave the setting alone.
                EXPECT_EQ(config->NoPromptWhenOtherRecording(), c.box ? ticked : !ticked) << c.kind;
            }
        }
    }
    // In class mode the same notice gets other button texts.
    cm->changeRoomMode(2, false, false);
    MeetingCloseDialog cls(OtherLocalRecording);
    EXPECT_EQ(cls.btnCancel->text(), "BtnStayInClass");
    EXPECT_EQ(cls.btnConfirm->text(), "ExitClass");
    cm->changeRoomMode(1, false, false);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
