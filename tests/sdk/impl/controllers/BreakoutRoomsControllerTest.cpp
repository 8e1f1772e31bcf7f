/*
 * Feeds command names with JSON or plain-text payloads to a breakout-rooms controller, then checks
 * which callbacks reach its listener and what state is left. The listener turns callbacks into
 * short strings in one ordered list, so a test can compare the newest entry or the list's growth.
 * Requests going the other way end in a FakeWorkflow, built before the controllers, whose count()
 * tells how often a call was recorded. Management requests also depend on a participant roster:
 * the same call is refused or sent according to the local user's role there.
 */
#include "FakeWorkflow.h"

#include <controllers/BreakoutRoomsControllerImpl.h>
#include <participants/MeetingParticipantControllerImpl.h>

#include "DbgPrint.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zuv::test;

namespace {

// Flattens callbacks to "name(a,b)" so that a table row can state the expected one as a literal. A
// null room is written as -99, which keeps "no such room" apart from the id -1. The text arguments
// are not recorded, so no expectation here covers them.
struct BreakoutListener : ZUVSDK::IMeetingBreakoutRoomsEvent {
    void onBreakoutRoomDataNotification(ZUVSDK::IBreakoutRoomsInfo* info) override { log("data", info->getBID()); }
    void onBreakoutRoomUpdatedNotification(ZUVSDK::IBreakoutRoomsInfo* info) override { log("updated", info->getBID()); }
    void onBreakoutRoomStartedNotification(ZUVSDK::IBreakoutRoomsInfo*) override { log("started"); }
    void onBreakoutRoomExitedNotification(ZUVSDK::BREAKOUT_ROOM_STATUS s, int t) override { log("exited", s, t); }
    void onBreakoutRoomFinishedNotification(ZUVSDK::BREAKOUT_ROOM_STATUS s, int t) override { log("finished", s, t); }
    void onBreakoutRoomDelayedNotification(int d, int a) override { log("delayed", d, a); }
    void onBreakoutRoomInvitedNotification(int op, ZUVSDK::IBreakoutRoomData* room, const wchar_t*) override
    {
        log("invited", op, room ? room->getBID() : -99);
    }
    void onBreakoutRoomAssignedNotification(int id, ZUVSDK::IBreakoutRoomData* room) override
    {
        log("assigned", id, room ? room->getBID() : -99);
    }
    void onBreakoutRoomTimeUpNotification() override { log("timeup"); }
    void onBreakoutRoomContinuedNotification() override { log("continued"); }
    void onBreakoutRoomJoinedNotification(int id, ZUVSDK::IBreakoutRoomData* room) override
    {
        log("joined", id, room ? room->getBID() : -99);
    }
    void onBreakoutRoomLeftNotification() override { log("left"); }
    void onBreakoutRoomOperationResult(bool ok, const wchar_t*, const wchar_t*) override { log("result", ok); }
    void onBlackboardIdChangedNotification(int id) override { log("board", id); }

    // The defaults give callbacks without numbers the same shape as the rest: log("timeup") yields
    // "timeup(0,0)", and a bool arrives as 0 or 1, so a successful result reads "result(1,0)".
    void log(const std::string& name, int a = 0, int b = 0)
    {
        std::ostringstream line;
        line << name << "(" << a << "," << b << ")";
        events.push_back(line.str());
    }
    std::vector<std::string> events;
};

// Several expectations hang on these values. The local user is found through the pid p-u1, a
// member of item 2, which is why loading this text gives "data(2,0)" and the name "Room B".
// autoGoMain is written as 30.0 on purpose of the check below, which wants the integer 30.
const char* kGroups = R"({"distribution": 2, "freeChoice": 1, "goMain": 0, "autoGoMain": 30.0,
    "discussionStatus": "Started", "startedTime": 1700000000000,
    "items": [{"id": 1, "name": "Room A", "member": [{"pid": "p-x"}]},
              {"id": 2, "name": "Room B", "member": [{"pid": "p-u1"}]}]})";

TEST(BreakoutRooms, GroupMessages)
{
    FakeWorkflow workflow;
    BreakoutRoomsControllerImpl rooms;
    BreakoutListener listener;
    rooms.setEvent(&listener);

    // The rows share one controller and run in order, so a row may lean on earlier ones: gid 1
    // resolves to a room because the first row loaded the list. Ids as text show two cases: a JSON
    // string "1" is not taken as a number and gives "assigned(-1,-99)", while the bare payload 0x2
    // is read as hexadecimal and gives room 2.
    struct Step {
        const char* command;
        const char* data;
        const char* event;  // the last event expected, or "" for none
    } steps[] = {
        {"getGroupSuccess", kGroups, "data(2,0)"},
        {"groupAssigned", R"({"gid": 1})", "assigned(1,1)"},
        {"groupAssigned", R"({"gid": "1"})", "assigned(-1,-99)"},
        {"joinGroupSuccess", "0x2", "joined(2,2)"},
        {"groupDelayed", R"({"delay": 5})", "delayed(5,0)"},
        {"groupExited", R"({"discussionStatus": "exited", "exitedTime": 12})", "exited(2,12)"},
        {"groupFinished", R"({"discussionStatus": "Finished"})", "finished(0,0)"},
        {"groupInvited", R"({"op": "disinvited", "gid": 2, "pid": "p-9"})", "invited(1,2)"},
        {"groupInvited", R"({"gid": 2})", ""},
        {"assignGroupFailed", "x", "result(0,0)"},
        {"joinGroupSuccess2", "x", "result(1,0)"},
        {"groupTimeUp", "", "timeup(0,0)"},
        {"groupUpdated", "not json", ""},
        {"groupUpdated", R"({"items": 5})", ""},
        {"leaveGroupSuccess", "", "left(0,0)"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        // The last entry could be a leftover of an earlier row, so growth of the list is checked
        // as well as its content. For a row that expects nothing, an unchanged size is the whole
        // check.
        size_t before = listener.events.size();
        rooms.parseGroupMessage(s.command, s.data);
        if (!*s.event) {
            EXPECT_EQ(listener.events.size(), before);
        } else {
            // ASSERT rather than EXPECT: it leaves the test here, so back() is not called on an
            // empty list.
            ASSERT_GT(listener.events.size(), before);
            EXPECT_EQ(listener.events.back(), s.event);
        }
        // Checked straight after the load, since later rows such as groupExited and groupFinished
        // bring another discussionStatus.
        if (std::string(s.command) == "getGroupSuccess") {
            auto& info = rooms.info();
            EXPECT_EQ(info.getDistributionType(), 2);
            EXPECT_TRUE(info.canFreeChoice());
            EXPECT_FALSE(info.canGoMain());
            EXPECT_EQ(info.getAutoGoMainTime(), 30);
            EXPECT_EQ(info.getDiscussionStatus(), ZUVSDK::BREAKOUT_ROOM_STATUS_STARTED);
            // The value is far above the 32-bit limit of 2147483647, so the time has to stay 64
            // bits wide from the parser to the getter.
            EXPECT_EQ(info.getStartedTime(), 1700000000000LL);
            EXPECT_EQ(info.rooms.count(), 2);
            EXPECT_EQ(std::wstring(rooms.getBreakoutRoomName()), L"Room B");
        }
    }
    // The last row was a leave, which must clear the room joined earlier; -1 stands for no room.
    EXPECT_EQ(rooms.currentRoomId(), -1);
}

TEST(BreakoutRooms, MalformedGroupMessagesKeepTheirTextOutOfTheLog)
{
    FakeWorkflow workflow;
    BreakoutRoomsControllerImpl rooms;
    std::vector<std::string> lines;
    // The sink holds a reference to the local lines, so it is taken off again before the checks,
    // where an ASSERT could end the test and destroy them.
    setDbgPrintSink([&](int, const std::string& text) { lines.push_back(text); });
    // Valid JSON of the wrong shape, and members of the wrong type: both end in the handler's catch.
    rooms.parseGroupMessage("groupUpdated", R"(["room-secret"])");
    rooms.parseGroupMessage("getGroupSuccess", R"({"items": [{"id": 1, "name": "room-secret", "member": 7}]})");
    setDbgPrintSink(nullptr);
    // Without this, a controller that logged nothing would pass the loop below without a single
    // comparison.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("room-secret"), std::string::npos) << line;
}

TEST(BreakoutRooms, FirstDataAfterJoinAnnouncesTheRoom)
{
    FakeWorkflow workflow;
    BreakoutRoomsControllerImpl rooms;
    BreakoutListener listener;
    rooms.setEvent(&listener);
    rooms.setNotifyWhenFirstGetData(true);
    rooms.parseGroupMessage("getGroupSuccess", kGroups);
    // One message, two events: "data(2,0)" first, then the announcement. The second load adds only
    // its data event, which makes three, not four.
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1], "joined(2,2)");
    rooms.parseGroupMessage("getGroupSuccess", kGroups);
    EXPECT_EQ(listener.events.size(), 3u) << "announced once";
}

TEST(BreakoutRooms, ManagementNeedsTheHostAndAssignWritesCompactJson)
{
    FakeWorkflow workflow;
    MeetingParticipantControllerImpl roster;
    BreakoutRoomsControllerImpl rooms;
    rooms.setMeetingParticipantsController(&roster);
    roster.addParticipant(makeUser("u1-pc", "guest"), true);
    EXPECT_EQ(rooms.startBreakoutRoom(L"{}"), ZUVSDK::SDKERR_NO_PERMISSION);
    EXPECT_EQ(rooms.assignBreakoutRoom(L"2", L"p-9"), ZUVSDK::SDKERR_NO_PERMISSION);
    EXPECT_EQ(rooms.finishBreakoutRoom(), ZUVSDK::SDKERR_NO_PERMISSION);
    // The sum is zero only if all three refusals came before anything was sent.
    EXPECT_EQ(workflow.count("startGroup") + workflow.count("sendGroupCommand") + workflow.count("finishGroup"), 0);
    EXPECT_EQ(rooms.getBreakoutRoomsInfoList(), ZUVSDK::SDKERR_SUCCESS) << "reading is for everyone";
    EXPECT_EQ(workflow.count("getGroup"), 1);
    // A member in his room calls the host in, and takes the call back.
    EXPECT_EQ(rooms.inviteBreakoutRoom(ZUVSDK::BREAKOUT_ROOM_INVITE), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(rooms.inviteBreakoutRoom(ZUVSDK::BREAKOUT_ROOM_DISINVITE), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(workflow.count("inviteGroup(invited)"), 1);
    EXPECT_EQ(workflow.count("inviteGroup(disinvited)"), 1);

    // From here the local user is the presenter, and the calls refused above are let through. The
    // null arguments are tried only now, so that a missing permission can't hide the answer to a
    // bad parameter.
    roster.notifyHostChanged("u1-pc", "presenter");
    EXPECT_EQ(rooms.assignBreakoutRoom(nullptr, nullptr), ZUVSDK::SDKERR_INVALID_PARAMETER);
    EXPECT_EQ(rooms.assignBreakoutRoom(L"0x10", L"p-9"), ZUVSDK::SDKERR_SUCCESS);
    // The exact text matters: L"0x10" becomes the JSON number 16, the pid stays a string, there
    // are no spaces, and a newline ends the object.
    EXPECT_EQ(workflow.count("sendGroupCommand(assignGroup,{\"gid\":16,\"pid\":\"p-9\"}\n)"), 1);
    EXPECT_EQ(rooms.startBreakoutRoom(L"{\"a\":1}"), ZUVSDK::SDKERR_SUCCESS);
    EXPECT_EQ(workflow.count("startGroup"), 1);
}

}  // namespace
