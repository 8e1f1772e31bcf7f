// The gallery's page size as a user keeps it from meeting to meeting. Alice's tenant lets a page
// hold sixteen videos: in her settings she picks sixteen. Her next meeting allows nine: her gallery
// pages by nine. The one after allows sixteen again: her gallery pages by sixteen, and her
// settings still show sixteen picked. Between meetings she signs out and in, as her account's
// new limit comes with her next sign-in. Bob and ten scripted participants are in each meeting,
// so a page of nine leaves some for a second page; Bob's window (his own limit nine) shows
// Alice's tile and pages by nine throughout. A service of the road's own: the limit it sets for
// Alice's account would change every other road's meetings on the shared service. Screenshots go
// to <build>/test-artifacts/road_page_size/.

#include "RoadDriver.h"
#include "RoadShare.h"
#include "ScriptedPeer.h"

#include "TestService.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;
constexpr int kScripted = 10;  // with Alice and Bob, more than nine and fewer than sixteen
const QString kSignInShown = QStringLiteral("!document.getElementById('view-signin').hidden");

class PageSizeRoad : public ::testing::Test {
protected:
    zuv::test::PrivateService own;
    Pair pair{own.info(), "pagesize"};
    Artifacts artifacts{"road_page_size"};
    std::vector<std::unique_ptr<ScriptedPeer>> peers;

    // The tiles a client's gallery shows on its page, and whether it offers a next page.
    int tilesShown(Client& c)
    {
        int n = 0;
        for (const QJsonValue& v : c.widgets("VideoDockArea/VideoContainer"))
            n += v.toObject().value("width").toInt() > 0 && v.toObject().value("height").toInt() > 0;
        return n;
    }
    bool nextPageOffered(Client& c) { return c.widgetState("VideoDockArea/toolButtonNextPage").value("visible").toBool(); }
    std::string galleryOf(Client& c)
    {
        return c.name().toStdString() + " shows " + std::to_string(tilesShown(c)) + " tiles, next page " +
               (nextPageOffered(c) ? "offered" : "not offered");
    }
    // Waits until a client's gallery shows `tiles` on its page and offers a next page or not.
    ::testing::AssertionResult pagesBy(Client& c, int tiles, bool next, const QString& step)
    {
        return awaits(pair, artifacts, step,
                      c.name().toStdString() + " shows " + std::to_string(tiles) + " tiles, next page " +
                          (next ? "offered" : "not offered"),
                      [&] { return tilesShown(c) == tiles && nextPageOffered(c) == next; },
                      [&] { return galleryOf(c); });
    }

    // The limit of Alice's meetings from her next sign-in on.
    void limitAlice(int perPage)
    {
        const std::string set = own.controlPost(
            "/login/pc-config", "{\"uid\":\"ualice\",\"flags\":{\"max_video_num_per_page\":" + std::to_string(perPage) + "}}");
        ASSERT_NE(set.find("max_video_num_per_page"), std::string::npos) << set;
    }

    // Alice makes a meeting, both join, the scripted participants come in.
    void meet()
    {
        const QString made = pair.create();
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        for (Client* c : {&pair.a, &pair.b}) {
            const QString asked = c->joinByNumber(pair.desk, pair.number, kStepMs);
            ASSERT_TRUE(asked.isEmpty()) << asked.toStdString();
            const QString in = pair.joined(*c);
            ASSERT_TRUE(in.isEmpty()) << in.toStdString();
        }
        const QString placed = pair.arrange();
        ASSERT_TRUE(placed.isEmpty()) << placed.toStdString();
        peers.clear();
        const QString info = QString::fromStdString(own.info().stateDir() + "/info.json");
        for (int i = 1; i <= kScripted; ++i) {
            peers.push_back(std::make_unique<ScriptedPeer>());
            ASSERT_TRUE(peers.back()->join("room-" + pair.number, QString(), QStringLiteral("upage%1").arg(i),
                                           QStringLiteral("Paged%1").arg(i), info));
        }
        ASSERT_TRUE(awaits(pair, artifacts, "everyone-in", std::to_string(kScripted + 2) + " in the room",
                           [&] { return pair.room().value("participants").toArray().size() == kScripted + 2; },
                           [&] { return compact(pair.room()); }));
        // Bob's own limit is nine: his gallery has Alice's tile and a second page.
        EXPECT_TRUE(pair.b.widgetRect("VideoDockArea/@Alice", kStepMs).has_value())
            << "Bob's gallery has no tile of Alice";
        EXPECT_TRUE(pagesBy(pair.b, 9, true, "bob-gallery"));
    }

    // Both leave; Alice signs out and in again, taking her account's limit anew.
    void leaveAndSignInAgain()
    {
        peers.clear();
        for (Client* c : {&pair.b, &pair.a})
            ASSERT_TRUE(leaveByClosing(pair.desk, *c, c->meetingWindow(pair.desk), kStepMs))
                << c->name().toStdString() << " could not leave";
        pair.a.closeMenus(pair.desk);
        ASSERT_TRUE(pair.a.clickUntil(pair.desk, "#logout", kSignInShown, kStepMs)) << "Alice could not sign out";
        const QString again = pair.a.signIn(pair.desk, "alice", "alice-pass", "Alice", kStepMs);
        ASSERT_TRUE(again.isEmpty()) << again.toStdString();
    }

    // Alice's settings from her tool box, on their video page with the gallery's choice; false when it did not show.
    bool openSettings()
    {
        Client& a = pair.a;
        pair.desk.activate(a.meetingWindow(pair.desk));
        for (int attempt = 0; attempt < 3 && !a.widgetRect("radioButton9Member", 0); ++attempt) {
            if (!a.widgetRect("MoreToolPanel", 500)) a.clickWidget(pair.desk, "BottomBar/toolButtonMore");
            if (!a.widgetRect("btnCamera", 0) && a.clickWidget(pair.desk, "MoreToolPanel/@Settings", 5000))
                a.widgetRect("btnCamera", 10000);
            // The choice is on the video page.
            if (a.clickWidget(pair.desk, "btnCamera", 5000)) a.widgetRect("radioButton9Member", 10000);
        }
        return a.widgetRect("radioButton9Member", 0).has_value();
    }
    void closeSettings()
    {
        const QJsonObject choice = pair.a.widgetState("radioButton9Member");
        const unsigned long window = choice.value("window").toString().toULong();
        if (window) pair.desk.close(window);
        EXPECT_TRUE(waitUntil([&] { return !pair.a.widgetRect("radioButton9Member", 0); }, kStepMs))
            << "Alice's settings stay open";
    }
    // What her settings show of the choice, for a failure's message.
    std::string choiceSeen() { return compact(pair.a.widgetState("radioButton9Member")); }
    bool checked(const QString& button) { return pair.a.widgetState(button).value("checked").toBool(); }
};

TEST_F(PageSizeRoad, AMeetingThatAllowsNineLeavesHerSixteenForTheNext)
{
    Client& a = pair.a;
    limitAlice(16);
    if (HasFatalFailure()) return;
    const QString signedIn = startAndSignIn(pair.desk, a, pair.b, 120000, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();

    // A meeting of sixteen a page: she picks sixteen in her settings; her page holds everyone.
    meet();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pagesBy(a, 9, true, "first-before"));
    ASSERT_TRUE(openSettings()) << "no choice of the gallery's page in her settings: " << choiceSeen();
    EXPECT_EQ(a.widgetState("radioButton25Member").value("text").toString(), "16 participants");
    EXPECT_TRUE(checked("radioButton9Member"));
    for (int attempt = 0; attempt < 3 && !checked("radioButton25Member"); ++attempt)
        if (a.clickWidget(pair.desk, "radioButton25Member")) waitUntil([&] { return checked("radioButton25Member"); }, 5000);
    ASSERT_TRUE(checked("radioButton25Member")) << "sixteen does not take";
    closeSettings();
    EXPECT_TRUE(pagesBy(a, kScripted + 2, false, "first-sixteen"));
    pair.shoot(artifacts, "first-sixteen");

    // A meeting of nine a page: her gallery pages by nine.
    limitAlice(9);
    if (HasFatalFailure()) return;
    leaveAndSignInAgain();
    if (HasFatalFailure()) return;
    meet();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pagesBy(a, 9, true, "second-nine"));
    pair.shoot(artifacts, "second-nine");

    // Sixteen again: her gallery pages by her own choice, which her settings still show.
    limitAlice(16);
    if (HasFatalFailure()) return;
    leaveAndSignInAgain();
    if (HasFatalFailure()) return;
    meet();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pagesBy(a, kScripted + 2, false, "third-sixteen"));
    pair.shoot(artifacts, "third-sixteen");
    ASSERT_TRUE(openSettings()) << "no choice of the gallery's page in her settings: " << choiceSeen();
    EXPECT_TRUE(checked("radioButton25Member")) << "her settings no longer show sixteen picked";
    EXPECT_FALSE(checked("radioButton9Member"));
    closeSettings();
}

}  // namespace
