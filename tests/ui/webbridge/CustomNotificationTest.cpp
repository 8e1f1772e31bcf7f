// The question the host's notification asks, on real dialogs under X: the texts it shows, the
// intent run once the user confirms and never when he ignores it, the sender and intent rules, and
// the window it belongs to closing while it is open.
#include <CustomNotification.h>
#include <WebBridge.h>
#include <dialogs/CustomMessageDialog.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

// One call of the road's `runIntent`, kept so the tests can compare what was passed on.
struct IntentRun {
    QString method;
    QJsonObject params;
    QString sender;
};

// The defaults build a message that does lead to a question, so a test changes just the argument
// it is about. An empty sender leaves `senderId` out altogether instead of sending an empty
// string.
QJsonObject notification(const QString& action = "notification", const QString& sender = "u1",
                         const QString& method = "openWebPage")
{
    QJsonObject intent{{"methodName", method}, {"params", QJsonObject{{"url", "https://a.test/p"}}}};
    QJsonObject data{{"title", "Quiz"}, {"content", "<b>Open</b> the quiz?"}, {"button", "Go"}, {"intent", intent}};
    QJsonObject m{{"action", action}, {"data", data}, {"to", "all"}};
    if (!sender.isEmpty()) m.insert("senderId", sender);
    return m;
}

// Supplies a road whose callbacks read the fixture's members when they are called, not when they
// are set. A test can therefore change the hosts or delete the parent while the question is open,
// and the code under test sees the new state.
class Notification : public testing::Test {
protected:
    Notification()
    {
        road.isHost = [this](const QString& uid) { return hosts.contains(uid); };
        road.runIntent = [this](const QString& m, const QJsonObject& p, const QString& s) { runs.push_back({m, p, s}); };
        road.parent = [this] { return parent.data(); };
        parent = new QWidget;
    }
    // The parent may already be gone, deleted by the test itself. The QPointer is null then, and
    // deleting null does nothing.
    ~Notification() override { delete parent.data(); }

    // Shows the message and acts on the question once it is up; false when no question came.
    bool answer(const QJsonObject& message, const std::function<void(CustomMessageDialog*)>& act)
    {
        bool asked = false;
        QTimer poll;
        // The call that shows the question returns only after the question has closed, so the
        // answer must come from a timer that fires inside the dialog's own event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<CustomMessageDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            // Stopped before `act`, so that events processed while the dialog closes cannot answer
            // a second time.
            poll.stop();
            asked = true;
            seen = d;
            act(d);
        });
        poll.start(20);
        // Keeps a test from hanging: a modal dialog the poll did not recognise or could not close
        // is rejected after five seconds.
        QTimer::singleShot(5000, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        // A test that sets `show` goes through another entry point, and the fixture's road is then
        // not used.
        if (show)
            show(message);
        else
            showCustomNotification(message, road);
        return asked;
    }
    void settle() { QApplication::processEvents(); }

    CustomNotificationRoad road;
    QStringList hosts{"u1"};
    std::vector<IntentRun> runs;
    QPointer<QWidget> parent;
    // Becomes null when the dialog is destroyed, which is how the tests tell a deleted question
    // from a hidden one.
    QPointer<CustomMessageDialog> seen;
    std::function<void(const QJsonObject&)> show;
};

TEST_F(Notification, ConfirmingRunsTheIntentAfterTheQuestionHasClosed)
{
    QString title, text, confirm, cancel;
    Qt::TextFormat format = Qt::AutoText;
    // The odd capitals are deliberate input: the action has to match whatever its letter case.
    ASSERT_TRUE(answer(notification("NotiFication"), [&](CustomMessageDialog* d) {
        title = d->windowTitle();
        auto* label = d->findChild<QLabel*>("lbText");
        text = label->text();
        format = label->textFormat();
        confirm = d->confirmButton()->text();
        cancel = d->cancelButton()->text();
        EXPECT_EQ(d->parentWidget(), parent.data());
        d->confirmButton()->click();
    }));
    EXPECT_EQ(title, "Quiz");
    EXPECT_EQ(text, "<b>Open</b> the quiz?");
    // The content comes from another participant, so its tags must appear as typed and not be
    // rendered.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(confirm, "Go");
    EXPECT_EQ(cancel, "Ignore");
    // Checked before `settle()`: the intent is queued when the user confirms, and it needs one
    // more pass of the event loop to run.
    EXPECT_TRUE(runs.empty()) << "runs only once the current event is done";
    settle();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].method, "openWebPage");
    EXPECT_EQ(runs[0].params, (QJsonObject{{"url", "https://a.test/p"}}));
    EXPECT_EQ(runs[0].sender, "u1");
    EXPECT_TRUE(seen.isNull()) << "the question is gone once answered";
}

TEST_F(Notification, IgnoringOrClosingRunsNothing)
{
    for (auto act : std::vector<std::function<void(CustomMessageDialog*)>>{
             [](CustomMessageDialog* d) { d->cancelButton()->click(); },
             [](CustomMessageDialog* d) { d->close(); }}) {
        // Both ways out are tried, the cancel button and closing the window, since they reach the
        // dialog by different paths.
        ASSERT_TRUE(answer(notification(), act));
        settle();
        EXPECT_TRUE(runs.empty());
    }
}

TEST_F(Notification, NoQuestionForOtherActionsOrSenders)
{
    struct Case {
        const char* why;
        QJsonObject message;
    };
    // Each message differs from the accepted default in one respect, so a question that does
    // appear points to the one rule that let it through.
    const Case cases[] = {
        {"another action", notification("vote")},
        {"no sender id", notification("notification", "")},
        {"not the host", notification("notification", "p2")},
        {"an intent that reads the token", notification("notification", "u1", "getToken")},
        {"an intent that sends a request", notification("notification", "u1", "request")},
        {"an intent that changes a participant", notification("notification", "u1", "updateParticipant")},
        {"an intent without a method", notification("notification", "u1", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Confirms if a question appears after all, so a wrongly accepted intent would also show
        // up in `runs`.
        EXPECT_FALSE(answer(c.message, [](CustomMessageDialog* d) { d->confirmButton()->click(); }));
        settle();
        EXPECT_TRUE(runs.empty());
    }
}

TEST_F(Notification, ASenderNoLongerHostWhenConfirmedRunsNothing)
{
    ASSERT_TRUE(answer(notification(), [this](CustomMessageDialog* d) {
        // The sender is still host when the question opens and loses the role before the click.
        // The role therefore has to be looked up again on confirmation; a result kept from the
        // first check would run the intent.
        hosts.removeAll("u1");
        d->confirmButton()->click();
    }));
    settle();
    EXPECT_TRUE(runs.empty());
}

TEST_F(Notification, EveryPageOpeningIntentIsAsked)
{
    // `OpenPlugin` also shows that the case of the first letter does not matter, and that the name
    // is passed on as it was written.
    for (const char* method : {"OpenPlugin", "openWebWindow"}) {
        runs.clear();
        ASSERT_TRUE(answer(notification("notification", "u1", method),
                           [](CustomMessageDialog* d) { d->confirmButton()->click(); }));
        settle();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].method, method);
    }
}

TEST_F(Notification, TheWindowClosingWhileTheQuestionIsOpen)
{
    // The meeting window goes (the meeting ends) with the question still up.
    ASSERT_TRUE(answer(notification(), [this](CustomMessageDialog*) { delete parent.data(); }));
    settle();
    EXPECT_TRUE(runs.empty());
    // The dialog is a child of the deleted window and dies with it, while the call that opened it
    // is still on the stack. That call must not touch the dialog afterwards.
    EXPECT_TRUE(seen.isNull());
}

TEST_F(Notification, TheChatsEntryAsksNothingOutsideAMeeting)
{
    // The meeting's own road: nobody is a participant without a meeting.
    show = [](const QJsonObject& m) { handleCustomMessage(m); };
    EXPECT_FALSE(answer(notification(), [](CustomMessageDialog* d) { d->confirmButton()->click(); }));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
