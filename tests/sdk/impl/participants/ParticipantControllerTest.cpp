/*
 * Drives the meeting roster through joins, departures, host and role changes and device reports,
 * with a fake workflow standing behind it. Records enter through addParticipant, later reports
 * arrive through the notify calls, and the tests then read the record getters, the calls the
 * workflow counted and the events a listener stored. Reports take narrow ids while lookups take
 * wide ones, hence the conversions in the table-driven tests. Tables often reuse one roster for
 * all their rows, so rows either use fresh ids or depend on the state left by the row before.
 */
#include "FakeWorkflow.h"
#include "ParticipantsListener.h"

#include <participants/MeetingParticipantControllerImpl.h>

#include <ZuvUtil.h>

#include <gtest/gtest.h>

using namespace zuv::test;

namespace {

// Members are built in order and destroyed in reverse, so the workflow exists before the roster
// and outlives it.
struct Roster : ::testing::Test {
    FakeWorkflow workflow;
    MeetingParticipantControllerImpl roster;

    // Adds one user whose display name is "Name". The extension and extra texts are JSON, or
    // empty, and must be in the info before addParticipant is called, since that call is what
    // hands them to the roster.
    void join(const char* id, const char* role, bool local = false, const char* extension = "", const char* extra = "")
    {
        auto info = makeUser(id, role, "Name");
        zuv::rtc::copyText(info.extension, extension);
        zuv::rtc::copyText(info.extraInfo, extra);
        roster.addParticipant(info, local);
    }
};

TEST_F(Roster, OperatingSystemKinds)
{
    // Kinds 0 to 7 are recognised systems and 8 is the rest. "iPad Air" still gives 2, but
    // "android 12" gives 8 like "linux", so a version after "android" is not tolerated the way a
    // suffix after "iPad" is.
    struct Row {
        const char* os;
        int kind;
    } rows[] = {{"Windows 11", 0}, {"iPhone", 1}, {"iPad Air", 2}, {"android", 3}, {"Android Pad", 4},
                {"Mac OS", 5},     {"SIP", 6},    {"web", 7},      {"android 12", 8}, {"linux", 8}};
    int n = 0;
    for (const auto& r : rows) {
        // A fresh id per row (os0, os1 and so on) keeps a row from meeting the record of an
        // earlier one.
        std::string id = std::string("os").append(std::to_string(n++));
        std::string extra = std::string(R"({"os": ")").append(r.os).append("\"}");
        join(id.c_str(), "guest", false, "", extra.c_str());
        EXPECT_EQ(roster.getByUserID(util::utf8_to_unicode(id.c_str()).c_str())->getOsType(), r.kind) << r.os;
    }
}

TEST_F(Roster, LookupsAndExtension)
{
    // The meeting's uid is "u1" while the joining record's id is "u1-pc"; isMeTheCreator() has to
    // hold across that difference. The uid is set before the join.
    workflow.meeting.uid = L"u1";
    join("u1-pc", "presenter", true, R"({"thirdPartyUid": "ext-1", "reward": 3, "white_mute": true, "tag": "t"})");
    join("u2-pc", "sip");
    EXPECT_TRUE(roster.amITheHost());
    EXPECT_TRUE(roster.isMeTheCreator());
    // Lookup ignores letter case: "U1-PC" finds the record that joined as "u1-pc".
    auto* me = roster.getByUserID(L"U1-PC");
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(std::wstring(me->getThirdPartyUid()), L"ext-1");
    EXPECT_EQ(me->getReward(), 3);
    EXPECT_TRUE(me->isWhiteMute());
    EXPECT_EQ(me, roster.getByUserID(L"SCREEN_CAST_u1-pc")) << "a screen-cast id finds its owner";
    EXPECT_TRUE(roster.getByUserID(L"u2-pc")->isSipUser());
    // Two records give the indexes 0 and 1, so 2 is the first one past the end and yields null.
    EXPECT_EQ(roster.getByIndex(2), nullptr);
    std::vector<ZUVSDK::IParticipantInfo*> page;
    // The second argument is a start position, not a page number. A negative start gives an empty
    // page, and a start of 1 with room for 5 gives the one record left out of two.
    roster.getPage(page, -1, 5);
    EXPECT_TRUE(page.empty());
    roster.getPage(page, 1, 5);
    ASSERT_EQ(page.size(), 1u);

    // Both calls name the same cast in different letter case. One removal with an empty second
    // argument must then leave nothing to find, which would fail if the second call had added a
    // separate entry.
    roster.addCastParticipant("SCREEN_CAST_u2-pc", "s1");
    roster.addCastParticipant("screen_cast_U2-PC", "S1");
    ASSERT_NE(roster.getSharingUser(L"SCREEN_CAST_u2-pc"), nullptr);
    EXPECT_EQ(std::wstring(roster.getSharingUser(L"SCREEN_CAST_u2-pc")->getUserName()), L"Name");
    roster.removeCastParticipant("SCREEN_CAST_u2-pc", "");
    EXPECT_EQ(roster.getSharingUser(L"SCREEN_CAST_u2-pc"), nullptr);
}

TEST_F(Roster, RewardIsAWholeNumberInIntRange)
{
    // Whole values within int are kept, including 7.0 and the lowest int; everything else reads as
    // 0. The large values guard against a bare conversion: 18446744073709551615 cut to 32 bits
    // would read as -1, not 0. A quoted "7" and true are not numbers and give 0 too.
    const std::pair<const char*, int> rows[] = {
        {"7", 7},      {"7.0", 7},           {"7.5", 0},         {"-2147483648", -2147483648},
        {"1e12", 0},   {"-1e300", 0},        {"4294967296", 0},  {"18446744073709551615", 0},
        {"\"7\"", 0},  {"true", 0},
    };
    int n = 0;
    for (const auto& [value, reward] : rows) {
        const std::string id = std::string("r").append(std::to_string(n++)).append("-pc");
        // The value is pasted in without quotes, giving {"reward": 7.5}; the row that tests a
        // string brings its own quotes.
        const std::string extension = std::string(R"({"reward": )").append(value).append("}");
        join(id.c_str(), "guest", false, extension.c_str());
        auto* record = roster.getByUserID(util::utf8_to_unicode(id.c_str()).c_str());
        ASSERT_NE(record, nullptr) << value;
        EXPECT_EQ(record->getReward(), reward) << value;
    }
}

TEST_F(Roster, DepartedRecordIsRevivedResetAndReused)
{
    join("u1-pc", "guest", true);
    join("u2-pc", "presenter", false, R"({"thirdPartyUid": "ext-2"})");
    auto* before = roster.getByUserID(L"u2-pc");
    // Raised only so that the reset has something to clear; a new join with the hand already down
    // would prove nothing.
    dynamic_cast<Participant*>(before)->setHandUp(true);
    roster.onUserLeave("u2-pc", 0);
    EXPECT_EQ(roster.getByUserID(L"u2-pc"), nullptr);
    // Joins with another role and an empty extension, so a third-party id found afterwards can
    // only come from the earlier stay.
    join("u2-pc", "guest");
    auto* after = roster.getByUserID(L"u2-pc");
    // The same object is used again, so a pointer taken before the departure now reads the
    // returned user's data.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(after->isHost());
    EXPECT_FALSE(after->isHandUp());
    EXPECT_EQ(std::wstring(after->getThirdPartyUid()), L"ext-2") << "identity texts survive the reset";
}

// The listeners of a departure hand it on to other threads, which count and list the roster before
// the record is dropped: from the news on, the one gone is found by id but neither counted nor listed.
TEST_F(Roster, OneToldGoneIsNoLongerCountedOrListed)
{
    struct Counting : ParticipantsListener {
        MeetingParticipantControllerImpl* roster = nullptr;
        // The value -1 means the callback never ran, which cannot be mistaken for a real count.
        int size = -1, paged = -1;
        std::wstring indexed;
        bool found = false;
        void onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>&, const wchar_t* id, const wchar_t*) override
        {
            // Everything is read inside the callback, because the state at the moment of the news
            // is what matters; after onUserLeave() returns, the record may already have been
            // dropped.
            size = roster->size();
            std::vector<ZUVSDK::IParticipantInfo*> page;
            roster->getPage(page, 0, 5);
            paged = static_cast<int>(page.size());
            // Ends at the first null, so it also shows that the indexes close up: u3-pc moves into
            // the place of u2-pc and no gap cuts the walk short.
            for (int i = 0; auto* record = roster->getByIndex(i); ++i)
                indexed += std::wstring(record->getUserId()) + L" ";
            found = roster->getByUserID(id) != nullptr;
        }
    } listener;
    listener.roster = &roster;
    roster.setEvent(&listener);
    join("u1-pc", "guest", true);
    join("u2-pc", "presenter");
    join("u3-pc", "guest");
    roster.onUserLeave("u2-pc", 0);
    EXPECT_EQ(listener.size, 2);
    EXPECT_EQ(listener.paged, 2);
    EXPECT_EQ(listener.indexed, L"u1-pc u3-pc ");
    EXPECT_TRUE(listener.found) << "the listeners still read the record of the one gone";
    EXPECT_EQ(roster.size(), 2);
    join("u2-pc", "guest");
    EXPECT_EQ(roster.size(), 3) << "one back is counted again";
}

// Each operation is tried first as a plain guest, where it must return the permission error and
// also send nothing to the workflow. Some are then repeated after the local user becomes host, and
// finally with the roster emptied.
TEST_F(Roster, HostOperationsNeedTheHostRight)
{
    join("u1-pc", "guest", true);
    join("u2-pc", "guest");
    struct Op {
        const char* name;
        std::function<ZUVSDK::SDKError()> call;
        const char* workflowCall;
    } ops[] = {
        {"lowerAllHands", [&] { return roster.lowerAllHands(); }, "lowerHand"},
        {"changeUserName other", [&] { return roster.changeUserName(L"u2-pc", L"X", false); }, "modifyUserName"},
        {"lowerHand other", [&] { return roster.lowerHand(L"u2-pc"); }, "lowerHand"},
        {"lowerHand self other case", [&] { return roster.lowerHand(L"U1-PC"); }, "lowerHand"},
        {"makeHost", [&] { return roster.makeHost(L"u2-pc"); }, "makeHost"},
        {"expelUser", [&] { return roster.expelUser(L"u2-pc", ZUVSDK::EXPEL_THIS_MEETING, L"bye"); }, "kickoutUser"},
        {"downstage", [&] { return roster.downstage(L"u2-pc", false); }, "offStage"},
        {"downstageAll", [&] { return roster.downstageAll(); }, "offStage"},
        {"authorize", [&] { return roster.authorize(L"u2-pc", true); }, "authorize"},
        {"reward", [&] { return roster.reward(L"u2-pc", 1); }, "reward"},
        {"reclaimHost", [&] { return roster.reclaimHost(); }, "makeHost"},
    };
    for (auto& op : ops) {
        // Counts start from zero for each operation; several rows share a workflow call such as
        // "lowerHand" or "offStage".
        workflow.clear();
        EXPECT_EQ(op.call(), ZUVSDK::SDKERR_NO_PERMISSION) << op.name;
        EXPECT_EQ(workflow.count(op.workflowCall), 0) << op.name;
    }
    // Renaming oneself and lowering one's own hand need no host right, but here the id has to
    // match in letter case: "U1-PC" was refused in the table although getByUserID() would find it.
    EXPECT_EQ(roster.changeUserName(L"u1-pc", L"Me", false), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(roster.lowerHand(L"u1-pc"), ZUVSDK::SDKERR_SUCCESS);

    // From here the local user u1-pc is host and u2-pc is still a guest on stage, so
    // downstageAll() has one user to send down.
    roster.notifyHostChanged("u1-pc", "presenter");
    workflow.clear();
    EXPECT_EQ(roster.raiseHand(), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(roster.downstageAll(), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(workflow.count("offStage"), 1) << "only the on-stage participant who is not host";
    EXPECT_EQ(roster.reward(L"u2-pc", 1), ZUVSDK::SDKERR_SUCCESS);
    // Reclaiming while already host succeeds without a request, so the count of "makeHost" stays
    // 0.
    EXPECT_EQ(roster.reclaimHost(), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(workflow.count("makeHost"), 0);

    // With no local user left the two calls fail differently: makeHost() reports a missing right,
    // reclaimHost() an unknown error.
    roster.clearParticipantsData();
    EXPECT_EQ(roster.makeHost(L"u2-pc"), ZUVSDK::SDKERR_NO_PERMISSION);
    EXPECT_EQ(roster.reclaimHost(), ZUVSDK::SDKERR_UNKNOWN);
}

// Who hears a participant's stage change: a listener of the roster that keeps the stage events.
struct StageListener : ParticipantsListener {
    // Stores the stage that was told, which can differ from the flag the record keeps.
    std::vector<std::pair<std::wstring, bool>> stage;
    std::vector<std::wstring> roles;
    void onIsOnStageChanged(const wchar_t* uid, bool onStage) override { stage.emplace_back(uid, onStage); }
    void onUserRoleChanged(const wchar_t* uid) override { roles.emplace_back(uid); }
};

// Between guest and viewer the stage follows the user data "onStage" (any letter case of "true");
// off stage takes the camera and microphone; an empty answer keeps the stored flag. Other role
// changes leave the stage alone.
TEST(RosterStage, GuestViewerRoleChangeFollowsTheStageOfTheUserData)
{
    // The pool keeps its listeners for good: this one outlives the roster.
    FakeWorkflow workflow;
    StageListener listener;
    MeetingParticipantControllerImpl roster;
    roster.setEvent(&listener);
    // Each row runs one role change from a prepared state. In "guest to viewer, empty" the user
    // was on stage and no answer is stored: listeners hear off stage (0) and camera and microphone
    // are taken, yet the record's own flag stays true.
    struct Row {
        const char* name;
        const char* from;
        const char* to;
        const char* answer;  // nullptr: nothing stored
        bool wasOnStage;
        int stageEvent;  // -1 none, else the stage told
        bool storedOnStage;
        bool mediaTaken;  // camera off and microphone muted
        bool asked;
    } rows[] = {
        {"guest to viewer, TRUE", "guest", "viewer", "TRUE", false, 1, true, false, true},
        {"guest to viewer, false", "guest", "viewer", "false", true, 0, false, true, true},
        {"guest to viewer, empty", "guest", "viewer", nullptr, true, 0, true, true, true},
        {"viewer to guest, true", "viewer", "guest", "true", false, 1, true, false, true},
        {"viewer to guest, already on stage", "viewer", "guest", "true", true, -1, true, false, true},
        {"guest to presenter", "guest", "presenter", "false", true, -1, true, false, false},
        {"host steps down onto a full stage", "presenter", "viewer", "false", true, 0, false, true, true},
        {"host steps down to guest", "presenter", "guest", "true", true, -1, true, false, true},
        {"viewer to viewer", "viewer", "viewer", "false", true, -1, true, false, false},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string id = "stage" + std::to_string(n++) + "-pc";
        const std::wstring wid = util::utf8_to_unicode(id.c_str());
        roster.addParticipant(makeUser(id.c_str(), r.from, "Name"), false);
        auto* p = dynamic_cast<Participant*>(roster.getByUserID(wid.c_str()));
        ASSERT_NE(p, nullptr);
        // Sets the state the change is measured against. Camera and microphone are on so that
        // taking them shows, and the host flag is set so that its removal shows. These writes come
        // before the listener is cleared, so no event of the set-up is counted.
        p->setOnStage(r.wasOnStage);
        p->setAudioMuted(false);
        p->setVideoOn("0", true);
        p->setHost(true);
        workflow.userData.clear();
        // The key is the id, a slash and the field name, as in "stage0-pc/onStage". With a null
        // answer the key stays absent, because the data of the previous row was cleared just
        // before.
        if (r.answer) workflow.userData[id + "/onStage"] = r.answer;
        workflow.clear();
        listener.stage.clear();
        listener.roles.clear();

        roster.notifyRoleChanged(id.c_str(), r.to);

        // A role change outside the guest and viewer cases must not even ask for the user data.
        EXPECT_EQ(workflow.count("getUserData(" + id + ",onStage)"), r.asked ? 1 : 0);
        if (r.stageEvent < 0) {
            EXPECT_TRUE(listener.stage.empty());
        } else {
            ASSERT_EQ(listener.stage.size(), 1u);
            EXPECT_EQ(listener.stage[0], std::make_pair(wid, r.stageEvent == 1));
        }
        EXPECT_EQ(listener.roles, std::vector<std::wstring>{wid}) << "the role change is always told";
        // Host users count as on stage whatever their flag says. The stored flag shows through
        // here only because the role change has dropped the host mark.
        EXPECT_EQ(p->isOnStage(), r.storedOnStage);
        EXPECT_EQ(p->isAudioMuted(), r.mediaTaken);
        EXPECT_EQ(p->isVideoOn(), !r.mediaTaken);
        // Holds for the row that ends as presenter too: a role change by itself does not make a
        // host, and the role number stays 5, the value of a new record.
        EXPECT_FALSE(p->isHost());
        EXPECT_EQ(p->getRole(), 5);
    }
    // A user the roster does not know changes nothing but is still told as a role change.
    listener.stage.clear();
    listener.roles.clear();
    roster.notifyRoleChanged("nobody-pc", "viewer");
    EXPECT_TRUE(listener.stage.empty());
    EXPECT_EQ(listener.roles, std::vector<std::wstring>{L"nobody-pc"});
}

// Host changes arrive on the adapter's callback queue; the chat unmute is a blocking REST call
// that must run elsewhere.
TEST(RosterOnTheCallbackQueue, BecomingHostUnmutesChatOnAWorkerNotTheCaller)
{
    // Declared before the workflow that receives its address, so it is destroyed after it.
    FakeRtcAdapter adapter;
    FakeWorkflow workflow(&adapter);
    MeetingParticipantControllerImpl roster;
    // Turned on before the host change, because the chat unmute expected below is tested under
    // this setting.
    workflow.meeting.chatWhiteList = true;
    roster.addParticipant(makeUser("u1-pc", "guest", "Name"), true);
    // Runs the host change on the callback queue itself, the thread on which a blocking call would
    // hold up later reports.
    ASSERT_TRUE(adapter.callbackQueue().postSync([&] { roster.notifyHostChanged("u1-pc", "presenter"); }));
    // The unmute runs on another thread, so it may still be pending when postSync() returns; the
    // counts are read only after it was seen. Their "@worker" and "@callback" endings tell which
    // thread made the call.
    ASSERT_TRUE(workflow.waitFor("unmuteUserChat"));
    EXPECT_EQ(workflow.count("unmuteUserChat@worker"), 1);
    EXPECT_EQ(workflow.count("unmuteUserChat@callback"), 0);
    EXPECT_TRUE(workflow.waitFor("updateMeetingLinkStatus"));
}

// The local user made host: the own raised hand comes down (record and request), and one who was off
// stage is told on stage before the host change itself.
TEST_F(Roster, BecomingHostLowersTheOwnHandAndTellsTheStageFirst)
{
    // Both callbacks write to one list, since two lists would lose the order between stage and
    // host news that the test is about.
    struct Listener : ParticipantsListener {
        std::vector<std::wstring> events;
        void onIsOnStageChanged(const wchar_t* uid, bool on) override
        {
            events.push_back(L"stage:" + std::wstring(uid) + (on ? L"=1" : L"=0"));
        }
        void onHostChangeNotification(const wchar_t* uid) override { events.push_back(L"host:" + std::wstring(uid)); }
    };
    static Listener listener;  // the pool keeps it for good
    // The static object keeps its events from an earlier run of this test in the same process, for
    // instance under gtest's repeat option.
    listener.events.clear();
    roster.setEvent(&listener);
    // Built by hand because join() offers no way to start with a raised hand or off stage.
    auto info = makeUser("u1-pc", "viewer", "Me");
    zuv::rtc::copyText(info.handUp, "up");
    info.onStage = false;
    roster.addParticipant(info, true);
    join("u2-pc", "guest");
    ASSERT_TRUE(roster.getMyself()->isHandUp());
    // Drops the calls made while joining, so that the single "lowerHand" counted below belongs to
    // the host change.
    workflow.clear();

    roster.notifyHostChanged("u1-pc", "presenter");

    EXPECT_FALSE(roster.getMyself()->isHandUp());
    EXPECT_EQ(workflow.count("lowerHand"), 1);
    EXPECT_TRUE(roster.amITheHost());
    EXPECT_EQ(roster.getMyself()->getRole(), 1);
    EXPECT_EQ(listener.events, (std::vector<std::wstring>{L"stage:u1-pc=1", L"host:u1-pc"}));
    listener.events.clear();
    roster.notifyHostChanged("nobody-pc", "presenter");
    EXPECT_TRUE(listener.events.empty()) << "an unknown user's host change tells nothing";
}

// The audio state kept per record: the host's hand counts only for the local user.
TEST_F(Roster, AudioStatesOfLocalAndRemoteUsers)
{
    join("u1-pc", "guest", true);
    join("u2-pc", "guest");
    // For the local user the states are 1 muted, 2 unmuted, 3 muted by the host and 4 unmuted by
    // the host. The same report of muted and byHost gives 3 for u1-pc but 1 for the remote u2-pc.
    // A failed device gives 0 and reads as muted even though its muted value is false.
    struct Row {
        const char* id;
        bool muted, byHost, failed;
        int state;
    } rows[] = {
        {"u1-pc", true, true, false, 3},  {"u1-pc", false, true, false, 4}, {"u1-pc", true, false, false, 1},
        {"u1-pc", false, false, false, 2}, {"u2-pc", true, true, false, 1}, {"u2-pc", false, true, false, 2},
        {"u1-pc", false, false, true, 0},
    };
    for (const Row& r : rows) {
        roster.notifyUserAudioStatusChanged(r.id, r.muted, r.byHost, r.failed);
        auto* p = roster.getByUserID(util::utf8_to_unicode(r.id).c_str());
        EXPECT_EQ(p->getAudioState(), r.state) << r.id << r.muted << r.byHost << r.failed;
        EXPECT_EQ(p->isAudioMuted(), r.muted || r.failed) << r.id;
    }
}

// Reports that change records across the roster: the local-record right, a rename (its screen casts
// too) and the host's hold on a camera, which counts for the local user only under host control.
TEST_F(Roster, PrivilegeRenameAndVideoForceReachTheRecords)
{
    join("u1-pc", "guest", true);
    join("u2-pc", "presenter");
    join("u3-pc", "guest");
    roster.addCastParticipant("SCREEN_CAST_u2-pc", "s2");
    roster.addCastParticipant("SCREEN_CAST_u3-pc", "s3");
    auto record = [&](const wchar_t* id) { return dynamic_cast<Participant*>(roster.getByUserID(id)); };

    const std::pair<const char*, bool> privileges[] = {{"all", true}, {"ALL", false}, {"assign", false}, {"", false}};
    for (const auto& [text, everyone] : privileges) {
        // Grants the right to everyone first, so a false afterwards is the work of the text under
        // test and not left over from the row before. Only the exact "all" grants it: "ALL" takes
        // it away again.
        roster.notifyLocalRecordPrivilegeChanged("all");
        roster.notifyLocalRecordPrivilegeChanged(text);
        EXPECT_TRUE(record(L"u2-pc")->localRecordPermission()) << text << ": the host always";
        EXPECT_EQ(record(L"u1-pc")->localRecordPermission(), everyone) << text;
        EXPECT_EQ(record(L"u3-pc")->localRecordPermission(), everyone) << text;
    }

    roster.notifyUserNameChanged("u2-pc", "Bea");
    EXPECT_EQ(std::wstring(record(L"u2-pc")->getUserName()), L"Bea");
    EXPECT_EQ(std::wstring(roster.getSharingUser(L"SCREEN_CAST_u2-pc")->getUserName()), L"Bea");
    EXPECT_EQ(std::wstring(roster.getSharingUser(L"SCREEN_CAST_u3-pc")->getUserName()), L"Name");

    // Row order matters. For remote u3-pc the force flag alone sets the hold; for local u1-pc it
    // needs hostControl as well. The last row reports a device error without force: the camera
    // reads off, while the hold set by the row before stays.
    struct Row {
        const char* id;
        ZUVSDK::DeviceStatus status;  // deviceError, muted, force, hostControl
        bool videoOn, forced;
    } rows[] = {
        {"u3-pc", {false, true, true, false}, false, true},
        {"u3-pc", {false, false, false, false}, true, false},
        {"u1-pc", {false, true, true, false}, false, false},
        {"u1-pc", {false, true, true, true}, false, true},
        {"u1-pc", {true, false, false, false}, false, true},
    };
    for (auto& r : rows) {
        roster.notifyUserVideoStatusChanged(r.id, "0", r.status);
        auto* p = record(util::utf8_to_unicode(r.id).c_str());
        EXPECT_EQ(p->isVideoOn(), r.videoOn) << r.id << r.status.muted << r.status.force << r.status.hostControl;
        EXPECT_EQ(p->isVideoForced(), r.forced) << r.id << r.status.muted << r.status.force << r.status.hostControl;
    }
}

// The return value says whether the report changed anything. With volume 10 already stored, the
// same report gives false, 11 gives true, and so does the end of speaking; an unknown id gives
// false.
TEST_F(Roster, SpeakingReports)
{
    join("u2-pc", "guest");
    auto* p = dynamic_cast<Participant*>(roster.getByUserID(L"u2-pc"));
    EXPECT_FALSE(roster.reportUserAudioActive(L"u2-pc", true, 10)) << "muted users do not speak";
    p->setAudioMuted(false);
    EXPECT_TRUE(roster.reportUserAudioActive(L"u2-pc", true, 10));
    EXPECT_FALSE(roster.reportUserAudioActive(L"u2-pc", true, 10));
    EXPECT_TRUE(roster.reportUserAudioActive(L"u2-pc", true, 11));
    EXPECT_TRUE(roster.reportUserAudioActive(L"u2-pc", false, 0));
    EXPECT_FALSE(roster.reportUserAudioActive(L"nobody", true, 1));
}

}  // namespace
