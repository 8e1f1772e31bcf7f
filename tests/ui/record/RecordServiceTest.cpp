#include <LocalRecordService.h>
#include <RecordLayoutGenerator.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <thread>

namespace {

constexpr qint64 MiB = 1 << 20;

struct Recorder {
    QTemporaryDir dir;
    qint64 free = 1000 * MiB;
    QStringList freeAsked;
    bool muted = false;
    std::optional<RecordRoad::Meeting> meeting = RecordRoad::Meeting{"Weekly: a/b?", "c42", "rtc42"};
    QStringList messages, starts, rows, layouts, events, programs;
    bool programStarts = true;  // whether a helper program starts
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
        // As the meeting's builder: list on right has no layout.
        r.multistreamLayout = [](int mode) {
            return mode == 2 ? QString() : QStringLiteral("{\"mode\":%1}").arg(mode);
        };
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
        r.event = [this](const QString& event, const QList<std::pair<QString, QString>>& properties) {
            QStringList texts{event};
            for (const auto& [key, value] : properties) texts << key + "=" + value;
            events << texts.join(' ');
        };
        r.meetingId = [] { return QStringLiteral("m7"); };
        r.keepUnconverted = [this](const QString& folder, const QString& name, bool keep) {
            if (keep)
                unconverted.insert(folder, name);
            else
                unconverted.remove(folder);
        };
        r.startProgram = [this](const QString& program, const QStringList& args) {
            programs << program + " " + args.join(' ');
            return programStarts;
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
    void TearDown() override { RecordLayoutGenerator::setUseLargeCanvas(false); }
};

struct Placed {
    int width = 0;
    QStringList streams;  // "id name" per region, in layout order
};

Placed placed(const QString& layout)
{
    const QJsonObject root = QJsonDocument::fromJson(layout.toUtf8()).object();
    Placed p{root["resolution_x"].toInt(), {}};
    for (const QJsonValue& v : root["layout"].toArray())
        p.streams << v["stream_id"].toString() + " " + v["nickname"].toString();
    return p;
}

// Translators and queued calls need an application; it stays for the tests after the first.
void makeApplication()
{
    static int argc = 1;
    static char name[] = "record_service";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

RecordParticipant person(const QString& uid, const QString& name, bool host, QStringList tracks)
{
    return {uid, name, host, tracks, uid + "-screen"};
}

TEST(RecordText, DurationAndNames)
{
    const std::pair<int, const char*> rows[] = {{0, "00:00:00"},     {1, "00:00:01"},
                                                {3599, "00:59:59"},  {86399, "23:59:59"},
                                                {86400, "24:00:00"}, {90061, "25:01:01"}};
    for (const auto& [s, text] : rows) EXPECT_EQ(LocalRecordService::formatDuration(s), text) << s;
    EXPECT_EQ(LocalRecordService::cleanName(R"(a/b"c:d*e?f<g>h|i\j k)"), "abcdefghij k");
    // Line breaks and control characters would make a folder the transcoder refuses.
    EXPECT_EQ(LocalRecordService::cleanName(QString::fromUtf8("Weekly\nsync\r\t\x01\x7f\u2028 ok")), "Weeklysync ok");
}

// A box's body is a key; a key without a translation would show the user the key itself.
TEST(RecordText, EveryBoxReadsAsASentenceInBothLanguages)
{
    const char* messages[] = {"RecordSpaceNotEnough",    "StopRecordBecauseNoSpaceLeft", "WaitTeacherJoinToDoIt",
                              "WaitHostJoinToDoIt",      "TeacherHasStartCloudRecoding", "HostHasStartCloudRecoding",
                              "LocalRecordNoAuthority",  "ConfirmRecordMutedAudio",      "NoCreateFileAccess",
                              "RecordStartFailed",       "Reconnecting, try later",      "CloudRecordFailed"};
    const char* texts[] = {"Request teacher to start cloud recording",
                           "Request host to start cloud recording",
                           "Send request",
                           "RecordSaveHintClass",
                           "RecordSaveHintMeeting",
                           "ContactCreatorClass",
                           "ContactCreatorMeeting",
                           "EndRecording"};
    makeApplication();  // translators need one
    for (const char* language : {"ui_en_us", "ui_zh_cn"}) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(ZUV_BINARY_DIR "/Resources/translations/%1.qm").arg(QLatin1String(language))));
        QCoreApplication::installTranslator(&translator);
        const bool chinese = QByteArray(language).endsWith("zh_cn");
        // An English text that is its own key is a sentence already; a CamelCase key never is.
        auto shown = [&](const char* key, const QString& text) {
            return !text.isEmpty() && (text != QLatin1String(key) || (!chinese && QByteArray(key).contains(' ')));
        };
        for (const char* key : messages) EXPECT_TRUE(shown(key, RecordRoad::messageText(key))) << language << " " << key;
        for (const char* key : texts) EXPECT_TRUE(shown(key, CloudRecordRoad::text(key))) << language << " " << key;
        EXPECT_TRUE(CloudRecordRoad::text("ContactCreatorMeeting").contains("%1")) << language;
        QCoreApplication::removeTranslator(&translator);
    }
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

// A temporary folder that went missing is made again and the recorder starts its segments from 0
// there: the next row names the file the transcoder writes for that segment.
TEST_F(Fixture, ATemporaryFolderMadeAgainNumbersTheRowsFromZero)
{
    startRunning();
    service.stopLocalRecord(true);
    startRunning();
    service.stopLocalRecord(true);
    ASSERT_TRUE(QDir(service.recordFolder + "tmp").removeRecursively());
    startRunning();
    service.stopLocalRecord(true);
    startRunning();
    EXPECT_EQ(rec.rows, (QStringList{"Weekly ab_0.mp4", "Weekly ab_1.mp4", "Weekly ab_0.mp4", "Weekly ab_1.mp4"}));
}

// A meeting whose name cleans to nothing, or to a name the transcoder refuses ("." and ".."
// name folders): the rows carry the name the transcoder gives such a recording's files
// ("record"), so they point at the files it writes, and the transcoder is handed that name.
TEST_F(Fixture, ANameThatCleansToNothingNamesTheRowsAsTheTranscoderNamesTheFiles)
{
    for (const char* meetingName : {"???", ".", "..", "?.?", "/.."}) {
        service.reset();
        rec.rows.clear();
        rec.meeting = RecordRoad::Meeting{meetingName, "c42", "rtc42"};
        startRunning();
        EXPECT_EQ(rec.rows, QStringList{"record_0.mp4"}) << meetingName;
        QString name, folder;
        ASSERT_TRUE(service.takeRecording(name, folder)) << meetingName;
        EXPECT_EQ(name, "record") << meetingName;
    }
    // Dots among other characters are a name of its own.
    service.reset();
    rec.rows.clear();
    rec.meeting = RecordRoad::Meeting{"...", "c42", "rtc42"};
    startRunning();
    EXPECT_EQ(rec.rows, QStringList{"..._0.mp4"});
}

// The server's conference id names the recording's folder with the meeting's name: a separator
// in it leads the recording nowhere but into its own folder of the recordings folder.
TEST_F(Fixture, AConferenceIdWithSeparatorsKeepsTheFolderInTheRecordingsFolder)
{
    for (const char* id : {"../../c42", "c/42", "..\\c42"}) {
        service.reset();
        rec.meeting = RecordRoad::Meeting{"Weekly", id, "rtc42"};
        startRunning();
        const QFileInfo folder(QDir::cleanPath(service.recordFolder));
        EXPECT_EQ(folder.absolutePath(), QDir::cleanPath(rec.dir.path() + "/records")) << id;
        EXPECT_TRUE(folder.fileName().endsWith("-Weekly-" + QString(id).remove('/').remove('\\'))) << id;
        service.stopLocalRecord(true);
    }
}

// Who goes where in a multi-stream recording.
TEST(MultistreamLayout, StreamsByModeAndShare)
{
    const RecordParticipant host = person("h", "Hal", true, {"h1"});
    const RecordParticipant hostTwoCameras = person("h", "Hal", true, {"h1", "h2"});
    const RecordParticipant ann = person("a", "Ann", false, {"a1", "a2"});
    const RecordParticipant bob = person("b", "Bob", false, {});
    const RecordParticipant cy = person("c", "Cy", false, {"c1"});
    struct Case {
        const char* what;
        int mode;
        RecordScene scene;
        QString mainSpeaker;
        int width;
        QStringList streams;
    };
    const Case cases[] = {
        {"grid, the host alone: one stream", 0, {{host}, host, {}, {}, false}, {}, 1280, {"h1 (host)Hal"}},
        {"grid, the host and one other: two", 0, {{host, bob}, host, {}, {}, false}, {}, 1280,
         {"h1 (host)Hal", " Bob"}},
        {"grid, five streams", 0, {{bob, host, ann, cy}, host, {}, {}, false}, {}, 1280,
         {"h1 (host)Hal", " Bob", "a1 Ann", "a2 Ann", "c1 Cy"}},
        {"grid without a host: we anchor it, marked all the same", 0, {{bob, ann}, {}, bob, {}, false}, {}, 1280,
         {" (host)Bob", "a1 Ann", "a2 Ann"}},
        {"list: the main speaker first, the host right after", 1, {{ann, bob, host}, host, {}, {}, false}, "a",
         1280, {"a1 Ann", "h1 (host)Hal", "a2 Ann", " Bob"}},
        {"float without a main speaker: the host leads", 3, {{ann, host}, host, {}, {}, false}, {}, 1280,
         {"h1 (host)Hal", "a1 Ann", "a2 Ann"}},
        {"list on right has none", 2, {{host, ann}, host, {}, {}, false}, {}, 0, {}},
        {"nobody to anchor it", 0, {{ann}, {}, {}, {}, false}, {}, 0, {}},
        // The share leads whatever the mode; the host's cameras come right after it, last one first.
        {"share", 2, {{ann, bob, hostTwoCameras}, hostTwoCameras, {}, ann, true}, {}, 1920,
         {"a-screen Ann", "h2 (host)Hal", "h1 (host)Hal", "a1 Ann", "a2 Ann", " Bob"}},
    };
    for (const Case& c : cases) {
        RecordLayoutGenerator::setUseLargeCanvas(false);
        QStringList logs;
        const QString layout = LocalRecordService::generateMultistreamLayout(
            c.mode, c.scene, c.mainSpeaker, [&](int level, const QString& text) { logs << QString::number(level) + text; });
        if (c.streams.isEmpty()) {
            EXPECT_TRUE(layout.isEmpty()) << c.what;
            EXPECT_EQ(logs.size(), 1) << c.what;
            EXPECT_TRUE(logs.value(0).startsWith("5[p_generateMultistreamLayout]")) << c.what;
            continue;
        }
        const Placed p = placed(layout);
        EXPECT_EQ(p.width, c.width) << c.what;
        EXPECT_EQ(p.streams, c.streams) << c.what;
    }
    // Five streams make the 3 x 3 gallery: the third cell starts at x 858 of 1280.
    RecordLayoutGenerator::setUseLargeCanvas(false);
    const QString five = LocalRecordService::generateMultistreamLayout(0, cases[2].scene, {});
    const QJsonArray regions = QJsonDocument::fromJson(five.toUtf8()).object()["layout"].toArray();
    EXPECT_DOUBLE_EQ(regions.at(2)["left"].toDouble(), 858.0 / 1280);
}

// The large canvas of a share stays on after it, until the next recording starts.
TEST_F(Fixture, ALocalStartLeavesTheShareCanvasAndIsCounted)
{
    const RecordParticipant host = person("h", "Hal", true, {"h1"});
    RecordScene shared{{host}, host, {}, host, true};
    RecordScene plain{{host}, host, {}, {}, false};
    EXPECT_EQ(placed(LocalRecordService::generateMultistreamLayout(1, shared, {})).width, 1920);
    EXPECT_EQ(placed(LocalRecordService::generateMultistreamLayout(1, plain, {})).width, 1920);
    service.layoutChanged(3);
    service.startLocalRecord(false);
    EXPECT_EQ(placed(LocalRecordService::generateMultistreamLayout(1, plain, {})).width, 1280);
    service.layoutChanged(0);
    service.startLocalRecord(true);
    EXPECT_EQ(rec.events,
              (QStringList{"com_meeting_recording_start conference_id=m7 type=local local_recording_type=all "
                           "position=share",
                           "com_meeting_recording_start conference_id=m7 type=local local_recording_type=single "
                           "position=bottom"}));
    service.layoutChanged(2);
    service.startLocalRecord(false);  // refused: no layout, no event
    EXPECT_EQ(rec.events.size(), 2);
    EXPECT_EQ(LocalRecordService::startRecordProperties(true, false, 1, "m7"),
              (QList<std::pair<QString, QString>>{{"conference_id", "m7"}, {"type", "cloud"}, {"position", "bottom"}}));
}

// A host change or a new main speaker rebuilds the running recording; the same speaker or the float
// mode does not.
TEST_F(Fixture, HostAndMainSpeakerChangesFollowTheRecording)
{
    QSignalSpy host(&service, &LocalRecordService::sig_hostChanged);
    service.layoutChanged(0);
    startRunning(false);
    service.meetingHostChanged();
    EXPECT_EQ(host.count(), 1);
    service.mainSpeakerChanged("a");
    service.mainSpeakerChanged("a");
    service.layoutChanged(3);
    service.mainSpeakerChanged("b");
    EXPECT_EQ(service.mainSpeakerUid, "b");
    EXPECT_EQ(rec.layouts, (QStringList{"{\"mode\":0}", "{\"mode\":0}", "{\"mode\":3}"}));
}

// A meeting starts in the layout the video area shows, which it tells no one: a recording before any
// change follows that layout (the gallery's one video is the host's), one after a change the new one,
// and the next meeting the video area's again.
TEST(RecordLayoutMode, UntoldTheRecordingFollowsTheLayoutTheVideoAreaShows)
{
    Recorder rec;
    int shown = 0;  // the gallery
    int lastAsked = -1;
    QList<int> asked;  // the layout each recording of one video followed
    RecordRoad road = rec.road();
    road.videoLayout = [&] { return shown; };
    road.singleStreamUid = [&](int mode) {
        lastAsked = mode;
        return QStringLiteral("me");
    };
    const auto start = road.start;
    road.start = [&, start](bool single, const QString& uid, const QString& tmp, const QString& layout) {
        if (single) asked << lastAsked;
        return start(single, uid, tmp, layout);
    };
    LocalRecordService service{road};
    service.startLocalRecord(true);
    service.stopLocalRecord(true);
    service.startLocalRecord(false);
    service.stopLocalRecord(true);
    service.layoutChanged(1);
    service.startLocalRecord(true);
    service.stopLocalRecord(true);
    service.reset();
    shown = 3;
    service.startLocalRecord(false);
    EXPECT_EQ(asked, (QList<int>{0, 1}));
    ASSERT_EQ(rec.starts.size(), 4);
    EXPECT_TRUE(rec.starts[1].endsWith("{\"mode\":0}")) << rec.starts[1].toStdString();
    EXPECT_TRUE(rec.starts[3].endsWith("{\"mode\":3}")) << rec.starts[3].toStdString();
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

// The bars hear of the end before the modal box comes, so they do not show a recording while it
// is open.
TEST_F(Fixture, ARecordingTheRecorderEndsKeepsTheSecondsItRecorded)
{
    makeApplication();
    QObject::connect(&service, &LocalRecordService::sig_selfLocalRecordStatus,
                     [&](int status) { rec.messages << QStringLiteral("bar %1").arg(status); });
    startRunning();
    tick(11);
    rec.free = 20 * MiB;  // the disk refused a write: the recorder stopped by itself
    rec.messages.clear();
    service.setIsLocalRecording(true, 1);
    EXPECT_EQ(rec.durations.last(), (std::pair<QString, int>{"1", 11}));
    EXPECT_EQ(rec.stops, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rec.messages, (QStringList{"bar 1", "StopRecordBecauseNoSpaceLeft"}));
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

// The recorder's start report comes on the SDK's thread; the timer and the row follow on the main
// thread, where a rejoin's stop may have come first.
TEST_F(Fixture, AStartReportOvertakenByAStopStartsNothing)
{
    makeApplication();
    ASSERT_TRUE(service.beforeLocalRecord());
    service.startLocalRecord(true);
    std::thread sdk([this] { service.setIsLocalRecording(true, 0); });
    sdk.join();
    service.stopLocalRecord(false);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(service.durationTimer.isActive());
    EXPECT_TRUE(rec.rows.isEmpty());
    EXPECT_TRUE(service.rowId.isEmpty());
    EXPECT_FALSE(service.hasLocalRecord);
}

// A meeting's end resets the service with a recording still counting: the row keeps its seconds,
// and the next meeting neither sees the count go on nor writes into that row.
TEST_F(Fixture, AResetEndsTheRunningCount)
{
    startRunning();
    tick(3);
    service.reset();
    EXPECT_FALSE(service.durationTimer.isActive());
    EXPECT_TRUE(service.rowId.isEmpty());
    EXPECT_EQ(rec.durations.last(), (std::pair<QString, int>{"1", 3}));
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
    // Still kept: the conversion may be cut off, or its transcoder not start; only its end forgets it.
    rec.programStarts = false;
    service.startConversion("zuvtranscode", {"n", "f"});
    rec.programStarts = true;
    service.startConversion("zuvtranscode", {"n", "f"});
    EXPECT_EQ(rec.programs, (QStringList{"zuvtranscode n f", "zuvtranscode n f"}));
    EXPECT_EQ(rec.unconverted, (QMap<QString, QString>{{service.recordFolder, "Weekly ab"}}));
    EXPECT_FALSE(service.takeRecording(name, folder));
}

}  // namespace
