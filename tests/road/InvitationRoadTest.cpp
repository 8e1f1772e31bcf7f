// A class's invitation as each of its two people reads it: the teacher Alice and the student Bob,
// two ZUVMeeting processes on the local meeting service, each open "Invitation" on their bottom
// bar and read who invites, to what, the number to type and the link to follow. Screenshots go to
// <build>/test-artifacts/road_invitation/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

// 123456789 as people read it: 123-456-789.
QString grouped(const QString& number)
{
    QString out = number.left(3);
    if (number.size() > 3) out += "-" + number.mid(3, 3);
    if (number.size() > 6) out += "-" + number.mid(6);
    return out;
}

class InvitationRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Pair pair{service, "invite"};
    Artifacts artifacts{"road_invitation"};

    // Opens the invitation from the bottom bar (through its "Link Invite" item where the bar
    // offers a choice) and reads it; "" when it did not open.
    QString openInvitation(Client& c, unsigned long window)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            pair.desk.activate(window);
            if (!c.clickWidget(pair.desk, "BottomBar/toolButtonInvite")) continue;
            QString text;
            const bool shown = waitUntil([&] {
                if (c.widgetRect("@Link Invite", 0)) c.clickWidget(pair.desk, "@Link Invite", 0);
                text = c.widgets("MeetingInvitationDialog/textEditInviteInfo").isEmpty()
                           ? QString()
                           : c.widgets("MeetingInvitationDialog/textEditInviteInfo").first().toObject().value("text").toString();
                // Its text comes in parts (who invites first, the meeting's number and link with the
                // service's answer): read once the link is in.
                return text.contains("/j/");
            }, kStepMs / 4);
            if (shown || !text.isEmpty()) return text;
        }
        return {};
    }
};

TEST_F(InvitationRoad, BothReadTheNumberAndTheLinkToJoin)
{
    const QString met = pair.meet(true);
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    const QString number = pair.number;
    for (Client* c : {&pair.a, &pair.b}) {
        const unsigned long window = c == &pair.a ? pair.aliceWindow : pair.bobWindow;
        const QString text = openInvitation(*c, window);
        artifacts.save(c->screenshot(pair.desk), "invitation", c->name());
        ASSERT_FALSE(text.isEmpty()) << c->name().toStdString() << ": no invitation opened";
        EXPECT_TRUE(text.contains("invites you") && text.contains("'s class", Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_TRUE(text.contains(grouped(number))) << "no meeting number in: " << text.toStdString();
        static const QRegularExpression link(R"(https://127\.0\.0\.1:\d+/j/(\d+))");
        const QRegularExpressionMatch m = link.match(text);
        EXPECT_TRUE(m.hasMatch() && m.captured(1) == number)
            << c->name().toStdString() << ": no join link in: " << text.toStdString();
        // Closed as its frame's close button closes it.
        const std::optional<QRect> dialog = c->widgetRect("MeetingInvitationDialog", 5000);
        ASSERT_TRUE(dialog);
        const QString windowId = c->widgetState("MeetingInvitationDialog").value("window").toString();
        pair.desk.close(windowId.toULong());
        EXPECT_TRUE(waitUntil([&] { return !c->widgetRect("MeetingInvitationDialog/textEditInviteInfo", 0); }, 10000))
            << c->name().toStdString() << ": the invitation stayed";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
