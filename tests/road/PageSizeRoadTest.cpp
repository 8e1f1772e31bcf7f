// The gallery's page size as a user keeps it from meeting to meeting. Alice's tenant lets a page
// hold sixteen videos: in her settings she picks sixteen (or sixteen and then nine again). Her
// next meeting allows fewer (nine, or four): her gallery pages by that. The one after allows
// sixteen again: her gallery pages by her pick, and her settings still show it picked. Between
// meetings she signs out and in, as her account's new limit comes with her next sign-in. Bob and
// ten scripted participants are in each meeting, so a page of nine leaves some for a second
// page; Bob's window (his own limit nine) shows Alice's tile and pages by nine throughout. A
// service of the road's own: the limit it sets for Alice's account would change every other
// road's meetings on the shared service. Screenshots go to
// <build>/test-artifacts/road_page_size/<case>/.

#include "RoadDriver.h"
#include "RoadShare.h"
#include "ScriptedPeer.h"

#include "TestService.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <ostream>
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
    // A folder for each case.
    Artifacts artifacts{"road_page_size/" +
                        QString(::testing::UnitTest::GetInstance()->current_test_info()->name()).replace('/', '-')};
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
    std::string who(Client& c) { return &c == &pair.a ? "Alice" : "Bob"; }
    std::string galleryOf(Client& c)
    {
        return who(c) + " shows " + std::to_string(tilesShown(c)) + " tiles, next page " +
               (nextPageOffered(c) ? "offered" : "not offered");
    }
    // Waits until a client's gallery shows `tiles` on its page and offers a next page or not.
    ::testing::AssertionResult pagesBy(Client& c, int tiles, bool next, const QString& step)
    {
        return awaits(pair, artifacts, step,
                      who(c) + " shows " + std::to_string(tiles) + " tiles, next page " +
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
        const QString met = pair.meetSignedIn();
        ASSERT_TRUE(met.isEmpty()) << met.toStdString();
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
    bool openSettings() { return pair.a.openSettings(pair.desk, "btnCamera", "radioButton9Member"); }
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

// What she picks in a meeting of sixteen, the smaller limit of her next meeting, and how each of
// her galleries pages: tiles on the page and whether it offers another.
struct PageCase {
    const char* name;
    int picked;  // 16, or 9 picked back after sixteen
    int between;  // the next meeting's limit
    int tilesBetween;
    int tilesAfter;  // in the meeting of sixteen after it
    bool nextAfter;
};

void PrintTo(const PageCase& k, std::ostream* out) { *out << k.name; }

class PageSizeCase : public PageSizeRoad, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageSizeCase, HerPickOutlivesAMeetingWithASmallerLimit)
{
    const PageCase& k = GetParam();
    const QString pick = k.picked == 16 ? "radioButton25Member" : "radioButton9Member";
    const QString other = k.picked == 16 ? "radioButton9Member" : "radioButton25Member";
    Client& a = pair.a;
    limitAlice(16);
    if (HasFatalFailure()) return;
    const QString signedIn = startAndSignIn(pair.desk, a, pair.b, 120000, kStepMs);
    ASSERT_TRUE(signedIn.isEmpty()) << signedIn.toStdString();

    // A meeting of sixteen a page: her gallery pages by nine until she picks sixteen in her
    // settings, and by her pick after it.
    meet();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pagesBy(a, 9, true, "first-before"));
    ASSERT_TRUE(openSettings()) << "no choice of the gallery's page in her settings: " << choiceSeen();
    EXPECT_EQ(a.widgetState("radioButton25Member").value("text").toString(), "16 participants");
    EXPECT_TRUE(checked("radioButton9Member"));
    for (const QString& button : {QStringLiteral("radioButton25Member"), pick}) {
        for (int attempt = 0; attempt < 3 && !checked(button); ++attempt)
            if (a.clickWidget(pair.desk, button)) waitUntil([&] { return checked(button); }, 5000);
        ASSERT_TRUE(checked(button)) << button.toStdString() << " does not take";
        ASSERT_TRUE(pagesBy(a, button == "radioButton25Member" ? kScripted + 2 : 9, button != "radioButton25Member",
                            "first-picked-" + button));
    }
    closeSettings();
    pair.shoot(artifacts, "first-picked");

    // A meeting of a smaller limit: her gallery pages by it.
    limitAlice(k.between);
    if (HasFatalFailure()) return;
    leaveAndSignInAgain();
    if (HasFatalFailure()) return;
    meet();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pagesBy(a, k.tilesBetween, true, "second-smaller"));
    pair.shoot(artifacts, "second-smaller");

    // Sixteen again: her gallery pages by her own pick, which her settings still show.
    limitAlice(16);
    if (HasFatalFailure()) return;
    leaveAndSignInAgain();
    if (HasFatalFailure()) return;
    meet();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pagesBy(a, k.tilesAfter, k.nextAfter, "third-sixteen"));
    pair.shoot(artifacts, "third-sixteen");
    ASSERT_TRUE(openSettings()) << "no choice of the gallery's page in her settings: " << choiceSeen();
    EXPECT_TRUE(checked(pick)) << "her settings no longer show " << pick.toStdString() << " picked";
    EXPECT_FALSE(checked(other));
    closeSettings();
}

INSTANTIATE_TEST_SUITE_P(Picks, PageSizeCase,
                         ::testing::Values(PageCase{"SixteenThroughNine", 16, 9, 9, kScripted + 2, false},
                                           PageCase{"NineThroughFour", 9, 4, 4, 9, true}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
