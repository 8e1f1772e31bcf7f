/*
 * Checks which buttons a video tile's tool row offers and what clicking them does, against fake
 * classroom services. Each test fills the fake's people first, then builds a row and binds it to a
 * user id. Results are read from the buttons' hidden flags, the fake's call list and the UI hub's
 * signals.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ClassroomFakes.h"
#include "VideoTools.h"

namespace {

// shownButtons() reports in this order, so the expected lists in the matrix must follow it. A new
// button has to be added here, or the matrix won't notice it.
const char* const kAll[] = {"toolButtonReset",        "toolButtonMuteAll",   "toolButtonUnmuteAll",
                            "toolButtonDownstageAll", "toolButtonAuthorize", "toolButtonMute",
                            "toolButtonUnmute",       "toolButtonRewards",   "toolButtonDownstage"};

// isHidden() reads a button's own flag, so it works although the matrix never shows the row;
// isVisible() would be false throughout. mid(10) cuts off the ten letters of toolButton, so
// toolButtonMute gives Mute.
QStringList shownButtons(VideoTools& row)
{
    QStringList out;
    for (const char* name : kAll)
        if (!row.button(name)->isHidden()) out << QString(name).mid(10);
    return out;
}

struct MatrixRow {
    const char* what;
    ClassroomParticipant bound;
    bool meHost, stage, brushByAuthorize;
    QStringList shown;
};

TEST(VideoTools, ButtonsByBoundUserRoleAndSettings)
{
    FakeClassroomServices svc;
    const std::vector<MatrixRow> rows = {
        {"self as host, stage",
         {true, true},
         true,
         true,
         false,
         {"Reset", "MuteAll", "UnmuteAll", "DownstageAll"}},
        // Muting everybody is the host's: a participant's own tile offers nothing.
        {"self as participant", {true, false}, false, true, true, {}},
        {"host's tile seen by a participant", {false, true}, false, false, false, {}},
        {"muted student, host, no stage", {false, false, true}, true, false, false, {"Unmute", "Rewards"}},
        {"speaking student, host, everything",
         {false, false, false, true},
         true,
         true,
         true,
         {"Authorize", "Mute", "Rewards", "Downstage"}},
        {"student seen by a student", {false, false, false}, false, true, true, {"Mute"}},
    };
    for (const MatrixRow& r : rows) {
        svc.people["u"] = r.bound;
        svc.meHost = r.meHost;
        svc.stage = r.stage;
        svc.brushByAuthorize = r.brushByAuthorize;
        VideoTools row(nullptr);
        row.setCurrentUserId("u");
        EXPECT_EQ(shownButtons(row), r.shown) << r.what;
    }
}

TEST(VideoTools, CommandsAndWhetherTheRowStays)
{
    FakeClassroomServices svc;
    FakeUiHub ui;
    svc.meHost = true;
    svc.people["s"] = ClassroomParticipant{false, false, false, true, 4};
    VideoTools row(nullptr);
    row.setCurrentUserId("s");
    row.show();
    row.button("toolButtonRewards")->click();
    EXPECT_EQ(svc.calls, QStringList{"reward:s:5"});
    EXPECT_TRUE(row.isVisible());
    row.button("toolButtonMute")->click();
    EXPECT_EQ(svc.calls.last(), "device:s:2:1");
    row.button("toolButtonAuthorize")->click();
    EXPECT_EQ(svc.calls.last(), "authorize:s:0");
    EXPECT_TRUE(row.isHidden());

    svc.people["me"] = ClassroomParticipant{true, true};
    row.setCurrentUserId("me");
    row.show();
    // Starts true, so the mute check passes only if the signal arrived with the row already
    // hidden. Unmute all is expected the other way round: signal first, then hide.
    bool visibleAtSignal = true;
    QObject::connect(&ui, &QUIService::SgnMuteAll, [&] { visibleAtSignal = row.isVisible(); });
    row.button("toolButtonMuteAll")->click();
    EXPECT_FALSE(visibleAtSignal);
    row.show();
    QObject::connect(&ui, &QUIService::SgnUnMuteAll, [&] { visibleAtSignal = row.isVisible(); });
    row.button("toolButtonUnmuteAll")->click();
    EXPECT_TRUE(visibleAtSignal);
    EXPECT_TRUE(row.isHidden());
}

TEST(VideoTools, ParticipantCannotSendMuteAll)
{
    FakeClassroomServices svc;
    FakeUiHub ui;
    svc.people["me"] = ClassroomParticipant{true, false};
    VideoTools row(nullptr);
    row.setCurrentUserId("me");
    QSignalSpy muteAll(&ui, &QUIService::SgnMuteAll);
    QSignalSpy unmuteAll(&ui, &QUIService::SgnUnMuteAll);
    // The slots are called directly because a participant is not offered these buttons; the
    // refusal has to hold in the slot too.
    row.on_toolButtonMuteAll_clicked();
    row.on_toolButtonUnmuteAll_clicked();
    EXPECT_EQ(muteAll.count(), 0);
    EXPECT_EQ(unmuteAll.count(), 0);
}

TEST(VideoTools, AudioStatusForTheHostsTileAndUnknownUsers)
{
    FakeClassroomServices svc;
    svc.people["h"] = ClassroomParticipant{false, true};
    VideoTools row(nullptr);
    row.setCurrentUserId("h");
    row.handleAudioStatusChanged(true);
    EXPECT_FALSE(row.button("toolButtonUnmute")->isHidden());
    row.setCurrentUserId("nobody");
    // Shown first so that the wait really sees the row hide. qWaitFor() runs the event loop and
    // returns as soon as that happens; 30000 ms is just the upper limit.
    row.show();
    EXPECT_TRUE(shownButtons(row).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.isHidden(); }, 30000));
}

}  // namespace
