// Log commands launch the upload helper with a checked argument list (a stub program records it).
#include "WorkflowFixture.h"

#include "TestService.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <chrono>
#include <future>
#include <thread>

using namespace ZUVSDK;
using zuv::test::WorkflowTest;

namespace {

// Gives the process-wide workflow a scratch application folder in which the stub stands as the
// helper. The stub's record file is the only channel between the launched process and the test.
class TrailpostTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        root = QString::fromStdString(zuv::test::scratchDir("trailpost"));
        // The stub appends and QFile::copy refuses an existing target, so leftovers of an earlier
        // test would add launches or fail the copy below.
        QDir(root).removeRecursively();
        QDir().mkpath(root + "/bin");
        QDir().mkpath(root + "/MeetingPlugIns");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_TRAILPOST_STUB), root + "/MeetingPlugIns/trailpost"));
        record = root + "/launches.txt";
        // Set in this process's environment, which the launched helper inherits; without it the
        // stub exits with 2 and records nothing.
        qputenv("ZUV_TRAILPOST_RECORD", record.toUtf8());
        MeetingWorkFlowMgr::setApplicationDirForTests(root + "/bin");
        // Milliseconds. The setting outlives a test, so each SetUp puts the short value back after
        // a test that raised it.
        MeetingWorkFlowMgr::setAudioDumpDurationForTests(300);
        wf->withRecords([](MeetingInfo& m, TenantInfo&, ZUVUser& a) {
            a.meetingToken = L"tok en/\u00e9";
            m.clearServerLists();
            m.addServer(ServerKind::Log, L"https://log.example");
            m.addServer(ServerKind::File, L"https://file.example");
        });
    }

    // Every launch so far, each as its argument list.
    std::vector<QStringList> launches(int expected, int timeoutMs = 5000) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<QStringList> out;
        do {
            // The file is read from its start on each turn; keeping the previous result would
            // count launches twice.
            out.clear();
            QFile file(record);
            if (file.open(QIODevice::ReadOnly)) {
                QStringList current;
                for (const QByteArray& line : file.readAll().split('\n')) {
                    // Only the end marker completes a launch, so a list the stub is still writing
                    // is left out until a later turn.
                    if (line == "--end--") {
                        out.push_back(current);
                        current.clear();
                    } else if (!line.isEmpty()) {
                        current << QString::fromUtf8(line);
                    }
                }
            }
            if (static_cast<int>(out.size()) >= expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return out;
    }

    QString root;
    QString record;
};

}  // namespace

TEST_F(TrailpostTest, CommandLaunchesTheHelperWithSevenOptions)
{
    wf->startTrailpost(R"({"create_time":1700000000123,"serial_number":"SN-1","uid":"x"})");
    wf->startTrailpost(R"({"serial_number":"SN-2"})");
    const auto all = launches(2);
    ASSERT_EQ(all.size(), 2u);
    // The end is create_time in whole seconds, 1700000000123 / 1000 = 1700000000, and the start
    // lies 432000 seconds (five days) earlier.
    EXPECT_EQ(all[0], (QStringList{"--startTime", "1699568000", "--endTime", "1700000000", "--serialNumber", "SN-1",
                                   "--token", "tok%20en%2F%C3%A9", "--logUrl", "https://log.example", "--fileUrl",
                                   "https://file.example", "--productName", "ZUVMeeting"}));
    // Without a time the window does not wrap below zero.
    EXPECT_EQ(all[1].mid(0, 4), (QStringList{"--startTime", "0", "--endTime", "0"}));
    EXPECT_EQ(wf->trailpostArguments(), all[1]);
}

TEST_F(TrailpostTest, MalformedCommandsLaunchNothing)
{
    for (const char* command : {R"({"create_time":1})", R"({"serial_number":""})", R"({"serial_number":"--logUrl"})",
                                R"({"serial_number":"a b"})", R"({"serial_number":"x;rm -rf"})", "not json", "{}",
                                R"({"serial_number":"-x"})"})
        wf->startTrailpost(command);
    wf->startTrailpost(nullptr);
    wf->startTrailpost(R"({"serial_number":"SN-ok"})");
    const auto all = launches(1);
    ASSERT_EQ(all.size(), 1u);  // only the last, well-formed one
    // Options and values alternate, so index 5 is the value after "--serialNumber" at index 4.
    EXPECT_EQ(all[0][5], QStringLiteral("SN-ok"));
}

TEST_F(TrailpostTest, AudioDumpDelaysTheUploadAndHoldsOffOtherCommands)
{
    wf->startTrailpost(R"({"serial_number":"SN-dump","dump":1})");
    EXPECT_TRUE(adapter->wasCalled("startAudioDataDump"));
    wf->startTrailpost(R"({"serial_number":"SN-ignored"})");
    // The 100 ms wait ends well inside the 300 ms dump, so no launch may show yet.
    EXPECT_TRUE(launches(1, 100).empty());
    const auto first = launches(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0][5], QStringLiteral("SN-dump"));
    EXPECT_TRUE(adapter->wasCalled("stopAudioDataDump"));
    // The record can show the launch before the dump's worker has finished, and until then a new
    // command could still be ignored.
    wf->waitForWorkers();

    // After the dump thread launched, commands are handled again; "dump" 2 launches at once.
    wf->startTrailpost(R"({"serial_number":"SN-next","dump":2})");
    const auto all = launches(2);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1][5], QStringLiteral("SN-next"));
}

TEST_F(TrailpostTest, ShutdownCutsARunningAudioDumpShort)
{
    // A dump asked for by the conference runs minutes; quitting must not wait that long for it.
    MeetingWorkFlowMgr::setAudioDumpDurationForTests(120000);
    wf->startTrailpost(R"({"serial_number":"SN-quit","dump":1})");
    // Waiting on another thread lets the test put a limit on it: 30 seconds, far below the
    // 120-second dump. The future's destructor joins that thread, so the captured fixture outlives
    // it.
    auto waited = std::async(std::launch::async, [this] { wf->waitForWorkers(); });
    EXPECT_EQ(waited.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(adapter->wasCalled("stopAudioDataDump"));
    const auto all = launches(1);
    ASSERT_EQ(all.size(), 1u);  // what was dumped still goes up
    EXPECT_EQ(all[0][5], QStringLiteral("SN-quit"));
}
