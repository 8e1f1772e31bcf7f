#include <LocalRecordService.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

constexpr qint64 MiB = 1 << 20;

struct Recorder {
    QTemporaryDir dir;
    qint64 free = 1000 * MiB;
    QStringList freeAsked;
    bool muted = false;
    std::optional<RecordRoad::Meeting> meeting = RecordRoad::Meeting{"Weekly: a/b?", "c42", "rtc42"};
    QStringList messages, starts, rows, layouts;
    QList<std::pair<QString, int>> durations;
    QMap<QString, QString> unconverted;  // folder: record name
    int stops = 0;
    bool otherRecords = false;  // the controller's answer: another participant records locally

    RecordRoad road()
    {
        RecordRoad r;
        r.freeBytes = [this](const QString& folder) {
            freeAsked << folder;
            return free;
        };
        r.canStartRecording = [] { return true; };
        r.allAudioMuted = [this] { return muted; };
        r.recordPath = [this] { return dir.path() + "/records/"; };
        r.meeting = [this] { return meeting; };
        r.singleStreamUid = [](int) { return QStringLiteral("me"); };
        r.multistreamLayout = [](int mode) { return QStringLiteral("{\"mode\":%1}").arg(mode); };
        r.start = [this](bool single, const QString&, const QString& tmp, const QString& layout) {
            starts << QString("%1 %2 %3")
                          .arg(single)
                          .arg(QFileInfo(tmp).absolutePath().section('/', -1), layout);
            return 0;
        };
        r.stop = [this] { ++stops; };
        r.pause = r.resume = r.resetRecording = [] {};
        r.switchRecording = [](const QString&) {};
        r.updateLayout = [this](const QString& l) { layouts << l; };
        r.addRow = [this](const QString& fileName, const QString& fullPath, const RecordRoad::Meeting&,
                          int s) {
            rows << fileName;
            EXPECT_TRUE(fullPath.endsWith(fileName));
            durations.append({QString::number(rows.size()), s});
            return QString::number(rows.size());
        };
        r.updateRow = [this](const QString& id, int s) { durations.append({id, s}); };
        r.reconnecting = [] { return false; };
        r.otherLocalRecording = [this] { return otherRecords; };
        r.message = [this](const QString& key, bool) {
            messages << key;
            return true;
        };
        r.log = [](int, const QString&) {};
        r.keepUnconverted = [this](const QString& folder, const QString& name, bool keep) {
            if (keep)
                unconverted.insert(folder, name);
            else
                unconverted.remove(folder);
        };
        return r;
    }
};

struct Fixture : ::testing::Test {
    Recorder rec;
    LocalRecordService service{rec.road()};

    void startRunning(bool single = true)
    {
        ASSERT_TRUE(service.beforeLocalRecord());
        service.startLocalRecord(single);
        service.setIsLocalRecording(true, 0);  // the recorder reports it runs
    }
    void tick(int n)
    {
        for (int i = 0; i < n; ++i) service.onSigTimeout();
    }
};

TEST(RecordText, DurationAndNames)
{
    const std::pair<int, const char*> rows[] = {{0, "00:00:00"},     {1, "00:00:01"},
                                                {3599, "00:59:59"},  {86399, "23:59:59"},
                                                {86400, "24:00:00"}, {90061, "25:01:01"}};
    for (const auto& [s, text] : rows) EXPECT_EQ(LocalRecordService::formatDuration(s), text) << s;
    EXPECT_EQ(LocalRecordService::cleanName(R"(a/b"c:d*e?f<g>h|i\j k)"), "abcdefghij k");
}

TEST_F(Fixture, SpaceCheckAtTheStartMeasuresAnExistingFolder)
{
    const std::pair<qint64, bool> rows[] = {{99 * MiB, false}, {100 * MiB, true}, {100 * MiB - 1, false}};
    for (const auto& [bytes, ok] : rows) {
        rec.free = bytes;
        rec.messages.clear();
        EXPECT_EQ(service.beforeLocalRecord(), ok) << bytes;
        EXPECT_EQ(rec.messages, ok ? QStringList{} : QStringList{"RecordSpaceNotEnough"});
    }
    // The recording folder does not exist yet: its nearest existing parent is measured.
    for (const QString& asked : rec.freeAsked) EXPECT_TRUE(QFileInfo::exists(asked)) << asked.toStdString();
    rec.muted = true;
    rec.free = 500 * MiB;
    rec.messages.clear();
    EXPECT_TRUE(service.beforeLocalRecord());
    EXPECT_EQ(rec.messages, QStringList{"ConfirmRecordMutedAudio"});
}

TEST_F(Fixture, CountsFromZeroAndWatchesTheDisk)
{
    startRunning();
    QSignalSpy shown(&service, &LocalRecordService::sig_timeDisplayUpdated);
    tick(1);
    EXPECT_EQ(shown.first().first().toString(), "00:00:01");
    rec.free = 50 * MiB;
    tick(4);  // fifth second: 50 MiB is enough
    EXPECT_EQ(service.localRecordStatus.load(), 0);
    rec.free = 49 * MiB;
    tick(4);
    EXPECT_EQ(service.localRecordStatus.load(), 0);  // only every fifth second
    tick(1);
    EXPECT_EQ(service.localRecordStatus.load(), 1);
    EXPECT_EQ(rec.stops, 1);
    EXPECT_EQ(rec.messages, QStringList{"StopRecordBecauseNoSpaceLeft"});
    // Row 1: 0 at the start, 5 at the fifth second, 10 at the stop; nothing written after it.
    EXPECT_EQ(rec.durations, (QList<std::pair<QString, int>>{{"1", 0}, {"1", 5}, {"1", 10}}));
}

TEST_F(Fixture, FileNamesNumberWithinAMeeting)
{
    startRunning();
    service.stopLocalRecord(true);
    const QString folder = service.recordFolder;
    startRunning(false);
    service.stopLocalRecord(true);
    EXPECT_EQ(service.recordFolder, folder);
    EXPECT_TRUE(folder.endsWith("-Weekly ab-c42/")) << folder.toStdString();
    service.reset();
    startRunning();
    EXPECT_EQ(rec.rows, (QStringList{"Weekly ab_0.mp4", "Weekly ab_1.mp4", "Weekly ab_0.mp4"}));
    EXPECT_TRUE(QFileInfo::exists(service.recordFolder + "tmp"));
}

TEST_F(Fixture, MultiStreamNeedsALayoutMode)
{
    service.layoutChanged(2);
    service.startLocalRecord(false);
    EXPECT_TRUE(rec.starts.isEmpty());
    EXPECT_EQ(rec.messages, QStringList{"RecordStartFailed"});
    service.layoutChanged(3);
    service.startLocalRecord(false);
    ASSERT_EQ(rec.starts.size(), 1);
    EXPECT_TRUE(rec.starts.first().endsWith("{\"mode\":3}"));
    service.setIsLocalRecording(true, 0);
    service.layoutChanged(0);
    EXPECT_EQ(rec.layouts, QStringList{"{\"mode\":0}"});
}

TEST_F(Fixture, StreamAndParticipantChangesRebuildTheRunningRecordingsLayout)
{
    service.videoStreamChanged();
    service.participantChanged();
    EXPECT_TRUE(rec.layouts.isEmpty()) << "nothing records yet";
    service.layoutChanged(0);
    startRunning(false);
    service.videoStreamChanged();
    service.participantChanged();
    EXPECT_EQ(rec.layouts, (QStringList{"{\"mode\":0}", "{\"mode\":0}"}));
    service.stopLocalRecord(true);
    service.participantChanged();
    EXPECT_EQ(rec.layouts.size(), 2);
}

TEST_F(Fixture, StatusChangesOnceAndStopWhileIdleDoesNothing)
{
    QSignalSpy status(&service, &LocalRecordService::sig_selfLocalRecordStatus);
    service.stopLocalRecord(true);
    EXPECT_EQ(rec.stops, 0);
    service.setIsLocalRecording(true, 0);
    service.setIsLocalRecording(true, 0);
    EXPECT_EQ(status.count(), 1);
    QSignalSpy other(&service, &LocalRecordService::sig_otherRecording);
    service.setIsLocalRecording(false, 0);
    ASSERT_EQ(other.count(), 1);
    EXPECT_EQ(other.first(), (QVariantList{0, true}));
}

// Someone else's recording is kept as the controller knows it, before the bars and prompts that
// read the flag hear of it; it ends with the last of them.
TEST_F(Fixture, AnotherParticipantsRecordingIsKnownBeforeItIsAnnounced)
{
    bool seen = false;
    QObject::connect(&service, &LocalRecordService::sig_otherRecording, [&] { seen = service.isOtherLocalRecording.load(); });
    rec.otherRecords = true;
    service.setIsLocalRecording(false, 0);
    EXPECT_TRUE(seen);
    rec.otherRecords = false;
    service.setIsLocalRecording(false, 1);
    EXPECT_FALSE(seen);
    EXPECT_FALSE(service.isOtherLocalRecording.load());
}

TEST_F(Fixture, ARecordingTheRecorderEndsKeepsTheSecondsItRecorded)
{
    startRunning();
    tick(11);
    rec.free = 20 * MiB;  // the disk refused a write: the recorder stopped by itself
    service.setIsLocalRecording(true, 1);
    EXPECT_EQ(rec.durations.last(), (std::pair<QString, int>{"1", 11}));
    EXPECT_EQ(rec.stops, 1);
    EXPECT_EQ(rec.messages, QStringList{"StopRecordBecauseNoSpaceLeft"});
    EXPECT_FALSE(service.durationTimer.isActive());
    const int rows = rec.durations.size();
    tick(4);  // a tick still queued writes nothing more
    EXPECT_EQ(rec.durations.size(), rows);
    // A later end report and the user's stop change nothing.
    service.setIsLocalRecording(true, 1);
    service.stopLocalRecord(true);
    EXPECT_EQ(rec.stops, 1);
    EXPECT_EQ(rec.durations.size(), rows);
}

TEST_F(Fixture, TheMeetingsRecordingIsHandedOverOnceAndKeptUntilThen)
{
    QString name, folder;
    EXPECT_FALSE(service.takeRecording(name, folder));  // nothing recorded
    startRunning();
    service.stopLocalRecord(true);
    // Kept where a later start finds it should the program end before the hand-over.
    EXPECT_EQ(rec.unconverted, (QMap<QString, QString>{{service.recordFolder, "Weekly ab"}}));
    ASSERT_TRUE(service.takeRecording(name, folder));
    EXPECT_EQ(name, "Weekly ab");
    EXPECT_EQ(folder, service.recordFolder);
    EXPECT_TRUE(rec.unconverted.isEmpty());
    EXPECT_FALSE(service.takeRecording(name, folder));
}

}  // namespace
