// A meeting's smaller dialogs as its two people use them, by the names of their parts: Alice and
// Bob, two ZUVMeeting processes on the local meeting service. Each opens the meeting details from
// the title bar and reads the meeting's name, number and creator; Alice opens the about box from
// the title bar's "more" menu and closes it.
// Screenshots go to <build>/test-artifacts/road_dialogs/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

using namespace zuv::road;

namespace {


class DialogsRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Pair pair{service, "dialogs"};
    Artifacts artifacts{"road_dialogs"};

    Desk& desk() { return pair.desk; }

    QString textOf(Client& c, const QString& selector) { return c.widgetState(selector).value("text").toString(); }
};

TEST_F(DialogsRoad, TheMeetingDetailsInBothWindowsAndTheAboutBox)
{
    const QString met = pair.meet();
    ASSERT_TRUE(met.isEmpty()) << met.toStdString();
    Client& a = pair.a;
    Client& b = pair.b;
    const QString spaced = pair.number.left(3) + " " + pair.number.mid(3, 3) + " " + pair.number.mid(6);

    // The details under the meeting's name in the title bar, in both windows.
    for (Client* c : {&a, &b}) {
        desk().activate(c == &a ? pair.aliceWindow : pair.bobWindow);
        ASSERT_TRUE(c->clickWidget(desk(), "TitleBarView/toolButtonDetail")) << c->name().toStdString();
        ASSERT_TRUE(c->widgetRect("MeetingDetailsViewClass/labelIDValue", 10000)) << c->name().toStdString() << ": no details";
        EXPECT_EQ(textOf(*c, "MeetingDetailsViewClass/labelIDValue"), spaced) << c->name().toStdString();
        EXPECT_EQ(textOf(*c, "MeetingDetailsViewClass/labelTopic"), "Alice's meeting") << c->name().toStdString();
        EXPECT_EQ(textOf(*c, "MeetingDetailsViewClass/labelCreatorName"), "Alice") << c->name().toStdString();
        artifacts.save(c->screenshot(desk()), "details", c->name());
        // A click elsewhere (on the title bar's clock, which does nothing of its own) closes it, as a
        // pop-up closes.
        ASSERT_TRUE(c->clickWidget(desk(), "TitleBarView/labelTime")) << c->name().toStdString() << ": no clock";
        EXPECT_TRUE(waitUntil([&] { return !c->widgetRect("MeetingDetailsViewClass/labelIDValue", 0); }, 10000))
            << c->name().toStdString() << ": the details stayed";
    }

    // The about box from the title bar's "more" menu.
    desk().activate(pair.aliceWindow);
    ASSERT_TRUE(a.clickWidget(desk(), "TitleBarView/toolButtonMore"));
    ASSERT_TRUE(a.clickWidget(desk(), "@About", 10000)) << "no About in the title bar's menu";
    ASSERT_TRUE(a.widgetRect("AboutDialogClass/labelVersion", 10000)) << "no about box";
    EXPECT_FALSE(textOf(a, "AboutDialogClass/labelVersion").isEmpty());
    artifacts.save(a.screenshot(desk()), "about", "a");
    ASSERT_TRUE(a.clickWidget(desk(), "AboutDialogClass/pushButtonClose"));
    EXPECT_TRUE(waitUntil([&] { return !a.widgetRect("AboutDialogClass/labelVersion", 0); }, 10000)) << "the about box stayed";

}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
